// What every end-to-end test of the program shares: the driver (E), the capture monitor the
// program runs on (the last of the test server's), the desktop's colour, a start that waits
// for cursor mode, and what a failed test leaves behind (the screen, the program's output).
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "E2E.h"
#include "app/WatchTimer.h"
#include "support/Pixels.h"
#include "support/Wait.h"

// The program's watch timer: a tick keeps the overlay on top and, without key transitions,
// samples the mode key.
inline constexpr int WatchPeriodMs = TimerDtpInterval;

class TE2EFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E.Ok()) << "no X display";
    Monitors = TestMonitors();
    MonitorIndex = static_cast<int>(Monitors.size()) - 1;
    M = Monitors.back();
    // The compositor paints the desktop's background a moment after the server starts.
    ynktest::WaitUntil(
        [&] { return (E.Pixel(At(960, 540).x(), At(960, 540).y()) & 0xFFFFFF) != 0; }, 5000);
    Background = E.Pixel(At(960, 540).x(), At(960, 540).y());
  }
  void TearDown() override {
    if (HasFailure()) {
      E.DumpScreen();
      fprintf(stderr, "program output:\n%s\n", qPrintable(E.Output()));
    }
    E.Stop();
  }

  // A point of the capture monitor.
  QPoint At(int AX, int AY) const { return M.topLeft() + QPoint(AX, AY); }
  // Starts the program (without the splash) with AIni and AArgs and waits for its overlay on
  // the capture monitor with an input shape: the click-through one of cursor mode unless
  // AInCursorMode is false (arguments that begin in a drawing mode).
  void Launch(const QString& AIni, const QStringList& AArgs = {}, bool AInCursorMode = true) {
    ASSERT_TRUE(E.Start(AIni, AArgs));
    WaitStarted(M, AInCursorMode);
  }
  // The overlay on AMonitor with an input shape (AInCursorMode: the click-through one).
  void WaitStarted(const QRect& AMonitor, bool AInCursorMode = true) {
    ASSERT_NE(E.WaitOverlay(AMonitor), 0u) << "the overlay did not appear on the capture monitor";
    ASSERT_TRUE(ynktest::WaitUntil([&] {
      return !E.InputRects().empty() && (!AInCursorMode || !E.InputWhole());
    })) << (AInCursorMode ? "no click-through input shape" : "no input shape");
  }
  // A drawing mode takes all input, cursor mode lets clicks through.
  void WaitMode(bool AWhole) {
    ASSERT_TRUE(ynktest::WaitUntil([&] { return E.InputWhole() == AWhole; }))
        << (AWhole ? "the window does not take all input" : "not back in cursor mode");
  }
  bool WaitColor(QPoint AP, QRgb AColor, int ATolerance = 40) {
    return E.WaitPixel(AP.x(), AP.y(), [AColor, ATolerance](QRgb p) {
      return ynktest::Near(p, AColor, ATolerance);
    });
  }

  TE2E E;
  std::vector<QRect> Monitors;
  QRect M;
  int MonitorIndex = 0;
  QRgb Background = 0;
};
