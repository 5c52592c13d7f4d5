// Control from the desktop, on Qt's offscreen platform: the command line, the bus names, the
// desktop actions on the real main window (modes, history, stocked pens, save, copy), the
// tray icon's menu and its availability rule, and the popup opened beside the toolbar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MainWindowFixture.h"
#include "app/CommandLine.h"
#include "app/DesktopActions.h"
#include "app/DesktopControl.h"
#include "app/ErrorBox.h"
#include "app/FrmAbout.h"
#include "app/FrmMain.h"
#include "app/PopupPlace.h"
#include "app/TrayIcon.h"
#include "platform/Monitors.h"
#include "platform/Services.h"
#include "platform/YnkError.h"
#include "setup/FrmSetup.h"
#include "support/Modal.h"
#include "support/Wait.h"

namespace {

using ynktest::OnNextModal;

using TOutcome = TCommandLine::TOutcome;
using A = TDesktopAction;

// Actions without an argument keep number 0 and an empty file. The parser tests compare whole
// requests with ==, so the parser must leave unused fields at these values too.
TDesktopRequest Req(A AAction, int ANumber = 0, const QString& AFile = QString()) {
  return TDesktopRequest{AAction, ANumber, AFile};
}

// What DesktopActionRun raised, or nothing.
std::optional<QString> RunError(TFrmMain& AMain, const TDesktopRequest& ARequest) {
  return ErrorCatch([&] { DesktopActionRun(AMain, ARequest); });
}

}  // namespace

// ---- The command line ----

