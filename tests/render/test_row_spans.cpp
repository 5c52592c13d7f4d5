// The row spans against a plain pixel set: whatever is added, every pixel added is held, and
// no row holds more than a few runs.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "render/RowSpans.h"

namespace {

TEST(RowSpans, JoinsRunsThatComeNear) {
  struct Case {
    const char* name;
    std::vector<QRect> added;
    std::vector<TRowSpans::TRun> row0;
  };
  // QRect takes x, y, width and height, while a run names its first and last column, both
  // included: QRect(20, 0, 10, 1) covers columns 20 to 29, so joined with 0 to 9 it gives {0, 29}.
  const std::vector<Case> cases = {
      {"apart", {QRect(0, 0, 10, 1), QRect(40, 0, 10, 1)}, {{0, 9}, {40, 49}}},
      {"within the gap", {QRect(0, 0, 10, 1), QRect(20, 0, 10, 1)}, {{0, 29}}},
      {"overlapping", {QRect(0, 0, 10, 1), QRect(5, 0, 10, 1)}, {{0, 14}}},
      {"one bridging two", {QRect(0, 0, 5, 1), QRect(60, 0, 5, 1), QRect(4, 0, 57, 1)}, {{0, 64}}},
      {"out of order",
       {QRect(100, 0, 5, 1), QRect(0, 0, 5, 1), QRect(50, 0, 5, 1)},
       {{0, 4}, {50, 54}, {100, 104}}},
      // A fifth run joins the two nearest of the five.
      {"five",
       {QRect(0, 0, 1, 1), QRect(100, 0, 1, 1), QRect(200, 0, 1, 1), QRect(260, 0, 1, 1),
        QRect(400, 0, 1, 1)},
       {{0, 0}, {100, 100}, {200, 260}, {400, 400}}},
  };
  for (const Case& c : cases) {
    TRowSpans spans;
    for (const QRect& r : c.added) spans.Add(r);
    const auto runs = spans.Runs(0);
    // This must stop the test on a mismatch, because the loop below indexes row0 by the number of
    // runs found.
    ASSERT_EQ(runs.size(), c.row0.size()) << c.name;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].Left, c.row0[i].Left) << c.name << " run " << i;
      EXPECT_EQ(runs[i].Right, c.row0[i].Right) << c.name << " run " << i;
    }
  }
}

TEST(RowSpans, HoldEveryPixelAddedAndClipToARectangle) {
  // The fixed seed repeats the same rectangles on each run, so a failing round can be reproduced.
  std::mt19937 random(7);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int round = 0; round < 50; ++round) {
    TRowSpans spans;
    std::set<std::pair<int, int>> added;
    QRect bounds;
    for (int k = 0, n = pick(1, 30); k < n; ++k) {
      const QRect r(pick(0, 300), pick(0, 80), pick(0, 40), pick(0, 12));
      spans.Add(r);
      // Width or height may be picked as 0. Qt's union skips only null rectangles, so one of 0 by
      // 5 would still stretch the expected bounds.
      if (!r.isEmpty()) bounds |= r;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) added.insert({x, y});
    }
    ASSERT_EQ(spans.Bounds(), bounds) << "round " << round;
    for (const auto& [x, y] : added) ASSERT_TRUE(spans.Contains(x, y)) << x << "," << y;
    // Not an equality: joining near runs also fills the gap between them, while the set counts
    // just the pixels added, overlaps once.
    EXPECT_GE(spans.Area(), static_cast<int64_t>(added.size()));
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
      EXPECT_LE(spans.Runs(y).size(), TRowSpans::kRuns);

    const QRect clip(pick(0, 150), pick(0, 40), pick(1, 200), pick(1, 60));
    const TRowSpans clipped = spans.Clipped(clip);
    // QRect::contains is false for an empty rectangle, so a clip that misses everything needs the
    // second condition.
    EXPECT_TRUE(clip.contains(clipped.Bounds()) || clipped.IsEmpty());
    for (const auto& [x, y] : added) {
      if (clip.contains(x, y)) {
        ASSERT_TRUE(clipped.Contains(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(RowSpans, GrowUpwardAndStayEmptyOutside) {
  TRowSpans spans;
  EXPECT_TRUE(spans.IsEmpty());
  EXPECT_TRUE(spans.Runs(0).empty());
  spans.Add(QRect());
  EXPECT_TRUE(spans.IsEmpty());
  spans.Add(QRect(10, 50, 5, 1));
  spans.Add(QRect(30, 10, 5, 1));  // above the first
  // Columns 10 to 34 and rows 10 to 50, hence 25 by 41.
  EXPECT_EQ(spans.Bounds(), QRect(10, 10, 25, 41));
  EXPECT_TRUE(spans.Contains(30, 10));
  EXPECT_TRUE(spans.Contains(10, 50));
  EXPECT_TRUE(spans.Runs(30).empty());  // a row between, never added
  EXPECT_FALSE(spans.Contains(30, 51));
  // Two runs of five pixels; the empty rows between them add nothing, unlike the area of the
  // bounds.
  EXPECT_EQ(spans.Area(), 10);
}

}  // namespace
