// The real ynkora-desktop under the test X server: every pointer move of a fast stroke becomes
// ink while the program is busy, short taps of the mode key count, the drawing modes hold the
// keyboard, and the global shortcut reaches this program alone.
#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <numbers>

#include "E2EFixture.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

constexpr QRgb Red = 0xFFFF0000;  // stocked pen 0 of these tests
constexpr int Tolerance = 60;

using ynktest::Near;
using ynktest::WaitUntil;

// Stocked pen 0 thin and vivid; the toolbar in the right top corner; the mode key Escape.
QString SetupIni() {
  return QStringLiteral(
      "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=5\nDash0=0\n"
      "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n");
}

// A sine of eight samples a period across the screen: a chord that skips a sample passes
// well away from it (up to ~0.3 of the amplitude), so every lost move shows as a sample
// point without ink.
std::vector<QPoint> SineStroke(int ACount, int AX0, int AY, int AStep, int AAmplitude) {
  std::vector<QPoint> points;
  points.reserve(static_cast<size_t>(ACount));
  for (int i = 0; i < ACount; ++i) {
    const double phase = 2.0 * std::numbers::pi * i / 8.0;
    points.emplace_back(AX0 + i * AStep,
                        AY + static_cast<int>(std::lround(AAmplitude * std::sin(phase))));
  }
  return points;
}

}  // namespace

class E2EInputTest : public TE2EFixture {
 protected:
  void Launch(const QString& AIni = SetupIni()) { TE2EFixture::Launch(AIni); }
  // Lets at least two ticks of the watch timer run and the program handle what they did.
  // Nothing the program shows tells that a tick found nothing to do: the one bounded wait.
  void TicksPass() {
    QThread::msleep(2 * WatchPeriodMs + 50);
    ASSERT_TRUE(E.SyncProgram());
  }
};

TEST_F(E2EInputTest, EveryMoveOfAFastStrokeIsInkedWhileTheProgramIsBusy) {
  Launch();
  E.KeyTap("Escape");
  WaitMode(true);

  // A long history: 150 short strokes, sent as fast as the server takes them.
  for (int i = 0; i < 150; ++i) {
    const int x = 100 + (i % 30) * 45;
    const int y = 100 + (i / 30) * 30;
    E.Stroke({{x, y}, {x + 10, y + 5}, {x + 20, y}, {x + 30, y + 5}}, 0);
  }
  // A long stroke whose commit is under way when the measured stroke starts.
  std::vector<QPoint> lengthy = SineStroke(2000, 60, 900, 0, 60);
  for (size_t i = 0; i < lengthy.size(); ++i) lengthy[i].rx() += static_cast<int>(i % 1800);
  E.Stroke(lengthy, 0);
  // 600 moves at 1 kHz.
  const std::vector<QPoint> sine = SineStroke(600, 60, 600, 3, 80);
  E.Stroke(sine, 1000);

  const QRect area(0, 500, 1920, 200);
  std::vector<QPoint> missing;
  const bool whole = WaitUntil(
      [&] {
        const QImage shot = E.Grab(area);
        missing.clear();
        for (const QPoint& p : sine)
          if (!Near(shot.pixel(p - area.topLeft()), Red, Tolerance)) missing.push_back(p);
        return missing.empty();
      },
      60000);
  EXPECT_TRUE(whole) << missing.size() << " of " << sine.size()
                     << " points have no ink, the first at " << missing.front().x() << ","
                     << missing.front().y();
}

TEST_F(E2EInputTest, ModeKeyTapsShorterThanTheWatchPeriodToggleOnceEach) {
  Launch();
  // The server holds each release back 20 ms: both transitions fall between two ticks.
  for (bool drawing : {true, false, true}) {
    SCOPED_TRACE(drawing ? "to desktop pen mode" : "to cursor mode");
    E.KeyTapFor("Escape", 20);
    WaitMode(drawing);
    TicksPass();
    EXPECT_EQ(E.InputWhole(), drawing) << "a tap toggled more than once";
  }
}

