// The desktop where there is none to reach (Qt's offscreen platform, a session without X11):
// no key nor button is held, no focus can be asked for, no shortcut grabbed, the windows'
// input regions and stacking are Qt's own, the monitors are Qt's screens and a capture is
// opaque black of the monitor's size.
#include <QCursor>
#include <QGuiApplication>
#include <utility>

#include "DesktopParts.h"
#include "platform/Desktop.h"
#include "platform/Focus.h"

namespace {

// Answers every desktop request without a window system: queries return false, zero or an empty
// value, and actions and most watches do nothing. What Qt alone can supply still works: key events
// are read through YnkQtKeys, the monitors come from YnkMonitorList with RandR off, and the
// pointer position is QCursor's. The object has no fields of its own; the monitor list is kept in
// YnkMonitorList.
class TDesktopNone final : public TDesktopPlatform {
 public:
  const char* Name() const override { return "none"; }
  bool HasDesktop() const override { return false; }
  bool CompositorRunning() override { return false; }
  bool WaylandSession() override {
    // A prefix test, so that variants such as "wayland-egl" count too. The answer can be true here
    // although HasDesktop is false.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  }

  void WindowInputShapeSet(WId, const TInputRects&) override {}
  void WindowInputShapeSet(WId, const QRegion&) override {}
  void WindowInputShapeReset(WId) override {}
  bool WindowPointerEventsOnce(WId) override { return false; }
  void WindowRaise(WId) override {}
  void WindowStackUnder(WId, WId) override {}
  bool WindowIsAbove(WId, WId) override { return false; }
  bool OtherWindowAbove(WId) override { return false; }
  QRect WindowFrameRect(WId) override { return {}; }
  void StackingWatchSet(std::function<void()>) override {}
  void CompositorWatch(std::function<void()>) override {}

  void HooksInstall() override {}
  void HooksRemove() override {}
  bool KeyPressed(uint16_t) override { return false; }
  uint32_t MouseButtons() override { return 0; }
  std::optional<TKeyTransitions> KeyTransitions(uint16_t) override { return std::nullopt; }
  std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t) override { return std::nullopt; }
  bool KeyPressedAt(uint16_t, uint32_t) override { return false; }
  void KeysFollow(const TVirtualKeys&) override {}
  TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent) override {
    return YnkQtKeys::KeyEventKeys(AEvent);
  }
  uint32_t KeyEventButtons(const QKeyEvent& AEvent) override {
    return YnkQtKeys::KeyEventButtons(AEvent);
  }

  TShortcutGrab ShortcutGrab(int, std::function<void()>) override {
    // The callback is dropped, and Unavailable tells the caller that it will not be called.
    return TShortcutGrab::Unavailable;
  }
  void ShortcutRelease() override {}

  WId KeyboardFocusGet() override { return FocusNone; }
  bool KeyboardFocusSet(WId) override { return false; }
  void FocusLeaveWatch(std::function<void()>) override {}

  void MonitorsEnum() override { YnkMonitorList::Enum(false); }
  void MonitorsWatch(std::function<void()> AChanged) override {
    YnkMonitorList::Watch(std::move(AChanged), false);
  }
  const std::vector<QRect>& MonitorRects() override { return YnkMonitorList::Rects(); }
  const std::vector<QRect>& MonitorDeviceRects() override { return YnkMonitorList::DeviceRects(); }

  void MonitorCapture(int AIndex, TCaptureDone ADone) override {
    // Fills the list for a caller that captures before any MonitorsEnum; it has to come before the
    // device list is read below.
    if (YnkMonitorList::Rects().empty()) MonitorsEnum();
    const std::vector<QRect>& device = YnkMonitorList::DeviceRects();
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. An
    // index out of range means the first monitor, as in MonitorRect.
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= device.size()) AIndex = 0;
    // Without a monitor the picture is a single pixel, so the image still has a valid size.
    const QSize size = device.empty() ? QSize(1, 1) : device[static_cast<size_t>(AIndex)].size();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(0xff000000U);
    // Runs the callback before returning, so the caller's state has to be ready before it asks for
    // the capture.
    ADone(std::move(img));
  }
  void CaptureExcludeAdd(QWidget*) override {}
  void CaptureExcludeRemove(QWidget*) override {}

  QPoint MousePosGet() override { return QCursor::pos(); }
};

}  // namespace

std::unique_ptr<TDesktopPlatform> DesktopPlatformNone() {
  return std::make_unique<TDesktopNone>();
}
