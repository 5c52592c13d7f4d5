// The settings store: file values and their validation, the file's layout, round trips,
// keeping a user's file, refused writes and broken files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyCombination>
#include <QKeySequence>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>

#include "SettingsTestUtil.h"
#include "platform/Monitors.h"
#include "platform/YnkError.h"
#include "settings/Settings.h"

namespace {

// The file a first save writes with the built-in values.
const char* const DefaultFile =
    "[Pen]\n"
    "Color0=FF121212\nWidth0=1\nColor1=FF0051A1\nWidth1=3\nColor2=FF0098E4\nWidth2=5\n"
    "Color3=FF00A976\nWidth3=10\nColor4=FFFFE97B\nWidth4=20\nColor5=FFFF889F\nWidth5=25\n"
    "Color6=FFFF2D11\nWidth6=30\nColor7=FF8D5844\nWidth7=40\n"
    "ShowKind0=1\nShowKind1=1\nShowKind2=1\nShowKind3=1\nShowKind4=1\nShowKind5=1\n"
    "ShowKind6=1\nShowKind7=0\nShowKind8=1\n"
    "Smoothing=0\n"
    "\n"
    "[StockedPen]\n"
    "Type0=0\nColor0=FF121212\nWidth0=3\nDash0=0\n"
    "Type1=0\nColor1=FFFF2D11\nWidth1=3\nDash1=0\n"
    "Type2=0\nColor2=FF0051A1\nWidth2=3\nDash2=0\n"
    "Type3=0\nColor3=FFFF889F\nWidth3=3\nDash3=0\n"
    "Type4=9\nColor4=FF0098E4\nWidth4=25\nDash4=0\n"
    "Type5=9\nColor5=FF00A976\nWidth5=25\nDash5=0\n"
    "Type6=9\nColor6=FFFFE97B\nWidth6=25\nDash6=0\n"
    "Type7=9\nColor7=FFFF889F\nWidth7=25\nDash7=0\n"
    "Type8=10\nColor8=FF0051A1\nWidth8=10\nDash8=0\n"
    "Type9=10\nColor9=FFFF2D11\nWidth9=10\nDash9=0\n"
    "\n"
    "[Whiteboard]\n"
    "BackColor=FFFFFFFF\nLineColor=FFF8F8F8\nHInterval=40\nVInterval=40\n"
    "\n"
    "[Eraser]\n"
    "Thickness=20\n"
    "\n"
    "[Pointer]\n"
    "Color=FFFF2D11\n"
    "\n"
    "[Desktop]\n"
    "ToolbarPosition=1\nToolbarMargin=0\nToolbarMarginH=21\nCaptureMonitor=0\nModeKey=1\n"
    "RecRect=0\n";

// File text whose '.' is written as the region's decimal separator.
QByteArray Dec(const char* AText) {
  // Each '.' in the text is replaced, so a case passes it only text whose dots are decimal points.
  // With a German default locale "Width1=7.5" becomes "Width1=7,5"; with an English one the text
  // is unchanged.
  return QByteArray(AText).replace('.', QLocale().decimalPoint().toUtf8());
}

}  // namespace