// The mode key's transitions count from the program's start: a tap while the splash shows
// (or the window is made) toggles once the window is up, and so does a press made then and
// released later; a key held since before the start toggles nothing at its release.
TEST_F(E2EInputTest, ModeKeyDuringTheSplashTogglesOnceTheWindowIsUp) {
  enum class TPress { BeforeStart, InSplash };
  enum class TRelease { InSplash, AfterWindow };
  struct TCase {
    const char* name;
    TPress press;
    TRelease release;
    bool drawing;  // the mode once the key is up
  };
  const TCase cases[] = {
      {"tapped in the splash", TPress::InSplash, TRelease::InSplash, true},
      {"pressed in the splash, released later", TPress::InSplash, TRelease::AfterWindow, true},
      {"held from before, released in the splash", TPress::BeforeStart, TRelease::InSplash, false},
      {"held from before, released later", TPress::BeforeStart, TRelease::AfterWindow, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.press == TPress::BeforeStart) E.KeyDown("Escape");
    ASSERT_TRUE(E.Start(SetupIni(), {}, TE2E::TSplash::AsGiven));
    const unsigned long splash = E.WaitProgramWindow(QStringLiteral("Form1"));
    ASSERT_NE(splash, 0u) << "no splash";
    if (c.press == TPress::InSplash && c.release == TRelease::InSplash)
      E.KeyTapFor("Escape", 20);
    else if (c.press == TPress::InSplash)
      E.KeyDown("Escape");
    else if (c.release == TRelease::InSplash)
      E.KeyUp("Escape");
    ASSERT_TRUE(E.WindowViewable(splash)) << "the splash went before the key was done with";
    ASSERT_NE(E.WaitOverlay(M), 0u) << "the overlay did not appear";
    if (c.release == TRelease::AfterWindow) {
      ASSERT_TRUE(WaitUntil([&] { return !E.InputRects().empty(); }));
      TicksPass();
      EXPECT_FALSE(E.InputWhole()) << "the press toggled";
      E.KeyUp("Escape");
    }
    WaitMode(c.drawing);
    if (c.drawing) {
      EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }))
          << "the overlay did not take the keyboard";
    }
    TicksPass();
    EXPECT_EQ(E.InputWhole(), c.drawing) << "toggled more than once";
    // The key goes on toggling, once a tap.
    E.KeyTapFor("Escape", 20);
    WaitMode(!c.drawing);
    E.Stop();
  }
}

// The tool key held at the moment of the press chooses the stroke's tool, though it was let go
// before the program got to the press.
TEST_F(E2EInputTest, ToolKeyLetGoBeforeThePressWasHandledStillChoosesTheTool) {
  Launch();
  E.KeyTap("Escape");
  WaitMode(true);
  const QPoint from(600, 300);
  const QPoint to(1000, 600);
  E.Move(from.x(), from.y());
  E.Freeze();
  E.KeyDown("s");  // the rectangle
  E.ButtonDown(1);
  E.KeyUp("s", 20);
  for (int i = 1; i <= 10; ++i)
    E.Move(from.x() + (to.x() - from.x()) * i / 10, from.y() + (to.y() - from.y()) * i / 10);
  E.ButtonUp(1);
  E.Thaw();
  // The rectangle's top edge has ink; the diagonal a pen would have drawn has none.
  EXPECT_TRUE(E.WaitPixel(800, 300, [](QRgb p) { return Near(p, Red, Tolerance); }))
      << "no rectangle";
  ASSERT_TRUE(E.SyncProgram());
  EXPECT_FALSE(Near(E.Pixel(800, 450), Red, Tolerance)) << "a pen stroke";
}

