/*
 * Drives the program as a child process on an X server and observes it from outside. One Xlib
 * connection, opened by the constructor, injects input through XTest, queries windows, shapes and
 * stacking, and reads screen pixels. Start launches the program and forgets the earlier overlay.
 * WaitOverlay then finds the new one and stores it in FOverlay, which the shape queries and
 * SyncProgram depend on. Pump drains the connection's events into per-window tallies and the last
 * ping answered. Click, Drag and KeyTap hold their press until SyncProgram's pings come back, so
 * the program has handled it before the release is sent.
 */
#include "E2E.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "support/Pixels.h"
#include "support/Wait.h"

// X11 last: its macros break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

namespace {

// The UTF-8 _NET_WM_NAME wins; WM_NAME, read by XFetchName, is the fallback when that property is
// absent. A window with neither gives an empty string. The length 1024 counts 32-bit units, so at
// most 4096 bytes of a title are read.
QString WindowName(Display* ADisplay, Window AWindow) {
  Atom utf8 = XInternAtom(ADisplay, "UTF8_STRING", False);
  Atom netName = XInternAtom(ADisplay, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  QString name;
  if (XGetWindowProperty(ADisplay, AWindow, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &rest, &data) == Success &&
      data != nullptr) {
    name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    XFree(data);
    return name;
  }
  char* plain = nullptr;
  if (XFetchName(ADisplay, AWindow, &plain) != 0 && plain != nullptr) {
    name = QString::fromLocal8Bit(plain);
    XFree(plain);
  }
  return name;
}

// The process id the window's owner has published, or -1 when there is none.
long WindowPid(Display* ADisplay, Window AWindow) {
  Atom pidAtom = XInternAtom(ADisplay, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(ADisplay, AWindow, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &rest, &data) == Success &&
      data != nullptr) {
    // Xlib hands over format 32 items as longs, even where a long has 64 bits, hence the cast. A
    // property of another type returns no items, so the count is checked before reading.
    if (count == 1) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

// XQueryTree lists children bottom to top in stacking order, which IsAbove relies on. A window
// that vanished since it was listed gives an empty list, so callers can loop over the result
// without a check.
std::vector<Window> Children(Display* ADisplay, Window AWindow) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(ADisplay, AWindow, &root, &parent, &children, &count) == 0) return out;
  out.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return out;
}

// The child of the root window that holds AWindow.
Window TopLevelOf(Display* ADisplay, Window AWindow) {
  // Climbs one parent at a time until the next one is the root. For a window inside a window
  // manager's frame the result is the frame, since that is what is stacked among the root's
  // children. If a window disappears on the way the result is 0, which matches no child of the
  // root.
  Window w = AWindow;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(ADisplay, w, &root, &parent, &children, &count) == 0) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

// Xlib's default handler ends the process on a protocol error, such as a query on a window that
// has just closed. With this one the failed call returns its failure value, which the callers
// test.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

using ynktest::WaitUntil;

// The monitors are laid side by side from x = 0. With two monitors and "1280x720" the result is
// (0, 0, 1280, 720) and (1280, 0, 1280, 720). A size that is not two positive numbers leaves the
// default, and a count above 2 still gives two.
std::vector<QRect> TestMonitors() {
  const int n = qEnvironmentVariableIntValue("YNK_TEST_MONITORS");
  // "WxH" when the server's monitors are not 1920 x 1080 (xserver-run.sh --size).
  QSize size(1920, 1080);
  const QStringList given = qEnvironmentVariable("YNK_TEST_MONITOR_SIZE").split(QLatin1Char('x'));
  if (given.size() == 2 && given[0].toInt() > 0 && given[1].toInt() > 0)
    size = QSize(given[0].toInt(), given[1].toInt());
  if (n >= 2) return {QRect(QPoint(0, 0), size), QRect(QPoint(size.width(), 0), size)};
  return {QRect(QPoint(0, 0), size)};
}

TE2E::TE2E() {
  FDisplay = XOpenDisplay(nullptr);
  // Windows of the program come and go while they are inspected.
  XSetErrorHandler(IgnoreErrors);
  // Without a server the object can still do Run, which needs no display connection; the
  // destructor skips its X part too.
  if (FDisplay == nullptr) return;
  // Qt sends its answers to _NET_WM_PING to the root window (SyncProgram).
  XSelectInput(FDisplay, DefaultRootWindow(FDisplay), StructureNotifyMask);
  // A key is held until the program has handled its press, which on a loaded machine can
  // outlast the server's repeat delay: a repeated press would reach whatever window the
  // first one opened. The test server is private to this test.
  XAutoRepeatOff(FDisplay);
}

TE2E::~TE2E() {
  Stop();
  if (FDisplay == nullptr) return;
  // Keys and buttons pressed through XTest are state of the server, not of this connection: left
  // down, they would still be held for the next client.
  for (unsigned char code : FKeysDown) XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
  for (int b : FButtonsDown)
    XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(b), False, CurrentTime);
  for (unsigned long w : FWindows) XDestroyWindow(FDisplay, w);
  XAutoRepeatOn(FDisplay);
  XSync(FDisplay, False);
  XCloseDisplay(FDisplay);
}

void TE2E::Sync() {
  XSync(FDisplay, False);
}

QProcessEnvironment TE2E::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.filePath(QStringLiteral("config")));
  // The drawing journal too: each test's own, kept across the starts of one test.
  env.insert(QStringLiteral("XDG_STATE_HOME"), FDir.filePath(QStringLiteral("state")));
  // XTest input and the window queries here reach X11 windows only, so Qt must not pick another
  // platform from the inherited environment.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

