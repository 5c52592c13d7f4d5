// The real ynkora-desktop at a device pixel ratio (QT_SCALE_FACTOR, on monitors the ratio times
// 1920 x 1080; 1 without it): the toolbar and the ink are sized in interface units and drawn at
// device pixels, so the screen shows the same drawing as at ratio 1, the ratio times as large
// and as sharp.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "E2E.h"
#include "support/Wait.h"

namespace {

using ynktest::WaitUntil;

// The default pen's width, in interface units (the settings' DefaultPenWidth).
constexpr double DefaultPenWidth = 3.0;
// The toolbar's buttons, in interface units.
constexpr int ButtonSize = 30;

double Ratio() {
  const double r = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
  return r > 0 ? r : 1.0;
}

// How far APixel lies from ABackground towards AInk, 0 to 1, by the channel that differs most.
double Coverage(QRgb APixel, QRgb ABackground, QRgb AInk) {
  double best = 0;
  double full = 0;
  for (int shift : {0, 8, 16}) {
    const int bg = static_cast<int>((ABackground >> shift) & 0xFF);
    const int ink = static_cast<int>((AInk >> shift) & 0xFF);
    if (std::abs(ink - bg) <= full) continue;
    full = std::abs(ink - bg);
    best = (static_cast<int>((APixel >> shift) & 0xFF) - bg) / static_cast<double>(ink - bg);
  }
  return std::clamp(best, 0.0, 1.0);
}

}  // namespace

class E2EScale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E.Ok()) << "no X display";
    M = TestMonitors().back();
    ASSERT_EQ(M.width(), qRound(1920 * K)) << "the monitor is not the ratio times 1920 wide";
  }
  void TearDown() override {
    if (HasFailure()) {
      E.DumpScreen();
      fprintf(stderr, "program output:\n%s\n", qPrintable(E.Output()));
    }
    E.Stop();
  }
  // A point given in interface units, on the screen.
  QPoint At(double AX, double AY) const {
    return M.topLeft() + QPoint(qRound(AX * K), qRound(AY * K));
  }

  const double K = Ratio();
  QRect M;
  TE2E E;
};

TEST_F(E2EScale, ToolbarAndDefaultPenFollowTheRatio) {
  ASSERT_TRUE(E.Start(QStringLiteral(
      "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n")));
  ASSERT_NE(E.WaitOverlay(M), 0u) << "the overlay did not cover the monitor";
  // In cursor mode only the toolbar takes the pointer: its buttons are the ratio times 30
  // device pixels high, in the right top corner.
  std::vector<QRect> bar;
  ASSERT_TRUE(WaitUntil([&] {
    bar = E.InputRects();
    return !bar.empty() && !E.InputWhole();
  })) << "no click-through input shape";
  QRect toolbar;
  for (const QRect& r : bar) toolbar |= r;
  EXPECT_EQ(toolbar.height(), qRound(ButtonSize * K));
  EXPECT_EQ(toolbar.top(), M.top());
  EXPECT_EQ(toolbar.right(), M.right());
  EXPECT_EQ(toolbar.width() % qRound(ButtonSize * K), 0) << toolbar.width();

  ASSERT_EQ(E.Run({QStringLiteral("--pen")}).ExitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "not in pen mode";
  ASSERT_TRUE(E.SyncProgram());
  const QPoint from = At(600, 500);
  const QPoint to = At(1000, 500);
  const QPoint probe = At(800, 500);
  const int reach = qRound(20 * K);
  const QRect column(probe.x(), probe.y() - reach, 1, 2 * reach + 1);
  const QImage before = E.Grab(column);
  const QRgb background = before.pixel(0, 0);
  E.Drag({from, to});
  ASSERT_TRUE(E.SyncProgram());
  QImage after;
  ASSERT_TRUE(WaitUntil([&] {
    after = E.Grab(column);
    return after.pixel(0, reach) != before.pixel(0, reach);
  })) << "no ink where the pointer went";

  // The ink's colour is that of the pixel farthest from the background (a line three units
  // wide covers whole pixels in its middle at every ratio).
  QRgb ink = background;
  double farthest = -1;
  for (int y = 0; y < after.height(); ++y) {
    const QRgb p = after.pixel(0, y);
    const double d = std::abs(qRed(p) - qRed(background)) +
                     std::abs(qGreen(p) - qGreen(background)) +
                     std::abs(qBlue(p) - qBlue(background));
    if (d > farthest) {
      farthest = d;
      ink = p;
    }
  }
  double thickness = 0;
  double centre = 0;
  int partial = 0;
  for (int y = 0; y < after.height(); ++y) {
    const double c = Coverage(after.pixel(0, y), background, ink);
    thickness += c;
    centre += c * (y + 0.5);
    if (c > 0.1 && c < 0.9) ++partial;
  }
  ASSERT_GT(thickness, 0);
  centre /= thickness;
  // As thick as the default pen's width times the ratio: twice as thick at 2 as at 1.
  EXPECT_NEAR(thickness, DefaultPenWidth * K, 0.45) << "ratio " << K;
  // Where the pointer went, to the device pixel.
  EXPECT_NEAR(centre, reach, 0.6);
  // Drawn at device pixels: each anti-aliased edge is at most one pixel wide, as at ratio 1
  // (a view enlarged by the ratio would smear it over as many pixels as the ratio).
  EXPECT_LE(partial, 2) << "ratio " << K;
}
