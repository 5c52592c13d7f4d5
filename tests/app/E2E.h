// End-to-end driving of the real ynkora-desktop under the test X server: starts the program
// with its own settings folder, finds its windows, sends pointer and key input through
// XTest, reads the screen as the compositor shows it and asks the server about input shapes
// and stacking. Every wait polls a condition with a time limit (ynktest::WaitUntil); input
// waits until the program has handled it (SyncProgram) instead of sleeping. X11 types stay
// in E2E.cpp.
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name for Display

// The monitors of the test server: one or two of 1920 x 1080 (or YNK_TEST_MONITOR_SIZE) side
// by side.
std::vector<QRect> TestMonitors();

class TE2E {
 public:
  TE2E();
  ~TE2E();
  TE2E(const TE2E&) = delete;
  TE2E& operator=(const TE2E&) = delete;

  bool Ok() const { return FDisplay != nullptr; }
  QString TempPath(const QString& AName) const { return FDir.filePath(AName); }

  // ---- The program ----
  // Writes ASetupIni as Setup.ini of a fresh settings folder and starts the program with
  // the arguments AArgs and, unless ASplash is AsGiven (the tests of the splash), with
  // --no-splash: the 1.5 s of the splash are not what the other tests look at.
  enum class TSplash { Skip, AsGiven };
  bool Start(const QString& ASetupIni = QString(), const QStringList& AArgs = {},
             TSplash ASplash = TSplash::Skip);
  // Runs the program once more with AArgs, in the environment of the program started (its
  // settings folder, display and bus) changed by AEnv ("NAME=value"; "NAME" alone removes
  // it), and waits until it ends. Finished is false when it did not end in ATimeoutMs.
  struct TRun {
    bool Finished = false;
    int ExitCode = -1;
    QString Out;
    QString Err;
  };
  TRun Run(const QStringList& AArgs, const QStringList& AEnv = {}, int ATimeoutMs = 30000);
  // Ends the program (TERM, then KILL) if it still runs.
  void Stop();
  // Ends it at once with SIGKILL, as a crash would, and waits until it is gone.
  void Kill();
  bool Running() const;
  // Stops the program (SIGSTOP) and lets it go on (SIGCONT): input sent meanwhile waits for it
  // in the X server, as it does for a busy program. Stop lets a stopped program go on first.
  void Freeze();
  void Thaw();
  // Waits until the program ends by itself; its exit status, -1 when it did not end in
  // ATimeoutMs or crashed.
  int WaitEnded(int ATimeoutMs = 20000);
  QString Output() const;
  // The overlay: a viewable window of the program named "Ynkora Desktop" with the size of
  // AMonitor; 0 when none came within ATimeoutMs. Remembered for the calls below.
  unsigned long WaitOverlay(const QRect& AMonitor, int ATimeoutMs = 20000);
  unsigned long OverlayWindow() const { return FOverlay; }
  // The overlay's place on the screen.
  QRect OverlayRect();
  // Another viewable top-level window of the program whose title is ATitle (0 when none came).
  unsigned long WaitProgramWindow(const QString& ATitle, int ATimeoutMs = 10000);
  // The program's viewable popups: override-redirect windows other than the overlay, such as
  // a completer's list.
  std::vector<unsigned long> ProgramPopups();
  bool WindowViewable(unsigned long AWindow);
  // A viewable window of the program embedded in another program's window (the tray icon in
  // a tray host): its place on the screen, empty when there is none.
  QRect EmbeddedWindowRect();
  // AWindow's place on the screen (its inside, without a frame); empty when it is gone.
  QRect WindowRect(unsigned long AWindow);
  // True when the overlay's input shape is the whole window (every mode but cursor mode).
  bool InputWhole();
  // The overlay's input shape, screen coordinates.
  std::vector<QRect> InputRects();
  // The overlay's bounding shape (where it shows), screen coordinates; whole when unshaped.
  std::vector<QRect> VisibleRects();
  bool VisibleWhole();
  // The pointer's cursor as the server shows it now.
  QImage CursorImage();
  // True when AAbove lies higher in the stacking order than ABelow (frames included).
  bool IsAbove(unsigned long AAbove, unsigned long ABelow);
  unsigned long FocusWindow();
  // Returns once the program has handled every event the X server sent it before the call:
  // the overlay answers two _NET_WM_PING messages in turn (Qt answers them where it reads its
  // X events; the second answer comes from a later pass of its event loop, after the input
  // read with the first went to the widgets). False, and a test failure, when it does not
  // answer within ten seconds.
  bool SyncProgram();