// Runs the program once to its end in a process of its own, leaving the one held by Start alone.
// An AEnv entry "NAME=value" sets a variable and a bare "NAME" removes it. The split is at the
// first "=", so "A=b=c" sets A to "b=c".
TE2E::TRun TE2E::Run(const QStringList& AArgs, const QStringList& AEnv, int ATimeoutMs) {
  QProcessEnvironment env = Environment();
  for (const QString& e : AEnv) {
    const qsizetype eq = e.indexOf(QLatin1Char('='));
    if (eq < 0)
      env.remove(e);
    else
      env.insert(e.left(eq), e.mid(eq + 1));
  }
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(FDir.path());
  p.start(QStringLiteral(YNK_APP_EXE), AArgs);
  TRun r;
  r.Finished = p.waitForStarted(10000) && p.waitForFinished(ATimeoutMs);
  if (!r.Finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  // A crash, or the kill after the timeout, gives -1.
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.Err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// True means that the process has started, not that it shows a window yet; WaitOverlay waits for
// that. The settings must be on disk before the launch. An empty ASetupIni leaves the file of an
// earlier start in place, so a restart sees what the program saved.
bool TE2E::Start(const QString& ASetupIni, const QStringList& AArgs, TSplash ASplash) {
  const QString config = FDir.filePath(QStringLiteral("config"));
  const QString folder = config + QStringLiteral("/Mirelta/ynkora-desktop");
  if (!QDir().mkpath(folder)) return false;
  if (!ASetupIni.isEmpty()) {
    QFile ini(folder + QStringLiteral("/Setup.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(ASetupIni.toUtf8());
  }
  FProcess = std::make_unique<QProcess>();
  FProcess->setProcessEnvironment(Environment());
  // Output then returns standard output and standard error as one stream.
  FProcess->setProcessChannelMode(QProcess::MergedChannels);
  FProcess->setWorkingDirectory(FDir.path());
  QStringList args = AArgs;
  if (ASplash == TSplash::Skip) args.prepend(QStringLiteral("--no-splash"));
  FProcess->start(QStringLiteral(YNK_APP_EXE), args);
  // The id belonged to a window of the previous process.
  FOverlay = 0;
  return FProcess->waitForStarted(10000);
}

// SIGSTOP cannot be caught, so the program halts wherever it is. Its windows stay on the server,
// and input sent to them waits until Thaw.
void TE2E::Freeze() {
  if (!Running()) return;
  ::kill(static_cast<pid_t>(FProcess->processId()), SIGSTOP);
  FFrozen = true;
}

void TE2E::Thaw() {
  if (!FFrozen) return;
  FFrozen = false;
  if (Running()) ::kill(static_cast<pid_t>(FProcess->processId()), SIGCONT);
}

void TE2E::Stop() {
  if (!FProcess) return;
  // A stopped process acts on SIGTERM only once it is continued; without this the wait below would
  // run its full 5 seconds and end in a kill.
  Thaw();
  if (FProcess->state() != QProcess::NotRunning) {
    FProcess->terminate();
    // FProcess is kept after the end, so that Output and WaitEnded can still be asked.
    if (!FProcess->waitForFinished(5000)) {
      FProcess->kill();
      FProcess->waitForFinished(5000);
    }
  }
}

// Ends the program with no chance to save or clean up, unlike Stop. WaitEnded then returns -1.
void TE2E::Kill() {
  if (!FProcess || FProcess->state() == QProcess::NotRunning) return;
  FProcess->kill();
  FProcess->waitForFinished(5000);
}

int TE2E::WaitEnded(int ATimeoutMs) {
  if (!FProcess) return -1;
  // The state is checked first because waitForFinished also returns false for a process that has
  // already ended, which would look like a timeout.
  if (FProcess->state() != QProcess::NotRunning && !FProcess->waitForFinished(ATimeoutMs))
    return -1;
  return FProcess->exitStatus() == QProcess::NormalExit ? FProcess->exitCode() : -1;
}

bool TE2E::Running() const {
  return FProcess && FProcess->state() == QProcess::Running;
}

// Reading consumes the output: each call returns only what has arrived since the one before.
QString TE2E::Output() const {
  if (!FProcess) return {};
  return QString::fromLocal8Bit(FProcess->readAll());
}

// The overlay is recognised by all of these together: viewable, override-redirect, owned by the
// started process, the expected title, and exactly the geometry of AMonitor. Being
// override-redirect, it is not reparented into a frame, so searching the root's direct children is
// enough.
unsigned long TE2E::WaitOverlay(const QRect& AMonitor, int ATimeoutMs) {
  const long pid = FProcess ? static_cast<long>(FProcess->processId()) : -1;
  Window found = 0;
  WaitUntil(
      [&] {
        for (Window w : Children(FDisplay, DefaultRootWindow(FDisplay))) {
          XWindowAttributes a;
          if (XGetWindowAttributes(FDisplay, w, &a) == 0 || a.map_state != IsViewable) continue;
          if (!a.override_redirect || WindowPid(FDisplay, w) != pid) continue;
          if (WindowName(FDisplay, w) != QLatin1String("Ynkora Desktop")) continue;
          if (QRect(a.x, a.y, a.width, a.height) != AMonitor) continue;
          found = w;
          return true;
        }
        return false;
      },
      ATimeoutMs);
  // Stored on a timeout as well: FOverlay is then 0, the shape queries return nothing and
  // SyncProgram fails.
  FOverlay = found;
  return found;
}

// The attributes are relative to the parent. They serve as screen coordinates here because
// WaitOverlay accepts only children of the root; WindowRect handles the general case.
QRect TE2E::OverlayRect() {
  XWindowAttributes a;
  if (FOverlay == 0 || XGetWindowAttributes(FDisplay, FOverlay, &a) == 0) return {};
  return QRect(a.x, a.y, a.width, a.height);
}

unsigned long TE2E::WaitProgramWindow(const QString& ATitle, int ATimeoutMs) {
  const long pid = FProcess ? static_cast<long>(FProcess->processId()) : -1;
  Window found = 0;
  // Managed windows sit inside the window manager's frames: look one level down as well.
  WaitUntil(
      [&] {
        for (Window top : Children(FDisplay, DefaultRootWindow(FDisplay))) {
          std::vector<Window> candidates{top};
          for (Window c : Children(FDisplay, top)) candidates.push_back(c);
          for (Window w : candidates) {
            // The overlay is passed over even when ATitle is its own title, provided WaitOverlay
            // has found it before.
            if (w == FOverlay || WindowPid(FDisplay, w) != pid) continue;
            if (WindowName(FDisplay, w) != ATitle) continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(FDisplay, w, &a) == 0 || a.map_state != IsViewable) continue;
            found = w;
            return true;
          }
        }
        return false;
      },
      ATimeoutMs);
  return found;
}

// Override-redirect windows of the program other than the overlay, as menus and tooltips are,
// bottom to top. It looks once and does not wait.
std::vector<unsigned long> TE2E::ProgramPopups() {
  const long pid = FProcess ? static_cast<long>(FProcess->processId()) : -1;
  std::vector<unsigned long> popups;
  for (Window w : Children(FDisplay, DefaultRootWindow(FDisplay))) {
    XWindowAttributes a;
    if (w == FOverlay || XGetWindowAttributes(FDisplay, w, &a) == 0 || a.map_state != IsViewable ||
        !a.override_redirect || WindowPid(FDisplay, w) != pid)
      continue;
    popups.push_back(w);
  }
  return popups;
}

// Finds a window of the program that lives inside another program's window, as an icon docked in a
// panel's tray does. Top-level windows of the program itself are left out at the start. The result
// is empty when there is none.
QRect TE2E::EmbeddedWindowRect() {
  const long pid = FProcess ? static_cast<long>(FProcess->processId()) : -1;
  // Depth first below other programs' top-level windows.
  std::vector<std::pair<Window, int>> todo;
  for (Window top : Children(FDisplay, DefaultRootWindow(FDisplay)))
    if (WindowPid(FDisplay, top) != pid) todo.emplace_back(top, 0);
  while (!todo.empty()) {
    const auto [w, depth] = todo.back();
    todo.pop_back();
    XWindowAttributes a;
    // Nothing below an unmapped window can be viewable, so its whole subtree is dropped.
    if (XGetWindowAttributes(FDisplay, w, &a) == 0 || a.map_state != IsViewable) continue;
    if (depth > 0 && WindowPid(FDisplay, w) == pid) return WindowRect(w);
    // Windows down to depth 8 are examined, but those at depth 8 are not expanded, which bounds
    // the search.
    if (depth < 8)
      for (Window c : Children(FDisplay, w)) todo.emplace_back(c, depth + 1);
  }
  return {};
}

QRect TE2E::WindowRect(unsigned long AWindow) {
  XWindowAttributes a;
  if (XGetWindowAttributes(FDisplay, AWindow, &a) == 0) return {};
  int x = 0;
  int y = 0;
  Window child = 0;
  // A reparented window's own x and y are relative to its frame. A window at (4, 24) in a
  // borderless frame at (100, 100) is reported at (104, 124).
  XTranslateCoordinates(FDisplay, AWindow, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
  return QRect(x, y, a.width, a.height);
}

// IsViewable requires every ancestor to be mapped too, so a mapped window inside a hidden frame
// gives false.
bool TE2E::WindowViewable(unsigned long AWindow) {
  XWindowAttributes a;
  return XGetWindowAttributes(FDisplay, AWindow, &a) != 0 && a.map_state == IsViewable;
}

// The parts of the overlay that take the pointer, in screen coordinates; elsewhere a click goes to
// the window below.
std::vector<QRect> TE2E::InputRects() {
  return ShapeRects(ShapeInput);
}

std::vector<QRect> TE2E::VisibleRects() {
  return ShapeRects(ShapeBounding);
}

// A window without a shape reports its full extent as a single rectangle, so one rectangle equal
// to the overlay means nothing is cut out.
bool TE2E::VisibleWhole() {
  const std::vector<QRect> rects = VisibleRects();
  return rects.size() == 1 && rects[0] == OverlayRect();
}

QImage TE2E::CursorImage() {
  XFixesCursorImage* c = XFixesGetCursorImage(FDisplay);
  if (c == nullptr) return {};
  // XFixes delivers premultiplied ARGB, so the values go into this format unconverted.
  QImage img(c->width, c->height, QImage::Format_ARGB32_Premultiplied);
  // Xlib hands the pixels over as longs, one per pixel.
  for (int y = 0; y < c->height; ++y)
    for (int x = 0; x < c->width; ++x)
      img.setPixel(x, y, static_cast<QRgb>(c->pixels[y * c->width + x]));
  XFree(c);
  return img;
}

std::vector<QRect> TE2E::ShapeRects(int AKind) {
  std::vector<QRect> out;
  if (FOverlay == 0) return out;
  int count = 0;
  int ordering = 0;
  XRectangle* rects = XShapeGetRectangles(FDisplay, FOverlay, AKind, &count, &ordering);
  // The server gives the rectangles relative to the window. For an overlay at (1920, 0), the
  // rectangle (10, 20, 30, 40) becomes (1930, 20, 30, 40).
  const QPoint at = OverlayRect().topLeft();
  for (int i = 0; i < count; ++i)
    out.emplace_back(at.x() + rects[i].x, at.y() + rects[i].y, rects[i].width, rects[i].height);
  if (rects != nullptr) XFree(rects);
  return out;
}

bool TE2E::InputWhole() {
  const std::vector<QRect> rects = InputRects();
  return rects.size() == 1 && rects[0] == OverlayRect();
}

// Compares the top-level windows that hold the two, by their place in the root's bottom-to-top
// list. The result is false if either is gone, or if both are inside the same top-level window.
bool TE2E::IsAbove(unsigned long AAbove, unsigned long ABelow) {
  const Window a = TopLevelOf(FDisplay, AAbove);
  const Window b = TopLevelOf(FDisplay, ABelow);
  int ia = -1;
  int ib = -1;
  int i = 0;
  for (Window w : Children(FDisplay, DefaultRootWindow(FDisplay))) {
    if (w == a) ia = i;
    if (w == b) ib = i;
    ++i;
  }
  return ia >= 0 && ib >= 0 && ia > ib;
}

// X can also answer None (0) or PointerRoot (1), which are not windows.
unsigned long TE2E::FocusWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(FDisplay, &focus, &revert);
  return focus;
}

unsigned long TE2E::TestWindowCreate(const QRect& ARect, unsigned long ARgb) {
  XSetWindowAttributes attr{};
  attr.background_pixel = ARgb;
  // This mask is what lets Pump count the window's presses, focus changes and keys.
  attr.event_mask = ButtonPressMask | KeyPressMask | FocusChangeMask;
  const Window w =
      XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), ARect.x(), ARect.y(),
                    static_cast<unsigned>(ARect.width()), static_cast<unsigned>(ARect.height()), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attr);
  XSizeHints hints{};
  // Position and size are marked as the user's choice, which asks a window manager to keep them
  // instead of placing the window itself.
  hints.flags = USPosition | USSize;
  hints.x = ARect.x();
  hints.y = ARect.y();
  hints.width = ARect.width();
  hints.height = ARect.height();
  XSetWMNormalHints(FDisplay, w, &hints);
  XStoreName(FDisplay, w, "other program");
  XMapRaised(FDisplay, w);
  Sync();
  // The window stays until the destructor removes it.
  FWindows.push_back(w);
  WaitUntil([&] { return WindowViewable(w); });
  return w;
}

void TE2E::TestWindowRaise(unsigned long AWindow) {
  XRaiseWindow(FDisplay, AWindow);
  Sync();
}

void TE2E::FocusSet(unsigned long AWindow) {
  XSetInputFocus(FDisplay, AWindow, RevertToParent, CurrentTime);
  Sync();
}

void TE2E::Pump() {
  // The round trip brings every event the server has produced so far into the queue, so the
  // tallies are current when Pump returns.
  Sync();
  const Atom protocols = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(FDisplay, "_NET_WM_PING", False);
  while (XPending(FDisplay) > 0) {
    XEvent ev;
    XNextEvent(FDisplay, &ev);
    if (ev.type == ButtonPress) {
      ++FPresses[ev.xbutton.window];
    } else if (ev.type == FocusIn) {
      // A keyboard grab moves no focus.
      if (ev.xfocus.mode != NotifyGrab && ev.xfocus.mode != NotifyUngrab)
        ++FFocusesGot[ev.xfocus.window];
    } else if (ev.type == KeyPress) {
      // Index 0 is the key without modifiers: Shift with the A key is recorded as "a".
      const KeySym sym = XLookupKeysym(&ev.xkey, 0);
      const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr;
      FKeys[ev.xkey.window].push_back(name != nullptr ? QString::fromLatin1(name)
                                                      : QStringLiteral("?"));
    } else if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
               static_cast<Atom>(ev.xclient.data.l[0]) == ping &&
               static_cast<unsigned long>(ev.xclient.data.l[2]) == FOverlay) {
      // Only an answer naming the current overlay gets here. The maximum keeps an older answer
      // that arrives late from lowering the mark.
      FPingAnswered = std::max(FPingAnswered, ev.xclient.data.l[1]);
    }
  }
}