// Focus and the global shortcut, with a window of another program that logs the keys it gets.
class E2EKeyboardTest : public E2EInputTest {
 protected:
  // The other program's window, with the keyboard focus.
  unsigned long Terminal() {
    const unsigned long w = E.TestWindowCreate(QRect(300, 300, 600, 400), 0x303030);
    E.FocusSet(w);
    EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == w; }));
    return w;
  }
  // The drawing keys a user would press while drawing: digits, a tool key held through a
  // stroke, the keypad's commands.
  void DrawingKeys() {
    E.KeyTap("5");
    E.KeyTap("2");
    E.KeyDown("s");
    ASSERT_TRUE(E.SyncProgram());
    E.Drag({{700, 800}, {900, 900}});
    E.KeyUp("s");
    E.KeyTap("KP_Add");
    E.KeyTap("KP_Subtract");
    ASSERT_TRUE(E.SyncProgram());
  }
};

TEST_F(E2EKeyboardTest, DrawingModeTakesTheKeyboardAndCursorModeGivesItBack) {
  Launch();
  const unsigned long terminal = Terminal();
  // The mode key of the list passes through: the terminal sees Escape, as it always did.
  E.KeyTap("Escape");
  WaitMode(true);
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }))
      << "the overlay did not take the keyboard";
  DrawingKeys();
  E.KeyTap("Escape");
  WaitMode(false);
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == terminal; }))
      << "the keyboard did not return to the other program";
  E.KeyTap("a");
  ASSERT_TRUE(WaitUntil([&] { return E.KeysReceived(terminal).size() >= 2; }));
  EXPECT_EQ(E.KeysReceived(terminal),
            (std::vector<QString>{QStringLiteral("Escape"), QStringLiteral("a")}));
}

TEST_F(E2EKeyboardTest, GlobalShortcutTogglesInEveryLockStateAndReachesNoOtherProgram) {
  Launch(SetupIni() + QStringLiteral("ModeShortcut=Ctrl+Alt+M\n"));
  const unsigned long terminal = Terminal();
  const auto shortcut = [&] {
    E.KeyDown("Control_L");
    E.KeyDown("Alt_L");
    E.KeyTap("m");
    E.KeyUp("Alt_L");
    E.KeyUp("Control_L");
  };
  // Escape is no mode key while a shortcut is held.
  E.KeyTapFor("Escape", 20);
  TicksPass();
  EXPECT_FALSE(E.InputWhole()) << "the mode key still switches";
  // Toggles on the press, with Num Lock off and on.
  for (const char* lock : {"", "Num_Lock"}) {
    SCOPED_TRACE(lock);
    if (*lock != 0) E.KeyTap(lock);
    E.FocusSet(terminal);
    shortcut();
    WaitMode(true);
    DrawingKeys();
    shortcut();
    WaitMode(false);
    ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == terminal; }));
  }
  E.KeyTap("Num_Lock");
  E.KeyTap("a");
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<QString> keys = E.KeysReceived(terminal);
    return !keys.empty() && keys.back() == QLatin1String("a");
  }));
  // The terminal saw the modifiers and the keys typed to it, never M nor a drawing key.
  for (const QString& k : E.KeysReceived(terminal))
    EXPECT_TRUE(k == QLatin1String("Escape") || k == QLatin1String("Control_L") ||
                k == QLatin1String("Alt_L") || k == QLatin1String("Num_Lock") ||
                k == QLatin1String("a"))
        << qPrintable(k);
}

TEST_F(E2EKeyboardTest, ShortcutHeldByAnotherProgramIsSaidAndTheModeKeyGoesOn) {
  // Another program holds Ctrl+Alt+M with Num Lock off (the X server refuses a second grab).
  ASSERT_TRUE(E.GrabKey("m", 0x4 | 0x8));  // ControlMask | Mod1Mask
  Launch(SetupIni() + QStringLiteral("ModeShortcut=Ctrl+Alt+M\n"));
  const unsigned long notice = E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"));
  ASSERT_NE(notice, 0u) << "no notice about the shortcut";
  // The notice has the keyboard: Escape closes it and toggles nothing.
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == notice; }));
  E.KeyTapFor("Escape", 20);
  ASSERT_TRUE(WaitUntil([&] { return !E.WindowViewable(notice); }));
  TicksPass();
  EXPECT_FALSE(E.InputWhole()) << "Escape in the notice toggled";
  E.KeyTapFor("Escape", 20);
  WaitMode(true);
}
