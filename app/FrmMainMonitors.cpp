// The main window and the monitors while it runs: a monitor that changes size or place takes
// the window with it; when the capture monitor goes away, the window moves to the first
// monitor and says so in the notice box.
#include <QApplication>
#include <QTimer>

#include "app/ErrorBox.h"
#include "app/FrmMain.h"
#include "platform/Monitors.h"

void TFrmMain::MonitorsFollow() {
  MonitorsWatch([this] {
    FMonitorsPending = true;
    // Out of the event dispatch that noticed the change: the mode switch processes events.
    QTimer::singleShot(0, this, [this] { ErrorGuard([this] { MonitorsApply(); }); });
  });
}

void TFrmMain::MonitorsApply() {
  // During a stroke, a dialog or before the first show the watch timer tries again later.
  if (!FMonitorsPending || !isVisible() || YnkImage->IsMouseDown() ||
      QApplication::activeModalWidget() != nullptr)
    return;
  FMonitorsPending = false;
  // No monitor at all (all switched off): stay where we are until one comes back.
  if (MonitorCount() == 0) return;
  const int was = FSetup.CaptureMonitor;
  const bool gone = was < 0 || was >= MonitorCount();
  // In memory only: the settings file still names the user's monitor for the next start.
  if (gone) FSetup.CaptureMonitor = 0;
  const QRect monitor = MonitorRect(FSetup.CaptureMonitor);
  if (monitor != geometry()) {
    setGeometry(monitor);
    // The background takes the new size (and, on the desktop, the new place's capture).
    ModeSet(FModes.Mode());
  }
  if (gone)
    NoticeShow({tr("Monitor %1, which Ynkora Desktop was drawing on, is no longer there. The "
                   "drawing window moved to monitor %2; the drawings are kept. The setup "
                   "dialog chooses another monitor.")
                    .arg(was + 1)
                    .arg(FSetup.CaptureMonitor + 1)});
}
