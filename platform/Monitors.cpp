#include "platform/Monitors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {
std::vector<QRect> gMonitorRects;
}

void MonitorsEnum() {
  gMonitorRects.clear();
  for (QScreen* s : QGuiApplication::screens()) gMonitorRects.push_back(s->geometry());
}

const std::vector<QRect>& MonitorRects() { return gMonitorRects; }

int MonitorCount() { return static_cast<int>(gMonitorRects.size()); }

void MonitorCapture(int AIndex, QImage& ABitmap) {
  if (gMonitorRects.empty()) MonitorsEnum();
  if (AIndex < 0 || AIndex >= MonitorCount()) AIndex = 0;
  const QRect r = gMonitorRects.empty() ? QRect(0, 0, 1, 1) : gMonitorRects[AIndex];
  QImage img;
  const auto screens = QGuiApplication::screens();
  if (AIndex < screens.size())
    img = screens[AIndex]->grabWindow(0, 0, 0, r.width(), r.height()).toImage();
  if (img.size() != r.size()) {
    img = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
  }
  ABitmap = img.convertToFormat(QImage::Format_RGB32)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPoint MousePosGet() { return QCursor::pos(); }
