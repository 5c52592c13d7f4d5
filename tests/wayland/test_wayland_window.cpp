// The real main window under XWayland on a compositor that does not apply X input shapes
// (sway), with a native Wayland window beneath that had the keyboard: cursor mode leaves every
// click to the desktop, a drawing mode takes the drawing keys from the desktop, and the
// program's own dialogs and boxes get the keys while they show above the overlay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "WaylandSession.h"
#include "app/ErrorBox.h"
#include "app/FrmMain.h"
#include "app/MainPopup.h"
#include "journal/DrawingJournal.h"
#include "model/History.h"
#include "platform/Desktop.h"
#include "platform/Focus.h"
#include "platform/Monitors.h"
#include "platform/YnkError.h"
#include "settings/Settings.h"
#include "setup/FrmSetup.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

int Input(const QStringList& AArgs) {
  return ynkwl::Run(ynkwl::HarnessTool(QStringLiteral("wl-input.sh")), AArgs);
}

bool OnScreen(QWidget* AWindow) {
  return AWindow != nullptr && AWindow->isVisible() && AWindow->windowHandle() != nullptr &&
         AWindow->windowHandle()->isExposed();
}

// Waits for the next modal window of ours to be on the screen and to hold the keyboard, then
// checks that the screen shows it (not the overlay over it, not the window beneath) and types
// AKeys (harness key names) as a user would. ATyped tells whether the keys were sent, ASeen
// whether the screenshot showed the window.
void TypeIntoNextModal(const QStringList& AKeys, bool& ATyped, bool& ASeen) {
  // Moved away before the focus is looked at: the compositor's focus follows the pointer.
  ynkwl::PointerAway();
  auto* poll = new QTimer(qApp);
  poll->setInterval(20);
  QObject::connect(
      poll, &QTimer::timeout, poll, [poll, AKeys, &ATyped, &ASeen, tries = 0, shots = 0]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        // Our grab has the keys at once; the compositor gives the window its keyboard focus
        // once it has mapped it, and a key typed before then goes to the window it had.
        const bool ready = OnScreen(modal) && KeyboardFocusGet() == modal->winId() &&
                           ynkwl::FocusedXWindow() == modal->winId();
        if (!ready && ++tries < 500) return;
        if (!ready) {
          poll->stop();
          poll->deleteLater();
          // The keys never reach it: close it so the test can report instead of hanging.
          std::fprintf(stderr, "modal %p on screen %d, focus %llx, compositor's focus %llx\n",
                       static_cast<void*>(modal), OnScreen(modal),
                       static_cast<unsigned long long>(KeyboardFocusGet()),
                       ynkwl::FocusedXWindow());
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal()) w->close();
          return;
        }
        // A window of Qt's default palette, not the native window's blue nor the overlay's
        // fill; it shows once Qt has painted it and the compositor has drawn that.
        const QImage shot = ynkwl::Screenshot();
        const QPoint centre = modal->frameGeometry().center();
        ASeen = !shot.isNull() && shot.rect().contains(centre) &&
                QColor(shot.pixel(centre)).lightness() > 200;
        if (!ASeen && ++shots < 50) return;
        poll->stop();
        poll->deleteLater();
        if (!ASeen) ynktest::DumpImage(shot, QStringLiteral("modal_not_seen"));
        QStringList args{QStringLiteral("key")};
        args << AKeys;
        ATyped = Input(args) == 0;
        // Keys that did not close it: closed here, so the test reports instead of hanging.
        QPointer<QWidget> still(modal);
        QTimer::singleShot(10000, qApp, [still, &ATyped] {
          QWidget* w = still.data();
          if (w == nullptr || !w->isVisible()) return;
          ATyped = false;
          w->close();
        });
      });
  poll->start();
}

class WaylandWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(Desktop().Name(), "xwayland");
    ASSERT_FALSE(Desktop().ClickThrough());
    ASSERT_TRUE(FDir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("state"))));
    FProbe = std::make_unique<ynkwl::TProbe>(QStringLiteral("3366cc"));
    ASSERT_TRUE(FProbe->Drawn()) << FProbe->Describe().toStdString();
    ASSERT_TRUE(ynktest::WaitUntil([this] { return FProbe->Log().contains("keyboard enter"); }));
    MonitorsEnum();
    ErrorBoxHandlerSet({});
    if (FNoticeKept)
      FJournal = std::make_unique<TDrawingJournal>(FDir.filePath(QStringLiteral("journal")));
    Main = std::make_unique<TFrmMain>(nullptr, FJournal.get());
    Main->SetupDialogSet(new TFrmSetup(Main.get()));
    Main->show();
    // Cursor mode at start: off the screen here.
    ASSERT_TRUE(ynktest::WaitUntil([this] { return !Main->ModeSetting() && !Main->isVisible(); }));
    if (!FNoticeKept) {
      CloseNotices();
      // The notice had the keyboard; the compositor gives it back to the window beneath.
      ASSERT_TRUE(ynktest::WaitUntil([this] { return FProbe->HasKeyboard(); }))
          << FProbe->Log().toStdString();
    }
  }
  void TearDown() override {
    // What the window beneath received (pointer, keys, keyboard focus), for a failed check.
    if (HasFailure() && FProbe)
      std::fprintf(stderr, "the probe's log:\n%s\n", qPrintable(FProbe->Log()));
    Main.reset();
    FProbe.reset();
  }

  static QWidget* Notice() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("DesktopNotice") && w->isVisible()) return w;
    return nullptr;
  }

  // The notice at start is not what these tests look at, unless they keep it.
  static void CloseNotices() {
    ynktest::WaitUntil(
        [] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("DesktopNotice") && w->isVisible()) w->close();
          return true;
        },
        300);
  }

  // Once the overlay has the keys: our grab has them at once, the compositor's keyboard focus
  // leaves the window beneath once it has mapped the overlay (a key typed before that reaches
  // the window beneath).
  void Drawing() {
    Main->ModeSet(ModeDesktopPen);
    ASSERT_TRUE(ynktest::WaitUntil([this] {
      return !Main->ModeSetting() && OnScreen(Main.get()) && KeyboardFocusGet() == Main->winId() &&
             !FProbe->HasKeyboard();
    })) << FProbe->Log().toStdString();
  }

  // Keypad + typed once the overlay is on the screen with the keyboard zooms in; a few tries
  // while the overlay maps anew (the window that had the keys lets them go before the
  // compositor gives them to the overlay, and the window beneath may have them in between).
  bool ZoomsByKeypad() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!ynktest::WaitUntil([this] {
            return !Main->ModeSetting() && OnScreen(Main.get()) &&
                   KeyboardFocusGet() == Main->winId() && !FProbe->HasKeyboard();
          }))
        return false;
      const float zoom = Main->Surface().YnkZoomGet();
      if (Input({QStringLiteral("key"), QStringLiteral("kp_add")}) != 0) return false;
      if (ynktest::WaitUntil([&] { return Main->Surface().YnkZoomGet() > zoom; }, 1000))
        return true;
    }
    return false;
  }

  bool FNoticeKept = false;
  QTemporaryDir FDir;
  std::unique_ptr<ynkwl::TProbe> FProbe;
  std::unique_ptr<TDrawingJournal> FJournal;
  std::unique_ptr<TFrmMain> Main;
};

TEST_F(WaylandWindow, CursorModeLeavesClicksToTheDesktopDrawingModeTakesTheKeys) {
  // Cursor mode: the click lands in the native window.
  int from = FProbe->LineCount();
  ASSERT_EQ(Input({QStringLiteral("click"), QStringLiteral("600"), QStringLiteral("500")}), 0);
  EXPECT_TRUE(ynktest::WaitUntil([&] {
    return !FProbe->Lines(QStringLiteral("pointer button 0x110 press"), from).isEmpty();
  })) << FProbe->Log().toStdString();

  Drawing();
  from = FProbe->LineCount();
  const float zoom = Main->Surface().YnkZoomGet();
  ASSERT_EQ(Input({QStringLiteral("key"), QStringLiteral("kp_add")}), 0);
  EXPECT_TRUE(ynktest::WaitUntil([&] { return Main->Surface().YnkZoomGet() > zoom; }));
  ASSERT_EQ(Input({QStringLiteral("key"), QStringLiteral("3")}), 0);
  const TAlphaColor third = Main->Setup().StockedPens[2].YnkColor;
  EXPECT_TRUE(ynktest::WaitUntil([&] { return Main->Surface().YnkColor() == third; }));
  ASSERT_EQ(Input({QStringLiteral("key"), QStringLiteral("1")}), 0);
  const TAlphaColor first = Main->Setup().StockedPens[0].YnkColor;
  EXPECT_TRUE(ynktest::WaitUntil([&] { return Main->Surface().YnkColor() == first; }));
  // None of it reached the window beneath, nor a click on the drawing.
  ASSERT_EQ(Input({QStringLiteral("drag"), QStringLiteral("400"), QStringLiteral("300"),
                   QStringLiteral("600"), QStringLiteral("350")}),
            0);
  EXPECT_TRUE(ynktest::WaitUntil([this] { return Main->Surface().CanUndo(); }));
  EXPECT_TRUE(FProbe->Lines(QStringLiteral("key "), from).isEmpty()) << FProbe->Log().toStdString();
  EXPECT_TRUE(FProbe->Lines(QStringLiteral("pointer button"), from).isEmpty());

  // A save over the desktop holds the native window beneath (through the screenshot portal)
  // with the ink on it.
  const QString file = FDir.filePath(QStringLiteral("saved.png"));
  Main->Surface().CaptureFile(file);
  const QImage saved(file);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.pixel(100, 600) & 0xffffffU, 0x3366ccU);
  int inked = 0;
  for (int y = 0; y < saved.height(); ++y)
    for (int x = 0; x < saved.width(); ++x) inked += (saved.pixel(x, y) & 0xffffffU) != 0x3366ccU;
  EXPECT_GT(inked, 100) << "the stroke is not in the picture";

  // Back in cursor mode the drawing leaves the screen, and clicks reach the desktop again.
  Main->ModeSet(ModeCursor);
  ASSERT_TRUE(ynktest::WaitUntil([this] { return !Main->ModeSetting() && !Main->isVisible(); }));
  ynkwl::PointerAway();
  const QImage shot = ynkwl::Screenshot();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.pixel(500, 325) & 0xffffffU, 0x3366ccU) << "the ink stays on the screen";
  from = FProbe->LineCount();
  ASSERT_EQ(Input({QStringLiteral("click"), QStringLiteral("500"), QStringLiteral("325")}), 0);
  EXPECT_TRUE(ynktest::WaitUntil([&] {
    return !FProbe->Lines(QStringLiteral("pointer button 0x110 press"), from).isEmpty();
  }));
  // The ink is kept for the next drawing mode.
  EXPECT_TRUE(Main->Surface().CanUndo());
}

