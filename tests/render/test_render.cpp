#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "ModelTestUtil.h"
#include "render/Blend.h"
#include "render/Render.h"

namespace {

using ynktest::Command;
using ynktest::Head;
using ynktest::Near;
using ynktest::PixelNear;
using ynktest::Px;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
// A yellow marker on its own, composed at half opacity (premultiplied).
constexpr uint32_t kHalfYellow = 0x80808000;

bool ValidPremultiplied(const QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const uint32_t p = Px(img, x, y);
      const int a = ynktest::A(p);
      if (ynktest::R(p) > a || ynktest::G(p) > a || ynktest::B(p) > a) return false;
    }
  }
  return true;
}

bool AllTransparent(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Px(img, x, y) != 0) return false;
  return true;
}

QImage Render(const TYnkCommandList& list, int w = 100, int h = 100) {
  QImage img = ynktest::Blank(w, h, 0xFF123456);  // ExecuteBitmap clears it first
  ExecuteBitmap(list, img);
  return img;
}

TEST(ExecuteBitmap, MarkersLieAbovePensAtHalfOpacity) {
  TYnkCommandList list;
  list.push_back(Command(Head(YnkMarker, kYellow, 10, TStrokeCap::Flat), {{10, 50}, {90, 50}}));
  list.push_back(Command(Head(YnkPen, kRed, 10), {{50, 10}, {50, 90}}));
  const QImage img = Render(list);
  EXPECT_TRUE(PixelNear(img, 50, 50, 0xFFFF8000));  // half yellow over red
  EXPECT_TRUE(PixelNear(img, 20, 50, kHalfYellow));
  EXPECT_TRUE(PixelNear(img, 50, 20, kRed));
  EXPECT_TRUE(PixelNear(img, 20, 20, 0));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(ExecuteBitmap, CrossingMarkersDoNotDarken) {
  TYnkCommandList list;
  list.push_back(Command(Head(YnkMarker, kYellow, 10, TStrokeCap::Flat), {{10, 50}, {90, 50}}));
  list.push_back(Command(Head(YnkMarker, kYellow, 10, TStrokeCap::Flat), {{50, 10}, {50, 90}}));
  const QImage img = Render(list);
  EXPECT_TRUE(PixelNear(img, 50, 50, kHalfYellow));
  EXPECT_TRUE(PixelNear(img, 20, 50, kHalfYellow));
  EXPECT_TRUE(PixelNear(img, 50, 20, kHalfYellow));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(ExecuteBitmap, EraserClearsBothLayersAndSparesLaterStrokes) {
  TYnkCommandList list;
  list.push_back(Command(Head(YnkPen, kRed, 8), {{10, 30}, {90, 30}}));
  list.push_back(Command(Head(YnkMarker, kYellow, 8, TStrokeCap::Flat), {{10, 60}, {90, 60}}));
  list.push_back(Command(Head(YnkEraser, 0xFFFFFFFF, 20), {{50, 0}, {50, 100}}));
  list.push_back(Command(Head(YnkPen, kBlue, 8), {{10, 80}, {90, 80}}));
  const QImage img = Render(list);
  EXPECT_TRUE(PixelNear(img, 50, 30, 0));
  EXPECT_TRUE(PixelNear(img, 50, 60, 0));
  EXPECT_TRUE(PixelNear(img, 50, 80, kBlue));
  EXPECT_TRUE(PixelNear(img, 20, 30, kRed));
  EXPECT_TRUE(PixelNear(img, 20, 60, kHalfYellow));
  // The trail's soft edges leave valid premultiplied pixels (no colour above its alpha).
  EXPECT_TRUE(ValidPremultiplied(img));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(ExecuteBitmap, EraserLeavingTheImageIsClipped) {
  TYnkCommandList list;
  list.push_back(Command(Head(YnkPen, kRed, 8), {{0, 10}, {40, 10}}));
  list.push_back(Command(Head(YnkEraser, 0, 30), {{-100, 10}, {5, 10}}));
  list.push_back(Command(Head(YnkEraser, 0, 30), {{35, 10}, {500, 500}}));
  list.push_back(Command(Head(YnkEraser, 0, 30), {{-500, -500}, {-400, -400}}));
  list.push_back(Command(Head(YnkEraser, 0, 30), {}));
  const QImage img = Render(list, 40, 20);
  EXPECT_TRUE(PixelNear(img, 2, 10, 0));
  EXPECT_TRUE(PixelNear(img, 38, 10, 0));
  EXPECT_TRUE(PixelNear(img, 20, 10, kRed));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(EraseByMask, ScalesEveryByteByTheMask) {
  struct Case {
    const char* name;
    uint32_t pixel;
    uint32_t maskGrey;
    uint32_t expected;
  };
  const Case cases[] = {
      {"under the trail", 0xFFFF0000, 0x00, 0x00000000},
      {"outside the trail", 0xFFFF8040, 0xFF, 0xFFFF8040},
      {"half edge", 0xFFFF0000, 0x80, 0x80800000},
      // A bitwise AND would leave 0x007F0000 here: colour without alpha.
      {"edge on a translucent pixel", 0x807F0000, 0x7F, 0x403F0000},
  };
  for (const Case& c : cases) {
    QImage pen = ynktest::Blank(3, 1, c.pixel);
    QImage marker = ynktest::Blank(3, 1, c.pixel);
    QImage mask = ynktest::Blank(3, 1, 0xFF000000 | c.maskGrey * 0x010101u);
    EraseByMask(mask, pen, marker, {1, 0, 1, 0});  // only the middle pixel
    EXPECT_EQ(Px(pen, 1, 0), c.expected) << c.name;
    EXPECT_EQ(Px(marker, 1, 0), c.expected) << c.name;
    EXPECT_EQ(Px(pen, 0, 0), c.pixel) << c.name;
    EXPECT_EQ(Px(pen, 2, 0), c.pixel) << c.name;
  }
  // An area beyond the layers touches only what lies inside them.
  QImage pen = ynktest::Blank(3, 2, kRed);
  QImage marker = ynktest::Blank(3, 2, kRed);
  const QImage mask = ynktest::Blank(3, 2, 0xFF000000);
  EraseByMask(mask, pen, marker, {-50.7f, -3, 1e6f, 0.9f});
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(Px(pen, x, 0), 0u);
    EXPECT_EQ(Px(pen, x, 1), kRed);
  }
}

TEST(ExecuteBitmap, RainbowSegmentsCycleColours) {
  TPolygon pts;
  for (int i = 0; i < 9; ++i) pts.push_back({10.0f + 20.0f * i, 20});
  TYnkCommandList list;
  list.push_back(Command(Head(YnkRbPen, kBlue, 6, TStrokeCap::Flat, TStrokeDash::Dot), pts));
  const QImage img = Render(list, 190, 40);
  const uint32_t expected[8] = {0xFFFF00FF, 0xFFFF0000, 0xFFFF6600, 0xFFFFFF00,
                                0xFF00FF00, 0xFF0000FF, 0xFF6666CC, 0xFFFF00FF};
  for (int k = 0; k < 8; ++k) {
    EXPECT_TRUE(PixelNear(img, 20 + 20 * k, 20, expected[k])) << "segment " << k;
    EXPECT_TRUE(PixelNear(img, 14 + 20 * k, 20, expected[k])) << "segment " << k;  // solid
  }
  ynktest::DumpIfFailed(img, "actual");
}

TEST(ExecuteBitmap, TooFewPointsDrawNothing) {
  struct Case {
    TYnkType kind;
    TPolygon points;
  };
  const Case cases[] = {
      {YnkRbPen, {{50, 50}}},   {YnkBrushPen, {{50, 50}}},   {YnkPen, {}},
      {YnkSArPen, {}},          {YnkBArMarker, {}},          {YnkLinePen, {{50, 50}}},
      {YnkRectPen, {{50, 50}}}, {YnkOvalMarker, {{50, 50}}},
  };
  for (const Case& c : cases) {
    TYnkCommandList list;
    list.push_back(Command(Head(c.kind, kRed, 10), c.points));
    EXPECT_TRUE(AllTransparent(Render(list))) << int{c.kind};
  }
}

TEST(ExecuteBitmap, DispatchCoversExactlyTheDrawingKinds) {
  for (int k = 0; k < YnkTypeCount; ++k) {
    const auto kind = static_cast<TYnkType>(k);
    TYnkCommandList list;
    list.push_back(Command(Head(kind, kRed, 4), {{10, 10}, {40, 40}, {60, 20}}));
    const TYnkLayer layer = CommandLayer(kind);
    const bool drawing = layer == TYnkLayer::Pen || layer == TYnkLayer::Marker;
    EXPECT_EQ(!AllTransparent(Render(list)), drawing) << "kind " << k;
    // The temporary renderer draws erasers as their trail as well.
    QImage temp = ynktest::Blank(100, 100);
    ExecuteBitmapTemp(list, Ar3x3Identity, temp);
    EXPECT_EQ(!AllTransparent(temp), drawing || layer == TYnkLayer::Eraser) << "kind " << k;
  }
  EXPECT_EQ(CommandLayer(YnkArc0Pen), TYnkLayer::None);  // arcs are recorded as polylines
  EXPECT_EQ(CommandLayer(YnkLSArMarker), TYnkLayer::Marker);
  EXPECT_EQ(CommandLayer(YnkOrderPen), TYnkLayer::Pen);
}

TEST(ExecuteBitmap, HiddenCommandsAreSkipped) {
  TYnkHead head = Head(YnkPen, kRed, 10);
  head.Display = false;
  TYnkCommandList list;
  list.push_back(Command(head, {{10, 50}, {90, 50}}));
  TYnkHead eraser = Head(YnkEraser, 0, 30);
  eraser.Display = false;
  list.push_back(Command(Head(YnkPen, kBlue, 10), {{50, 10}, {50, 90}}));
  list.push_back(Command(eraser, {{50, 0}, {50, 100}}));
  const QImage img = Render(list);
  EXPECT_TRUE(PixelNear(img, 20, 50, 0));
  EXPECT_TRUE(PixelNear(img, 50, 20, kBlue));
  QImage temp = ynktest::Blank(100, 100);
  ExecuteBitmapTemp(list, Ar3x3Identity, temp);
  EXPECT_TRUE(PixelNear(temp, 20, 50, 0));
  EXPECT_TRUE(PixelNear(temp, 50, 20, kBlue));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(ExecuteBitmapTemp, DrawsMovedCommandsOverTheImage) {
  TYnkCommandList list;
  list.push_back(Command(Head(YnkMarker, kYellow, 6, TStrokeCap::Flat), {{10, 20}, {50, 20}}));
  list.push_back(Command(Head(YnkEraser, 0, 6), {{10, 40}, {50, 40}}));
  QImage img = ynktest::Blank(100, 100, kGreen);
  ExecuteBitmapTemp(list, Ar3x3Translate(30, 0), img);
  EXPECT_TRUE(PixelNear(img, 60, 20, kYellow));  // no marker layer: opaque
  EXPECT_TRUE(PixelNear(img, 60, 40, 0xFFFFFFFF));
  EXPECT_TRUE(PixelNear(img, 20, 20, kGreen));  // the old place keeps what was there
  EXPECT_TRUE(PixelNear(img, 90, 90, kGreen));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(Arrow, AngleCases) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    TPointF tip;
    TPointF ref;
    float angle = 0;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, 0.0f},
      {{0, 0}, {0, -10}, 1.5707964f},  // reference above: pi/2 with y turned up
      {{0, 0}, {0, 10}, 4.712389f},
      {{5, 5}, {5, 5}, 4.712389f},  // no direction: as if the stroke came from below
      {{0, 0}, {-10, 0}, static_cast<float>(pi)},
      {{0, 0}, {10, 10}, static_cast<float>(std::atan(-1.0) + 2 * pi)},
      {{0, 0}, {-10, -10}, static_cast<float>(std::atan(-1.0) + pi)},
      {{0, 0}, {-10, 10}, static_cast<float>(std::atan(1.0) + pi)},
      {{0, 0}, {10, -10}, static_cast<float>(std::atan(1.0))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowAngle(c.tip, c.ref), c.angle) << c.ref.X << ", " << c.ref.Y;
  }
}

TEST(Arrow, BarbEnds) {
  struct Case {
    TPointF tip;
    TPointF ref;
    float width = 0;
    TPointF b1;
    TPointF b2;
  };
  const Case cases[] = {
      {{100, 0}, {0, 0}, 4, {83, 10}, {83, -10}},
      {{0, 0}, {100, 0}, 4, {17, -10}, {17, 10}},
      // A dot: barbs to the lower right and the lower left.
      {{50, 50}, {50, 50}, 4, {60, 67}, {40, 67}},
      {{50, 50}, {50, 60}, 2, {55, 59}, {45, 59}},
  };
  for (const Case& c : cases) {
    const auto ends = ArrowBarbEnds(c.tip, c.ref, c.width);
    EXPECT_EQ(ends[0], c.b1) << c.tip.X << ", " << c.tip.Y;
    EXPECT_EQ(ends[1], c.b2) << c.tip.X << ", " << c.tip.Y;
  }
}

TEST(Arrow, DrawnBarbsReachTheirEnds) {
  TYnkCommandList list;
  // Flat cap and a dash in the head: the shaft is round-capped and the barbs are solid.
  list.push_back(Command(Head(YnkLSArPen, kBlue, 4, TStrokeCap::Flat, TStrokeDash::Dash),
                         {{20, 50}, {120, 50}}));
  list.push_back(Command(Head(YnkBArPen, kRed, 2), {{20, 100}, {70, 100}, {120, 100}}));
  const QImage img = Render(list, 140, 130);
  EXPECT_TRUE(PixelNear(img, 103, 60, kBlue, 40));
  EXPECT_TRUE(PixelNear(img, 103, 40, kBlue, 40));
  EXPECT_TRUE(PixelNear(img, 112, 55, kBlue, 40));  // solid barb where a dash gap could be
  EXPECT_TRUE(PixelNear(img, 103, 68, 0));
  EXPECT_TRUE(PixelNear(img, 30, 60, 0));  // a line with an end arrow has no start barbs
  // Both ends of the double arrow: barbs 10 long towards the middle.
  EXPECT_TRUE(PixelNear(img, 24, 102, kRed, 60));  // midway along (20, 100)-(29, 105)
  EXPECT_TRUE(PixelNear(img, 24, 97, kRed, 60));
  EXPECT_TRUE(PixelNear(img, 115, 102, kRed, 60));  // midway along (120, 100)-(111, 105)
  EXPECT_TRUE(PixelNear(img, 115, 97, kRed, 60));
  EXPECT_TRUE(PixelNear(img, 24, 108, 0));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(Brush, WidthSteps) {
  struct Case {
    const char* name;
    float spacing;
    int segments;
    std::vector<int32_t> expected;  // r after each segment, shown from the first
  };
  std::vector<int32_t> thinning;
  for (int32_t r = 994; r > 10; r -= 30) thinning.push_back(r);
  thinning.push_back(10);
  thinning.push_back(10);
  const Case cases[] = {
      // Slow: the equal target steps down once, then climbs back; never below 994/1024.
      {"slow", 5, 4, {994, 1024, 994, 1024}},
      {"fast thins to the floor", 20, static_cast<int>(thinning.size()), thinning},
      {"just below the threshold", 9.99f, 2, {994, 1024}},
  };
  for (const Case& c : cases) {
    int32_t r = 1024;
    std::vector<int32_t> seen;
    for (int i = 0; i < c.segments; ++i) {
      const float w = BrushWidthStep({0, 0}, {c.spacing, 0}, 1024.0f, r);
      EXPECT_EQ(w, static_cast<float>(r)) << c.name;
      seen.push_back(r);
    }
    EXPECT_EQ(seen, c.expected) << c.name;
  }
  // Slowing down after thinning: the width grows back by the same step.
  int32_t r = 10;
  EXPECT_EQ(BrushWidthStep({0, 0}, {3, 4}, 8.0f, r), 40.0f / 1024.0f * 8.0f);
  EXPECT_EQ(r, 40);
}

// Rows y0 <= y < y1 of column x that are more than half covered.
int CoveredRows(const QImage& img, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) n += ynktest::A(Px(img, x, y)) > 128 ? 1 : 0;
  return n;
}

TEST(Brush, FastStrokeThins) {
  TPolygon fast;
  TPolygon slow;
  for (int i = 0; i <= 40; ++i) fast.push_back({10.0f + 20.0f * i, 30});
  for (int i = 0; i <= 160; ++i) slow.push_back({10.0f + 5.0f * i, 90});
  TYnkCommandList list;
  list.push_back(Command(Head(YnkBrushPen, kRed, 20, TStrokeCap::Flat), fast));
  list.push_back(Command(Head(YnkBrushPen, kBlue, 20, TStrokeCap::Flat), slow));
  const QImage img = Render(list, 830, 120);
  EXPECT_GE(CoveredRows(img, 20, 0, 60), 19);  // first fast segment: 994/1024 of 20
  EXPECT_LE(CoveredRows(img, 420, 0, 60), 9);  // segment 20: 394/1024 of 20
  EXPECT_GE(CoveredRows(img, 420, 0, 60), 7);
  EXPECT_LE(CoveredRows(img, 780, 0, 60), 1);  // segment 38: 10/1024 of 20
  for (int x : {20, 420, 780}) {
    EXPECT_GE(CoveredRows(img, x, 60, 120), 19) << x;  // the slow stroke keeps its width
  }
  ynktest::DumpIfFailed(img, "actual");
}

TEST(Order, ColourIndexStaysInTheTable) {
  struct Case {
    int32_t n;
    int index;
  };
  const Case cases[] = {{0, 0},  {1, 1},  {6, 6},       {7, 0},      {15, 1},
                        {-1, 6}, {-7, 0}, {INT_MIN, 5}, {INT_MAX, 1}};
  for (const Case& c : cases) EXPECT_EQ(OrderColorIndex(c.n), c.index) << c.n;
}

// Black and white pixels strictly inside the disc of radius `r` about (cx, cy).
std::pair<int, int> BadgeInk(const QImage& img, int cx, int cy, int r) {
  int black = 0;
  int white = 0;
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
      black += Near(Px(img, x, y), 0xFF000000, 60) ? 1 : 0;
      white += Near(Px(img, x, y), 0xFFFFFFFF, 20) ? 1 : 0;
    }
  }
  return {black, white};
}

