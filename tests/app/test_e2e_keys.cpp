// The keys of the drawing modes with the real ynkora-desktop under the test X server: typed
// through XTest, checked on the screen, in a saved file and on the clipboard as a second
// client (xclip) reads it.
#include <gtest/gtest.h>

#include <QProcess>
#include <initializer_list>
#include <vector>

#include "E2EFixture.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

constexpr QRgb Red = 0xFFFF0000;  // stocked pen 0 of these tests
constexpr int Tolerance = 40;

using ynktest::Near;
using ynktest::WaitUntil;

QString SetupIni(int AMonitor) {
  return QStringLiteral(
             "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=12\nDash0=0\n"
             "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=%1\nModeKey=0\n")
      .arg(AMonitor);
}

}  // namespace

class KeysE2E : public TE2EFixture {
 protected:
  void SetUp() override {
    TE2EFixture::SetUp();
    Launch(SetupIni(MonitorIndex));
    if (HasFatalFailure()) return;
    // The mode button (right top corner, collapsed toolbar): desktop pen mode.
    E.Click(At(1920 - 15 - 60, 15).x(), 15 + M.y());
    ASSERT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "not in desktop pen mode";
  }
  void Stroke(int AY, int AX0 = 400, int AX1 = 1200) {
    E.Drag({At(AX0, AY), At((AX0 + AX1) / 2, AY), At(AX1, AY)});
  }
  // The keys pressed in order and released in reverse, as a person types a combination.
  void Chord(std::initializer_list<const char*> AKeys) {
    std::vector<const char*> keys(AKeys);
    for (const char* k : keys) E.KeyDown(k);
    ASSERT_TRUE(E.SyncProgram());
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) E.KeyUp(*it);
    ASSERT_TRUE(E.SyncProgram());
  }
  void WaitKeyboard() {
    ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }))
        << "the overlay did not take the keyboard";
  }
  QByteArray Clipboard(const char* ATarget) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                 QString::fromLatin1(ATarget), QStringLiteral("-o")});
    EXPECT_TRUE(xclip.waitForFinished(10000));
    return xclip.readAllStandardOutput();
  }
};

TEST_F(KeysE2E, HistoryViewCopyAndSaveKeys) {
  Stroke(540, 700, 1220);
  const QPoint p = At(960, 540);
  ASSERT_TRUE(WaitColor(p, Red));
  WaitKeyboard();

  struct TCase {
    std::initializer_list<const char*> keys;
    bool ink = false;  // the stroke shows afterwards
  };
  const TCase history[] = {
      {{"Control_L", "z"}, false}, {{"Control_L", "Shift_L", "z"}, true},
      {{"Control_L", "z"}, false}, {{"Control_L", "y"}, true},
      {{"Delete"}, false},         {{"Control_R", "z"}, true},
  };
  for (const TCase& c : history) {
    SCOPED_TRACE(*(c.keys.end() - 1));
    Chord(c.keys);
    EXPECT_TRUE(WaitColor(p, c.ink ? Red : Background));
  }

  // 12 px wide at the fit: 9 px off the line shows ink once zoomed in, about the centre.
  const QPoint off = p + QPoint(0, 9);
  ASSERT_TRUE(Near(E.Pixel(off.x(), off.y()), Background, Tolerance));
  const TCase zoom[] = {
      {{"equal"}, true},             // the '+' key without Shift
      {{"minus"}, false},            // out again
      {{"Shift_L", "equal"}, true},  // '+'
      {{"Control_L", "0"}, false},   // the fit
      {{"KP_Add"}, true},
      {{"KP_Multiply"}, false},
  };
  for (const TCase& c : zoom) {
    SCOPED_TRACE(*(c.keys.end() - 1));
    Chord(c.keys);
    EXPECT_TRUE(WaitColor(off, c.ink ? Red : Background));
  }

  // Ctrl+S: the save dialog writes the file; Ctrl+C puts the same image on the clipboard.
  Chord({"Control_L", "s"});
  const unsigned long dialog = E.WaitProgramWindow(QStringLiteral("Save Image File"));
  ASSERT_NE(dialog, 0u) << "no save dialog";
  E.FocusSet(dialog);
  const QString file = E.TempPath(QStringLiteral("keys.png"));
  E.Type(file);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitUntil([&] { return !QImage(file).isNull(); })) << "nothing was saved";
  // The shadow has faded when the ink shows its own colour again.
  ASSERT_TRUE(
      E.WaitPixel(p.x(), p.y(), [](QRgb c) { return ynktest::ChannelDistance(c, Red) <= 8; }));
  Stroke(300);  // the keyboard back on the overlay
  WaitKeyboard();
  Chord({"Control_L", "z"});
  ASSERT_TRUE(WaitColor(At(800, 300), Background));
  Chord({"Control_L", "c"});
  ASSERT_TRUE(WaitUntil([&] { return Clipboard("TARGETS").contains("image/png"); }))
      << "no image on the clipboard";
  const QImage copied = QImage::fromData(Clipboard("image/png"), "PNG");
  ASSERT_FALSE(copied.isNull());
  const QImage saved(file);
  EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32),
            saved.convertToFormat(QImage::Format_ARGB32));
  EXPECT_TRUE(Near(copied.pixel(960, 540), Red, Tolerance));
}

