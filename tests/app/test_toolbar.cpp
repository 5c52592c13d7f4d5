// The toolbar: its buttons' commands, the arrangement in the four corners, expanding and
// collapsing, and the mode button.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/MainToolbar.h"
#include "controls/FlatBtnMng.h"

namespace {

// Puts a TMainToolbar on a 1280 by 720 surface and checks where its buttons land, what they report
// and what they show. The toolbar refers to Values rather than copying it: tests change a setting
// there and then call ToolbarArrange or ModeButtonUpdate to have it applied. Order reads the row
// back and checks its geometry on the way. Tests that click show the surface and wait for its
// exposure first. FlatBtnMng, handed over in SetUp, finds the item buttons by command and carries
// pen changes to them.
class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = std::make_unique<QWidget>();
    surface->resize(1280, 720);
    // A child of the surface, which deletes it; the plain pointer must not be used after TearDown.
    toolbar = new TMainToolbar(surface.get(), Values);
    toolbar->ToolbarSetup(Values.StockedPens[0], FlatBtnMng);
  }
  // The toolbar goes with the surface, while Values and FlatBtnMng, which it was given, still
  // exist.
  void TearDown() override { surface.reset(); }

  // Object names of the shown buttons from left to right, checked against their places.
  std::vector<std::string> Order() const {
    std::vector<std::string> r;
    const auto& shown = toolbar->ShownButtons();
    for (size_t i = 0; i < shown.size(); ++i) {
      // isVisibleTo asks whether the button would show if the toolbar did, so this also works in
      // tests that never show the surface.
      EXPECT_TRUE(shown[i]->isVisibleTo(toolbar));
      EXPECT_EQ(shown[i]->geometry(), QRect(static_cast<int>(i) * 30, 0, 30, 30));
      r.push_back(shown[i]->objectName().toStdString());
    }
    // Counts over all child buttons, so one that stays visible without being in ShownButtons, such
    // as an item left over from the expanded row, fails here.
    int visible = 0;
    for (auto* b : toolbar->findChildren<TYnk3WebBtn*>()) visible += b->isVisibleTo(toolbar);
    EXPECT_EQ(visible, static_cast<int>(shown.size()));
    return r;
  }

  // The settings the toolbar reads, and the registry it fills.
  TSetup Values;
  TFlatBtnMng FlatBtnMng;
  std::unique_ptr<QWidget> surface;
  TMainToolbar* toolbar = nullptr;
};

// One arrangement and its expected result. Positions 0 and 1 are the top left and right corners, 2
// and 3 the bottom left and right; first and last are the object names at the left and right ends
// of the row.
struct TArrangeCase {
  int position;
  bool margin;
  bool expanded;
  QRect geometry;
  const char* first;
  const char* last;
  const char* switchPicture;
};

class ToolbarArrangeTest : public ToolbarTest,
                           public ::testing::WithParamInterface<TArrangeCase> {};

TEST_P(ToolbarArrangeTest, PlacesAndOrdersTheButtons) {
  const TArrangeCase& c = GetParam();
  Values.ToolbarPosition = c.position;
  Values.ToolbarMargin = c.margin;
  // Set in the cases without a margin too, where it must have no effect.
  Values.ToolbarMarginH = 21;
  toolbar->ToolbarArrange(surface->size(), c.expanded);
  EXPECT_EQ(toolbar->geometry(), c.geometry);
  const auto order = Order();
  // Expanded, the row has eleven items, the switch and the mode button, 13 * 30 = 390 wide;
  // collapsed, three buttons make 90. The assertion also protects front and back from an empty
  // row.
  ASSERT_EQ(order.size(), c.expanded ? 13u : 3u);
  EXPECT_EQ(order.front(), c.first);
  EXPECT_EQ(order.back(), c.last);
  EXPECT_EQ(toolbar->ImgSwitch()->Resname(), QString::fromLatin1(c.switchPicture));
}

