// The desktop portal as the program uses it in a Wayland session: the capture through the
// Screenshot interface of Debian's frontend with its wlr backend, and the mode key through
// the GlobalShortcuts interface of the same frontend (with the test backend behind it).
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QKeyCombination>

#include "WaylandSession.h"
#include "platform/Desktop.h"
#include "platform/Monitors.h"
#include "platform/Portal.h"
#include "platform/Services.h"
#include "support/Wait.h"

namespace {

QString BackendLog() {
  QFile f(qEnvironmentVariable("YNK_PORTAL_LOG"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(WaylandPortal, CaptureShowsTheNativeWindowBeneath) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_TRUE(WaylandSession());
  ynkwl::TProbe probe(QStringLiteral("3366cc"));
  ASSERT_TRUE(probe.Drawn()) << probe.Describe().toStdString();
  ynkwl::PointerAway();
  ASSERT_TRUE(PortalScreenshotOffered());
  MonitorsEnum();
  ASSERT_GE(MonitorCount(), 1);
  ASSERT_STREQ(Desktop().Name(), "xwayland");
  QImage capture;
  MonitorCapture(0, [&capture](QImage AImage) { capture = std::move(AImage); });
  ASSERT_TRUE(ynktest::WaitUntil([&capture] { return !capture.isNull(); }));
  EXPECT_TRUE(Desktop().ProblemsTake().isEmpty());
  ASSERT_EQ(capture.size(), MonitorDeviceRects()[0].size());
  // The probe fills the output; the root window of XWayland would read black.
  EXPECT_EQ(capture.pixel(640, 400) & 0xffffffU, 0x3366ccU);
  EXPECT_EQ(qAlpha(capture.pixel(640, 400)), 255);
}

TEST(WaylandPortal, ModeShortcutBoundThroughTheFrontendAndActivated) {
  ASSERT_TRUE(PortalShortcutsOffered());
  std::vector<TPortalShortcutState> states;
  int presses = 0;
  const int shortcut =
      QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T).toCombined();
  PortalShortcutBind(
      QStringLiteral("mode"), QStringLiteral("Switch modes"), shortcut, [&presses] { ++presses; },
      [&states](TPortalShortcutState AState, const QString&) { states.push_back(AState); });
  ASSERT_TRUE(ynktest::WaitUntil(
      [&states] { return !states.empty() && states.back() != TPortalShortcutState::Asking; }));
  ASSERT_EQ(states.back(), TPortalShortcutState::Bound);
  EXPECT_TRUE(BackendLog().contains(QStringLiteral(" mode CTRL+SHIFT+t Switch modes")))
      << BackendLog().toStdString();

  // The desktop reports a press: through the frontend to the program.
  const auto activate = [](const QString& AId) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.desktop.ynktest"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.example.PortalTest"),
        QStringLiteral("Activate"));
    call.setArguments({AId});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
  };
  ASSERT_TRUE(activate(QStringLiteral("mode")));
  EXPECT_TRUE(ynktest::WaitUntil([&presses] { return presses == 1; }));
  ASSERT_TRUE(activate(QStringLiteral("mode")));
  EXPECT_TRUE(ynktest::WaitUntil([&presses] { return presses == 2; }));

  // A new binding closes the old session; a release closes the last one, and presses stop.
  PortalShortcutBind(QStringLiteral("mode"), QStringLiteral("Switch modes"), shortcut,
                     [&presses] { presses += 10; }, {});
  EXPECT_TRUE(ynktest::WaitUntil([] {
    return BackendLog().count(QStringLiteral("create-session ")) == 2 &&
           BackendLog().count(QStringLiteral("bind ")) == 2;
  })) << BackendLog().toStdString();
  EXPECT_TRUE(BackendLog().contains(QStringLiteral("close ")));
  PortalShortcutRelease();
  EXPECT_TRUE(ynktest::WaitUntil([] { return BackendLog().count(QStringLiteral("close ")) == 2; }))
      << BackendLog().toStdString();
  EXPECT_FALSE(activate(QStringLiteral("mode")));
  EXPECT_EQ(presses, 2);
}

}  // namespace