  // ---- Another program's window (a plain X window of this test) ----
  // A window managed by the window manager, filled with AColor, counting button presses and
  // the times it got the keyboard focus, and logging the keys it receives, as a terminal would.
  unsigned long TestWindowCreate(const QRect& ARect, unsigned long ARgb);
  void TestWindowRaise(unsigned long AWindow);
  void FocusSet(unsigned long AWindow);
  int Presses(unsigned long AWindow);
  // How often AWindow got the keyboard focus so far (not counting a grab's).
  int FocusesGot(unsigned long AWindow);
  // The keysym names of the key presses AWindow received so far, in order.
  std::vector<QString> KeysReceived(unsigned long AWindow);
  // Grabs AKeysym with AModifiers (X modifier bits) on the root window for this connection,
  // as another program holding a shortcut would. False when the server refused.
  bool GrabKey(const char* AKeysym, unsigned int AModifiers);

  // ---- Input ----
  // The program reads the global button and key state when it handles a press, so a click
  // or a tap releases only once the program has handled the press (SyncProgram).
  void Move(int AX, int AY);
  void ButtonDown(int AButton = 1);
  void ButtonUp(int AButton = 1);
  void Click(int AX, int AY);
  // Presses at the first point, moves through the others in small steps, releases.
  void Drag(const std::vector<QPoint>& APoints);
  // Presses at the first point, sends one motion to each further point, releases; without
  // waiting for the program. AIntervalUs > 0 paces the motions (1000: 1 kHz); 0 floods.
  void Stroke(const std::vector<QPoint>& APoints, long AIntervalUs);
  void KeyDown(const char* AKeysym);
  // AAfterMs > 0: the server holds the release back that long, so by its clock it comes
  // strictly after whatever was sent before.
  void KeyUp(const char* AKeysym, int AAfterMs = 0);
  void KeyTap(const char* AKeysym);
  // Presses the key and releases it AHoldMs later, without waiting for the program.
  void KeyTapFor(const char* AKeysym, int AHoldMs);
  // Types plain text into the window that has the focus.
  void Type(const QString& AText);

  // ---- Screen ----
  QImage Grab(const QRect& ARect);
  QRgb Pixel(int AX, int AY);
  bool WaitPixel(int AX, int AY, const std::function<bool(QRgb)>& ATest, int ATimeoutMs = 10000);
  // Writes the whole screen into $YNK_TEST_OUTPUT_DIR (for a failed check).
  void DumpScreen();

 private:
  std::vector<QRect> ShapeRects(int AKind);
  void Sync();
  // Reads the events of this connection: button presses of the test windows, ping answers.
  void Pump();
  QProcessEnvironment Environment() const;
  _XDisplay* FDisplay = nullptr;
  QTemporaryDir FDir;
  std::unique_ptr<QProcess> FProcess;
  unsigned long FOverlay = 0;
  std::set<int> FButtonsDown;
  std::set<unsigned char> FKeysDown;
  std::vector<unsigned long> FWindows;
  std::map<unsigned long, int> FPresses;
  std::map<unsigned long, int> FFocusesGot;
  std::map<unsigned long, std::vector<QString>> FKeys;
  long FPingSent = 0;
  long FPingAnswered = 0;
  bool FFrozen = false;
};
