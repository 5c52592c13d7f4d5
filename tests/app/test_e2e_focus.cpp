// The real ynkora-desktop under the test X server, with the window of another program beneath
// the overlay that logs every key it gets, as a terminal would: whichever of the program's own
// windows opens and closes (dialogs, message boxes, the popup, the key sheet, the colour
// dialog, the tray icon's menu), the keyboard follows the mode. Keys typed after such a window
// has closed reach the overlay in a drawing mode, where the other program does not get the
// keyboard even for a moment as the window goes, and the other program in cursor mode; Escape
// closes the window it was pressed in and toggles nothing; the exclusive shortcut still
// toggles past a popup or a menu, and nothing toggles past a modal dialog. Two monitors: the
// program on the first, a tray host (trayer) on the second.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>

#include "E2E.h"
#include "app/PopupPlace.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

constexpr QRgb Blue = 0xFF0000FF;  // stocked pen 1, digit key 2
constexpr int Tolerance = 40;
constexpr int WatchPeriodMs = 200;
// The menu popup's panel and its cells.
constexpr QSize MenuPanel{670, 180};
constexpr int MenuOpen = 9;
constexpr int MenuSetup = 16;
// The tray host in the second monitor's bottom right corner; the icon takes its first slot.
constexpr int TrayWidth = 100;
constexpr int TrayHeight = 32;

using ynktest::Near;
using ynktest::WaitUntil;

QString SetupIni(const QString& AExtra = QString()) {
  return QStringLiteral(
             "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=12\nDash0=0\n"
             "Type1=0\nColor1=FF0000FF\nWidth1=12\nDash1=0\n"
             "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n") +
         AExtra;
}

}  // namespace

class E2EFocusTest : public ::testing::Test {
 public:
  // What the cases below use, as a user's steps.
  void SetUp() override {
    ASSERT_TRUE(E.Ok()) << "no X display";
    const std::vector<QRect> monitors = TestMonitors();
    ASSERT_EQ(monitors.size(), 2u) << "runs with two monitors";
    M = monitors.front();
  }
  void TearDown() override {
    if (HasFailure()) {
      E.DumpScreen();
      fprintf(stderr, "program output:\n%s\n", qPrintable(E.Output()));
    }
    E.Stop();
    if (Tray) {
      Tray->terminate();
      if (!Tray->waitForFinished(5000)) Tray->kill();
      Tray->waitForFinished(5000);
    }
  }

  // A tray host on the second monitor, where the overlay does not cover it.
  void TrayStart() {
    Tray = std::make_unique<QProcess>();
    Tray->setProgram(QStringLiteral("trayer"));
    Tray->setArguments(
        {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
         QStringLiteral("--width"), QString::number(TrayWidth), QStringLiteral("--height"),
         QString::number(TrayHeight), QStringLiteral("--SetDockType"), QStringLiteral("false"),
         QStringLiteral("--monitor"), QStringLiteral("1")});
    Tray->start();
    ASSERT_TRUE(Tray->waitForStarted(5000)) << "trayer does not start";
  }

