// The main window on Qt's offscreen platform: which history and mode each mode switch ends
// in, the commands and the keyboard, the tool toggles, the dialogs' follow-up steps when the
// work behind a dialog fails, the click-through region, and the about box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <memory>
#include <set>

#include <sys/resource.h>

#include "MainWindowFixture.h"
#include "app/ErrorBox.h"
#include "app/FrmAbout.h"
#include "app/FrmMain.h"
#include "app/FrmSplash.h"
#include "app/KeySheet.h"
#include "app/KeyTable.h"
#include "controls/FlatBtnMng.h"
#include "journal/DrawingJournal.h"
#include "platform/Desktop.h"
#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "platform/Services.h"
#include "platform/YnkError.h"
#include "setup/FrmSetup.h"
#include "support/Modal.h"
#include "support/Wait.h"
#include "surface/YnkGesture.h"

namespace {

using ynktest::OnNextModal;
using ynktest::WaitUntil;

// Chooses AFile in the file dialog as the user's choice. The dialog's own checks of a typed
// name are Qt's; the end-to-end tests type into the real dialog.
void Choose(QFileDialog* ADialog, const QString& AFile) {
  ASSERT_NE(ADialog, nullptr);
  ADialog->setDirectory(QFileInfo(AFile).absolutePath());
  // As typed by the user: the dialog reads the name from its line edit.
  auto* edit = ADialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(QFileInfo(AFile).fileName());
  static_cast<QDialog*>(ADialog)->done(QDialog::Accepted);
}

void WritePicture(const QString& APath, QColor AColor) {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(AColor);
  ASSERT_TRUE(img.save(APath));
}

void WriteBroken(const QString& APath) {
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("this is not a picture");
}

}  // namespace

class FrmMainTest : public MainWindowFixture {
 protected:
  TYnkManager* Mng(THistory AHistory) const { return Main->History(AHistory); }
  void ExpectState(TWindowMode AMode, THistory AManager, const char* AWhere) {
    SCOPED_TRACE(AWhere);
    EXPECT_EQ(Main->YnkModeGet(), AMode);
    EXPECT_EQ(Main->Surface().YnkManager(), Mng(AManager));
    EXPECT_TRUE(Main->Toolbar().isVisibleTo(Main.get()));
    EXPECT_EQ(Main->FillColor(), AMode == ModeCursor ? FillCursorMode : FillDrawingMode);
  }
  void ShadowGone() {
    EXPECT_TRUE(WaitUntil([this] { return !Main->ModalShadowVisible(); }));
  }
};

TEST(ModeChoiceTest, PictureFallsBackToTheWhiteboardHistory) {
  struct TCase {
    TWindowMode mode;
    TYnkMode surface;
    TModeChoice expected;
  };
  const TCase cases[] = {
      {ModeCursor, ymDesktop, {ModeCursor, THistory::Desktop}},
      {ModeDesktopPen, ymDesktop, {ModeDesktopPen, THistory::Desktop}},
      {ModeWhiteboard, ymWbrd, {ModeWhiteboard, THistory::Whiteboard}},
      {ModePicture, ymPict, {ModePicture, THistory::Picture}},
      {ModePicture, ymWbrd, {ModeWhiteboard, THistory::Whiteboard}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ModeChoice(c.mode, c.surface), c.expected) << "mode " << c.mode;
}

TEST(FileDialogFiltersTest, BarListsBecomeQtNameFilters) {
  EXPECT_EQ(FileDialogFilters(QString::fromLatin1(OpenDialogFilter)),
            (QStringList{QStringLiteral("All File (*.jpg *.jpeg *.png *.bmp)"),
                         QStringLiteral("JPEG File (*.jpg)"), QStringLiteral("PNG File (*.png)"),
                         QStringLiteral("Bitmap File (*.bmp)")}));
  EXPECT_EQ(FileDialogFilters(QString::fromLatin1(SaveDialogFilter)).first(),
            QStringLiteral("JPEG File (*.jpg)"));
  EXPECT_TRUE(FileDialogFilters(QString()).isEmpty());
}

TEST(AboutTextTest, VersionAndDocumentationPage) {
  EXPECT_EQ(VersionCaption(QStringLiteral("3.22.7294.44196")),
            QStringLiteral("Ver.3.22.7294.44196"));
  EXPECT_EQ(VersionCaption(QString()), QStringLiteral("Ver.3.0"));

  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
  // Not installed: the page of the source tree.
  const QString bin = prefix.filePath(QStringLiteral("bin"));
  EXPECT_TRUE(ProductPageUrl(bin).endsWith(QStringLiteral("/docs/index.html")));
  EXPECT_TRUE(ProductPageUrl(bin).startsWith(QStringLiteral("file:///")));
  // Installed: the copy beside the program.
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/doc/ynkora-desktop")));
  QFile page(prefix.filePath(QStringLiteral("share/doc/ynkora-desktop/index.html")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  EXPECT_EQ(ProductPageUrl(bin), QUrl::fromLocalFile(page.fileName()).toString());
}

TEST(AboutBoxTest, ShowsTheBuildsVersionAndTheDocumentationPage) {
  TFrmAbout about;
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.size(), QSize(512, 256));
  EXPECT_EQ(about.LbTitle->text(), QStringLiteral("Ynkora Desktop"));
  EXPECT_EQ(about.LbVersion->text(), QStringLiteral("Ver.") + VersionText());
  EXPECT_EQ(about.LbURL->toolTip(), ProductPageUrl(QCoreApplication::applicationDirPath()));
  EXPECT_EQ(about.Image1->pixmap().size(), QSize(64, 64));
  EXPECT_EQ(about.Image2->pixmap().size(), QSize(512, 256));
}

TEST(SplashTest, ShowsItsPictureAtItsSize) {
  TSplashFrm splash;
  EXPECT_EQ(splash.size(), QSize(512, 256));
  EXPECT_EQ(splash.Picture().size(), QSize(512, 256));
}

TEST_F(FrmMainTest, StartsInCursorModeWithTheFirstStockedPen) {
  ExpectState(ModeCursor, THistory::Desktop, "start");
  EXPECT_EQ(Main->PreYnkModeGet(), ModeCursor);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[0]);
  EXPECT_EQ(Main->size(), MonitorRects()[0].size());
  EXPECT_EQ(Main->Setup().EraserPen.YnkWidth, Main->Setup().EraserThickness);
  EXPECT_TRUE(Main->WatchRunning());
  EXPECT_EQ(Main->WatchPeriod(), 200);
  EXPECT_TRUE(Main->PictFileNameGet().isEmpty());
}

TEST_F(FrmMainTest, EachBackgroundKeepsItsHistoryAndCommandsReturnToThePreviousMode) {
  Draw(QPoint(50, 50), QPoint(150, 80));
  ASSERT_TRUE(Mng(THistory::Desktop)->CanUndo());

  Main->CommandExecute(fcWBrd);
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "whiteboard from cursor mode");
  EXPECT_FALSE(Main->Surface().CanUndo());
  Main->CommandExecute(fcWBrd);
  ExpectState(ModeCursor, THistory::Desktop, "whiteboard again: back to cursor mode");
  EXPECT_TRUE(Main->Surface().CanUndo());

  Main->ModeToggle();
  ExpectState(ModeDesktopPen, THistory::Desktop, "mode button");
  Main->CommandExecute(fcWBrd);
  Main->CommandExecute(fcWBrd);
  ExpectState(ModeDesktopPen, THistory::Desktop, "whiteboard and back from desktop pen mode");

  WritePicture(Path("a.png"), Qt::green);
  Main->PictFileNameSet(Path("a.png"));
  Main->CommandExecute(fcPICT);
  ExpectState(ModePicture, THistory::Picture, "picture");
  EXPECT_EQ(Main->Surface().YnkMode(), ymPict);
  // The mode key from the picture returns to cursor mode.
  Main->ModeToggle();
  ExpectState(ModeCursor, THistory::Desktop, "mode key from the picture");
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FrmMainTest, ModeSetWithTheCurrentModeRebuildsAndKeepsThePreviousMode) {
  Main->CommandExecute(fcWBrd);
  Main->ModeSet(ModeWhiteboard);
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "same mode");
  EXPECT_EQ(Main->PreYnkModeGet(), ModeCursor);
}

