#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/Transforms.h"

namespace {

struct MapCase {
  const char* name = nullptr;
  TAr3x3 m;
  TPointF in;
  TPointF out;
};

TEST(Transforms, MapPoints) {
  constexpr float pi = std::numbers::pi_v<float>;
  const MapCase cases[] = {
      {"identity", Ar3x3Identity, {3, -4}, {3, -4}},
      {"translate", Ar3x3Translate(5, -2), {1, 1}, {6, -1}},
      {"scaling", Ar3x3Scaling(2, 3), {1, 1}, {2, 3}},
      // y grows downwards: a quarter turn takes the point right of the centre below it.
      {"rotate at centre", Ar3x3RotateAt(10, 20, pi / 2), {11, 20}, {10, 21}},
      {"scale at keeps centre", Ar3x3ScaleAt(10, 20, 2, 2), {10, 20}, {10, 20}},
      {"scale at doubles distance", Ar3x3ScaleAt(10, 20, 2, 2), {11, 19}, {12, 18}},
      // B first, A second: scale (1,1) to (2,2), then move by 5.
      {"multiply order", Ar3x3Multiply(Ar3x3Translate(5, 0), Ar3x3Scaling(2, 2)), {1, 1}, {7, 2}},
      {"multiply other order",
       Ar3x3Multiply(Ar3x3Scaling(2, 2), Ar3x3Translate(5, 0)),
       {1, 1},
       {12, 2}},
  };
  for (const MapCase& c : cases) {
    const TPointF p = Ar3x3Point(c.in, c.m);
    EXPECT_NEAR(p.X, c.out.X, 1e-5) << c.name;
    EXPECT_NEAR(p.Y, c.out.Y, 1e-5) << c.name;
  }
}

TEST(Transforms, BuildersHoldTheirElements) {
  EXPECT_EQ(Ar3x3Translate(3, 4), (TAr3x3{{1, 0, 3, 0, 1, 4, 0, 0, 1}}));
  EXPECT_EQ(Ar3x3Scaling(2, 5), (TAr3x3{{2, 0, 0, 0, 5, 0, 0, 0, 1}}));
  const TAr3x3 r = Ar3x3Rotation(0.5f);
  EXPECT_EQ(r.m[0], static_cast<float>(std::cos(0.5)));
  EXPECT_EQ(r.m[1], static_cast<float>(-std::sin(0.5)));
  EXPECT_EQ(r.m[3], static_cast<float>(std::sin(0.5)));
  EXPECT_EQ(r.m[4], static_cast<float>(std::cos(0.5)));
  EXPECT_EQ(Ar3x3Multiply(Ar3x3Identity, r), r);
  EXPECT_EQ(Ar3x3Multiply(r, Ar3x3Identity), r);
}

TEST(Transforms, AxisAlignedOnlyWithoutRotation) {
  const TAr3x3 moveScale = Ar3x3Multiply(Ar3x3ScaleAt(3, 4, 2, 0.5f),
                                         Ar3x3Multiply(Ar3x3Translate(7, 1), Ar3x3Scaling(-1, 3)));
  EXPECT_TRUE(Ar3x3IsAxisAligned(Ar3x3Identity));
  EXPECT_TRUE(Ar3x3IsAxisAligned(moveScale));
  EXPECT_FALSE(Ar3x3IsAxisAligned(Ar3x3Multiply(moveScale, Ar3x3Rotation(0.01f))));
  EXPECT_FALSE(Ar3x3IsAxisAligned(Ar3x3RotateAt(5, 5, std::numbers::pi_v<float>)));
}

TEST(Transforms, MultiplyStoresSinglesAfterEveryAddition) {
  // 1 + 2^-30 is lost when the running sum is rounded to a single before the next product;
  // summing everything in double first would keep it and round differently at the end.
  const float tiny = std::ldexp(1.0f, -30);
  const TAr3x3 A{{1, 1, -1, 0, 1, 0, 0, 0, 1}};
  const TAr3x3 B{{1, 0, 0, tiny, 1, 0, 1, 0, 1}};
  // R[0][0] = 1*1 -> 1; + 1*tiny -> 1 (as a single); + (-1)*1 -> 0.
  EXPECT_EQ(Ar3x3Multiply(A, B).m[0], 0.0f);
}

TEST(Geometry, PolygonBounds) {
  struct Case {
    const char* name;
    TPolygon points;
    float width;
    TRectF expected;
  };
  const Case cases[] = {
      {"empty has no margin", {}, 4, {0, 0, 0, 0}},
      {"single point width 4", {{50, 50}}, 4, {47, 47, 53, 53}},
      {"width 0 still one pixel", {{10, 20}, {30, 5}}, 0, {9, 4, 31, 21}},
      {"negative coordinates", {{-10, -20}, {-5, 4}}, 2, {-12, -22, -3, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonBounds(c.points, c.width), c.expected) << c.name;
}

TEST(Geometry, RectTransform) {
  EXPECT_EQ(RectTransform({0, 0, 10, 20}, Ar3x3Translate(5, 5)), (TRectF{5, 5, 15, 25}));
  // A mirroring scaling swaps the sides; the result is still normalised.
  EXPECT_EQ(RectTransform({0, 0, 10, 20}, Ar3x3Scaling(-2, 1)), (TRectF{-20, 0, 0, 20}));
  // A quarter turn about the origin: the box of the turned corners.
  const TRectF r = RectTransform({0, 0, 10, 20}, Ar3x3Rotation(std::numbers::pi_v<float> / 2));
  EXPECT_NEAR(r.Left, -20, 1e-5);
  EXPECT_NEAR(r.Top, 0, 1e-5);
  EXPECT_NEAR(r.Right, 0, 1e-5);
  EXPECT_NEAR(r.Bottom, 10, 1e-5);
}

TEST(Geometry, PolygonTransformAndCopyAreIndependent) {
  TPolygon pts{{1, 2}, {3, 4}};
  const TPolygon moved = PolygonTransform(pts, Ar3x3Translate(1, 1));
  TPolygon copy = PolygonCopy(pts);
  copy[0].X = 100;
  EXPECT_EQ(pts, (TPolygon{{1, 2}, {3, 4}}));
  EXPECT_EQ(moved, (TPolygon{{2, 3}, {4, 5}}));
  EXPECT_TRUE(PolygonTransform({}, Ar3x3Translate(1, 1)).empty());
}

TEST(Geometry, PolygonSmooth) {
  struct Case {
    const char* name;
    TPolygon in;
    TPolygon out;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one point becomes a tenth-pixel segment", {{5, 7}}, {{5, 7}, {5.1f, 7}}},
      {"two points unchanged", {{0, 0}, {10, 3}}, {{0, 0}, {10, 3}}},
      {"corner cut", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 5}, {10, 10}}},
      // Midpoints come from the input, not from already smoothed points.
      {"inputs only", {{0, 0}, {4, 8}, {8, 0}, {12, 8}}, {{0, 0}, {4, 0}, {8, 8}, {12, 8}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PolygonSmooth(c.in), c.out) << c.name;
}

}  // namespace
