/*
 * Keeps one program per display by owning a session bus name built from the display, and carries
 * out actions asked for by other processes. Start claims the name: the loser forwards its actions
 * to the owner over D-Bus and exits, the winner goes on to start up. Bus calls and startup actions
 * share one queue, FPending, which Pump empties from the event loop, one request at a time, once
 * RunnerSet has supplied the code that runs them. A bus call is answered only after its action has
 * ended, so a blocking caller learns the real result.
 */
#include "app/DesktopControl.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/CommandLine.h"
#include "app/ErrorBox.h"
#include "app/FrmMain.h"
#include "platform/YnkError.h"

namespace {

// How long a --quit waits for the program to let go of its name.
constexpr int QuitWaitMs = 10000;
// How soon a request that had to wait for a mode switch is tried again.
constexpr int RetryMs = 20;

// A bus name element holds [A-Za-z0-9_-] only.
QString NameElement(const QString& AText) {
  QString out;
  for (const QChar c : AText) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
    out += ok ? c : QLatin1Char('_');
  }
  return out;
}

QString DisplayShown(const QString& ADisplay) {
  return ADisplay.isEmpty() ? QStringLiteral("this display")
                            : QStringLiteral("display %1").arg(ADisplay);
}

// Asks the bus every 20 ms until the name has no owner, and gives up after QuitWaitMs. A failed
// query does not count as gone; it is asked again. This blocks the thread, so it suits the
// forwarding command, not a program with windows.
bool ServiceGone(const QDBusConnection& AConnection, const QString& AService) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    const QDBusReply<bool> r = AConnection.interface()->isServiceRegistered(AService);
    if (r.isValid() && !r.value()) return true;
    if (t.elapsed() > QuitWaitMs) return false;
    QThread::msleep(20);
  }
}

// Errors of a call whose program ended before it could answer.
bool EndedBeforeAnswer(const QDBusMessage& AReply) {
  const QString e = AReply.errorName();
  return e == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         e == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
         e == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
}

}  // namespace

QString DesktopServiceName(const QString& ADisplay) {
  QString element;
  // The last colon, as a host may hold colons itself. The screen number is dropped, so :0, :0.1
  // and unix:0 all end in Display_0, while host.lan:10.0 ends in Display_host_lan_10.
  const qsizetype colon = ADisplay.lastIndexOf(QLatin1Char(':'));
  if (ADisplay.isEmpty() || colon < 0) {
    element = ADisplay.isEmpty() ? QStringLiteral("none") : ADisplay;
  } else {
    QString host = ADisplay.left(colon);
    if (host == QLatin1String("unix")) host.clear();
    const QString number = ADisplay.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
    element = host.isEmpty() ? number : host + QLatin1Char('_') + number;
  }
  return QLatin1String(DesktopServiceBase) + QStringLiteral(".Display_") + NameElement(element);
}

TDesktopControl::TDesktopControl(QObject* AParent) : QObject(AParent) {}

TDesktopControl::~TDesktopControl() {
  Release();
}

// Does nothing without a claim, so it may run before the destructor calls it again. The connection
// is dropped last, since the steps above need it.
void TDesktopControl::Release() {
  if (!FConnection) return;
  FConnection->unregisterObject(QLatin1String(DesktopObjectPath));
  if (QDBusConnectionInterface* bus = FConnection->interface()) {
    bus->unregisterService(FService);
    if (FBaseOwned) bus->unregisterService(QLatin1String(DesktopServiceBase));
  }
  FConnection.reset();
}

// Owner means that this process holds the display's name, Running that another one does, and NoBus
// that the claim could not be made. Only NoBus fills AError, which may be null.
TDesktopControl::TClaim TDesktopControl::Claim(QDBusConnection AConnection, const QString& ADisplay,
                                               QString* AError) {
  const auto fail = [AError](const QString& AText) {
    if (AError != nullptr) *AError = AText;
    return TClaim::NoBus;
  };
  if (!AConnection.isConnected() || AConnection.interface() == nullptr)
    return fail(AConnection.lastError().message());
  const QString service = DesktopServiceName(ADisplay);
  // The object comes before the name: whoever finds the name on the bus can then call the object
  // at once.
  if (!AConnection.registerObject(QLatin1String(DesktopObjectPath), this,
                                  QDBusConnection::ExportScriptableSlots))
    return fail(QStringLiteral("the object %1 is taken").arg(QLatin1String(DesktopObjectPath)));
  QDBusConnectionInterface* bus = AConnection.interface();
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> own =
      bus->registerService(service, QDBusConnectionInterface::DontQueueService,
                           QDBusConnectionInterface::DontAllowReplacement);
  // Kept when the claim is lost too: Start sends the actions to this name.
  FService = service;
  if (!own.isValid() || own.value() != QDBusConnectionInterface::ServiceRegistered) {
    AConnection.unregisterObject(QLatin1String(DesktopObjectPath));
    if (!own.isValid()) return fail(own.error().message());
    return TClaim::Running;
  }
  FConnection = AConnection;
  // First come, first served; the next program in the queue takes it over when this one ends.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> base = bus->registerService(
      QLatin1String(DesktopServiceBase), QDBusConnectionInterface::QueueService,
      QDBusConnectionInterface::DontAllowReplacement);
  // Also true when this program is merely queued for the name: Release must then leave the queue.
  FBaseOwned = base.isValid();
  return TClaim::Owner;
}