TEST(Order, StrokeEndsInNumberedBadge) {
  TPolygon pts;
  for (int i = 0; i <= 16; ++i) pts.push_back({10.0f + 5.0f * i, 30});
  auto render = [&](int32_t n, float width, const TPolygon& points) {
    // The colour field is the user's colour; the number alone chooses the stroke's colour.
    TYnkHead head = Head(YnkOrderPen, kBlue, width);
    head.YnkOrder = n;
    TYnkCommandList list;
    list.push_back(Command(head, points));
    return Render(list, 120, 60);
  };
  const QImage three = render(3, 4, pts);
  EXPECT_TRUE(PixelNear(three, 40, 30, CycleColors[3], 4));  // the stroke in colour 3
  // Radius 8 at the end point (90, 30): a black ring, a white face, the digit in black.
  EXPECT_TRUE(PixelNear(three, 98, 30, 0xFF000000, 40));
  EXPECT_TRUE(PixelNear(three, 90, 22, 0xFF000000, 40));
  EXPECT_TRUE(PixelNear(three, 90, 40, 0));
  const auto [black, white] = BadgeInk(three, 90, 30, 5);
  EXPECT_GT(black, 5);
  EXPECT_GT(white, 5);
  // The number shows: another number gives other digit pixels.
  EXPECT_NE(render(8, 4, pts), three);
  // A single point: the badge alone, radius half the width when that is above 8.
  const QImage dot = render(1, 30, {{60, 30}});
  EXPECT_TRUE(PixelNear(dot, 74, 30, 0xFF000000, 60));
  EXPECT_TRUE(PixelNear(dot, 60 - 13, 30, 0xFFFFFFFF, 20));
  EXPECT_TRUE(PixelNear(dot, 78, 30, 0));
  ynktest::DumpIfFailed(three, "three");
  ynktest::DumpIfFailed(dot, "dot");
}

