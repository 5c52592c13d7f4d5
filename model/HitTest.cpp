#include "model/HitTest.h"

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
