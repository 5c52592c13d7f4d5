// The real ynkora-desktop under the test X server (openbox and picom), driven through XTest
// and checked on the screen, the overlay's input shape and the stacking order. With two
// monitors the program runs on the second one (CaptureMonitor = 1).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>

#include "E2EFixture.h"
#include "app/PopupPlace.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

constexpr QRgb Red = 0xFFFF0000;    // stocked pen 0 of the tests
constexpr QRgb Blue = 0xFF0000FF;   // stocked pen 1
constexpr QRgb Green = 0xFF00A976;  // colour 3 of the colour popup (built-in colours)
constexpr int Tolerance = 40;

using ynktest::Near;
using ynktest::WaitUntil;

// Stocked pens 0 and 1 wide and vivid, the toolbar in APosition, the program on AMonitor.
QString SetupIni(int AMonitor, int APosition = 1) {
  return QStringLiteral(
             "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=12\nDash0=0\n"
             "Type1=0\nColor1=FF0000FF\nWidth1=12\nDash1=0\n"
             "[Desktop]\nToolbarPosition=%1\nToolbarMargin=0\nCaptureMonitor=%2\nModeKey=1\n")
      .arg(APosition)
      .arg(AMonitor);
}

bool Contains(const std::vector<QRect>& ARects, const QRect& AArea) {
  QRegion r;
  for (const QRect& q : ARects) r += q;
  return (QRegion(AArea) - r).isEmpty();
}

}  // namespace

class E2ETest : public TE2EFixture {
 protected:
  // Starts the program and waits until it is in cursor mode with its toolbar.
  using TE2EFixture::Launch;
  void Launch() { Launch(SetupIni(MonitorIndex)); }
  // Toolbar in the right top corner (the tests' default): the cell from the right edge.
  QPoint RightCell(int AFromRight) const { return At(1920 - 15 - 30 * AFromRight, 15); }
  // Expanded toolbar in the right top corner: item button k (ImgItem00 .. ImgItem09).
  QPoint Item(int AK) const { return At(1920 - 390 + 30 * (1 + AK) + 15, 15); }
  void Expand() {
    E.Click(RightCell(1).x(), RightCell(1).y());
    ASSERT_TRUE(WaitUntil([&] {
      return E.InputWhole() || Contains(E.InputRects(), QRect(At(1920 - 390, 0), QSize(390, 30)));
    })) << "the toolbar did not expand";
  }
  // Holds the mode key until a tick of the watch timer has seen it. Nothing the program shows
  // tells that a tick has sampled the key, so this is the one bounded wait: a full period
  // (with the slack of a coarse timer), after which a tick is due, and then until the program
  // has run its event loop since (SyncProgram), which it does not without running that tick.
  // However loaded the machine, the tick comes before the release.
  void ModeKeyHold(int APeriods = 1) {
    E.KeyDown("Escape");
    QThread::msleep(static_cast<unsigned long>(APeriods) * WatchPeriodMs + 50);
    ASSERT_TRUE(E.SyncProgram());
  }
  void ModeKey() {
    ModeKeyHold();
    E.KeyUp("Escape");
  }
  void Stroke(int AY, int AX0 = 400, int AX1 = 1200) {
    E.Drag({At(AX0, AY), At((AX0 + AX1) / 2, AY + 3), At(AX1, AY)});
  }
  // Most of the area shows something other than the background (the toolbar's faces).
  bool Painted(const QRect& AArea) { return PaintedOver(AArea, Background); }
  bool PaintedOver(const QRect& AArea, QRgb AGround) {
    return WaitUntil([&] {
      const QImage img = E.Grab(AArea);
      int other = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          other += Near(img.pixel(x, y), AGround, Tolerance) ? 0 : 1;
      return other * 2 > img.width() * img.height();
    });
  }
  // Types AText into the focused file dialog and, as a user who pauses before Enter, waits
  // until the name completer has opened its list (a popup of the program that was not there).
  void TypeAndPause(const QString& AText) {
    const std::vector<unsigned long> before = E.ProgramPopups();
    E.Type(AText);
    ASSERT_TRUE(WaitUntil([&] {
      for (unsigned long w : E.ProgramPopups())
        if (std::find(before.begin(), before.end(), w) == before.end()) return true;
      return false;
    })) << "the name completer showed no list";
  }
  // The popup's cell i for a panel of APanel, its columns filled row by row; the panel lies
  // beside the toolbar in the right top corner, collapsed or expanded.
  QPoint PopupCell(QSize APanel, int AIndex, bool AExpanded = false) const {
    const int cols = (APanel.width() - 40) / 70;
    const int bar = AExpanded ? 390 : 90;
    const QPoint panel =
        PopupPanelPlace(M, QRect(At(1920 - bar, 0), QSize(bar, 30)), APanel).topLeft();
    return panel + QPoint(20 + (AIndex % cols) * 70 + 35, 20 + (AIndex / cols) * 70 + 35);
  }
};

