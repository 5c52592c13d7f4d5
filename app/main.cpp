// The program: the splash (unless started for an action or with --no-splash) with the main
// window made behind it, and the event loop until the close command.
#include <malloc.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/DesktopControl.h"
#include "app/ErrorBox.h"
#include "app/FrmAbout.h"
#include "app/FrmMain.h"
#include "app/FrmSplash.h"
#include "app/TrayIcon.h"
#include "journal/DrawingJournal.h"
#include "platform/Desktop.h"
#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "setup/FrmSetup.h"

namespace {

// Under a Wayland session the overlay needs X11 (override-redirect, input shapes, global key
// state): run through XWayland unless a platform was asked for.
void PlatformChoose(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return;
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return;
  qputenv("QT_QPA_PLATFORM", "xcb");
}

// Image-sized buffers (layers, the selection's picture, a decoded picture) come and go for the
// whole run. glibc raises its mmap threshold to the size of each large block freed, so that
// after the first few they are carved from the heap instead, and the heap's holes stay
// resident: about 50 MB more within minutes, and a peak far above what is live. A fixed
// threshold keeps every block of 256 KiB or more in a mapping of its own, given back to the
// system when it is freed.
void LargeBlocksMapped() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

// The capture monitor of the setup, read before the window loads it all.
int SplashMonitor() {
  QFile f(SetupFileName());
  if (!f.open(QIODevice::ReadOnly) || f.size() > qint64{1024} * 1024) return DefCaptureMonitor;
  return TIniFile(f.readAll())
      .ReadInteger(QStringLiteral("Desktop"), QStringLiteral("CaptureMonitor"), DefCaptureMonitor);
}

// Waits AMs with the event loop running, so the splash paints and the desktop stays live.
void Pause(int AMs) {
  QEventLoop loop;
  QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

int main(int argc, char* argv[]) {
  LargeBlocksMapped();
  // --help, --version and a bad command line need neither a display nor a bus.
  const TCommandLine commandLine = CommandLineParse(
      CommandLineArguments(argc, argv), QDir::currentPath(), qEnvironmentVariable("DISPLAY"));
  if (commandLine.Outcome != TCommandLine::TOutcome::Run) return CommandLineReport(commandLine);
  PlatformChoose(argc, argv);
  // A fractional ratio (1.25, 1.5, 1.75 from Xft.dpi, the screen or QT_SCALE_FACTOR) is used as
  // it is: the interface is exactly that large, and the ink, composed at device pixels, stays
  // sharp. QT_SCALE_FACTOR_ROUNDING_POLICY still overrides this.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  TYnkApplication app(argc, argv);
  // Every pointer move is a point of the stroke: Qt must not merge queued moves. The surface
  // coalesces its drawing by itself. Set after the application object exists, because the
  // xcb platform plugin switches the compression on while it is created.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.YnkoraDesktop"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/YNK3ICON64.png")));
  // One program per display: a second one hands its actions over and ends here.
  TDesktopControl control;
  if (const std::optional<int> status = control.Start(commandLine)) return *status;
  // The desktop's implementation for this run, from the window system Qt got.
  DesktopPlatformChoose();
  HooksInstall();
  TFrmMain::ModeKeysWatch();
  MonitorsEnum();

  int result = 1;
  try {
    // Shown first, so it paints while the window is made behind it; gone after its time.
    std::unique_ptr<TSplashFrm> splash;
    QElapsedTimer splashShown;
    if (commandLine.SplashShown()) {
      splash = std::make_unique<TSplashFrm>(nullptr, SplashMonitor());
      splash->show();
      QCoreApplication::processEvents();
      splashShown.start();
      // The desktop's picture is taken while the splash is up: not with the splash in it.
      CaptureExcludeAdd(splash.get());
    }
    // Outlives the window, which records into it.
    TDrawingJournal journal(TDrawingJournal::DefaultFolder());
    TFrmMain frmMain(nullptr, &journal);
    // Made when first opened: most sessions never open them, and they hold a few MB.
    frmMain.SetupDialogMakerSet([](QWidget* AParent) { return new TFrmSetup(AParent); });
    frmMain.AboutDialogMakerSet([](QWidget* AParent) { return new TFrmAbout(AParent); });
    if (splash) {
      Pause(std::max<int>(0, SplashShowMs - static_cast<int>(splashShown.elapsed())));
      // The overlay is up before the splash goes.
      frmMain.show();
      CaptureExcludeRemove(splash.get());
      splash.reset();
    } else {
      frmMain.show();
    }
    TTrayIcon tray(frmMain);
    DesktopControlAttach(control, frmMain, commandLine.Requests);
    result = QApplication::exec();
    control.RunnerSet({});
  } catch (const std::exception& e) {
    // A picture of the program itself is missing: nothing can be shown but the error.
    ErrorBoxShow(e);
  }
  HooksRemove();
  return result;
}