TEST(Order, NumberOutsideTheTableStillDrawsFromIt) {
  TYnkHead head = Head(YnkOrderMarker, kRed, 6);
  head.YnkOrder = static_cast<int32_t>(kRed);  // negative
  TYnkCommandList list;
  list.push_back(Command(head, {{10, 30}, {30, 30}, {50, 30}}));
  const QImage img = Render(list, 80, 60);
  const uint32_t expected =
      CycleColors[static_cast<size_t>(OrderColorIndex(static_cast<int32_t>(kRed)))];
  // Half opacity on the marker layer, premultiplied.
  auto halfOf = [&](int shift) { return (((expected >> shift) & 0xFFu) + 1) / 2 << shift; };
  const uint32_t half = 0x80000000u | halfOf(16) | halfOf(8) | halfOf(0);
  EXPECT_TRUE(PixelNear(img, 20, 30, half, 3));
  ynktest::DumpIfFailed(img, "actual");
}

TEST(Shapes, OutlinesWithoutFill) {
  TYnkCommandList list;
  // The rectangle is given from its bottom-right corner: not normalised, same outline.
  list.push_back(Command(Head(YnkRectPen, kRed, 4), {{90, 40}, {10, 10}}));
  list.push_back(Command(Head(YnkOvalPen, kBlue, 4), {{10, 50}, {90, 90}}));
  list.push_back(Command(Head(YnkLinePen, kGreen, 4), {{10, 95}, {90, 95}}));
  const QImage img = Render(list);
  EXPECT_TRUE(PixelNear(img, 50, 10, kRed));
  EXPECT_TRUE(PixelNear(img, 90, 25, kRed));
  EXPECT_TRUE(PixelNear(img, 50, 25, 0));
  EXPECT_TRUE(PixelNear(img, 90, 70, kBlue));
  EXPECT_TRUE(PixelNear(img, 50, 50, kBlue));
  EXPECT_TRUE(PixelNear(img, 50, 70, 0));
  EXPECT_TRUE(PixelNear(img, 12, 52, 0));  // the corner lies outside the ellipse
  EXPECT_TRUE(PixelNear(img, 50, 95, kGreen));
  ynktest::DumpIfFailed(img, "actual");
}

