// One program per display, reachable over D-Bus.
//
// The running program owns a name on the session bus that includes its X display
// (DesktopServiceName, e.g. "org.example.YnkoraDesktop.Display_0"), so that programs on two
// displays of one bus (a second login of the same user, a nested X server) do not take each
// other's commands. The first program on the bus also owns the plain name
// "org.example.YnkoraDesktop" (the next one in the queue gets it when that program ends), for
// scripts that do not care about displays. Both names export the object DesktopObjectPath
// with the interface DesktopInterfaceName, whose methods are the desktop actions of
// app/DesktopActions.h (documented in docs/dbus.html).
//
// A call is queued and answered once it has been carried out: through the runner the main
// window gives (DesktopActionRun), never in the middle of a mode switch, and not before the
// window exists (calls that come during the splash wait). An action that fails is answered
// with a D-Bus error whose message says why. GUI thread only.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/DesktopActions.h"

class TFrmMain;
struct TCommandLine;

inline constexpr const char* DesktopServiceBase = "org.example.YnkoraDesktop";
inline constexpr const char* DesktopObjectPath = "/org/example/YnkoraDesktop";
inline constexpr const char* DesktopInterfaceName = "org.example.YnkoraDesktop.Control";
// Errors of the interface: the action failed, or it cannot run now (a dialog is open).
inline constexpr const char* DesktopErrorFailed = "org.example.YnkoraDesktop.Error.Failed";
// How long the program waits for an answer from the running one.
inline constexpr int DesktopCallTimeoutMs = 60000;

// The bus name of the program on X display ADisplay ("[host]:number[.screen]"): the base
// name and one element for the display, "Display_" + host + "_" + number, where the host
// is left out for a local display and any character a bus name may not hold becomes "_".
// The screen does not count: ":0" and ":0.1" are one display. An empty display gives
// "Display_none".
QString DesktopServiceName(const QString& ADisplay);

class TDesktopControl : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.example.YnkoraDesktop.Control")

 public:
  // Carries out one request; raises what DesktopActionRun raises.
  using TRunner = std::function<void(const TDesktopRequest&)>;
  // False while requests must wait (the window is switching its mode).
  using TReady = std::function<bool()>;
  // Called once per request with the error text, empty when it was carried out.
  using TDone = std::function<void(const QString& AError)>;

  explicit TDesktopControl(QObject* AParent = nullptr);
  ~TDesktopControl() override;

  enum class TClaim {
    Owner,    // this program is the one on the display: it exported the object
    Running,  // another program owns the display's name
    NoBus,    // no session bus (or it refused the name): run alone
  };
  // Exports the object on AConnection and asks for the display's name (not queued) and the
  // plain name (queued). AError receives the bus's message for NoBus.
  TClaim Claim(QDBusConnection AConnection, const QString& ADisplay, QString* AError = nullptr);

  // The start of the program from main(): claims the name for ACommandLine's display. A
  // second program hands its actions to the running one and gets the exit status back; so
  // does a start whose only action is --quit when none runs (nothing to end). Otherwise
  // nothing: this program runs (saying on stderr when its actions cannot reach others
  // because there is no bus).
  std::optional<int> Start(const TCommandLine& ACommandLine);

  // Requests wait until a runner is set; null again makes them wait.
  void RunnerSet(TRunner ARunner, TReady AReady = {});
  // Queues a request of the program itself (its own command line).
  void Request(const TDesktopRequest& ARequest, TDone ADone);

  QString ServiceName() const { return FService; }
  size_t Pending() const { return FPending.size(); }

 public Q_SLOTS:
  Q_SCRIPTABLE void Toggle();
  Q_SCRIPTABLE void Pen();
  Q_SCRIPTABLE void Cursor();
  Q_SCRIPTABLE void Whiteboard();
  Q_SCRIPTABLE void Undo();
  Q_SCRIPTABLE void Redo();
  Q_SCRIPTABLE void Clear();
  Q_SCRIPTABLE void Stocked(int AKey);
  Q_SCRIPTABLE void Save(const QString& AFile);
  Q_SCRIPTABLE void Copy();
  Q_SCRIPTABLE void Quit();

 private:
  struct TPending {
    TDesktopRequest Request;
    TDone Done;
  };
  // A call from the bus: answered later, from the queue.
  void Called(const TDesktopRequest& ARequest);
  void PumpSchedule(int ADelayMs = 0);
  void Pump();
  void Release();

  std::deque<TPending> FPending;
  TRunner FRunner;
  TReady FReady;
  bool FPumpScheduled = false;
  bool FRunning = false;
  std::optional<QDBusConnection> FConnection;
  QString FService;
  bool FBaseOwned = false;
};

// Hands ARequests one by one to the program that owns AService on AConnection, stopping at
// the first that fails; prints that failure on stderr. Returns ExitOk or ExitFailed. After
// Quit it returns once the program has let go of its name.
int DesktopForward(const QDBusConnection& AConnection, const QString& AService,
                   const std::vector<TDesktopRequest>& ARequests);

// Lets AControl's requests run on AMain (DesktopActionRun, waiting while AMain switches its
// mode; refused once AMain is gone) and queues the program's own actions AStartup, one after
// the other: the first that fails prints its message on stderr and ends the program with
// ExitFailed, and the rest are dropped.
void DesktopControlAttach(TDesktopControl& AControl, TFrmMain& AMain,
                          const std::vector<TDesktopRequest>& AStartup);
