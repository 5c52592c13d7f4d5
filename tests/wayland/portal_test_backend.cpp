// A desktop-portal backend for tests: org.freedesktop.impl.portal.Access (the permission
// dialog, answered by the test's choice) and org.freedesktop.impl.portal.GlobalShortcuts (binds
// whatever is asked, and activates a shortcut when the test calls Activate). The real
// xdg-desktop-portal frontend talks to it; the program under test talks only to the frontend.
//
//   portal_test_backend BUSNAME [grant|deny]
// Logs one line per call on stdout: "access TITLE", "create-session PATH",
// "bind SESSION ID TRIGGER DESCRIPTION", "close PATH".
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <cstdio>

#include "PortalShortcut.h"

namespace {

using YnkPortal::TShortcut;

// Answers portal calls on the session bus from one virtual object and logs them for the test to
// read. main registers the D-Bus types, the object and then the bus name, prints "ready" and
// enters the event loop; from there handleMessage picks the answer by interface and member. State
// builds up in order: CreateSession sets FSession, BindShortcuts adds to FIds, and Activate
// signals only when both fit. Each line is flushed at once, since stdout to a file or pipe is
// buffered and a waiting test would not see it.
void Log(const QString& ALine) {
  std::printf("%s\n", ALine.toUtf8().constData());
  std::fflush(stdout);
}

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");

class TBackend : public QDBusVirtualObject {
 public:
  explicit TBackend(bool AGrant) : FGrant(AGrant) {}

  // No description is offered; calls reach handleMessage all the same.
  QString introspect(const QString& /*APath*/) const override { return {}; }

  // True tells Qt that the message was answered here, false that it is unknown. Replies are sent
  // by hand on the connection the call came from.
  bool handleMessage(const QDBusMessage& AMessage, const QDBusConnection& AConnection) override {
    const QString iface = AMessage.interface();
    const QString member = AMessage.member();
    const QVariantList args = AMessage.arguments();
    const QDBusConnection& bus = AConnection;
    if (iface == QLatin1String("org.freedesktop.impl.portal.Access") &&
        member == QLatin1String("AccessDialog")) {
      Log(QStringLiteral("access ") + args.value(3).toString());
      // The response code is 0 for granted and 1 for refused. The U suffix matters: D-Bus types
      // are strict and the code travels as an unsigned integer.
      bus.send(AMessage.createReply({FGrant ? 0U : 1U, QVariantMap()}));
      return true;
    }
    if (iface == kShortcuts && member == QLatin1String("CreateSession")) {
      // One session is remembered, so a later CreateSession replaces the earlier one.
      FSession = qvariant_cast<QDBusObjectPath>(args.value(1)).path();
      Log(QStringLiteral("create-session ") + FSession);
      bus.send(
          AMessage.createReply({0U, QVariantMap{{QStringLiteral("session_handle"), FSession}}}));
      return true;
    }
    if (iface == kShortcuts && member == QLatin1String("BindShortcuts")) {
      const QString session = qvariant_cast<QDBusObjectPath>(args.value(1)).path();
      QList<TShortcut> shortcuts;
      // An array of structures arrives still packed as a QDBusArgument and has to be unpacked by
      // the streaming operator of TShortcut.
      qvariant_cast<QDBusArgument>(args.value(2)) >> shortcuts;
      // By reference, because the edited entries are themselves the reply.
      for (TShortcut& s : shortcuts) {
        const QString trigger = s.Properties.value(QStringLiteral("preferred_trigger")).toString();
        Log(QStringLiteral("bind %1 %2 %3 %4")
                .arg(session, s.Id, trigger,
                     s.Properties.value(QStringLiteral("description")).toString()));
        // The answer's properties replace the request's, so the trigger was read before. A
        // preferred_trigger of "CTRL+ALT+y" is returned as the trigger_description, as if the
        // desktop had accepted it unchanged.
        s.Properties = {
            {QStringLiteral("description"), s.Properties.value(QStringLiteral("description"))},
            {QStringLiteral("trigger_description"), trigger}};
        FIds << s.Id;
      }
      QVariantMap results{{QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}};
      bus.send(AMessage.createReply({0U, results}));
      return true;
    }
    if (iface == kShortcuts && member == QLatin1String("ListShortcuts")) {
      bus.send(AMessage.createReply({0U, QVariantMap()}));
      return true;
    }
    if (iface == QLatin1String("org.freedesktop.impl.portal.Session") &&
        member == QLatin1String("Close")) {
      Log(QStringLiteral("close ") + AMessage.path());
      // Closing some other session leaves the current one active. FIds is kept, but with FSession
      // empty Activate no longer signals.
      if (AMessage.path() == FSession) FSession.clear();
      bus.send(AMessage.createReply());
      return true;
    }
    if (iface == QLatin1String("org.example.PortalTest") && member == QLatin1String("Activate")) {
      const QString id = args.value(0).toString();
      // The identifier must have been bound and a session be open, or no signal is sent and the
      // caller gets false.
      const bool known = !FSession.isEmpty() && FIds.contains(id);
      if (known) {
        const auto now = static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch());
        // A press and its release in one go, both with the same time. They are sent before the
        // reply to Activate.
        for (const QString& name : {QStringLiteral("Activated"), QStringLiteral("Deactivated")}) {
          QDBusMessage signal = QDBusMessage::createSignal(kPath, kShortcuts, name);
          signal.setArguments(
              {QVariant::fromValue(QDBusObjectPath(FSession)), id, now, QVariantMap()});
          bus.send(signal);
        }
      }
      bus.send(AMessage.createReply(QVariant(known)));
      return true;
    }
    return false;
  }

 private:
  bool FGrant;
  // Path of the open session, empty when there is none.
  QString FSession;
  QStringList FIds;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // Done before the object is registered, so that the first BindShortcuts can already be unpacked
  // and answered.
  YnkPortal::TypesRegister();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: portal_test_backend BUSNAME [grant|deny]\n");
    return 2;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Anything but "deny" grants, a missing argument included.
  TBackend backend(args.value(2) != QLatin1String("deny"));
  // The object comes first, so whoever sees the name on the bus finds it in place. SubPath also
  // brings in calls to paths below kPath, such as Close, which is addressed to the session's own
  // path.
  if (!bus.registerVirtualObject(kPath, &backend, QDBusConnection::SubPath) ||
      !bus.registerService(args.at(1))) {
    std::fprintf(stderr, "portal_test_backend: cannot take %s on the session bus\n",
                 qPrintable(args.at(1)));
    return 1;
  }
  // Printed once both registrations have succeeded, so whoever reads the log can wait for this
  // line before calling.
  Log(QStringLiteral("ready"));
  return QCoreApplication::exec();
}