  void Launch(const QString& AIni = SetupIni()) {
    ASSERT_TRUE(E.Start(AIni));
    ASSERT_NE(E.WaitOverlay(M), 0u) << "the overlay did not appear";
    ASSERT_TRUE(WaitUntil([&] { return !E.InputRects().empty() && !E.InputWhole(); }))
        << "no click-through input shape";
    TerminalWindow = E.TestWindowCreate(QRect(300, 300, 600, 400), 0x303030);
    E.FocusSet(TerminalWindow);
    ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == TerminalWindow; }));
  }
  void WaitMode(bool ADrawing) {
    ASSERT_TRUE(WaitUntil([&] { return E.InputWhole() == ADrawing; }))
        << (ADrawing ? "not in a drawing mode" : "not in cursor mode");
  }
  // The mode key, held until a tick of the watch timer has seen it.
  void ModeKey() {
    E.KeyDown("Escape");
    QThread::msleep(WatchPeriodMs + 50);
    ASSERT_TRUE(E.SyncProgram());
    E.KeyUp("Escape");
  }
  void ToDrawingMode() {
    ModeKey();
    WaitMode(true);
    ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }))
        << "the overlay did not take the keyboard";
  }
  // Lets two ticks of the watch timer run: a release they should not act on has had its
  // chance. Nothing the program shows tells that a tick found nothing to do.
  void TicksPass() {
    QThread::msleep(2 * WatchPeriodMs + 50);
    ASSERT_TRUE(E.SyncProgram());
  }
  std::vector<QString> TerminalKeys() { return E.KeysReceived(TerminalWindow); }
  // In a drawing mode the other program, hidden beneath the overlay, never has the keyboard:
  // a key typed in that moment would reach it. AFocuses: how often it got it before.
  void TerminalNotFocusedSince(int AFocuses) {
    EXPECT_EQ(E.FocusesGot(TerminalWindow), AFocuses)
        << "the program beneath the overlay got the keyboard";
  }

  // A dialog of the program that came up with the keyboard.
  unsigned long WaitDialog(const QString& ATitle) {
    const unsigned long w = E.WaitProgramWindow(ATitle);
    EXPECT_NE(w, 0u) << "no window " << qPrintable(ATitle);
    if (w == 0) return 0;
    EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == w; }))
        << qPrintable(ATitle) << " did not get the keyboard";
    // The overlay steps beneath it a moment after it showed; a click before would reach it.
    EXPECT_TRUE(WaitUntil([&] { return E.IsAbove(w, E.OverlayWindow()); }))
        << qPrintable(ATitle) << " stays beneath the overlay";
    return w;
  }
  bool WaitClosed(unsigned long AWindow) {
    return WaitUntil([&] { return !E.WindowViewable(AWindow); });
  }
  // Waits for a popup or menu of the program that was not up before.
  unsigned long WaitNewPopup(const std::vector<unsigned long>& ABefore) {
    unsigned long found = 0;
    WaitUntil([&] {
      for (unsigned long w : E.ProgramPopups())
        if (std::find(ABefore.begin(), ABefore.end(), w) == ABefore.end()) found = w;
      return found != 0;
    });
    return found;
  }
  // The menu popup, opened from the toolbar's menu button in the right top corner.
  unsigned long MenuPopup() {
    const std::vector<unsigned long> before = E.ProgramPopups();
    E.Click(M.right() - 14, 15);
    const unsigned long popup = WaitNewPopup(before);
    EXPECT_NE(popup, 0u) << "the menu popup did not open";
    return popup;
  }
  QPoint MenuCell(int AIndex) const {
    const int cols = (MenuPanel.width() - 40) / 70;
    const QPoint panel =
        PopupPanelPlace(M, QRect(M.topRight() - QPoint(89, 0), QSize(90, 30)), MenuPanel).topLeft();
    return panel + QPoint(20 + (AIndex % cols) * 70 + 35, 20 + (AIndex / cols) * 70 + 35);
  }
  // The setup dialog from the menu popup.
  unsigned long SetupDialog() {
    const unsigned long popup = MenuPopup();
    if (popup == 0) return 0;
    EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == popup; }))
        << "the popup did not get the keyboard";
    const QPoint cell = MenuCell(MenuSetup);
    E.Click(cell.x(), cell.y());
    return WaitDialog(QStringLiteral("Setup"));
  }
  // The setup dialog's buttons lie in its bottom right corner: "Save Setup", then "Cancel".
  void SetupButton(unsigned long ADialog, bool ASave) {
    const QRect r = E.WindowRect(ADialog);
    const QPoint at = r.bottomRight() - QPoint(ASave ? 204 : 76, 24);
    E.Click(at.x(), at.y());
  }
  // The tray icon's menu, opened with the right button.
  unsigned long TrayMenu() {
    QRect icon;
    EXPECT_TRUE(WaitUntil([&] { return !(icon = E.EmbeddedWindowRect()).isEmpty(); }))
        << "no tray icon";
    const std::vector<unsigned long> before = E.ProgramPopups();
    E.Move(icon.center().x(), icon.center().y());
    E.ButtonDown(3);
    E.ButtonUp(3);
    const unsigned long menu = WaitNewPopup(before);
    EXPECT_NE(menu, 0u) << "the tray menu did not open";
    return menu;
  }
  void CtrlS() {
    E.KeyDown("Control_L");
    E.KeyTap("s");
    E.KeyUp("Control_L");
  }
  void Shortcut() {
    E.KeyDown("Control_L");
    E.KeyDown("Alt_L");
    E.KeyTap("m");
    E.KeyUp("Alt_L");
    E.KeyUp("Control_L");
  }

  // Keys typed now act in the overlay (digit 2: the blue stocked pen) and none reaches the
  // other program: ATerminalKeys is what it had before.
  void KeysReachTheOverlay(const std::vector<QString>& ATerminalKeys) {
    E.KeyTap("2");
    ASSERT_TRUE(E.SyncProgram());
    E.Drag({{500, 800}, {800, 803}, {1100, 800}});
    EXPECT_TRUE(E.WaitPixel(800, 802, [](QRgb p) { return Near(p, Blue, Tolerance); }))
        << "the digit key did not reach the overlay";
    E.KeyTap("1");
    ASSERT_TRUE(E.SyncProgram());
    EXPECT_EQ(TerminalKeys(), ATerminalKeys) << "keys reached the program beneath";
  }
  // Keys typed now reach the other program, and nothing typed into our windows did.
  void KeysReachTheTerminal(const std::vector<QString>& ATerminalKeys) {
    E.KeyTap("a");
    std::vector<QString> expected = ATerminalKeys;
    expected.emplace_back(QStringLiteral("a"));
    EXPECT_TRUE(WaitUntil([&] { return TerminalKeys().size() >= expected.size(); }));
    EXPECT_EQ(TerminalKeys(), expected);
  }

  TE2E E;
  QRect M;
  unsigned long TerminalWindow = 0;
  std::unique_ptr<QProcess> Tray;
};