// A running total that is not reset by reading: compare the values before and after an action.
int TE2E::Presses(unsigned long AWindow) {
  Pump();
  return FPresses[AWindow];
}

int TE2E::FocusesGot(unsigned long AWindow) {
  Pump();
  return FFocusesGot[AWindow];
}

std::vector<QString> TE2E::KeysReceived(unsigned long AWindow) {
  Pump();
  return FKeys[AWindow];
}

// While the grab holds, presses of this combination reach this connection under the root window,
// so KeysReceived must be asked for the root. AModifiers must match exactly; with Num Lock on it
// is a different combination. False means that no key produces the keysym.
bool TE2E::GrabKey(const char* AKeysym, unsigned int AModifiers) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return false;
  XGrabKey(FDisplay, code, AModifiers, DefaultRootWindow(FDisplay), False, GrabModeAsync,
           GrabModeAsync);
  Sync();
  return true;
}

// Waits until the program has worked through the input sent before. Qt answers the ping from its
// event handling, so the answer comes after the events queued ahead of it. It needs the overlay
// from WaitOverlay; without one, or without an answer in time, it records a test failure and
// returns false.
bool TE2E::SyncProgram() {
  const Atom protocols = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(FDisplay, "_NET_WM_PING", False);
  const auto answered = [&] {
    if (FOverlay == 0) return false;
    // The ping's time stamp is a serial of ours; Qt sends it back unchanged.
    const long serial = ++FPingSent;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = FOverlay;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(ping);
    ev.xclient.data.l[1] = serial;
    ev.xclient.data.l[2] = static_cast<long>(FOverlay);
    XSendEvent(FDisplay, FOverlay, False, NoEventMask, &ev);
    return WaitUntil([&] {
      Pump();
      return FPingAnswered >= serial;
    });
  };
  // The second ping leaves only after the first was answered, so the program has come back to
  // reading events once more after that answer.
  for (int round = 0; round < 2; ++round) {
    if (answered()) continue;
    ADD_FAILURE() << "the program did not answer a ping (overlay 0x" << std::hex << FOverlay << ")";
    return false;
  }
  return true;
}

