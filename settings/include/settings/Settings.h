// The user's preferences as one value, TSetup: its built-in defaults, its validation, and its
// file "Setup.ini" in $XDG_CONFIG_HOME/Mirelta/<program name>/.
//
// Contract:
// - TSetup{} holds every built-in default. The program keeps one current TSetup (the main
//   window's) and hands it by const reference to what reads it; nothing here is global.
// - LoadSetup reads every stored key with the value's current content as its default, so a
//   missing file, a missing key or an unparseable value keeps what is there; it then runs
//   CheckSetup. Loading never raises and never changes the file's text. A file it cannot read
//   (over SetupFileMaxSize, not a regular file, refused by the system) is renamed aside
//   ("Setup.ini.too-large-<time>", "Setup.ini.unreadable-<time>") so that no later save
//   replaces it; the load's report says so, for the caller to tell the user. It also removes
//   the temporaries a save cut short left beside the file ("Setup.ini.XXXXXX").
// - CheckSetup brings every value into its valid range (never raises).
// - SaveSetup writes every stored key, keeping the rest of an existing file (comments,
//   unknown keys, order) as it was. The write is atomic; when the system refuses it, when the
//   existing file cannot be read, or when the new text would be too large to be read again,
//   EYnkError is raised naming the file and the previous file stays intact.
// Everything runs on the GUI thread; nothing here is thread-safe.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "model/KindTable.h"
#include "model/StockPen.h"
#include "model/YnkTypes.h"
#include "platform/Keys.h"

class TIniFile;

inline constexpr int StockedPenCount = 10;
inline constexpr int PenColorCount = 9;  // index 8 is RainbowColor, not stored
inline constexpr int PenWidthCount = 8;
// The kind popup's columns (KindTable.h), each with its Pen/ShowKind switch.
inline constexpr int ShowKindCount = KindPopupColumnCount;
inline constexpr int ModeKeyCount = 14;

using TStockedPens = std::array<TStockPen, StockedPenCount>;
using TPenColors = std::array<TAlphaColor, PenColorCount>;
using TPenWidths = std::array<float, PenWidthCount>;
using TShowKinds = std::array<bool, ShowKindCount>;

// ---- Built-in defaults ----

inline constexpr TStockedPens DefStockedPens{{
    {YnkPen, 0xFF121212, 3.0f, TStrokeDash::Solid},
    {YnkPen, 0xFFFF2D11, 3.0f, TStrokeDash::Solid},
    {YnkPen, 0xFF0051A1, 3.0f, TStrokeDash::Solid},
    {YnkPen, 0xFFFF889F, 3.0f, TStrokeDash::Solid},
    {YnkMarker, 0xFF0098E4, 25.0f, TStrokeDash::Solid},
    {YnkMarker, 0xFF00A976, 25.0f, TStrokeDash::Solid},
    {YnkMarker, 0xFFFFE97B, 25.0f, TStrokeDash::Solid},
    {YnkMarker, 0xFFFF889F, 25.0f, TStrokeDash::Solid},
    {YnkSArMarker, 0xFF0051A1, 10.0f, TStrokeDash::Solid},
    {YnkSArMarker, 0xFFFF2D11, 10.0f, TStrokeDash::Solid},
}};
inline constexpr TStockPen DefEraserPen{YnkEraser, 0xFFFF0000, 20.0f, TStrokeDash::Solid};
inline constexpr TPenColors DefPenColors{0xFF121212, 0xFF0051A1, 0xFF0098E4,
                                         0xFF00A976, 0xFFFFE97B, 0xFFFF889F,
                                         0xFFFF2D11, 0xFF8D5844, RainbowColor};
inline constexpr TPenWidths DefPenWidths{1, 3, 5, 10, 20, 25, 30, 40};
// Every column on but the hidden ones (the order kinds).
inline constexpr TShowKinds DefShowKinds = [] {
  TShowKinds shown{};
  for (int k = 0; k < ShowKindCount; ++k)
    shown[static_cast<size_t>(k)] = KindPopupSwitch(k) != TPopupSwitch::Hidden;
  return shown;
}();
inline constexpr bool DefIsSmoothing = false;
inline constexpr float DefDefaultPenWidth = 3.0f;
inline constexpr float DefDefaultMarkerWidth = 25.0f;
inline constexpr TAlphaColor DefWbrdBackColor = 0xFFFFFFFF;
inline constexpr TAlphaColor DefWbrdLineColor = 0xFFF8F8F8;
inline constexpr int32_t DefWbrdHInterval = 40;
inline constexpr int32_t DefWbrdVInterval = 40;
inline constexpr float DefEraserThickness = 20.0f;
inline constexpr TAlphaColor DefPointerColor = 0xFFFF2D11;
inline constexpr int32_t DefToolbarPosition = 1;  // right top
inline constexpr bool DefToolbarMargin = false;
inline constexpr float DefToolbarMarginH = 21.0f;
// The largest ToolbarMarginH kept: beyond any monitor's height (the window keeps the row on
// its monitor), and exact as an int.
inline constexpr float ToolbarMarginHMax = 16384.0f;
inline constexpr int32_t ToolbarPositionCount = 4;
// The corners of ToolbarPosition as the setup dialog lists them.
inline constexpr std::array<const char*, ToolbarPositionCount> ToolbarPositionCaptions{
    "Left Top", "Right Top", "Left Bottom", "Right Bottom"};
