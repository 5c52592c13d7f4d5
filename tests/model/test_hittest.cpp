/*
 * Checks which points count as inside a polygon, then which recorded strokes a rectangle or a
 * lasso picks up. The first tests call the geometry functions directly on fixed shapes. The
 * fixture tests record strokes in a history, keep the id of each one, and compare these ids with
 * the lists that the selection calls return. Expected lists are in drawing order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ModelTestUtil.h"
#include "model/History.h"
#include "model/HitTest.h"

namespace {

using ynktest::Head;

// Takes its polygon by value, so the shared constant shapes stay as they are.
TPolygon Reversed(TPolygon p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// The square (0, 0)-(10, 10), clockwise on screen.
const TPolygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Two lobes crossing at (10, 5): left lobe x 0..10, right lobe x 10..20.
const TPolygon kEight{{0, 0}, {20, 10}, {20, 0}, {0, 10}};

TEST(PointInPolygon, Cases) {
  struct Case {
    const char* name;
    TPolygon polygon;
    TPointF p;
    bool inside;
  };
  const Case cases[] = {
      {"centre", kSquare, {5, 5}, true},
      {"outside right", kSquare, {11, 5}, false},
      {"outside above", kSquare, {5, -1}, false},
      // Edges: left and top are outside, right and bottom inside.
      {"left edge", kSquare, {0, 5}, false},
      {"top edge", kSquare, {5, 0}, false},
      {"right edge", kSquare, {10, 5}, true},
      {"bottom edge", kSquare, {5, 10}, true},
      {"figure eight left lobe", kEight, {3, 5}, true},
      {"figure eight right lobe", kEight, {17, 5}, true},
      {"figure eight above crossing", kEight, {10, 1}, false},
      {"single vertex", {{5, 5}}, {5, 5}, false},
      {"empty", {}, {5, 5}, false},
      // A loop drawn twice in the same direction: winding 2 is still inside.
      {"twice round",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}},
       {5, 5},
       true},
      // A triangle with a slanted edge: the crossing's x decides.
      {"slanted inside", {{0, 0}, {10, 10}, {0, 10}}, {2, 6}, true},
      {"slanted outside", {{0, 0}, {10, 10}, {0, 10}}, {6, 2}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInPolygon(c.p, c.polygon), c.inside) << c.name;
    // Reversing the vertices flips the sign of the winding number but not whether it is zero, so
    // each answer must stay the same, on the edges too.
    EXPECT_EQ(PointInPolygon(c.p, Reversed(c.polygon)), c.inside) << c.name << " reversed";
  }
}

TEST(PolygonInside, EveryPointMustPass) {
  // With no points there is none to fail. The lasso test below relies on the same rule for a
  // stroke without points.
  EXPECT_TRUE(PolygonInside({}, kSquare));
  EXPECT_TRUE(PolygonInside({{1, 1}, {9, 9}}, kSquare));
  // The right edge x = 10 still counts as inside, so 10.01 is just past it, and one such point
  // fails the whole set.
  EXPECT_FALSE(PolygonInside({{1, 1}, {9, 9}, {10.01f, 5}}, kSquare));
}

// Google Test builds a new fixture for each test, so no stroke carries over from one test to the
// next.
class SelectTest : public ::testing::Test {
 protected:
  int32_t Stroke(const TPolygon& pts, TYnkType kind = YnkPen, float width = 4.0f) {
    // The id is the entry's position in the undo list, so the size must be read before Add appends
    // the stroke.
    const auto id = static_cast<int32_t>(m.UndoList().size());
    m.Add(Head(kind, 0xFF000000, width), pts, false);
    return id;
  }
  TYnkManager m;
};

// The margin is half the width plus one pixel: 4 / 2 + 1 = 3 around (50, 50). The whole bounds
// must fit, and touching sides are allowed, so moving one side in to 48 or 52.9 loses the stroke.
TEST_F(SelectTest, RectangleTakesStrokesWithTheirMargin) {
  const int32_t a = Stroke({{50, 50}});  // bounds (47, 47, 53, 53)
  struct Case {
    TRectF rect;
    TYnkIdList ids;
  };
  const Case cases[] = {
      {{47, 47, 53, 53}, {a}},
      {{48, 47, 53, 53}, {}},
      {{47, 47, 52.9f, 53}, {}},
      {{0, 0, 100, 100}, {a}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.SelectRect(c.rect), c.ids) << c.rect.Left << " " << c.rect.Right;
  }
}

TEST_F(SelectTest, OnlyStrokesAfterTheLastEraseAll) {
  Stroke({{10, 10}});
  m.Add(YnkEraseAll);
  const int32_t b = Stroke({{20, 20}});
  const int32_t eraser = Stroke({{10, 10}, {20, 20}}, YnkEraser, 10);
  EXPECT_EQ(m.SelectRect({0, 0, 100, 100}), (TYnkIdList{b, eraser}));
  EXPECT_EQ(m.SelectLasso({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), (TYnkIdList{b, eraser}));
}

TEST_F(SelectTest, WipedStrokeIsStillTaken) {
  const int32_t a = Stroke({{20, 20}, {30, 20}});
  // The eraser covers the first stroke completely, but its own bounds, (-6, 4, 56, 36), reach
  // beyond the rectangle, so it is not selected itself.
  Stroke({{10, 20}, {40, 20}}, YnkEraser, 30);
  EXPECT_EQ(m.SelectRect({15, 15, 35, 25}), (TYnkIdList{a}));
}

TEST_F(SelectTest, MovedStrokeIsTestedWhereItNowIs) {
  const int32_t a = Stroke({{10, 10}});
  // AddEdit is given no ids, so the stroke has to be selected first.
  m.AddSelect(YnkSelect, {a});
  m.AddEdit(Ar3x3Translate(100, 0));
  EXPECT_EQ(m.SelectRect({0, 0, 20, 20}), TYnkIdList{});
  EXPECT_EQ(m.SelectRect({100, 0, 120, 20}), (TYnkIdList{a}));
  EXPECT_EQ(m.SelectLasso({{100, 0}, {120, 0}, {120, 20}, {100, 20}}), (TYnkIdList{a}));
}

// The lasso goes by the stroke's points, not its margin: the left stroke's bounds start at x = 2 -
// 3 = -1, outside the lobe, yet it is taken.
TEST_F(SelectTest, LassoDirectionFigureEightAndStrays) {
  const int32_t left = Stroke({{2, 4}, {4, 6}, {3, 5}});
  const int32_t right = Stroke({{16, 4}, {18, 6}});
  const int32_t across = Stroke({{3, 5}, {10, 1}, {17, 5}});  // bends out above the crossing
  const int32_t stray = Stroke({{3, 5}, {4, 5}, {-1, 5}});    // one point outside
  const int32_t empty = Stroke({});                           // no points: inside
  (void)across;
  (void)stray;
  const TYnkIdList expected{left, right, empty};
  EXPECT_EQ(m.SelectLasso(kEight), expected);
  EXPECT_EQ(m.SelectLasso(Reversed(kEight)), expected);
  // A lasso of one point has no edges and takes only the stroke without points.
  EXPECT_EQ(m.SelectLasso({{3, 5}}), (TYnkIdList{empty}));
}

}  // namespace
