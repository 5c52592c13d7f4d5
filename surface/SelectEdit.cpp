/*
 * Finds which handle of a selection frame lies under a point and turns a drag of that handle into
 * a 3x3 transform. The kind EditHandleAt returns is what EditTrans later takes, and scaling kinds
 * are looked up in HandleScales. Neither keeps state: TYnkGesture passes the frame in screen
 * pixels to the first, and image coordinates to the second.
 */
#include "surface/SelectEdit.h"

#include <array>

#include "model/Shapes.h"
#include "model/Transforms.h"

namespace {

bool Contains(float ALeft, float ATop, float ARight, float ABottom, float X, float Y) {
  return X >= ALeft && X <= ARight && Y >= ATop && Y <= ABottom;
}

// (AExtent + ADelta) / AExtent, or 1 when the selection has no extent along that axis.
float Factor(double AExtent, double ADelta) {
  if (!(AExtent > 0)) return 1.0f;
  return static_cast<float>((AExtent + ADelta) / AExtent);
}

// A scaling handle: how a drag along each axis scales the selection (+1: by (W + d) / W, the
// handle's side following the pointer; -1: by (W - d) / W; 0: not at all) and the corner of
// the selection that stays where it is.
struct THandleScale {
  TYnkType Kind;
  int X;
  int Y;
  // For a handle that scales one axis only, the anchor on the other axis has no effect, as its
  // factor is 1.
  bool AnchorRight;
  bool AnchorBottom;
};

constexpr std::array<THandleScale, 8> HandleScales{{
    {YnkEditTL, -1, -1, true, true},
    {YnkEditBL, -1, +1, true, false},
    {YnkEditTR, +1, -1, false, true},
    {YnkEditBR, +1, +1, false, false},
    {YnkEditRight, +1, 0, false, false},
    {YnkEditLeft, -1, 0, true, true},
    {YnkEditTop, 0, -1, true, true},
    {YnkEditBottom, 0, +1, false, false},
}};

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
  // The first match wins and edges count as inside, so a point on the frame's border moves the
  // selection. The rotate region must stay last: it covers the frame too and would otherwise take
  // its presses.
  for (const TRegion& r : regions)
    if (Contains(r.Left, r.Top, r.Right, r.Bottom, X, Y)) return r.Kind;
  return YnkEditNone;
}

TAr3x3 EditTrans(TYnkType AEdit, const TRectF& S, TPointF P0, TPointF P1) {
  const double dx = static_cast<double>(P1.X) - P0.X;
  const double dy = static_cast<double>(P1.Y) - P0.Y;
  const double W = static_cast<double>(S.Right) - S.Left;
  const double H = static_cast<double>(S.Bottom) - S.Top;
  if (AEdit == YnkEditMove) return Ar3x3Translate(static_cast<float>(dx), static_cast<float>(dy));
  if (AEdit == YnkEditRotate) {
    const TPointF c{static_cast<float>((static_cast<double>(S.Left) + S.Right) / 2),
                    static_cast<float>((static_cast<double>(S.Top) + S.Bottom) / 2)};
    // A difference of directions, so the selection does not jump at the press: P1 equal to P0
    // gives 0.
    const double phi = Direction(c, P1) - Direction(c, P0);
    return Ar3x3RotateAt(c.X, c.Y, static_cast<float>(phi));
  }
  for (const THandleScale& h : HandleScales) {
    if (h.Kind != AEdit) continue;
    // With S from 100 to 300, dragging the left handle by +50 gives (200 - 50) / 200 = 0.75 about
    // 300, which puts the left side at 150, under the pointer.
    const float sx = h.X == 0 ? 1.0f : Factor(W, h.X * dx);
    const float sy = h.Y == 0 ? 1.0f : Factor(H, h.Y * dy);
    return Ar3x3ScaleAt(h.AnchorRight ? S.Right : S.Left, h.AnchorBottom ? S.Bottom : S.Top, sx,
                        sy);
  }
  return Ar3x3Identity;
}
