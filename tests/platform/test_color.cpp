// Colour helpers: whole-number HSL with truncation, and the complement.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ColorHsl.h"

namespace {

TEST(ColorHsl, ToHslAndComplement) {
  struct Case {
    uint32_t color;
    int32_t h, s, l;
    uint32_t complement;
  };
  const Case cases[] = {
      {0xFFFF0000, 0, 100, 50, 0xFF00FFFF},
      {0xFF00FF00, 120, 100, 50, 0xFFFF00FF},
      {0xFF0000FF, 240, 100, 50, 0xFFFFFF00},
      // Greys: no hue, no saturation; lightness and channels truncate on the way back.
      {0xFFFFFFFF, 0, 0, 100, 0xFFFFFFFF},
      {0xFF000000, 0, 0, 0, 0xFF000000},
      {0xFF808080, 0, 0, 50, 0xFF7F7F7F},
      // Alpha is ignored on the way in; the complement is opaque.
      {0x00FF0000, 0, 100, 50, 0xFF00FFFF},
      {0x80000000, 0, 0, 0, 0xFF000000},
      // Red largest with blue above green: a negative angle turned into 0..359.
      {0xFFFF0080, 329, 100, 50, 0xFF00FF7B},
  };
  for (const Case& c : cases) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(c.color));
    SCOPED_TRACE(name);
    int32_t h = -1;
    int32_t s = -1;
    int32_t l = -1;
    ColorToHSL(c.color, h, s, l);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(ComplementColor(c.color), c.complement);
  }
}

TEST(ColorHsl, FromHslIncludingOutOfRangeInput) {
  struct Case {
    int32_t h, s, l;
    uint32_t color;
  };
  const Case cases[] = {
      {0, 100, 50, 0xFFFF0000},
      {120, 100, 25, 0xFF007F00},
      {60, 100, 50, 0xFFFFFF00},
      {200, 0, 50, 0xFF7F7F7F},  // no saturation: grey whatever the hue
      // A hue outside 0..359 zeroes the channels whose shifted angle falls outside.
      {400, 100, 50, 0xFFFF0000},
      {-30, 100, 50, 0xFFFF007F},
      {-2147483647 - 1, 100, 50, 0xFF000000},
      {2147483647, 100, 50, 0xFF000000},
      // Saturation or lightness beyond 0..100: channels clamp instead of wrapping.
      {0, 200, 50, 0xFFFF0000},
      {0, 0, 150, 0xFFFFFFFF},
      {0, 0, -20, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
    EXPECT_EQ(HSLToColor(c.h, c.s, c.l), c.color);
  }
}

TEST(ColorHsl, ComplementKeepsItsPlaceOnTheWheel) {
  // Every hue step of a saturated colour: the complement is 180 degrees away and opaque.
  for (int32_t h = 0; h < 360; h += 7) {
    const uint32_t c = HSLToColor(h, 100, 50);
    int32_t ch = 0;
    int32_t cs = 0;
    int32_t cl = 0;
    int32_t oh = 0;
    int32_t os = 0;
    int32_t ol = 0;
    ColorToHSL(c, oh, os, ol);
    const uint32_t comp = ComplementColor(c & 0x00FFFFFFU);
    EXPECT_EQ(comp >> 24, 0xFFU);
    ColorToHSL(comp, ch, cs, cl);
    const int32_t diff = ((ch - oh) % 360 + 360) % 360;
    EXPECT_NEAR(diff, 180, 2) << "hue " << h;
  }
}

}  // namespace
