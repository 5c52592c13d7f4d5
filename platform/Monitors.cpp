#include "platform/Monitors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

std::vector<QRect> gMonitorRects;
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
      for (QScreen* s : screens)
        if (s->name() == QLatin1String(name)) logical = s->geometry();
      XFree(name);
    }
    gMonitorRects.push_back(logical);
    gDeviceRects.push_back(device);
  }
  XRRFreeMonitors(monitors);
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

void MonitorsEnum() {
  gMonitorRects.clear();
  gDeviceRects.clear();
  if (EnumRandr()) return;
  gMonitorRects.clear();
  gDeviceRects.clear();
  EnumQt();
}

const std::vector<QRect>& MonitorRects() {
  return gMonitorRects;
}

const std::vector<QRect>& MonitorDeviceRects() {
  return gDeviceRects;
}

int MonitorCount() {
  return static_cast<int>(gMonitorRects.size());
}

QRect MonitorRect(int AIndex) {
  if (gMonitorRects.empty()) return {};
  if (AIndex < 0 || AIndex >= MonitorCount()) AIndex = 0;
  return gMonitorRects[static_cast<size_t>(AIndex)];
}

QPoint MousePosGet() {
  return QCursor::pos();
}