TEST(CommandLineTest, OptionsBecomeActionsInTheirOrder) {
  struct TCase {
    QStringList args;
    TOutcome outcome;
    std::vector<TDesktopRequest> requests;
    // Matched with contains(), so the "" of the Run rows fits whatever text comes back and checks
    // nothing.
    const char* text;  // part of the help, version or error text
  };
  // Relative --save files are resolved against this folder and cleaned: "out.png" becomes
  // /home/u/work/out.png and "../b/c.bmp" becomes /home/u/b/c.bmp, while /tmp/a.jpg stays as it
  // is.
  const QString cwd = QStringLiteral("/home/u/work");
  // The rows also fix what wins when options clash. Help beats a bad value of a known option
  // ("--stocked 42" after --help), but an unknown option beats help. Any outcome other than Run
  // carries no requests, even when a valid action such as --pen came first.
  const TCase cases[] = {
      {{}, TOutcome::Run, {}, ""},
      {{"--whiteboard", "--undo"}, TOutcome::Run, {Req(A::Whiteboard), Req(A::Undo)}, ""},
      {{"--toggle", "--pen", "--cursor", "--redo", "--clear", "--copy", "--quit"},
       TOutcome::Run,
       {Req(A::Toggle), Req(A::Pen), Req(A::Cursor), Req(A::Redo), Req(A::Clear), Req(A::Copy),
        Req(A::Quit)},
       ""},
      {{"--undo", "--undo"}, TOutcome::Run, {Req(A::Undo), Req(A::Undo)}, ""},
      {{"--stocked", "3", "--stocked=0", "--stocked", "9"},
       TOutcome::Run,
       {Req(A::Stocked, 3), Req(A::Stocked, 0), Req(A::Stocked, 9)},
       ""},
      {{"--save", "out.png", "--save", "/tmp/a.jpg", "--save", "../b/c.bmp"},
       TOutcome::Run,
       {Req(A::Save, 0, "/home/u/work/out.png"), Req(A::Save, 0, "/tmp/a.jpg"),
        Req(A::Save, 0, "/home/u/b/c.bmp")},
       ""},
      // Qt's own options pass through to the application object.
      {{"-platform", "xcb", "--pen", "-style", "fusion"}, TOutcome::Run, {Req(A::Pen)}, ""},
      {{"--help"}, TOutcome::Help, {}, "--stocked N"},
      {{"-h"}, TOutcome::Help, {}, "--save FILE"},
      {{"--pen", "--help", "--stocked", "42"}, TOutcome::Help, {}, "Exit status"},
      {{"--version"}, TOutcome::Version, {}, "ynkora-desktop "},
      {{"--stocked", "42"}, TOutcome::Error, {}, "--stocked 42"},
      {{"--stocked", "x"}, TOutcome::Error, {}, "--stocked x"},
      {{"--stocked", "-1"}, TOutcome::Error, {}, "--stocked -1"},
      {{"--stocked"}, TOutcome::Error, {}, "stocked"},
      {{"--save", ""}, TOutcome::Error, {}, "empty"},
      {{"--bogus"}, TOutcome::Error, {}, "bogus"},
      {{"--help", "--bogus"}, TOutcome::Error, {}, "bogus"},
      {{"whiteboard"}, TOutcome::Error, {}, "Unexpected argument \"whiteboard\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    // The parser takes the full argument list with the program's name in front. Without that name
    // the first real argument would be taken for it and go unread.
    const TCommandLine cl =
        CommandLineParse(QStringList{QStringLiteral("ynkora-desktop")} + c.args, cwd, ":0");
    EXPECT_EQ(cl.Outcome, c.outcome) << cl.Text.toStdString();
    EXPECT_EQ(cl.Requests, c.requests);
    EXPECT_TRUE(cl.Text.contains(QLatin1String(c.text))) << cl.Text.toStdString();
  }
}

TEST(CommandLineTest, HelpListsEveryActionAndVersionTheBuild) {
  const QString help =
      CommandLineParse({QStringLiteral("x"), QStringLiteral("--help")}, "/", "").Text;
  // Walks the action table itself, so a row added there without a place in the help text fails
  // here with no change to the test.
  for (const TDesktopActionRow& row : DesktopActions)
    EXPECT_TRUE(help.contains(QStringLiteral("--") + QLatin1String(row.Option))) << row.Option;
  // The program is called "x" here, yet the text says ynkora-desktop: the name printed is fixed
  // and does not follow the first argument.
  EXPECT_EQ(CommandLineParse({QStringLiteral("x"), QStringLiteral("--version")}, "/", "").Text,
            QStringLiteral("ynkora-desktop %1\n").arg(VersionText()));
}

// A plain start shows the splash; --no-splash or any action (a desktop hotkey's start) does not.
TEST(CommandLineTest, SplashOnlyForAPlainStart) {
  // noSplash is what the option said, splash is the decision drawn from it and the requests. They
  // differ for "--pen": the option was not given, but the action alone keeps the splash away.
  struct TCase {
    QStringList args;
    bool noSplash = false;
    bool splash = false;
    std::vector<TDesktopRequest> requests;
  };
  const TCase cases[] = {
      {{}, false, true, {}},
      {{"-platform", "xcb"}, false, true, {}},
      {{"--no-splash"}, true, false, {}},
      {{"--pen"}, false, false, {Req(A::Pen)}},
      {{"--toggle"}, false, false, {Req(A::Toggle)}},
      {{"--whiteboard", "--no-splash", "--undo"}, true, false, {Req(A::Whiteboard), Req(A::Undo)}},
      {{"--no-splash", "--no-splash"}, true, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const TCommandLine cl =
        CommandLineParse(QStringList{QStringLiteral("ynkora-desktop")} + c.args, "/", ":0");
    ASSERT_EQ(cl.Outcome, TOutcome::Run) << cl.Text.toStdString();
    EXPECT_EQ(cl.NoSplash, c.noSplash);
    EXPECT_EQ(cl.SplashShown(), c.splash);
    EXPECT_EQ(cl.Requests, c.requests);
  }
  // The option is a plain switch, so giving it a value is an error and is not read as "on".
  EXPECT_EQ(
      CommandLineParse({QStringLiteral("x"), QStringLiteral("--no-splash=1")}, "/", "").Outcome,
      TOutcome::Error);
  EXPECT_TRUE(CommandLineParse({QStringLiteral("x"), QStringLiteral("--help")}, "/", "")
                  .Text.contains(QLatin1String("--no-splash")));
}

TEST(CommandLineTest, DisplayFromQtsOptionElseTheEnvironment) {
  // The third parameter stands for the environment's display and counts only when the arguments
  // hold no -display. Either one is passed on unchanged: ":7.0" keeps its screen number here, and
  // DesktopServiceName drops it later.
  EXPECT_EQ(CommandLineParse({QStringLiteral("x")}, "/", QStringLiteral(":3")).Display,
            QStringLiteral(":3"));
  EXPECT_EQ(CommandLineParse({QStringLiteral("x"), QStringLiteral("-display"),
                              QStringLiteral(":7.0"), QStringLiteral("--pen")},
                             "/", QStringLiteral(":3"))
                .Display,
            QStringLiteral(":7.0"));
}

// ---- Bus names and stocked keys ----

TEST(DesktopServiceNameTest, OneValidNamePerDisplay) {
  // The screen number goes, so :0 and :0.1 share one name, and so does a "unix" host. Other
  // characters that are not letters or digits become "_": in "[::1]:3" the "[::" gives three, and
  // "]:" gives two before the 3. Dots in a host name are replaced as well, since a dot would start
  // a new element of the bus name. The Display_ in front keeps the last element from starting with
  // a digit.
  const std::pair<const char*, const char*> cases[] = {
      {":0", "org.example.YnkoraDesktop.Display_0"},
      {":0.1", "org.example.YnkoraDesktop.Display_0"},
      {"unix:0", "org.example.YnkoraDesktop.Display_0"},
      {":12", "org.example.YnkoraDesktop.Display_12"},
      {"localhost:10.0", "org.example.YnkoraDesktop.Display_localhost_10"},
      {"host.example.org:2", "org.example.YnkoraDesktop.Display_host_example_org_2"},
      {"[::1]:3", "org.example.YnkoraDesktop.Display____1__3"},
      {"", "org.example.YnkoraDesktop.Display_none"},
  };
  // Elements of letters, digits, "_" and "-", none starting with a digit.
  const QRegularExpression valid(
      QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
  for (const auto& [display, name] : cases) {
    const QString got = DesktopServiceName(QLatin1String(display));
    EXPECT_EQ(got, QLatin1String(name)) << display;
    EXPECT_TRUE(valid.match(got).hasMatch()) << got.toStdString();
    // D-Bus allows at most 255 characters in a bus name.
    EXPECT_LE(got.size(), 255);
  }
}

// Every row of the table is a method of the interface, with the row's argument.
TEST(DesktopControlTest, EveryActionIsAMethodOfTheInterface) {
  // The static meta-object is enough to look up the methods, so the test needs neither a bus nor a
  // TDesktopControl object.
  const QMetaObject& meta = TDesktopControl::staticMetaObject;
  for (const TDesktopActionRow& row : DesktopActions) {
    // The text has to match the signature as Qt's meta-object writes it, with the bare type name:
    // a StockKey row gives "(int)", a File row "(QString)" and a row without argument "()".
    const char* arg = row.Arg == TActionArg::StockKey ? "int"
                      : row.Arg == TActionArg::File   ? "QString"
                                                      : "";
    const QByteArray signature = QByteArray(row.Method) + '(' + arg + ')';
    const int index = meta.indexOfSlot(signature.constData());
    // indexOfSlot gives -1 for an unknown signature. The test must stop there, because the
    // attributes of method(-1) would mean nothing.
    ASSERT_GE(index, 0) << signature.constData();
    // Qt D-Bus tells scriptable slots from the others by this flag when an object is exported, so
    // a slot that lost it could vanish from the bus while still being found by name.
    EXPECT_TRUE(meta.method(index).attributes() & QMetaMethod::Scriptable) << row.Method;
  }
  // Qt D-Bus takes the interface's name from this class info, so it has to equal the constant used
  // elsewhere.
  EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("D-Bus Interface")).value(),
               DesktopInterfaceName);
}

TEST(StockIndexOfKeyTest, DigitKeysOneToNineThenZero) {
  // The keys follow the order of the keyboard's digit row, where 0 comes after 9: key 1 is index
  // 0, key 9 is index 8 and key 0 is index 9. Numbers outside 0 to 9 give nothing and are not
  // clamped.
  for (int key = 1; key <= 9; ++key) EXPECT_EQ(StockIndexOfKey(key), key - 1);
  EXPECT_EQ(StockIndexOfKey(0), 9);
  EXPECT_EQ(StockIndexOfKey(10), std::nullopt);
  EXPECT_EQ(StockIndexOfKey(42), std::nullopt);
  EXPECT_EQ(StockIndexOfKey(-1), std::nullopt);
}

// ---- The actions on the main window ----

class DesktopActionTest : public MainWindowFixture {
 protected:
  // Reads the pen bitmap of the drawing shown now, so the same point can hold ink on the desktop
  // and none on the whiteboard.
  int InkAlpha(QPoint AAt) const { return qAlpha(Main->Surface().PenBitmapGet().pixel(AAt)); }
  // For actions that must succeed: an error is recorded as a failure and the test goes on. Tests
  // that expect a refusal call RunError themselves.
  void Run(const TDesktopRequest& ARequest) {
    const std::optional<QString> e = RunError(*Main, ARequest);
    EXPECT_FALSE(e.has_value()) << e.value_or(QString()).toStdString();
  }
};

TEST_F(DesktopActionTest, ModeActionsSetOrToggleTheMode) {
  struct TStep {
    A action;
    TWindowMode mode;
    TWindowMode previous;  // PreYnkMode: an action that finds its mode already set changes nothing
  };
  // Each step starts in the mode the step before it left, so a row added in the middle changes
  // what the later ones should expect. Toggle goes to cursor mode from a drawing mode, and from
  // cursor mode to the previous one: the third step leaves cursor with desktop pen as previous, so
  // the fourth returns to the pen.
  const TStep steps[] = {
      {A::Pen, ModeDesktopPen, ModeCursor},
      {A::Pen, ModeDesktopPen, ModeCursor},
      {A::Toggle, ModeCursor, ModeDesktopPen},
      {A::Toggle, ModeDesktopPen, ModeCursor},
      {A::Whiteboard, ModeWhiteboard, ModeDesktopPen},
      {A::Whiteboard, ModeWhiteboard, ModeDesktopPen},
      {A::Toggle, ModeCursor, ModeWhiteboard},  // as the mode key: back to cursor mode
      {A::Cursor, ModeCursor, ModeWhiteboard},
      {A::Whiteboard, ModeWhiteboard, ModeCursor},
      {A::Cursor, ModeCursor, ModeWhiteboard},
  };
  int i = 0;
  for (const TStep& s : steps) {
    Run(Req(s.action));
    EXPECT_EQ(Main->YnkModeGet(), s.mode) << "step " << i;
    EXPECT_EQ(Main->PreYnkModeGet(), s.previous) << "step " << i;
    ++i;
  }
}

TEST_F(DesktopActionTest, UndoRedoAndClearActOnTheDrawingShown) {
  // The middle of the stroke below, from (50, 50) to (150, 80): half of 200 and half of 130.
  const QPoint ink(100, 65);
  Draw(QPoint(50, 50), QPoint(150, 80));
  ASSERT_GT(InkAlpha(ink), 0);
  // Clearing is a step of the history like a stroke. With the stroke and the clearing recorded,
  // the first undo restores the ink, the second removes the stroke and the third finds nothing.
  Run(Req(A::Clear));
  EXPECT_EQ(InkAlpha(ink), 0);
  Run(Req(A::Undo));
  EXPECT_GT(InkAlpha(ink), 0) << "undo brings the erased drawing back";
  Run(Req(A::Undo));
  EXPECT_EQ(InkAlpha(ink), 0);
  EXPECT_FALSE(Main->Surface().CanUndo());
  Run(Req(A::Undo));  // nothing left: no error
  // The undo that found nothing must leave the redo steps alone: one redo brings back the stroke,
  // not yet the clearing.
  Run(Req(A::Redo));
  EXPECT_GT(InkAlpha(ink), 0);
  // The whiteboard has its own history.
  Run(Req(A::Whiteboard));
  EXPECT_FALSE(Main->Surface().CanUndo());
  EXPECT_EQ(InkAlpha(ink), 0);
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DesktopActionTest, StockedTakesThePenOfItsDigitKey) {
  for (int key = 0; key <= 9; ++key) {
    Run(Req(A::Stocked, key));
    const int index = key == 0 ? 9 : key - 1;
    EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[static_cast<size_t>(index)])
        << "key " << key;
  }
  // Sets a known pen first, key 2 being index 1, so that a refused key which still changed the pen
  // would show in the comparison below.
  Run(Req(A::Stocked, 2));
  for (const int bad : {10, 42, -1}) {
    const std::optional<QString> e = RunError(*Main, Req(A::Stocked, bad));
    ASSERT_TRUE(e.has_value()) << bad;
    EXPECT_TRUE(e->contains(QString::number(bad))) << e->toStdString();
    EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[1]);
  }
}

