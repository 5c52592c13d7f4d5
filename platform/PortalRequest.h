// Internal to platform/: one portal call answered through a Request object's Response signal,
// and the shortcut type of the GlobalShortcuts interface (PortalShortcut.h).
#pragma once

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "PortalShortcut.h"

namespace YnkPortal {

inline const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");

// Response codes of org.freedesktop.portal.Request.Response.
inline constexpr uint ResponseDone = 0;
inline constexpr uint ResponseCancelled = 1;
inline constexpr uint ResponseOther = 2;
// Ours: no Response at all (an error reply, no bus, a timeout). Results hold "error".
inline constexpr uint ResponseNone = 1000;

using TAnswer = std::function<void(uint AResponse, const QVariantMap& AResults)>;

// Sends ACall (a method of the portal whose last argument is the options a{sv}; "handle_token"
// is added to AOptions) and hands the Response to AAnswer, or ResponseNone with "error" when
// the call fails or nothing answers within ATimeoutMs (the request is then closed). Deletes
// itself after answering.
class TRequest : public QObject {
  Q_OBJECT
 public:
  static void Send(const QString& AInterface, const QString& AMethod, QVariantList AArgs,
                   QVariantMap AOptions, TAnswer AAnswer, int ATimeoutMs);

 private Q_SLOTS:
  void Response(uint AResponse, const QVariantMap& AResults);

 private:
  TRequest(TAnswer AAnswer, int ATimeoutMs);
  void Watch(const QString& APath);
  void Finish(uint AResponse, const QVariantMap& AResults);

  TAnswer FAnswer;
  QString FPath;
  QTimer FTimer;
  bool FDone = false;
};

// Hands the GlobalShortcuts portal's Activated signals of one session to AOnActivated.
class TShortcutListener : public QObject {
  Q_OBJECT
 public:
  TShortcutListener(QString ASession, std::function<void(const QString&)> AOnActivated);
  ~TShortcutListener() override;
  TShortcutListener(const TShortcutListener&) = delete;
  TShortcutListener& operator=(const TShortcutListener&) = delete;

 private Q_SLOTS:
  void Activated(const QDBusObjectPath& ASession, const QString& AId, qulonglong ATimestamp,
                 const QVariantMap& AOptions);

 private:
  QString FSession;
  std::function<void(const QString&)> FOnActivated;
};

// A new token for handle_token and session_handle_token (letters, digits, '_').
QString Token();

// The Request or Session object path the portal will use for AToken of this connection.
QString HandlePath(const QString& AKind, const QString& AToken);

}  // namespace YnkPortal