// One of the program's windows: opened in the mode given, then closed as a user would.
struct TWindowCase {
  const char* Name;
  bool Drawing;  // opened in a drawing mode; otherwise in cursor mode
  bool Tray;     // needs the tray host
  std::function<void(E2EFocusTest&)> OpenAndClose;
};

class E2EWindowClosesTest : public E2EFocusTest,
                            public ::testing::WithParamInterface<TWindowCase> {};

namespace {

void ErrorBoxAfterAFailedSave(E2EFocusTest& t) {
  t.CtrlS();
  ASSERT_NE(t.WaitDialog(QStringLiteral("Save Image File")), 0u);
  t.E.Type(QStringLiteral("/no-such-folder/x.png"));
  t.E.KeyTap("Return");
  const unsigned long box = t.WaitDialog(QStringLiteral("Ynkora Desktop"));
  ASSERT_NE(box, 0u) << "no error box";
  t.E.KeyTap("Return");
  ASSERT_TRUE(t.WaitClosed(box));
}

void SaveDialogCancelled(E2EFocusTest& t) {
  t.CtrlS();
  const unsigned long dialog = t.WaitDialog(QStringLiteral("Save Image File"));
  ASSERT_NE(dialog, 0u);
  t.E.KeyTap("Escape");
  ASSERT_TRUE(t.WaitClosed(dialog));
}

void OpenDialogCancelled(E2EFocusTest& t) {
  ASSERT_NE(t.MenuPopup(), 0u);
  const QPoint cell = t.MenuCell(MenuOpen);
  t.E.Click(cell.x(), cell.y());
  const unsigned long dialog = t.WaitDialog(QStringLiteral("Open"));
  ASSERT_NE(dialog, 0u);
  t.E.KeyTap("Escape");
  ASSERT_TRUE(t.WaitClosed(dialog));
}

void SetupConfirmed(E2EFocusTest& t) {
  const unsigned long dialog = t.SetupDialog();
  ASSERT_NE(dialog, 0u);
  t.SetupButton(dialog, true);
  ASSERT_TRUE(t.WaitClosed(dialog)) << "\"Save Setup\" did not close the dialog";
}

void SetupCancelled(E2EFocusTest& t) {
  const unsigned long dialog = t.SetupDialog();
  ASSERT_NE(dialog, 0u);
  t.E.KeyTap("Escape");
  ASSERT_TRUE(t.WaitClosed(dialog));
}

// The colour dialog over the setup dialog: Escape closes it alone, the setup dialog has the
// keyboard again, and closes with a click on "Cancel".
void ColourDialog(E2EFocusTest& t) {
  const unsigned long setup = t.SetupDialog();
  ASSERT_NE(setup, 0u);
  // The first colour box has the focus when the dialog opens.
  t.E.KeyTap("space");
  const unsigned long colour = t.WaitDialog(QStringLiteral("Select Color"));
  ASSERT_NE(colour, 0u) << "no colour dialog";
  t.E.KeyTap("Escape");
  ASSERT_TRUE(t.WaitClosed(colour));
  EXPECT_TRUE(t.E.WindowViewable(setup)) << "Escape closed the setup dialog as well";
  EXPECT_TRUE(WaitUntil([&] { return t.E.FocusWindow() == setup; }))
      << "the setup dialog did not get the keyboard back";
  t.SetupButton(setup, false);
  ASSERT_TRUE(t.WaitClosed(setup));
}

void PopupEscape(E2EFocusTest& t) {
  const unsigned long popup = t.MenuPopup();
  ASSERT_NE(popup, 0u);
  ASSERT_TRUE(WaitUntil([&] { return t.E.FocusWindow() == popup; }))
      << "the popup did not get the keyboard";
  t.E.KeyTap("Escape");
  ASSERT_TRUE(t.WaitClosed(popup)) << "Escape did not close the popup";
}

void KeySheet(E2EFocusTest& t) {
  TE2E& e = t.E;
  const QRgb before = e.Pixel(960, 200);
  e.KeyDown("Shift_L");
  e.KeyTap("slash");
  e.KeyUp("Shift_L");
  ASSERT_TRUE(e.WaitPixel(960, 200, [before](QRgb p) { return !Near(p, before, 20); }))
      << "the key sheet did not show";
  e.KeyTap("Escape");
  ASSERT_TRUE(e.WaitPixel(960, 200, [before](QRgb p) { return Near(p, before, 20); }))
      << "Escape did not close the key sheet";
}

void TrayMenuEscape(E2EFocusTest& t) {
  const unsigned long menu = t.TrayMenu();
  ASSERT_NE(menu, 0u);
  t.E.KeyTap("Escape");
  ASSERT_TRUE(t.WaitClosed(menu)) << "Escape did not close the tray menu";
}

const TWindowCase WindowCases[] = {
    {"ErrorBoxAfterAFailedSave", true, false, ErrorBoxAfterAFailedSave},
    {"SaveDialogCancelled", true, false, SaveDialogCancelled},
    {"OpenDialogCancelled", true, false, OpenDialogCancelled},
    {"SetupConfirmed", true, false, SetupConfirmed},
    {"SetupCancelled", true, false, SetupCancelled},
    {"ColourDialog", true, false, ColourDialog},
    {"PopupEscape", true, false, PopupEscape},
    {"KeySheet", true, false, KeySheet},
    {"TrayMenuEscape", true, true, TrayMenuEscape},
    {"CursorModePopupEscape", false, false, PopupEscape},
    {"CursorModeSetupCancelled", false, false, SetupCancelled},
    {"CursorModeTrayMenuEscape", false, true, TrayMenuEscape},
};

}  // namespace

