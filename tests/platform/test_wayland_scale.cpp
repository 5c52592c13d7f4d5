// The native overlay's sizes at a compositor's scale: the buffer of a surface at a fractional
// scale (in 120ths), the monitors' device rectangles and the logical input region that covers
// device pixels, at the scales desktops offer, on output sizes whose products fall between
// pixels and on the half.
#include <gtest/gtest.h>

#include <QRect>
#include <QSize>
#include <cmath>

#include "platform/WaylandScale.h"

namespace {

struct TBufferCase {
  QSize Logical;
  int Scale120 = 0;
  QSize Buffer;
};

// Logical sizes as a compositor configures a surface covering an output: the output's device
// size divided by the scale, rounded down (1366x768 at 1.25 is 1092x614 logical).
TEST(WaylandScale, BufferIsTheSurfaceSizeTimesTheScaleRoundedHalfAwayFromZero) {
  const TBufferCase cases[] = {
      {{1280, 720}, 120, {1280, 720}},   // integer scale 1
      {{640, 360}, 240, {1280, 720}},    // integer scale 2
      {{1092, 614}, 150, {1365, 768}},   // 1366x768 at 1.25: 1365 exact, 767.5 up
      {{1093, 615}, 150, {1366, 769}},   // 1366.25 down, 768.75 up
      {{911, 511}, 180, {1367, 767}},    // 1366.5 and 766.5 on the half: away from zero
      {{1707, 960}, 180, {2561, 1440}},  // 2560x1440 at 1.5: 2560.5 up
      {{1097, 617}, 210, {1920, 1080}},  // 1.75: 1919.75 and 1079.75 up
      {{990, 3}, 122, {1007, 3}},        // 1006.5, where 990 * (122 / 120.0) is 1006.4999...
      {{1, 1}, 1, {0, 0}},               // below half a pixel
      {{0, 0}, 150, {0, 0}},
  };
  for (const TBufferCase& c : cases) {
    const QSize got = WlBufferSize(c.Logical, c.Scale120);
    EXPECT_EQ(got, c.Buffer) << c.Logical.width() << "x" << c.Logical.height() << " at "
                             << c.Scale120 << "/120";
    // Never more than half a pixel from the exact product: the buffer covers the surface as
    // the compositor scales it.
    for (const auto& [logical, device] :
         {std::pair{c.Logical.width(), got.width()}, {c.Logical.height(), got.height()}}) {
      EXPECT_LE(std::abs(device * 120.0 - logical * double(c.Scale120)), 60.0)
          << logical << " at " << c.Scale120;
    }
  }
  // No scale yet counts as 1.
  EXPECT_EQ(WlBufferSize(QSize(1280, 720), 0), QSize(1280, 720));
}

TEST(WaylandScale, MonitorDeviceRectIsItsPlaceScaledAndItsSurfaceBuffer) {
  // The second of two outputs of 1366x768 at 1.5, beside the first at x = 910 logical.
  EXPECT_EQ(WlDeviceRect(QRect(910, 0, 911, 512), 180), QRect(1365, 0, 1367, 768));
  EXPECT_EQ(WlDeviceRect(QRect(0, 0, 640, 360), 240), QRect(0, 0, 1280, 720));
  EXPECT_EQ(WlDeviceRect(QRect(-640, 0, 640, 360), 240), QRect(-1280, 0, 1280, 720));
}

TEST(WaylandScale, LogicalCoverHoldsEveryDevicePixel) {
  struct TCase {
    QRect Device;
    int Scale120 = 0;
    QRect Logical;
  };
  const TCase cases[] = {
      {{0, 0, 1280, 720}, 120, {0, 0, 1280, 720}},
      {{1, 1, 1, 1}, 240, {0, 0, 1, 1}},  // half a logical pixel: the whole one
      {{2, 2, 2, 2}, 240, {1, 1, 1, 1}},  // one exactly
      {{1, 1, 2, 2}, 240, {0, 0, 2, 2}},  // straddling two
      {{5, 0, 5, 1}, 150, {4, 0, 4, 1}},  // 1.25: device 5..9 lies in logical 4..7
      {{0, 0, 1366, 768}, 180, {0, 0, 911, 512}},
      {{-3, -3, 3, 3}, 180, {-2, -2, 2, 2}},  // left of the output: floor and ceiling
      {{0, 0, 0, 0}, 150, {}},
  };
  for (const TCase& c : cases) {
    const QRect got = WlLogicalCover(c.Device, c.Scale120);
    EXPECT_EQ(got, c.Logical) << c.Device.x() << "," << c.Device.y() << " " << c.Device.width()
                              << "x" << c.Device.height() << " at " << c.Scale120;
    if (c.Device.isEmpty()) continue;
    // Covering: each device edge lies within the logical rectangle once scaled back.
    EXPECT_LE(got.left() * c.Scale120, c.Device.left() * 120);
    EXPECT_GE((got.right() + 1) * c.Scale120, (c.Device.right() + 1) * 120);
    EXPECT_LE(got.top() * c.Scale120, c.Device.top() * 120);
    EXPECT_GE((got.bottom() + 1) * c.Scale120, (c.Device.bottom() + 1) * 120);
  }
}

}  // namespace
