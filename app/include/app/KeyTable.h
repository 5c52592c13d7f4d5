// The program's keys as data. One row per key combination, tested in the table's order; the
// window's key handling (TFrmMain::FormKeyDown), the key sheet, the tooltips of the toolbar and
// the popup, and the README's key table are all made from this table and KeyToolTable.
//
// Keys act in the drawing modes, where the overlay has the keyboard. A row matches a key
// event when its key is the event's own key (or, for HeldCounts rows, is held anywhere now)
// and Ctrl and Shift are as the row asks at the time of the event. The first row that
// matches acts; the rest are ignored. Tap rows (E and W) act at the key's release, and only
// when no pointer press came while the key was down: held during a press they keep choosing a
// tool for that stroke (KeyToolTable).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/FlatBtnCommon.h"
#include "platform/Keys.h"

class QKeyEvent;
struct TSetup;

// What a row asks of a modifier.
enum class TKeyMod : uint8_t { Any, Held, Up };

enum class TKeyAction : uint8_t {
  Command,  // CommandExecute with the row's command
  Stock,    // StockPenSelect with the row's index
  Copy,     // CopyToClipboard
  Sheet,    // the key sheet
};

struct TKeyRow {
  uint16_t Key;  // virtual-key code (platform/Keys.h); 0 when QtKey names the key
  int QtKey;     // the Qt key of a typed character ('+', '?') of the main keyboard; 0 with Key
  TKeyMod Ctrl;
  TKeyMod Shift;
  bool HeldCounts;  // the key also counts while held now, not only as the event's own key
  bool Tap;         // acts at release, unless a pointer press came while it was held
  TKeyAction Action;
  TTagCommand Command;  // for TKeyAction::Command
  int StockIndex;       // for TKeyAction::Stock
  const char* Label;    // as people read it: "Ctrl+Shift+Z"
};

namespace keyrow {
constexpr TKeyRow Chord(uint16_t AKey, TKeyMod AShift, TTagCommand ACmd, const char* ALabel) {
  return {AKey, 0, TKeyMod::Held, AShift, false, false, TKeyAction::Command, ACmd, -1, ALabel};
}
constexpr TKeyRow Stock(int ADigit, int AIndex, const char* ALabel) {
  return {KeyDigit(ADigit),  0,      TKeyMod::Any, TKeyMod::Any, true, false,
          TKeyAction::Stock, fcNone, AIndex,       ALabel};
}
constexpr TKeyRow Held(uint16_t AKey, TTagCommand ACmd, const char* ALabel) {
  return {AKey, 0, TKeyMod::Any, TKeyMod::Any, true, false, TKeyAction::Command, ACmd, -1, ALabel};
}
constexpr TKeyRow Typed(int AQtKey, TTagCommand ACmd, const char* ALabel) {
  return {0,    AQtKey, TKeyMod::Any, TKeyMod::Any, false, false, TKeyAction::Command,
          ACmd, -1,     ALabel};
}
constexpr TKeyRow Tap(char ALetter, TTagCommand ACmd, const char* ALabel) {
  return {KeyLetter(ALetter),  0,    TKeyMod::Up, TKeyMod::Any, false, true,
          TKeyAction::Command, ACmd, -1,          ALabel};
}
}  // namespace keyrow

// Qt::Key values, spelled out so that this header needs no Qt namespace header.
inline constexpr int QtKeyPlus = 0x2b;
inline constexpr int QtKeyMinus = 0x2d;
inline constexpr int QtKeyEqual = 0x3d;
inline constexpr int QtKeyQuestion = 0x3f;

