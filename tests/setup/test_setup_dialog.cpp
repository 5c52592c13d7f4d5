// The setup dialog as a whole: running it, cancelling, saving, the caller's flags, a refused
// write, and the fixed contents of its lists.
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "SetupTestUtil.h"
#include "platform/Monitors.h"
#include "platform/YnkError.h"
#include "support/Wait.h"

namespace {

// A failed ASSERT returns from this helper only; the lambda that called it carries on.
void ClickNamed(QWidget* ADialog, const char* AName) {
  auto* b = ADialog->findChild<QPushButton*>(QString::fromLatin1(AName));
  ASSERT_NE(b, nullptr) << AName;
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

TEST_F(SetupTest, CancelForgetsEditsAndWritesNothing) {
  Values.PenColors[0] = 0xFF102030;
  // A full copy, so the comparison after Execute covers every field that TSetup compares, not just
  // the edited ones.
  const TSetup opened = Values;
  auto dlg = NewDialog();
  // The hook has to be registered first: Execute does not return until the dialog is closed, so
  // the edits and the click must run from inside it.
  OnNextModal([](QWidget* AModal) {
    auto* d = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(d, nullptr);
    d->CbColor[0]->SetColor(0xFFABCDEF);
    d->CTBar[2]->setValue(33);
    d->TabSelect(3);
    // Index 8 is the Rainbow Pen. After the cancel, loading again must bring back index 0 and an
    // enabled colour box.
    d->SPKndBx[0]->setCurrentIndex(8);
    ClickNamed(d, "ButtonCancel");
  });
  EXPECT_FALSE(dlg->Execute(Values));
  EXPECT_TRUE(Values == opened);
  EXPECT_EQ(Values.PenColors[0], 0xFF102030u);
  EXPECT_EQ(Values.PenWidths[2], DefPenWidths[2]);
  EXPECT_EQ(Values.StockedPens[0], DefStockedPens[0]);
  EXPECT_FALSE(IniExists());

  // Opening again shows the settings, not the cancelled edits, on the page last shown.
  dlg->LoadControls(Values);
  // The same dialog object is used again, so its controls still held the cancelled edits until
  // LoadControls refilled them.
  EXPECT_EQ(dlg->CbColor[0]->Color(), 0xFF102030u);
  EXPECT_EQ(dlg->CTBar[2]->value(), static_cast<int>(DefPenWidths[2]));
  EXPECT_EQ(dlg->SPKndBx[0]->currentIndex(), 0);
  EXPECT_TRUE(dlg->SPClrBx[0]->isEnabled());
  EXPECT_EQ(dlg->TabIndex(), 3);
}

TEST_F(SetupTest, SaveWritesEveryPageBackAndTheFile) {
  auto dlg = NewDialog();
  OnNextModal([](QWidget* AModal) {
    auto* d = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(d, nullptr);
    d->CbColor[7]->SetColor(0xFF00FF00);
    d->CTBar[0]->setValue(7);
    d->CKBox[3]->setChecked(false);
    d->SPKndBx[5]->setCurrentIndex(12);  // "Line Brush"
    d->SPTrkBr[5]->setValue(17);
    d->SPCmbBx[5]->setCurrentIndex(2);
    d->CbClrWB0->SetColor(0xFF202020);
    d->CbTbWB0->setValue(25);
    d->CbTbWB1->setValue(0);
    d->TbEraserWidth->SetValue(42.0);
    d->SwPenSmoothing->setChecked(true);
    d->CbStockPointerColor->SetColor(0xFF00FFFF);
    d->CbYnkModeKey->setCurrentIndex(13);
    d->SwRecRect->setChecked(true);
    ClickNamed(d, "ButtonOK");
  });
  ASSERT_TRUE(dlg->Execute(Values));

  EXPECT_EQ(Values.PenColors[7], 0xFF00FF00u);
  EXPECT_EQ(Values.PenWidths[0], 7.0f);
  EXPECT_FALSE(Values.ShowKinds[3]);
  // Kind index 12 comes back as YnkLineMarker and dash index 2 as Dot. The colour of this pen is
  // not edited above, so it must pass through the save as 0xFF00A976.
  EXPECT_EQ(Values.StockedPens[5], (TStockPen{YnkLineMarker, 0xFF00A976, 17.0f, TStrokeDash::Dot}));
  EXPECT_EQ(Values.WbrdBackColor, 0xFF202020u);
  EXPECT_EQ(Values.WbrdHInterval, 25);
  EXPECT_EQ(Values.WbrdVInterval, 0);
  EXPECT_EQ(Values.EraserThickness, 42.0f);
  // The eraser width lives in two fields, and saving must set both from the one slider.
  EXPECT_EQ(Values.EraserPen.YnkWidth, 42.0f);
  EXPECT_TRUE(Values.IsSmoothing);
  EXPECT_EQ(Values.PointerColor, 0xFF00FFFFu);
  EXPECT_EQ(Values.ModeKey, 13);
  EXPECT_TRUE(Values.RecRect);
  // The hook leaves the capture monitor, the toolbar position and the toolbar margin alone, so
  // neither flag may rise.
  EXPECT_FALSE(dlg->MonitorChanged());
  EXPECT_FALSE(dlg->ToolbarChanged());

  ASSERT_TRUE(IniExists());
  // Reads the file itself, since correct fields in Values do not prove that they were written.
  // Colours are stored as hex digits with the alpha first, and a width of 42.0 is stored as plain
  // "42".
  EXPECT_EQ(IniValue("Pen", "Color7"), "FF00FF00");
  EXPECT_EQ(IniValue("StockedPen", "Type5"), "12");
  EXPECT_EQ(IniValue("Whiteboard", "HInterval"), "25");
  EXPECT_EQ(IniValue("Eraser", "Thickness"), "42");
  EXPECT_EQ(IniValue("Desktop", "ModeKey"), "13");
}

// Which edits raise which flag.
struct FlagCase {
  // Also becomes the last part of the test name, so it must be unique and hold only characters
  // GoogleTest accepts there.
  const char* Name;
  // Runs on controls already loaded from the defaults, before they are applied.
  std::function<void(TFrmSetup&)> Edit;
  bool Monitor;
  bool Toolbar;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const FlagCase& ACase, std::ostream* AOut) {
  *AOut << ACase.Name;
}

// Each case is a test of its own, with a fresh temporary folder and default Values from SetupTest.
class SetupFlagTest : public SetupTest, public ::testing::WithParamInterface<FlagCase> {};

// Loads and applies directly, without the modal run, so the flags depend only on the edit of the
// case.
TEST_P(SetupFlagTest, FlagsFollowTheChangedSettings) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  GetParam().Edit(*dlg);
  dlg->ApplyControls(Values);
  EXPECT_EQ(dlg->MonitorChanged(), GetParam().Monitor);
  EXPECT_EQ(dlg->ToolbarChanged(), GetParam().Toolbar);
  // The next run starts with both flags clear.
  dlg->LoadControls(Values);
  EXPECT_FALSE(dlg->MonitorChanged());
  EXPECT_FALSE(dlg->ToolbarChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SetupFlagTest,
    ::testing::Values(FlagCase{"ColoursOnly",
                               [](TFrmSetup& d) {
                                 // Touches colours on three pages (0, 4 and 5); none of them may
                                 // count as a monitor or toolbar change.
                                 for (TColorBox* cb : d.CbColor) cb->SetColor(0xFF445566);
                                 d.CbClrWB1->SetColor(0xFF000000);
                                 d.CbStockPointerColor->SetColor(0xFF0000FF);
                               },
                               false, false},
                      FlagCase{"LeftBottomCorner",
                               [](TFrmSetup& d) { d.CbMenuPos->setCurrentIndex(2); }, false, true},
                      FlagCase{"ToolbarMargin",
                               [](TFrmSetup& d) { d.SwToolbarMargin->setChecked(true); }, false,
                               true},
                      FlagCase{"CornerChangedAndBack",
                               [](TFrmSetup& d) {
                                 // Goes to 0 and back to the starting index 1. The index changes
                                 // twice but ends where it began, so the flag has to follow the
                                 // final value against the stored one, not the change events.
                                 d.CbMenuPos->setCurrentIndex(0);
                                 d.CbMenuPos->setCurrentIndex(1);
                               },
                               false, false}),
    [](const ::testing::TestParamInfo<FlagCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(SetupTest, RefusedWriteKeepsNewValuesAndFlagsAndRaises) {
  // A regular file where the settings folder would go: the folder cannot be created.
  const QString blocker = FDir.filePath(QStringLiteral("not-a-folder"));
  {
    // Opening for writing is enough to create the file, and the end of the scope closes it.
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Replaces the folder chosen by SetUp. TearDown still restores the right value, because it was
  // saved before either change.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  dlg->CbMenuPos->setCurrentIndex(3);
  dlg->CbColor[1]->SetColor(0xFF999999);
  // A plain try block rather than EXPECT_THROW gives access to the message. FAIL returns from the
  // test, so the checks below run only after a throw.
  try {
    dlg->ApplyControls(Values);
    FAIL() << "SaveSetup accepted a folder that cannot exist";
  } catch (const EYnkError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("not-a-folder"))) << e.what();
  }
  // ApplyControls has to update the flags and Values before it writes the file; otherwise the
  // exception would leave the caller with the old settings.
  EXPECT_TRUE(dlg->ToolbarChanged());
  EXPECT_FALSE(dlg->MonitorChanged());
  EXPECT_EQ(Values.ToolbarPosition, 3);
  EXPECT_EQ(Values.PenColors[1], 0xFF999999u);
}

TEST_F(SetupTest, RefusedWriteReachesTheCallerOfExecute) {
  const QString blocker = FDir.filePath(QStringLiteral("blocker"));
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
  auto dlg = NewDialog();
  OnNextModal([](QWidget* AModal) { ClickNamed(AModal, "ButtonOK"); });
  // The write is set off by the click on OK inside the modal run. The error must still come out of
  // Execute itself, with the dialog already hidden.
  EXPECT_THROW(dlg->Execute(Values), EYnkError);
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(SetupTest, HiddenOrderKindKeepsItsValueThroughASave) {
  // Kind 7 is the Order Pen, whose check box exists but is not shown to the user.
  Values.ShowKinds[7] = true;
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  // isVisibleTo is false for everything on a page that is not current, so page 2 must be selected
  // for the check on box 7 to mean anything. Box 1 on the same page shows that it does.
  dlg->TabSelect(2);
  EXPECT_TRUE(dlg->CKBox[1]->isVisibleTo(dlg.get()));
  EXPECT_FALSE(dlg->CKBox[7]->isVisibleTo(dlg.get()));
  dlg->ApplyControls(Values);
  EXPECT_TRUE(Values.ShowKinds[7]);
  EXPECT_EQ(IniValue("Pen", "ShowKind7"), "1");

  // And off stays off.
  Values.ShowKinds[7] = false;
  dlg->LoadControls(Values);
  dlg->ApplyControls(Values);
  EXPECT_FALSE(Values.ShowKinds[7]);
  EXPECT_EQ(IniValue("Pen", "ShowKind7"), "0");
}

TEST_F(SetupTest, ListsHoldTheirItemsInValueOrder) {
  auto dlg = NewDialog();
  // The kind list's item index is the stored kind index; the three "Brush" names differ.
  QComboBox* kinds = dlg->SPKndBx[0];
  // An assertion, because the item texts below are read by fixed index.
  ASSERT_EQ(kinds->count(), KindIndexCount);
  // In these items a brush sits nine places after the matching pen: Pen 0 and Brush 9, Brush Pen 6
  // and Brush Brush 15, Rainbow Pen 8 and Rainbow Brush 17.
  const struct {
    int Index;
    const char* Text;
    TYnkType Kind;
  } kindItems[] = {{0, "Pen", YnkPen},
                   {1, "Single Arrow Pen", YnkSArPen},
                   {6, "Brush Pen", YnkBrushPen},
                   {7, "Order Pen", YnkOrderPen},
                   {8, "Rainbow Pen", YnkRbPen},
                   {9, "Brush", YnkMarker},
                   {11, "Double Arrow Brush", YnkBArMarker},
                   {15, "Brush Brush", YnkBrushMarker},
                   {17, "Rainbow Brush", YnkRbMarker},
                   {18, "Laser Pointer", YnkPointer0}};
  // Checks the text and the kind for the same index, so reordering either the list or IndexToKind
  // alone is noticed.
  for (const auto& k : kindItems) {
    EXPECT_EQ(kinds->itemText(k.Index), QString::fromLatin1(k.Text));
    EXPECT_EQ(IndexToKind(k.Index), k.Kind) << k.Text;
  }
  EXPECT_EQ(dlg->SPCmbBx[9]->count(), 5);
  EXPECT_EQ(dlg->SPCmbBx[9]->itemText(4), "DashDotDot");
  EXPECT_EQ(dlg->CbMenuPos->count(), 4);
  EXPECT_EQ(dlg->CbMenuPos->itemText(2), "Left Bottom");
  ASSERT_EQ(dlg->CbYnkModeKey->count(), 14);
  EXPECT_EQ(dlg->CbYnkModeKey->itemText(0), "None");
  EXPECT_EQ(dlg->CbYnkModeKey->itemText(1), "ESC");
  EXPECT_EQ(dlg->CbYnkModeKey->itemText(13), "F12");
  // The list keeps one entry even when no monitor is known.
  ASSERT_EQ(dlg->CbCrMonitor->count(), std::max(1, MonitorCount()));
  EXPECT_EQ(dlg->CbCrMonitor->itemText(0), "Monitor 1");
  // The stocked pens are numbered like the keys that select them.
  auto* last = dlg->findChild<QLabel*>(QStringLiteral("LbSP9"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(), "0");
}

TEST_F(SetupTest, PageSelectorsSwitchPagesAndFillOnlyTheirOwn) {
  auto dlg = NewDialog();
  EXPECT_EQ(dlg->TabIndex(), 0);
  EXPECT_EQ(dlg->size(), QSize(1000, 600));
  EXPECT_EQ(dlg->windowTitle(), "Setup");
  // Starts away from page 0, which is already current, so each click has to cause a switch. It
  // ends on 0, the page that the invalid request below must leave in place.
  for (int page : {4, 1, 5, 0}) {
    auto* selector = dlg->findChild<TPageSelector*>(QStringLiteral("Rect%1").arg(page));
    ASSERT_NE(selector, nullptr);
    QTest::mouseClick(selector, Qt::LeftButton);
    EXPECT_EQ(dlg->TabIndex(), page);
    // Goes over all selectors, so one left filled from the previous page is caught too.
    for (int i = 0; i < TFrmSetup::PageCount; ++i)
      EXPECT_EQ(dlg->Rect[i]->Filled(), i == page) << "selector " << i;
  }
  dlg->TabSelect(9);  // not a page
  EXPECT_EQ(dlg->TabIndex(), 0);
}

TEST_F(SetupTest, ColourBoxesKeepOpaqueColoursOnly) {
  auto dlg = NewDialog();
  TColorBox* box = dlg->CbColor[0];
  // The alpha 0x40 is replaced by 0xFF and the other three bytes are kept, giving 0xFF123456.
  box->SetColor(0x40123456);
  EXPECT_EQ(box->Color(), 0xFF123456u);

  // The picker offers no alpha, and a translucent pick still arrives opaque.
  bool alphaOffered = true;
  // The flag starts as true, so the test also fails if the hook never runs.
  OnNextModal([&alphaOffered](QWidget* AModal) {
    auto* picker = qobject_cast<QColorDialog*>(AModal);
    ASSERT_NE(picker, nullptr);
    alphaOffered = picker->testOption(QColorDialog::ShowAlphaChannel);
    // Red 0x65, green 0x43 and blue 0x21 with alpha 0x30 must reach the box as 0xFF654321.
    picker->setCurrentColor(QColor(0x65, 0x43, 0x21, 0x30));
    picker->accept();
  });
  // The click returns only after the picker has closed, which is why the hook is set before it.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(alphaOffered);
  EXPECT_EQ(box->Color(), 0xFF654321u);

  // Cancelling the picker keeps the colour.
  OnNextModal([](QWidget* AModal) { qobject_cast<QDialog*>(AModal)->reject(); });
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(box->Color(), 0xFF654321u);
}

// The shortcut editor beside the mode-key list: shows the stored combination, keeps one
// combination of what is typed, and clearing it stores none.
TEST_F(SetupTest, ModeShortcutEditorLoadsAndStoresOneCombination) {
  // Modifiers and key share one integer: Ctrl 0x04000000, Alt 0x08000000 and M 0x4D combine to
  // 0x0C00004D.
  const int32_t ctrlAltM =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined();
  Values.ModeShortcut = ctrlAltM;
  auto dlg = NewDialog();
  OnNextModal([](QWidget* AModal) {
    auto* d = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(d, nullptr);
    d->TabSelect(5);
    EXPECT_EQ(d->EdModeShortcut->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    // Empties the stored Ctrl+Alt+M first, so what is read back can only come from the keys typed
    // here.
    d->EdModeShortcut->clear();
    d->EdModeShortcut->setFocus();
    // Typed: Ctrl+Shift+F9, then another key that must not make a two-key sequence.
    QTest::keyClick(d->EdModeShortcut, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(d->EdModeShortcut, Qt::Key_A);
    ClickNamed(d, "ButtonOK");
  });
  ASSERT_TRUE(dlg->Execute(Values));
  // Splits the stored integer again, so modifiers and key are checked apart. The later A has left
  // no trace in either.
  EXPECT_EQ(QKeyCombination::fromCombined(Values.ModeShortcut).keyboardModifiers(),
            Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QKeyCombination::fromCombined(Values.ModeShortcut).key(), Qt::Key_F9);
  EXPECT_EQ(IniValue("Desktop", "ModeShortcut"), "Ctrl+Shift+F9");

  OnNextModal([](QWidget* AModal) {
    auto* d = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(d, nullptr);
    d->EdModeShortcut->clear();
    ClickNamed(d, "ButtonOK");
  });
  ASSERT_TRUE(dlg->Execute(Values));
  // Zero stands for no shortcut. IniValue is empty for a blank value and for a missing key alike,
  // so the file check below accepts both.
  EXPECT_EQ(Values.ModeShortcut, 0);
  EXPECT_EQ(IniValue("Desktop", "ModeShortcut"), "");
}

// Every setting row that names a control of the dialog finds it, on the page it names, and
// the control takes the row's value in and gives it back: a row out of step with the dialog
// would silently stop a setting from being shown or saved.
TEST_F(SetupTest, EverySettingRowHasItsControl) {
  auto dlg = NewDialog();
  for (const TSettingRow& row : SettingRows()) {
    if (row.Control == TSetupControl::None) continue;
    // The search below starts at the page and not at the dialog, so a control placed on another
    // page counts as missing.
    QWidget* page = dlg->TabControl1->widget(row.Page);
    ASSERT_NE(page, nullptr) << row.Key;
    // A lone switch also has an index 0 here. The test on Count keeps it from being taken for the
    // first column of the popup.
    for (int i = 0; i < row.Keys(); ++i) {
      const QString name = SettingControlName(row, i);
      QWidget* control = page->findChild<QWidget*>(name);
      // The popup's columns that are always on have no switch.
      if (row.Control == TSetupControl::Switch && row.Count > 0 &&
          KindPopupSwitch(i) == TPopupSwitch::Always) {
        // A column that is always on must have no control at all, since a switch there would offer
        // a choice that does not exist.
        EXPECT_EQ(control, nullptr) << name.toStdString();
        continue;
      }
      EXPECT_NE(control, nullptr) << name.toStdString();
    }
  }
  // A value that differs from the default in every shown setting comes back as it went in.
  TSetup changed = Values;
  changed.PenColors[2] = 0xFF102030;
  changed.PenWidths[5] = 7;
  changed.ShowKinds[4] = false;
  changed.WbrdLineColor = 0xFF405060;
  changed.WbrdVInterval = 17;
  // A fraction that a float holds exactly: it shows that the slider does not round to whole
  // numbers, and it still compares equal.
  changed.EraserThickness = 33.5f;
  // Negated rather than set, so it differs from the default whichever way that is.
  changed.IsSmoothing = !changed.IsSmoothing;
  changed.PointerColor = 0xFF708090;
  changed.ToolbarPosition = 3;
  changed.ToolbarMargin = !changed.ToolbarMargin;
  changed.ModeKey = 5;
  changed.RecRect = !changed.RecRect;
  changed.ModeShortcut = (Qt::ControlModifier | Qt::Key_M).toCombined();
  dlg->LoadControls(changed);
  // Starts from the defaults, not from the changed values, so a setting that its control fails to
  // hand back shows up as a difference.
  TSetup back = Values;
  dlg->ApplyControls(back);
  // ApplyControls also copies the thickness into the eraser pen, so the expected value needs 33.5
  // in both places.
  changed.EraserPen.YnkWidth = changed.EraserThickness;
  EXPECT_EQ(back, changed);
}

// A key that is typed is refused as it is recorded, with the reason; the shortcut before it
// stays.
TEST_F(SetupTest, ModeShortcutEditorRefusesAPlainKey) {
  Values.ModeShortcut =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined();
  auto dlg = NewDialog();
  QString told;
  OnNextModal([&told](QWidget* AModal) {
    auto* d = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(d, nullptr);
    d->TabSelect(5);
    d->EdModeShortcut->setFocus();
    // The box runs its own loop: it is answered from a timer of that loop.
    QTimer answer;
    answer.setInterval(5);
    // Each tick looks for a visible message box and does nothing until there is one, so the box
    // may open at any time after the timer starts.
    QObject::connect(&answer, &QTimer::timeout, &answer, [&told, &answer] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible()) continue;
        // The text is taken before accept, because the box may be gone once its loop ends.
        told = box->text();
        answer.stop();
        box->accept();
        return;
      }
    });
    // Must be running before the key is sent: if the box opens within keyClick, that call does not
    // return until the timer has answered it.
    answer.start();
    QTest::keyClick(d->EdModeShortcut, Qt::Key_A);
    // Covers the case where the box opens only after keyClick has returned.
    ASSERT_TRUE(ynktest::WaitUntil([&told] { return !told.isEmpty(); }));
    EXPECT_EQ(d->EdModeShortcut->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    ClickNamed(d, "ButtonOK");
  });
  ASSERT_TRUE(dlg->Execute(Values));
  EXPECT_TRUE(told.contains(QStringLiteral("cannot be the mode shortcut"))) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("Ctrl, Alt or Super")));
  // The refused key must not reach the file either: OK saves the combination that was there
  // before.
  EXPECT_EQ(IniValue("Desktop", "ModeShortcut"), "Ctrl+Alt+M");
}