inline constexpr int32_t DefCaptureMonitor = 0;
inline constexpr int32_t DefModeKey = 1;  // ESC
inline constexpr bool DefRecRect = false;

// ---- The settings ----

struct TSetup {
  TStockedPens StockedPens = DefStockedPens;  // StockedPen/Type0..9, Color0..9, Width0..9, Dash0..9
  TStockPen EraserPen = DefEraserPen;         // not stored; its width follows EraserThickness
  TPenColors PenColors = DefPenColors;        // Pen/Color0..7; index 8 is always RainbowColor
  TPenWidths PenWidths = DefPenWidths;        // Pen/Width0..7, 1 .. 60
  TShowKinds ShowKinds = DefShowKinds;        // Pen/ShowKind0..8; 0 and 8 (Always) stay on
  bool IsSmoothing = DefIsSmoothing;          // Pen/Smoothing
  float DefaultPenWidth = DefDefaultPenWidth;        // not stored
  float DefaultMarkerWidth = DefDefaultMarkerWidth;  // not stored
  TAlphaColor WbrdBackColor = DefWbrdBackColor;      // Whiteboard/BackColor
  TAlphaColor WbrdLineColor = DefWbrdLineColor;      // Whiteboard/LineColor
  int32_t WbrdHInterval = DefWbrdHInterval;          // Whiteboard/HInterval, 0 .. 100
  int32_t WbrdVInterval = DefWbrdVInterval;          // Whiteboard/VInterval, 0 .. 100
  float EraserThickness = DefEraserThickness;        // Eraser/Thickness, 1 .. 100
  TAlphaColor PointerColor = DefPointerColor;        // Pointer/Color
  int32_t ToolbarPosition = DefToolbarPosition;  // Desktop/ToolbarPosition: 0 LT, 1 RT, 2 LB, 3 RB
  bool ToolbarMargin = DefToolbarMargin;         // Desktop/ToolbarMargin
  float ToolbarMarginH = DefToolbarMarginH;      // Desktop/ToolbarMarginH
  int32_t CaptureMonitor = DefCaptureMonitor;  // Desktop/CaptureMonitor, index into MonitorRects()
  int32_t ModeKey = DefModeKey;                // Desktop/ModeKey, index into ModeKeyCodes
  int32_t ModeShortcut = 0;   // Desktop/ModeShortcut, a global shortcut; 0 none (ModeShortcut*)
  bool RecRect = DefRecRect;  // Desktop/RecRect
  friend constexpr bool operator==(const TSetup&, const TSetup&) = default;
};

// Every built-in default, for a reader that has no settings of its own to read.
inline constexpr TSetup DefSetup{};

// ---- Kinds of stocked pens as stored in the file (also the setup dialog's kind lists) ----
// KindIndexTable and KindIndexCount come from the kind table (model/KindTable.h).

// The position of AKind in KindIndexTable; any other kind gives KindIndexFallback's (18, the
// first laser pointer's).
int KindToIndex(TYnkType AKind);
// Negative gives the first entry (YnkPen), beyond the table KindIndexFallback (YnkPointer0),
// else the table entry.
TYnkType IndexToKind(int AIndex);

// ---- The mode key (Desktop/ModeKey): virtual-key codes and the captions of its list ----

inline constexpr std::array<uint16_t, ModeKeyCount> ModeKeyCodes{
    KeyNone,        KeyEscape,       KeyFunction(1),  KeyFunction(2), KeyFunction(3),
    KeyFunction(4), KeyFunction(5),  KeyFunction(6),  KeyFunction(7), KeyFunction(8),
    KeyFunction(9), KeyFunction(10), KeyFunction(11), KeyFunction(12)};
