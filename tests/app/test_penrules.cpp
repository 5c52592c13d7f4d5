// The choice rules of the pen popups and the eraser and pointer toggles, as tables.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/PenRules.h"

namespace {

constexpr TAlphaColor Blue = 0xFF0098E4;
constexpr TAlphaColor Red = 0xFFFF2D11;
// Rows that name no colour of their own, such as WidthWhileEraser, expect this one because the
// rule then falls back to stocked pen 0. Changing that pen's default breaks them.
constexpr TAlphaColor Black = 0xFF121212;  // stocked pen 0 by default
constexpr TAlphaColor Green = 0xFF00A976;

using S = TStrokeDash;

}  // namespace

// Stands outside the unnamed namespace so that GoogleTest can find it by argument-dependent lookup
// when a pen comparison fails. std::hex stays set on a stream, so std::dec has to follow the
// colour, or the dash would print in hex too.
void PrintTo(const TStockPen& p, std::ostream* os) {
  *os << "{kind " << int(p.YnkType) << ", colour " << std::hex << p.YnkColor << std::dec
      << ", width " << p.YnkWidth << ", dash " << int(p.YnkDash) << "}";
}

namespace {

// One table row: the rule is applied to cur and must give expected. The rule is a std::function
// and not a function pointer because the lambdas stored here capture the chosen value.
struct TRuleCase {
  const char* name;
  std::function<TStockPen(const TStockPen&)> rule;
  TStockPen cur;
  TStockPen expected;
};

// Keeps the parameter text of a failing row down to its name; the struct has no readable form of
// its own, as one member is a std::function.
void PrintTo(const TRuleCase& c, std::ostream* os) {
  *os << c.name;
}

// Binds the choice now and takes the pen later, so that a table row can hold a rule call as data;
// Width, Dash and Kind work alike. The value is captured by copy because the parameter is gone by
// the time the test runs the rule.
std::function<TStockPen(const TStockPen&)> Color(TAlphaColor c) {
  return [c](const TStockPen& p) { return ColorChosen(p, c, DefSetup); };
}
std::function<TStockPen(const TStockPen&)> Width(float w) {
  return [w](const TStockPen& p) { return WidthChosen(p, w, DefSetup); };
}
std::function<TStockPen(const TStockPen&)> Dash(TStrokeDash d) {
  return [d](const TStockPen& p) { return DashChosen(p, d, DefSetup); };
}
std::function<TStockPen(const TStockPen&)> Kind(TYnkType k) {
  return [k](const TStockPen& p) { return KindChosen(p, k, DefSetup); };
}

// The rules of the table read the built-in settings.
class PenRuleTest : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(PenRuleTest, GivesThePen) {
  const TRuleCase& c = GetParam();
  // Compares whole pens, so a rule that picks the right kind but disturbs the width or dash fails
  // as well.
  EXPECT_EQ(c.rule(c.cur), c.expected);
}

// A rainbow choice keeps the width but drops shape and dash: a dashed line marker of width 30
// becomes a solid YnkRbMarker of width 30. Colour, width and dash choices made on an eraser or
// selection start from stocked pen 0. A kind choice keeps the width within pens or within markers
// and takes the default when crossing over, so pen 5 becomes marker 25 and marker 25 becomes pen
// 3. Leaving a pointer for a pen or marker also takes the default, since its width is 0.
const TRuleCase RuleCases[] = {
    // Colours.
    {"MarkerToRainbow",
     Color(RainbowColor),
     {YnkMarker, Blue, 25, S::Dash},
     {YnkRbMarker, RainbowColor, 25, S::Solid}},
    {"RainbowMarkerToRed",
     Color(Red),
     {YnkRbMarker, RainbowColor, 25, S::Solid},
     {YnkMarker, Red, 25, S::Solid}},
    {"PenToRainbow",
     Color(RainbowColor),
     {YnkPen, Blue, 5, S::Dot},
     {YnkRbPen, RainbowColor, 5, S::Solid}},
    {"ArrowPenToRainbowLosesTheArrow",
     Color(RainbowColor),
     {YnkSArPen, Blue, 5, S::Solid},
     {YnkRbPen, RainbowColor, 5, S::Solid}},
    {"LineMarkerToRainbow",
     Color(RainbowColor),
     {YnkLineMarker, Blue, 30, S::Dash},
     {YnkRbMarker, RainbowColor, 30, S::Solid}},
    {"RainbowPenToBlack",
     Color(Black),
     {YnkRbPen, RainbowColor, 3, S::Solid},
     {YnkPen, Black, 3, S::Solid}},
    {"ShapeKeepsKindWidthDash",
     Color(Green),
     {YnkOvalPen, Blue, 7, S::DashDot},
     {YnkOvalPen, Green, 7, S::DashDot}},
    {"EraserStartsFromStockPen0", Color(Blue), DefSetup.EraserPen, {YnkPen, Blue, 3, S::Solid}},
    {"SelectionStartsFromStockPen0",
     Color(Blue),
     {YnkSelectRect, Red, 7, S::Dot},
     {YnkPen, Blue, 3, S::Solid}},
    {"ViewMoveStartsFromStockPen0",
     Color(Green),
     {YnkViewMove, Red, 20, S::Solid},
     {YnkPen, Green, 3, S::Solid}},
    {"Pointer1BecomesPointer0",
     Color(Blue),
     {YnkPointer1, Red, 0, S::Solid},
     {YnkPointer0, Blue, 0, S::Solid}},
    {"Pointer0StaysPointer0",
     Color(Blue),
     {YnkPointer0, Red, 0, S::Solid},
     {YnkPointer0, Blue, 0, S::Solid}},
    // A rainbow pen reached from a pointer must not stroke with the pointer's width 0.
    {"Pointer0ToRainbowGetsPenWidth",
     Color(RainbowColor),
     {YnkPointer0, Red, 0, S::Solid},
     {YnkRbPen, RainbowColor, 3, S::Solid}},

    // Widths.
    {"PenWidth", Width(10), {YnkPen, Blue, 5, S::Dot}, {YnkPen, Blue, 10, S::Dot}},
    {"WidthZeroBecomesThree",
     Width(0),
     {YnkMarker, Blue, 25, S::Solid},
     {YnkMarker, Blue, 3, S::Solid}},
    {"RainbowKeepsKind",
     Width(40),
     {YnkRbMarker, RainbowColor, 25, S::Solid},
     {YnkRbMarker, RainbowColor, 40, S::Solid}},
    {"WidthWhileEraser", Width(20), DefSetup.EraserPen, {YnkPen, Black, 20, S::Solid}},
    {"WidthWhilePointer",
     Width(10),
     {YnkPointer0, Red, 0, S::Solid},
     {YnkPen, Black, 10, S::Solid}},

    // Dashes.
    {"PenDash", Dash(S::Dash), {YnkPen, Blue, 5, S::Solid}, {YnkPen, Blue, 5, S::Dash}},
    {"RainbowPenStaysSolid",
     Dash(S::Dot),
     {YnkRbPen, RainbowColor, 5, S::Solid},
     {YnkRbPen, RainbowColor, 5, S::Solid}},
    {"RainbowMarkerStaysSolid",
     Dash(S::DashDotDot),
     {YnkRbMarker, RainbowColor, 25, S::Solid},
     {YnkRbMarker, RainbowColor, 25, S::Solid}},
    {"DashWhileEraser", Dash(S::Dot), DefSetup.EraserPen, {YnkPen, Black, 3, S::Dot}},
    {"DashWhileLasso",
     Dash(S::DashDot),
     {YnkSelectLasso, Red, 9, S::Solid},
     {YnkPen, Black, 3, S::DashDot}},

    // Kinds.
    {"PenToMarkerGetsMarkerWidth",
     Kind(YnkMarker),
     {YnkPen, Blue, 5, S::Solid},
     {YnkMarker, Blue, 25, S::Solid}},
    {"MarkerToLinePenGetsPenWidth",
     Kind(YnkLinePen),
     {YnkMarker, Blue, 25, S::Solid},
     {YnkLinePen, Blue, 3, S::Solid}},
    {"PenToRectPenKeepsWidth",
     Kind(YnkRectPen),
     {YnkPen, Blue, 5, S::Solid},
     {YnkRectPen, Blue, 5, S::Solid}},
    {"MarkerToMarkerKeepsWidth",
     Kind(YnkOvalMarker),
     {YnkMarker, Blue, 30, S::Solid},
     {YnkOvalMarker, Blue, 30, S::Solid}},
    {"DashStays", Kind(YnkLinePen), {YnkPen, Blue, 5, S::Dot}, {YnkLinePen, Blue, 5, S::Dot}},
    {"RainbowPenToMarker",
     Kind(YnkMarker),
     {YnkRbPen, RainbowColor, 3, S::Solid},
     {YnkRbMarker, Black, 25, S::Solid}},
    {"RainbowMarkerToPen",
     Kind(YnkPen),
     {YnkRbMarker, RainbowColor, 25, S::Solid},
     {YnkRbPen, Black, 3, S::Solid}},
    {"RainbowPenStaysRainbowPen",
     Kind(YnkPen),
     {YnkRbPen, RainbowColor, 8, S::Solid},
     {YnkRbPen, Black, 8, S::Solid}},
    {"PenToPointerKeepsColour",
     Kind(YnkPointer0),
     {YnkPen, Red, 5, S::Dash},
     {YnkPointer0, Red, 5, S::Dash}},
    {"EraserToPenKeepsEraserValues",
     Kind(YnkPen),
     DefSetup.EraserPen,
     {YnkPen, DefSetup.EraserPen.YnkColor, DefSetup.EraserPen.YnkWidth, S::Solid}},
    {"Pointer0ToPenGetsPenWidth",
     Kind(YnkPen),
     {YnkPointer0, Red, 0, S::Solid},
     {YnkPen, Red, 3, S::Solid}},
    {"Pointer1ToMarkerGetsMarkerWidth",
     Kind(YnkMarker),
     {YnkPointer1, Red, 0, S::Solid},
     {YnkMarker, Red, 25, S::Solid}},
};

// The row's name ends the test's name, as in Rules/PenRuleTest.GivesThePen/PenToRainbow.
// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, PenRuleTest, ::testing::ValuesIn(RuleCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

class PenRuleSettingsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so a test may change these settings
  // without touching DefSetup or another test.
  TSetup Values;
};