// A status means that this process is finished and exits with it; nullopt means that it goes on
// and starts the program.
std::optional<int> TDesktopControl::Start(const TCommandLine& ACommandLine) {
  const std::vector<TDesktopRequest>& requests = ACommandLine.Requests;
  // all_of is true for an empty list, and a plain start is no quit, hence the first test.
  const bool onlyQuit = !requests.empty() &&
                        std::all_of(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.Action == TDesktopAction::Quit; });
  QString error;
  const QDBusConnection bus = QDBusConnection::sessionBus();
  switch (Claim(bus, ACommandLine.Display, &error)) {
    case TClaim::Running:
      if (requests.empty()) {
        CommandLineMessage(QStringLiteral("Ynkora Desktop runs already on %1.")
                               .arg(DisplayShown(ACommandLine.Display)));
        return ExitOk;
      }
      return DesktopForward(bus, FService, requests);
    case TClaim::NoBus:
      if (onlyQuit) {
        CommandLineMessage(QStringLiteral("cannot reach a running Ynkora Desktop: there is no "
                                          "D-Bus session bus (%1).")
                               .arg(error));
        return ExitFailed;
      }
      if (!requests.empty())
        CommandLineMessage(QStringLiteral("there is no D-Bus session bus (%1), so a running "
                                          "Ynkora Desktop cannot be reached: starting one "
                                          "that carries out these actions itself.")
                               .arg(error));
      return std::nullopt;
    case TClaim::Owner:
      if (onlyQuit) {
        CommandLineMessage(QStringLiteral("Ynkora Desktop is not running on %1.")
                               .arg(DisplayShown(ACommandLine.Display)));
        return ExitOk;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// Requests that came in earlier are still waiting, as Pump leaves the queue alone while FRunner is
// empty.
void TDesktopControl::RunnerSet(TRunner ARunner, TReady AReady) {
  FRunner = std::move(ARunner);
  FReady = std::move(AReady);
  PumpSchedule();
}

// Only queues: the action runs later from the event loop, never inside this call. ADone may be
// empty; otherwise it gets the error text, which is empty on success.
void TDesktopControl::Request(const TDesktopRequest& ARequest, TDone ADone) {
  FPending.push_back({ARequest, std::move(ADone)});
  PumpSchedule();
}

// Qt would answer the caller as soon as the slot returns; the delayed reply holds that back until
// the request has run. The message and connection belong to the current call, so the closure takes
// its own copies. A direct call from within the program gets no answer.
void TDesktopControl::Called(const TDesktopRequest& ARequest) {
  if (!calledFromDBus()) {
    Request(ARequest, {});
    return;
  }
  setDelayedReply(true);
  Request(ARequest, [call = message(), bus = connection()](const QString& AError) mutable {
    bus.send(AError.isEmpty() ? call.createReply()
                              : call.createErrorReply(QLatin1String(DesktopErrorFailed), AError));
  });
}

void TDesktopControl::PumpSchedule(int ADelayMs) {
  // One timer is enough, since Pump goes through the whole queue. A request that arrives during a
  // RetryMs wait therefore waits for that timer too.
  if (FPumpScheduled) return;
  FPumpScheduled = true;
  QTimer::singleShot(ADelayMs, this, &TDesktopControl::Pump);
}

void TDesktopControl::Pump() {
  FPumpScheduled = false;
  // Re-entered from the event loop a running request lets through: the loop below goes on
  // with the queue once that request has finished.
  if (FRunning) return;
  while (!FPending.empty() && FRunner) {
    // The request stays at the front while it waits, so the order holds.
    if (FReady && !FReady()) {
      PumpSchedule(RetryMs);
      return;
    }
    // Taken off the queue before it runs, because the action may let events through that append
    // further requests.
    TPending next = std::move(FPending.front());
    FPending.pop_front();
    FRunning = true;
    // The exception becomes text, so FRunning is reset and one failed request does not stop the
    // rest.
    const std::optional<QString> error = ErrorCatch([&] { FRunner(next.Request); });
    FRunning = false;
    // FRunning is off by now. Done may queue another request, which this same loop then picks up.
    if (next.Done) next.Done(error.value_or(QString()));
  }
}

// The slots from here to Quit are the methods callers see on the bus. Zero and the empty string
// fill the fields an action does not use; values are checked later, in DesktopActionRun, whose
// error text becomes the reply.
void TDesktopControl::Toggle() {
  Called({TDesktopAction::Toggle, 0, {}});
}

void TDesktopControl::Pen() {
  Called({TDesktopAction::Pen, 0, {}});
}

void TDesktopControl::Cursor() {
  Called({TDesktopAction::Cursor, 0, {}});
}

void TDesktopControl::Whiteboard() {
  Called({TDesktopAction::Whiteboard, 0, {}});
}

void TDesktopControl::Undo() {
  Called({TDesktopAction::Undo, 0, {}});
}

void TDesktopControl::Redo() {
  Called({TDesktopAction::Redo, 0, {}});
}

void TDesktopControl::Clear() {
  Called({TDesktopAction::Clear, 0, {}});
}

void TDesktopControl::Stocked(int AKey) {
  Called({TDesktopAction::Stocked, AKey, {}});
}

void TDesktopControl::Save(const QString& AFile) {
  Called({TDesktopAction::Save, 0, AFile});
}

void TDesktopControl::Copy() {
  Called({TDesktopAction::Copy, 0, {}});
}

void TDesktopControl::Quit() {
  Called({TDesktopAction::Quit, 0, {}});
}

// Sends the requests one by one and waits for each answer, so they run in order. The first failure
// ends the list, and the rest are not sent.
int DesktopForward(const QDBusConnection& AConnection, const QString& AService,
                   const std::vector<TDesktopRequest>& ARequests) {
  for (const TDesktopRequest& r : ARequests) {
    const TDesktopActionRow& row = DesktopActionRow(r.Action);
    QDBusMessage call = QDBusMessage::createMethodCall(AService, QLatin1String(DesktopObjectPath),
                                                       QLatin1String(DesktopInterfaceName),
                                                       QLatin1String(row.Method));
    if (row.Arg == TActionArg::StockKey) call << r.Number;
    if (row.Arg == TActionArg::File) call << r.File;
    const QDBusMessage reply = AConnection.call(call, QDBus::Block, DesktopCallTimeoutMs);
    const bool failed = reply.type() != QDBusMessage::ReplyMessage;
    // A quit that the program refuses, for example because a dialog is open, comes back with the
    // program's own error and so goes on to the general failure below.
    if (r.Action == TDesktopAction::Quit && (!failed || EndedBeforeAnswer(reply))) {
      // The program may end before its answer leaves; that its name is gone is the answer.
      if (ServiceGone(AConnection, AService)) continue;
      CommandLineMessage(
          QStringLiteral("Ynkora Desktop did not end within %1 seconds.").arg(QuitWaitMs / 1000));
      return ExitFailed;
    }
    if (failed) {
      const QString text =
          reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
      CommandLineMessage(QStringLiteral("--%1: %2").arg(QLatin1String(row.Option), text));
      return ExitFailed;
    }
  }
  return ExitOk;
}

void DesktopControlAttach(TDesktopControl& AControl, TFrmMain& AMain,
                          const std::vector<TDesktopRequest>& AStartup) {
  AControl.RunnerSet(
      [main = QPointer<TFrmMain>(&AMain)](const TDesktopRequest& ARequest) {
        // The window may be destroyed while requests still wait; the exception then becomes the
        // answer to each of them.
        TFrmMain* const m = main.data();
        if (m == nullptr) throw EYnkError(QStringLiteral("Ynkora Desktop is ending."));
        DesktopActionRun(*m, ARequest);
      },
      [main = QPointer<TFrmMain>(&AMain)] {
        // A destroyed window counts as ready; otherwise its requests would be put off for ever
        // instead of failing in the runner.
        const TFrmMain* const m = main.data();
        return m == nullptr || !m->ModeSetting();
      });
  if (AStartup.empty()) return;
  // Each action is queued when the one before has succeeded. Only the queued answers hold
  // the chain, so it goes with the last of them.
  auto chain = std::make_shared<std::function<void(size_t)>>();
  *chain = [control = &AControl, AStartup, weak = std::weak_ptr(chain)](size_t AIndex) {
    // Only one startup action is in the queue at a time, so a bus call may run between two of
    // them.
    control->Request(AStartup[AIndex],
                     [self = weak.lock(), AIndex, count = AStartup.size()](const QString& AError) {
                       if (!AError.isEmpty()) {
                         CommandLineMessage(AError);
                         QCoreApplication::exit(ExitFailed);
                         return;
                       }
                       if (AIndex + 1 < count) (*self)(AIndex + 1);
                     });
  };
  (*chain)(0);
}
