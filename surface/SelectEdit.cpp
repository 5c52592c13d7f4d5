#include "surface/SelectEdit.h"

#include <array>
#include <cmath>
#include <numbers>

#include "model/Transforms.h"

namespace {

bool Contains(float ALeft, float ATop, float ARight, float ABottom, float X, float Y) {
  return X >= ALeft && X <= ARight && Y >= ATop && Y <= ABottom;
}

// The direction of q seen from c; straight up or down when they share x, so that the angle is
// defined whatever atan2 makes of a zero x.
double Direction(TPointF c, TPointF q) {
  if (q.X == c.X) return q.Y >= c.Y ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(static_cast<double>(q.Y) - c.Y, static_cast<double>(q.X) - c.X);
}

// (AExtent + ADelta) / AExtent, or 1 when the selection has no extent along that axis.
float Factor(double AExtent, double ADelta) {
  if (!(AExtent > 0)) return 1.0f;
  return static_cast<float>((AExtent + ADelta) / AExtent);
}

}  // namespace

TYnkType EditHandleAt(const TRectF& AFrame, float X, float Y) {
  const float L = AFrame.Left;
  const float T = AFrame.Top;
  const float R = AFrame.Right;
  const float B = AFrame.Bottom;
  const float h = EditHandleSize;
  const float m = EditRotateMargin;
  struct TRegion {
    float Left, Top, Right, Bottom;
    TYnkType Kind;
  };
  const std::array<TRegion, 10> regions{{
      {L, T, R, B, YnkEditMove},
      {L - h, T - h, L, T, YnkEditTL},
      {L - h, B, L, B + h, YnkEditBL},
      {R, T - h, R + h, T, YnkEditTR},
      {R, B, R + h, B + h, YnkEditBR},
      {L - h, T, L, B, YnkEditLeft},
      {R, T, R + h, B, YnkEditRight},
      {L, T - h, R, T, YnkEditTop},
      {L, B, R, B + h, YnkEditBottom},
      {L - m, T - m, R + m, B + m, YnkEditRotate},
  }};
  for (const TRegion& r : regions)
    if (Contains(r.Left, r.Top, r.Right, r.Bottom, X, Y)) return r.Kind;
  return YnkEditNone;
}

TAr3x3 EditTrans(TYnkType AEdit, const TRectF& S, TPointF P0, TPointF P1) {
  const double dx = static_cast<double>(P1.X) - P0.X;
  const double dy = static_cast<double>(P1.Y) - P0.Y;
  const double W = static_cast<double>(S.Right) - S.Left;
  const double H = static_cast<double>(S.Bottom) - S.Top;
  switch (AEdit) {
    case YnkEditMove:
      return Ar3x3Translate(static_cast<float>(dx), static_cast<float>(dy));
    case YnkEditTL:
      return Ar3x3ScaleAt(S.Right, S.Bottom, Factor(W, -dx), Factor(H, -dy));
    case YnkEditBL:
      return Ar3x3ScaleAt(S.Right, S.Top, Factor(W, -dx), Factor(H, dy));
    case YnkEditTR:
      return Ar3x3ScaleAt(S.Left, S.Bottom, Factor(W, dx), Factor(H, -dy));
    case YnkEditBR:
      return Ar3x3ScaleAt(S.Left, S.Top, Factor(W, dx), Factor(H, dy));
    case YnkEditRight:
      return Ar3x3ScaleAt(S.Left, S.Top, Factor(W, dx), 1.0f);
    case YnkEditLeft:
      return Ar3x3ScaleAt(S.Right, S.Bottom, Factor(W, -dx), 1.0f);
    case YnkEditTop:
      return Ar3x3ScaleAt(S.Right, S.Bottom, 1.0f, Factor(H, -dy));
    case YnkEditBottom:
      return Ar3x3ScaleAt(S.Left, S.Top, 1.0f, Factor(H, dy));
    case YnkEditRotate: {
      const TPointF c{static_cast<float>((static_cast<double>(S.Left) + S.Right) / 2),
                      static_cast<float>((static_cast<double>(S.Top) + S.Bottom) / 2)};
      const double phi = Direction(c, P1) - Direction(c, P0);
      return Ar3x3RotateAt(c.X, c.Y, static_cast<float>(phi));
    }
    default:
      return Ar3x3Identity;
  }
}
