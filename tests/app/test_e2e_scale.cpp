// The real ynkora-desktop at a device pixel ratio (QT_SCALE_FACTOR, on monitors the ratio times
// 1920 x 1080; 1 without it): the toolbar and the ink are sized in interface units and drawn at
// device pixels, so the screen shows the same drawing as at ratio 1, the ratio times as large
// and as sharp.
#include <gtest/gtest.h>

#include <QProcess>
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

// A horizontal stroke's cross-section on the screen.
struct TInk {
  double Thickness = 0;  // the coverage summed over the column: the width in device pixels
  double Centre = 0;     // coverage-weighted, in device pixels from the column's top
  int Partial = 0;       // pixels neither background nor ink: the anti-aliased edges
};

class E2EScale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E.Ok()) << "no X display";
    M = TestMonitors().back();
  }
  void TearDown() override {
    if (HasFailure()) {
      E.DumpScreen();
      fprintf(stderr, "program output:\n%s\n", qPrintable(E.Output()));
    }
    E.Stop();
  }
  // A point given in interface units of a monitor AMonitor at ratio ARatio, on the screen.
  static QPoint At(const QRect& AMonitor, double ARatio, double AX, double AY) {
    return AMonitor.topLeft() + QPoint(qRound(AX * ARatio), qRound(AY * ARatio));
  }
  // The toolbar as the overlay's input shape has it in cursor mode.
  QRect Toolbar() {
    std::vector<QRect> bar;
    // One reading of the shape: a second one could see the program's first shape while the
    // first still had the whole window the overlay takes input over before it sets one.
    EXPECT_TRUE(WaitUntil([&] {
      bar = E.InputRects();
      return !bar.empty() && !(bar.size() == 1 && bar[0] == E.OverlayRect());
    })) << "no click-through input shape";
    QRect toolbar;
    for (const QRect& r : bar) toolbar |= r;
    return toolbar;
  }
  // Draws a stroke with the pen mode's pen from 600 to 1000 interface units across at AY
  // down on AMonitor at ARatio and measures its cross-section at 800.
  TInk StrokeDrawn(const QRect& AMonitor, double ARatio, double AY = 500) {
    TInk out;
    const QPoint probe = At(AMonitor, ARatio, 800, AY);
    const int reach = qRound(20 * ARatio);
    const QRect column(probe.x(), probe.y() - reach, 1, 2 * reach + 1);
    const QImage before = E.Grab(column);
    const QRgb background = before.pixel(0, 0);
    E.Drag({At(AMonitor, ARatio, 600, AY), At(AMonitor, ARatio, 1000, AY)});
    EXPECT_TRUE(E.SyncProgram());
    QImage after;
    EXPECT_TRUE(WaitUntil([&] {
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
    for (int y = 0; y < after.height(); ++y) {
      const double c = Coverage(after.pixel(0, y), background, ink);
      out.Thickness += c;
      out.Centre += c * (y + 0.5);
      if (c > 0.1 && c < 0.9) ++out.Partial;
    }
    if (out.Thickness > 0) out.Centre = out.Centre / out.Thickness - reach;
    return out;
  }
  void PenMode() {
    ASSERT_EQ(E.Run({QStringLiteral("--pen")}).ExitCode, 0);
    ASSERT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "not in pen mode";
    ASSERT_TRUE(E.SyncProgram());
  }

  const double K = Ratio();
  QRect M;
  TE2E E;
};

TEST_F(E2EScale, ToolbarAndDefaultPenFollowTheRatio) {
  if (TestMonitors().size() != 1) GTEST_SKIP() << "the one-monitor server";
  ASSERT_EQ(M.width(), qRound(1920 * K)) << "the monitor is not the ratio times 1920 wide";
  ASSERT_TRUE(E.Start(QStringLiteral(
      "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n")));
  ASSERT_NE(E.WaitOverlay(M), 0u) << "the overlay did not cover the monitor";
  // In cursor mode only the toolbar takes the pointer: its buttons are the ratio times 30
  // device pixels high, in the right top corner.
  const QRect toolbar = Toolbar();
  EXPECT_EQ(toolbar.height(), qRound(ButtonSize * K));
  EXPECT_EQ(toolbar.top(), M.top());
  EXPECT_EQ(toolbar.right(), M.right());
  EXPECT_EQ(toolbar.width() % qRound(ButtonSize * K), 0) << toolbar.width();

  PenMode();
  const TInk ink = StrokeDrawn(M, K);
  // As thick as the default pen's width times the ratio: twice as thick at 2 as at 1.
  EXPECT_NEAR(ink.Thickness, DefaultPenWidth * K, 0.45) << "ratio " << K;
  // Where the pointer went, to the device pixel.
  EXPECT_NEAR(ink.Centre, 0, 0.6);
  // Drawn at device pixels: each anti-aliased edge is at most one pixel wide, as at ratio 1
  // (a view enlarged by the ratio would smear it over as many pixels as the ratio).
  EXPECT_LE(ink.Partial, 2) << "ratio " << K;
}

// Monitors of different ratios (QT_SCREEN_SCALE_FACTORS): the overlay takes its capture
// monitor's, and that of the monitor it moves to when its own goes away.
TEST_F(E2EScale, TheOverlayTakesItsMonitorsRatioAndFollowsIt) {
  const std::vector<QRect> monitors = TestMonitors();
  if (monitors.size() != 2 || K != 1.0) GTEST_SKIP() << "the two-monitor server at ratio 1";
  qputenv("QT_SCREEN_SCALE_FACTORS", "A=1;B=2");
  ASSERT_TRUE(E.Start(QStringLiteral(
      "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=1\nModeKey=1\n")));
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  ASSERT_NE(E.WaitOverlay(monitors[1]), 0u) << "the overlay did not cover monitor B";
  EXPECT_EQ(Toolbar().height(), 2 * ButtonSize);
  PenMode();
  EXPECT_NEAR(StrokeDrawn(monitors[1], 2).Thickness, DefaultPenWidth * 2, 0.45);

  ASSERT_EQ(QProcess::execute(QStringLiteral("xrandr"),
                              {QStringLiteral("--delmonitor"), QStringLiteral("B")}),
            0);
  EXPECT_TRUE(WaitUntil([&] { return E.OverlayRect() == monitors[0]; }))
      << "the overlay did not move to the monitor that is left";
  ASSERT_TRUE(E.SyncProgram());
  // Below the notice that says so, in the middle of the monitor.
  const TInk there = StrokeDrawn(monitors[0], 1, 900);
  EXPECT_NEAR(there.Thickness, DefaultPenWidth, 0.45);
  EXPECT_LE(there.Partial, 2);
  // The server is shared by this program's tests: monitor B back as it was.
  QProcess::execute(QStringLiteral("xrandr"),
                    {QStringLiteral("--setmonitor"), QStringLiteral("B"),
                     QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")});
}