// Ctrl combinations come first: Ctrl+0 is the fit, not stocked pen 10. The digits and keypad
// keys follow in their own order and keep counting while held; Ctrl with another digit still
// selects its pen. '=' is the key that carries '+' on layouts where '+' needs Shift.
inline constexpr std::array<TKeyRow, 27> KeyTable{{
    keyrow::Chord(KeyLetter('Z'), TKeyMod::Held, fcREDO, "Ctrl+Shift+Z"),
    keyrow::Chord(KeyLetter('Z'), TKeyMod::Up, fcUNDO, "Ctrl+Z"),
    keyrow::Chord(KeyLetter('Y'), TKeyMod::Any, fcREDO, "Ctrl+Y"),
    keyrow::Chord(KeyLetter('S'), TKeyMod::Any, fcSave, "Ctrl+S"),
    {KeyLetter('C'), 0, TKeyMod::Held, TKeyMod::Any, false, false, TKeyAction::Copy, fcNone, -1,
     "Ctrl+C"},
    keyrow::Chord(KeyDigit(0), TKeyMod::Any, fcCenter, "Ctrl+0"),
    keyrow::Stock(1, 0, "1"),
    keyrow::Stock(2, 1, "2"),
    keyrow::Stock(3, 2, "3"),
    keyrow::Stock(4, 3, "4"),
    keyrow::Stock(5, 4, "5"),
    keyrow::Stock(6, 5, "6"),
    keyrow::Stock(7, 6, "7"),
    keyrow::Stock(8, 7, "8"),
    keyrow::Stock(9, 8, "9"),
    keyrow::Stock(0, 9, "0"),
    keyrow::Held(KeyNumAdd, fcZoom0, "Keypad +"),
    keyrow::Held(KeyNumSubtract, fcZoom1, "Keypad -"),
    keyrow::Held(KeyNumMultiply, fcCenter, "Keypad *"),
    keyrow::Held(KeyNumDivide, fcErAll, "Keypad /"),
    {KeyDelete, 0, TKeyMod::Up, TKeyMod::Any, false, false, TKeyAction::Command, fcErAll, -1,
     "Delete"},
    keyrow::Typed(QtKeyPlus, fcZoom0, "+"),
    keyrow::Typed(QtKeyEqual, fcZoom0, "="),
    keyrow::Typed(QtKeyMinus, fcZoom1, "-"),
    {0, QtKeyQuestion, TKeyMod::Up, TKeyMod::Any, false, false, TKeyAction::Sheet, fcNone, -1, "?"},
    keyrow::Tap('E', fcErase, "E"),
    keyrow::Tap('W', fcWBrd, "W"),
}};

// A key event as the table reads it.
struct TKeyStroke {
  TVirtualKeys Keys;    // the event's own key (KeyEventKeys)
  int QtKey = 0;        // the event's Qt key
  bool Keypad = false;  // the key is the numeric keypad's
  bool Ctrl = false;    // held at the time of the event
  bool Shift = false;
};

// The key of a Qt key event (KeyEventKeys, its Qt key and modifiers).
TKeyStroke KeyEventStroke(const QKeyEvent& AEvent);

// The first row AStroke matches; AHeld answers whether a key is held now. Null when none.
const TKeyRow* KeyRowMatch(const TKeyStroke& AStroke, const std::function<bool(uint16_t)>& AHeld);

// ---- What people read ----

// The name of a command, from its CommandTable row ("Undo"); empty for a command without one.
QString CommandName(TTagCommand ACmd);
// The keys of the rows that run ACmd, in table order: "Ctrl+Shift+Z, Ctrl+Y"; empty when none.
QString CommandKeys(TTagCommand ACmd);
// A tooltip: "<name> (<keys>)", or the name alone when AKeys is empty.
QString KeyTooltip(const QString& AName, const QString& AKeys);
// CommandTooltip = KeyTooltip(CommandName, CommandKeys).
QString CommandTooltip(TTagCommand ACmd);
// The key of stocked pen AIndex (0..9): "1" .. "9", "0".
QString StockKey(int AIndex);

struct TKeySheetLine {
  QString Keys;
  QString Action;
};
struct TKeySheetSection {
  QString Title;
  std::vector<TKeySheetLine> Lines;
};
// Every key and pointer gesture: the key table grouped by action, the keys held while
// pressing the pointer, the mode key as ASetup sets it, and the pointer itself.
std::vector<TKeySheetSection> KeySheetSections(const TSetup& ASetup);
// The same as Markdown tables under "#### <title>" lines, for the README.
QString KeySheetMarkdown(const TSetup& ASetup);