// The rules read the settings they are given, not the built-in defaults.
TEST_F(PenRuleSettingsTest, FollowTheCurrentSettings) {
  // Each value differs from the built-in one (a black pen of width 3 in slot 0, widths 3 and 25),
  // so a rule that read DefSetup would give another result. A dotted marker in slot 0 also shows
  // that kind and dash come from the stocked pen.
  Values.StockedPens[0] = {YnkMarker, Green, 30, S::Dot};
  Values.DefaultPenWidth = 4;
  Values.DefaultMarkerWidth = 33;
  EXPECT_EQ(ColorChosen(Values.EraserPen, Blue, Values), (TStockPen{YnkMarker, Blue, 30, S::Dot}));
  EXPECT_EQ(WidthChosen(Values.EraserPen, 12, Values), (TStockPen{YnkMarker, Green, 12, S::Dot}));
  EXPECT_EQ(DashChosen(Values.EraserPen, S::Dash, Values),
            (TStockPen{YnkMarker, Green, 30, S::Dash}));
  // Crossing from pen to marker replaces width 5 by the marker default, here 33, and leaves the
  // colour alone.
  EXPECT_EQ(KindChosen({YnkPen, Blue, 5, S::Solid}, YnkMarker, Values),
            (TStockPen{YnkMarker, Blue, 33, S::Solid}));
  EXPECT_EQ(KindChosen({YnkMarker, Blue, 25, S::Solid}, YnkPen, Values),
            (TStockPen{YnkPen, Blue, 4, S::Solid}));
  // A rainbow pen stays rainbow when its kind changes, but takes the colour of stocked pen 0, here
  // Green. The dash is still the current pen's: Solid, not the Dot of slot 0.
  EXPECT_EQ(KindChosen({YnkRbPen, RainbowColor, 5, S::Solid}, YnkMarker, Values),
            (TStockPen{YnkRbMarker, Green, 33, S::Solid}));
}