TEST_F(WaylandWindow, DialogsAboveTheOverlayTakeTheKeys) {
  Drawing();
  // The setup dialog: Escape, typed as a user would, closes it.
  bool typed = false;
  bool seen = false;
  TypeIntoNextModal({QStringLiteral("esc")}, typed, seen);
  Main->CommandExecute(fcSetup);
  EXPECT_TRUE(typed) << "the setup dialog never held the keyboard";
  EXPECT_TRUE(seen) << "the setup dialog is not on the screen";
  // The overlay has the keyboard back (it maps anew for the compositor to give it the
  // keyboard; a key typed in that moment may be lost): keypad + zooms.
  EXPECT_TRUE(ZoomsByKeypad());

  // The error box: Return closes it.
  typed = false;
  seen = false;
  TypeIntoNextModal({QStringLiteral("return")}, typed, seen);
  ErrorBoxShow(EYnkError(QStringLiteral("A test error.")));
  EXPECT_TRUE(typed) << "the error box never held the keyboard";
  EXPECT_TRUE(seen) << "the error box is not on the screen";
  EXPECT_TRUE(ZoomsByKeypad());
}

// The pointer jumps from the overlay onto a popup's cell and clicks at once (as a tablet pen
// or a remote desktop does): the cell is chosen, not the shadow around the panel.
TEST_F(WaylandWindow, PopupCellTakesAClickThatJumpedOntoIt) {
  Drawing();
  ASSERT_EQ(Input({QStringLiteral("move"), QStringLiteral("40"), QStringLiteral("600")}), 0);
  TMainPopup& popup = Main->PopupGet();
  Main->CommandExecute(fcKind);
  ASSERT_TRUE(ynktest::WaitUntil([&] { return OnScreen(&popup); }));
  const TYnkType before = Main->Surface().YnkType();
  const auto* stamp = std::get_if<TStampKind>(&popup.Cell(4)->Stamp());
  ASSERT_NE(stamp, nullptr);
  ASSERT_NE(stamp->Kind, before);
  const QPoint cell = popup.Cell(4)->mapToGlobal(popup.Cell(4)->rect().center());
  ASSERT_EQ(Input({QStringLiteral("click"), QString::number(cell.x()), QString::number(cell.y())}),
            0);
  EXPECT_TRUE(ynktest::WaitUntil([&] { return Main->Surface().YnkType() == stamp->Kind; }))
      << "kind " << static_cast<int>(Main->Surface().YnkType());
  EXPECT_TRUE(ynktest::WaitUntil([&] { return !popup.isVisible(); }));

  // The next drawing (of the kind chosen) starts where its press was, not where the jump would
  // have put it again, and spans the drag from there to its release, nothing beyond.
  TYnkManager* history = Main->Surface().YnkManager();
  ASSERT_NE(history, nullptr);
  const size_t strokes = history->UndoList().size();
  const QPoint from(800, 400);
  const QPoint to(1100, 500);
  ASSERT_EQ(Input({QStringLiteral("drag"), QString::number(from.x()), QString::number(from.y()),
                   QString::number(to.x()), QString::number(to.y())}),
            0);
  ASSERT_TRUE(ynktest::WaitUntil([&] { return history->UndoList().size() > strokes; }))
      << "strokes " << strokes << " down " << Main->Surface().IsMouseDown();
  const TPolygon& points = history->UndoList().back()->YnkPoints;
  ASSERT_FALSE(points.empty());
  const auto global = [this](TPointF AImage) {
    const TPointF at = Main->Surface().ImageToScreen(AImage);
    return Main->Surface().mapToGlobal(QPointF(at.X, at.Y) / Main->devicePixelRatioF());
  };
  const QPointF first = global(points.front());
  EXPECT_LE((first - from).manhattanLength(), 4) << first.x() << "," << first.y();
  QPointF low = first;
  QPointF high = first;
  for (const TPointF& p : points) {
    const QPointF g = global(p);
    low = {std::min(low.x(), g.x()), std::min(low.y(), g.y())};
    high = {std::max(high.x(), g.x()), std::max(high.y(), g.y())};
  }
  EXPECT_LE((low - from).manhattanLength(), 4) << low.x() << "," << low.y();
  EXPECT_LE((high - to).manhattanLength(), 4) << high.x() << "," << high.y();
}

