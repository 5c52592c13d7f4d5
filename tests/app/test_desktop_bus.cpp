// The D-Bus interface on the session bus of the test X server, with the real main window:
// one owner per display name, calls that wait for the window and for a mode switch to end,
// error replies, and the forwarding of a second program's actions.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "app/DesktopControl.h"
#include "app/ErrorBox.h"
#include "app/FrmMain.h"
#include "platform/Monitors.h"
#include "support/Wait.h"

namespace {

using ynktest::WaitUntil;

// A connection of its own, as another program would have.
QDBusConnection OtherConnection(const QString& AName) {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, AName);
}

QDBusMessage Call(const QString& AService, const char* AMethod, const QVariantList& AArgs = {}) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(AService, QLatin1String(DesktopObjectPath),
                                     QLatin1String(DesktopInterfaceName), QLatin1String(AMethod));
  m.setArguments(AArgs);
  return m;
}

// An asynchronous call from AFrom, answered while this thread's event loop runs.
class TPending {
 public:
  TPending(const QDBusConnection& AFrom, const QDBusMessage& ACall)
      : FWatcher(std::make_unique<QDBusPendingCallWatcher>(AFrom.asyncCall(ACall))) {}
  bool Done() const { return FWatcher->isFinished(); }
  bool WaitDone() {
    return WaitUntil([this] { return Done(); });
  }
  QDBusMessage Reply() const { return FWatcher->reply(); }

 private:
  std::unique_ptr<QDBusPendingCallWatcher> FWatcher;
};

}  // namespace

class DesktopBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
    ASSERT_TRUE(FDir.isValid());
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toLocal8Bit());
    MonitorsEnum();
    ErrorBoxHandlerSet([this](const QString& AText) { Boxes << AText; });
    Main = std::make_unique<TFrmMain>();
    Control = std::make_unique<TDesktopControl>();
    ASSERT_EQ(Control->Claim(QDBusConnection::sessionBus(), Display()),
              TDesktopControl::TClaim::Owner);
    Client = std::make_unique<QDBusConnection>(OtherConnection(QStringLiteral("client")));
    ASSERT_TRUE(Client->isConnected());
  }
  void TearDown() override {
    Control.reset();
    Client.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    Main.reset();
    ErrorBoxHandlerSet({});
    if (FOldConfig.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", FOldConfig);
  }
  // A display name of this test alone.
  static QString Display() { return QStringLiteral(":bus-test"); }
  QString Service() const { return DesktopServiceName(Display()); }
  QString Path(const char* AName) const { return FDir.filePath(QString::fromLatin1(AName)); }

  QTemporaryDir FDir;
  QByteArray FOldConfig;
  QStringList Boxes;
  std::unique_ptr<TFrmMain> Main;
  std::unique_ptr<TDesktopControl> Control;
  std::unique_ptr<QDBusConnection> Client;
};

