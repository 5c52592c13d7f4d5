// The native overlay's platform in the headless sway session: the capture of what lies
// beneath leaves the overlay's own pixels out and gives them back, at output scale 2 the
// surface takes device pixels one for one, as do the monitors and the capture, the mode
// shortcut is bound through the desktop's GlobalShortcuts portal, and a drag drawn while the
// program is busy keeps every motion in order and leaves no buffer shown stale.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyCombination>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <memory>
#include <vector>

#include "WaylandSession.h"
#include "platform/Desktop.h"
#include "platform/WaylandOverlay.h"
#include "support/Wait.h"

namespace {

constexpr QRgb kProbe = 0xff3366ccU;
constexpr QRgb kInk = 0xffcc2020U;

// The native platform over the XWayland one, its overlay shown on the first output with a
// picture that APaint makes for each device size the surface is configured at.
class TNativeShown {
 public:
  explicit TNativeShown(std::function<void(QImage&)> APaint) : FPaint(std::move(APaint)) {
    QString why;
    FPlatform = DesktopPlatformWayland(DesktopPlatformXWayland(), &why);
    FWhy = why.toStdString();
    TWaylandOverlay* overlay = FPlatform ? FPlatform->NativeOverlay() : nullptr;
    if (overlay == nullptr) return;
    TWaylandOverlay& o = *overlay;
    o.FrameSource = [this]() -> const QImage& { return FFrame; };
    o.OnConfigured = [this, &o] {
      if (FFrame.size() == o.DeviceSize()) return;
      FFrame = QImage(o.DeviceSize(), QImage::Format_ARGB32_Premultiplied);
      FFrame.fill(Qt::transparent);
      FPaint(FFrame);
      o.FrameDamageAll();
    };
    o.Show(0);
  }
  TDesktopPlatform* Platform() { return FPlatform.get(); }
  QImage& Frame() { return FFrame; }
  TWaylandOverlay& Overlay() { return *FPlatform->NativeOverlay(); }
  const std::string& Why() const { return FWhy; }

 private:
  std::function<void(QImage&)> FPaint;
  std::unique_ptr<TDesktopPlatform> FPlatform;
  QImage FFrame;
  std::string FWhy;
};

bool ScreenPixelIs(int AX, int AY, QRgb AWant) {
  const QImage shot = ynkwl::Screenshot();
  return shot.valid(AX, AY) && (shot.pixel(AX, AY) | 0xff000000U) == AWant;
}

QImage CaptureOf(TDesktopPlatform& APlatform, int AIndex) {
  QImage capture;
  bool called = false;
  APlatform.MonitorCapture(AIndex, [&](QImage AImage) {
    capture = std::move(AImage);
    called = true;
  });
  EXPECT_TRUE(ynktest::WaitUntil([&called] { return called; }));
  return capture;
}

TEST(WaylandNative, CaptureLeavesTheOverlayOutAndShowsItAgain) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ynkwl::TProbe probe;
  ASSERT_TRUE(probe.Drawn()) << probe.Describe().toStdString();
  ynkwl::PointerAway();
  TNativeShown shown([](QImage& AFrame) {
    // Opaque over the left half, so the capture would show it; nothing on the right half.
    for (int y = 0; y < AFrame.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(AFrame.scanLine(y));
      for (int x = 0; x < AFrame.width() / 2; ++x) row[x] = kInk;
    }
  });
  ASSERT_NE(shown.Platform(), nullptr) << shown.Why();
  ASSERT_TRUE(shown.Overlay().CaptureOffered());
  ASSERT_TRUE(ynktest::WaitUntil([] { return ScreenPixelIs(300, 400, kInk); }));