inline constexpr std::array<const char*, ModeKeyCount> ModeKeyCaptions{
    "None", "ESC", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

// ---- The global shortcut (Desktop/ModeShortcut) ----
// A Qt key combination (QKeyCombination::toCombined()): one key other than a modifier, with
// modifiers; 0 for none. When set it toggles the mode instead of the mode key. Stored as
// QKeySequence's portable text ("Ctrl+Alt+M"), empty for none. The program holds it alone,
// so it must not be a key that is typed (ModeShortcutMayBeHeld).

// The combination of AText; 0 for empty or unusable text, for more than one combination, and
// for one that may not be held.
int32_t ModeShortcutFromText(const QString& AText);
// The stored text of AShortcut; empty for 0.
QString ModeShortcutText(int32_t AShortcut);
// True when AShortcut is 0, or one key other than a modifier, with modifiers, that may be held.
bool ModeShortcutValid(int32_t AShortcut);
// Whether the program may take AShortcut from every other program: it carries Ctrl, Alt or
// Super, or its key is one no program types with (F13 to F24, Pause, Scroll Lock, Menu, the
// volume and media keys). True for 0.
bool ModeShortcutMayBeHeld(int32_t AShortcut);
// Why AShortcut is refused, for the user, naming it; empty when it may be held.
QString ModeShortcutRefusal(int32_t AShortcut);

// ---- The file ----

// $XDG_CONFIG_HOME/Mirelta/<program file name>/ with a final '/'. The program file name is
// the base name of the running executable, "ynkora-desktop" when there is none.
QString SetupFolder();
// SetupFolder() + "Setup.ini".
QString SetupFileName();

// Files larger than this are not read: a real settings file is a few kB. Far above any such
// file, and small enough that reading one costs nothing noticeable.
inline constexpr qint64 SetupFileMaxSize = qint64{16} * 1024 * 1024;

// What a load found, for the user: a file that could not be read, or a mode shortcut it
// names that is not used, has something to say.
struct TSetupLoadReport {
  enum class TFile { Missing, Read, TooLarge, Unreadable };
  TFile File = TFile::Missing;
  // Why an unreadable file could not be read ("it is a folder", the system's words).
  QString Cause;
  // Where a file that could not be read was moved; empty when it could not be moved (it
  // then stays where it is, and SaveSetup refuses to replace it).
  QString KeptAs;
  // Leftover temporaries of cut-short saves that were removed.
  int TemporariesRemoved = 0;
  // Why the file's mode shortcut was read as none (ModeShortcutRefusal); empty when it was not.
  QString ShortcutRefused;
  // A plain message naming the file, what was wrong and where it is now; empty after a
  // normal load.
  QString Message(const QString& AFileName) const;
};

// Reads SetupFileName() (or AFileName) over the built-in defaults, then CheckSetup. Never
// raises. EraserPen is not touched: the caller copies EraserThickness into EraserPen.YnkWidth.
[[nodiscard]] TSetup LoadSetup();
[[nodiscard]] TSetup LoadSetup(const QString& AFileName);
// The same over the values ASetup holds: a missing key or an unparseable value keeps them.
TSetupLoadReport LoadSetup(TSetup& ASetup, const QString& AFileName);
// Removes files named AFileName + "." + six letters or digits (what an atomic save writes
// first) in AFileName's folder: regular files only, and only those untouched for a minute,
// so that a save in progress elsewhere keeps its file. Returns how many went.
int SetupTemporariesRemove(const QString& AFileName);
// Validates every value; the capture monitor against MonitorCount() (enumerated first when
// the list is empty) or against AMonitorCount. Beyond the values' own ranges, so that no
// file can leave the toolbar out of reach: ToolbarPosition is clamped to 0..3, and
// ToolbarMarginH to 0..ToolbarMarginHMax (NaN to 0).
void CheckSetup(TSetup& ASetup);
void CheckSetup(TSetup& ASetup, int AMonitorCount);
// Writes every stored key to SetupFileName() (or AFileName). Raises EYnkError naming the
// file when the folder cannot be created, an existing file cannot be read, or the write fails.
void SaveSetup(const TSetup& ASetup);
void SaveSetup(const TSetup& ASetup, const QString& AFileName);

// A colour from ASection/AKey: hex digits AARRGGBB without prefix; a missing, empty or
// unparseable value gives ACurrent.
TAlphaColor ReadColorValue(const TIniFile& AIni, const QString& ASection, const QString& AKey,
                           TAlphaColor ACurrent);
// Writes AColor as exactly eight upper-case hex digits.
void WriteColorValue(TIniFile& AIni, const QString& ASection, const QString& AKey,
                     TAlphaColor AColor);
