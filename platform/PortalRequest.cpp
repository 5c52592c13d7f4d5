/*
 * Turns a portal method call into a single callback and passes on the shortcut presses of one
 * session. Send makes a request that listens on the path it expects the portal to use, then makes
 * the call, and moves to another path if the reply names one. The portal's signal, a failed call
 * and the timer all end in Finish, which lets the first of them through and has the request
 * deleted later. A listener lives as long as its owner keeps it and filters the signals by session
 * path.
 */
#include "PortalRequest.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaType>
#include <utility>

namespace YnkPortal {

// The process id and a running number keep tokens apart: process 4321 gets ynkora4321_1, then
// ynkora4321_2.
QString Token() {
  static unsigned counter = 0;
  return QStringLiteral("ynkora%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// For the kind "request", the connection :1.42 and the token ynkora7_1 the path ends in
// request/1_42/ynkora7_1.
QString HandlePath(const QString& AKind, const QString& AToken) {
  // The sender's unique name without the colon, dots made underscores.
  QString sender = QDBusConnection::sessionBus().baseService();
  sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(AKind, sender, AToken);
}

// The timer starts with the object, so its time covers both the call and the wait for the signal
// after it.
TRequest::TRequest(TAnswer AAnswer, int ATimeoutMs) : FAnswer(std::move(AAnswer)) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    // The request stays open on the desktop's side otherwise (a dialog nobody answers).
    if (!FPath.isEmpty())
      QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
          Service, FPath, QStringLiteral("org.freedesktop.portal.Request"),
          QStringLiteral("Close")));
    Finish(ResponseNone, {{QStringLiteral("error"),
                           QStringLiteral("the desktop portal gave no answer in time")}});
  });
  FTimer.start(ATimeoutMs);
}

// Moves the subscription from the old path to the new one. The usual reply names the expected path
// and changes nothing here.
void TRequest::Watch(const QString& APath) {
  if (APath == FPath) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!FPath.isEmpty())
    bus.disconnect(Service, FPath, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), this, SLOT(Response(uint, QVariantMap)));
  FPath = APath;
  bus.connect(Service, FPath, QStringLiteral("org.freedesktop.portal.Request"),
              QStringLiteral("Response"), this, SLOT(Response(uint, QVariantMap)));
}

void TRequest::Send(const QString& AInterface, const QString& AMethod, QVariantList AArgs,
                    QVariantMap AOptions, TAnswer AAnswer, int ATimeoutMs) {
  // Nobody else holds the request: it stays alive until Finish schedules its deletion.
  auto* request = new TRequest(std::move(AAnswer), ATimeoutMs);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // Here the answer runs before Send returns, so callers must have their state ready beforehand.
    request->Finish(ResponseNone,
                    {{QStringLiteral("error"), QStringLiteral("there is no session bus")}});
    return;
  }
  const QString token = Token();
  AOptions.insert(QStringLiteral("handle_token"), token);
  // Listening before the call: the answer may come before the reply that names the request.
  request->Watch(HandlePath(QStringLiteral("request"), token));
  QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, AInterface, AMethod);
  AArgs.append(AOptions);
  call.setArguments(AArgs);
  // The watcher is a child of the request, so a reply that comes after the request's deletion
  // finds no handler.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ATimeoutMs), request);
  connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
      const QDBusError::ErrorType type = reply.error().type();
      // These errors mean that no such portal is there, which gets a hint on what to install;
      // others keep the bus's own message.
      const bool missing = type == QDBusError::UnknownInterface ||
                           type == QDBusError::UnknownMethod ||
                           type == QDBusError::ServiceUnknown || type == QDBusError::UnknownObject;
      request->Finish(
          ResponseNone,
          {{QStringLiteral("error"),
            missing ? QStringLiteral("the desktop offers no portal for it (xdg-desktop-portal "
                                     "with a backend for this desktop)")
                    : reply.error().message()}});
      return;
    }
    // Portals before version 0.9 chose their own path.
    request->Watch(reply.value().path());
  });
}

void TRequest::Response(uint AResponse, const QVariantMap& AResults) {
  Finish(AResponse, AResults);
}

void TRequest::Finish(uint AResponse, const QVariantMap& AResults) {
  // A signal and a timeout may both arrive; the later one stops here, so the answer is given once.
  if (std::exchange(FDone, true)) return;
  FTimer.stop();
  if (!FPath.isEmpty())
    QDBusConnection::sessionBus().disconnect(
        Service, FPath, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(Response(uint, QVariantMap)));
  // The answer is moved to a local, so it outlives the request even if that is deleted while the
  // answer runs.
  const TAnswer answer = std::move(FAnswer);
  deleteLater();
  if (answer) answer(AResponse, AResults);
}

TShortcutListener::TShortcutListener(QString ASession,
                                     std::function<void(const QString&)> AOnActivated)
    : FSession(std::move(ASession)), FOnActivated(std::move(AOnActivated)) {
  // The signal comes from the portal's common object, not from the session's, so presses of other
  // sessions arrive too and Activated sorts them out.
  QDBusConnection::sessionBus().connect(
      Service, Path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
      QStringLiteral("Activated"), this,
      SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

TShortcutListener::~TShortcutListener() {
  QDBusConnection::sessionBus().disconnect(
      Service, Path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
      QStringLiteral("Activated"), this,
      SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

void TShortcutListener::Activated(const QDBusObjectPath& ASession, const QString& AId,
                                  qulonglong /*ATimestamp*/, const QVariantMap& /*AOptions*/) {
  if (ASession.path() == FSession && FOnActivated) FOnActivated(AId);
}

}  // namespace YnkPortal
