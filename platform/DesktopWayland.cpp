// The desktop of a layer-shell compositor with the overlay drawn natively (TWaylandOverlay)
// while Qt's own windows (dialogs) run through XWayland: the overlay's input region goes to
// the layer surface, the buttons and monitors are the Wayland connection's, and whatever
// concerns Qt's windows (their stacking, focus, keys held over them) is the X11 one's.
#include <QRegion>
#include <QString>
#include <algorithm>
#include <utility>

#include "DesktopParts.h"
#include "platform/Desktop.h"
#include "platform/WaylandOverlay.h"

namespace {

class TDesktopWayland final : public TDesktopPlatform {
 public:
  TDesktopWayland(std::unique_ptr<TWaylandOverlay> AOverlay, std::unique_ptr<TDesktopPlatform> AX11)
      : FOverlay(std::move(AOverlay)), FX11(std::move(AX11)) {
    FOverlay->OnOutputsChanged = [this] {
      OutputsRead();
      if (FMonitorsChanged) FMonitorsChanged();
    };
    OutputsRead();
  }

  const char* Name() const override { return "wayland-native"; }
  bool HasDesktop() const override { return true; }
  // The compositor draws the layer surface translucent over everything.
  bool CompositorRunning() override { return true; }
  bool WaylandSession() override { return true; }
  TWaylandOverlay* NativeOverlay() override { return FOverlay.get(); }

  // The overlay's input region; the rectangles are device pixels of the overlay.
  void WindowInputShapeSet(WId AWindow, const TInputRects& ARects) override {
    if (!IsOverlay(AWindow)) return FX11->WindowInputShapeSet(AWindow, ARects);
    QRegion region;
    for (const QRect& r : ARects) region += Logical(r);
    FOverlay->InputRegionSet(region);
  }
  void WindowInputShapeSet(WId AWindow, const QRegion& ARegion) override {
    if (!IsOverlay(AWindow)) return FX11->WindowInputShapeSet(AWindow, ARegion);
    QRegion region;
    for (const QRect& r : ARegion) region += Logical(r);
    FOverlay->InputRegionSet(region);
  }
  void WindowInputShapeReset(WId AWindow) override {
    if (!IsOverlay(AWindow)) return FX11->WindowInputShapeReset(AWindow);
    FOverlay->InputRegionAll();
  }
  bool WindowPointerEventsOnce(WId AWindow) override {
    return IsOverlay(AWindow) ? true : FX11->WindowPointerEventsOnce(AWindow);
  }
  // The overlay layer lies above every window; Qt's windows are stacked among themselves.
  void WindowRaise(WId AWindow) override {
    if (!IsOverlay(AWindow)) FX11->WindowRaise(AWindow);
  }
  void WindowStackUnder(WId AWindow, WId ASibling) override {
    if (!IsOverlay(AWindow)) FX11->WindowStackUnder(AWindow, ASibling);
  }
  bool WindowIsAbove(WId AUpper, WId ALower) override {
    if (IsOverlay(AUpper)) return true;
    if (IsOverlay(ALower)) return false;
    return FX11->WindowIsAbove(AUpper, ALower);
  }
  bool OtherWindowAbove(WId AWindow) override {
    return IsOverlay(AWindow) ? false : FX11->OtherWindowAbove(AWindow);
  }
  void StackingWatchSet(std::function<void()> AOnChange) override {
    FX11->StackingWatchSet(std::move(AOnChange));
  }

  void HooksInstall() override { FX11->HooksInstall(); }
  void HooksRemove() override { FX11->HooksRemove(); }
  bool KeyPressed(uint16_t AKey) override { return FX11->KeyPressed(AKey); }
  uint32_t MouseButtons() override { return FOverlay->ButtonsHeld() | FX11->MouseButtons(); }
  std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey) override {
    return FX11->KeyTransitions(AKey);
  }
  std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey) override {
    return FX11->KeyTransitionsBegin(AKey);
  }
  bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime) override {
    return FX11->KeyPressedAt(AKey, AServerTime);
  }
  void KeysFollow(const TVirtualKeys& AKeys) override { FX11->KeysFollow(AKeys); }
  TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent) override {
    return YnkQtKeys::KeyEventKeys(AEvent);
  }
  uint32_t KeyEventButtons(const QKeyEvent&) override { return FOverlay->ButtonsHeld(); }

  TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress) override {
    return FX11->ShortcutGrab(AShortcut, std::move(AOnPress));
  }
  void ShortcutRelease() override { FX11->ShortcutRelease(); }

  WId KeyboardFocusGet() override { return FX11->KeyboardFocusGet(); }
  bool KeyboardFocusSet(WId AWindow) override {
    if (!IsOverlay(AWindow)) return FX11->KeyboardFocusSet(AWindow);
    FOverlay->KeyboardInteractivitySet(true);
    return true;
  }

  void MonitorsEnum() override { OutputsRead(); }
  void MonitorsWatch(std::function<void()> AChanged) override {
    FMonitorsChanged = std::move(AChanged);
  }
  const std::vector<QRect>& MonitorRects() override { return FRects; }
  const std::vector<QRect>& MonitorDeviceRects() override { return FDeviceRects; }

  // The desktop beneath is not readable through XWayland; until the screencopy capture is
  // built it is the X11 one's (black where XWayland cannot read).
  void MonitorCapture(int AIndex, TCaptureDone ADone) override {
    FX11->MonitorCapture(AIndex, std::move(ADone));
  }
  void CaptureExcludeAdd(QWidget* AWindow) override { FX11->CaptureExcludeAdd(AWindow); }
  void CaptureExcludeRemove(QWidget* AWindow) override { FX11->CaptureExcludeRemove(AWindow); }

  QPoint MousePosGet() override { return FOverlay->PointerPos(); }

 private:
  bool IsOverlay(WId AWindow) const { return AWindow != 0 && AWindow == NativeOverlayWindow(); }
  QRect Logical(const QRect& ADevice) const {
    const int k = std::max(1, FOverlay->Scale());
    return QRect(ADevice.x() / k, ADevice.y() / k, (ADevice.width() + k - 1) / k,
                 (ADevice.height() + k - 1) / k);
  }
  void OutputsRead() {
    FRects.clear();
    FDeviceRects.clear();
    for (const TWlOutput& o : FOverlay->Outputs()) {
      FRects.push_back(o.Logical);
      FDeviceRects.push_back(QRect(o.Logical.topLeft() * o.Scale, o.Logical.size() * o.Scale));
    }
    if (FRects.empty()) {
      FX11->MonitorsEnum();
      FRects = FX11->MonitorRects();
      FDeviceRects = FX11->MonitorDeviceRects();
    }
  }

  std::unique_ptr<TWaylandOverlay> FOverlay;
  std::unique_ptr<TDesktopPlatform> FX11;
  std::function<void()> FMonitorsChanged;
  std::vector<QRect> FRects;
  std::vector<QRect> FDeviceRects;
};

}  // namespace

std::unique_ptr<TDesktopPlatform> DesktopPlatformWayland(QString* AWhyNot) {
  std::unique_ptr<TWaylandOverlay> overlay = TWaylandOverlay::Connect(AWhyNot);
  if (!overlay) return nullptr;
  return std::make_unique<TDesktopWayland>(std::move(overlay), DesktopPlatformX11());
}