TEST_F(DesktopActionTest, SaveWritesWhatTheSaveCommandWritesAndReportsFailures) {
  Run(Req(A::Whiteboard));
  Draw(QPoint(50, 50), QPoint(150, 80));
  Run(Req(A::Save, 0, Path("action.png")));
  // The same drawing is saved again by the surface's own capture, as the reference. Nothing may
  // change the drawing between the two saves.
  Main->Surface().CaptureFile(Path("command.png"));
  const QImage action(Path("action.png"));
  // Two null images compare equal, so without this check two failed reads would pass as a match.
  ASSERT_FALSE(action.isNull());
  EXPECT_EQ(action, QImage(Path("command.png")));

  struct TBad {
    QString file;
    const char* says;
  };
  // One row for each kind of failure: a path that is not absolute, a file type that is not
  // supported and a folder that does not exist. Each message has to name its cause, and no file
  // may be left behind.
  const TBad bad[] = {
      {QStringLiteral("relative.png"), "absolute"},
      {Path("drawing.xyz"), ".xyz"},
      {Path("missing/folder/drawing.png"), "drawing.png"},
  };
  for (const TBad& b : bad) {
    const std::optional<QString> e = RunError(*Main, Req(A::Save, 0, b.file));
    ASSERT_TRUE(e.has_value()) << b.file.toStdString();
    EXPECT_TRUE(e->contains(QLatin1String(b.says))) << e->toStdString();
    EXPECT_FALSE(QFile::exists(b.file));
  }
  // The caller gets the errors; no box opens.
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DesktopActionTest, CopyPutsTheSavedImageOnTheClipboardAsPng) {
  Draw(QPoint(50, 50), QPoint(150, 80));
  Run(Req(A::Copy));
  // Saved straight after the copy, so both show the same state and can be compared pixel by pixel.
  Run(Req(A::Save, 0, Path("saved.png")));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
  const QImage copied = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied, QImage(Path("saved.png")));
  // Programs that ask for a plain image get the same picture.
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(copied.format()), copied);
}

