// The pen and menu popup: fillings, panel sizes, the cells' states, choices and cancelling.
#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainPopup.h"
#include "app/PenRules.h"

namespace {

constexpr TAlphaColor Blue = 0xFF0098E4;

// Records what the popup reports in one list per signal, so a test can check the value sent and
// also that nothing else was sent.
class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    popup = std::make_unique<TMainPopup>(Values);
    QObject::connect(popup.get(), &TMainPopup::PenChosen,
                     [this](const TStockPen& p) { pens.push_back(p); });
    QObject::connect(popup.get(), &TMainPopup::StockChosen, [this](int i) { stocks.push_back(i); });
    QObject::connect(popup.get(), &TMainPopup::MenuChosen,
                     [this](TTagCommand c) { commands.push_back(c); });
  }
  // Members are destroyed in reverse order, so the lists would go before the popup whose connected
  // lambdas write to them. Ending the popup here, while the lists and Values still exist, avoids
  // that.
  void TearDown() override { popup.reset(); }

  // Waits for the window to be exposed, since a shown window may not be on screen yet when a click
  // is sent. ASSERT_TRUE needs a function returning void, and on failure it leaves only this
  // function.
  void Show() {
    popup->PopupShow(QRect(0, 0, 1280, 720));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
  }
  // Clicks cell i as the user would, after showing the popup.
  void ClickCell(int i) {
    Show();
    // The point is in the cell's own coordinates: the middle of a 60x60 button.
    QTest::mouseClick(popup->Cell(i), Qt::LeftButton, {}, QPoint(30, 30));
  }
  // Gives the pressed cells in ascending order. Comparing the whole list with, say, {2} proves
  // both that cell 2 is down and that no other filled cell is.
  std::vector<int> DownCells() const {
    std::vector<int> r;
    for (int i = 0; i < popup->FilledCount(); ++i)
      if (popup->Cell(i)->Down()) r.push_back(i);
    return r;
  }
  size_t Signals() const { return pens.size() + stocks.size() + commands.size(); }

  // The settings the popup reads; a test may change them between fillings.
  TSetup Values;
  std::unique_ptr<TMainPopup> popup;
  std::vector<TStockPen> pens;
  std::vector<int> stocks;
  std::vector<TTagCommand> commands;
  // Width 5 and Dash are both among the offered choices, so the width and dash fillings each have
  // a cell to show as down.
  const TStockPen pen{YnkPen, 0xFF0051A1, 5, TStrokeDash::Dash};
};

// One filling with the panel it should give. A plain function pointer is enough here because the
// lambdas in the table capture nothing.
struct TFillCase {
  const char* name;
  void (*fill)(TMainPopup&, const TStockPen&);
  QSize panel;
  int cells;
  int columns;
};

class PopupFillTest : public PopupTest, public ::testing::WithParamInterface<TFillCase> {};

TEST_P(PopupFillTest, PanelHoldsExactlyTheFilledCells) {
  const TFillCase& c = GetParam();
  c.fill(*popup, pen);
  EXPECT_EQ(popup->PanelRect().size(), c.panel);
  EXPECT_EQ(popup->FilledCount(), c.cells);
  EXPECT_EQ(popup->GridColumns(), c.columns);
  // Runs over all the cells and not just the filled ones, because cells left over from a larger
  // filling must be hidden.
  for (int i = 0; i < PopupCellCount; ++i) {
    TFlatBtn* b = popup->Cell(i);
    // The popup has not been shown, so isVisible would be false for every cell. isVisibleTo tells
    // whether the cell would appear once the popup does.
    ASSERT_EQ(b->isVisibleTo(popup.get()), i < c.cells) << "cell " << i;
    if (i >= c.cells) continue;
    // 60x60 buttons in 70-pixel cells, inside the panel's 20-pixel margin.
    const QRect inPanel(b->mapTo(popup.get(), QPoint(0, 0)) - popup->PanelRect().topLeft(),
                        b->size());
    // Cells run row by row. In the kinds filling with 8 columns, cell 11 is column 3 of row 1, so
    // it starts at x = 20 + 210 + 5 = 235 and y = 20 + 70 + 5 = 95.
    EXPECT_EQ(inPanel, QRect(20 + (i % c.columns) * 70 + 5, 20 + (i / c.columns) * 70 + 5, 60, 60))
        << "cell " << i;
  }
}