// A desktop whose captures are answered later, by the test, as a portal answers them.
class TLaterCaptureDesktop : public TDesktopPlatformOver {
 public:
  TLaterCaptureDesktop() : TDesktopPlatformOver(DesktopPlatformNone()) {}
  void MonitorCapture(int, TCaptureDone ADone) override { Pending.push_back(std::move(ADone)); }
  // Answers the capture asked for as AIndex-th with a picture of AColor.
  void Answer(size_t AIndex, QRgb AColor) {
    QImage img(MonitorDeviceRects()[0].size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(AColor);
    const TCaptureDone done = std::exchange(Pending[AIndex], TCaptureDone());
    done(img);
  }
  std::vector<TCaptureDone> Pending;
};

// On a window system that answers a capture later, a switch to a desktop mode completes when
// the picture has come: until then the mode, the history and the toolbar stay away and the
// switch counts as under way; a later switch makes a capture still on its way count for nothing.
TEST_F(FrmMainTest, ADesktopModeWaitsForACaptureThatComesLater) {
  Main->CommandExecute(fcWBrd);
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "whiteboard");
  auto* later = new TLaterCaptureDesktop;
  DesktopPlatformSet(std::unique_ptr<TDesktopPlatform>(later));
  const auto restore = qScopeGuard([] { DesktopPlatformSet(DesktopPlatformNone()); });

  Main->ModeSet(ModeDesktopPen);
  ASSERT_EQ(later->Pending.size(), 1u);
  EXPECT_TRUE(Main->ModeSetting());
  EXPECT_EQ(Main->YnkModeGet(), ModeWhiteboard);
  EXPECT_EQ(Main->Surface().YnkManager(), nullptr);
  EXPECT_FALSE(Main->Toolbar().isVisibleTo(Main.get()));
  later->Answer(0, qRgb(10, 200, 30));
  EXPECT_FALSE(Main->ModeSetting());
  ExpectState(ModeDesktopPen, THistory::Desktop, "the capture came");
  EXPECT_EQ(Main->PreYnkModeGet(), ModeWhiteboard);
  EXPECT_EQ(Main->Surface().SrcBitmapGet().pixel(5, 5), qRgb(10, 200, 30));

  // Overtaken: the whiteboard is up at once; the capture that comes after it changes nothing.
  Main->ModeSet(ModeCursor);
  ASSERT_EQ(later->Pending.size(), 2u);
  Main->CommandExecute(fcWBrd);
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "whiteboard over the pending capture");
  later->Answer(1, qRgb(200, 10, 30));
  EXPECT_FALSE(Main->ModeSetting());
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "after the late capture");
  EXPECT_EQ(Main->Surface().YnkMode(), ymWbrd);
}

TEST_F(FrmMainTest, BrokenPictureIsReportedAndLeavesAWorkingWhiteboard) {
  WriteBroken(Path("broken.png"));
  Main->ModeToggle();
  Main->PictFileNameSet(Path("broken.png"));
  Main->CommandExecute(fcPICT);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("broken.png"))) << Errors[0].toStdString();
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "after the error");
  EXPECT_EQ(Main->PreYnkModeGet(), ModeDesktopPen);
  // Input works: the whiteboard history takes a stroke.
  Draw(QPoint(60, 60), QPoint(120, 90));
  EXPECT_TRUE(Mng(THistory::Whiteboard)->CanUndo());
  // The name stays, so the command tries the file again (and the whiteboard command leaves).
  EXPECT_EQ(Main->PictFileNameGet(), Path("broken.png"));
  Main->CommandExecute(fcWBrd);
  ExpectState(ModeDesktopPen, THistory::Desktop, "whiteboard command returns");
}

TEST_F(FrmMainTest, OpeningAPictureStartsANewPictureHistory) {
  WritePicture(Path("a.png"), Qt::green);
  WritePicture(Path("b.png"), Qt::blue);
  const auto open = [this](const QString& AFile) {
    OnNextModal([AFile](QWidget* AModal) {
      auto* d = qobject_cast<QFileDialog*>(AModal);
      ASSERT_NE(d, nullptr);
      Choose(d, AFile);
    });
    Main->CommandExecute(fcOpen);
  };
  Draw(QPoint(50, 50), QPoint(150, 80));
  Main->CommandExecute(fcWBrd);
  Draw(QPoint(50, 50), QPoint(150, 80));

  open(Path("a.png"));
  ExpectState(ModePicture, THistory::Picture, "first picture");
  Draw(QPoint(380, 280), QPoint(420, 320));
  ASSERT_TRUE(Mng(THistory::Picture)->CanUndo());
  open(Path("b.png"));
  ExpectState(ModePicture, THistory::Picture, "second picture");
  EXPECT_FALSE(Mng(THistory::Picture)->CanUndo());
  EXPECT_EQ(Main->PictFileNameGet(), Path("b.png"));
  EXPECT_TRUE(Mng(THistory::Desktop)->CanUndo());
  EXPECT_TRUE(Mng(THistory::Whiteboard)->CanUndo());
  EXPECT_TRUE(Main->WatchRunning());
  ShadowGone();
}

TEST_F(FrmMainTest, CancelledOpenChangesNothingButTheShadowAndTimer) {
  OnNextModal([](QWidget* AModal) { qobject_cast<QDialog*>(AModal)->reject(); });
  Main->CommandExecute(fcOpen);
  ExpectState(ModeCursor, THistory::Desktop, "cancelled");
  EXPECT_TRUE(Main->PictFileNameGet().isEmpty());
  EXPECT_TRUE(Main->WatchRunning());
  ShadowGone();
}

