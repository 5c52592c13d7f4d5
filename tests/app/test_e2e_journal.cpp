// The drawing journal with the real program: killed with SIGKILL in the middle of a burst of
// strokes, started again, the ink is back and undo takes back the last stroke.
#include <gtest/gtest.h>

#include <QThread>

#include "E2E.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

using ynktest::ChannelDistance;
using ynktest::WaitUntil;

constexpr QRgb Red = 0xFFFF0000;  // stocked pen 0 of the test
constexpr int Tolerance = 40;
constexpr int Strokes = 8;

// A wide red pen, the toolbar in the right top corner, Escape as the mode key.
const QString SetupIni = QStringLiteral(
    "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=12\nDash0=0\n"
    "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n");

// The row of stroke i, and the point of it the checks read.
int Row(int AIndex) {
  return 150 + 80 * AIndex;
}
QPoint Ink(int AIndex) {
  return {800, Row(AIndex) + 3};
}

}  // namespace

class JournalE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E.Ok()) << "no X display";
    ASSERT_TRUE(WaitUntil([&] { return (E.Pixel(960, 540) & 0xFFFFFF) != 0; }, 5000));
    Background = E.Pixel(960, 540);
  }
  void TearDown() override {
    if (HasFailure()) {
      E.DumpScreen();
      fprintf(stderr, "program output:\n%s\n", qPrintable(E.Output()));
    }
    E.Stop();
  }
  void Launch() {
    ASSERT_TRUE(E.Start(SetupIni));
    ASSERT_NE(E.WaitOverlay(QRect(0, 0, 1920, 1080)), 0u) << "no overlay";
    ASSERT_TRUE(WaitUntil([&] { return !E.InputRects().empty() && !E.InputWhole(); }))
        << "not in cursor mode";
  }
  // Desktop pen mode: the key is polled every 200 ms, so it is held past a tick.
  void PenMode() {
    E.KeyDown("Escape");
    QThread::msleep(350);
    E.KeyUp("Escape");
    ASSERT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "not in desktop pen mode";
  }
  bool Shows(QPoint AP, QRgb AColor) {
    return E.WaitPixel(AP.x(), AP.y(),
                       [AColor](QRgb p) { return ChannelDistance(p, AColor) <= Tolerance; });
  }

  TE2E E;
  QRgb Background = 0;
};

TEST_F(JournalE2ETest, InkIsBackAfterAKillInTheMiddleOfABurstOfStrokes) {
  Launch();
  PenMode();
  for (int i = 0; i < Strokes; ++i) E.Drag({{400, Row(i)}, {800, Row(i) + 3}, {1200, Row(i)}});
  // The next stroke begins. Its ink on the screen means the program has taken every earlier
  // release: it dies in the middle of this stroke, with more of it still on its way.
  const int y = Row(Strokes);
  E.Move(400, y);
  QThread::msleep(30);
  E.ButtonDown();
  for (int x = 408; x <= 800; x += 8) E.Move(x, y);
  ASSERT_TRUE(Shows({600, y}, Red)) << "the last stroke did not start";
  for (int x = 808; x <= 1200; x += 8) E.Move(x, y);
  E.Kill();
  E.ButtonUp();
  ASSERT_FALSE(E.Running());

  Launch();
  for (int i = 0; i < Strokes; ++i) EXPECT_TRUE(Shows(Ink(i), Red)) << "stroke " << i << " is lost";
  // The stroke that was never finished was never drawn.
  EXPECT_LE(ChannelDistance(E.Pixel(600, y), Background), Tolerance);

  // The undo list came back: undo takes back the last stroke, and only that one.
  PenMode();
  const QPoint undo(1920 - 390 + 30 * 9 + 15, 15);  // in the expanded toolbar
  const QRgb collapsed = E.Pixel(undo.x(), undo.y());
  E.Click(1920 - 15 - 30, 15);  // the switch expands the toolbar
  ASSERT_TRUE(WaitUntil([&] { return E.Pixel(undo.x(), undo.y()) != collapsed; }))
      << "the toolbar did not expand";
  E.Click(undo.x(), undo.y());
  EXPECT_TRUE(Shows(Ink(Strokes - 1), Background)) << "undo did not take back the last stroke";
  EXPECT_TRUE(Shows(Ink(Strokes - 2), Red));
}