TEST_F(DesktopActionTest, ActionsWaitForNoDialogAndCloseThePopup) {
  Main->CommandExecute(fcColor);
  ASSERT_TRUE(Main->PopupGet().isVisible());
  Run(Req(A::Pen));
  EXPECT_FALSE(Main->PopupGet().isVisible());

  // While a dialog of the program runs, an action is refused and changes nothing.
  std::optional<QString> during;
  QDialog dialog;
  // Has to be set up before exec(), which blocks until the dialog closes. The action is tried from
  // inside the dialog's event loop, and reject() is what lets exec() return.
  OnNextModal([&](QWidget* AModal) {
    during = RunError(*Main, Req(A::Whiteboard));
    qobject_cast<QDialog*>(AModal)->reject();
  });
  dialog.setModal(true);
  dialog.exec();
  ASSERT_TRUE(during.has_value());
  EXPECT_TRUE(during->contains(QStringLiteral("dialog"))) << during->toStdString();
  // Still the mode of the Pen action above. A refusal that came only after the mode was switched
  // would leave the whiteboard here.
  EXPECT_EQ(Main->YnkModeGet(), ModeDesktopPen);
}

TEST_F(DesktopActionTest, ThePopupOpensBesideTheToolbarOnTheCaptureMonitor) {
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  const QRect monitor = MonitorRect(Main->Setup().CaptureMonitor);
  // Toolbar and panel are both brought to screen coordinates, as the monitor's rectangle is,
  // before they are compared.
  const QRect bar(Main->Toolbar().mapToGlobal(QPoint(0, 0)), Main->Toolbar().size());
  ASSERT_TRUE(monitor.contains(bar));
  for (const TTagCommand cmd : {fcColor, fcWidth, fcDash, fcKind, fcStock, fcMenu}) {
    Main->CommandExecute(cmd);
    ASSERT_TRUE(Main->PopupGet().isVisible()) << cmd;
    // PanelRect is relative to the popup's window, so the window's position is added.
    const QRect panel =
        Main->PopupGet().PanelRect().translated(Main->PopupGet().geometry().topLeft());
    // The expected place is worked out from the panel's own size, so only the position is checked
    // here. The two checks after it hold without relying on PopupPanelPlace.
    EXPECT_EQ(panel, PopupPanelPlace(monitor, bar, panel.size())) << cmd;
    EXPECT_TRUE(monitor.contains(panel)) << cmd;
    EXPECT_FALSE(panel.intersects(bar)) << cmd;
    // Closed each time, so that the visibility check of the next command cannot pass on a popup
    // left open by this one.
    Main->PopupGet().PopupClose();
  }
}