TEST_F(FrmMainTest, FailedSaveIsReportedAndTheStepsAfterTheDialogStillRun) {
  bool shadowWhileOpen = false;
  bool timerWhileOpen = true;
  OnNextModal([&](QWidget* AModal) {
    shadowWhileOpen = Main->ModalShadowVisible();
    timerWhileOpen = Main->WatchRunning();
    auto* d = qobject_cast<QFileDialog*>(AModal);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Save Image File"));
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    Choose(d, Path("drawing.nocodec"));
  });
  Main->CommandExecute(fcSave);
  EXPECT_TRUE(shadowWhileOpen);
  EXPECT_FALSE(timerWhileOpen);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("drawing.nocodec"))) << Errors[0].toStdString();
  EXPECT_TRUE(Main->WatchRunning());
  ShadowGone();
  EXPECT_FALSE(QFile::exists(Path("drawing.nocodec")));
}

// What the user reads after choosing a file in the open dialog that cannot be shown: the file
// and the cause, over the whiteboard.
TEST_F(FrmMainTest, OpenDialogChoicesThatAreNoPictureSayWhy) {
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("x.png")));
  {
    QFile notes(Path("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("milk, eggs, bread\n");
    QFile empty(Path("empty.png"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  WritePicture(Path("vanishing.png"), Qt::green);
  struct Case {
    const char* name;
    bool vanish;  // deleted between the dialog and the read
    const char* cause;
  };
  const Case cases[] = {
      {"notes.txt", false,
       "it is not a picture file. Pictures are PNG, JPEG, GIF or BMP files named .png, .jpg, "
       ".jpeg, .gif or .bmp."},
      {"x.png", false, "it is a folder, not a picture file."},
      {"empty.png", false, "the file is empty (0 bytes)."},
      {"vanishing.png", true, "there is no such file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Errors.clear();
    const QString path = Path(c.name);
    OnNextModal([&](QWidget* AModal) {
      Choose(qobject_cast<QFileDialog*>(AModal), path);
      if (c.vanish) QFile::remove(path);
    });
    Main->CommandExecute(fcOpen);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("\"%1\" cannot be opened: %2")
                             .arg(QDir::toNativeSeparators(path), QLatin1String(c.cause)));
    ExpectState(ModeWhiteboard, THistory::Whiteboard, "after the error");
    EXPECT_TRUE(Main->WatchRunning());
    ShadowGone();
  }
}

// A write refused by the system names its cause, not "Unknown error": a file-size limit on this
// process makes the real write fail.
TEST_F(FrmMainTest, SaveRefusedByTheSystemSaysWhy) {
  Main->CommandExecute(fcWBrd);
  Draw(QPoint(50, 50), QPoint(150, 80));
  const QString path = Path("board.bmp");
  OnNextModal([&](QWidget* AModal) { Choose(qobject_cast<QFileDialog*>(AModal), path); });
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Main->CommandExecute(fcSave);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0],
            QStringLiteral("\"%1\" cannot be saved: the file would be larger than the system "
                           "allows.")
                .arg(QDir::toNativeSeparators(path)));
  EXPECT_FALSE(QFile::exists(path));
  ShadowGone();
}

TEST_F(FrmMainTest, SaveWritesTheDrawing) {
  Main->CommandExecute(fcWBrd);
  Draw(QPoint(50, 50), QPoint(150, 80));
  OnNextModal([this](QWidget* AModal) {
    auto* d = qobject_cast<QFileDialog*>(AModal);
    Choose(d, Path("board.png"));
  });
  Main->CommandExecute(fcSave);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
  const QImage saved(Path("board.png"));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), Main->Surface().SrcBitmapGet().size());
}

TEST_F(FrmMainTest, ShadowStartsFromItsGreyAtEveryDialog) {
  Main->AboutDialogSet(new TFrmAbout(Main.get()));
  for (int run = 0; run < 2; ++run) {
    TAlphaColor seen = 0;
    OnNextModal([&](QWidget* AModal) {
      seen = Main->ModalShadowColorGet();
      EXPECT_TRUE(Main->ModalShadowVisible());
      qobject_cast<QDialog*>(AModal)->accept();
    });
    Main->CommandExecute(fcAbout);
    EXPECT_EQ(seen, ModalShadowColor) << "run " << run;
    // The fade passes through lighter greys and ends hidden.
    EXPECT_TRUE(WaitUntil([&] { return Main->ModalShadowColorGet() != ModalShadowColor; }));
    ShadowGone();
  }
}

TEST_F(FrmMainTest, RefusedSetupSaveIsReportedAfterTheWindowAndToolbarFollowed) {
  Main->SetupDialogSet(new TFrmSetup(Main.get()));
  Main->show();
  Main->CommandExecute(fcWBrd);
  Draw(QPoint(50, 50), QPoint(150, 80));
  // The settings folder cannot be created: a file stands where it would be.
  QFile blocker(Path("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("XDG_CONFIG_HOME", Path("blocked").toLocal8Bit());
  ASSERT_EQ(Main->Setup().ToolbarPosition, 1);
  EXPECT_GT(Main->Toolbar().x(), 0);

  OnNextModal([](QWidget* AModal) {
    auto* setup = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(setup, nullptr);
    setup->CbMenuPos->setCurrentIndex(0);  // left top
    setup->ButtonOK->click();
  });
  Main->CommandExecute(fcSetup);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("Setup.ini"))) << Errors[0].toStdString();
  EXPECT_EQ(Main->Setup().ToolbarPosition, 0);
  EXPECT_EQ(Main->Toolbar().x(), 0);
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "after the refused save");
  EXPECT_TRUE(Mng(THistory::Whiteboard)->CanUndo());
  ShadowGone();
}

TEST_F(FrmMainTest, SetupGivesAnActiveEraserItsNewSize) {
  Main->SetupDialogSet(new TFrmSetup(Main.get()));
  Main->CommandExecute(fcErase);
  ASSERT_EQ(Main->Surface().YnkType(), YnkEraser);
  OnNextModal([](QWidget* AModal) {
    auto* setup = qobject_cast<TFrmSetup*>(AModal);
    setup->TbEraserWidth->SetValue(45);
    setup->ButtonOK->click();
  });
  Main->CommandExecute(fcSetup);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Main->Surface().YnkType(), YnkEraser);
  EXPECT_EQ(Main->Surface().YnkWidth(), 45.0f);
}

