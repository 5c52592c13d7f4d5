#include "model/HitTest.h"

#include <QPainterPath>
#include <QPen>

#include "model/Render.h"

bool PointInPolygon(TPointF P, const TPolygon& V) {
  const size_t n = V.size();
  if (n == 0) return false;
  int w = 0;
  TPointF prev = V[0];
  bool prevRight = prev.X >= P.X;
  bool prevBelow = prev.Y >= P.Y;
  for (size_t i = 1; i <= n; ++i) {
    const TPointF cur = V[i % n];  // the last step closes the polygon
    const bool curRight = cur.X >= P.X;
    const bool curBelow = cur.Y >= P.Y;
    if (prevBelow != curBelow) {
      bool counts;
      if (prevRight == curRight) {
        counts = curRight;
      } else {
        const double xi = double{prev.X} + (double{cur.X} - double{prev.X}) *
                                               (double{P.Y} - double{prev.Y}) /
                                               (double{cur.Y} - double{prev.Y});
        counts = xi >= double{P.X};
      }
      // Winding rather than parity: loops drawn twice, or both lobes of a figure eight, are
      // inside whichever way the lasso was drawn.
      if (counts) w += prevBelow ? -1 : 1;
    }
    prev = cur;
    prevRight = curRight;
    prevBelow = curBelow;
  }
  return w != 0;
}

bool PolygonInside(const TPolygon& points, const TPolygon& polygon) {
  for (const TPointF& p : points) {
    if (!PointInPolygon(p, polygon)) return false;
  }
  return true;
}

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