// ---- Dashes cut in our own code ----

std::vector<TPolygon> OneWalk(std::span<const TPointF> points, const std::vector<double>& pattern) {
  std::vector<TPolygon> pieces;
  TDashWalk walk = DashStart(pattern);
  DashPieces(points, pattern, walk, pieces);
  return pieces;
}

TEST(DashPieces, CutAStraightLineWhereThePatternSays) {
  const std::vector<double> pattern{16, 8};
  // The second segment ends exactly where a dash does; the last point lies inside a dash.
  const TPolygon line{{0, 0}, {30, 0}, {40, 0}, {100, 0}};
  const std::vector<TPolygon> expected{{{0, 0}, {16, 0}},
                                       {{24, 0}, {30, 0}, {40, 0}},
                                       {{48, 0}, {64, 0}},
                                       {{72, 0}, {88, 0}},
                                       {{96, 0}, {100, 0}}};
  EXPECT_EQ(OneWalk(line, pattern), expected);
  // Qt's pattern for a dashed pen, in widths: 4 on, 2 off.
  QPen pen(Qt::black, 3.0, Qt::DashLine);
  EXPECT_EQ(DashLengths(pen), (std::vector<double>{12, 6}));
  pen.setStyle(Qt::SolidLine);
  EXPECT_TRUE(DashLengths(pen).empty());
  pen.setStyle(Qt::DotLine);
  pen.setWidthF(0.5);  // a width below one counts as one
  EXPECT_EQ(DashLengths(pen), (std::vector<double>{1, 2}));
  // Points that are not numbers or lie far away end nothing and do not hang the walk.
  const float inf = std::numeric_limits<float>::infinity();
  const TPolygon odd{{0, 0}, {inf, 0}, {10, 0}, {std::nanf(""), 5}, {40, 0}};
  EXPECT_LE(OneWalk(odd, pattern).size(), 3u);
}