// Tool commands in sequence: the head after each, and what the toggles return to.
TEST_F(FrmMainTest, ToolCommandsToggleAndReturn) {
  struct TStep {
    TTagCommand cmd;
    TYnkType kind;
    TAlphaColor color;
    float width;
  };
  const TSetup& setup = Main->Setup();
  const TStockPen p0 = setup.StockedPens[0];
  const TStep steps[] = {
      {fcErase, YnkEraser, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
      {fcErase, p0.YnkType, p0.YnkColor, p0.YnkWidth},
      {fcPoint0, YnkPointer0, setup.PointerColor, 0},
      {fcPoint0, p0.YnkType, p0.YnkColor, p0.YnkWidth},
      {fcErase, YnkEraser, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
      // A pointer over the eraser returns to the eraser, which is then what stays saved.
      {fcPoint1, YnkPointer1, setup.PointerColor, 0},
      {fcPoint1, YnkEraser, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
      {fcErase, YnkEraser, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
      {fcMove, YnkViewMove, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
      {fcSel0, YnkSelectRect, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
      {fcSel1, YnkSelectLasso, setup.EraserPen.YnkColor, setup.EraserPen.YnkWidth},
  };
  int i = 0;
  for (const TStep& s : steps) {
    Main->CommandExecute(s.cmd);
    EXPECT_EQ(Main->Surface().YnkType(), s.kind) << "step " << i;
    EXPECT_EQ(Main->Surface().YnkColor(), s.color) << "step " << i;
    EXPECT_EQ(Main->Surface().YnkWidth(), s.width) << "step " << i;
    ++i;
  }
  // The tools never touched the pen buttons: they still show stocked pen 0.
  EXPECT_EQ(Main->Toolbar().ImgItem(0)->Color(), p0.YnkColor);
  EXPECT_EQ(Main->Toolbar().ImgItem(1)->Thickness(), p0.YnkWidth);
}

TEST_F(FrmMainTest, StockedPenAndPopupChoicesRefreshThePenButtons) {
  Main->StockPenSelect(4);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[4]);
  EXPECT_EQ(Main->Toolbar().ImgItem(0)->Color(), Main->Setup().StockedPens[4].YnkColor);
  EXPECT_EQ(Main->Toolbar().ImgItem(1)->Thickness(), Main->Setup().StockedPens[4].YnkWidth);
  // Out of range clamps.
  Main->StockPenSelect(42);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[9]);

  Main->CommandExecute(fcColor);
  EXPECT_EQ(Main->PopupGet().Filling(), TPopupFilling::Colors);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main->PopupGet()));
  QTest::mouseClick(Main->PopupGet().Cell(6), Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_FALSE(Main->PopupGet().isVisible());
  EXPECT_EQ(Main->Surface().YnkColor(), Main->Setup().PenColors[6]);
  EXPECT_EQ(Main->Toolbar().ImgItem(0)->Color(), Main->Setup().PenColors[6]);

  Main->CommandExecute(fcStock);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main->PopupGet()));
  QTest::mouseClick(Main->PopupGet().Cell(2), Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[2]);
}

TEST_F(FrmMainTest, PopupCommandsFillTheirPopupOverTheCaptureMonitor) {
  const std::pair<TTagCommand, TPopupFilling> cases[] = {
      {fcStock, TPopupFilling::Stock},  {fcColor, TPopupFilling::Colors},
      {fcWidth, TPopupFilling::Widths}, {fcDash, TPopupFilling::Dashes},
      {fcKind, TPopupFilling::Kinds},   {fcMenu, TPopupFilling::Menu},
  };
  for (const auto& [cmd, filling] : cases) {
    SCOPED_TRACE(static_cast<int>(cmd));
    Main->CommandExecute(cmd);
    EXPECT_EQ(Main->PopupGet().Filling(), filling);
    EXPECT_TRUE(Main->PopupGet().isVisible());
    EXPECT_EQ(Main->PopupGet().geometry(), MonitorRect(Main->Setup().CaptureMonitor));
    Main->PopupGet().PopupClose();
  }
}

TEST_F(FrmMainTest, HistoryAndViewCommands) {
  TYnkImage* img = &Main->Surface();
  Draw(QPoint(50, 50), QPoint(150, 80));
  Main->CommandExecute(fcUNDO);
  EXPECT_FALSE(img->CanUndo());
  EXPECT_TRUE(img->CanRedo());
  Main->CommandExecute(fcUNDO);  // nothing left to undo: no error, no change
  EXPECT_TRUE(img->CanRedo());
  Main->CommandExecute(fcREDO);
  EXPECT_TRUE(img->CanUndo());
  EXPECT_FALSE(img->CanRedo());
  // Erase all adds a command that undo takes back: the stroke is then still there to undo.
  Main->CommandExecute(fcErAll);
  Main->CommandExecute(fcUNDO);
  EXPECT_TRUE(img->CanUndo());

  const float fit = img->YnkZoomGet();
  Main->CommandExecute(fcZoom0);
  const float in = img->YnkZoomGet();
  EXPECT_GT(in, fit);
  Main->CommandExecute(fcZoom0);
  Main->CommandExecute(fcZoom1);
  EXPECT_FLOAT_EQ(img->YnkZoomGet(), in);
  Main->CommandExecute(fcCenter);
  EXPECT_FLOAT_EQ(img->YnkZoomGet(), fit);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FrmMainTest, CommandsWithoutAnActionChangeNothing) {
  Draw(QPoint(50, 50), QPoint(150, 80));
  Main->ModeToggle();
  Main->StockPenSelect(3);
  const float zoom = Main->Surface().YnkZoomGet();
  const auto check = [this, zoom](const char* AWhere) {
    SCOPED_TRACE(AWhere);
    ExpectState(ModeDesktopPen, THistory::Desktop, AWhere);
    EXPECT_EQ(Main->PreYnkModeGet(), ModeCursor);
    EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[3]);
    EXPECT_TRUE(Mng(THistory::Desktop)->CanUndo());
    EXPECT_FALSE(Mng(THistory::Desktop)->CanRedo());
    EXPECT_EQ(Main->Surface().YnkZoomGet(), zoom);
    EXPECT_FALSE(Main->PopupGet().isVisible());
    EXPECT_FALSE(Main->ModalShadowVisible());
  };
  check("before");
  // The last one is no command at all: a stamp that went wrong must not reach a handler.
  for (const auto cmd : {fcPref, fcNext, fcMView, fcRot0, fcRot1, fcPlay0, fcPlay1, fcNone,
                         static_cast<TTagCommand>(200)}) {
    Main->CommandExecute(cmd);
    check(std::to_string(static_cast<int>(cmd)).c_str());
  }
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// Offscreen no key is ever held, so whatever acts here acts by the event's own key: a tap
// whose release came before the event was handled.
TEST_F(FrmMainTest, KeyEventActsByItsOwnKeyWithNothingHeld) {
  ASSERT_FALSE(KeyPressed(KeyDigit(3)));
  struct TCase {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    int pen = 0;  // the stocked pen after the key; 6 (the pen before) when nothing acts
  };
  const TCase cases[] = {
      {Qt::Key_3, Qt::NoModifier, 2},
      {Qt::Key_1, Qt::NoModifier, 0},
      {Qt::Key_9, Qt::NoModifier, 8},
      {Qt::Key_0, Qt::NoModifier, 9},
      // The keypad's digits select nothing; neither do other keys.
      {Qt::Key_3, Qt::KeypadModifier, 6},
      {Qt::Key_0, Qt::KeypadModifier, 6},
      {Qt::Key_A, Qt::NoModifier, 6},
      {Qt::Key_Exclam, Qt::ShiftModifier, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    Main->StockPenSelect(6);
    QTest::keyClick(Main.get(), c.key, c.mods);
    EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[static_cast<size_t>(c.pen)]);
  }

  // The keypad's + - * / against the main keyboard's.
  TYnkImage* img = &Main->Surface();
  const float fit = img->YnkZoomGet();
  QTest::keyClick(Main.get(), Qt::Key_Plus, Qt::KeypadModifier);
  const float in = img->YnkZoomGet();
  EXPECT_GT(in, fit);
  QTest::keyClick(Main.get(), Qt::Key_Asterisk);
  EXPECT_EQ(img->YnkZoomGet(), in);
  QTest::keyClick(Main.get(), Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(Main.get(), Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_FLOAT_EQ(img->YnkZoomGet(), in);
  QTest::keyClick(Main.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_FLOAT_EQ(img->YnkZoomGet(), fit);
  QTest::keyClick(Main.get(), Qt::Key_Slash);
  EXPECT_FALSE(img->CanUndo());
  QTest::keyClick(Main.get(), Qt::Key_Slash, Qt::KeypadModifier);
  EXPECT_TRUE(img->CanUndo());  // an erase-all, also on an empty drawing
  // Through the surface, which has the focus while drawing: it passes keys to the window.
  Main->StockPenSelect(6);
  QTest::keyClick(img, Qt::Key_2);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[1]);
}

// The button of a stroke counts as held for the keys typed before its release, also when the
// key is handled after the release.
TEST_F(FrmMainTest, KeyTypedDuringAStrokeDoesNothing) {
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  Main->StockPenSelect(6);
  const float zoom = Main->Surface().YnkZoomGet();
  QWindow* window = Main->windowHandle();
  const QPoint at = Main->Surface().mapTo(Main.get(), QPoint(200, 200));
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  ASSERT_TRUE(Main->Surface().IsMouseDown());
  QTest::keyClick(Main.get(), Qt::Key_1);
  QTest::keyClick(Main.get(), Qt::Key_Plus, Qt::KeypadModifier);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[6]);
  EXPECT_EQ(Main->Surface().YnkZoomGet(), zoom);
  QTest::keyClick(Main.get(), Qt::Key_1);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[0]);
}

TEST_F(FrmMainTest, HeldKeysDecideInTableOrderAndAHeldButtonStopsThem) {
  std::set<uint16_t> held;
  uint32_t buttons = 0;
  Main->InputStateSet(
      {[&held](uint16_t AKey) { return held.count(AKey) > 0; }, [&buttons] { return buttons; }});
  struct TCase {
    const char* what = nullptr;
    std::set<uint16_t> held;
    uint32_t buttons = 0;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    int pen = 0;  // the stocked pen after the key; 6 (the pen before) when nothing acts
  };
  const TCase cases[] = {
      {"1 and 5 held, event 5", {KeyDigit(1), KeyDigit(5)}, 0, Qt::Key_5, {}, 0},
      {"5 held, event 1: 1 comes first", {KeyDigit(5)}, 0, Qt::Key_1, {}, 0},
      {"5 held, event 8: 5 comes first", {KeyDigit(5)}, 0, Qt::Key_8, {}, 4},
      {"3 held, any key's event", {KeyDigit(3)}, 0, Qt::Key_A, {}, 2},
      {"digits before the keypad",
       {KeyNumAdd, KeyDigit(2)},
       0,
       Qt::Key_Plus,
       Qt::KeypadModifier,
       1},
      {"keypad 3 held", {KeyNumDigit(3)}, 0, Qt::Key_3, Qt::KeypadModifier, 6},
      {"left button held", {KeyDigit(1)}, 1, Qt::Key_1, {}, 6},
      {"middle button held", {}, 4, Qt::Key_2, {}, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Main->StockPenSelect(6);
    held = c.held;
    buttons = c.buttons;
    QTest::keyClick(Main.get(), c.key, c.mods);
    EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[static_cast<size_t>(c.pen)]);
  }
  // A button held: the keypad's keys do nothing either.
  held.clear();
  buttons = 2;
  const float zoom = Main->Surface().YnkZoomGet();
  QTest::keyClick(Main.get(), Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(Main->Surface().YnkZoomGet(), zoom);
}

// Each row, typed with its own key and the modifiers it asks for, is found: no earlier row
// hides it.
TEST(KeyTableTest, EveryRowIsReachedByItsOwnKey) {
  for (const TKeyRow& row : KeyTable) {
    SCOPED_TRACE(row.Label);
    TKeyStroke s;
    if (row.Key != 0) s.Keys.set(row.Key);
    s.QtKey = row.QtKey;
    s.Ctrl = row.Ctrl == TKeyMod::Held;
    s.Shift = row.Shift == TKeyMod::Held;
    EXPECT_EQ(KeyRowMatch(s, {}), &row);
  }
  // Ctrl+0 fits the view; the Parts' digit 0 without Ctrl keeps its pen, also with 0 held.
  TKeyStroke zero;
  zero.Keys.set(KeyDigit(0));
  zero.Ctrl = true;
  ASSERT_NE(KeyRowMatch(zero, {}), nullptr);
  EXPECT_EQ(KeyRowMatch(zero, {})->Command, fcCenter);
  // A letter held for a tool does not turn a later Ctrl press into its combination.
  TKeyStroke ctrl;
  ctrl.Keys.set(KeyCtrl);
  ctrl.Ctrl = true;
  EXPECT_EQ(KeyRowMatch(ctrl, [](uint16_t AKey) { return AKey == KeyLetter('Z'); }), nullptr);
  // Keypad + is the keypad's row, not the typed '+'.
  TKeyStroke kp;
  kp.Keys.set(KeyNumAdd);
  kp.QtKey = QtKeyPlus;
  kp.Keypad = true;
  ASSERT_NE(KeyRowMatch(kp, {}), nullptr);
  EXPECT_EQ(KeyRowMatch(kp, {})->Key, KeyNumAdd);
}

TEST(KeyTableTest, TooltipsNameTheCommandAndItsKeys) {
  EXPECT_EQ(CommandTooltip(fcUNDO), QStringLiteral("Undo (Ctrl+Z)"));
  EXPECT_EQ(CommandTooltip(fcREDO), QStringLiteral("Redo (Ctrl+Shift+Z, Ctrl+Y)"));
  EXPECT_EQ(CommandTooltip(fcErAll), QStringLiteral("Erase all (Keypad /, Delete)"));
  EXPECT_EQ(CommandTooltip(fcErase), QStringLiteral("Eraser on/off (E (tap))"));
  EXPECT_EQ(CommandTooltip(fcMenu), QStringLiteral("Menu"));
  EXPECT_EQ(StockKey(0), QStringLiteral("1"));
  EXPECT_EQ(StockKey(9), QStringLiteral("0"));
}

// The keys of the key table through the window, as typed (offscreen nothing is held, so the
// event's own key and modifiers decide).
TEST_F(FrmMainTest, EditingViewAndFileKeysRunTheirCommands) {
  TYnkImage* img = &Main->Surface();
  Main->CommandExecute(fcWBrd);
  // The board at the stroke's middle, before and after.
  const QRgb board = img->DisplayedBitmap().pixel(100, 65);
  Draw(QPoint(50, 50), QPoint(150, 80));
  const auto key = [this](Qt::Key AKey, Qt::KeyboardModifiers AMods = {}) {
    QTest::keyClick(Main.get(), AKey, AMods);
  };
  const auto history = [img](bool AUndo, bool ARedo, const char* AWhere) {
    SCOPED_TRACE(AWhere);
    EXPECT_EQ(img->CanUndo(), AUndo);
    EXPECT_EQ(img->CanRedo(), ARedo);
  };
  key(Qt::Key_Z, Qt::ControlModifier);
  history(false, true, "Ctrl+Z");
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  history(true, false, "Ctrl+Shift+Z");
  key(Qt::Key_Z, Qt::ControlModifier);
  key(Qt::Key_Y, Qt::ControlModifier);
  history(true, false, "Ctrl+Y");
  // Z alone is a held tool key, no undo.
  key(Qt::Key_Z);
  history(true, false, "Z");
  const auto inked = [img, board] { return img->DisplayedBitmap().pixel(100, 65) != board; };
  ASSERT_TRUE(inked());
  key(Qt::Key_Delete);
  EXPECT_TRUE(WaitUntil([&] { return !inked(); })) << "Delete did not erase all";
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil(inked));

  // Zoom: '+' (also '=' and Ctrl with either), '-', and Ctrl+0 back to the fit.
  const float fit = img->YnkZoomGet();
  struct TZoomCase {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    int steps = 0;  // +1 one step in, -1 one out, 0 the fit
  };
  const TZoomCase zooms[] = {
      {Qt::Key_Plus, Qt::ShiftModifier, 1},
      {Qt::Key_Equal, {}, 1},
      {Qt::Key_Plus, {}, 1},
      {Qt::Key_Minus, {}, -1},
      {Qt::Key_Equal, Qt::ControlModifier, 1},
      {Qt::Key_0, Qt::ControlModifier, 0},
  };
  for (const TZoomCase& z : zooms) {
    SCOPED_TRACE(QKeySequence(z.key | z.mods).toString().toStdString());
    const float before = img->YnkZoomGet();
    key(z.key, z.mods);
    if (z.steps > 0) {
      EXPECT_GT(img->YnkZoomGet(), before);
    } else if (z.steps < 0) {
      EXPECT_LT(img->YnkZoomGet(), before);
    } else {
      EXPECT_FLOAT_EQ(img->YnkZoomGet(), fit);
    }
  }
  // Ctrl+0 did not select stocked pen 10; Ctrl with another digit still selects its pen.
  EXPECT_NE(Main->CurrentPen(), Main->Setup().StockedPens[9]);
  key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[1]);

  // Ctrl+C: the save command's image, as PNG.
  QGuiApplication::clipboard()->clear();
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  const QImage copied = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
  EXPECT_EQ(copied.size(), img->SrcBitmapGet().size());

  // Ctrl+S: the save dialog, and the file.
  OnNextModal(
      [this](QWidget* AModal) { Choose(qobject_cast<QFileDialog*>(AModal), Path("keys.png")); });
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
  const QImage saved(Path("keys.png"));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32),
            copied.convertToFormat(QImage::Format_ARGB32));
  // S alone is a held tool key: no dialog.
  key(Qt::Key_S);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// E and W: a tap toggles the eraser and the whiteboard at its release; a key held while the