// Valid slots are 0 to 9. An index outside goes to the nearer end and does not wrap, so 10 gives 9
// and not 0.
TEST_F(PenRuleSettingsTest, StockIndexIsClamped) {
  EXPECT_EQ(StockIndexClamp(-1), 0);
  EXPECT_EQ(StockIndexClamp(0), 0);
  EXPECT_EQ(StockIndexClamp(5), 5);
  EXPECT_EQ(StockIndexClamp(9), 9);
  EXPECT_EQ(StockIndexClamp(10), 9);
  EXPECT_EQ(StockIndexClamp(1000), 9);
}

// The toggles as the commands use them: the caller keeps the saved pen between presses.
class ToggleTest : public PenRuleSettingsTest {
 protected:
  // One press of the command. Both the pen in hand and the saved pen go in and both come back, so
  // the next press works on what this one left.
  void Erase() { Apply(EraseToggle(pen, rv, Values)); }
  void Pointer(TYnkType k) { Apply(PointerToggle(pen, rv, k, Values)); }
  void Apply(const TToggleResult& r) {
    pen = r.pen;
    rv = r.rvErase;
  }
  // A dashed marker of width 30 has little in common with an eraser or pointer, so a field lost on
  // the way back shows up.
  TStockPen pen{YnkMarker, Green, 30, S::Dash};
  TStockPen rv{};
};

