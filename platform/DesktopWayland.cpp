// The desktop of a layer-shell compositor with the overlay drawn natively (TWaylandOverlay)
// while Qt's own windows (dialogs) run through XWayland: the overlay's input region goes to
// the layer surface, the buttons, pointer and monitors are the Wayland connection's, the
// capture is the compositor's screencopy where it offers one, and whatever concerns Qt's
// windows (their stacking, focus, keys held over them, the Screenshot portal and the
// shortcut) is the inner implementation's.
#include <QRegion>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

#include "DesktopParts.h"
#include "platform/Desktop.h"
#include "platform/WaylandOverlay.h"
#include "platform/WaylandScale.h"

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
  // The input region of the layer surface lets every click outside it through.
  bool ClickThrough() const override { return true; }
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

  // A tablet's tip and buttons count as on X11, where they press the same pointer's buttons.
  uint32_t MouseButtons() override {
    return FOverlay->ButtonsHeld() | FOverlay->TabletButtonsHeld() | Inner().MouseButtons();
  }

  // Keys typed on the layer surface never reach XWayland: what the surface holds counts too.
  bool KeyPressed(uint16_t AKey) override { return Inner().KeyPressed(AKey) || SurfaceHeld(AKey); }
  bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime) override {
    return Inner().KeyPressedAt(AKey, AServerTime) || SurfaceHeld(AKey);
  }
  std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey) override {
    if (AKey > 255) return std::nullopt;
    if (!FCounting.test(AKey)) return KeyTransitionsBegin(AKey);
    return WithSurface(AKey, Inner().KeyTransitions(AKey));
  }
  std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey) override {
    if (AKey > 255) return std::nullopt;
    std::optional<TKeyTransitions> inner = Inner().KeyTransitionsBegin(AKey);
    if (!FCounting.test(AKey)) {
      FCounting.set(AKey);
      FSurfaceBase[AKey] = SurfaceCounts(AKey);
    }
    return WithSurface(AKey, inner);
  }
  uint32_t KeyEventButtons(const QKeyEvent&) override {
    return FOverlay->ButtonsHeld() | FOverlay->TabletButtonsHeld();
  }

  // The layer surface gets the keys when clicked in a drawing mode (its keyboard interactivity
  // follows the mode); no request of ours moves them there sooner.
  // While the surface has the keys XWayland's focus is stale: the keys are the overlay's.
  WId KeyboardFocusGet() override {
    return FOverlay->HasKeyboard() && NativeOverlayWindow() != 0 ? NativeOverlayWindow()
                                                                 : Inner().KeyboardFocusGet();
  }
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

  // The compositor's copy of the output, without the overlay; else the Screenshot portal of
  // the inner implementation with the overlay's content hidden until it answered. The picture
  // has the monitor's device size (the ratio the overlay's surface has there).
  void MonitorCapture(int AIndex, TCaptureDone ADone) override {
    if (FRects.empty()) OutputsRead();
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= FRects.size()) AIndex = 0;
    const QSize device =
        FDeviceRects.empty() ? QSize(1, 1) : FDeviceRects[static_cast<size_t>(AIndex)].size();
    const auto fit = [device](QImage AImage) {
      if (AImage.size() != device)
        AImage = AImage.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (AImage.format() != QImage::Format_ARGB32_Premultiplied)
        AImage = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      return AImage;
    };
    if (FOverlay->CaptureOffered() && static_cast<size_t>(AIndex) < FOverlay->Outputs().size()) {
      FOverlay->CaptureOutput(AIndex, [this, device, fit, done = std::move(ADone)](QImage AShot) {
        if (AShot.isNull()) {
          Problem(
              QStringLiteral("The compositor did not copy the screen, so zoom and saves "
                             "over the desktop show black beneath the drawing."));
          QImage black(device, QImage::Format_ARGB32_Premultiplied);
          black.fill(0xff000000U);
          done(std::move(black));
          return;
        }
        done(fit(std::move(AShot)));
      });
      return;
    }
    std::shared_ptr<void> hidden = FOverlay->ContentHide();
    Inner().MonitorsEnum();
    Inner().MonitorCapture(InnerIndex(AIndex),
                           [hidden, fit, done = std::move(ADone)](QImage AShot) mutable {
                             hidden.reset();
                             done(fit(std::move(AShot)));
                           });
  }

  QStringList ProblemsTake() override {
    QStringList out = std::exchange(FProblems, {});
    out += Inner().ProblemsTake();
    return out;
  }

 private:
  // The presses and releases of AKey's keys on the surface.
  TKeyTransitions SurfaceCounts(uint16_t AKey) const {
    TKeyTransitions t;
    for (uint8_t code : YnkX11::KeyCodes(AKey)) {
      if (code < 8) continue;
      t.Presses += FOverlay->KeyPresses(code - 8U);
      t.Releases += FOverlay->KeyReleases(code - 8U);
      t.Down = t.Down || FOverlay->KeyHeld(code - 8U);
    }
    return t;
  }
  bool SurfaceHeld(uint16_t AKey) const { return AKey <= 255 && SurfaceCounts(AKey).Down; }
  // The server's count (none without raw key events) and the surface's since counting began.
  std::optional<TKeyTransitions> WithSurface(uint16_t AKey,
                                             std::optional<TKeyTransitions> AInner) const {
    const TKeyTransitions now = SurfaceCounts(AKey);
    const TKeyTransitions& base = FSurfaceBase[AKey];
    TKeyTransitions out = AInner.value_or(TKeyTransitions{});
    out.Presses += now.Presses - base.Presses;
    out.Releases += now.Releases - base.Releases;
    out.Down = out.Down || now.Down;
    return out;
  }

  bool IsOverlay(WId AWindow) const { return AWindow != 0 && AWindow == NativeOverlayWindow(); }
  // Device pixels of the overlay to its surface's logical pixels, covering every device pixel.
  QRect Logical(const QRect& ADevice) const {
    return WlLogicalCover(ADevice, FOverlay->Scale120());
  }
  // The inner implementation's monitor (X11's list) at the same place, else the same index.
  int InnerIndex(int AIndex) const {
    const std::vector<QRect>& inner = Inner().MonitorRects();
    const QRect want = FRects[static_cast<size_t>(AIndex)];
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == want) return static_cast<int>(i);
    }
    return AIndex;
  }
  void Problem(const QString& AText) {
    if (FTold.contains(AText)) return;
    FTold << AText;
    FProblems << AText;
  }
  void OutputsRead() {
    FRects.clear();
    FDeviceRects.clear();
    const std::vector<TWlOutput>& outputs = FOverlay->Outputs();
    for (size_t i = 0; i < outputs.size(); ++i) {
      const QRect& r = outputs[i].Logical;
      FRects.push_back(r);
      // The device size is the buffer size of the overlay's surface there.
      FDeviceRects.push_back(WlDeviceRect(r, FOverlay->OutputScale120(static_cast<int>(i))));
    }
    if (FRects.empty()) {
      Inner().MonitorsEnum();
      FRects = Inner().MonitorRects();
      FDeviceRects = Inner().MonitorDeviceRects();
    }
  }

  std::unique_ptr<TWaylandOverlay> FOverlay;
  std::bitset<256> FCounting;                       // the keys KeyTransitions counts
  std::array<TKeyTransitions, 256> FSurfaceBase{};  // the surface's counts when it began
  std::function<void()> FMonitorsChanged;
  std::vector<QRect> FRects;
  std::vector<QRect> FDeviceRects;
  QStringList FProblems;
  QStringList FTold;
};

}  // namespace

std::unique_ptr<TDesktopPlatform> DesktopPlatformWayland(std::unique_ptr<TDesktopPlatform> AInner,
                                                         QString* AWhyNot) {
  std::unique_ptr<TWaylandOverlay> overlay = TWaylandOverlay::Connect(AWhyNot);
  if (!overlay) return nullptr;
  return std::make_unique<TDesktopWayland>(std::move(overlay), std::move(AInner));
}