// A path drawn frame by frame is cut in parts; every part must give exactly the pieces of one
// walk over the points so far, and the pieces before the one Extend names stay as they were.
TEST(DashTrail, CutInPartsGivesThePiecesOfOneWalk) {
  std::vector<TPointF> star;
  for (int i = 0; i <= 90; ++i) {
    const double a = i * 4 * std::numbers::pi / 5 / 9;
    const double r = 90 - (i % 9) * 3.7;
    star.push_back(
        {static_cast<float>(200 + r * std::sin(a)), static_cast<float>(150 - r * std::cos(a))});
  }
  // 0.37 px apart, every point twice: many points inside a dash.
  std::vector<TPointF> steps(400);
  for (size_t i = 0; i < steps.size(); ++i) {
    const size_t pair = i / 2;
    const auto along = static_cast<float>(pair);
    steps[i] = {10 + along * 0.37f, 20 + static_cast<float>(i % 7) * 0.01f};
  }
  const std::vector<TPointF> boundaries{{0, 0},  {12, 0}, {18, 0}, {30, 0},
                                        {36, 0}, {36, 0}, {50, 7}};
  struct Case {
    const char* name;
    const std::vector<TPointF>* points;
    std::vector<double> pattern;
  };
  const Case cases[] = {
      {"star, dash", &star, {44, 22}},
      {"star, dash dot dot", &star, {44, 22, 11, 22, 11, 22}},
      {"short steps, dot", &steps, {3, 6}},
      {"segments ending on dash ends", &boundaries, {12, 6}},
  };
  for (const Case& c : cases) {
    const std::vector<TPointF>& points = *c.points;
    for (const size_t stride : {1, 2, 3, 7, 16}) {
      SCOPED_TRACE(std::string(c.name) + ", every " + std::to_string(stride));
      TDashTrail trail;
      trail.Reset(c.pattern);
      std::vector<TPolygon> before;
      for (size_t n = 1; n <= points.size();
           n = n == points.size() ? n + 1 : std::min(n + stride, points.size())) {
        const std::span<const TPointF> prefix(points.data(), n);
        const size_t changed = trail.Extend(prefix);
        ASSERT_TRUE(trail.Cuttable());
        ASSERT_EQ(trail.Pieces(), OneWalk(prefix, c.pattern)) << n << " points";
        ASSERT_LE(changed, before.size());
        for (size_t i = 0; i < changed; ++i) ASSERT_EQ(trail.Pieces()[i], before[i]) << i;
        before = trail.Pieces();
      }
    }
  }
}