  // Twice: the second capture starts from the picture the first one gave back.
  for (int round = 0; round < 2; ++round) {
    const QImage capture = CaptureOf(*shown.Platform(), 0);
    ASSERT_EQ(capture.size(), shown.Platform()->MonitorDeviceRects()[0].size());
    EXPECT_EQ(capture.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(capture.pixel(300, 400), kProbe) << "round " << round;
    EXPECT_EQ(capture.pixel(900, 400), kProbe) << "round " << round;
    EXPECT_TRUE(shown.Platform()->ProblemsTake().isEmpty());
    EXPECT_TRUE(ynktest::WaitUntil([] { return ScreenPixelIs(300, 400, kInk); }))
        << "the overlay did not come back after capture " << round;
  }
  // A capture of a monitor that is not there takes the first.
  EXPECT_EQ(CaptureOf(*shown.Platform(), 7).size(),
            shown.Platform()->MonitorDeviceRects()[0].size());
}

// Where the compositor's copy is not used (YNK_WAYLAND_SCREENCOPY=0, or a compositor without it)
// the Screenshot portal takes the picture, with the overlay's pixels out of it until it answered.
TEST(WaylandNative, PortalCaptureLeavesTheOverlayOut) {
  ynkwl::TProbe probe;
  ASSERT_TRUE(probe.Drawn()) << probe.Describe().toStdString();
  ynkwl::PointerAway();
  qputenv("YNK_WAYLAND_SCREENCOPY", "0");
  TNativeShown shown([](QImage& AFrame) { AFrame.fill(kInk); });
  qunsetenv("YNK_WAYLAND_SCREENCOPY");
  ASSERT_NE(shown.Platform(), nullptr) << shown.Why();
  ASSERT_FALSE(shown.Overlay().CaptureOffered());
  ASSERT_TRUE(ynktest::WaitUntil([] { return ScreenPixelIs(640, 400, kInk); }));
  const QImage capture = CaptureOf(*shown.Platform(), 0);
  ASSERT_EQ(capture.size(), shown.Platform()->MonitorDeviceRects()[0].size());
  EXPECT_EQ(capture.pixel(640, 400), kProbe);
  EXPECT_TRUE(shown.Platform()->ProblemsTake().isEmpty());
  EXPECT_TRUE(ynktest::WaitUntil([] { return ScreenPixelIs(640, 400, kInk); }));
}

// Alternate device columns: at the output's scale each stays one screen pixel wide; a buffer
// shown at logical size would merge them.
TEST(WaylandNative, ScaleTwoShowsDevicePixelsOneForOne) {
  ynkwl::TProbe probe;
  ASSERT_TRUE(probe.Drawn()) << probe.Describe().toStdString();
  ynkwl::PointerAway();
  const QString swaymsg = QStringLiteral("swaymsg");
  const QStringList output = {QStringLiteral("output"), QStringLiteral("HEADLESS-1"),
                              QStringLiteral("scale")};
  struct TScaleBack {
    QStringList Output;
    ~TScaleBack() { ynkwl::Run(QStringLiteral("swaymsg"), Output + QStringList{"1"}); }
  } back{output};
  TNativeShown shown([](QImage& AFrame) {
    for (int y = 100; y < 200; ++y) {
      auto* row = reinterpret_cast<QRgb*>(AFrame.scanLine(y));
      for (int x = 0; x < AFrame.width(); x += 2) row[x] = kInk;
    }
  });
  ASSERT_NE(shown.Platform(), nullptr) << shown.Why();
  TWaylandOverlay& o = shown.Overlay();
  ASSERT_TRUE(ynktest::WaitUntil([&o] { return o.Size() == QSize(1280, 720); }));
  // A capture first, as the drawing takes one when it starts: the surface shown clear for it
  // must take its size again at the next scale.
  EXPECT_EQ(CaptureOf(*shown.Platform(), 0).size(), QSize(1280, 720));

  // While shown: the surface follows the output to scale 2.
  ASSERT_EQ(ynkwl::Run(swaymsg, output + QStringList{"2"}), 0);
  ASSERT_TRUE(ynktest::WaitUntil([&o] { return o.Size() == QSize(640, 360); }));
  EXPECT_EQ(o.Ratio(), 2.0);
  EXPECT_EQ(o.DeviceSize(), QSize(1280, 720));
  ASSERT_TRUE(ynktest::WaitUntil([&shown] {
    return !shown.Platform()->MonitorRects().empty() &&
           shown.Platform()->MonitorRects()[0] == QRect(0, 0, 640, 360);
  }));
  EXPECT_EQ(shown.Platform()->MonitorDeviceRects()[0], QRect(0, 0, 1280, 720));
  EXPECT_TRUE(ynktest::WaitUntil([] {
    return ScreenPixelIs(600, 150, kInk) && ScreenPixelIs(601, 150, kProbe) &&
           ScreenPixelIs(602, 150, kInk);
  }));
  const QImage capture = CaptureOf(*shown.Platform(), 0);
  ASSERT_EQ(capture.size(), QSize(1280, 720));
  EXPECT_EQ(capture.pixel(600, 150), kProbe);
}

// A drag whose motions pile up while the program is busy (blocked in a motion and in a slow
// drawing): every motion arrives once, in order, the drawing asked for with FrameWanted runs
// before a commit and gets them all onto the screen, and after the squares are wiped no buffer
// shows one of them any more.
TEST(WaylandNative, BusyDragKeepsEveryMotionAndNoBufferStaysStale) {
  ynkwl::TProbe probe;
  ASSERT_TRUE(probe.Drawn()) << probe.Describe().toStdString();
  ynkwl::PointerAway();
  TNativeShown shown([](QImage&) {});
  ASSERT_NE(shown.Platform(), nullptr) << shown.Why();
  TWaylandOverlay& o = shown.Overlay();
  ASSERT_TRUE(ynktest::WaitUntil([&o] { return !o.Size().isEmpty(); }));

  constexpr int kSteps = 60;
  constexpr int kX0 = 100;
  constexpr int kStep = 15;
  constexpr int kY = 300;
  std::vector<int> seen;  // x of each motion while the button is down
  std::vector<QPoint> undrawn;
  bool down = false;
  bool released = false;
  int draws = 0;
  const QRect square(-3, -3, 7, 7);
  o.OnPointer = [&](const TWlPointerSample& ASample) {
    if (ASample.Kind == TWlPointerSample::TKind::Press) down = true;
    if (ASample.Kind == TWlPointerSample::TKind::Release) released = true;
    if (ASample.Kind != TWlPointerSample::TKind::Motion || !down || released) return;
    seen.push_back(qRound(ASample.Pos.x()));
    undrawn.push_back(ASample.Pos.toPoint());
    // Busy in the middle of the drag: the compositor keeps sending meanwhile.
    if (seen.size() == 10) QThread::msleep(300);
    o.FrameWanted();
  };
  o.FramePrepare = [&] {
    QPainter p(&shown.Frame());
    for (const QPoint& at : undrawn) {
      p.fillRect(square.translated(at), QColor::fromRgba(kInk));
      o.FrameDamage(square.translated(at));
    }
    undrawn.clear();
    // Every fourth drawing is slow.
    if (++draws % 4 == 0) QThread::msleep(40);
  };

  QProcess drag;
  drag.start(ynkwl::HarnessTool(QStringLiteral("wl-input.sh")),
             {QStringLiteral("drag"), QString::number(kX0), QString::number(kY),
              QString::number(kX0 + kSteps * kStep), QString::number(kY), QString::number(kSteps),
              QStringLiteral("5")});
  ASSERT_TRUE(drag.waitForStarted());
  // Busy from the start of the drag as well.
  QThread::msleep(200);
  ASSERT_TRUE(ynktest::WaitUntil([&] { return released; }, 30000));
  ASSERT_TRUE(drag.state() == QProcess::NotRunning || drag.waitForFinished());
  ASSERT_EQ(drag.exitCode(), 0) << drag.readAllStandardError().toStdString();

  ASSERT_EQ(seen.size(), static_cast<size_t>(kSteps));
  for (int i = 0; i < kSteps; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], kX0 + (i + 1) * kStep);
  EXPECT_TRUE(undrawn.empty());
  ynkwl::PointerAway();
  const auto allShow = [&](QRgb AWant) {
    const QImage shot = ynkwl::Screenshot();
    for (const int x : seen) {
      if (!shot.valid(x, kY) || (shot.pixel(x, kY) | 0xff000000U) != AWant) return false;
    }
    return true;
  };
  EXPECT_TRUE(ynktest::WaitUntil([&] { return allShow(kInk); })) << "a motion's square is missing";

