/*
 * Describes the stored settings as one compile-time table in which a row ties an ini section and
 * key to a field of TSetup, a check and, where it has one, a control of the setup dialog. Two
 * static_asserts test the table while compiling, so a row whose field and type disagree stops the
 * build. At run time the rows are handed out as a read-only span, and the helpers turn a row and
 * an index into a key or control name, or bring the value within its rules. Row order matters,
 * because callers walk the table from top to bottom.
 */
#include "settings/SettingRows.h"

#include <QString>

namespace {

using enum TSettingType;
using enum TSetupControl;

// The pages of the setup dialog.
constexpr int PageColors = 0;
// Page numbers start at 0 because RowsConsistent takes a negative Page to mean that the row is not
// shown in the dialog.
constexpr int PageWidths = 1;
constexpr int PageKinds = 2;
constexpr int PageStock = 3;
constexpr int PageWhiteboard = 4;
constexpr int PageDetailed = 5;

// A stocked pen's Type row has to stay above its Color row, since the colour check reads the kind
// that the Type check has just repaired. Rows of one group have to stay together, because
// SetupExchange ends a group at the first row with another number. The unary plus turns a
// captureless lambda into a plain function pointer. The array's size is spelled out, so a new row
// also needs a higher number than 21.
constexpr std::array<TSettingRow, 21> Rows{{
    {.Section = "Pen",
     .Key = "Color",
     .Count = PenColorCount - 1,  // the last, RainbowColor, is not stored
     .Group = 1,
     .Type = Color,
     .Field = +[](TSetup& s, size_t i) -> TAlphaColor& { return s.PenColors[i]; },
     .Check = TSettingCheck::Opaque,
     .Control = ColorBox,
     .Page = PageColors,
     .ControlName = "CbColor"},
    {.Section = "Pen",
     .Key = "Width",
     .Count = PenWidthCount,
     .Group = 1,
     .Type = Float,
     .Field = +[](TSetup& s, size_t i) -> float& { return s.PenWidths[i]; },
     .Check = TSettingCheck::Range,
     .Min = 1,
     .Max = 60,
     .Control = NumberBox,
     .Page = PageWidths,
     .ControlName = "CTBar"},
    {.Section = "Pen",
     .Key = "ShowKind",
     .Count = ShowKindCount,
     .Type = Bool,
     .Field = +[](TSetup& s, size_t i) -> bool& { return s.ShowKinds[i]; },
     .Check = TSettingCheck::PopupSwitch,
     .Control = Switch,
     .Page = PageKinds,
     .ControlName = "CKBox"},
    {.Section = "StockedPen",
     .Key = "Type",
     .Count = StockedPenCount,
     .Group = 2,
     .Type = Kind,
     .Field = +[](TSetup& s, size_t i) -> TYnkType& { return s.StockedPens[i].YnkType; },
     .Check = TSettingCheck::StockKind,
     .Control = StockPen,
     .Page = PageStock,
     .ControlName = "SPKndBxSP"},
    {.Section = "StockedPen",
     .Key = "Color",
     .Count = StockedPenCount,
     .Group = 2,
     .Type = Color,
     .Field = +[](TSetup& s, size_t i) -> TAlphaColor& { return s.StockedPens[i].YnkColor; },
     .Check = TSettingCheck::StockColor,
     .Control = StockPen,
     .Page = PageStock,
     .ControlName = "ComboColorBoxSP"},
    {.Section = "StockedPen",
     .Key = "Width",
     .Count = StockedPenCount,
     .Group = 2,
     .Type = Float,
     .Field = +[](TSetup& s, size_t i) -> float& { return s.StockedPens[i].YnkWidth; },
     .Check = TSettingCheck::Range,
     .Min = 1,
     .Max = 60,
     .Control = StockPen,
     .Page = PageStock,
     .ControlName = "ComboTrackBarSP"},
    {.Section = "StockedPen",
     .Key = "Dash",
     .Count = StockedPenCount,
     .Group = 2,
     .Type = Dash,
     .Field = +[](TSetup& s, size_t i) -> TStrokeDash& { return s.StockedPens[i].YnkDash; },
     .Check = TSettingCheck::Dash,
     .Control = StockPen,
     .Page = PageStock,
     .ControlName = "ComboBoxSP"},
    {.Section = "Whiteboard",
     .Key = "BackColor",
     .Type = Color,
     .Field = +[](TSetup& s, size_t) -> TAlphaColor& { return s.WbrdBackColor; },
     .Check = TSettingCheck::Opaque,
     .Control = ColorBox,
     .Page = PageWhiteboard,
     .ControlName = "CbClrWB0",
     .Caption = "Background Color"},
    {.Section = "Whiteboard",
     .Key = "LineColor",
     .Type = Color,
     .Field = +[](TSetup& s, size_t) -> TAlphaColor& { return s.WbrdLineColor; },
     .Check = TSettingCheck::Opaque,
     .Control = ColorBox,
     .Page = PageWhiteboard,
     .ControlName = "CbClrWB1",
     .Caption = "Line Color"},
    {.Section = "Whiteboard",
     .Key = "HInterval",
     .Type = Integer,
     .Field = +[](TSetup& s, size_t) -> int32_t& { return s.WbrdHInterval; },
     .Check = TSettingCheck::Range,
     .Min = 0,
     .Max = 100,
     .Control = NumberBox,
     .Page = PageWhiteboard,
     .ControlName = "CbTbWB0",
     .Caption = "Horizontal Interval"},
    {.Section = "Whiteboard",
     .Key = "VInterval",
     .Type = Integer,
     .Field = +[](TSetup& s, size_t) -> int32_t& { return s.WbrdVInterval; },
     .Check = TSettingCheck::Range,
     .Min = 0,
     .Max = 100,
     .Control = NumberBox,
     .Page = PageWhiteboard,
     .ControlName = "CbTbWB1",
     .Caption = "Vertical Interval"},
    {.Section = "Eraser",
     .Key = "Thickness",
     .Type = Float,
     .Field = +[](TSetup& s, size_t) -> float& { return s.EraserThickness; },
     .Check = TSettingCheck::Range,
     .Min = 1,
     .Max = 100,
     .Control = TrackBar,
     .Page = PageDetailed,
     .ControlName = "TbEraserWidth",
     .Line = 0,
     .Caption = "Size of Eraser"},
    {.Section = "Pointer",
     .Key = "Color",
     .Type = Color,
     .Field = +[](TSetup& s, size_t) -> TAlphaColor& { return s.PointerColor; },
     .Check = TSettingCheck::Opaque,
     .Control = ColorBox,
     .Page = PageDetailed,
     .ControlName = "CbStockPointerColor",
     .Line = 2,
     .Caption = "Laser Pointer Color"},
    {.Section = "Pen",
     .Key = "Smoothing",
     .Type = Bool,
     .Field = +[](TSetup& s, size_t) -> bool& { return s.IsSmoothing; },
     .Control = Switch,
     .Page = PageDetailed,
     .ControlName = "SwPenSmoothing",
     .Line = 1,
     .Caption = "Pen Smoothing"},
    {.Section = "Desktop",
     .Key = "ToolbarPosition",
     .Type = Integer,
     .Field = +[](TSetup& s, size_t) -> int32_t& { return s.ToolbarPosition; },
     // A toolbar in no corner leaves only kill to end the program (with ModeKey None).
     .Check = TSettingCheck::Range,
     .Min = 0,
     .Max = ToolbarPositionCount - 1,
     .Control = List,
     .Page = PageDetailed,
     .ControlName = "CbMenuPos",
     .Line = 5,
     .Caption = "Toolbar Position",
     .Items = ToolbarPositionCaptions},
    {.Section = "Desktop",
     .Key = "ToolbarMargin",
     .Type = Bool,
     .Field = +[](TSetup& s, size_t) -> bool& { return s.ToolbarMargin; },
     .Control = Switch,
     .Page = PageDetailed,
     .ControlName = "SwToolbarMargin",
     .Line = 6,
     .Caption = "Toobar Margin"},
    {.Section = "Desktop",
     .Key = "ToolbarMarginH",
     .Type = Float,
     .Field = +[](TSetup& s, size_t) -> float& { return s.ToolbarMarginH; },
     // A toolbar pushed off the window is out of reach as well.
     .Check = TSettingCheck::Range,
     .Min = 0,
     .Max = ToolbarMarginHMax},
    {.Section = "Desktop",
     .Key = "CaptureMonitor",
     .Type = Integer,
     .Field = +[](TSetup& s, size_t) -> int32_t& { return s.CaptureMonitor; },
     .Check = TSettingCheck::MonitorIndex,
     .Control = List,
     .Page = PageDetailed,
     .ControlName = "CbCrMonitor",
     .Line = 3,
     .Caption = "Monitor to Capture"},
    {.Section = "Desktop",
     .Key = "ModeKey",
     .Type = Integer,
     .Field = +[](TSetup& s, size_t) -> int32_t& { return s.ModeKey; },
     .Check = TSettingCheck::Range,
     .Min = 0,
     .Max = ModeKeyCount - 1,
     .Control = List,
     .Page = PageDetailed,
     .ControlName = "CbYnkModeKey",
     .Line = 4,
     .Caption = "Mode Key",
     .Items = ModeKeyCaptions},
    {.Section = "Desktop",
     .Key = "RecRect",
     .Type = Bool,
     .Field = +[](TSetup& s, size_t) -> bool& { return s.RecRect; },
     .Control = Switch,
     .Page = PageDetailed,
     .ControlName = "SwRecRect",
     .Line = 7,
     .Caption = "Show Pen Mode"},
    {.Section = "Desktop",
     .Key = "ModeShortcut",
     .Type = Shortcut,
     .Field = +[](TSetup& s, size_t) -> int32_t& { return s.ModeShortcut; },
     .Check = TSettingCheck::Shortcut,
     .Control = ShortcutBox,
     .Page = PageDetailed,
     .ControlName = "EdModeShortcut",
     .Line = 4},
}};

// A value's type decides how it is stored: the field must be of that type.
constexpr bool FieldsFitTypes() {
  for (const TSettingRow& r : Rows) {
    // The numbers are positions in the variant type of Field: 0 is the TAlphaColor accessor, 1
    // float, 2 int32_t, 3 bool, 4 TYnkType and 5 TStrokeDash. Reordering the variant's
    // alternatives means changing them here.
    size_t expected = 0;
    switch (r.Type) {
      case Color:
        expected = 0;
        break;
      case Float:
        expected = 1;
        break;
      case Integer:
      // A shortcut is held as a combined key code in an int32_t, so it shares the integer accessor
      // and differs only in being stored as text.
      case Shortcut:
        expected = 2;
        break;
      case Bool:
        expected = 3;
        break;
      case Kind:
        expected = 4;
        break;
      case Dash:
        expected = 5;
        break;
    }
    // The reader and writer choose the accessor with std::get by Type, where a mismatch would
    // throw std::bad_variant_access at run time.
    if (r.Field.index() != expected) return false;
  }
  return true;
}
static_assert(FieldsFitTypes(), "a row's field must hold a value of its Type");

// Every key is one row's, a counted group's rows are adjacent and of one count, and a control
// that shows a value says where.
constexpr bool RowsConsistent() {
  for (size_t a = 0; a < Rows.size(); ++a) {
    // Starting after a keeps a row from being compared with itself and looks at each pair once,
    // 210 pairs for 21 rows. Only section and key together must differ: Pen and StockedPen both
    // have a Color.
    for (size_t b = a + 1; b < Rows.size(); ++b)
      if (Rows[a].Section == Rows[b].Section && Rows[a].Key == Rows[b].Key) return false;
    // SetupExchange takes the number of passes from the group's first row alone, so a differing
    // count in a later row would leave keys out or index past the end of its field.
    if (Rows[a].Group > 0 && a > 0 && Rows[a - 1].Group == Rows[a].Group &&
        Rows[a - 1].Count != Rows[a].Count)
      return false;
    // With a Count of 0 SettingKey adds no index, so a grouped row must have a count.
    if (Rows[a].Group > 0 && Rows[a].Count == 0) return false;
    // Both sides are truth values: a row has a control exactly when its page is 0 or more.
    // ToolbarMarginH is a row with neither, so it is stored and checked but not shown.
    if ((Rows[a].Control == None) != (Rows[a].Page < 0)) return false;
    if (Rows[a].Control != None && Rows[a].ControlName.empty()) return false;
    if (Rows[a].Page == PageDetailed && Rows[a].Line < 0) return false;
    // With reversed limits the clamps would end outside the range: for 5 to 3, a value of 1 is
    // first raised to 5 and then lowered to 3. Equal limits pass.
    if (Rows[a].Check == TSettingCheck::Range && !(Rows[a].Min <= Rows[a].Max)) return false;
  }
  return true;
}
static_assert(RowsConsistent(),
              "keys appear once, a group's rows are adjacent with one count, shown values name "
              "their page and control, Detailed rows their line, and ranges are ordered");

// Changes the value in place. With limits 1 and 60, 0.5 becomes 1, 75 becomes 60, and 12.5 stays
// as it is.
void ClampFloat(float& AValue, double ALow, double AHigh) {
  // Written so that NaN ends at the lower bound too.
  if (!(AValue >= ALow)) AValue = static_cast<float>(ALow);
  // A NaN has already become ALow here, so a plain comparison is enough; positive infinity ends at
  // AHigh.
  if (AValue > AHigh) AValue = static_cast<float>(AHigh);
}

// A double holds any int32_t exactly, so the comparisons lose nothing. The casts would cut off a
// fraction, but the limits of the integer rows are whole numbers: with 0 and 100, -3 becomes 0 and
// 150 becomes 100.
void ClampInt(int32_t& AValue, double ALow, double AHigh) {
  if (AValue < ALow) AValue = static_cast<int32_t>(ALow);
  if (AValue > AHigh) AValue = static_cast<int32_t>(AHigh);
}

}  // namespace