// Qt's dasher and ours cut the same pieces: a dashed stroke looks as it did when Qt cut it,
// but for the last bits of the cut points.
TEST(DashedStroke, DrawsTheDashesQtWouldDraw) {
  std::vector<TPointF> wave;
  for (int i = 0; i <= 60; ++i)
    wave.push_back(
        {static_cast<float>(10 + i * 4.7), static_cast<float>(60 + 35 * std::sin(i * 0.21))});
  for (const TStrokeDash dash : {TStrokeDash::Dash, TStrokeDash::Dot, TStrokeDash::DashDot}) {
    for (const TStrokeCap cap : {TStrokeCap::Round, TStrokeCap::Flat}) {
      SCOPED_TRACE(static_cast<int>(dash) * 10 + static_cast<int>(cap));
      const TYnkHead head = Head(YnkPen, kBlue, 5, cap, dash);
      // Over white: the edges' faintest pixels then compare by what they show.
      QImage ours = ynktest::Blank(310, 120, 0xFFFFFFFF);
      QImage qts = ynktest::Blank(310, 120, 0xFFFFFFFF);
      {
        QPainter p(&ours);
        p.setRenderHint(QPainter::Antialiasing);
        DrawStroke(p, head, wave);
      }
      {
        QPainter p(&qts);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path(QPointF(wave[0].X, wave[0].Y));
        for (const TPointF& q : wave) path.lineTo(q.X, q.Y);
        p.strokePath(path, QPen(QColor::fromRgba(kBlue), 5, ToQtPenStyle(dash), ToQtCapStyle(cap),
                                Qt::RoundJoin));
      }
      EXPECT_TRUE(ynktest::ImagesNear(ours, qts, 2, QStringLiteral("dashes")));
      EXPECT_TRUE(PixelNear(ours, 10, 60, kBlue, 40));  // the first dash is there
    }
  }
}