// Each panel size is the number of columns and rows times 70, plus 40 for the two margins: 9
// columns in 2 rows give 670 by 180. A new row must keep to this, or the cell positions and the
// panel disagree.
const TFillCase FillCases[] = {
    {"Colors", [](TMainPopup& p, const TStockPen& c) { p.ColorPopupFill(c); }, {670, 110}, 9, 9},
    {"Widths", [](TMainPopup& p, const TStockPen& c) { p.WidthPopupFill(c); }, {600, 110}, 8, 8},
    {"Dashes", [](TMainPopup& p, const TStockPen& c) { p.DashPopupFill(c); }, {390, 110}, 5, 5},
    // The default kinds: every column but the order pens.
    {"Kinds", [](TMainPopup& p, const TStockPen& c) { p.KindPopupFill(c); }, {600, 180}, 16, 8},
    {"Stock", [](TMainPopup& p, const TStockPen& c) { p.StockPopupFill(c); }, {740, 110}, 10, 10},
    {"Menu",
     [](TMainPopup& p, const TStockPen& c) { p.MenuPopupFill(c, false); },
     {670, 180},
     18,
     9},
};

INSTANTIATE_TEST_SUITE_P(Fillings, PopupFillTest, ::testing::ValuesIn(FillCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(PopupTest, AllKindsGiveNineColumnsOfPensAboveMarkers) {
  // Adds the column that the default settings hide, so the grid matches KindPopupTable column for
  // column and the lower row starts at cell 9.
  Values.ShowKinds.fill(true);
  popup->KindPopupFill(pen);
  EXPECT_EQ(popup->PanelRect().size(), QSize(670, 180));
  EXPECT_EQ(popup->GridColumns(), 9);
  EXPECT_EQ(popup->GridRows(), 2);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(StampKind(popup->Cell(k)->Stamp()), KindPopupTable[0][k]) << k;
    EXPECT_EQ(StampKind(popup->Cell(9 + k)->Stamp()), KindPopupTable[1][k]) << k;
  }
}

TEST_F(PopupTest, FewestKindsGiveTwoColumns) {
  Values.ShowKinds.fill(false);
  // One flag governs a whole column, so two flags give four cells. The shown columns close up:
  // pointer 0, at cell 8 when all are shown, is now cell 1.
  Values.ShowKinds[0] = Values.ShowKinds[8] = true;
  popup->KindPopupFill(pen);
  EXPECT_EQ(popup->PanelRect().size(), QSize(180, 180));
  EXPECT_EQ(popup->GridColumns(), 2);
  const TYnkType expected[] = {YnkPen, YnkPointer0, YnkMarker, YnkPointer1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(StampKind(popup->Cell(i)->Stamp()), expected[i]) << i;
  // pos() is relative to the cell's parent, which lies inside the panel's margin, so the 20 pixels
  // are absent: column 1 gives 70 + 5 = 75.
  EXPECT_EQ(popup->Cell(1)->pos(), QPoint(75, 5));
  EXPECT_EQ(popup->Cell(2)->pos(), QPoint(5, 75));
  EXPECT_FALSE(popup->Cell(4)->isVisibleTo(popup.get()));
}

// The cell numbers hold only for nine columns. Pointer 1 stands in the lower row among the
// markers, yet has the blue face of the pens.
TEST_F(PopupTest, KindFacesByGroup) {
  Values.ShowKinds.fill(true);
  popup->KindPopupFill(pen);
  EXPECT_EQ(popup->Cell(0)->Color(), FlatBtnBlue);    // pen
  EXPECT_EQ(popup->Cell(3)->Color(), FlatBtnBlue);    // line pen
  EXPECT_EQ(popup->Cell(9)->Color(), FlatBtnGreen);   // marker
  EXPECT_EQ(popup->Cell(13)->Color(), FlatBtnGreen);  // rect marker
  EXPECT_EQ(popup->Cell(8)->Color(), FlatBtnBlue);    // pointer 0
  EXPECT_EQ(popup->Cell(17)->Color(), FlatBtnBlue);   // pointer 1
  EXPECT_EQ(DownCells(), std::vector<int>{0});
}

TEST_F(PopupTest, RainbowPenEnablesOnlyPlainKindsAndBecomesRainbowMarker) {
  Values.ShowKinds.fill(true);
  const TStockPen rainbow{YnkRbPen, RainbowColor, 3, TStrokeDash::Solid};
  popup->KindPopupFill(rainbow);
  // Rainbow exists only as a plain pen and a plain marker, so just the first cell of each row can
  // be chosen.
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(popup->Cell(i)->isEnabled(), i == 0 || i == 9) << "cell " << i;
  ClickCell(9);
  EXPECT_FALSE(popup->isVisible());
  ASSERT_EQ(pens.size(), 1u);
  // The expected pen is what KindChosen gives: the kind stays rainbow, the width becomes the
  // marker default and the colour comes from stocked pen 0.
  EXPECT_EQ(pens[0],
            (TStockPen{YnkRbMarker, Values.StockedPens[0].YnkColor, 25, TStrokeDash::Solid}));

  // The next filling with a plain pen enables every cell again.
  popup->KindPopupFill(pen);
  // The same cell objects serve every filling, so each filling has to set the enabled state again,
  // or cells disabled for the rainbow pen would stay so.
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(popup->Cell(i)->isEnabled()) << "cell " << i;
}

TEST_F(PopupTest, ColorCellDownForCurrentColourOrRainbow) {
  popup->ColorPopupFill({YnkPen, Values.PenColors[2], 3, TStrokeDash::Solid});
  EXPECT_EQ(DownCells(), std::vector<int>{2});
  // The kind outranks the colour: this pen carries the colour of cell 2, but cell 8, the rainbow,
  // is down. Such pens do occur, since a kind choice gives a rainbow pen the colour of stocked pen
  // 0.
  popup->ColorPopupFill({YnkRbMarker, Values.PenColors[2], 3, TStrokeDash::Solid});
  EXPECT_EQ(DownCells(), std::vector<int>{8});
  // A colour that no cell offers leaves all cells up; the nearest one is not picked.
  popup->ColorPopupFill({YnkPen, 0xFF010203, 3, TStrokeDash::Solid});
  EXPECT_TRUE(DownCells().empty());
}

TEST_F(PopupTest, WidthDashAndStockCellsDown) {
  popup->WidthPopupFill(pen);  // width 5
  EXPECT_EQ(DownCells(), std::vector<int>{2});
  popup->DashPopupFill(pen);  // Dash
  EXPECT_EQ(DownCells(), std::vector<int>{1});
  popup->StockPopupFill(Values.StockedPens[4]);
  EXPECT_EQ(DownCells(), std::vector<int>{4});
  // All four fields count, the width exactly.
  TStockPen almost = Values.StockedPens[4];
  almost.YnkWidth += 0.001f;
  popup->StockPopupFill(almost);
  EXPECT_TRUE(DownCells().empty());
}

TEST_F(PopupTest, MenuCellsAndPictureCell) {
  popup->MenuPopupFill(pen, false);
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(StampCommand(popup->Cell(i)->Stamp()), MenuPopupCommands[i]) << i;
    // The second argument of MenuPopupFill affects the picture cell alone; the other commands are
    // enabled either way.
    EXPECT_EQ(popup->Cell(i)->isEnabled(), i != MenuPictCell) << i;
  }
  EXPECT_EQ(MenuPopupCommands[MenuPictCell], fcPICT);
  // Menu cells are commands and not a current value, so none is down whatever the pen.
  EXPECT_TRUE(DownCells().empty());
  popup->MenuPopupFill(pen, true);
  EXPECT_TRUE(popup->Cell(MenuPictCell)->isEnabled());
}

// Every filled cell has a tooltip; the menu's name their command and key, the stocked pens
// their digit.
TEST_F(PopupTest, EveryCellHasATooltip) {
  using TFill = void (*)(TMainPopup&, const TStockPen&);
  const TFill fills[] = {
      [](TMainPopup& P, const TStockPen& C) { P.ColorPopupFill(C); },
      [](TMainPopup& P, const TStockPen& C) { P.WidthPopupFill(C); },
      [](TMainPopup& P, const TStockPen& C) { P.DashPopupFill(C); },
      [](TMainPopup& P, const TStockPen& C) { P.KindPopupFill(C); },
      [](TMainPopup& P, const TStockPen& C) { P.StockPopupFill(C); },
      [](TMainPopup& P, const TStockPen& C) { P.MenuPopupFill(C, true); },
  };
  for (size_t f = 0; f < std::size(fills); ++f) {
    fills[f](*popup, pen);
    QSet<QString> tips;
    for (int i = 0; i < popup->FilledCount(); ++i) {
      EXPECT_FALSE(popup->Cell(i)->toolTip().isEmpty()) << "filling " << f << " cell " << i;
      // A set drops repeats, so its size equals the cell count only if no two tooltips of the
      // filling are the same.
      tips.insert(popup->Cell(i)->toolTip());
    }
    // Cells of one filling differ (the colour and width lists hold distinct values).
    EXPECT_EQ(tips.size(), popup->FilledCount()) << "filling " << f;
  }
  popup->MenuPopupFill(pen, true);
  EXPECT_EQ(popup->Cell(0)->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
  EXPECT_EQ(popup->Cell(8)->toolTip(), QStringLiteral("Fit the view (Ctrl+0, Keypad *)"));
  EXPECT_EQ(popup->Cell(10)->toolTip(), QStringLiteral("Save image (Ctrl+S)"));
  popup->StockPopupFill(pen);
  // Slots count from 0 but the tooltips from 1, and the key is the last digit of that number: slot
  // 9 is pen 10 on key 0.
  EXPECT_EQ(popup->Cell(0)->toolTip(), QStringLiteral("Stocked pen 1 (1)"));
  EXPECT_EQ(popup->Cell(9)->toolTip(), QStringLiteral("Stocked pen 10 (0)"));
}

TEST_F(PopupTest, ShadowClickClosesAndChoosesNothing) {
  popup->ColorPopupFill(pen);
  Show();
  // The shadow is looked up by its object name, so that name must stay as it is. The assertion
  // below ends the test before a null pointer could be clicked.
  QWidget* shadow = popup->findChild<QWidget*>(QStringLiteral("RectShadow"));
  ASSERT_NE(shadow, nullptr);
  // A click on the panel between the cells keeps the popup open.
  const QPoint panelMargin = popup->PanelRect().topLeft() + QPoint(8, 8);
  // childAt finds the widget under the point, and mapFrom turns the point into that widget's
  // coordinates, as mouseClick expects. At 8 pixels from the corner the point lies in the 20-pixel
  // margin, clear of the cells.
  QTest::mouseClick(popup->childAt(panelMargin), Qt::LeftButton, {},
                    popup->childAt(panelMargin)->mapFrom(popup.get(), panelMargin));
  EXPECT_TRUE(popup->isVisible());
  QTest::mouseClick(shadow, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(Signals(), 0u);
}

TEST_F(PopupTest, PopupCoversTheMonitorWithThePanelCentred) {
  popup->MenuPopupFill(pen, true);
  popup->PopupShow(QRect(1920, 0, 1920, 1080));
  EXPECT_EQ(popup->geometry(), QRect(1920, 0, 1920, 1080));
  // The panel is measured from the popup's corner, not the screen's, so the monitor's offset of
  // 1920 does not appear: the panel starts at 625, 450.
  EXPECT_EQ(popup->PanelRect(), QRect((1920 - 670) / 2, (1080 - 180) / 2, 670, 180));
  popup->PopupClose();
  EXPECT_FALSE(popup->isVisible());
}

// Each choice reports the pen of the last filling after its rule.
TEST_F(PopupTest, CellClickEmitsTheChoice) {
  const TStockPen marker{YnkMarker, Blue, 25, TStrokeDash::Dash};
  popup->ColorPopupFill(marker);
  ClickCell(8);
  ASSERT_EQ(pens.size(), 1u);
  // This compares with the rule itself, so it shows that the popup passes on the right pen, colour
  // and settings; the next line fixes the resulting kind on its own.
  EXPECT_EQ(pens.back(), ColorChosen(marker, RainbowColor, Values));
  EXPECT_EQ(pens.back().YnkType, YnkRbMarker);

  popup->WidthPopupFill(marker);
  ClickCell(0);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens.back(), (TStockPen{YnkMarker, Blue, Values.PenWidths[0], TStrokeDash::Dash}));

  popup->DashPopupFill(marker);
  // The dash cells run Solid, Dash, Dot, so cell 2 replaces the marker's Dash by Dot.
  ClickCell(2);
  ASSERT_EQ(pens.size(), 3u);
  EXPECT_EQ(pens.back().YnkDash, TStrokeDash::Dot);

  popup->KindPopupFill(marker);
  ClickCell(3);  // line pen, from a marker
  ASSERT_EQ(pens.size(), 4u);
  // Going from marker to line pen changes width 25 to the pen default 3, while colour and dash
  // stay.
  EXPECT_EQ(pens.back(), (TStockPen{YnkLinePen, Blue, 3, TStrokeDash::Dash}));

  popup->StockPopupFill(marker);
  ClickCell(7);
  // A stocked pen is reported by its slot number through its own signal, so the list of pens stays
  // at four.
  EXPECT_EQ(stocks, std::vector<int>{7});

  popup->MenuPopupFill(marker, false);
  ClickCell(4);
  EXPECT_EQ(commands, std::vector<TTagCommand>{fcErAll});
  EXPECT_FALSE(popup->isVisible());

  // A disabled picture cell reports nothing and leaves the popup open.
  ClickCell(MenuPictCell);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_EQ(pens.size(), 4u);
}

// The cells keep their stamps between openings, and a refill shows changed settings.
TEST_F(PopupTest, RefillShowsChangedSettings) {
  popup->ColorPopupFill(pen);
  EXPECT_EQ(popup->Cell(3)->Color(), Values.PenColors[3]);
  popup->WidthPopupFill(pen);  // width cells have the blue face, not the colours
  EXPECT_EQ(popup->Cell(3)->Color(), FlatBtnBlue);

  // Changing a setting does not repaint a cell by itself; the filling that follows reads the new
  // value.
  Values.PenColors[3] = 0xFF445566;
  popup->ColorPopupFill(pen);
  EXPECT_EQ(popup->Cell(3)->Color(), 0xFF445566u);
  // The text is the colour as six hex digits, without the leading FF of the alpha part.
  EXPECT_EQ(popup->Cell(3)->Text(), QStringLiteral("#445566"));

  popup->StockPopupFill(pen);
  EXPECT_EQ(popup->Cell(2)->Color(), Values.StockedPens[2].YnkColor);
  Values.StockedPens[2].YnkColor = 0xFF998877;  // edited in the setup dialog
  popup->StockPopupFill(pen);
  EXPECT_EQ(popup->Cell(2)->Color(), 0xFF998877u);
}

TEST_F(PopupTest, UnchangedRefillKeepsTheCellPictures) {
  popup->KindPopupFill(pen);
  // A copied QImage shares its pixels and cache key with the source. If the second filling painted
  // the cell anew, the cell's image would get another key, so equal keys show that the picture was
  // reused.
  const QImage before = popup->Cell(3)->bgBitmap();
  popup->KindPopupFill(pen);
  EXPECT_EQ(popup->Cell(3)->bgBitmap().cacheKey(), before.cacheKey());
}

}  // namespace