// The span points into a table with static storage, so it stays valid for the whole run and
// callers need no copy.
std::span<const TSettingRow> SettingRows() {
  return Rows;
}

// The index follows the key without a separator: index 3 of the pen colours gives Color3. A row
// without a count, such as BackColor, ignores AIndex. These names are what existing files contain,
// so changing the scheme would orphan their values.
QString SettingKey(const TSettingRow& ARow, int AIndex) {
  const QString key = QString::fromLatin1(QByteArrayView(ARow.Key));
  return ARow.Count > 0 ? key + QString::number(AIndex) : key;
}

// Follows the same rule as SettingKey, so CbColor becomes CbColor3 for index 3. CbClrWB0 and
// CbClrWB1 belong to rows without a count, so their digits are part of the name itself.
QString SettingControlName(const TSettingRow& ARow, int AIndex) {
  const QString name = QString::fromLatin1(QByteArrayView(ARow.ControlName));
  return ARow.Count > 0 ? name + QString::number(AIndex) : name;
}

// Repairs a bad value in place instead of reporting it. AIndex must be below the row's Keys(), as
// the accessors index arrays with it, and AMonitorCount matters only to the MonitorIndex check.
// The check must suit the field's type, since std::get throws on a mismatch.
void SettingCheck(const TSettingRow& ARow, TSetup& ASetup, int AIndex, int AMonitorCount) {
  const auto i = static_cast<size_t>(AIndex);
  switch (ARow.Check) {
    case TSettingCheck::None:
      break;
    case TSettingCheck::Opaque:
      // Sets the alpha byte and leaves red, green and blue alone: 80123456 becomes FF123456.
      std::get<TSettingField<TAlphaColor>>(ARow.Field)(ASetup, i) |= 0xFF000000u;
      break;
    case TSettingCheck::Range:
      // Range serves both float and integer rows; get_if gives a null pointer when the field is
      // not a float, and the integer clamp takes over.
      if (const auto* f = std::get_if<TSettingField<float>>(&ARow.Field))
        ClampFloat((*f)(ASetup, i), ARow.Min, ARow.Max);
      else
        ClampInt(std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i), ARow.Min, ARow.Max);
      break;
    case TSettingCheck::MonitorIndex: {
      int32_t& monitor = std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i);
      // An index beyond the present monitors falls back to the first, not the nearest: with two
      // monitors, a stored 2 becomes 0. A count of 0 also gives 0.
      if (monitor < 0 || monitor > AMonitorCount - 1) monitor = 0;
      break;
    }
    case TSettingCheck::PopupSwitch:
      // Here the index is that of the kind. One whose switch is Always is forced on whatever the
      // file says; the others keep their stored value.
      if (KindPopupSwitch(AIndex) == TPopupSwitch::Always)
        std::get<TSettingField<bool>>(ARow.Field)(ASetup, i) = true;
      break;
    case TSettingCheck::StockKind: {
      TYnkType& kind = std::get<TSettingField<TYnkType>>(ARow.Field)(ASetup, i);
      // YnkPointer0 is accepted by a test of its own, beside the set; a kind that passes neither
      // test becomes a plain pen.
      if (!StockKinds.Contains(kind) && kind != YnkPointer0) kind = YnkPen;
      break;
    }
    case TSettingCheck::StockColor: {
      TAlphaColor& color = std::get<TSettingField<TAlphaColor>>(ARow.Field)(ASetup, i);
      // Reads the kind straight from the same stocked pen, so that pen's StockKind check must have
      // run first. For a rainbow kind the stored colour is discarded.
      if (RainbowKinds.Contains(ASetup.StockedPens[i].YnkType)) color = RainbowColor;
      color |= 0xFF000000u;  // so a rainbow stocked pen holds FF000001
      break;
    }
    case TSettingCheck::Dash: {
      TStrokeDash& dash = std::get<TSettingField<TStrokeDash>>(ARow.Field)(ASetup, i);
      // Compared as a number because the field may hold a value that matches no enumerator. The
      // test relies on the styles running upward from 0 with DashDotDot last; ValidDash has a
      // limit of its own to keep in step.
      const auto d = static_cast<int32_t>(dash);
      if (d < 0 || d > static_cast<int32_t>(TStrokeDash::DashDotDot)) dash = TStrokeDash::Solid;
      break;
    }
    case TSettingCheck::Shortcut: {
      int32_t& shortcut = std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i);
      // Zero means no shortcut and counts as valid, so it passes unchanged.
      if (!ModeShortcutValid(shortcut)) shortcut = 0;
      break;
    }
  }
}