// ---- The tray icon ----

class TrayTest : public DesktopActionTest {
 protected:
  void SetUp() override {
    DesktopActionTest::SetUp();
    // The tray refers to the main window, so it is created after it and destroyed before it in
    // TearDown. The function reads Available at each call, which lets a test make the tray appear
    // later.
    Tray = std::make_unique<TTrayIcon>(*Main, [this] { return Available; });
  }
  void TearDown() override {
    Tray.reset();
    DesktopActionTest::TearDown();
  }
  // The checked mode entries, as text.
  QStringList Checked() const {
    // A list and not a single name, so that two checked entries, or none, also fail the
    // comparison.
    QStringList out;
    for (QAction* a : {Tray->ActionCursor(), Tray->ActionPen(), Tray->ActionWhiteboardMode()})
      if (a->isChecked()) out << a->text();
    return out;
  }

  bool Available = false;
  std::unique_ptr<TTrayIcon> Tray;
};

TEST_F(TrayTest, TheIconComesOnlyOnceTheDesktopHasATray) {
  EXPECT_EQ(Tray->Icon(), nullptr);
  Tray->AvailabilityCheck();
  EXPECT_EQ(Tray->Icon(), nullptr);
  Available = true;
  Tray->AvailabilityCheck();
  ASSERT_NE(Tray->Icon(), nullptr);
  EXPECT_EQ(Tray->Icon()->contextMenu(), Tray->Menu());
  QSystemTrayIcon* first = Tray->Icon();
  Tray->AvailabilityCheck();
  // Checking again while the tray is there must keep the icon and not replace it.
  EXPECT_EQ(Tray->Icon(), first) << "one icon";
}

