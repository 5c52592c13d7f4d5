/*
 * Builds and combines row-major 3x3 transforms, applies them to points and rectangles, and
 * computes bounds and smoothed outlines. Points are column vectors, with the translation in
 * elements 2 and 5. Results are new values; the inputs stay as they were.
 */
#include "model/Transforms.h"

#include <array>
#include <cmath>

namespace {

// Element (row, col) of a row-major 3x3.
float At(const TAr3x3& M, int row, int col) {
  return M.m[static_cast<size_t>(row) * 3 + static_cast<size_t>(col)];
}

}  // namespace

TAr3x3 Ar3x3Translate(float tx, float ty) {
  return TAr3x3{{1, 0, tx, 0, 1, ty, 0, 0, 1}};
}

TAr3x3 Ar3x3Rotation(float a) {
  const float c = static_cast<float>(std::cos(static_cast<double>(a)));
  const float s = static_cast<float>(std::sin(static_cast<double>(a)));
  return TAr3x3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

TAr3x3 Ar3x3Scaling(float sx, float sy) {
  return TAr3x3{{sx, 0, 0, 0, sy, 0, 0, 0, 1}};
}

// The rightmost factor acts first: the centre moves to the origin, the turn happens there, then it
// moves back. A quarter turn about (10, 0) takes (12, 0) to about (10, 2).
TAr3x3 Ar3x3RotateAt(float cx, float cy, float a) {
  return Ar3x3Multiply(Ar3x3Multiply(Ar3x3Translate(cx, cy), Ar3x3Rotation(a)),
                       Ar3x3Translate(-cx, -cy));
}

TAr3x3 Ar3x3ScaleAt(float cx, float cy, float sx, float sy) {
  return Ar3x3Multiply(Ar3x3Multiply(Ar3x3Translate(cx, cy), Ar3x3Scaling(sx, sy)),
                       Ar3x3Translate(-cx, -cy));
}

// B acts on a point before A, so TYnkManager::TransSelected passes the newer edit as A.
TAr3x3 Ar3x3Multiply(const TAr3x3& A, const TAr3x3& B) {
  TAr3x3 R;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The running sum is a single after every addition, so results match bit for bit
      // whatever the compiler does with wider registers.
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) {
        sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(At(A, i, k)) *
                                                                static_cast<double>(At(B, k, j)));
      }
      R.m[static_cast<size_t>(i) * 3 + static_cast<size_t>(j)] = sum;
    }
  }
  return R;
}

// The bottom row is ignored and nothing is divided by it, so M must end in 0, 0, 1.
TPointF Ar3x3Point(TPointF P, const TAr3x3& M) {
  const double x = P.X;
  const double y = P.Y;
  const auto& m = M.m;
  return TPointF{static_cast<float>(double{m[0]} * x + double{m[1]} * y + double{m[2]}),
                 static_cast<float>(double{m[3]} * x + double{m[4]} * y + double{m[5]})};
}

bool Ar3x3IsAxisAligned(const TAr3x3& M) {
  // The test is exact: a half turn by a float pi leaves a tiny sine and counts as rotated.
  return M.m[1] == 0.0f && M.m[3] == 0.0f;
}

TPolygon PolygonTransform(const TPolygon& points, const TAr3x3& M) {
  TPolygon result;
  result.reserve(points.size());
  for (const TPointF& p : points) result.push_back(Ar3x3Point(p, M));
  return result;
}

TRectF PolygonBounds(std::span<const TPointF> points, float width) {
  if (points.empty()) return TRectF{};
  // Half the width plus 1 is the margin: width 4 gives 3.
  return TRectF::Bounding(points).Inflated(static_cast<double>(width) / 2.0 + 1.0);
}

TRectF RectTransform(const TRectF& R, const TAr3x3& M) {
  // With all four corners the result also holds for mirroring: under a scale of -1, the span 2 to
  // 5 becomes -5 to -2.
  const std::array<TPointF, 4> corners{
      Ar3x3Point({R.Left, R.Top}, M), Ar3x3Point({R.Right, R.Bottom}, M),
      Ar3x3Point({R.Left, R.Bottom}, M), Ar3x3Point({R.Right, R.Top}, M)};
  return TRectF::Bounding(corners);
}

TPolygon PolygonCopy(const TPolygon& points) {
  return points;
}

TPolygon PolygonSmooth(const TPolygon& points) {
  const size_t n = points.size();
  if (n == 0) return {};
  if (n == 1) {
    // A click alone would be a zero-length path; a tenth of a pixel makes it a visible dot.
    return {points[0], TPointF{static_cast<float>(double{points[0].X} + 0.1), points[0].Y}};
  }
  TPolygon result(n);
  result.front() = points.front();
  result.back() = points.back();
  // Neighbours come from the input, not from smoothed results. A point's own position drops out:
  // (0, 0), (5, 9), (10, 0) gives (5, 0) in the middle. Two points pass unchanged.
  for (size_t i = 1; i + 1 < n; ++i) {
    const TPointF& a = points[i - 1];
    const TPointF& b = points[i + 1];
    result[i] = TPointF{static_cast<float>((double{a.X} + double{b.X}) / 2.0),
                        static_cast<float>((double{a.Y} + double{b.Y}) / 2.0)};
  }
  return result;
}