TEST_F(E2ETest, StartsInCursorModeOverTheCaptureMonitor) {
  Launch();
  EXPECT_EQ(E.OverlayRect(), M);
  // Only the toolbar (right top, collapsed) takes input; the desktop shows through.
  EXPECT_TRUE(Contains(E.InputRects(), QRect(At(1920 - 90, 0), QSize(90, 30))));
  EXPECT_FALSE(Contains(E.InputRects(), QRect(At(960, 540), QSize(1, 1))));
  EXPECT_TRUE(Near(E.Pixel(At(960, 540).x(), At(960, 540).y()), Background, Tolerance));
  EXPECT_TRUE(Painted(QRect(At(1920 - 90, 0), QSize(90, 30))));
  EXPECT_NE(E.FocusWindow(), E.OverlayWindow());
}

TEST_F(E2ETest, ClicksPassThroughExceptOnInkAndToolbarAndTheOverlayStaysOnTop) {
  Launch();
  const unsigned long other = E.TestWindowCreate(M, 0x336699);
  E.FocusSet(other);
  ASSERT_TRUE(WaitUntil([&] { return E.IsAbove(E.OverlayWindow(), other); }))
      << "the overlay did not come back on top";
  int presses = E.Presses(other);

  // An empty spot: the window beneath gets the click.
  E.Click(At(960, 700).x(), At(960, 700).y());
  ASSERT_TRUE(WaitUntil([&] { return E.Presses(other) == presses + 1; }));
  presses = E.Presses(other);

  // Ink drawn in desktop pen mode catches the pointer in cursor mode.
  ModeKey();
  WaitMode(true);
  Stroke(500);
  ASSERT_TRUE(WaitColor(At(800, 500), Red));
  ModeKey();
  WaitMode(false);
  ASSERT_TRUE(
      WaitUntil([&] { return Contains(E.InputRects(), QRect(At(800, 500), QSize(1, 1))); }));
  E.Click(At(800, 500).x(), At(800, 500).y());
  // So does the toolbar: the switch expands it.
  Expand();
  // Events arrive in order: one more press for the next empty spot means none went through.
  E.Click(At(960, 800).x(), At(960, 800).y());
  ASSERT_TRUE(WaitUntil([&] { return E.Presses(other) >= presses + 1; }));
  EXPECT_EQ(E.Presses(other), presses + 1);

  // Another window raised over the overlay: the overlay returns on top, the focus stays.
  E.TestWindowRaise(other);
  E.FocusSet(other);
  ASSERT_TRUE(WaitUntil([&] { return E.IsAbove(E.OverlayWindow(), other); }));
  EXPECT_EQ(E.FocusWindow(), other);
}

