// The dashed selection outlines: thickness by zoom, white under black dashes, the open lasso.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>

#include "ModelTestUtil.h"
#include "render/Marquee.h"

namespace {

TEST(Marquee, Thickness) {
  struct Case {
    float zoom;
    float thickness;
  };
  const Case cases[] = {{0.5f, 2.0f}, {0.25f, 4.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {8.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(MarqueeThickness(c.zoom), c.thickness) << c.zoom;
}

constexpr uint32_t kGreen = 0xFF00FF00;

bool IsGrey(uint32_t px) {
  return std::abs(ynktest::R(px) - ynktest::G(px)) <= 2 &&
         std::abs(ynktest::G(px) - ynktest::B(px)) <= 2;
}

TEST(Marquee, WhiteUnderBlackDashes) {
  QImage img = ynktest::Blank(60, 60, kGreen);
  {
    QPainter p(&img);
    DrawSelectRect(p, {10.5f, 10.5f, 50.5f, 50.5f}, 1.0f);
  }
  // Along the top edge the background is covered everywhere, by black dashes and white gaps.
  int white = 0;
  int black = 0;
  for (int x = 12; x < 49; ++x) {
    const uint32_t px = ynktest::Px(img, x, 10);
    EXPECT_TRUE(IsGrey(px)) << x;
    if (ynktest::Near(px, 0xFFFFFFFF, 8)) ++white;
    if (ynktest::Near(px, 0xFF000000, 8)) ++black;
  }
  EXPECT_GT(white, 5);
  EXPECT_GT(black, 5);
  EXPECT_TRUE(ynktest::PixelNear(img, 30, 30, kGreen));
  EXPECT_TRUE(ynktest::PixelNear(img, 30, 12, kGreen));
  ynktest::DumpIfFailed(img, "marquee");
}

TEST(Marquee, LassoOutlineIsOpenAndScalesWithZoom) {
  QImage img = ynktest::Blank(60, 60, kGreen);
  {
    QPainter p(&img);
    DrawSelectLasso(p, {{10, 10}, {50, 10}, {50, 50}}, 0.5f);  // 2 image pixels thick
  }
  for (int x = 12; x < 48; ++x) {
    EXPECT_TRUE(IsGrey(ynktest::Px(img, x, 9))) << x;
    EXPECT_TRUE(IsGrey(ynktest::Px(img, x, 10))) << x;
  }
  EXPECT_TRUE(ynktest::PixelNear(img, 30, 12, kGreen));
  EXPECT_TRUE(ynktest::PixelNear(img, 30, 7, kGreen));
  // The closing edge from (50, 50) back to (10, 10) is not drawn.
  EXPECT_TRUE(ynktest::PixelNear(img, 30, 30, kGreen));
  ynktest::DumpIfFailed(img, "lasso");
}

}  // namespace