// pointer was pressed chose that stroke's tool and toggles nothing.
TEST_F(FrmMainTest, TapKeysActAtReleaseUnlessAPressUsedThem) {
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  Main->ModeSet(ModeDesktopPen);
  Main->StockPenSelect(0);
  const TYnkType pen = Main->Setup().StockedPens[0].YnkType;
  TYnkImage* img = &Main->Surface();
  QWidget* w = Main.get();

  QTest::keyPress(w, Qt::Key_E);
  EXPECT_EQ(img->YnkType(), pen) << "the tap acted before its release";
  QTest::keyRelease(w, Qt::Key_E);
  EXPECT_EQ(img->YnkType(), YnkEraser);
  QTest::keyClick(w, Qt::Key_E);
  EXPECT_EQ(img->YnkType(), pen);

  QTest::keyClick(w, Qt::Key_W);
  EXPECT_EQ(Main->YnkModeGet(), ModeWhiteboard);
  QTest::keyClick(w, Qt::Key_W);
  EXPECT_EQ(Main->YnkModeGet(), ModeDesktopPen);

  // Held through a stroke: no toggle at the release.
  for (Qt::Key k : {Qt::Key_E, Qt::Key_W}) {
    SCOPED_TRACE(QKeySequence(k).toString().toStdString());
    QTest::keyPress(w, k);
    Draw(QPoint(300, 300), QPoint(400, 320));
    QTest::keyRelease(w, k);
    EXPECT_EQ(img->YnkType(), pen);
    EXPECT_EQ(Main->YnkModeGet(), ModeDesktopPen);
  }
  // Another key in between ends the tap; so does Ctrl.
  QTest::keyPress(w, Qt::Key_E);
  QTest::keyClick(w, Qt::Key_3);
  QTest::keyRelease(w, Qt::Key_E);
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[2]);
  Main->StockPenSelect(0);
  QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(img->YnkType(), pen);
  // Shift let go before the letter: still a tap.
  QTest::keyPress(w, Qt::Key_Shift);
  QTest::keyPress(w, Qt::Key_E, Qt::ShiftModifier);
  QTest::keyRelease(w, Qt::Key_Shift);
  QTest::keyRelease(w, Qt::Key_E);
  EXPECT_EQ(img->YnkType(), YnkEraser);
}

