// The desktop under XWayland: X11 for the program's own windows, the desktop portal for what
// the X server of a Wayland session cannot see (the screen beneath, keys pressed in native
// programs), and the compositor's own rules for input and focus.
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "DesktopX11.h"
#include "platform/Focus.h"
#include "platform/Portal.h"

namespace {

// After the overlay stepped out, the compositor shows the desktop from its next frame on.
constexpr int kCompositorFrameMs = 50;

class TDesktopXWayland final : public TDesktopX11 {
 public:
  TDesktopXWayland() {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(QLatin1Char(':'));
    // Mutter and KWin are the X window managers of their XWayland and apply the X input
    // shape to the window's surface; wlroots (sway, Hyprland, Wayfire, river, labwc) and the
    // others do not, measured on sway 1.7 with XWayland 22.1.
    FClickThrough =
        desktops.contains(QLatin1String("GNOME")) || desktops.contains(QLatin1String("KDE"));
  }

  const char* Name() const override { return "xwayland"; }
  bool ClickThrough() const override { return FClickThrough; }

  QStringList ProblemsTake() override { return std::exchange(FProblems, {}); }

  // The compositor gives the keyboard to the overlay's surface when it maps, but keeps the X
  // focus to itself: XWayland would drop the keys. A grab sends them to the window asked for.
  WId KeyboardFocusGet() override {
    return FGrabbed != 0 ? FGrabbed : TDesktopX11::KeyboardFocusGet();
  }
  bool KeyboardFocusSet(WId AWindow) override {
    const bool own = AWindow != FocusNone && AWindow != FocusPointerRoot;
    if (FGrabbed != 0 && FGrabbed != AWindow) {
      YnkX11::KeyboardUngrab();
      FGrabbed = 0;
    }
    const bool set = TDesktopX11::KeyboardFocusSet(AWindow);
    if (!own) return set;
    if (YnkX11::KeyboardGrab(AWindow)) FGrabbed = AWindow;
    return FGrabbed == AWindow || set;
  }

  void MonitorCapture(int AIndex, TCaptureDone ADone) override {
    if (YnkMonitorList::Rects().empty()) MonitorsEnum();
    const std::vector<QRect>& rects = YnkMonitorList::Rects();
    const std::vector<QRect>& devices = YnkMonitorList::DeviceRects();
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= rects.size()) AIndex = 0;
    const QRect device = rects.empty() ? QRect(0, 0, 1, 1) : devices[static_cast<size_t>(AIndex)];
    const QRect logical = rects.empty() ? QRect(0, 0, 1, 1) : rects[static_cast<size_t>(AIndex)];
    QRect all;
    for (const QRect& r : devices) all |= r;
    if (all.isEmpty()) all = device;
    const auto black = [device] {
      QImage img(device.size(), QImage::Format_ARGB32_Premultiplied);
      img.fill(0xff000000U);
      return img;
    };
    if (FRefused) {
      ADone(black());
      return;
    }
    // The overlay stays out of the picture until the portal has answered.
    std::shared_ptr<void> out = YnkX11::CaptureStepOut(logical);
    QTimer::singleShot(
        kCompositorFrameMs, qApp,
        [this, out, device, all, black, done = std::move(ADone)]() mutable {
          PortalScreenshot([this, out, device, all, black,
                            done = std::move(done)](const TPortalShot& AShot) mutable {
            out.reset();
            if (AShot.Outcome != TPortalOutcome::Done) {
              if (AShot.Outcome == TPortalOutcome::Refused) FRefused = true;
              Problem(
                  QStringLiteral("The desktop could not be captured (%1), so zoom and saves over "
                                 "the desktop show black beneath the drawing.")
                      .arg(AShot.Problem));
              done(black());
              return;
            }
            done(Cut(AShot.Image, device, all));
          });
        });
  }

  // Where the desktop offers the GlobalShortcuts portal, the shortcut is bound there and
  // works from every program; elsewhere the X grab sees it only while an X11 program has
  // the keyboard.
  TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress) override {
    ShortcutRelease();
    if (AShortcut == 0) return TShortcutGrab::Unavailable;
    if (!FPortalAsked) {
      FPortalAsked = true;
      FPortalShortcuts = PortalShortcutsOffered();
    }
    if (!FPortalShortcuts) return TDesktopX11::ShortcutGrab(AShortcut, std::move(AOnPress));
    auto press = std::make_shared<std::function<void()>>(std::move(AOnPress));
    PortalShortcutBind(
        QStringLiteral("mode"), QStringLiteral("Switch between cursor mode and drawing"), AShortcut,
        [press] { (*press)(); },
        [this, AShortcut, press](TPortalShortcutState AState, const QString& AText) {
          if (AState != TPortalShortcutState::Refused && AState != TPortalShortcutState::Failed)
            return;
          Problem(QStringLiteral("The desktop did not bind the mode shortcut (%1); it works only "
                                 "while a program of XWayland has the keyboard.")
                      .arg(AText));
          // Late, from the portal's answer: the X grab is the fallback.
          QTimer::singleShot(0, qApp, [this, AShortcut, press] {
            TDesktopX11::ShortcutGrab(AShortcut, [press] { (*press)(); });
          });
        });
    return TShortcutGrab::Held;
  }
  void ShortcutRelease() override {
    PortalShortcutRelease();
    TDesktopX11::ShortcutRelease();
  }

 private:
  // The monitor's part of a picture of the whole desktop, at the monitor's size (the portal's
  // picture may be of a larger scale, the outputs' highest).
  static QImage Cut(const QImage& AShot, const QRect& ADevice, const QRect& AAll) {
    const double scale = static_cast<double>(AShot.width()) / AAll.width();
    const QRect from(qRound((ADevice.x() - AAll.x()) * scale),
                     qRound((ADevice.y() - AAll.y()) * scale), qRound(ADevice.width() * scale),
                     qRound(ADevice.height() * scale));
    QImage part = AShot.copy(from);
    if (part.size() != ADevice.size())
      part = part.scaled(ADevice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (part.format() != QImage::Format_ARGB32_Premultiplied)
      part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return part;
  }

  void Problem(const QString& AText) {
    if (FTold.contains(AText)) return;
    FTold << AText;
    FProblems << AText;
  }

  bool FClickThrough = false;
  bool FRefused = false;
  bool FPortalAsked = false;
  bool FPortalShortcuts = false;
  WId FGrabbed = 0;
  QStringList FProblems;
  QStringList FTold;
};

}  // namespace

std::unique_ptr<TDesktopPlatform> DesktopPlatformXWayland() {
  return std::make_unique<TDesktopXWayland>();
}
