#include "render/Marquee.h"

#include <QPen>

#include "render/Render.h"

float MarqueeThickness(float zoom) {
  if (zoom <= 0.0f) return 1.0f;  // no view scale: one pixel rather than a division by zero
  const float t = 1.0f / zoom;
  return t >= 1.0f ? t : 1.0f;
}

namespace {

// Two passes, white solid then black dashed, so the outline shows on any background.
template <typename DrawOutline>
void DrawMarquee(QPainter& target, float zoom, DrawOutline draw) {
  QPen pen = target.pen();  // the cap is left as the painter has it
  pen.setWidthF(MarqueeThickness(zoom));
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setColor(ToQColor(0xFFFFFFFF));
  pen.setStyle(Qt::SolidLine);
  target.setPen(pen);
  target.setBrush(Qt::NoBrush);
  draw();
  pen.setColor(ToQColor(0xFF000000));
  pen.setStyle(Qt::DashLine);
  target.setPen(pen);
  draw();
}

}  // namespace

void DrawSelectRect(QPainter& target, const TRectF& R, float zoom) {
  const QRectF rect(QPointF(R.Left, R.Top), QPointF(R.Right, R.Bottom));
  DrawMarquee(target, zoom, [&] { target.drawRect(rect); });
}

void DrawSelectLasso(QPainter& target, const TPolygon& points, float zoom) {
  DrawMarquee(target, zoom, [&] { PathStroke(target, points, 1.0f); });
}