TEST_F(DesktopBusTest, OneProgramPerDisplayAndThePlainNameForTheFirst) {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  EXPECT_EQ(bus->serviceOwner(Service()).value(), QDBusConnection::sessionBus().baseService());
  EXPECT_EQ(bus->serviceOwner(QLatin1String(DesktopServiceBase)).value(),
            QDBusConnection::sessionBus().baseService());

  // A second program on the same display finds the first; one on another display runs.
  QDBusConnection second = OtherConnection(QStringLiteral("second"));
  {
    TDesktopControl same;
    EXPECT_EQ(same.Claim(second, Display()), TDesktopControl::TClaim::Running);
    EXPECT_EQ(same.ServiceName(), Service());
    TDesktopControl other;
    EXPECT_EQ(other.Claim(second, QStringLiteral(":bus-test-2")), TDesktopControl::TClaim::Owner);
    EXPECT_EQ(bus->serviceOwner(DesktopServiceName(QStringLiteral(":bus-test-2"))).value(),
              second.baseService());
    // The first keeps the plain name; the other waits for it.
    EXPECT_EQ(bus->serviceOwner(QLatin1String(DesktopServiceBase)).value(),
              QDBusConnection::sessionBus().baseService());
    // The first ends: the display's name is free again, the plain name passes on.
    Control.reset();
    EXPECT_TRUE(WaitUntil([&] {
      return !bus->isServiceRegistered(Service()).value() &&
             bus->serviceOwner(QLatin1String(DesktopServiceBase)).value() == second.baseService();
    }));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST_F(DesktopBusTest, CallsWaitForTheWindowAndAreAnsweredOnceCarriedOut) {
  // No runner yet (the window is still being made): the call waits in the queue.
  TPending call(*Client, Call(Service(), "Whiteboard"));
  ASSERT_TRUE(WaitUntil([&] { return Control->Pending() == 1; }));
  EXPECT_FALSE(call.Done());
  EXPECT_EQ(Main->YnkModeGet(), ModeCursor);

  DesktopControlAttach(*Control, *Main, {});
  ASSERT_TRUE(call.WaitDone());
  EXPECT_EQ(call.Reply().type(), QDBusMessage::ReplyMessage)
      << call.Reply().errorMessage().toStdString();
  EXPECT_EQ(Main->YnkModeGet(), ModeWhiteboard);

  // Arguments, and failures as error replies with their message; no box opens.
  struct TCase {
    const char* method = nullptr;
    QVariantList args;
    const char* error = "";  // "" for success
  };
  const TCase cases[] = {
      {"Stocked", {2}, ""},
      {"Stocked", {42}, "42"},
      {"Save", {Path("bus.png")}, ""},
      {"Save", {QStringLiteral("relative.png")}, "absolute"},
      {"Save", {Path("bus.xyz")}, ".xyz"},
      {"Toggle", {}, ""},
      {"Undo", {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.method);
    TPending p(*Client, Call(Service(), c.method, c.args));
    ASSERT_TRUE(p.WaitDone());
    if (*c.error == '\0') {
      EXPECT_EQ(p.Reply().type(), QDBusMessage::ReplyMessage)
          << p.Reply().errorMessage().toStdString();
    } else {
      EXPECT_EQ(p.Reply().errorName(), QLatin1String(DesktopErrorFailed));
      EXPECT_TRUE(p.Reply().errorMessage().contains(QLatin1String(c.error)))
          << p.Reply().errorMessage().toStdString();
    }
  }
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[1]);
  EXPECT_FALSE(QImage(Path("bus.png")).isNull());
  EXPECT_EQ(Main->YnkModeGet(), ModeCursor);  // the whiteboard toggled to cursor mode
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

// A mode switch lets queued events through while the toolbar leaves the screen: a call that
// comes then must wait until the switch is over, not run inside it.
TEST_F(DesktopBusTest, ACallWaitsUntilAModeSwitchIsOver) {
  TPending call(*Client, Call(Service(), "Whiteboard"));
  ASSERT_TRUE(WaitUntil([&] { return Control->Pending() == 1; }));
  // The runner comes now; its first try falls inside the switch below.
  DesktopControlAttach(*Control, *Main, {});
  Main->ModeSet(ModeDesktopPen);
  EXPECT_EQ(Main->YnkModeGet(), ModeDesktopPen);
  ASSERT_TRUE(call.WaitDone());
  EXPECT_EQ(call.Reply().type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Main->YnkModeGet(), ModeWhiteboard);
  EXPECT_EQ(Main->PreYnkModeGet(), ModeDesktopPen);
}

// The second program's side: its actions go one by one, the first failure ends the run.
TEST_F(DesktopBusTest, ForwardedActionsStopAtTheFirstFailure) {
  DesktopControlAttach(*Control, *Main, {});
  const auto forward = [this](std::vector<TDesktopRequest> ARequests) {
    int status = -1;
    // The blocking calls of the second program, from a thread of their own while this one
    // answers them.
    QDBusConnection from = OtherConnection(QStringLiteral("forward"));
    std::unique_ptr<QThread> t(
        QThread::create([&] { status = DesktopForward(from, Service(), ARequests); }));
    t->start();
    EXPECT_TRUE(WaitUntil([&] { return t->isFinished(); }, 30000));
    t->wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("forward"));
    return status;
  };
  EXPECT_EQ(forward({{TDesktopAction::Pen, 0, {}}, {TDesktopAction::Stocked, 3, {}}}), ExitOk);
  EXPECT_EQ(Main->YnkModeGet(), ModeDesktopPen);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[2]);
  EXPECT_EQ(forward({{TDesktopAction::Save, 0, Path("x.xyz")}, {TDesktopAction::Cursor, 0, {}}}),
            ExitFailed);
  EXPECT_EQ(Main->YnkModeGet(), ModeDesktopPen) << "the action after the failure ran";
}