TEST_F(E2ETest, ModeKeyTogglesOnReleaseAndTheWhiteboardReturnsToCursorMode) {
  Launch();
  // Held through ticks, the key toggles nothing; released, once.
  ModeKeyHold(3);
  EXPECT_FALSE(E.InputWhole());
  E.KeyUp("Escape");
  WaitMode(true);
  ModeKey();
  WaitMode(false);

  // The whiteboard from cursor mode, and the whiteboard command again back to cursor mode.
  Expand();
  const QPoint board = At(965, 555);  // off the ruling
  E.Click(Item(7).x(), Item(7).y());
  ASSERT_TRUE(WaitColor(board, 0xFFFFFFFF));
  WaitMode(true);
  E.Click(Item(7).x(), Item(7).y());
  WaitMode(false);
  ASSERT_TRUE(WaitColor(board, Background));

  // From the whiteboard the mode key returns to cursor mode, then goes to desktop pen mode.
  E.Click(Item(7).x(), Item(7).y());
  ASSERT_TRUE(WaitColor(board, 0xFFFFFFFF));
  ModeKey();
  WaitMode(false);
  ASSERT_TRUE(WaitColor(board, Background));
  ModeKey();
  WaitMode(true);
  EXPECT_TRUE(Near(E.Pixel(board.x(), board.y()), Background, Tolerance));
}

TEST_F(E2ETest, StrokeOverTheDesktopWithUndoRedoAndStockedPenKeys) {
  Launch();
  ModeKey();
  WaitMode(true);
  Stroke(400);
  const QPoint p = At(800, 400);
  ASSERT_TRUE(WaitColor(p, Red));
  Expand();
  E.Click(Item(8).x(), Item(8).y());  // undo
  ASSERT_TRUE(WaitColor(p, Background));
  E.Click(Item(9).x(), Item(9).y());  // redo
  ASSERT_TRUE(WaitColor(p, Red));

  // The press on the drawing gave the overlay the keyboard: digit 2 selects stocked pen 1.
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }))
      << "the overlay did not take the keyboard";
  E.KeyTap("2");
  Stroke(600);
  ASSERT_TRUE(WaitColor(At(800, 600), Blue));

  // During a stroke a digit does nothing.
  E.Move(At(300, 800).x(), At(300, 800).y());
  E.ButtonDown();
  E.KeyTap("1");
  E.ButtonUp();
  Stroke(700);
  ASSERT_TRUE(WaitColor(At(800, 700), Blue));
  // And the numeric keypad's digits select nothing.
  E.KeyTap("KP_1");
  Stroke(750);
  ASSERT_TRUE(WaitColor(At(800, 750), Blue));
}

// The desktop capture behind a zoomed view holds the desktop only, not the overlay's own ink.
TEST_F(E2ETest, ZoomedDesktopCaptureLeavesTheInkOut) {
  Launch();
  ModeKey();
  WaitMode(true);
  Stroke(540, 700, 1220);
  const QPoint centre = At(960, 540);
  ASSERT_TRUE(WaitColor(centre, Red));
  // Back and forth: entering desktop pen mode captures the monitor, with the ink on screen.
  ModeKey();
  WaitMode(false);
  ModeKey();
  WaitMode(true);
  // The press gives the overlay the keyboard (a dot far from the centre).
  E.Click(At(100, 1000).x(), At(100, 1000).y());
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }));
  ASSERT_TRUE(Near(E.Pixel(centre.x(), centre.y() + 9), Background, Tolerance));
  E.KeyTap("KP_Add");
  // Zoomed in about the centre: the stroke grows thicker there.
  ASSERT_TRUE(WaitColor(centre + QPoint(0, 9), Red)) << "keypad plus did not zoom";
  Expand();
  E.Click(Item(8).x(), Item(8).y());  // undo the dot
  E.Click(Item(8).x(), Item(8).y());  // undo the stroke
  EXPECT_TRUE(WaitColor(centre, Background)) << "the capture holds the ink";
}

TEST_F(E2ETest, ColourChosenInThePopupColoursTheNextStroke) {
  Launch();
  ModeKey();
  WaitMode(true);
  Expand();
  E.Click(Item(0).x(), Item(0).y());
  const QPoint cell = PopupCell(QSize(670, 110), 3, true);
  ASSERT_TRUE(WaitColor(cell, Green)) << "the colour popup did not open";
  E.Click(cell.x(), cell.y());
  ASSERT_TRUE(WaitColor(cell, Background)) << "the popup did not close";
  Stroke(300);
  ASSERT_TRUE(WaitColor(At(800, 300), Green));
}

