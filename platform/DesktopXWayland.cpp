// The desktop under XWayland: X11 for the program's own windows, the desktop portal for what
// the X server of a Wayland session cannot see (the screen beneath, keys pressed in native
// programs), and the compositor's own rules for input and focus.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "ButtonPlace.h"
#include "DesktopX11.h"
#include "platform/Focus.h"
#include "platform/Portal.h"

namespace {

// After the overlay stepped out, the compositor shows the desktop from its next frame on.
constexpr int kCompositorFrameMs = 50;

// A button on Qt's connection is put back where the last motion or enter put the pointer
// (TButtonPlace) before Qt sees it.
class TButtonPlaceFilter final : public QAbstractNativeEventFilter {
 public:
  explicit TButtonPlaceFilter(int AOpcode) : FOpcode(AOpcode) {}

  bool nativeEventFilter(const QByteArray& AType, void* AMessage, qintptr*) override {
    if (AType != "xcb_generic_event_t" || AMessage == nullptr) return false;
    auto* bytes = static_cast<unsigned char*>(AMessage);
    switch (static_cast<const xcb_generic_event_t*>(AMessage)->response_type & 0x7f) {
      case XCB_MOTION_NOTIFY:
      case XCB_ENTER_NOTIFY: {
        const auto* m = static_cast<const xcb_motion_notify_event_t*>(AMessage);
        FPlace.Seen(m->root_x * kOne, m->root_y * kOne);
        break;
      }
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE: {
        auto* b = static_cast<xcb_button_press_event_t*>(AMessage);
        int32_t toX = 0;
        int32_t toY = 0;
        if (FPlace.Elsewhere(b->root_x * kOne, b->root_y * kOne, toX, toY)) {
          const int x = toX / kOne;
          const int y = toY / kOne;
          b->event_x = static_cast<int16_t>(b->event_x + x - b->root_x);
          b->event_y = static_cast<int16_t>(b->event_y + y - b->root_y);
          b->root_x = static_cast<int16_t>(x);
          b->root_y = static_cast<int16_t>(y);
        }
        break;
      }
      case XCB_GE_GENERIC:
        if (bytes[1] == FOpcode) DeviceEvent(bytes);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static constexpr int32_t kOne = TButtonPlace::kOne;

  // An XI2 device or crossing event as xcb hands it over: the wire event with the full sequence
  // number put in after its first 32 bytes.
  static constexpr size_t kEvType = 8;
  static constexpr size_t kRootX = 36;
  static constexpr size_t kEventX = 44;
  static constexpr uint16_t kXIButtonPress = 4;
  static constexpr uint16_t kXIButtonRelease = 5;
  static constexpr uint16_t kXIMotion = 6;
  static constexpr uint16_t kXIEnter = 7;

  template <typename T>
  static T Read(const unsigned char* AAt) {
    T v;
    std::memcpy(&v, AAt, sizeof v);
    return v;
  }
  template <typename T>
  static void Write(unsigned char* AAt, T AValue) {
    std::memcpy(AAt, &AValue, sizeof AValue);
  }

  void DeviceEvent(unsigned char* AEvent) {
    const auto type = Read<uint16_t>(AEvent + kEvType);
    const int32_t x = Read<int32_t>(AEvent + kRootX);
    const int32_t y = Read<int32_t>(AEvent + kRootX + 4);
    int32_t toX = 0;
    int32_t toY = 0;
    if (type == kXIMotion || type == kXIEnter) {
      FPlace.Seen(x, y);
    } else if ((type == kXIButtonPress || type == kXIButtonRelease) &&
               FPlace.Elsewhere(x, y, toX, toY)) {
      Write(AEvent + kRootX, toX);
      Write(AEvent + kRootX + 4, toY);
      Write(AEvent + kEventX, Read<int32_t>(AEvent + kEventX) + toX - x);
      Write(AEvent + kEventX + 4, Read<int32_t>(AEvent + kEventX + 4) + toY - y);
    }
  }

  int FOpcode;
  TButtonPlace FPlace;
};

class TDesktopXWayland final : public TDesktopX11 {
 public:
  TDesktopXWayland() {
    ButtonPlaceInstall();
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
              // Without a portal the session's notice says so already, with what to install.
              if (AShot.Outcome == TPortalOutcome::Refused || PortalScreenshotOffered())
                Problem(QStringLiteral("The desktop could not be captured: %1. Zoom and saves "
                                       "over the desktop show black beneath the drawing.")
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
  void ButtonPlaceInstall() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) return;
    static constexpr char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr);
    if (reply != nullptr && reply->present != 0) {
      FButtonPlace = std::make_unique<TButtonPlaceFilter>(reply->major_opcode);
      QCoreApplication::instance()->installNativeEventFilter(FButtonPlace.get());
    }
    free(reply);  // NOLINT(cppcoreguidelines-no-malloc): xcb's reply
  }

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

  std::unique_ptr<TButtonPlaceFilter> FButtonPlace;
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