  // Wiped in three changes, each committed on its own: a buffer that missed one shows its
  // squares again.
  for (int part = 0; part < 3; ++part) {
    QPainter p(&shown.Frame());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (size_t i = static_cast<size_t>(part); i < seen.size(); i += 3) {
      const QRect at = square.translated(seen[i], kY);
      p.fillRect(at, Qt::transparent);
      o.FrameDamage(at);
    }
    p.end();
    const uint64_t before = o.Commits();
    ASSERT_TRUE(ynktest::WaitUntil([&] { return o.Commits() > before; }));
  }
  EXPECT_TRUE(ynktest::WaitUntil([&] { return allShow(kProbe); })) << "a buffer shown is stale";
  o.OnPointer = nullptr;
  o.FramePrepare = nullptr;
}

TEST(WaylandNative, ModeShortcutBoundThroughThePortal) {
  QString why;
  std::unique_ptr<TDesktopPlatform> platform =
      DesktopPlatformWayland(DesktopPlatformXWayland(), &why);
  ASSERT_NE(platform, nullptr) << why.toStdString();
  const auto log = [] {
    QFile f(qEnvironmentVariable("YNK_PORTAL_LOG"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  int presses = 0;
  const int shortcut =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y).toCombined();
  ASSERT_EQ(platform->ShortcutGrab(shortcut, [&presses] { ++presses; }), TShortcutGrab::Held);
  ASSERT_TRUE(ynktest::WaitUntil([&log] { return log().contains(QStringLiteral("bind ")); }))
      << log().toStdString();
  EXPECT_TRUE(log().contains(QStringLiteral("CTRL+ALT+y"))) << log().toStdString();
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.impl.portal.desktop.ynktest"),
      QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.example.PortalTest"),
      QStringLiteral("Activate"));
  call.setArguments({QStringLiteral("mode")});
  ASSERT_EQ(QDBusConnection::sessionBus().call(call).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(ynktest::WaitUntil([&presses] { return presses == 1; }));
  EXPECT_TRUE(platform->ProblemsTake().isEmpty());
  platform->ShortcutRelease();
  EXPECT_TRUE(ynktest::WaitUntil([&log] { return log().contains(QStringLiteral("close ")); }));
}

}  // namespace