TEST_F(E2ETest, SaveDialogWritesAPngWithTheInk) {
  Launch();
  ModeKey();
  WaitMode(true);
  Stroke(450);
  ASSERT_TRUE(WaitColor(At(800, 450), Red));
  E.Click(RightCell(0).x(), RightCell(0).y());  // menu
  const QPoint save = PopupCell(QSize(670, 180), 10);
  ASSERT_TRUE(
      E.WaitPixel(save.x(), save.y(), [&](QRgb p) { return !Near(p, Background, Tolerance); }));
  E.Click(save.x(), save.y());
  const unsigned long dialog = E.WaitProgramWindow(QStringLiteral("Save Image File"));
  ASSERT_NE(dialog, 0u) << "no save dialog";
  EXPECT_TRUE(WaitUntil([&] { return E.IsAbove(dialog, E.OverlayWindow()); }, 3000))
      << "the dialog stays beneath the overlay";
  E.FocusSet(dialog);
  const QString file = E.TempPath(QStringLiteral("drawing.png"));
  E.Type(file);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitUntil([&] { return !QImage(file).isNull(); })) << "nothing was saved";
  const QImage saved(file);
  EXPECT_EQ(saved.size(), QSize(1920, 1080));
  EXPECT_TRUE(Near(saved.pixel(800, 450), Red, Tolerance));
  // The shadow fades (the ink shows its own colour again) and the window takes the pointer.
  ASSERT_TRUE(E.WaitPixel(At(800, 450).x(), At(800, 450).y(),
                          [](QRgb p) { return ynktest::ChannelDistance(p, Red) <= 8; }));
  Stroke(900);
  EXPECT_TRUE(WaitColor(At(800, 900), Red));
}

TEST_F(E2ETest, BrokenPictureShowsTheErrorBoxAndLeavesTheWhiteboard) {
  const QString broken = E.TempPath(QStringLiteral("broken.png"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
  }
  Launch();
  E.Click(RightCell(0).x(), RightCell(0).y());  // menu
  const QPoint open = PopupCell(QSize(670, 180), 9);
  ASSERT_TRUE(
      E.WaitPixel(open.x(), open.y(), [&](QRgb p) { return !Near(p, Background, Tolerance); }));
  E.Click(open.x(), open.y());
  ASSERT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "no shadow behind the dialog";
  const unsigned long dialog = E.WaitProgramWindow(QStringLiteral("Open"));
  ASSERT_NE(dialog, 0u) << "no open dialog";
  // The window manager gives the new dialog the keyboard.
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == dialog; }));
  TypeAndPause(broken);
  E.KeyTap("Return");
  const unsigned long box = E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"));
  ASSERT_NE(box, 0u) << "no error box";
  EXPECT_TRUE(WaitUntil([&] { return E.IsAbove(box, E.OverlayWindow()); }, 3000))
      << "the error box stays beneath the overlay";
  E.FocusSet(box);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitUntil([&] { return !E.WindowViewable(box); }));
  // The whiteboard, taking all input, with the toolbar, and drawing works.
  ASSERT_TRUE(WaitColor(At(965, 555), 0xFFFFFFFF));
  EXPECT_TRUE(E.InputWhole());
  EXPECT_TRUE(PaintedOver(QRect(At(1920 - 90, 0), QSize(90, 30)), 0xFFFFFFFF));
  Stroke(555);
  EXPECT_TRUE(WaitColor(At(805, 555), Red));
  // Nothing the file dialog left behind catches the next click: the menu opens.
  E.Click(RightCell(0).x(), RightCell(0).y());
  EXPECT_TRUE(PaintedOver(QRect(open - QPoint(25, 25), QSize(50, 50)), 0xFFFFFFFF));
}