void TE2E::Move(int AX, int AY) {
  XTestFakeMotionEvent(FDisplay, -1, AX, AY, CurrentTime);
  Sync();
}

void TE2E::ButtonDown(int AButton) {
  XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(AButton), True, CurrentTime);
  Sync();
  // Remembered so that the destructor can release a button the test leaves down.
  FButtonsDown.insert(AButton);
}

void TE2E::ButtonUp(int AButton) {
  XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(AButton), False, CurrentTime);
  Sync();
  FButtonsDown.erase(AButton);
}

// The release is sent but not waited for; a test that checks its effect must wait for it.
void TE2E::Click(int AX, int AY) {
  Move(AX, AY);
  ButtonDown(1);
  SyncProgram();
  ButtonUp(1);
}

void TE2E::Drag(const std::vector<QPoint>& APoints) {
  if (APoints.empty()) return;
  Move(APoints[0].x(), APoints[0].y());
  ButtonDown(1);
  SyncProgram();
  QPoint at = APoints[0];
  for (size_t i = 1; i < APoints.size(); ++i) {
    const QPoint to = APoints[i];
    // One move for about every 8 pixels of horizontal plus vertical distance: from (0, 0) to (80,
    // 40) it is 120 / 8 = 15 steps, the first at (5, 2). The last step lands exactly on the target
    // because the multiplication comes before the division. At least one move is sent, even for a
    // repeated point.
    const int steps = std::max(1, (std::abs(to.x() - at.x()) + std::abs(to.y() - at.y())) / 8);
    for (int s = 1; s <= steps; ++s)
      Move(at.x() + (to.x() - at.x()) * s / steps, at.y() + (to.y() - at.y()) * s / steps);
    at = to;
  }
  // All the moves must be handled before the button goes up.
  SyncProgram();
  ButtonUp(1);
}