// Table-driven: a case gives the text of a settings file and a check on the values that loading it
// leaves. Keys left out of the text stay at the built-in values, so a check can rely on those.
TEST_F(SettingsTest, FileValuesAndTheirCorrection) {
  struct Case {
    const char* name;
    QByteArray file;
    std::function<void()> check;
    // Runs after the reset to the built-in values and before the load. A case uses it to start
    // from a value that is not the built-in one; without that, "keeps the current value" could not
    // be told from "goes back to the default".
    std::function<void()> before = [] {};
  };
  const Case cases[] = {
      {"rainbow kind takes the rainbow colour", "[StockedPen]\nType3=8\nColor3=FF00FF00\n",
       [this] {
         // Index 8 stands for the rainbow pen. Its colour is fixed by the kind, so the valid
         // FF00FF00 in the file is read but gives way to 0xFF000001.
         EXPECT_EQ(Values.StockedPens[3].YnkType, YnkRbPen);
         EXPECT_EQ(Values.StockedPens[3].YnkColor, 0xFF000001u);
       }},
      {"kind index beyond the table", "[StockedPen]\nType0=25\n",
       [this] { EXPECT_EQ(Values.StockedPens[0].YnkType, YnkPointer0); }},
      {"negative kind index", "[StockedPen]\nType0=-1\nType4=-1\n",
       [this] {
         // Pen 4 is a marker by default (index 9), so finding YnkPen there shows that -1 is
         // brought up to index 0 rather than ignored. Pen 0 alone could not show this, as it is a
         // YnkPen already.
         EXPECT_EQ(Values.StockedPens[0].YnkType, YnkPen);
         EXPECT_EQ(Values.StockedPens[4].YnkType, YnkPen);
       }},
      {"laser pointer pen keeps colour, width and dash",
       Dec("[StockedPen]\nType1=18\nColor1=00123456\nWidth1=7.5\nDash1=3\n"),
       [this] {
         // Index 18 is the last of the table. Unlike a rainbow kind, this one keeps the colour
         // from the file, with the alpha byte 00 raised to FF.
         EXPECT_EQ(Values.StockedPens[1],
                   (TStockPen{YnkPointer0, 0xFF123456, 7.5f, TStrokeDash::DashDot}));
       }},
      {"unparseable kind keeps the kind", "[StockedPen]\nType4=marker\n",
       [this] { EXPECT_EQ(Values.StockedPens[4].YnkType, YnkMarker); }},
      {"dash out of range", "[StockedPen]\nDash0=5\nDash1=-1\nDash2=4\nDash3=x\n",
       [this] {
         // A number outside 0 to 4 becomes Solid at either end, so 5 is not brought down to 4.
         // Text that is no number leaves the value alone: pen 3 keeps the DashDot set beforehand.
         EXPECT_EQ(Values.StockedPens[0].YnkDash, TStrokeDash::Solid);
         EXPECT_EQ(Values.StockedPens[1].YnkDash, TStrokeDash::Solid);
         EXPECT_EQ(Values.StockedPens[2].YnkDash, TStrokeDash::DashDotDot);
         EXPECT_EQ(Values.StockedPens[3].YnkDash, TStrokeDash::DashDot);
       },
       [this] { Values.StockedPens[3].YnkDash = TStrokeDash::DashDot; }},
      {"short colour is padded and made opaque", "[Pen]\nColor2=12AB\n",
       [this] { EXPECT_EQ(Values.PenColors[2], 0xFF0012ABu); }},
      {"colours that do not parse keep the value",
       "[Pen]\nColor0=\nColor1=$FF00FF00\nColor2=0x12\nColor3=GG\nColor4=1FFFFFFFF\n"
       "Color5=-1\nColor6= \n",
       [this] {
         // Refused in turn: nothing, a '$' prefix, a '0x' prefix, letters that are not hex, a
         // value above 32 bits, a sign, and a blank. Colours are stricter here than the integer
         // keys, which do take '$' and '0x'.
         for (int i = 0; i <= 6; ++i) EXPECT_EQ(Values.PenColors[i], DefPenColors[i]) << i;
       }},
      {"lower-case hex and nine digits with a leading zero", "[Pen]\nColor7=0ff00ff00\n",
       [this] { EXPECT_EQ(Values.PenColors[7], 0xFF00FF00u); }},
      {"widths and thickness are clamped",
       Dec("[Pen]\nWidth5=0\nWidth6=250\n[StockedPen]\nWidth0=-3\nWidth1=61\n"
           "[Eraser]\nThickness=0.5\n"),
       [this] {
         // Numbers that parse but lie outside the range go to the nearest limit: 1 to 60 for
         // widths, 1 to 100 for the eraser. So 0 and -3 give 1, and 250 and 61 give 60.
         EXPECT_EQ(Values.PenWidths[5], 1.0f);
         EXPECT_EQ(Values.PenWidths[6], 60.0f);
         EXPECT_EQ(Values.StockedPens[0].YnkWidth, 1.0f);
         EXPECT_EQ(Values.StockedPens[1].YnkWidth, 60.0f);
         EXPECT_EQ(Values.EraserThickness, 1.0f);
       }},
      {"thickness above the range", "[Eraser]\nThickness=400\n",
       [this] { EXPECT_EQ(Values.EraserThickness, 100.0f); }},
      {"widths that do not parse keep the current value",
       "[Pen]\nWidth0=abc\nWidth1=\nWidth2=inf\nWidth3=nan\nWidth4=1e300\n",
       [this] {
         // 7 was set before the load while the built-in width is 1, so the value in memory wins
         // over the default. 1e300 does not fit a float and counts as unreadable like inf and nan;
         // it is not clamped to 60.
         EXPECT_EQ(Values.PenWidths[0], 7.0f);
         for (int i = 1; i <= 4; ++i) EXPECT_EQ(Values.PenWidths[i], DefPenWidths[i]) << i;
       },
       [this] { Values.PenWidths[0] = 7.0f; }},
      {"pen and laser pointer columns stay on",
       "[Pen]\nShowKind0=0\nShowKind8=0\nShowKind7=1\nShowKind3=0\n",
       [this] {
         // Columns 0 and 8 are forced on against the file. Columns 7 and 3 have the opposite
         // built-in values, 0 and 1, so their results prove that the other columns do follow the
         // file.
         EXPECT_TRUE(Values.ShowKinds[0]);
         EXPECT_TRUE(Values.ShowKinds[8]);
         EXPECT_TRUE(Values.ShowKinds[7]);
         EXPECT_FALSE(Values.ShowKinds[3]);
       }},
      {"mode key is clamped", "[Desktop]\nModeKey=20\n", [this] { EXPECT_EQ(Values.ModeKey, 13); }},
      {"mode key below the range", "[Desktop]\nModeKey=-4\n",
       [this] { EXPECT_EQ(Values.ModeKey, 0); }},
      {"capture monitor beyond the monitors", "[Desktop]\nCaptureMonitor=3\n",
       [this] { EXPECT_EQ(Values.CaptureMonitor, 0); }},
      {"Booleans are integers", "[Desktop]\nRecRect=2\nToolbarMargin=0x1\n[Pen]\nSmoothing=$10\n",
       [this] {
         // Any of these non-zero integers means true: decimal 2, hex 0x1 and hex $10. The three
         // settings are false by default, so a value that failed to parse would show up here.
         EXPECT_TRUE(Values.RecRect);
         EXPECT_TRUE(Values.ToolbarMargin);
         EXPECT_TRUE(Values.IsSmoothing);
       }},
      {"a Boolean word keeps the current value", "[Desktop]\nRecRect=yes\nToolbarMargin=no\n",
       [this] {
         // Neither word is an integer, so both are ignored. RecRect was set to true beforehand and
         // ToolbarMargin starts false; "no" must not be taken as a false that was read, nor "yes"
         // as true.
         EXPECT_TRUE(Values.RecRect);
         EXPECT_FALSE(Values.ToolbarMargin);
       },
       [this] { Values.RecRect = true; }},
      {"whiteboard values",
       "[Whiteboard]\nBackColor=00123456\nLineColor=7F000000\n"
       "HInterval=-5\nVInterval=500\n",
       [this] {
         // The alpha byte is replaced, not scaled: 7F000000 becomes FF000000 just as 00123456
         // becomes FF123456. The intervals are held to 0 to 100, where 0 is a valid value.
         EXPECT_EQ(Values.WbrdBackColor, 0xFF123456u);
         EXPECT_EQ(Values.WbrdLineColor, 0xFF000000u);
         EXPECT_EQ(Values.WbrdHInterval, 0);
         EXPECT_EQ(Values.WbrdVInterval, 100);
       }},
      {"pointer colour made opaque", "[Pointer]\nColor=00FF0000\n",
       [this] { EXPECT_EQ(Values.PointerColor, 0xFFFF0000u); }},
      {"toolbar values that would hide the toolbar are clamped",
       "[Desktop]\nToolbarPosition=7\nToolbarMarginH=-5\n",
       [this] {
         // Positions run from 0 to 3, so 7 becomes 3, and a negative margin becomes 0.
         EXPECT_EQ(Values.ToolbarPosition, 3);
         EXPECT_EQ(Values.ToolbarMarginH, 0.0f);
       }},
      {"a huge margin stays exact as an int",
       "[Desktop]\nToolbarPosition=-1\nToolbarMarginH=1e30\n",
       [this] {
         // 1e30 still fits a float, so unlike a width of 1e300 it parses and is then cut to the
         // largest margin allowed.
         EXPECT_EQ(Values.ToolbarPosition, 0);
         EXPECT_EQ(Values.ToolbarMarginH, ToolbarMarginHMax);
       }},
      {"names without regard to case, blanks and quotes",
       "[pEN]\n  COLOR1 = \"FF0A0B0C\"  \n[desktop]\nmodekey='5'\n",
       [this] {
         // Section and key names match in any case, blanks around the name and the value are
         // dropped, and a pair of double or single quotes around a value is taken off before it is
         // parsed.
         EXPECT_EQ(Values.PenColors[1], 0xFF0A0B0Cu);
         EXPECT_EQ(Values.ModeKey, 5);
       }},
      {"CRLF file", "[Pen]\r\nColor1=FF0A0B0C\r\nWidth1=4\r\n",
       [this] {
         // The carriage return must not stay on the value: "FF0A0B0C\r" is no hex number, and the
         // colour would silently keep its default.
         EXPECT_EQ(Values.PenColors[1], 0xFF0A0B0Cu);
         EXPECT_EQ(Values.PenWidths[1], 4.0f);
       }},
      {"Color8 is not stored", "[Pen]\nColor8=FF00FF00\n",
       [this] { EXPECT_EQ(Values.PenColors[8], RainbowColor); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case, since LoadSetup changes the given record in place and leaves
    // what the file does not validly set. Without the reset, one case's values would leak into the
    // next.
    Values = TSetup{};
    c.before();
    WriteAll(IniPath(), c.file);
    LoadSetup(Values, IniPath());
    c.check();
    // Beyond the one point the case is about, the whole record is checked, so that a correction
    // which spoils a neighbouring value is noticed as well.
    ExpectValidSettings(Values, MonitorCount());
  }
}

// CheckSetup is called directly on a record in memory. That reaches values which the file reader
// would refuse or could not express, such as a NaN width, the Custom dash or a kind number of 200.
TEST_F(SettingsTest, CheckSetupCorrectsInOrder) {
  // The ninth colour belongs to the rainbow column and is put back to RainbowColor even though the
  // value given here is a valid opaque colour.
  Values.PenColors = {0x00123456, 0x80FFFFFF, 0, 1, 2, 3, 4, 5, 0xFF00FF00};
  // NaN compares false with both limits, so a clamp made of plain comparisons would let it
  // through. It is expected to end at the lower limit, 1.
  Values.PenWidths = {0.5f, 61.0f, std::nanf(""), 1.0f, 60.0f, 30.5f, -1.0f, 1e9f};
  Values.ShowKinds = {false, false, false, false, false, false, false, false, false};
  // Five of these kinds may not be stocked (eraser, arc, second pointer, 200 and the selection)
  // and must turn into a plain pen while colour and width stay. The others keep their kind and
  // have the rest corrected, rainbow kinds taking 0xFF000001 in place of their colour.
  Values.StockedPens = {{
      {YnkEraser, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkArc0Pen, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkPointer1, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkPointer0, 0x00FF00FF, 0, TStrokeDash::Custom},
      {YnkRbMarker, 0xFF123456, 61, static_cast<TStrokeDash>(-1)},
      {static_cast<TYnkType>(200), 0xFF000000, 3, TStrokeDash::Solid},
      {YnkRbPen, 0x00000000, 10, TStrokeDash::Dot},
      {YnkOvalMarker, 0x00ABCDEF, 10, TStrokeDash::DashDotDot},
      {YnkSelectRect, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkBrushMarker, 0xFF000000, 3, TStrokeDash::Dash},
  }};
  Values.WbrdBackColor = 0x00FFFFFF;
  Values.WbrdLineColor = 0x01020304;
  Values.WbrdHInterval = 101;
  Values.WbrdVInterval = -1;
  Values.EraserThickness = std::nanf("");
  Values.PointerColor = 0x00000000;
  Values.ModeKey = -1;
  Values.CaptureMonitor = 1;
  Values.ToolbarPosition = -2;
  Values.ToolbarMarginH = 1000.0f;

  // The second argument is the number of monitors. With two of them, capture monitor 1 set above
  // is valid and has to survive the check.
  CheckSetup(Values, 2);

  EXPECT_EQ(Values.PenColors,
            (TPenColors{0xFF123456, 0xFFFFFFFF, 0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003,
                        0xFF000004, 0xFF000005, RainbowColor}));
  // Valid widths are not rounded: 30.5 comes back as it was, and the limits 1 and 60 themselves
  // are allowed.
  EXPECT_EQ(Values.PenWidths, (TPenWidths{1, 60, 1, 1, 60, 30.5f, 1, 60}));
  EXPECT_EQ(Values.ShowKinds,
            (TShowKinds{true, false, false, false, false, false, false, false, true}));
  const TStockedPens pens{{
      {YnkPen, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkPen, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkPen, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkPointer0, 0xFFFF00FF, 1, TStrokeDash::Solid},
      {YnkRbMarker, 0xFF000001, 60, TStrokeDash::Solid},
      {YnkPen, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkRbPen, 0xFF000001, 10, TStrokeDash::Dot},
      {YnkOvalMarker, 0xFFABCDEF, 10, TStrokeDash::DashDotDot},
      {YnkPen, 0xFF000000, 3, TStrokeDash::Solid},
      {YnkBrushMarker, 0xFF000000, 3, TStrokeDash::Dash},
  }};
  // Pens are compared one at a time so that a failure names the pen instead of printing two whole
  // arrays.
  for (int i = 0; i < StockedPenCount; ++i)
    EXPECT_EQ(Values.StockedPens[i], pens[i]) << "pen " << i;
  EXPECT_EQ(Values.WbrdBackColor, 0xFFFFFFFFu);
  EXPECT_EQ(Values.WbrdLineColor, 0xFF020304u);
  EXPECT_EQ(Values.WbrdHInterval, 100);
  EXPECT_EQ(Values.WbrdVInterval, 0);
  EXPECT_EQ(Values.EraserThickness, 1.0f);
  EXPECT_EQ(Values.PointerColor, 0xFF000000u);
  EXPECT_EQ(Values.ModeKey, 0);
  EXPECT_EQ(Values.CaptureMonitor, 1);
  EXPECT_EQ(Values.ToolbarPosition, 0);
  EXPECT_EQ(Values.ToolbarMarginH, 1000.0f);
  // Minus infinity and NaN end at the lower limit, as -1 does. Each pass runs the check again on
  // the record it has already corrected, changing the margin alone.
  for (const float margin : {-1.0f, std::nanf(""), -std::numeric_limits<float>::infinity()}) {
    Values.ToolbarMarginH = margin;
    CheckSetup(Values, 2);
    EXPECT_EQ(Values.ToolbarMarginH, 0.0f) << margin;
  }
  Values.ToolbarMarginH = std::numeric_limits<float>::infinity();
  Values.ToolbarPosition = 4;
  CheckSetup(Values, 2);
  EXPECT_EQ(Values.ToolbarMarginH, ToolbarMarginHMax);
  EXPECT_EQ(Values.ToolbarPosition, 3);

  struct MonitorCase {
    int32_t monitor;
    int count;
    int32_t expected;
  };
  // A monitor that does not exist falls back to monitor 0, not to the nearest one: 3 of 2 gives 0,
  // where clamping would give 1. A count of 0 must yield 0 too, and not -1 from a "count - 1".
  for (const MonitorCase& m : {MonitorCase{3, 2, 0}, MonitorCase{1, 2, 1}, MonitorCase{2, 2, 0},
                               MonitorCase{-1, 2, 0}, MonitorCase{0, 0, 0}, MonitorCase{0, 1, 0}}) {
    Values.CaptureMonitor = m.monitor;
    CheckSetup(Values, m.count);
    EXPECT_EQ(Values.CaptureMonitor, m.expected) << m.monitor << " of " << m.count;
  }
}

TEST_F(SettingsTest, KindIndexTable) {
  // Index to kind and back gives the same index, which also proves that no kind is listed twice: a
  // duplicate would map back to a single index and fail for the other one.
  for (int i = 0; i < KindIndexCount; ++i) {
    EXPECT_EQ(KindToIndex(IndexToKind(i)), i);
    EXPECT_EQ(IndexToKind(i), KindIndexTable[i]);
  }
  // The other direction goes over the whole enumeration, including kinds that have no index. A
  // listed kind has to be one that a stocked pen may take, or the pointer.
  for (int k = 0; k < YnkTypeCount; ++k) {
    const auto kind = static_cast<TYnkType>(k);
    const bool listed =
        std::find(KindIndexTable.begin(), KindIndexTable.end(), kind) != KindIndexTable.end();
    EXPECT_TRUE(!listed || StockKinds.Contains(kind) || kind == YnkPointer0) << k;
    if (!listed) {
      // A kind without an index is given 18, the pointer's index, so saving such a kind would not
      // bring it back. CheckSetup turns unsuitable kinds into a pen before they can get that far.
      EXPECT_EQ(KindToIndex(kind), 18) << k;
    }
  }
  EXPECT_EQ(KindToIndex(YnkMarker), 9);
  EXPECT_EQ(KindToIndex(YnkRbPen), 8);
  // Indices outside the table go to its ends: negative ones to the first kind, large ones to the
  // last. The extreme integers guard against arithmetic on the index that would overflow.
  EXPECT_EQ(IndexToKind(-1), YnkPen);
  EXPECT_EQ(IndexToKind(INT32_MIN), YnkPen);
  EXPECT_EQ(IndexToKind(18), YnkPointer0);
  EXPECT_EQ(IndexToKind(INT32_MAX), YnkPointer0);
  // Captions and key codes are parallel arrays under the same index. The last index, 13, is also
  // the limit to which ModeKey is clamped, so a longer table needs that limit raised with it.
  EXPECT_EQ(ModeKeyCodes[0], 255);
  EXPECT_EQ(ModeKeyCodes[1], 27);
  EXPECT_STREQ(ModeKeyCaptions[13], "F12");
  EXPECT_EQ(ModeKeyCodes[13], 123);
}

// Fixes the exact text of a new file, the order of keys included. A key added to the settings, or
// moved, has to be entered in DefaultFile too. ModeShortcut is not in it because the default has
// none.
TEST_F(SettingsTest, NewFileHasEveryKeyInOrder) {
  SaveSetup(Values, IniPath());
  EXPECT_EQ(ReadAll(IniPath()).toStdString(), DefaultFile);
  // Saving again changes nothing.
  SaveSetup(Values, IniPath());
  // The first save created the file, while the second had to merge into an existing one. Identical
  // text shows that merging neither repeats keys nor adds blank lines.
  EXPECT_EQ(ReadAll(IniPath()).toStdString(), DefaultFile);
}

TEST_F(SettingsTest, EveryValueRoundTrips) {
  // Every value in this test is already valid: opaque colours, widths from 1 to 60, and 0xFF000001
  // for the rainbow kinds. Otherwise the check at loading would correct it and the comparison
  // would fail.
  Values.StockedPens = {{
      {YnkRbPen, 0xFF000001, 12.345f, TStrokeDash::Solid},
      {YnkPointer0, 0xFF123456, 7, TStrokeDash::DashDot},
      {YnkOvalMarker, 0xFFABCDEF, 60, TStrokeDash::DashDotDot},
      {YnkLinePen, 0xFF010203, 1, TStrokeDash::Dash},
      {YnkBrushMarker, 0xFF040506, 33.25f, TStrokeDash::Dot},
      {YnkOrderPen, 0xFF070809, 2, TStrokeDash::Solid},
      {YnkBArMarker, 0xFF0A0B0C, 3, TStrokeDash::Solid},
      {YnkRectPen, 0xFF0D0E0F, 4, TStrokeDash::Solid},
      {YnkSArPen, 0xFF101112, 5, TStrokeDash::Solid},
      {YnkRbMarker, 0xFF000001, 6, TStrokeDash::Solid},
  }};
  Values.PenColors = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFF654321,  0xFFABCDEF,
                      0xFFFEDCBA, 0xFF00FF00, 0xFF0000FF, RainbowColor};
  // 0.1f + 3.0f and 59.9f have no exact short decimal form. They return bit for bit only if the
  // file holds enough digits to tell neighbouring floats apart.
  Values.PenWidths = {1.5f, 2.25f, 60, 1, 0.1f + 3.0f, 17, 45.125f, 59.9f};
  Values.ShowKinds = {true, false, true, false, true, false, true, true, true};
  Values.IsSmoothing = true;
  Values.WbrdBackColor = 0xFF202122;
  Values.WbrdLineColor = 0xFF232425;
  Values.WbrdHInterval = 0;
  Values.WbrdVInterval = 100;
  Values.EraserThickness = 33.5f;
  Values.PointerColor = 0xFF00FFFF;
  Values.ToolbarPosition = 3;
  Values.ToolbarMargin = true;
  Values.ToolbarMarginH = 12.75f;
  Values.CaptureMonitor = 1;
  Values.ModeKey = 13;
  Values.RecRect = true;
  TSetup saved = Values;

  SaveSetup(Values, IniPath());
  // Monitor 1 is written even on a machine with a single monitor; the check against the monitors
  // present is seen at loading.
  EXPECT_TRUE(ReadAll(IniPath()).contains("\nCaptureMonitor=1\n"));
  const TSetup loaded = LoadSetup(IniPath());

  // The capture monitor is checked against this machine's monitors.
  saved.CaptureMonitor = MonitorCount() > 1 ? 1 : 0;
  EXPECT_TRUE(loaded == saved);
  // Repeats part of the comparison above, which says merely that something differs, to show which
  // pen or width it is.
  for (int i = 0; i < StockedPenCount; ++i)
    EXPECT_EQ(loaded.StockedPens[i], saved.StockedPens[i]) << i;
  EXPECT_EQ(loaded.PenWidths, saved.PenWidths);
}

TEST_F(SettingsTest, UsersFileKeepsCommentsAndForeignKeys) {
  // Written as a person might: a lower-case section name, blanks around '=', an unreadable width,
  // a line that is no key, and no newline at the end. A save has to cope with each of these and
  // leave the user's own text in place.
  const QByteArray users =
      "; My annotation settings\n"
      "[pen]\n"
      "color0 = 00FF0000\n"
      "; a colour of my own\n"
      "MyColor=12345678\n"
      "Width0=oops\n"
      "\n"
      "[Plugins]\n"
      "Enabled=1\n"
      "not a key\n"
      "; end of file";
  WriteAll(IniPath(), users);
  LoadSetup(Values, IniPath());
  EXPECT_EQ(Values.PenColors[0], 0xFFFF0000u);
  // "oops" is not a number, so the width stays at its built-in 1. The save then writes that 1 over
  // the user's text, as the expected file shows.
  EXPECT_EQ(Values.PenWidths[0], 1.0f);
  Values.PenColors[1] = 0xFF0000AA;
  SaveSetup(Values, IniPath());

  // The known keys of [Pen] other than the two the file has, as a new file writes them.
  const QString defaults = QString::fromLatin1(DefaultFile);
  // Sections in DefaultFile are parted by an empty line, so part 0 is the [Pen] block without its
  // last newline. That is why the expected text goes on with two newlines: one ends the block, the
  // other is the user's own blank line.
  QString penKeys = defaults.section(QStringLiteral("\n\n"), 0, 0);
  penKeys.remove(QStringLiteral("[Pen]\nColor0=FF121212\nWidth0=1\n"));
  penKeys.replace(QStringLiteral("Color1=FF0051A1"), QStringLiteral("Color1=FF0000AA"));
  const QString rest = defaults.section(QStringLiteral("\n\n"), 1);
  // The rules in one text: a known key keeps its line, spelling and blanks and gets just a new
  // value; keys the section lacks go after its last line, before the blank one; the last line
  // gains its newline; sections that are absent follow at the end.
  const QString expected = QStringLiteral(
                               "; My annotation settings\n"
                               "[pen]\n"
                               "color0 = FFFF0000\n"
                               "; a colour of my own\n"
                               "MyColor=12345678\n"
                               "Width0=1\n") +
                           penKeys +
                           QStringLiteral(
                               "\n"
                               "\n"
                               "[Plugins]\n"
                               "Enabled=1\n"
                               "not a key\n"
                               "; end of file\n"
                               "\n") +
                           rest;
  EXPECT_EQ(QString::fromUtf8(ReadAll(IniPath())).toStdString(), expected.toStdString());

  Values = LoadSetup(IniPath());
  EXPECT_EQ(Values.PenColors[0], 0xFFFF0000u);
  EXPECT_EQ(Values.PenColors[1], 0xFF0000AAu);
}

TEST_F(SettingsTest, DecimalSeparatorOfTheRegion) {
  struct Case {
    QLocale locale;
    const char* written;
  };
  for (const Case& c : {Case{QLocale(QLocale::German, QLocale::Germany), "Width0=22,5\n"},
                        Case{QLocale(QLocale::English, QLocale::UnitedStates), "Width0=22.5\n"}}) {
    // Must be a named variable: an unnamed object would be destroyed at the end of this statement,
    // before the save and the load below.
    const TDefaultLocale scoped(c.locale);
    SCOPED_TRACE(c.locale.name().toStdString());
    Values = TSetup{};
    Values.PenWidths[0] = 22.5f;
    SaveSetup(Values, IniPath());
    // The newline in front and the one ending the expected text make this match a whole line, so
    // 22,5 cannot pass as the start of a longer number.
    EXPECT_TRUE(ReadAll(IniPath()).contains(QByteArray("\n") + c.written))
        << ReadAll(IniPath()).toStdString();

    // Read with either separator, whatever the region: a file written under another region
    // keeps its values. Group separators are never read: 12.500 is twelve and a half.
    WriteAll(IniPath(),
             "[Pen]\nWidth1=22.5\nWidth2=22,5\nWidth3=12.500\nWidth4=12,500\n"
             "Width5=1,234.5\nWidth6=1.234,5\n");
    Values = LoadSetup(IniPath());
    EXPECT_EQ(Values.PenWidths[1], 22.5f);
    EXPECT_EQ(Values.PenWidths[2], 22.5f);
    EXPECT_EQ(Values.PenWidths[3], 12.5f);
    EXPECT_EQ(Values.PenWidths[4], 12.5f);
    // Two different separators make the text ambiguous, so it is refused and the built-in width
    // stays. 1,234.5 is read neither as 1234.5, which would be clamped to 60, nor as 1.234.
    EXPECT_EQ(Values.PenWidths[5], DefPenWidths[5]);
    EXPECT_EQ(Values.PenWidths[6], DefPenWidths[6]);
  }
}

TEST_F(SettingsTest, FolderFollowsXdgConfigHome) {
  // Whether the variable was set is kept apart from its value, because qgetenv gives an empty
  // array both for an unset variable and for an empty one, and these must be restored differently.
  const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
  const QString base = Path(QStringLiteral("config"));
  // The trailing slash is deliberate: the expected paths below hold a single slash at that place,
  // so the folder may not be built by mere joining.
  qputenv("XDG_CONFIG_HOME", (base + QLatin1Char('/')).toUtf8());

  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  EXPECT_EQ(program, QStringLiteral("test_settings"));
  // The last part of the folder is the program's own name, so this test uses a folder of its own
  // under the base. Renaming the test program changes these expected paths.
  EXPECT_EQ(SetupFolder(), base + QStringLiteral("/Mirelta/test_settings/"));
  EXPECT_EQ(SetupFileName(), base + QStringLiteral("/Mirelta/test_settings/Setup.ini"));

  Values = LoadSetup();  // makes the folder, writes nothing
  EXPECT_TRUE(Values == DefSetup) << "no file: every value is its built-in default";
  EXPECT_TRUE(QFileInfo(SetupFolder()).isDir());
  EXPECT_FALSE(QFileInfo::exists(SetupFileName()));
  Values.ModeKey = 7;
  SaveSetup(Values);
  EXPECT_TRUE(ReadAll(SetupFileName()).contains("\nModeKey=7\n"));

  // Restored because the environment belongs to the whole process and later tests would see the
  // temporary folder. A failed EXPECT does not leave the function, so this is reached after one
  // too.
  if (hadXdg)
    qputenv("XDG_CONFIG_HOME", savedXdg);
  else
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsTest, RefusedSaveKeepsTheOldFileAndTheValues) {
  // A folder that cannot exist: its parent is a regular file (refused for root too).
  WriteAll(Path(QStringLiteral("blocker")), "x");
  const QString blocked = Path(QStringLiteral("blocker/Mirelta/app/Setup.ini"));
  Values.PenColors[1] = 0xFF0000AA;
  try {
    SaveSetup(Values, blocked);
    // Reached only when SaveSetup returns without throwing. An exception of another type is not
    // caught here and fails the test by itself.
    ADD_FAILURE() << "no error";
  } catch (const EYnkError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Setup.ini"))) << e.what();
  }
  EXPECT_EQ(Values.PenColors[1], 0xFF0000AAu);
  EXPECT_EQ(ReadAll(Path(QStringLiteral("blocker"))), "x");
  EXPECT_NO_THROW(LoadSetup(Values, blocked));  // loading such a path finds nothing
  // A load that finds no file leaves the record as it was instead of resetting it, so the unsaved
  // colour is still there.
  EXPECT_EQ(Values.PenColors[1], 0xFF0000AAu);

  // An existing file and a write the system refuses half-way: a file size limit applies to
  // root as well. The limit is above the old file's size and below the new one's.
  const QByteArray old = "[Pen]\nColor0=FF0000FF\n; keep me\n";
  WriteAll(IniPath(), old);
  rlimit savedLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with an error that the save can report.
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = savedLimit;
  // The old file has 32 bytes and the new text far more than 512, so the write starts and then
  // fails. Only the soft limit is lowered; the hard one stays, so the process may raise it again
  // without privileges.
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString message;
  // The outcome is noted here and checked after the limit has been lifted, since the limit applies
  // to every file the process writes, which may include the test's own output.
  bool thrown = false;
  try {
    SaveSetup(Values, IniPath());
  } catch (const EYnkError& e) {
    thrown = true;
    message = e.Message();
  }
  setrlimit(RLIMIT_FSIZE, &savedLimit);
  std::signal(SIGXFSZ, savedSignal);

  EXPECT_TRUE(thrown);
  EXPECT_TRUE(message.contains(IniPath())) << message.toStdString();
  EXPECT_EQ(ReadAll(IniPath()), old);
  // Hidden files are listed too, so a half-written temporary left behind by the failed save would
  // be found.
  EXPECT_EQ(QDir(QFileInfo(IniPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Setup.ini")});
  EXPECT_EQ(Values.PenColors[1], 0xFF0000AAu);

  // A file in the way that cannot be read (a folder) is not replaced.
  const QString folderInTheWay = Path(QStringLiteral("other/Setup.ini"));
  QDir().mkpath(folderInTheWay);
  EXPECT_THROW(SaveSetup(Values, folderInTheWay), EYnkError);
  // Checked before the load that follows: loading moves a folder in the way to another name, after
  // which it would no longer be found at this path.
  EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
  LoadSetup(Values, folderInTheWay);  // and reading it yields nothing
  EXPECT_EQ(Values.PenColors[0], DefPenColors[0]);
}

TEST_F(SettingsTest, BrokenFilesLoadWithoutHarm) {
  // A fixed seed, so that the same bytes come up again on the next run and a failure can be
  // repeated.
  std::mt19937 rng(7);
  // Builds n random bytes: drawn from the given characters, or from all 256 values when the
  // alphabet is null. Calls share the generator, so changing one call changes the bytes of those
  // after it.
  auto bytes = [&](int n, const char* alphabet) {
    QByteArray b(n, '\0');
    const size_t len = alphabet != nullptr ? std::strlen(alphabet) : 0;
    for (char& c : b)
      c = len > 0 ? alphabet[std::uniform_int_distribution<size_t>(0, len - 1)(rng)]
                  : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    return b;
  };
  // Pure noise, noise made of the format's own characters, numbers of 300000 digits, a file at the
  // size limit holding nothing but line ends, a long run of NUL bytes, and lines of separators
  // alone. The entry at index 4 is used again after the loop, so keep its place.
  const QByteArray files[] = {
      bytes(65536, nullptr),
      QByteArray("[Pen]\n") + bytes(65536, "[]=\n;PenWidth0123456789$x-.,eE "),
      QByteArray("[Pen]\nWidth0=") + QByteArray(300000, '9') +
          "\nColor0=" + QByteArray(300000, 'F') + "\n",
      QByteArray(static_cast<int>(SetupFileMaxSize), '\n'),
      QByteArray("[Pen]\n") + QByteArray(200000, '\0') + "\nColor0=FF00FF00\n",
      QByteArray(100000, '=') + "\n" + QByteArray(100000, '['),
  };
  for (const QByteArray& f : files) {
    WriteAll(IniPath(), f);
    Values = LoadSetup(IniPath());
    // No particular values are expected of such input; the load has to return and leave a record
    // within its ranges.
    ExpectValidSettings(Values, MonitorCount());
  }
  // NUL bytes do not end the text: the key after them is read.
  WriteAll(IniPath(), files[4]);
  Values = LoadSetup(IniPath());
  EXPECT_EQ(Values.PenColors[0], 0xFF00FF00u);
}

// What the folder of the settings file holds, sorted.
QStringList FolderEntries(const QString& AFileName) {
  // Hidden entries, folders and system entries such as pipes are included, so a test that compares
  // this list notices anything left behind, whatever its type.
  return QDir(QFileInfo(AFileName).absolutePath())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Settings files of a few MB with a user's comments are read, and a save keeps them; a save
// that would make the file too large to read back is refused and leaves it as it was.
TEST_F(SettingsTest, LargeFilesSurviveASave) {
  const QByteArray head = "; my notes\n[Pen]\nColor0=FF00FF00\n";
  const QByteArray tail = "[Mine]\nKept=1\n";
  const auto fileOf = [&](qint64 ASize) {
    // One long comment line fills the file to the exact size; the 1 is its newline. Head and tail
    // take 33 and 14 bytes, so 2000000 bytes need 1999952 semicolons.
    const qint64 filler = ASize - head.size() - tail.size() - 1;
    return head + QByteArray(static_cast<int>(filler), ';') + "\n" + tail;
  };
  const QByteArray twoMB = fileOf(qint64{2} * 1000 * 1000);
  WriteAll(IniPath(), twoMB);
  TSetupLoadReport report = LoadSetup(Values, IniPath());
  EXPECT_EQ(report.File, TSetupLoadReport::TFile::Read);
  // An empty message means there is nothing to tell the user, which is the normal result for a
  // file that was read.
  EXPECT_TRUE(report.Message(IniPath()).isEmpty());
  EXPECT_EQ(Values.PenColors[0], 0xFF00FF00u);
  Values.PenColors[1] = 0xFF0000AA;
  SaveSetup(Values, IniPath());
  QByteArray saved = ReadAll(IniPath());
  EXPECT_TRUE(saved.startsWith(head)) << "comments and values before the filler stay";
  // The part cut out is the filler line with its newline, so the long line must survive unbroken
  // and unshortened.
  EXPECT_TRUE(saved.contains(twoMB.mid(head.size(), twoMB.size() - head.size() - tail.size())));
  EXPECT_TRUE(saved.contains("[Mine]\nKept=1\n"));
  EXPECT_TRUE(saved.contains("\nColor1=FF0000AA\n"));
  EXPECT_EQ(LoadSetup(IniPath()).PenColors[1], 0xFF0000AAu);

  // Just below the limit: every key it lacks would push it past, so the save is refused and
  // the file stays readable, byte for byte.
  const QByteArray nearLimit = fileOf(SetupFileMaxSize - 10);
  WriteAll(IniPath(), nearLimit);
  EXPECT_EQ(LoadSetup(Values, IniPath()).File, TSetupLoadReport::TFile::Read);
  try {
    SaveSetup(Values, IniPath());
    ADD_FAILURE() << "no error";
  } catch (const EYnkError& e) {
    EXPECT_TRUE(e.Message().contains(IniPath())) << e.what();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("16 MiB"))) << e.what();
  }
  EXPECT_EQ(ReadAll(IniPath()), nearLimit);
  EXPECT_EQ(FolderEntries(IniPath()), QStringList{QStringLiteral("Setup.ini")});
  EXPECT_EQ(LoadSetup(IniPath()).PenColors[0], 0xFF00FF00u);

  // Exactly at the limit the file is still read.
  const QByteArray atLimit = fileOf(SetupFileMaxSize);
  // Guards the test's own arithmetic: one byte less would not test the limit, and one more would
  // test a refusal instead.
  ASSERT_EQ(atLimit.size(), SetupFileMaxSize);
  WriteAll(IniPath(), atLimit);
  EXPECT_EQ(LoadSetup(IniPath()).PenColors[0], 0xFF00FF00u);
}

// A file that cannot be read is moved aside under a name that says why, and the report says
// where; the next save writes a new file and never touches the kept one.
TEST_F(SettingsTest, FileThatCannotBeReadIsKeptAside) {
  // Each case puts something unreadable in the file's place through make. The other fields are
  // what the report has to give: its state, the tag in the new name and the cause in the message.
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
    TSetupLoadReport::TFile file;
    const char* tag;
    const char* cause;
  };
  // The filler alone is as long as the limit, so the file exceeds it by the 22 bytes in front and
  // the final newline. The valid colour at its start must not be taken over.
  const QByteArray oversized =
      "[Pen]\nColor0=FF00FF00\n" + QByteArray(static_cast<int>(SetupFileMaxSize), ';') + "\n";
  const Case cases[] = {
      {"over the limit", [&](const QString& f) { WriteAll(f, oversized); },
       TSetupLoadReport::TFile::TooLarge, ".too-large-", "larger than 16 MiB"},
      {"a folder", [](const QString& f) { ASSERT_TRUE(QDir().mkpath(f + "/inner")); },
       TSetupLoadReport::TFile::Unreadable, ".unreadable-", "it is a folder"},
      {"a pipe",
       [](const QString& f) {
         // The folder was removed before the case began and mkfifo does not create it. Opening a
         // pipe for reading normally waits for a writer, so a load that simply opened it could
         // hang here.
         QDir().mkpath(QFileInfo(f).absolutePath());
         ASSERT_EQ(mkfifo(QFile::encodeName(f).constData(), 0600), 0);
       },
       TSetupLoadReport::TFile::Unreadable, ".unreadable-", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, because the listing at its end has to consist of
    // exactly two entries.
    QDir(QFileInfo(IniPath()).absolutePath()).removeRecursively();
    c.make(IniPath());
    Values = TSetup{};
    const TSetupLoadReport report = LoadSetup(Values, IniPath());
    // Nothing of the file is used, not even the readable colour at the top of the oversized one:
    // it is either loaded as a whole or not at all.
    EXPECT_TRUE(Values == DefSetup);
    EXPECT_EQ(report.File, c.file);
    // Stops here if no name was reported, since the lines below use that path.
    ASSERT_FALSE(report.KeptAs.isEmpty());
    EXPECT_TRUE(QFileInfo(report.KeptAs)
                    .fileName()
                    .startsWith(QStringLiteral("Setup.ini") + QLatin1String(c.tag)))
        << report.KeptAs.toStdString();
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
    const QString message = report.Message(IniPath());
    EXPECT_TRUE(message.contains(IniPath())) << message.toStdString();
    EXPECT_TRUE(message.contains(report.KeptAs)) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(c.cause))) << message.toStdString();
    if (c.file == TSetupLoadReport::TFile::TooLarge) {
      // The kept copy is the complete file, not one cut off at the limit.
      EXPECT_EQ(ReadAll(report.KeptAs), oversized);
    }

    // The next load has nothing to say; the save writes a fresh file beside the kept one.
    EXPECT_EQ(LoadSetup(Values, IniPath()).File, TSetupLoadReport::TFile::Missing);
    SaveSetup(Values, IniPath());
    EXPECT_EQ(ReadAll(IniPath()).toStdString(), DefaultFile);
    EXPECT_EQ(FolderEntries(IniPath()),
              (QStringList{QStringLiteral("Setup.ini"), QFileInfo(report.KeptAs).fileName()}));
  }

  // Two in the same second keep both.
  WriteAll(IniPath(), oversized);
  const QString first = LoadSetup(Values, IniPath()).KeptAs;
  WriteAll(IniPath(), oversized);
  const QString second = LoadSetup(Values, IniPath()).KeptAs;
  // The kept name carries the time, which is the same for two loads in quick succession. Some
  // further difference has to keep the second from replacing the first.
  EXPECT_FALSE(first.isEmpty());
  EXPECT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(first).size(), oversized.size());
}