TEST_F(E2ETest, PictureOpenedThroughTheDialogAndTheImageCommandReturns) {
  const QString picture = E.TempPath(QStringLiteral("picture.png"));
  QImage img(320, 180, QImage::Format_RGB32);
  img.fill(QColor(0xE0, 0x80, 0x20));
  ASSERT_TRUE(img.save(picture));
  Launch();
  E.Click(RightCell(0).x(), RightCell(0).y());  // menu
  const QPoint open = PopupCell(QSize(670, 180), 9);
  ASSERT_TRUE(PaintedOver(QRect(open - QPoint(25, 25), QSize(50, 50)), Background));
  E.Click(open.x(), open.y());
  const unsigned long dialog = E.WaitProgramWindow(QStringLiteral("Open"));
  ASSERT_NE(dialog, 0u) << "no open dialog";
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == dialog; }));
  TypeAndPause(picture);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitColor(At(960, 540), 0xFFE08020)) << "the picture is not shown";
  EXPECT_TRUE(E.InputWhole());
  // The next click reaches the overlay (no list of the dialog is left to swallow it), and
  // the image command, used in picture mode, returns to cursor mode.
  E.Click(RightCell(0).x(), RightCell(0).y());
  const QPoint image = PopupCell(QSize(670, 180), 11);
  ASSERT_TRUE(PaintedOver(QRect(image - QPoint(25, 25), QSize(50, 50)), 0xFFE08020))
      << "the menu did not open";
  E.Click(image.x(), image.y());
  WaitMode(false);
  EXPECT_TRUE(WaitColor(At(960, 540), Background));
}

// A mode-key tap while a large picture decodes, after its dialog has gone, is the user's: it
// toggles once the picture is there (it was lost when the dialog's end was taken to be the
// picture's).
TEST_F(E2ETest, ModeKeyTappedWhileAPictureDecodesTogglesOnce) {
  const QString picture = E.TempPath(QStringLiteral("large.png"));
  {
    // Noise in the low bits keeps the decode long (about half a second here).
    QImage img(4096, 4096, QImage::Format_RGB32);
    uint32_t noise = 2024;
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = static_cast<int>(noise >> 30);
        line[x] = qRgb(0xE0 - n, 0x80 - n, 0x20 - n);
      }
    }
    ASSERT_TRUE(img.save(picture));
  }
  Launch();
  E.Click(RightCell(0).x(), RightCell(0).y());  // menu
  const QPoint open = PopupCell(QSize(670, 180), 9);
  ASSERT_TRUE(PaintedOver(QRect(open - QPoint(25, 25), QSize(50, 50)), Background));
  E.Click(open.x(), open.y());
  const unsigned long dialog = E.WaitProgramWindow(QStringLiteral("Open"));
  ASSERT_NE(dialog, 0u) << "no open dialog";
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == dialog; }));
  TypeAndPause(picture);
  E.KeyTap("Return");
  // After the dialog has gone, before the decode ends.
  ASSERT_TRUE(WaitUntil([&] { return !E.WindowViewable(dialog); })) << "the dialog stayed";
  E.KeyTapFor("Escape", 20);
  // Nothing outside tells when the decode has ended: it takes well under these two seconds.
  QThread::msleep(2000);
  ASSERT_TRUE(E.SyncProgram());
  // Picture mode came and the tap took it back to cursor mode: the desktop shows again.
  EXPECT_FALSE(E.InputWhole()) << "the tap was lost";
  EXPECT_TRUE(WaitColor(At(960, 540), Background));
  // The picture was opened: the image command brings it back.
  E.Click(RightCell(0).x(), RightCell(0).y());  // menu
  const QPoint image = PopupCell(QSize(670, 180), 11);
  ASSERT_TRUE(PaintedOver(QRect(image - QPoint(25, 25), QSize(50, 50)), Background));
  E.Click(image.x(), image.y());
  WaitMode(true);
  EXPECT_TRUE(WaitColor(At(960, 540), 0xFFE08020)) << "the picture is not shown";
}