TEST_F(ToggleTest, EraserOnAndOffReturnsThePen) {
  const TStockPen before = pen;
  Values.EraserPen.YnkWidth = 42;  // the eraser's size follows the setting
  Erase();
  EXPECT_EQ(pen, Values.EraserPen);
  EXPECT_EQ(pen.YnkWidth, 42);
  EXPECT_EQ(rv, before);
  Erase();
  EXPECT_EQ(pen, before);
  // Switching off does not clear the saved pen; it stays equal to the pen in hand.
  EXPECT_EQ(rv, before);
}

TEST_F(ToggleTest, PointersOnAndOff) {
  const TStockPen before = pen;
  Values.PointerColor = 0xFF00FF00;
  for (TYnkType k : {YnkPointer0, YnkPointer1}) {
    Pointer(k);
    // The pointer takes its colour from the settings, with width 0 and a solid line; the marker's
    // width 30 and its dash do not carry over.
    EXPECT_EQ(pen, (TStockPen{k, 0xFF00FF00, 0, S::Solid}));
    EXPECT_EQ(rv, before);
    Pointer(k);
    EXPECT_EQ(pen, before);
  }
}

// Pressing the other pointer switches over instead of off. Only one pen is saved, so the marker
// saved by the first press is replaced by pointer 0, and the last press returns to that.
TEST_F(ToggleTest, PointerOverPointerReturnsToTheFirstPointer) {
  Pointer(YnkPointer0);
  const TStockPen pointer0 = pen;
  Pointer(YnkPointer1);
  EXPECT_EQ(pen.YnkType, YnkPointer1);
  EXPECT_EQ(rv, pointer0);
  Pointer(YnkPointer1);
  EXPECT_EQ(pen, pointer0);
}

TEST_F(ToggleTest, PointerOverEraserReturnsToTheEraserAndKeepsIt) {
  // The eraser press saves the marker, then the pointer press saves the eraser over it. From there
  // both the pen in hand and the saved pen end up as the eraser.
  Erase();
  Pointer(YnkPointer0);
  EXPECT_EQ(pen.YnkType, YnkPointer0);
  EXPECT_EQ(rv, Values.EraserPen);
  Pointer(YnkPointer0);
  EXPECT_EQ(pen, Values.EraserPen);
  // The saved pen is now the eraser, so the eraser command keeps the eraser.
  Erase();
  EXPECT_EQ(pen, Values.EraserPen);
}

// The eraser saves whatever is in hand, a pointer included, so its second press brings back
// pointer 1 with its colour and width 0.
TEST_F(ToggleTest, EraserOverPointerReturnsToThePointer) {
  Pointer(YnkPointer1);
  const TStockPen pointer1 = pen;
  Erase();
  EXPECT_EQ(pen, Values.EraserPen);
  Erase();
  EXPECT_EQ(pen, pointer1);
}

}  // namespace