// An oversized file that could not be moved aside is never replaced by a save.
TEST_F(SettingsTest, SaveNeverReplacesAFileItCannotRead) {
  const QByteArray oversized =
      "[Pen]\nColor0=FF00FF00\n" + QByteArray(static_cast<int>(SetupFileMaxSize), ';') + "\n";
  WriteAll(IniPath(), oversized);
  try {
    // No load comes before this, so the file is still in its place. SaveSetup has to find out for
    // itself that it cannot read the file and refuse.
    SaveSetup(Values, IniPath());
    ADD_FAILURE() << "no error";
  } catch (const EYnkError& e) {
    EXPECT_TRUE(e.Message().contains(IniPath())) << e.what();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("16 MiB"))) << e.what();
  }
  EXPECT_EQ(QFileInfo(IniPath()).size(), oversized.size());
  EXPECT_EQ(FolderEntries(IniPath()), QStringList{QStringLiteral("Setup.ini")});
}

// Temporaries that a save cut short (killed between write and rename) are removed at the
// next load; nothing else in the folder is, nor a temporary a running save may still use.
TEST_F(SettingsTest, LeftoverTemporariesAreRemoved) {
  const QString folder = QFileInfo(IniPath()).absolutePath();
  WriteAll(IniPath(), "[Pen]\nColor0=FF00FF00\n");
  // Old enough to count as abandoned. The load goes by the age of a temporary to spare one that a
  // running save has just made.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  // An atomic save links its text under such a name just before the rename; a kill in
  // between leaves it.
  const QStringList stale{QStringLiteral("Setup.ini.qWeRtY"), QStringLiteral("Setup.ini.AbC123")};
  // Near misses of that pattern, all just as old: another file's temporary, five and seven
  // characters, a backup, a file set aside by a load, and a name with something in front. They
  // must stay, so age alone is no reason to delete.
  const QStringList kept{QStringLiteral("Other.ini.AbC123"),
                         QStringLiteral("Setup.ini.AbC12"),
                         QStringLiteral("Setup.ini.AbC1234"),
                         QStringLiteral("Setup.ini.bak"),
                         QStringLiteral("Setup.ini.too-large-20261214-100000"),
                         QStringLiteral("xSetup.ini.AbC123")};
  for (const QString& name : stale + kept) {
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) WriteAll(path, "x");
    // Set after the file is written, since writing sets the time to now.
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), old);
  }
  // Fresh: a save in progress.
  WriteAll(folder + QStringLiteral("/Setup.ini.XyZ789"), "x");
  // Not a regular file.
  QDir().mkpath(folder + QStringLiteral("/Setup.ini.Dir123"));

  const TSetupLoadReport report = LoadSetup(Values, IniPath());
  // Counts just the two stale names. The fresh XyZ789 and the folder Dir123 fit the pattern as
  // well, but one is too new and the other is not a regular file.
  EXPECT_EQ(report.TemporariesRemoved, 2);
  EXPECT_EQ(Values.PenColors[0], 0xFF00FF00u);
  QStringList expected = kept;
  expected << QStringLiteral("Setup.ini") << QStringLiteral("Setup.ini.Dir123")
           << QStringLiteral("Setup.ini.XyZ789");
  // The names were gathered in another order; the folder listing is sorted by name.
  expected.sort();
  EXPECT_EQ(FolderEntries(IniPath()), expected);
}