// Without a compositing manager the user is told once what that means; the program goes on.
TEST_F(E2ETest, CompositorNoticeShowsOnceWhenThereIsNoCompositor) {
  const bool composited = qEnvironmentVariableIsEmpty("YNK_TEST_NO_COMPOSITOR");
  Launch();
  const unsigned long notice = E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"), 2000);
  if (composited) {
    EXPECT_EQ(notice, 0u) << "a notice appeared although a compositor runs";
    return;
  }
  ASSERT_NE(notice, 0u) << "no notice without a compositor";
  EXPECT_TRUE(WaitUntil([&] { return E.IsAbove(notice, E.OverlayWindow()); }, 3000));
  E.FocusSet(notice);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitUntil([&] { return !E.WindowViewable(notice); }));
  ModeKey();
  WaitMode(true);
  ModeKey();
  WaitMode(false);
  EXPECT_EQ(E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"), 1000), 0u)
      << "the notice came again";
}

// Without a compositor the overlay is cut to what it shows in the desktop modes, and a
// compositor that starts or stops switches it at once. Stocked pen 1 is a yellow marker, which
// shows as an opaque tint (its colour over white) where nothing can blend.
TEST_F(E2ETest, NoCompositorShowsTheDesktopBesideTheInkAndSwitchesLive) {
  if (qEnvironmentVariableIsEmpty("YNK_TEST_NO_COMPOSITOR")) GTEST_SKIP() << "a compositor runs";
  constexpr QRgb Root = 0xFF3060A0;
  ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"), {"-solid", "#3060a0"}), 0);
  const unsigned long other = E.TestWindowCreate(QRect(At(100, 700), QSize(300, 200)), 0x336699);
  Launch(SetupIni(MonitorIndex)
             .replace(QStringLiteral("Type1=0\nColor1=FF0000FF"),
                      QStringLiteral("Type1=9\nColor1=FFFFFF00")));
  const unsigned long notice = E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"), 5000);
  ASSERT_NE(notice, 0u) << "no notice without a compositor";
  E.FocusSet(notice);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitUntil([&] { return !E.WindowViewable(notice); }));
  ASSERT_TRUE(WaitUntil([&] { return E.IsAbove(E.OverlayWindow(), other); }));

  // Cursor mode: the desktop shows beside the toolbar, which shows and takes a click.
  EXPECT_TRUE(WaitColor(At(960, 540), Root)) << "the overlay hides the desktop";
  EXPECT_FALSE(E.VisibleWhole());
  EXPECT_TRUE(Painted(QRect(At(1920 - 90, 0), QSize(90, 30))));
  Expand();

  // Desktop pen mode: still the desktop, ink shows, and presses over the desktop draw rather
  // than reach the window beneath.
  ModeKey();
  WaitMode(true);
  EXPECT_TRUE(WaitColor(At(960, 540), Root)) << "the overlay hides the desktop while drawing";
  const int presses = E.Presses(other);
  Stroke(500);
  EXPECT_TRUE(WaitColor(At(800, 500), Red)) << "the stroke does not show";
  E.Drag({At(150, 750), At(250, 760), At(350, 770)});
  EXPECT_TRUE(WaitColor(At(250, 760), Red)) << "a stroke over another window does not show";
  EXPECT_EQ(E.Presses(other), presses) << "a press in a drawing mode reached the window beneath";
  // The pen's cursor over the ink and over the desktop beside it alike.
  E.Move(At(800, 500).x(), At(800, 500).y());
  QImage onInk;
  ASSERT_TRUE(WaitUntil([&] { return !(onInk = E.CursorImage()).isNull(); }));
  E.Move(At(960, 300).x(), At(960, 300).y());
  EXPECT_TRUE(WaitUntil([&] { return E.CursorImage() == onInk; }))
      << "over the desktop the pen's cursor does not show";
  EXPECT_TRUE(WaitColor(At(960, 700), Root));
  E.KeyTap("2");
  ASSERT_TRUE(E.SyncProgram());
  Stroke(600);
  EXPECT_TRUE(WaitColor(At(800, 602), 0xFFFFFF80)) << "the marker does not show as a tint";
  E.KeyTap("1");
  ASSERT_TRUE(E.SyncProgram());

  // A popup shows its panel over the desktop and the ink, not an opaque shadow; a click beside
  // it, over the other window, closes it as the shadow would: it neither draws nor gets there.
  const QPoint colour = PopupCell(QSize(670, 110), 3, true);
  const QPoint beside = At(250, 850);
  E.Click(Item(0).x(), Item(0).y());
  ASSERT_TRUE(WaitColor(colour, Green)) << "the colour popup did not open";
  EXPECT_TRUE(WaitColor(At(960, 540), Root)) << "the popup hides the desktop";
  EXPECT_TRUE(WaitColor(At(800, 500), Red)) << "the popup hides the ink";
  E.Click(beside.x(), beside.y());
  EXPECT_TRUE(WaitColor(colour, Root)) << "a click beside the popup did not close it";
  Stroke(650);
  ASSERT_TRUE(WaitColor(At(800, 650), Red));
  EXPECT_TRUE(Near(E.Pixel(beside.x(), beside.y()), 0xFF336699, Tolerance))
      << "the click that closed the popup drew";
  EXPECT_EQ(E.Presses(other), presses) << "the click that closed the popup reached the window";

  // A compositor starts: the whole overlay shows, see-through; it stops: cut again.
  QProcess picom;
  picom.start(QStringLiteral("picom"), {"--backend", "xrender", "--config", "/dev/null"});
  ASSERT_TRUE(picom.waitForStarted());
  EXPECT_TRUE(WaitUntil([&] { return E.VisibleWhole(); }, 10000))
      << "the overlay stayed cut with a compositor";
  EXPECT_TRUE(WaitColor(At(800, 500), Red));
  // With the popup up the shadow greys the desktop; once the compositor stops, it goes.
  E.Click(Item(0).x(), Item(0).y());
  ASSERT_TRUE(WaitColor(colour, Green)) << "the colour popup did not open";
  EXPECT_TRUE(E.WaitPixel(At(960, 540).x(), At(960, 540).y(), [](QRgb p) {
    return !Near(p, Root, Tolerance);
  })) << "no shadow with a compositor";
  picom.terminate();
  ASSERT_TRUE(picom.waitForFinished(10000));
  EXPECT_TRUE(WaitUntil([&] { return !E.VisibleWhole(); }, 10000))
      << "the overlay stayed whole after the compositor stopped";
  EXPECT_TRUE(WaitColor(At(960, 540), Root)) << "the popup's shadow stayed opaque";
  EXPECT_TRUE(WaitColor(colour, Green));
  E.KeyTap("Escape");
  EXPECT_TRUE(WaitColor(colour, Root)) << "Escape did not close the popup";
  EXPECT_TRUE(WaitColor(At(800, 500), Red));
  ModeKey();
  WaitMode(false);
  EXPECT_TRUE(WaitColor(At(960, 540), Root));
  EXPECT_TRUE(WaitColor(At(800, 500), Red));
  // In cursor mode too a click beside the popup is the popup's, not the other window's.
  E.Click(Item(0).x(), Item(0).y());
  ASSERT_TRUE(WaitColor(colour, Green)) << "the colour popup did not open";
  EXPECT_TRUE(WaitColor(At(960, 540), Root)) << "the popup hides the desktop";
  E.Click(beside.x(), beside.y());
  EXPECT_TRUE(WaitColor(colour, Root)) << "a click beside the popup did not close it";
  ASSERT_TRUE(E.SyncProgram());
  EXPECT_EQ(E.Presses(other), presses) << "the click that closed the popup reached the window";
}