TEST_F(TrayTest, MenuSwitchesAndShowsTheMode) {
  EXPECT_EQ(Checked(), QStringList{QStringLiteral("Cursor mode")});
  struct TStep {
    QAction* action;
    TWindowMode mode;
    const char* checked;  // "" in none
  };
  // ActionWhiteboardMode selects the whiteboard, while ActionWhiteboard switches it on and off:
  // from desktop pen the first trigger gives the whiteboard and the second returns to desktop pen.
  // Choosing the entry of the mode already set must not uncheck it.
  const TStep steps[] = {
      {Tray->ActionPen(), ModeDesktopPen, "Desktop pen mode"},
      {Tray->ActionPen(), ModeDesktopPen, "Desktop pen mode"},  // stays checked
      {Tray->ActionWhiteboardMode(), ModeWhiteboard, "Whiteboard mode"},
      {Tray->ActionToggle(), ModeCursor, "Cursor mode"},
      {Tray->ActionToggle(), ModeDesktopPen, "Desktop pen mode"},
      {Tray->ActionWhiteboard(), ModeWhiteboard, "Whiteboard mode"},
      {Tray->ActionWhiteboard(), ModeDesktopPen, "Desktop pen mode"},  // back to the mode before
      {Tray->ActionCursor(), ModeCursor, "Cursor mode"},
  };
  int i = 0;
  for (const TStep& s : steps) {
    s.action->trigger();
    EXPECT_EQ(Main->YnkModeGet(), s.mode) << "step " << i;
    EXPECT_EQ(Checked(), QStringList{QLatin1String(s.checked)}) << "step " << i;
    ++i;
  }
  // A change from elsewhere (the mode key, the toolbar) shows too.
  Main->ModeSet(ModeWhiteboard);
  // The menu was neither opened nor told that it is about to show, so its check marks have to
  // follow the mode change by themselves.
  EXPECT_EQ(Checked(), QStringList{QStringLiteral("Whiteboard mode")});
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TrayTest, SetupAndAboutOpenTheirDialogsAndTheMenuWaitsMeanwhile) {
  // The dialogs are set before the table below is built, because it copies their pointers.
  Main->SetupDialogSet(new TFrmSetup(Main.get()));
  Main->AboutDialogSet(new TFrmAbout(Main.get()));
  struct TCase {
    QAction* action;
    QDialog* dialog;
  };
  for (const TCase& c : {TCase{Tray->ActionSetup(), Main->SetupDialog()},
                         TCase{Tray->ActionAbout(), Main->AboutDialog()}}) {
    QWidget* seen = nullptr;
    bool entriesOff = false;
    OnNextModal([&](QWidget* AModal) {
      seen = AModal;
      // The entries are enabled or disabled when the menu is about to show. The menu is never
      // really opened here, so the signal is sent by hand, and the states are read only after it.
      Q_EMIT Tray->Menu()->aboutToShow();
      entriesOff = !Tray->ActionToggle()->isEnabled() && !Tray->ActionQuit()->isEnabled();
      qobject_cast<QDialog*>(AModal)->reject();
    });
    // Returns only after the handler has rejected the dialog. If no dialog came up, seen stays
    // null and the comparison fails.
    c.action->trigger();
    EXPECT_EQ(seen, c.dialog) << c.action->text().toStdString();
    EXPECT_TRUE(entriesOff) << "the menu stays usable over a dialog";
    // With the dialog gone, the next showing has to enable the entries again.
    Q_EMIT Tray->Menu()->aboutToShow();
    EXPECT_TRUE(Tray->ActionToggle()->isEnabled());
  }
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}