// '?' shows the sheet; any key or click closes it and does nothing else.
TEST_F(FrmMainTest, QuestionMarkShowsTheKeySheetAndAnyKeyOrClickClosesIt) {
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  Main->ModeSet(ModeDesktopPen);
  Main->StockPenSelect(6);
  TKeySheet* sheet = &Main->KeySheetGet();
  QTest::keyClick(Main.get(), Qt::Key_Question, Qt::ShiftModifier);
  ASSERT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->geometry(), Main->rect());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Main->CurrentPen(), Main->Setup().StockedPens[6]) << "the closing key acted";
  QTest::keyClick(Main.get(), Qt::Key_Question, Qt::ShiftModifier);
  ASSERT_TRUE(sheet->isVisible());
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_FALSE(Main->Surface().CanUndo()) << "the closing click drew";
  // A mode change takes it away.
  QTest::keyClick(Main.get(), Qt::Key_Question, Qt::ShiftModifier);
  ASSERT_TRUE(sheet->isVisible());
  Main->ModeSet(ModeCursor);
  EXPECT_FALSE(sheet->isVisible());
}

// On an output too small for it the panel is scaled down whole: none of it reaches the edges.
TEST(KeySheetTest, PanelFitsASmallOutput) {
  for (const QSize size : {QSize(1280, 720), QSize(800, 480), QSize(1920, 1080)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    QWidget parent;
    parent.resize(size);
    TKeySheet sheet(&parent);
    sheet.SheetShow(TSetup{});
    const QImage shot = sheet.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The panel's own fill (blended a little with the dim behind it), wherever no text lies.
    const auto panelFill = [](QRgb AC) {
      return std::abs(qRed(AC) - 0x26) <= 8 && std::abs(qGreen(AC) - 0x2A) <= 8 &&
             std::abs(qBlue(AC) - 0x30) <= 8;
    };
    QRect panel;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (panelFill(shot.pixel(x, y))) panel |= QRect(x, y, 1, 1);
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_GT(panel.left(), 4);
    EXPECT_GT(panel.top(), 4);
    EXPECT_LT(panel.right(), size.width() - 5);
    EXPECT_LT(panel.bottom(), size.height() - 5);
    EXPECT_GT(panel.width(), size.width() / 2) << "scaled down more than needed";
  }
}

// The sheet, the README and the key table say the same.
TEST(KeySheetTest, SheetAndReadmeListEveryKey) {
  TSetup setup;
  const std::vector<TKeySheetSection> sections = KeySheetSections(setup);
  QStringList shown;
  for (const TKeySheetSection& s : sections)
    for (const TKeySheetLine& l : s.Lines) shown << l.Keys.split(QStringLiteral(", "));
  for (const TKeyRow& row : KeyTable) {
    const QString label = QString::fromLatin1(row.Label);
    EXPECT_TRUE(shown.contains(label) || shown.contains(label + QStringLiteral(" (tap)")))
        << row.Label;
  }
  for (const TKeyTool& t : KeyToolTable) {
    const QString name = t.Key == KeySpace   ? QStringLiteral("Space")
                         : t.Key == KeyShift ? QStringLiteral("Shift")
                                             : QString(QChar(t.Key));
    EXPECT_TRUE(shown.contains(name)) << name.toStdString();
  }
  EXPECT_TRUE(shown.contains(QStringLiteral("ESC")));  // the default mode key

  QFile readme(QStringLiteral(YNK_SOURCE_README));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  const QString begin = QStringLiteral("<!-- key table begin -->\n");
  const QString end = QStringLiteral("<!-- key table end -->");
  const qsizetype from = text.indexOf(begin);
  const qsizetype to = text.indexOf(end);
  ASSERT_GE(from, 0);
  ASSERT_GT(to, from);
  const QString table = text.mid(from + begin.size(), to - from - begin.size());
  EXPECT_EQ(table, QStringLiteral("\n") + KeySheetMarkdown(setup))
      << "README.md's key table should read:\n"
      << KeySheetMarkdown(setup).toStdString();
}

TEST_F(FrmMainTest, MenuOffersThePictureOnceOneWasChosenAndRunsItsCommands) {
  Main->CommandExecute(fcMenu);
  EXPECT_EQ(Main->PopupGet().Filling(), TPopupFilling::Menu);
  EXPECT_FALSE(Main->PopupGet().Cell(MenuPictCell)->isEnabled());
  Main->PopupGet().PopupClose();
  Main->PictFileNameSet(Path("a.png"));
  Main->CommandExecute(fcMenu);
  EXPECT_TRUE(Main->PopupGet().Cell(MenuPictCell)->isEnabled());
  // The menu's buttons stay out of the registry that refreshes the previews.
  for (const auto& list : Main->FlatBtnMngGet().FlatCommands)
    for (const auto& b : list) {
      if (b) {
        EXPECT_NE(b->window(), &Main->PopupGet());
      }
    }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main->PopupGet()));
  // Cell 12: the whiteboard.
  QTest::mouseClick(Main->PopupGet().Cell(12), Qt::LeftButton, {}, QPoint(30, 30));
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "menu whiteboard");
}