// Without a compositor the shape follows the ink by the parts that changed: after strokes, an
// erase and undos it is the shape made whole from the ink shown (a mode switch makes it whole).
TEST_F(E2ETest, NoCompositorShapeFollowsStrokesEraseAndUndo) {
  if (qEnvironmentVariableIsEmpty("YNK_TEST_NO_COMPOSITOR")) GTEST_SKIP() << "a compositor runs";
  constexpr QRgb Root = 0xFF3060A0;
  ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"), {"-solid", "#3060a0"}), 0);
  Launch();
  const unsigned long notice = E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"), 5000);
  ASSERT_NE(notice, 0u) << "no notice without a compositor";
  E.FocusSet(notice);
  E.KeyTap("Return");
  ASSERT_TRUE(WaitUntil([&] { return !E.WindowViewable(notice); }));
  Expand();
  ModeKey();
  WaitMode(true);
  Stroke(300);
  Stroke(400, 300, 900);
  E.Drag({At(500, 200), At(700, 500), At(900, 800)});
  ASSERT_TRUE(WaitColor(At(800, 300), Red));
  ASSERT_TRUE(WaitColor(At(600, 400), Red));
  ASSERT_TRUE(WaitColor(At(700, 500), Red));
  // The eraser across the second stroke, then undo that and the diagonal.
  E.KeyDown("q");
  E.Drag({At(600, 370), At(600, 400), At(600, 430)});
  E.KeyUp("q");
  ASSERT_TRUE(E.SyncProgram());
  EXPECT_TRUE(WaitColor(At(600, 400), Root)) << "the erased ink still shows";
  E.Click(Item(8).x(), Item(8).y());
  ASSERT_TRUE(WaitColor(At(600, 400), Red)) << "the undone erase does not show its ink again";
  E.Click(Item(8).x(), Item(8).y());
  ASSERT_TRUE(WaitColor(At(700, 500), Root)) << "the undone stroke still shows";

  // The ink's part of the shape, once no reshape is due any more.
  const QRect ink(At(300, 150), QSize(1000, 750));
  const auto inkShape = [&] {
    QRegion r;
    for (const QRect& q : E.VisibleRects()) r += q & ink;
    return r;
  };
  QRegion kept;
  ASSERT_TRUE(WaitUntil([&] {
    const QRegion before = inkShape();
    if (!E.SyncProgram()) return false;
    QThread::msleep(100);
    kept = inkShape();
    return kept == before;
  }));
  EXPECT_FALSE((kept & QRect(At(790, 290), QSize(20, 20))).isEmpty());
  EXPECT_TRUE((kept & QRect(At(690, 490), QSize(20, 20))).isEmpty());
  ModeKey();
  WaitMode(false);
  ModeKey();
  WaitMode(true);
  QRegion whole;
  EXPECT_TRUE(WaitUntil([&] { return (whole = inkShape()) == kept; }))
      << "the shape kept by parts differs from the whole one in "
      << (whole ^ kept).boundingRect().x() << "," << (whole ^ kept).boundingRect().y() << " "
      << (whole ^ kept).boundingRect().width() << "x" << (whole ^ kept).boundingRect().height();
}

class E2ECornerTest : public E2ETest, public ::testing::WithParamInterface<int> {};

TEST_P(E2ECornerTest, ToolbarSitsInItsCorner) {
  const int position = GetParam();
  Launch(SetupIni(MonitorIndex, position));
  const bool right = position == 1 || position == 3;
  const bool bottom = position >= 2;
  const QRect bar(At(right ? 1920 - 90 : 0, bottom ? 1080 - 30 : 0), QSize(90, 30));
  EXPECT_TRUE(Contains(E.InputRects(), bar));
  EXPECT_TRUE(Painted(bar));
  const QRect opposite(At(right ? 0 : 1920 - 90, bottom ? 0 : 1080 - 30), QSize(90, 30));
  EXPECT_FALSE(Contains(E.InputRects(), opposite));
}

INSTANTIATE_TEST_SUITE_P(Corners, E2ECornerTest, ::testing::Values(0, 1, 2, 3));
