/*
 * Checks kind sets against written-out ordinals, and rectangle arithmetic against worked numbers.
 * The first test asks each set about every ordinal below YnkTypeCount, so an extra member fails as
 * surely as a missing one. The second reuses a few constant rectangles, so its assertions do not
 * depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/YnkTypes.h"

TEST(KindGroups, MembersByOrdinal) {
  // Members are plain ordinals, so renumbering the enumerators changes what this table means.
  struct Case {
    const char* name;
    TYnkKindSet set;
    std::vector<int> members;
  };
  // Appends a to b, both included, to a copy of v. Nested calls chain runs: range(22, 27, range(3,
  // 9)) gives 3 to 9, then 22 to 27.
  auto range = [](int a, int b, std::vector<int> v = {}) {
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
  };
  const std::vector<Case> cases = {
      {"DrawKinds", DrawKinds, range(30, 35, range(22, 27, range(3, 15)))},
      {"PenKinds", PenKinds, range(22, 27, range(3, 9))},
      {"MarkerKinds", MarkerKinds, range(30, 35, range(10, 16))},
      {"StockKinds", StockKinds, range(30, 34, range(22, 26, range(10, 15, range(3, 8))))},
      {"RainbowKinds", RainbowKinds, {4, 11}},
      {"FlatCapKinds", FlatCapKinds, range(30, 36, {10, 11})},
      {"SArKinds", SArKinds, {5, 12, 23, 31}},
      {"BArKinds", BArKinds, {6, 13, 24, 32}},
      {"PointerKinds", PointerKinds, {63, 64}},
      {"PlainKinds", PlainKinds, {3, 10}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < YnkTypeCount; ++k) {
      const bool expected = std::find(c.members.begin(), c.members.end(), k) != c.members.end();
      EXPECT_EQ(c.set.Contains(static_cast<TYnkType>(k)), expected) << c.name << " kind " << k;
    }
  }
}

TEST(RectF, UnionIntersectionAndPixels) {
  const TRectF a{10, 20, 30, 40};
  const TRectF b{25, 35, 50, 45};
  const TRectF apart{100, 100, 110, 120};
  const TRectF point{60, 60, 60, 60};
  EXPECT_EQ(a.United(b), (TRectF{10, 20, 50, 45}));
  EXPECT_EQ(a.United(apart), (TRectF{10, 20, 110, 120}));
  // An empty rectangle adds nothing, wherever it lies.
  EXPECT_EQ(a.United(point), a);
  EXPECT_EQ(TRectF{}.United(a), a);
  EXPECT_EQ(a.United(TRectF{}), a);
  // The larger left and top and the smaller right and bottom win: 25, 35, 30, 40.
  EXPECT_EQ(a.Intersected(b), (TRectF{25, 35, 30, 40}));
  EXPECT_TRUE(a.Intersects(b));
  // Touching edges meet but share no area.
  const TRectF touching{30, 20, 40, 40};
  EXPECT_TRUE(a.Intersects(touching));
  EXPECT_TRUE(a.Intersected(touching).IsEmpty());
  // Apart: empty, never turned inside out.
  EXPECT_FALSE(a.Intersects(apart));
  const TRectF none = a.Intersected(apart);
  EXPECT_TRUE(none.IsEmpty());
  // Only the edge order is checked; where the empty result lies stays open.
  EXPECT_GE(none.Right, none.Left);
  EXPECT_GE(none.Bottom, none.Top);
  EXPECT_TRUE(point.IsEmpty());
  EXPECT_FALSE(a.IsEmpty());
  // The corners may come in either order; here the lower right one is first.
  EXPECT_EQ(TRectF::Spanning({5, 9}, {1, 2}), (TRectF{1, 2, 5, 9}));
  EXPECT_EQ(a.Inflated(1.5), (TRectF{8.5f, 18.5f, 31.5f, 41.5f}));
  // Whole pixels: edges rounded outwards, right and bottom excluded.
  EXPECT_EQ((TRectF{1.5f, -2.25f, 3.0f, 4.01f}).PixelBounds(), (TPixelRect{1, -3, 3, 5}));
  EXPECT_EQ(a.PixelBounds(), (TPixelRect{10, 20, 30, 40}));
}