// The global shortcut: portable text in the file, one key with modifiers or nothing; a file
// without one stays as it was when saved without one.
TEST_F(SettingsTest, ModeShortcutIsOneCombinationStoredAsPortableText) {
  // Key and modifiers are held in one integer, and 0 means that there is no shortcut.
  const int32_t ctrlAltM =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined();
  struct Case {
    const char* text;
    int32_t value;
    const char* stored;  // the line SaveSetup writes back
  };
  // Text is read in any letter case and order of modifiers but written back in one form, so
  // "alt+ctrl+m" returns as "Ctrl+Alt+M". Text that gives no single usable combination loads as 0.
  const Case cases[] = {
      {"Ctrl+Alt+M", ctrlAltM, "ModeShortcut=Ctrl+Alt+M\n"},
      {"alt+ctrl+m", ctrlAltM, "ModeShortcut=Ctrl+Alt+M\n"},
      {"F13", QKeyCombination(Qt::Key_F13).toCombined(), "ModeShortcut=F13\n"},
      {"Meta+Shift+F12",
       QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_F12).toCombined(),
       "ModeShortcut=Meta+Shift+F12\n"},
      {"", 0, "ModeShortcut=\n"},
      {"Ctrl", 0, "ModeShortcut=\n"},            // a modifier alone
      {"Ctrl+A, Ctrl+B", 0, "ModeShortcut=\n"},  // two combinations
      {"no such key", 0, "ModeShortcut=\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteAll(IniPath(), QByteArray("[Desktop]\nModeShortcut=") + c.text + "\n");
    TSetup loaded = LoadSetup(IniPath());
    EXPECT_EQ(loaded.ModeShortcut, c.value);
    SaveSetup(loaded, IniPath());
    // The key is in the file already, so it stays with an empty value when there is no shortcut;
    // the line is not removed.
    EXPECT_TRUE(ReadAll(IniPath()).contains(c.stored)) << ReadAll(IniPath()).toStdString();
    EXPECT_EQ(LoadSetup(IniPath()).ModeShortcut, c.value);
  }
  // Out of range in memory (a modifier alone, a plain key) is corrected like every other value.
  Values.ModeShortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_Control).toCombined();
  CheckSetup(Values, 1);
  // A shortcut that is not allowed is dropped altogether, not repaired, as there is no nearest
  // valid key to choose.
  EXPECT_EQ(Values.ModeShortcut, 0);
  Values.ModeShortcut = QKeyCombination(Qt::Key_A).toCombined();
  CheckSetup(Values, 1);
  EXPECT_EQ(Values.ModeShortcut, 0);
}

