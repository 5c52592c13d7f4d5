// Selection editing geometry: the ten handle regions around a frame, the transform of every
// handle's drag, and the clamped bounds of the moved selection.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/Transforms.h"
#include "surface/SelectEdit.h"

namespace {

constexpr TRectF kFrame{100, 80, 200, 160};  // control space
constexpr TRectF kSel{40, 30, 140, 90};      // image space: W 100, H 60, centre (90, 60)

void ExpectPoint(TPointF actual, TPointF expected) {
  EXPECT_NEAR(actual.X, expected.X, 1e-3) << "x";
  EXPECT_NEAR(actual.Y, expected.Y, 1e-3) << "y";
}

}  // namespace

TEST(SelectEdit, HandleRegionsInOrderWithTheirEdges) {
  const float L = kFrame.Left, T = kFrame.Top, R = kFrame.Right, B = kFrame.Bottom;
  const float mx = 150, my = 120;
  struct Case {
    float x, y;
    TYnkType expected;
  };
  const Case cases[] = {
      // Inside and on the frame line: move.
      {mx, my, YnkEditMove},
      {L, my, YnkEditMove},
      {mx, B, YnkEditMove},
      {L, T, YnkEditMove},
      {R, B, YnkEditMove},
      // Corner squares, from their outer corner to just off the frame.
      {L - 5, T - 5, YnkEditTL},
      {L - 0.5f, T - 0.5f, YnkEditTL},
      {L - 5, B + 5, YnkEditBL},
      {R + 5, T - 5, YnkEditTR},
      {R + 0.5f, B + 0.5f, YnkEditBR},
      {R + 5, B + 5, YnkEditBR},
      // Edge bands.
      {L - 3, my, YnkEditLeft},
      {L - 5, T + 0.5f, YnkEditLeft},
      {R + 5, my, YnkEditRight},
      {mx, T - 3, YnkEditTop},
      {mx, B + 5, YnkEditBottom},
      // The rotation band, from just outside the handles to 15 pixels.
      {L - 5.5f, my, YnkEditRotate},
      {L - 10, my, YnkEditRotate},
      {mx, T - 10, YnkEditRotate},
      {L - 15, T - 15, YnkEditRotate},
      {R + 15, B + 15, YnkEditRotate},
      {L - 5.5f, T - 5.5f, YnkEditRotate},
      // Beyond.
      {L - 15.5f, my, YnkEditNone},
      {mx, B + 16, YnkEditNone},
      {R + 16, T - 16, YnkEditNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(EditHandleAt(kFrame, c.x, c.y), c.expected);
  }
}

TEST(SelectEdit, EveryScalingHandleKeepsTheOppositeSideAndFollowsThePointer) {
  const TPointF P0{500, 500};  // the press point itself does not matter, only the movement
  const TPointF d{12, -7};
  const TPointF P1{P0.X + d.X, P0.Y + d.Y};
  const float L = kSel.Left, T = kSel.Top, R = kSel.Right, B = kSel.Bottom;
  struct Case {
    TYnkType edit{};
    TPointF dragged;  // the corner under the handle
    TPointF moved;    // where it goes
    TPointF fixed;    // the opposite corner, which stays
  };
  const Case cases[] = {
      {YnkEditTL, {L, T}, {L + d.X, T + d.Y}, {R, B}},
      {YnkEditBL, {L, B}, {L + d.X, B + d.Y}, {R, T}},
      {YnkEditTR, {R, T}, {R + d.X, T + d.Y}, {L, B}},
      {YnkEditBR, {R, B}, {R + d.X, B + d.Y}, {L, T}},
      // Edges move only along their axis.
      {YnkEditRight, {R, B}, {R + d.X, B}, {L, T}},
      {YnkEditLeft, {L, T}, {L + d.X, T}, {R, B}},
      {YnkEditTop, {L, T}, {L, T + d.Y}, {R, B}},
      {YnkEditBottom, {R, B}, {R, B + d.Y}, {L, T}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edit));
    const TAr3x3 M = EditTrans(c.edit, kSel, P0, P1);
    ExpectPoint(Ar3x3Point(c.dragged, M), c.moved);
    ExpectPoint(Ar3x3Point(c.fixed, M), c.fixed);
    // Equal points: exactly the identity (a click on a handle changes nothing).
    EXPECT_EQ(EditTrans(c.edit, kSel, P0, P0), Ar3x3Identity);
  }
  const TAr3x3 move = EditTrans(YnkEditMove, kSel, P0, P1);
  EXPECT_EQ(move, Ar3x3Translate(12, -7));
  EXPECT_EQ(EditTrans(YnkEditMove, kSel, P0, P0), Ar3x3Identity);
}