TEST(PathStroke, SinglePointIsADotWithRoundCaps) {
  QImage img = ynktest::Blank(40, 40);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawStroke(p, Head(YnkPen, kRed, 10), {{20, 20}});
    DrawStroke(p, Head(YnkPen, kRed, 0), {});  // nothing
  }
  EXPECT_TRUE(PixelNear(img, 20, 20, kRed));
  EXPECT_TRUE(PixelNear(img, 23, 20, kRed));
  EXPECT_TRUE(PixelNear(img, 27, 20, 0));
  // The opacity argument multiplies the painter's.
  QImage half = ynktest::Blank(40, 40);
  {
    QPainter p(&half);
    p.setPen(QPen(QColor::fromRgba(kRed), 10));
    p.setOpacity(0.5);
    PathStroke(p, {{5, 20}, {35, 20}}, 0.5f);
    EXPECT_EQ(p.opacity(), 0.5);
  }
  EXPECT_TRUE(PixelNear(half, 20, 20, 0x40400000, 2));
  ynktest::DumpIfFailed(img, "dot");
}

}  // namespace

// The row blends stand in for QPainter's source-over on the view's and layers' hot paths: they
// must give its pixels exactly, for every alpha, at the painter's opacities, over rows whose
// length leaves a tail after the four-pixel steps.
TEST(Blend, RowsMatchThePaintersSourceOver) {
  std::mt19937 random(7);
  const auto image = [&](int AWidth) {
    QImage img(AWidth, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        // Mostly the extremes a layer holds (transparent, opaque), the rest anything valid;
        // every third run of eight pixels wholly transparent, as most of a layer is.
        const uint32_t pick = (x / 8) % 3 == 0 ? 0 : random() % 4;
        const uint32_t a = pick == 0 ? 0 : (pick == 1 ? 255 : random() % 256);
        const auto channel = [&] { return a == 0 ? 0u : random() % (a + 1); };
        const uint32_t r = channel();
        const uint32_t g = channel();
        const uint32_t b = channel();
        reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = a << 24 | r << 16 | g << 8 | b;
      }
    }
    return img;
  };
  for (const int width : {1, 3, 4, 37, 256}) {
    for (const float opacity : {1.0f, MarkerOpacity, 0.3f, 0.7f, 0.85f, 0.0f}) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", opacity " << opacity);
      const QImage base = image(width);
      const QImage top = image(width);
      QImage expected = base.copy();
      {
        QPainter canvas(&expected);
        canvas.setOpacity(opacity);
        canvas.drawImage(0, 0, top);
      }
      // In place (the view's rows) and into another image (a layer over the background).
      for (const bool inPlace : {true, false}) {
        QImage actual = base.copy();
        if (!inPlace) actual.fill(0xdeadbeef);
        for (int y = 0; y < actual.height(); ++y) {
          auto* out = reinterpret_cast<uint32_t*>(actual.scanLine(y));
          const auto* under =
              inPlace ? out : reinterpret_cast<const uint32_t*>(base.constScanLine(y));
          const auto* over = reinterpret_cast<const uint32_t*>(top.constScanLine(y));
          if (opacity == 1.0f)
            blend::RowOver(out, under, over, static_cast<size_t>(width));
          else
            blend::RowOverAlpha(out, under, over, blend::ConstAlpha(opacity),
                                static_cast<size_t>(width));
        }
        EXPECT_EQ(actual, expected) << (inPlace ? "in place" : "into another image");
      }
    }
  }
}