// The program takes its shortcut from every other program: a key that is typed needs Ctrl, Alt
// or Super with it; keys no program types with may stand alone.
TEST(ModeShortcut, MayBeHeldOnlyWhenNoProgramTypesIt) {
  struct Case {
    const char* text;
    bool held;
  };
  // Shift does not count as a modifier here, as Shift+A is still typing. The function keys divide
  // at F12: F1 to F12 need Ctrl, Alt or Super, while F13 and above may stand alone, with or
  // without Shift.
  const Case cases[] = {
      {"Ctrl+A", true},
      {"Alt+Return", true},
      {"Meta+A", true},
      {"Ctrl+Shift+F9", true},
      {"Alt+Space", true},
      {"F13", true},
      {"F24", true},
      {"Shift+F13", true},
      {"Pause", true},
      {"ScrollLock", true},
      {"Menu", true},
      {"Volume Up", true},
      {"Volume Mute", true},
      {"Media Play", true},
      {"Media Next", true},
      {"A", false},
      {"Return", false},
      {"Shift+A", false},
      {"Shift+Return", false},
      {"F1", false},
      {"F12", false},
      {"Shift+F12", false},
      {"Space", false},
      {"Esc", false},
      {"Tab", false},
      {"Del", false},
      {"1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QKeySequence seq =
        QKeySequence::fromString(QString::fromLatin1(c.text), QKeySequence::PortableText);
    // Makes sure that the text is a single combination before its first one is read below.
    ASSERT_EQ(seq.count(), 1);
    const int32_t combined = seq[0].toCombined();
    // Four functions have to agree on each key: the rule itself, the validity check, the reading
    // from text, which gives 0 for a refused key, and the refusal text, which is empty exactly
    // when the key is allowed.
    EXPECT_EQ(ModeShortcutMayBeHeld(combined), c.held);
    EXPECT_EQ(ModeShortcutValid(combined), c.held);
    EXPECT_EQ(ModeShortcutFromText(QString::fromLatin1(c.text)), c.held ? combined : 0);
    EXPECT_EQ(ModeShortcutRefusal(combined).isEmpty(), c.held);
  }
  // A keypad key is typed as well.
  EXPECT_FALSE(ModeShortcutMayBeHeld(QKeyCombination(Qt::KeypadModifier, Qt::Key_5).toCombined()));
  // 0 means no shortcut at all, and that has to pass as valid although it names no key.
  EXPECT_TRUE(ModeShortcutMayBeHeld(0));
  EXPECT_NE(
      ModeShortcutRefusal(QKeyCombination(Qt::Key_A).toCombined()).indexOf(QStringLiteral("\"A\"")),
      -1);
}

TEST_F(SettingsTest, FileWithAPlainKeyAsModeShortcutLoadsWithoutOneAndSaysSo) {
  for (const char* text : {"A", "Return", "Shift+F9"}) {
    SCOPED_TRACE(text);
    // ModeKey comes after the refused line to show that reading goes on past it. The comment line
    // must survive as well.
    const QByteArray file = QByteArray("[Desktop]\n; mine\nModeShortcut=") + text + "\nModeKey=3\n";
    WriteAll(IniPath(), file);
    TSetup loaded;
    const TSetupLoadReport report = LoadSetup(loaded, IniPath());
    // The record was fresh, so 0 is also its starting value; it is the notice checked below that
    // shows the key was seen and refused.
    EXPECT_EQ(loaded.ModeShortcut, 0);
    EXPECT_EQ(loaded.ModeKey, 3);
    const QString notice = report.Message(IniPath());
    for (const QString& part :
         {QDir::toNativeSeparators(IniPath()), QStringLiteral("cannot be the mode shortcut"),
          QStringLiteral("left as it is")})
      EXPECT_TRUE(notice.contains(part)) << part.toStdString() << ": " << notice.toStdString();
    // Loading does not rewrite the file: the refused text stays for the user to correct, as the
    // notice tells them.
    EXPECT_EQ(ReadAll(IniPath()), file);
  }
  // A shortcut that may be held says nothing.
  WriteAll(IniPath(), QByteArray("[Desktop]\nModeShortcut=Ctrl+Alt+M\n"));
  TSetup loaded;
  EXPECT_TRUE(LoadSetup(loaded, IniPath()).Message(IniPath()).isEmpty());
}