// At the right, x is 1280 less the width: 1190 collapsed, 890 expanded. At the bottom, y is 720 -
// 30 = 690, or 669 with the margin of 21. The mode button is at the inner end in each case, so it
// comes first at the right. The switch's picture depends on side and state together: MTNEXT30 for
// collapsed left or expanded right, MTPREF30 for the other two.
const TArrangeCase ArrangeCases[] = {
    {0, false, false, {0, 0, 90, 30}, "ImgItem10", "ImgMode", "MTNEXT30"},
    {0, true, true, {0, 21, 390, 30}, "ImgItem10", "ImgMode", "MTPREF30"},
    {1, false, false, {1190, 0, 90, 30}, "ImgMode", "ImgItem10", "MTPREF30"},
    {1, true, true, {890, 21, 390, 30}, "ImgMode", "ImgItem10", "MTNEXT30"},
    {2, false, true, {0, 690, 390, 30}, "ImgItem10", "ImgMode", "MTPREF30"},
    {2, true, false, {0, 669, 90, 30}, "ImgItem10", "ImgMode", "MTNEXT30"},
    {3, true, false, {1190, 669, 90, 30}, "ImgMode", "ImgItem10", "MTPREF30"},
    {3, false, true, {890, 690, 390, 30}, "ImgMode", "ImgItem10", "MTNEXT30"},
};

INSTANTIATE_TEST_SUITE_P(Corners, ToolbarArrangeTest, ::testing::ValuesIn(ArrangeCases),
                         [](const auto& tp) {
                           const TArrangeCase& c = tp.param;
                           // Gives names such as Pos1MarginExpanded. GoogleTest needs them unique
                           // and without spaces or punctuation, so a new row must not repeat
                           // another's position, margin and state.
                           return "Pos" + std::to_string(c.position) + (c.margin ? "Margin" : "") +
                                  (c.expanded ? "Expanded" : "Collapsed");
                         });

TEST_F(ToolbarTest, CollapsedLeftReadsMenuSwitchMode) {
  Values.ToolbarPosition = 0;
  toolbar->ToolbarArrange(surface->size(), false);
  EXPECT_EQ(Order(), (std::vector<std::string>{"ImgItem10", "ImgSwitch", "ImgMode"}));
  EXPECT_EQ(toolbar->ImgSwitch()->Resname(), QStringLiteral("MTNEXT30"));
}

