#include "X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <map>
#include <vector>

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace YnkX11 {
namespace {

struct TOwnConnection {
  Display* Dpy = nullptr;
  bool Tried = false;
  QPointer<QSocketNotifier> Notifier;
  QMetaObject::Connection BlockHook;
  std::map<int, TEventHandler> Handlers;
  int NextId = 1;
  std::vector<std::function<void()>> CloseHandlers;
};

TOwnConnection& Own() {
  static TOwnConnection c;
  return c;
}

void CloseOwn() {
  TOwnConnection& c = Own();
  for (auto& h : c.CloseHandlers) h();
  c.CloseHandlers.clear();
  QObject::disconnect(c.BlockHook);
  delete c.Notifier;
  if (c.Dpy != nullptr) XCloseDisplay(c.Dpy);
  c.Dpy = nullptr;
  c.Handlers.clear();
}

// Error trap state: one trapped display at a time, nested scopes restore the outer one.
int (*gPreviousHandler)(Display*, XErrorEvent*) = nullptr;
Display* gTrapDisplay = nullptr;
bool gTrapFailed = false;
int gTrapDepth = 0;

int TrapHandler(Display* ADisplay, XErrorEvent* AEvent) {
  if (ADisplay == gTrapDisplay) {
    gTrapFailed = true;
    return 0;
  }
  return gPreviousHandler != nullptr ? gPreviousHandler(ADisplay, AEvent) : 0;
}

}  // namespace

Display* QtDisplay() {
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->display() : nullptr;
}

Display* OwnDisplay() {
  TOwnConnection& c = Own();
  if (c.Dpy != nullptr || c.Tried) return c.Dpy;
  Display* qt = QtDisplay();
  if (qt == nullptr) return nullptr;  // not on X11 yet (or ever): try again later
  c.Tried = true;
  c.Dpy = XOpenDisplay(DisplayString(qt));
  if (c.Dpy == nullptr) return nullptr;
  c.Notifier = new QSocketNotifier(ConnectionNumber(c.Dpy), QSocketNotifier::Read, qApp);
  QObject::connect(c.Notifier, &QSocketNotifier::activated, qApp, [] { DispatchPending(); });
  // A round trip may have read events into Xlib's queue without the socket turning readable
  // again; look at the queue whenever the event loop is about to sleep.
  if (QAbstractEventDispatcher* ed = QAbstractEventDispatcher::instance(qApp->thread())) {
    c.BlockHook = QObject::connect(ed, &QAbstractEventDispatcher::aboutToBlock, qApp, [] {
      Display* d = Own().Dpy;
      if (d != nullptr && XEventsQueued(d, QueuedAlready) > 0) DispatchPending();
    });
  }
  qAddPostRoutine(CloseOwn);
  return c.Dpy;
}

int EventHandlerAdd(TEventHandler AHandler) {
  TOwnConnection& c = Own();
  const int id = c.NextId++;
  c.Handlers.emplace(id, std::move(AHandler));
  return id;
}

void EventHandlerRemove(int AId) {
  Own().Handlers.erase(AId);
}

void CloseHandlerAdd(std::function<void()> AHandler) {
  Own().CloseHandlers.push_back(std::move(AHandler));
}

bool XFixesReady(Display* ADisplay) {
  static std::map<Display*, bool> known;
  auto it = known.find(ADisplay);
  if (it != known.end()) return it->second;
  int eventBase = 0;
  int errorBase = 0;
  int major = 2;
  int minor = 0;
  const bool ok = XFixesQueryExtension(ADisplay, &eventBase, &errorBase) &&
                  XFixesQueryVersion(ADisplay, &major, &minor) && major >= 2;
  known.emplace(ADisplay, ok);
  return ok;
}

void DispatchEvent(XEvent& AEvent) {
  // A handler may add or remove handlers: walk a copy.
  const auto handlers = Own().Handlers;
  for (const auto& entry : handlers) entry.second(AEvent);
}

void DispatchPending() {
  TOwnConnection& c = Own();
  if (c.Dpy == nullptr) return;
  while (XPending(c.Dpy) > 0) {
    XEvent ev;
    XNextEvent(c.Dpy, &ev);
    DispatchEvent(ev);
  }
}

TErrorTrap::TErrorTrap(Display* ADisplay)
    : FDisplay(ADisplay), FPreviousDisplay(gTrapDisplay), FPreviousFailed(gTrapFailed) {
  // Errors of earlier requests belong to nobody in this scope.
  XSync(FDisplay, False);
  if (gTrapDepth++ == 0) gPreviousHandler = XSetErrorHandler(TrapHandler);
  gTrapDisplay = FDisplay;
  gTrapFailed = false;
}

TErrorTrap::~TErrorTrap() {
  XSync(FDisplay, False);
  gTrapDisplay = FPreviousDisplay;
  gTrapFailed = FPreviousFailed;
  if (--gTrapDepth == 0) XSetErrorHandler(gPreviousHandler);
}

bool TErrorTrap::Failed() {
  XSync(FDisplay, False);
  return gTrapFailed;
}

}  // namespace YnkX11
