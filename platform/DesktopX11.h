// Internal to platform/: the desktop on X11: the overlay's input shape and stacking, the
// server's key and pointer state, a passive key grab, the X focus, the RandR monitors and
// reads of the root window. The desktop under XWayland builds on it.
#pragma once

#include <QCursor>
#include <utility>

#include "DesktopParts.h"
#include "platform/Desktop.h"

// Hands nearly every call of the desktop interface straight to the free functions of YnkX11 and
// YnkMonitorList, and holds no data members, so whatever state there is lives behind those
// functions. MonitorCapture is the one method with logic of its own: it picks a monitor from the
// shared list, reads the picture and passes it to the callback. The XWayland desktop inherits the
// plain forwards and overrides a few, and its overrides of focus and shortcuts call the versions
// here as a step or a fallback. A change to those therefore alters both desktops.
class TDesktopX11 : public TDesktopPlatform {
 public:
  const char* Name() const override { return "x11"; }
  bool HasDesktop() const override { return true; }
  bool CompositorRunning() override { return YnkX11::CompositorRunning(); }
  // TDragInput asks YnkX11 for this directly, so overriding it in a subclass would not change how
  // drags behave.
  bool WaylandSession() override { return YnkX11::WaylandSession(); }

  void WindowInputShapeSet(WId AWindow, const TInputRects& ARects) override {
    YnkX11::WindowInputShapeSet(AWindow, ARects);
  }
  // A subclass that overrides just one of the two overloads hides the other for calls made through
  // its own type.
  void WindowInputShapeSet(WId AWindow, const QRegion& ARegion) override {
    YnkX11::WindowInputShapeSet(AWindow, ARegion);
  }
  void WindowInputShapeReset(WId AWindow) override { YnkX11::WindowInputShapeReset(AWindow); }
  void CompositorWatch(std::function<void()> AChanged) override {
    YnkX11::CompositorWatch(std::move(AChanged));
  }
  void WindowShapeSet(WId AWindow, const TInputRects& ARects) override {
    YnkX11::WindowShapeSet(AWindow, ARects);
  }
  void WindowShapeReset(WId AWindow) override { YnkX11::WindowShapeReset(AWindow); }
  void WindowShapeCombine(WId AWindow, const TInputRects& ACut, const TInputRects& AAdd) override {
    YnkX11::WindowShapeCombine(AWindow, ACut, AAdd);
  }
  bool PointerHold(WId AWindow, TPointerHold AHold, const QCursor& ACursor) override {
    return YnkX11::PointerHold(AWindow, AHold, ACursor);
  }
  bool WindowPointerEventsOnce(WId AWindow) override {
    return YnkX11::WindowPointerEventsOnce(AWindow);
  }
  void WindowRaise(WId AWindow) override { YnkX11::WindowRaise(AWindow); }
  void WindowStackUnder(WId AWindow, WId ASibling) override {
    YnkX11::WindowStackUnder(AWindow, ASibling);
  }
  bool WindowIsAbove(WId AUpper, WId ALower) override {
    return YnkX11::WindowIsAbove(AUpper, ALower);
  }
  bool OtherWindowAbove(WId AWindow) override { return YnkX11::OtherWindowAbove(AWindow); }
  QRect WindowFrameRect(WId AWindow) override { return YnkX11::WindowFrameRect(AWindow); }
  void StackingWatchSet(std::function<void()> AOnChange) override {
    YnkX11::StackingWatchSet(std::move(AOnChange));
  }

  void HooksInstall() override { YnkX11::HooksInstall(); }
  void HooksRemove() override { YnkX11::HooksRemove(); }
  bool KeyPressed(uint16_t AKey) override { return YnkX11::KeyPressed(AKey); }
  uint32_t MouseButtons() override { return YnkX11::MouseButtons(); }
  std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey) override {
    return YnkX11::KeyTransitions(AKey);
  }
  std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey) override {
    return YnkX11::KeyTransitionsBegin(AKey);
  }
  bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime) override {
    return YnkX11::KeyPressedAt(AKey, AServerTime);
  }
  void KeysFollow(const TVirtualKeys& AKeys) override { YnkX11::KeysFollow(AKeys); }
  TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent) override {
    return YnkX11::KeyEventKeys(AEvent);
  }
  uint32_t KeyEventButtons(const QKeyEvent& AEvent) override {
    return YnkX11::KeyEventButtons(AEvent);
  }

  // Under XWayland this is also the fallback, called at once or late from the event loop after the
  // portal has declined; the late call drops the result.
  TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress) override {
    return YnkX11::ShortcutGrab(AShortcut, std::move(AOnPress));
  }
  void ShortcutRelease() override { YnkX11::ShortcutRelease(); }

  WId KeyboardFocusGet() override { return YnkX11::KeyboardFocusGet(); }
  // AWindow may also be FocusNone or FocusPointerRoot. The XWayland override calls this first and
  // then tries a keyboard grab for a real window, counting either as success.
  bool KeyboardFocusSet(WId AWindow) override { return YnkX11::KeyboardFocusSet(AWindow); }
  void FocusLeaveWatch(std::function<void()> AOnLeave) override {
    YnkX11::FocusLeaveWatch(std::move(AOnLeave));
  }

  void MonitorsEnum() override { YnkMonitorList::Enum(true); }
  void MonitorsWatch(std::function<void()> AChanged) override {
    YnkMonitorList::Watch(std::move(AChanged), true);
  }
  // This list and MonitorDeviceRects must stay parallel: MonitorCapture checks an index against
  // this one alone and then uses it in both.
  const std::vector<QRect>& MonitorRects() override { return YnkMonitorList::Rects(); }
  const std::vector<QRect>& MonitorDeviceRects() override { return YnkMonitorList::DeviceRects(); }

  // ADone runs before this returns, while the XWayland override may call it later from a timer, so
  // a caller has to cope with both orders.
  void MonitorCapture(int AIndex, TCaptureDone ADone) override {
    if (YnkMonitorList::Rects().empty()) MonitorsEnum();
    const std::vector<QRect>& rects = YnkMonitorList::Rects();
    const std::vector<QRect>& device = YnkMonitorList::DeviceRects();
    // An index out of range falls back to the first monitor: with two monitors, -1 and 2 both
    // become 0.
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= rects.size()) AIndex = 0;
    QImage img;
    // With no monitors the index is still 0 and would read past the end, so a 1x1 rectangle takes
    // the place of both entries and ADone is still called.
    if (rects.empty())
      YnkX11::MonitorCaptureNow(QRect(0, 0, 1, 1), QRect(0, 0, 1, 1), img);
    else
      YnkX11::MonitorCaptureNow(device[static_cast<size_t>(AIndex)],
                                rects[static_cast<size_t>(AIndex)], img);
    // The read is done: the picture is there at once.
    ADone(std::move(img));
  }
  void CaptureExcludeAdd(QWidget* AWindow) override { YnkX11::CaptureExcludeAdd(AWindow); }
  void CaptureExcludeRemove(QWidget* AWindow) override { YnkX11::CaptureExcludeRemove(AWindow); }

  QPoint MousePosGet() override { return QCursor::pos(); }
};