// Unlike Drag, it sends exactly the given points at a fixed rate and never waits for the program.
// With AIntervalUs at 0 they go out as fast as possible.
void TE2E::Stroke(const std::vector<QPoint>& APoints, long AIntervalUs) {
  if (APoints.empty()) return;
  XTestFakeMotionEvent(FDisplay, -1, APoints[0].x(), APoints[0].y(), CurrentTime);
  XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
  // A flush sends the request at once without waiting for the server's reply, as Sync would, so it
  // disturbs the pacing less.
  XFlush(FDisplay);
  FButtonsDown.insert(1);
  // Paced against absolute deadlines, so a late wake-up does not slow the rate after it.
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  for (size_t i = 1; i < APoints.size(); ++i) {
    if (AIntervalUs > 0) {
      deadline.tv_nsec += AIntervalUs * 1000;
      // clock_nanosleep rejects nanoseconds of a full second or more. With 8000 us added to
      // 999000000 ns, the sum 1007000000 becomes one more second and 7000000 ns. The loop also
      // covers intervals longer than a second.
      while (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
      }
      // The deadline is absolute, so a sleep cut short by a signal is simply entered again.
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
      }
    }
    XTestFakeMotionEvent(FDisplay, -1, APoints[i].x(), APoints[i].y(), CurrentTime);
    XFlush(FDisplay);
  }
  XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
  Sync();
  FButtonsDown.erase(1);
}