TEST_F(FrmMainTest, ClickThroughRegionFollowsInkToolbarModeAndShadow) {
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  Main->InputShapeUpdate();
  const QRect bar(Main->Toolbar().mapTo(Main.get(), QPoint(0, 0)), Main->Toolbar().size());
  EXPECT_FALSE(Main->InputWholeWindow());
  ASSERT_EQ(Main->InputRects().size(), 1u);
  EXPECT_EQ(Main->InputRects()[0], bar);

  Draw(QPoint(100, 100), QPoint(200, 100));
  ASSERT_TRUE(WaitUntil([this] { return Main->InputRects().size() > 1; }));
  QRegion ink;
  for (const QRect& r : Main->InputRects()) ink += r;
  EXPECT_TRUE(ink.contains(QPoint(150, 100)));
  EXPECT_FALSE(ink.contains(QPoint(150, 140)));
  EXPECT_TRUE(ink.contains(bar.center()));

  Main->ModeToggle();
  EXPECT_TRUE(Main->InputWholeWindow());
  Main->ModeToggle();
  EXPECT_FALSE(Main->InputWholeWindow());
  Main->ModalShadowShow();
  EXPECT_TRUE(Main->InputWholeWindow());
  // As soon as it fades, the desktop takes the clicks again.
  Main->ModalShadowFade();
  EXPECT_TRUE(Main->ModalShadowVisible());
  EXPECT_FALSE(Main->InputWholeWindow());
  ShadowGone();
  EXPECT_FALSE(Main->InputWholeWindow());
}

TEST_F(FrmMainTest, RecRectFrameShowsInDesktopPenModeOnly) {
  // The window reads the setting from the user's file when it is created.
  Main.reset();
  QDir().mkpath(SetupFolder());
  QFile ini(SetupFileName());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Desktop]\nRecRect=1\n");
  ini.close();
  Main = std::make_unique<TFrmMain>();
  ASSERT_TRUE(Main->Setup().RecRect);
  EXPECT_FALSE(Main->RecRectShown());
  Main->ModeToggle();
  EXPECT_TRUE(Main->RecRectShown());
  Main->CommandExecute(fcWBrd);
  EXPECT_FALSE(Main->RecRectShown());
  Main->CommandExecute(fcWBrd);
  EXPECT_TRUE(Main->RecRectShown());
  Main->ModeToggle();
  EXPECT_FALSE(Main->RecRectShown());
}

TEST(ErrorBoxTest, GuardShowsTheMessageAndGoesOn) {
  QStringList shown;
  ErrorBoxHandlerSet([&](const QString& AText) { shown << AText; });
  ErrorGuard([] { throw EYnkError(QStringLiteral("The file \"x.png\" cannot be saved.")); });
  ErrorGuard([] { throw std::runtime_error("plain failure"); });
  ErrorGuard([] {});
  ErrorBoxHandlerSet({});
  EXPECT_EQ(shown, (QStringList{QStringLiteral("The file \"x.png\" cannot be saved."),
                                QStringLiteral("plain failure")}));
}