TEST(SelectEdit, DraggingPastTheOppositeSideCollapsesThenMirrors) {
  const TPointF P0{kSel.Right, 60};
  // The right handle dragged left by the full width: everything lands on the left edge.
  const TAr3x3 flat = EditTrans(YnkEditRight, kSel, P0, TPointF{kSel.Left, 60});
  EXPECT_EQ(flat.m[0], 0.0f);
  ExpectPoint(Ar3x3Point(TPointF{kSel.Right, 50}, flat), TPointF{kSel.Left, 50});
  // Half a width further: mirrored, the right edge now 50 left of the left edge.
  const TAr3x3 mirror = EditTrans(YnkEditRight, kSel, P0, TPointF{kSel.Left - 50, 60});
  EXPECT_FLOAT_EQ(mirror.m[0], -0.5f);
  ExpectPoint(Ar3x3Point(TPointF{kSel.Right, 50}, mirror), TPointF{kSel.Left - 50, 50});
  ExpectPoint(Ar3x3Point(TPointF{kSel.Left, 50}, mirror), TPointF{kSel.Left, 50});
  // A corner past both opposite sides mirrors both axes.
  const TAr3x3 both = EditTrans(YnkEditBR, kSel, TPointF{kSel.Right, kSel.Bottom},
                                TPointF{kSel.Left - 100, kSel.Top - 60});
  EXPECT_FLOAT_EQ(both.m[0], -1.0f);
  EXPECT_FLOAT_EQ(both.m[4], -1.0f);
}

TEST(SelectEdit, RotationFollowsTheAngleAboutTheCentre) {
  const TPointF C{90, 60};
  // From right of the centre to below it: a quarter turn clockwise on screen.
  const TAr3x3 quarter =
      EditTrans(YnkEditRotate, kSel, TPointF{C.X + 30, C.Y}, TPointF{C.X, C.Y + 5});
  ExpectPoint(Ar3x3Point(TPointF{C.X + 10, C.Y}, quarter), TPointF{C.X, C.Y + 10});
  ExpectPoint(Ar3x3Point(C, quarter), C);
  // Straight above to straight below (same x as the centre): half a turn.
  const TAr3x3 half = EditTrans(YnkEditRotate, kSel, TPointF{C.X, C.Y - 20}, TPointF{C.X, C.Y + 3});
  ExpectPoint(Ar3x3Point(TPointF{C.X + 10, C.Y + 4}, half), TPointF{C.X - 10, C.Y - 4});
  // Across the -pi/pi seam the angle is the short way round in effect.
  const double a0 = 170 * std::numbers::pi / 180, a1 = -170 * std::numbers::pi / 180;
  const TAr3x3 seam = EditTrans(YnkEditRotate, kSel,
                                TPointF{static_cast<float>(C.X + 20 * std::cos(a0)),
                                        static_cast<float>(C.Y + 20 * std::sin(a0))},
                                TPointF{static_cast<float>(C.X + 20 * std::cos(a1)),
                                        static_cast<float>(C.Y + 20 * std::sin(a1))});
  ExpectPoint(Ar3x3Point(TPointF{C.X - 20, C.Y}, seam),
              TPointF{static_cast<float>(C.X - 20 * std::cos(20 * std::numbers::pi / 180)),
                      static_cast<float>(C.Y - 20 * std::sin(20 * std::numbers::pi / 180))});
  // Back at the press point after a full turn: exactly the identity.
  const TPointF P0{C.X + 25, C.Y - 9};
  EXPECT_EQ(EditTrans(YnkEditRotate, kSel, P0, P0), Ar3x3Identity);
}

TEST(SelectEdit, OtherKindsAndDegenerateSelectionsGiveSoundTransforms) {
  const TPointF P0{10, 10}, P1{40, 25};
  for (TYnkType k : {YnkEditNone, YnkEditZTL, YnkEditZBL, YnkEditZTR, YnkEditZBR, YnkEditZRight,
                     YnkEditZLeft, YnkEditZTop, YnkEditZBottom, YnkPen}) {
    SCOPED_TRACE(static_cast<int>(k));
    EXPECT_EQ(EditTrans(k, kSel, P0, P1), Ar3x3Identity);
  }
  // A selection without width or height (a stroke without points) is not scaled along that
  // axis instead of giving infinite or NaN factors.
  const TRectF dot{50, 20, 50, 20};
  for (TYnkType k : {YnkEditTL, YnkEditBR, YnkEditLeft, YnkEditTop}) {
    SCOPED_TRACE(static_cast<int>(k));
    EXPECT_EQ(EditTrans(k, dot, P0, P1), Ar3x3Identity);
  }
  const TAr3x3 turned = EditTrans(YnkEditRotate, dot, P0, P1);
  for (float v : turned.m) EXPECT_TRUE(std::isfinite(v));
  // Flat along y only: x still scales.
  const TAr3x3 flat = EditTrans(YnkEditBR, TRectF{50, 20, 150, 20}, P0, P1);
  EXPECT_FLOAT_EQ(flat.m[0], 1.3f);
  EXPECT_EQ(flat.m[4], 1.0f);
}