void TE2E::KeyTapFor(const char* AKeysym, int AHoldMs) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return;
  XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
  // The server holds the release back: the tap is exactly AHoldMs long whatever the load here.
  XTestFakeKeyEvent(FDisplay, code, False, static_cast<unsigned long>(AHoldMs));
  Sync();
}

// A keysym selects a key, not a shifted state: "A" and "a" press the same key, and Shift has to be
// pressed separately. A keysym that no key produces is ignored.
void TE2E::KeyDown(const char* AKeysym) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return;
  XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
  Sync();
  FKeysDown.insert(code);
}

void TE2E::KeyUp(const char* AKeysym, int AAfterMs) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return;
  XTestFakeKeyEvent(FDisplay, code, False, static_cast<unsigned long>(AAfterMs));
  Sync();
  FKeysDown.erase(code);
}

// Holds the key for as long as the program needs to handle the press; KeyTapFor holds it for a
// fixed time instead.
void TE2E::KeyTap(const char* AKeysym) {
  KeyDown(AKeysym);
  SyncProgram();
  KeyUp(AKeysym);
}

// Typing goes through the xdotool command, on its own connection, and blocks until that ends;
// FKeysDown is not involved.
void TE2E::Type(const QString& AText) {
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                QStringLiteral("15"), AText});
}