// ---- The drawing journal ----

namespace {

// The three histories and the picture name as the journal would write them: equal bytes are
// equal lists, entry by entry (the journal's own tests check every field of that).
std::vector<uint8_t> Written(const TFrmMain& AMain) {
  std::vector<uint8_t> out = JournalHeader();
  for (const TJournalRecord& r :
       JournalSnapshot({AMain.History(THistory::Desktop), AMain.History(THistory::Whiteboard),
                        AMain.History(THistory::Picture)},
                       AMain.PictFileNameGet()))
    JournalEncode(r, out);
  return out;
}

QMessageBox* NoticeBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("DesktopNotice") && w->isVisible())
      return qobject_cast<QMessageBox*>(w);
  }
  return nullptr;
}

}  // namespace

TEST_F(FrmMainTest, NextStartBringsBackEveryDrawingAndThePicture) {
  WritePicture(Path("a.png"), Qt::green);
  const QString folder = Path("state");
  auto journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  Draw(QPoint(50, 50), QPoint(150, 80));
  Draw(QPoint(50, 90), QPoint(150, 120));
  Main->CommandExecute(fcErAll);
  Main->CommandExecute(fcWBrd);
  Draw(QPoint(60, 60), QPoint(160, 60));
  OnNextModal(
      [this](QWidget* AModal) { Choose(qobject_cast<QFileDialog*>(AModal), Path("a.png")); });
  Main->CommandExecute(fcOpen);
  ExpectState(ModePicture, THistory::Picture, "picture");
  Draw(QPoint(10, 10), QPoint(40, 30));
  Draw(QPoint(10, 20), QPoint(40, 40));
  Main->CommandExecute(fcUNDO);
  const std::vector<uint8_t> before = Written(*Main);
  Main.reset();
  journal.reset();

  journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  ExpectState(ModeCursor, THistory::Desktop, "restarted");
  EXPECT_EQ(Written(*Main), before);
  EXPECT_EQ(Main->PictFileNameGet(), Path("a.png"));
  // Erase-all stays undoable: the two strokes before it come back.
  EXPECT_TRUE(Mng(THistory::Desktop)->Replay().empty());
  Main->CommandExecute(fcUNDO);
  EXPECT_EQ(Mng(THistory::Desktop)->Replay().size(), 2u);
  Main->CommandExecute(fcPICT);
  ExpectState(ModePicture, THistory::Picture, "picture again");
  Main->CommandExecute(fcREDO);
  EXPECT_EQ(Mng(THistory::Picture)->Replay().size(), 2u);
  const std::vector<uint8_t> second = Written(*Main);
  Main.reset();
  journal.reset();

  // The picture is gone: the picture command falls back to the whiteboard, and the picture's
  // drawing stays in the journal for when the file is back.
  ASSERT_TRUE(QFile::remove(Path("a.png")));
  journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  EXPECT_EQ(Written(*Main), second);
  Main->CommandExecute(fcPICT);
  ExpectState(ModeWhiteboard, THistory::Whiteboard, "picture gone");
  EXPECT_EQ(Mng(THistory::Picture)->Replay().size(), 2u);
  Main.reset();
}

TEST_F(FrmMainTest, JournalDamageAndALockOutOfReachStillBringTheDrawingsBack) {
  const QString folder = Path("state");
  const QString file = folder + QStringLiteral("/journal.ynkj");
  auto journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  Main->ModeToggle();
  std::vector<std::vector<uint8_t>> states;
  std::vector<int64_t> ends;
  for (int i = 0; i < 4; ++i) {
    states.push_back(Written(*Main));
    ends.push_back(journal->Size());
    Draw(QPoint(50, 50 + 20 * i), QPoint(150, 60 + 20 * i));
  }
  const std::vector<uint8_t> drawn = Written(*Main);
  Main.reset();
  journal.reset();

  // A lock that is a folder: the drawing comes back, and the notice says it is not kept.
  const QString lock = folder + QStringLiteral("/journal.lock");
  ASSERT_TRUE(QFile::remove(lock));
  ASSERT_TRUE(QDir().mkdir(lock));
  journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  EXPECT_EQ(Written(*Main), drawn);
  Main->show();
  ASSERT_TRUE(WaitUntil([] { return NoticeBox() != nullptr; }));
  EXPECT_TRUE(NoticeBox()->text().contains(QStringLiteral("were brought back")))
      << NoticeBox()->text().toStdString();
  EXPECT_TRUE(NoticeBox()->text().contains(QStringLiteral("not kept")));
  NoticeBox()->close();
  Main.reset();
  journal.reset();
  ASSERT_TRUE(QDir().rmdir(lock));

  // A flipped byte in the third stroke's record: the two before it come back.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const qsizetype at = ends[2] + 30;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x08);
  ASSERT_TRUE(f.seek(0));
  ASSERT_EQ(f.write(bytes), bytes.size());
  f.close();
  journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  EXPECT_EQ(Written(*Main), states[2]);
  EXPECT_EQ(Mng(THistory::Desktop)->Replay().size(), 2u);
  Main->show();
  ASSERT_TRUE(WaitUntil([] { return NoticeBox() != nullptr; }));
  EXPECT_TRUE(NoticeBox()->text().contains(QStringLiteral("2 entries")))
      << NoticeBox()->text().toStdString();
  NoticeBox()->close();
  Main.reset();
}

TEST_F(FrmMainTest, JournalThatCannotBeReadIsToldOnceAndTheWindowStartsClean) {
  const QString folder = Path("state");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile file(folder + QStringLiteral("/journal.ynkj"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("YNKJ and then something else entirely");
  file.close();
  auto journal = std::make_unique<TDrawingJournal>(folder);
  Main = std::make_unique<TFrmMain>(nullptr, journal.get());
  for (const THistory h : {THistory::Desktop, THistory::Whiteboard, THistory::Picture})
    EXPECT_FALSE(Mng(h)->CanUndo()) << h;
  Main->show();
  ASSERT_TRUE(WaitUntil([] { return NoticeBox() != nullptr; }));
  EXPECT_TRUE(NoticeBox()->text().contains(QStringLiteral("journal-broken-")))
      << NoticeBox()->text().toStdString();
  // A failure while recording is told in the same box, after the operation that met it.
  Q_EMIT journal->Failed(QStringLiteral("The disk is full."));
  ASSERT_TRUE(
      WaitUntil([] { return NoticeBox()->text().contains(QStringLiteral("disk is full")); }));
  // The window goes on drawing.
  Main->ModeToggle();
  Draw(QPoint(50, 50), QPoint(150, 80));
  EXPECT_TRUE(Mng(THistory::Desktop)->CanUndo());
  NoticeBox()->close();
  Main.reset();
}