TEST_P(E2EWindowClosesTest, KeysFollowTheModeAndEscapeTogglesNothing) {
  const TWindowCase& c = GetParam();
  if (c.Tray) TrayStart();
  Launch();
  if (c.Drawing) ToDrawingMode();
  const std::vector<QString> before = TerminalKeys();
  const int focuses = E.FocusesGot(TerminalWindow);
  c.OpenAndClose(*this);
  if (HasFatalFailure()) return;
  // Whatever Escape did in the window, the mode is as it was.
  TicksPass();
  EXPECT_EQ(E.InputWhole(), c.Drawing) << "the mode toggled";
  if (c.Drawing) {
    TerminalNotFocusedSince(focuses);
    KeysReachTheOverlay(before);
  } else {
    KeysReachTheTerminal(before);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, E2EWindowClosesTest, ::testing::ValuesIn(WindowCases),
                         [](const ::testing::TestParamInfo<TWindowCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

// The exclusive shortcut toggles past a popup, which closes first; past a modal dialog
// nothing toggles.
// Its first keys are the first the test server gets from XTest, which brings the XTest keyboard's
// map: the grab is taken again while the shortcut is typed.
TEST_F(E2EFocusTest, ShortcutTogglesPastAPopupButNotPastAModalDialog) {
  Launch(SetupIni(QStringLiteral("ModeShortcut=Ctrl+Alt+M\n")));
  Shortcut();
  WaitMode(true);
  const unsigned long popup = MenuPopup();
  ASSERT_NE(popup, 0u);
  ASSERT_TRUE(WaitUntil([&] { return E.FocusWindow() == popup; }));
  Shortcut();
  WaitMode(false);
  EXPECT_TRUE(WaitClosed(popup)) << "the popup stayed";
  EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == TerminalWindow; }))
      << "the keyboard did not return to the other program";

  Shortcut();
  WaitMode(true);
  const unsigned long setup = SetupDialog();
  ASSERT_NE(setup, 0u);
  Shortcut();
  TicksPass();
  EXPECT_TRUE(E.InputWhole()) << "the shortcut toggled past a modal dialog";
  EXPECT_TRUE(E.WindowViewable(setup));
  const int focuses = E.FocusesGot(TerminalWindow);
  E.KeyTap("Escape");
  ASSERT_TRUE(WaitClosed(setup));
  TicksPass();
  EXPECT_TRUE(E.InputWhole());
  TerminalNotFocusedSince(focuses);
  KeysReachTheOverlay(TerminalKeys());
}

// A window of another program that takes the keyboard beneath the overlay in a drawing mode
// (as a window manager hands it on, or a program's new window) loses it to the overlay; one
// the user sees on the other monitor keeps it.
TEST_F(E2EFocusTest, HiddenWindowLosesTheKeyboardAVisibleOneKeepsIt) {
  Launch();
  ToDrawingMode();
  E.FocusSet(TerminalWindow);
  EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == E.OverlayWindow(); }))
      << "a window hidden beneath the overlay kept the keyboard";
  const std::vector<QString> before = TerminalKeys();
  KeysReachTheOverlay(before);

  const unsigned long beside = E.TestWindowCreate(QRect(M.right() + 300, 300, 400, 300), 0x305030);
  E.FocusSet(beside);
  EXPECT_TRUE(WaitUntil([&] { return E.FocusWindow() == beside; }));
  TicksPass();
  EXPECT_EQ(E.FocusWindow(), beside) << "the overlay took the keyboard from a visible window";
  E.KeyTap("a");
  EXPECT_TRUE(WaitUntil([&] { return !E.KeysReceived(beside).empty(); }));
}