TEST_F(ToolbarTest, SwitchClickExpandsAtTheRightEdge) {
  Values.ToolbarPosition = 1;
  toolbar->ToolbarArrange(surface->size(), false);
  surface->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
  int switched = 0;
  QObject::connect(toolbar, &TMainToolbar::SwitchClicked, [&] { ++switched; });
  QTest::mouseClick(toolbar->ImgSwitch(), Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(switched, 1);
  // The test only counts the signal, so the toolbar has expanded by itself.
  EXPECT_TRUE(toolbar->isMenuMax());
  // The right edge stays at 1280 while the left one moves from 1190 to 890.
  EXPECT_EQ(toolbar->geometry(), QRect(1280 - 390, 0, 390, 30));
  std::vector<std::string> expected{"ImgMode"};
  // The number is padded to two digits, ImgItem00 to ImgItem09. These ten keep their left-to-right
  // order at the right edge too; only the buttons around them change places.
  for (int i = 0; i < 10; ++i)
    expected.push_back(QStringLiteral("ImgItem%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
  expected.push_back("ImgSwitch");
  expected.push_back("ImgItem10");
  EXPECT_EQ(Order(), expected);

  // The switch is at a new place now; a second click collapses again.
  QTest::mouseClick(toolbar->ImgSwitch(), Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_FALSE(toolbar->isMenuMax());
  EXPECT_EQ(toolbar->geometry(), QRect(1190, 0, 90, 30));
}

TEST_F(ToolbarTest, UnknownPositionLeavesTheToolbarEmpty) {
  Values.ToolbarPosition = 7;
  toolbar->ToolbarArrange(surface->size(), true);
  // Only 0 to 3 are corners. With another number no button may stay visible, which the count in
  // Order confirms.
  EXPECT_TRUE(toolbar->ShownButtons().empty());
  EXPECT_TRUE(Order().empty());
  EXPECT_EQ(toolbar->width(), 0);
}

// Whatever margin is stored, the row stays inside the surface: a margin of 5000 or below
// zero, or one beyond int, would put it off the monitor.
TEST_F(ToolbarTest, MarginKeepsTheRowOnTheSurface) {
  struct Case {
    float marginH;
    int top;     // positions 0 and 1
    int bottom;  // positions 2 and 3
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The row can start at 720 - 30 = 690 at the lowest, so the margin is held between 0 and 690:
  // 5000 gives y = 690 at the top corners and 690 - 690 = 0 at the bottom ones. 1e30 is finite and
  // ends at the same limit, while infinity and NaN count as no margin.
  for (const Case& c : {Case{21, 21, 720 - 30 - 21}, Case{690, 690, 0}, Case{5000, 690, 0},
                        Case{-5000, 0, 690}, Case{1e30f, 690, 0}, Case{-1e30f, 0, 690},
                        Case{inf, 0, 690}, Case{std::nanf(""), 0, 690}}) {
    for (int position = 0; position < 4; ++position) {
      SCOPED_TRACE(testing::Message() << "margin " << c.marginH << " position " << position);
      Values.ToolbarPosition = position;
      Values.ToolbarMargin = true;
      Values.ToolbarMarginH = c.marginH;
      toolbar->ToolbarArrange(surface->size(), false);
      EXPECT_EQ(toolbar->y(), position < 2 ? c.top : c.bottom);
      EXPECT_TRUE(surface->rect().contains(toolbar->geometry())) << toolbar->y();
      EXPECT_EQ(Order().size(), 3u);
    }
  }
}

TEST_F(ToolbarTest, ModeButtonShowsTheOtherMode) {
  // Without any update the button already stands as in cursor mode.
  EXPECT_EQ(toolbar->ImgMode()->Resname(), QStringLiteral("MTPEN30"));
  for (TWindowMode mode : {ModeWhiteboard, ModeDesktopPen, ModePicture}) {
    toolbar->ModeButtonUpdate(mode);
    EXPECT_EQ(toolbar->ImgMode()->Resname(), QStringLiteral("MTCURSOR30")) << mode;
  }
  toolbar->ModeButtonUpdate(ModeCursor);
  EXPECT_EQ(toolbar->ImgMode()->Resname(), QStringLiteral("MTPEN30"));
}

TEST_F(ToolbarTest, ClicksReportTheirCommands) {
  Values.ToolbarPosition = 0;
  // Expanded, because the collapsed row hides most of the items to be clicked.
  toolbar->ToolbarArrange(surface->size(), true);
  surface->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
  std::vector<TTagCommand> commands;
  int modes = 0;
  QObject::connect(toolbar, &TMainToolbar::CommandClicked,
                   [&](TTagCommand c) { commands.push_back(c); });
  QObject::connect(toolbar, &TMainToolbar::ModeClicked, [&] { ++modes; });
  for (int i = 0; i < ToolbarItemCount; ++i)
    QTest::mouseClick(toolbar->ImgItem(i), Qt::LeftButton, {}, QPoint(15, 15));
  QTest::mouseClick(toolbar->ImgMode(), Qt::LeftButton, {}, QPoint(15, 15));
  // One click for each item in index order, so comparing the whole list also finds a command
  // reported twice or by the wrong button. The mode button was clicked last and must add nothing
  // here, having a signal of its own.
  EXPECT_EQ(commands,
            std::vector<TTagCommand>(ToolbarItemCommands.begin(), ToolbarItemCommands.end()));
  EXPECT_EQ(modes, 1);
}

// The item buttons join the registry, so a pen change refreshes the previews.
TEST_F(ToolbarTest, PreviewsFollowTheRegistry) {
  for (int i = 0; i < ToolbarItemCount; ++i) {
    const auto& list = FlatBtnMng.WebCommands[ToolbarItemCommands[i]];
    // Exactly one button for each command; the assertion also protects list[0].
    ASSERT_EQ(list.size(), 1u) << i;
    EXPECT_EQ(list[0], toolbar->ImgItem(i));
  }
  EXPECT_EQ(toolbar->ImgItem(0)->Color(), Values.StockedPens[0].YnkColor);
  EXPECT_EQ(toolbar->ImgItem(3)->Resname(), QStringLiteral("MTPEN30"));
  // From here only the registry is called, not the toolbar: the colour must reach item 0, the
  // width item 1 and the kind's picture item 3.
  FlatBtnMng.UpdateKind(YnkMarker);
  FlatBtnMng.UpdateColor(YnkMarker, 0xFF00A976, Values.StockedPens[0].YnkColor);
  FlatBtnMng.UpdateWidth(YnkMarker, 25);
  EXPECT_EQ(toolbar->ImgItem(0)->Color(), 0xFF00A976u);
  EXPECT_EQ(toolbar->ImgItem(1)->Thickness(), 25.0f);
  EXPECT_EQ(toolbar->ImgItem(3)->Resname(), QStringLiteral("MTMARKER30"));
}

TEST_F(ToolbarTest, FollowsTheSurfaceSize) {
  Values.ToolbarPosition = 3;
  toolbar->ToolbarArrange(surface->size(), false);
  surface->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
  // No ToolbarArrange follows, so the toolbar must react to the resize itself. The surface has to
  // be visible for this, as Qt puts off the resize event of a hidden widget. The bottom right
  // corner depends on both width and height.
  surface->resize(1920, 1080);
  EXPECT_EQ(toolbar->geometry(), QRect(1920 - 90, 1080 - 30, 90, 30));
}

}  // namespace

// Every button says what it is and, when it has one, its key.
TEST_F(ToolbarTest, EveryButtonHasItsNameAndKeyAsTooltip) {
  toolbar->ToolbarArrange(surface->size(), true);
  const std::vector<std::pair<int, const char*>> items{
      {0, "Colour"},
      {5, "Eraser on/off (E (tap))"},
      {6, "Erase all (Keypad /, Delete)"},
      {7, "Whiteboard on/off (W (tap))"},
      {8, "Undo (Ctrl+Z)"},
      {9, "Redo (Ctrl+Shift+Z, Ctrl+Y)"},
      {10, "Menu"},
  };
  for (const auto& [i, tip] : items)
    EXPECT_EQ(toolbar->ImgItem(i)->toolTip(), QString::fromLatin1(tip)) << i;
  // The list above leaves some items out; these must at least have a text.
  for (int i = 0; i < ToolbarItemCount; ++i)
    EXPECT_FALSE(toolbar->ImgItem(i)->toolTip().isEmpty()) << i;
  EXPECT_EQ(toolbar->ImgSwitch()->toolTip(), QStringLiteral("Collapse toolbar"));
  // The tooltip names what the next click does, so it has to change with the state.
  toolbar->MenuSwitch();
  EXPECT_EQ(toolbar->ImgSwitch()->toolTip(), QStringLiteral("Expand toolbar"));
  // The mode button names the mode a click goes to, and the mode key as set.
  Values.ModeKey = 3;
  // The key is read from Values at each update: 3 is shown as F2, and 0 below leaves out the
  // brackets as well.
  toolbar->ModeButtonUpdate(ModeCursor);
  EXPECT_EQ(toolbar->ImgMode()->toolTip(), QStringLiteral("Desktop pen mode (F2)"));
  Values.ModeKey = 0;
  toolbar->ModeButtonUpdate(ModeDesktopPen);
  EXPECT_EQ(toolbar->ImgMode()->toolTip(), QStringLiteral("Cursor mode"));
}
