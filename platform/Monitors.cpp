#include "platform/Monitors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

std::vector<QRect> gMonitorRects;
// Filled in step with gMonitorRects: the same index means the same monitor in both.
std::vector<QRect> gDeviceRects;

// RandR 1.5 monitors in the server's order; false when the server has none to offer.
bool EnumRandr() {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(d, &eventBase, &errorBase) || !XRRQueryVersion(d, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5))
    return false;
  int count = 0;
  // XRRGetMonitors needs RandR 1.5, hence the version test above; True leaves out inactive
  // monitors.
  XRRMonitorInfo* monitors = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
  if (monitors == nullptr) return false;
  const auto screens = QGuiApplication::screens();
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    if (m.width <= 0 || m.height <= 0) continue;
    const QRect device(m.x, m.y, m.width, m.height);
    // Qt names its screens after the RandR monitors and scales their size when it scales;
    // take its geometry so that windows placed with it land on this monitor.
    QRect logical = device;
    if (char* name = XGetAtomName(d, m.name)) {
      for (QScreen* s : screens) {
        // Qt learns of a monitor defined or changed with "xrandr --setmonitor" only at the
        // next screen change event: a screen that no longer matches is not taken.
        const QRect g = s->geometry();
        // Undoes Qt's scaling for the comparison: 1536x864 at ratio 1.25 gives 1920x1080, which
        // matches a device rectangle of that size. Without a match the logical rectangle stays
        // equal to the device one.
        const QSize size = (QSizeF(g.size()) * s->devicePixelRatio()).toSize();
        if (s->name() == QLatin1String(name) && QRect(g.topLeft(), size) == device) logical = g;
      }
      XFree(name);
    }
    gMonitorRects.push_back(logical);
    gDeviceRects.push_back(device);
  }
  XRRFreeMonitors(monitors);
  // When every monitor was skipped for having no size, this is false and the caller falls back to
  // Qt's screens.
  return !gMonitorRects.empty();
}

void EnumQt() {
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    // Qt keeps a screen's native top-left and scales only its size.
    const QSize size = (QSizeF(g.size()) * s->devicePixelRatio()).toSize();
    gMonitorRects.push_back(g);
    gDeviceRects.push_back(QRect(g.topLeft(), size));
  }
}

}  // namespace

void YnkMonitorList::Enum(bool AWithRandr) {
  gMonitorRects.clear();
  gDeviceRects.clear();
  if (AWithRandr && EnumRandr()) return;
  gMonitorRects.clear();
  gDeviceRects.clear();
  EnumQt();
}

namespace {

struct TMonitorWatch {
  std::function<void()> Changed;
  bool WithRandr = false;
  QPointer<QTimer> Poll;
  std::vector<QMetaObject::Connection> Connections;
  int Handler = 0;
  int EventBase = 0;
};

TMonitorWatch& WatchState() {
  static TMonitorWatch w;
  return w;
}

void MonitorsRefresh() {
  const std::vector<QRect> rects = gMonitorRects;
  const std::vector<QRect> device = gDeviceRects;
  YnkMonitorList::Enum(WatchState().WithRandr);
  if (rects == gMonitorRects && device == gDeviceRects) return;
  // A copy: the callback may replace itself.
  if (const std::function<void()> changed = WatchState().Changed) changed();
}

void ScreenConnect(QScreen* AScreen) {
  WatchState().Connections.push_back(
      QObject::connect(AScreen, &QScreen::geometryChanged, [] { MonitorsRefresh(); }));
}

void WatchStop() {
  TMonitorWatch& w = WatchState();
  for (const QMetaObject::Connection& c : w.Connections) QObject::disconnect(c);
  w.Connections.clear();
  delete w.Poll.data();
  if (w.Handler != 0) {
    if (Display* d = YnkX11::OwnDisplay()) {
      XRRSelectInput(d, DefaultRootWindow(d), 0);
      XFlush(d);
    }
    YnkX11::EventHandlerRemove(w.Handler);
    w.Handler = 0;
  }
}

void WatchStart() {
  TMonitorWatch& w = WatchState();
  QGuiApplication* const app = qGuiApp;
  w.Poll = new QTimer(app);
  w.Poll->setInterval(MonitorsPollMs);
  QObject::connect(w.Poll, &QTimer::timeout, [] { MonitorsRefresh(); });
  w.Poll->start();
  const auto added = [](QScreen* AScreen) {
    ScreenConnect(AScreen);
    MonitorsRefresh();
  };
  w.Connections.push_back(QObject::connect(app, &QGuiApplication::screenAdded, added));
  w.Connections.push_back(
      QObject::connect(app, &QGuiApplication::screenRemoved, [](QScreen*) { MonitorsRefresh(); }));
  for (QScreen* s : QGuiApplication::screens()) ScreenConnect(s);

  Display* d = w.WithRandr ? YnkX11::OwnDisplay() : nullptr;
  int errorBase = 0;
  if (d == nullptr || !XRRQueryExtension(d, &w.EventBase, &errorBase)) return;
  XRRSelectInput(d, DefaultRootWindow(d),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  XFlush(d);
  w.Handler = YnkX11::EventHandlerAdd([](XEvent& AEvent) {
    const int base = WatchState().EventBase;
    if (AEvent.type == base + RRScreenChangeNotify) {
      XRRUpdateConfiguration(&AEvent);
      MonitorsRefresh();
    } else if (AEvent.type == base + RRNotify) {
      MonitorsRefresh();
    }
  });
}

}  // namespace

void YnkMonitorList::Watch(std::function<void()> AChanged, bool AWithRandr) {
  TMonitorWatch& w = WatchState();
  const bool running = static_cast<bool>(w.Changed);
  w.Changed = std::move(AChanged);
  if (running && !w.Changed) WatchStop();
  w.WithRandr = AWithRandr;
  if (!running && w.Changed && QGuiApplication::instance() != nullptr) WatchStart();
}

const std::vector<QRect>& YnkMonitorList::Rects() {
  return gMonitorRects;
}

const std::vector<QRect>& YnkMonitorList::DeviceRects() {
  return gDeviceRects;
}