// The notice at start stays open; the window records into a journal.
class WaylandNotice : public WaylandWindow {
 protected:
  WaylandNotice() { FNoticeKept = true; }

  // The notice shows in front of the drawing; Return closes it and the keys go back to the
  // drawing.
  void ReturnClosesInFrontOfTheDrawing(const QPointer<QWidget>& ANotice) {
    EXPECT_FALSE(OnScreen(Main.get())) << "the drawing lies over the notice";
    ASSERT_EQ(Input({QStringLiteral("key"), QStringLiteral("return")}), 0);
    EXPECT_TRUE(ynktest::WaitUntil([&] {
      const QWidget* w = ANotice.data();
      return w == nullptr || !w->isVisible();
    }));
    EXPECT_TRUE(ZoomsByKeypad());
  }
};

// The notice at start, left open in cursor mode, is not covered by the drawing when a drawing
// mode starts: it comes in front with the keyboard, Return closes it, and then the drawing is
// there with the keys, also where the notice was.
TEST_F(WaylandNotice, NoticeLeftOpenComesInFrontOfTheDrawingAndReturnClosesIt) {
  QPointer<QWidget> notice;
  ASSERT_TRUE(ynktest::WaitUntil([&] {
    notice = Notice();
    return OnScreen(notice);
  }));
  const QRect place = notice.data() != nullptr ? notice.data()->frameGeometry() : QRect();
  const WId box = notice.data() != nullptr ? notice.data()->winId() : 0;
  Main->ModeSet(ModeDesktopPen);
  // Our grab has the keys at once, the compositor once it has mapped the notice anew.
  ASSERT_TRUE(ynktest::WaitUntil([&] {
    return !Main->ModeSetting() && OnScreen(notice) && KeyboardFocusGet() == box &&
           ynkwl::FocusedXWindow() == box;
  })) << "focus "
      << KeyboardFocusGet() << ", the compositor's " << ynkwl::FocusedXWindow();
  ASSERT_NO_FATAL_FAILURE(ReturnClosesInFrontOfTheDrawing(notice));
  TYnkManager* history = Main->Surface().YnkManager();
  ASSERT_NE(history, nullptr);
  const size_t strokes = history->UndoList().size();
  const QPoint c = place.center();
  ASSERT_EQ(Input({QStringLiteral("drag"), QString::number(c.x() - 50), QString::number(c.y()),
                   QString::number(c.x() + 50), QString::number(c.y())}),
            0);
  EXPECT_TRUE(ynktest::WaitUntil([&] { return history->UndoList().size() > strokes; }));
}

// A notice that comes while one draws (a failed write of the journal) is not covered either:
// the drawing steps off the screen while it shows, and Return gives the keys back to the
// drawing.
TEST_F(WaylandNotice, NoticeWhileDrawingComesInFrontAndReturnGivesTheKeysBack) {
  CloseNotices();
  Drawing();
  Q_EMIT FJournal->Failed(QStringLiteral("The disk is full."));
  QPointer<QWidget> notice;
  ASSERT_TRUE(ynktest::WaitUntil([&] {
    notice = Notice();
    return OnScreen(notice) && KeyboardFocusGet() == notice.data()->winId() &&
           ynkwl::FocusedXWindow() == notice.data()->winId();
  })) << "focus "
      << KeyboardFocusGet() << ", the compositor's " << ynkwl::FocusedXWindow();
  ASSERT_NO_FATAL_FAILURE(ReturnClosesInFrontOfTheDrawing(notice));
}

}  // namespace
