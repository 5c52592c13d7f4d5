// Every stored setting as one row: where it lives in "Setup.ini", what values it may take and
// which control of the setup dialog shows it. The INI exchange (LoadSetup, SaveSetup), the
// validation (CheckSetup) and the setup dialog all walk these rows; a new setting is a member
// of TSetup with its default and one row here.
//
// The rows live in SettingRows.cpp, in the order a new file receives its keys. The built-in
// defaults are TSetup's member initialisers (the Def* constants of Settings.h); a row reaches
// its value, and its default on DefSetup, through its field.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

#include "settings/Settings.h"

// How a value is written and read.
enum class TSettingType : uint8_t {
  Color,     // eight upper-case hex digits AARRGGBB
  Float,     // a number with a point
  Integer,   // a whole number
  Bool,      // 0 or 1
  Kind,      // a stocked pen's kind as its index in KindIndexTable
  Dash,      // the dash style's ordinal
  Shortcut,  // a key combination as QKeySequence's portable text, empty for none
};

// What CheckSetup does to a value.
enum class TSettingCheck : uint8_t {
  None,
  Opaque,        // alpha forced to FF
  Range,         // clamped to Min .. Max (NaN to Min)
  MonitorIndex,  // an index of a monitor: outside 0 .. monitors - 1 it becomes 0
  PopupSwitch,   // the switch of a kind popup column that is always shown stays on
  StockKind,     // a kind neither drawn on a layer (StockKinds) nor YnkPointer0 becomes YnkPen
  StockColor,    // a rainbow stocked pen's colour becomes RainbowColor; then Opaque
  Dash,          // outside Solid .. DashDotDot becomes Solid
  Shortcut,      // not one key with modifiers that may be held (ModeShortcutValid) becomes none
};

// The control of the setup dialog that shows a value.
enum class TSetupControl : uint8_t {
  None,         // not shown (kept as the file has it)
  ColorBox,     // TColorBox
  NumberBox,    // QSpinBox: whole numbers
  TrackBar,     // TTrackBar: a continuous value
  Switch,       // QCheckBox
  List,         // QComboBox: the value is the item's index
  ShortcutBox,  // QKeySequenceEdit: one combination
  StockPen,     // part of a stocked pen's panel (kind, colour, width and dash together)
};

// The value of a row in a set of settings; AIndex is the key's number (0 for a single key).
template <typename T>
using TSettingField = T& (*)(TSetup& ASetup, size_t AIndex);
using TSettingRef =
    std::variant<TSettingField<TAlphaColor>, TSettingField<float>, TSettingField<int32_t>,
                 TSettingField<bool>, TSettingField<TYnkType>, TSettingField<TStrokeDash>>;

struct TSettingRow {
  std::string_view Section;
  // The key; with a Count, the keys are Key0 .. Key<Count - 1>.
  std::string_view Key;
  int Count = 0;
  // Counted rows with the same Group > 0, one after the other, are written index by index
  // (Color0, Width0, Color1, Width1 ...).
  int Group = 0;
  TSettingType Type = TSettingType::Integer;
  TSettingRef Field;
  TSettingCheck Check = TSettingCheck::None;
  double Min = 0.0;
  double Max = 0.0;
  // The dialog: its control, on page Page (0 .. 5), named ControlName (with the index
  // appended when the row has a Count); on the Detailed page, Line is its line there and
  // Caption the label before it (empty: beside the control of the line before).
  TSetupControl Control = TSetupControl::None;
  int Page = -1;
  std::string_view ControlName = {};
  int Line = -1;
  std::string_view Caption = {};
  // The items of a List whose items do not depend on the machine.
  std::span<const char* const> Items = {};

  // The number of keys the row stands for.
  constexpr int Keys() const { return Count > 0 ? Count : 1; }
};

// The rows, in the order a new file receives its keys.
std::span<const TSettingRow> SettingRows();

// The key of index AIndex of ARow ("Color3", or the plain key).
QString SettingKey(const TSettingRow& ARow, int AIndex);
// The name of the control of index AIndex ("CbColor3", or the plain name).
QString SettingControlName(const TSettingRow& ARow, int AIndex);

// Applies ARow's check to index AIndex of ASetup; AMonitorCount for MonitorIndex.
void SettingCheck(const TSettingRow& ARow, TSetup& ASetup, int AIndex, int AMonitorCount);