// Over opaque black, as the bands are: the colours stay and the alpha fills up.
TEST(Blend, RowOverBlackIsThePaintersResult) {
  QImage row(64, 1, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < row.width(); ++x) {
    const auto a = static_cast<uint32_t>(x * 4 + 3);
    reinterpret_cast<uint32_t*>(row.scanLine(0))[x] = a << 24 | (a / 2) << 16 | (a / 3) << 8 | a;
  }
  QImage expected(row.size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::black);
  QPainter(&expected).drawImage(0, 0, row);
  QImage actual(row.size(), QImage::Format_ARGB32_Premultiplied);
  blend::RowOverBlack(reinterpret_cast<uint32_t*>(actual.scanLine(0)),
                      reinterpret_cast<const uint32_t*>(row.constScanLine(0)), 64);
  EXPECT_EQ(actual, expected);
}

// The selection's picture comes from layers over its ink only: pixel for pixel the plain
// replay's, with strokes leaving the image, erasers, markers over pens and a hidden one.
TEST(ExecuteBitmapInked, GivesThePlainReplaysPixels) {
  TYnkCommandList list;
  list.push_back(Command(Head(YnkPen, kRed, 9), {{130, 40}, {190, 52}, {230, 44}}));
  list.push_back(Command(Head(YnkMarker, kYellow, 14, TStrokeCap::Flat), {{120, 50}, {200, 60}}));
  list.push_back(Command(Head(YnkEraser, 0xFFFFFFFF, 12), {{160, 20}, {165, 90}}));
  list.push_back(Command(Head(YnkPen, kBlue, 5), {{140, 80}, {180, 70}}));
  list.push_back(Command(Head(YnkMarker, kGreen, 30), {{-20, 5}, {30, -10}}));
  TYnkCommandList hidden;
  hidden.push_back(Command(Head(YnkPen, kGreen, 40), {{5, 5}, {95, 95}}));
  hidden.back()->YnkHead.Display = false;
  for (const TYnkCommandList* l : {&list, &hidden}) {
    QImage plain = ynktest::Blank(220, 120, 0xFF123456);
    QImage inked = ynktest::Blank(220, 120, 0xFF654321);
    ExecuteBitmap(*l, plain);
    ExecuteBitmapInked(*l, inked);
    EXPECT_EQ(inked, plain);
    if (inked != plain) ynktest::DumpIfFailed(inked, "inked");
  }
}
