// The user's preferences: process-wide values with built-in defaults, their validation, and
// their file "Setup.ini" in $XDG_CONFIG_HOME/Mirelta/<program name>/.
//
// Contract:
// - At program start (static initialisation) every value holds its built-in default.
// - LoadSetup reads every stored key with the value's current content as its default, so a
//   missing file, a missing key or an unparseable value keeps what is there; it then calls
//   CheckSetup. Loading never raises and never writes: an unreadable, oversized or garbled
//   file simply yields no values.
// - CheckSetup brings every value into its valid range (never raises).
// - SaveSetup writes every stored key, keeping the rest of an existing file (comments,
//   unknown keys, order) as it was. The write is atomic; when the system refuses it,
//   EYnkError is raised naming the file, the previous file stays intact and the values in
//   memory are not touched.
// Everything runs on the GUI thread; nothing here is thread-safe.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "model/YnkTypes.h"

class TIniFile;

// One stocked pen (and the eraser pen).
struct TStockPen {
  TYnkType YnkType = YnkPen;
  TAlphaColor YnkColor = 0;
  float YnkWidth = 0.0f;
  TStrokeDash YnkDash = TStrokeDash::Solid;
  friend constexpr bool operator==(const TStockPen&, const TStockPen&) = default;
};

inline constexpr int StockedPenCount = 10;
inline constexpr int PenColorCount = 9;  // index 8 is RainbowColor, not stored
inline constexpr int PenWidthCount = 8;
inline constexpr int ShowKindCount = 9;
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
inline constexpr TShowKinds DefShowKinds{true, true, true, true, true, true, true, false, true};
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
inline constexpr int32_t DefCaptureMonitor = 0;
inline constexpr int32_t DefModeKey = 1;  // ESC
inline constexpr bool DefRecRect = false;

// ---- The values (IsSmoothing, setting Pen/Smoothing, is declared in model/YnkTypes.h) ----

extern TStockedPens StockedPens;   // StockedPen/Type0..9, Color0..9, Width0..9, Dash0..9
extern TStockPen EraserPen;        // not stored; its width follows EraserThickness
extern TPenColors PenColors;       // Pen/Color0..7; index 8 is always RainbowColor
extern TPenWidths PenWidths;       // Pen/Width0..7, 1 .. 60
extern TShowKinds ShowKinds;       // Pen/ShowKind0..8; 0 and 8 are always on
extern float DefaultPenWidth;      // not stored
extern float DefaultMarkerWidth;   // not stored
extern TAlphaColor WbrdBackColor;  // Whiteboard/BackColor
extern TAlphaColor WbrdLineColor;  // Whiteboard/LineColor
extern int32_t WbrdHInterval;      // Whiteboard/HInterval, 0 .. 100
extern int32_t WbrdVInterval;      // Whiteboard/VInterval, 0 .. 100
extern float EraserThickness;      // Eraser/Thickness, 1 .. 100
extern TAlphaColor PointerColor;   // Pointer/Color
extern int32_t ToolbarPosition;    // Desktop/ToolbarPosition: 0 LT, 1 RT, 2 LB, 3 RB
extern bool ToolbarMargin;         // Desktop/ToolbarMargin
extern float ToolbarMarginH;       // Desktop/ToolbarMarginH
extern int32_t CaptureMonitor;     // Desktop/CaptureMonitor, index into MonitorRects()
extern int32_t ModeKey;            // Desktop/ModeKey, index into ModeKeyCodes
extern bool RecRect;               // Desktop/RecRect

// Sets every value (IsSmoothing included) to its built-in default.
void SetupDefaults();

// ---- Kinds of stocked pens as stored in the file (also the setup dialog's kind lists) ----

inline constexpr int KindIndexCount = 19;
inline constexpr std::array<TYnkType, KindIndexCount> KindIndexTable{
    YnkPen,         YnkSArPen,      YnkBArPen,     YnkLinePen,    YnkRectPen,
    YnkOvalPen,     YnkBrushPen,    YnkOrderPen,   YnkRbPen,      YnkMarker,
    YnkSArMarker,   YnkBArMarker,   YnkLineMarker, YnkRectMarker, YnkOvalMarker,
    YnkBrushMarker, YnkOrderMarker, YnkRbMarker,   YnkPointer0};

// The position of AKind among entries 0..17; any other kind (YnkPointer0 included) gives 18.
int KindToIndex(TYnkType AKind);
// Negative gives YnkPen, 18 or more gives YnkPointer0, else the table entry.
TYnkType IndexToKind(int AIndex);

// ---- The mode key (Desktop/ModeKey): virtual-key codes and the captions of its list ----

inline constexpr std::array<uint16_t, ModeKeyCount> ModeKeyCodes{255, 27,  112, 113, 114, 115, 116,
                                                                 117, 118, 119, 120, 121, 122, 123};
inline constexpr std::array<const char*, ModeKeyCount> ModeKeyCaptions{
    "None", "ESC", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

// ---- The file ----

// $XDG_CONFIG_HOME/Mirelta/<program file name>/ with a final '/'. The program file name is
// the base name of the running executable, "ynkora-desktop" when there is none.
QString SetupFolder();
// SetupFolder() + "Setup.ini".
QString SetupFileName();

// Files larger than this are treated as broken: nothing is read from them, and the next
// save replaces them with a new file.
inline constexpr qint64 SetupFileMaxSize = qint64{1024} * 1024;

// Reads SetupFileName() (or AFileName), then CheckSetup(). Never raises. EraserPen is not
// touched: the caller copies EraserThickness into EraserPen.YnkWidth afterwards.
void LoadSetup();
void LoadSetup(const QString& AFileName);
// Validates every value; the capture monitor against MonitorCount() (enumerated first when
// the list is empty) or against AMonitorCount.
void CheckSetup();
void CheckSetup(int AMonitorCount);
// Writes every stored key to SetupFileName() (or AFileName). Raises EYnkError naming the
// file when the folder cannot be created, an existing file cannot be read, or the write fails.
void SaveSetup();
void SaveSetup(const QString& AFileName);

// A colour from ASection/AKey: hex digits AARRGGBB without prefix; a missing, empty or
// unparseable value gives ACurrent.
TAlphaColor ReadColorValue(const TIniFile& AIni, const QString& ASection, const QString& AKey,
                           TAlphaColor ACurrent);
// Writes AColor as exactly eight upper-case hex digits.
void WriteColorValue(TIniFile& AIni, const QString& ASection, const QString& AKey,
                     TAlphaColor AColor);
