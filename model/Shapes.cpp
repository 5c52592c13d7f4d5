/*
 * Turns a few captured points into polylines for rectangles, ovals, circles and arcs. Curves are
 * sampled at 64 steps per full turn, with sine giving x and cosine giving y, so angle zero points
 * towards growing y. Direction measures from the x axis instead, and ArcPoints converts between
 * the two.
 */
#include "model/Shapes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double Distance(TPointF a, TPointF b) {
  return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// 65 points of the ellipse about (cx, cy), the last equal to the first.
TPolygon EllipsePoints(double cx, double cy, double rx, double ry) {
  TPolygon points(65);
  for (int i = 0; i < 64; ++i) {
    const double theta = i * 2 * kPi / 64;
    points[static_cast<size_t>(i)] = TPointF{static_cast<float>(cx + rx * std::sin(theta)),
                                             static_cast<float>(cy + ry * std::cos(theta))};
  }
  points[64] = points[0];
  return points;
}

}  // namespace

double Direction(TPointF c, TPointF q) {
  // Coincident points also land here and give kPi / 2, where atan2 would give 0.
  if (q.X == c.X) return q.Y >= c.Y ? kPi / 2 : -kPi / 2;
  return std::atan2(static_cast<double>(q.Y) - c.Y, static_cast<double>(q.X) - c.X);
}

TPolygon RectPoints(TPointF P0, TPointF P1) {
  return TPolygon{P0, TPointF{P0.X, P1.Y}, P1, TPointF{P1.X, P0.Y}, P0};
}

TPolygon OvalPoints(TPointF P0, TPointF P1) {
  const double cx = (static_cast<double>(P0.X) + P1.X) / 2;
  const double cy = (static_cast<double>(P0.Y) + P1.Y) / 2;
  const double rx = std::abs(static_cast<double>(P0.X) - P1.X) / 2;
  const double ry = std::abs(static_cast<double>(P0.Y) - P1.Y) / 2;
  return EllipsePoints(cx, cy, rx, ry);
}

TPolygon CirclePoints(const TPolygon& APoints) {
  // The centre and a point on the rim are both needed; with fewer the result is empty.
  if (APoints.size() < 2) return {};
  const double r = Distance(APoints[0], APoints[1]);
  return EllipsePoints(APoints[0].X, APoints[0].Y, r, r);
}

TPolygon ArcPoints(const TPolygon& APoints) {
  if (APoints.size() < 3) return {};
  const TPointF c = APoints[0];
  const TPointF s = APoints[1];
  const TPointF e = APoints[2];
  const double r = Distance(c, s);
  // Subtracting from kPi / 2 turns a Direction angle into the sine-for-x angle used below.
  const double h = kPi / 2 - Direction(c, e);
  double l = kPi / 2 - Direction(c, s);
  // Keeps the sweep L from going negative, so the arc runs from the end direction h up to the
  // start direction l.
  if (h > l) l += 2 * kPi;
  const double L = l - h;
  // A quarter turn gives m = 16, hence 18 points; a zero sweep gives m = 0 and two equal points,
  // so m + 1 never divides by zero.
  const int m = static_cast<int>(std::nearbyint(L * 64 / (2 * kPi)));
  TPolygon points(static_cast<size_t>(m + 2));
  for (int i = 0; i <= m + 1; ++i) {
    const double o = h + static_cast<double>(i) / (m + 1) * L;
    points[static_cast<size_t>(i)] = TPointF{static_cast<float>(c.X + r * std::sin(o)),
                                             static_cast<float>(c.Y + r * std::cos(o))};
  }
  return points;
}