QImage TE2E::Grab(const QRect& ARect) {
  QImage out(ARect.size(), QImage::Format_RGB32);
  out.fill(Qt::black);
  XImage* img = XGetImage(FDisplay, DefaultRootWindow(FDisplay), ARect.x(), ARect.y(),
                          static_cast<unsigned>(ARect.width()),
                          static_cast<unsigned>(ARect.height()), AllPlanes, ZPixmap);
  // The server refuses an area that reaches outside the root window. The result is then black but
  // still has the size asked for.
  if (img == nullptr) return out;
  for (int y = 0; y < ARect.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    if (img->bits_per_pixel == 32) {
      // Copied row by row, since the server's rows may be padded beyond the width.
      std::memcpy(row, img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line,
                  static_cast<size_t>(ARect.width()) * 4);
      // The fourth byte is undefined on a 24-bit screen; setting it makes pixels comparable with
      // opaque colours.
      for (int x = 0; x < ARect.width(); ++x) row[x] |= 0xff000000U;
    } else {
      for (int x = 0; x < ARect.width(); ++x)
        row[x] = 0xff000000U | static_cast<QRgb>(XGetPixel(img, x, y) & 0xffffffU);
    }
  }
  XDestroyImage(img);
  return out;
}

QRgb TE2E::Pixel(int AX, int AY) {
  return Grab(QRect(AX, AY, 1, 1)).pixel(0, 0);
}

// Grabs the pixel anew for each try until ATest accepts it; false when the time runs out.
bool TE2E::WaitPixel(int AX, int AY, const std::function<bool(QRgb)>& ATest, int ATimeoutMs) {
  return WaitUntil([&] { return ATest(Pixel(AX, AY)); }, ATimeoutMs);
}

void TE2E::DumpScreen() {
  const Screen* s = DefaultScreenOfDisplay(FDisplay);
  ynktest::DumpImage(Grab(QRect(0, 0, WidthOfScreen(s), HeightOfScreen(s))),
                     QStringLiteral("screen"));
}