// E and W tapped toggle the eraser and the whiteboard; held while the pointer is pressed they
// choose that stroke's tool (lasso, laser pointer) and toggle nothing.
TEST_F(KeysE2E, TappedAndHeldToolLetters) {
  Stroke(400);
  const QPoint p = At(800, 400);
  ASSERT_TRUE(WaitColor(p, Red));
  WaitKeyboard();

  Chord({"e"});
  Stroke(400, 300, 1300);  // the eraser over the line
  EXPECT_TRUE(WaitColor(p, Background)) << "E did not switch the eraser on";
  Chord({"e"});
  Stroke(500);
  EXPECT_TRUE(WaitColor(At(800, 500), Red)) << "E did not switch the eraser off";

  // Held through a press: the lasso, no ink; at the release no eraser.
  E.KeyDown("e");
  ASSERT_TRUE(E.SyncProgram());
  Stroke(600);
  E.KeyUp("e");
  ASSERT_TRUE(E.SyncProgram());
  EXPECT_FALSE(Near(E.Pixel(At(800, 600).x(), At(800, 600).y()), Red, Tolerance));
  Stroke(700);
  EXPECT_TRUE(WaitColor(At(800, 700), Red)) << "a held E toggled the eraser";

  // W: the whiteboard covers the desktop, and W again brings it back with its ink.
  const QPoint blank = At(300, 900);
  Chord({"w"});
  ASSERT_TRUE(E.WaitPixel(blank.x(), blank.y(), [&](QRgb c) { return !Near(c, Background, 8); }))
      << "W did not show the whiteboard";
  Chord({"w"});
  EXPECT_TRUE(WaitColor(blank, Background));
  EXPECT_TRUE(WaitColor(At(800, 700), Red));
  // Held through a press: the laser pointer draws nothing, and the mode stays.
  WaitKeyboard();
  E.KeyDown("w");
  ASSERT_TRUE(E.SyncProgram());
  Stroke(800);
  E.KeyUp("w");
  ASSERT_TRUE(E.SyncProgram());
  EXPECT_TRUE(Near(E.Pixel(blank.x(), blank.y()), Background, 8)) << "a held W changed the mode";
  EXPECT_FALSE(Near(E.Pixel(At(800, 800).x(), At(800, 800).y()), Red, Tolerance));
}

// '?' (Shift and the slash key here) lays the key sheet over the drawing; a key or a click
// closes it without acting.
TEST_F(KeysE2E, QuestionMarkShowsTheKeySheet) {
  Stroke(400);
  ASSERT_TRUE(WaitColor(At(800, 400), Red));
  WaitKeyboard();
  const QPoint corner = At(40, 1040);  // the dimmed desktop, outside the list's panel
  Chord({"Shift_L", "slash"});
  ASSERT_TRUE(E.WaitPixel(corner.x(), corner.y(), [&](QRgb c) { return !Near(c, Background, 20); }))
      << "no key sheet";
  Chord({"1"});
  EXPECT_TRUE(WaitColor(corner, Background)) << "a key did not close the sheet";
  Chord({"Shift_L", "slash"});
  ASSERT_TRUE(
      E.WaitPixel(corner.x(), corner.y(), [&](QRgb c) { return !Near(c, Background, 20); }));
  E.Click(At(600, 900).x(), At(600, 900).y());
  EXPECT_TRUE(WaitColor(corner, Background)) << "a click did not close the sheet";
  // The closing click drew nothing.
  EXPECT_TRUE(Near(E.Pixel(At(600, 900).x(), At(600, 900).y()), Background, Tolerance));
}
