// The desktop of a layer-shell compositor with the overlay drawn natively (TWaylandOverlay)
// while Qt's own windows (dialogs) run through XWayland: the overlay's input region goes to
// the layer surface, the buttons, pointer and monitors are the Wayland connection's, and
// whatever concerns Qt's windows (their stacking, focus, keys held over them, the capture and
// the shortcut) is the inner implementation's.
#include <QRegion>
#include <QString>
#include <algorithm>
#include <utility>

#include "platform/Desktop.h"
#include "platform/WaylandOverlay.h"

namespace {

class TDesktopWayland final : public TDesktopPlatformOver {
 public:
  TDesktopWayland(std::unique_ptr<TWaylandOverlay> AOverlay,
                  std::unique_ptr<TDesktopPlatform> AInner)
      : TDesktopPlatformOver(std::move(AInner)), FOverlay(std::move(AOverlay)) {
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
    if (!IsOverlay(AWindow)) return Inner().WindowInputShapeSet(AWindow, ARects);
    QRegion region;
    for (const QRect& r : ARects) region += Logical(r);
    FOverlay->InputRegionSet(region);
  }
  void WindowInputShapeSet(WId AWindow, const QRegion& ARegion) override {
    if (!IsOverlay(AWindow)) return Inner().WindowInputShapeSet(AWindow, ARegion);
    QRegion region;
    for (const QRect& r : ARegion) region += Logical(r);
    FOverlay->InputRegionSet(region);
  }
  void WindowInputShapeReset(WId AWindow) override {
    if (!IsOverlay(AWindow)) return Inner().WindowInputShapeReset(AWindow);
    FOverlay->InputRegionAll();
  }
  bool WindowPointerEventsOnce(WId AWindow) override {
    return IsOverlay(AWindow) || Inner().WindowPointerEventsOnce(AWindow);
  }
  // The overlay layer lies above every window; Qt's windows are stacked among themselves.
  void WindowRaise(WId AWindow) override {
    if (!IsOverlay(AWindow)) Inner().WindowRaise(AWindow);
  }
  void WindowStackUnder(WId AWindow, WId ASibling) override {
    if (!IsOverlay(AWindow)) Inner().WindowStackUnder(AWindow, ASibling);
  }
  bool WindowIsAbove(WId AUpper, WId ALower) override {
    if (IsOverlay(AUpper)) return true;
    if (IsOverlay(ALower)) return false;
    return Inner().WindowIsAbove(AUpper, ALower);
  }
  bool OtherWindowAbove(WId AWindow) override {
    return !IsOverlay(AWindow) && Inner().OtherWindowAbove(AWindow);
  }

  uint32_t MouseButtons() override { return FOverlay->ButtonsHeld() | Inner().MouseButtons(); }
  uint32_t KeyEventButtons(const QKeyEvent&) override { return FOverlay->ButtonsHeld(); }

  // The layer surface gets the keys when clicked in a drawing mode (its keyboard interactivity
  // follows the mode); no request of ours moves them there sooner.
  bool KeyboardFocusSet(WId AWindow) override {
    return IsOverlay(AWindow) || Inner().KeyboardFocusSet(AWindow);
  }

  void MonitorsEnum() override { OutputsRead(); }
  void MonitorsWatch(std::function<void()> AChanged) override {
    FMonitorsChanged = std::move(AChanged);
  }
  const std::vector<QRect>& MonitorRects() override { return FRects; }
  const std::vector<QRect>& MonitorDeviceRects() override { return FDeviceRects; }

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
      FDeviceRects.emplace_back(o.Logical.topLeft() * o.Scale, o.Logical.size() * o.Scale);
    }
    if (FRects.empty()) {
      Inner().MonitorsEnum();
      FRects = Inner().MonitorRects();
      FDeviceRects = Inner().MonitorDeviceRects();
    }
  }

  std::unique_ptr<TWaylandOverlay> FOverlay;
  std::function<void()> FMonitorsChanged;
  std::vector<QRect> FRects;
  std::vector<QRect> FDeviceRects;
};

}  // namespace

std::unique_ptr<TDesktopPlatform> DesktopPlatformWayland(std::unique_ptr<TDesktopPlatform> AInner,
                                                         QString* AWhyNot) {
  std::unique_ptr<TWaylandOverlay> overlay = TWaylandOverlay::Connect(AWhyNot);
  if (!overlay) return nullptr;
  return std::make_unique<TDesktopWayland>(std::move(overlay), std::move(AInner));
}
