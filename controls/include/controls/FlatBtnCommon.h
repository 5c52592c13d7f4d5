// The command vocabulary of the toolbar and popup buttons, and the stamp a button carries.
//
// A stamp says what a button shows right now; a click reports it (the button passes itself
// as sender and the receiver reads its stamp). The builders also compare stamps to skip
// redrawing a button that already shows the requested value.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "model/StockPen.h"
#include "model/YnkTypes.h"

// The 33 commands, in this order (ordinals are stable: fcNone is 32).
enum TTagCommand : uint8_t {
  fcStock,
  fcPref,  // collapses the toolbar to its short row (not "preferences")
  fcNext,  // expands the toolbar to its full row (not "next")
  fcColor,
  fcWidth,
  fcDash,
  fcKind,
  fcOpen,
  fcSave,
  fcUNDO,
  fcREDO,
  fcErase,
  fcZoom0,
  fcZoom1,
  fcMove,
  fcWBrd,
  fcSel0,
  fcSel1,
  fcMView,
  fcRot0,
  fcRot1,
  fcAbout,
  fcSetup,
  fcPlay0,
  fcPlay1,
  fcMenu,
  fcClose,
  fcErAll,
  fcCenter,
  fcPoint0,
  fcPoint1,
  fcPICT,
  fcNone,
};
inline constexpr int TagCommandCount = 33;
// Commands that can be registered: fcStock .. fcPICT.
inline constexpr int RegisteredCommandCount = 32;
static_assert(fcNone == TagCommandCount - 1);

// Popup caption ("" for none), popup icon (60x60 picture name, "" for none) and toolbar
// picture base name ("" where the command shows a preview or nothing). The four pen
// commands (fcColor .. fcKind) are drawn by their builders instead.
struct TTagCommandInfo {
  const char* Caption;
  const char* Icon;
  const char* WebBase;
};
inline constexpr std::array<TTagCommandInfo, TagCommandCount> TagCommandInfos{{
    {"Pens", "MTPENS", "MTPENS30"},
    {"Pref", "MTPREF", "MTPREF30"},
    {"Next", "MTNEXT", "MTNEXT30"},
    {"", "", ""},  // fcColor
    {"", "", ""},  // fcWidth
    {"", "", ""},  // fcDash
    {"", "", ""},  // fcKind
    {"Open", "MTOPEN", "MTOPEN30"},
    {"Save", "MTSAVE", "MTSAVE30"},
    {"Undo", "MTUNDO", "MTUNDO30"},
    {"Redo", "MTREDO", "MTREDO30"},
    {"Eraser", "MTERASER", "MTERASER30"},
    {"Zoom In", "MTZOOM0", "MTZOOM030"},
    {"Zoom Out", "MTZOOM1", "MTZOOM130"},
    {"Move", "MTMOVE", "MTMOVE30"},
    {"WhiteBrd", "MTWBRD", "MTWBRD30"},
    {"Select", "MTSELECT", "MTSELECT30"},
    {"Lasso", "MTLASSO", "MTLASSO30"},
    {"Sub View", "MTSUB", "MTSUB30"},
    {"Rot Right", "MTROT0", "MTROT030"},
    {"Rot Left", "MTROT1", "MTROT130"},
    {"About", "MTABOUT", "MTABOUT30"},
    {"Setup", "MTSETUP", "MTSETUP30"},
    {"Play", "MTPLAY", "MTPLAY30"},
    {"", "MTTEMP", "MTTEMP30"},  // fcPlay1
    {"Menu", "MTMENU", "MTMENU30"},
    {"Close App", "MTCLOSE", "MTCLOSE30"},
    {"Erase All", "MTERASEALL", "MTERASEALL30"},
    {"Center", "MTCENTER", "MTCENTER30"},
    {"Pointer", "MTPOINTER0", "MTPOINTER030"},
    {"Pointer", "MTPOINTER1", "MTPOINTER130"},
    {"Image", "MTPICT", "MTPICT30"},
    {"", "", ""},  // fcNone
}};

inline QString TagCommandCaption(TTagCommand ATag) {
  return QString::fromLatin1(TagCommandInfos[ATag].Caption);
}
inline QString TagCommandIcon(TTagCommand ATag) {
  return QString::fromLatin1(TagCommandInfos[ATag].Icon);
}
inline QString TagCommandWebBase(TTagCommand ATag) {
  return QString::fromLatin1(TagCommandInfos[ATag].WebBase);
}

// ---- Stamps ----

struct TStampColor {  // a colour choice
  TAlphaColor Color = 0;
  friend constexpr bool operator==(const TStampColor&, const TStampColor&) = default;
};
struct TStampWidth {  // a width choice; compared exactly
  float Width = 0.0f;
  friend constexpr bool operator==(const TStampWidth&, const TStampWidth&) = default;
};
struct TStampDash {  // a dash choice
  TStrokeDash Dash = TStrokeDash::Solid;
  friend constexpr bool operator==(const TStampDash&, const TStampDash&) = default;
};
struct TStampKind {  // a tool-kind choice (flat or toolbar)
  TYnkType Kind = YnkNone;
  friend constexpr bool operator==(const TStampKind&, const TStampKind&) = default;
};
struct TStampStock {  // a stocked-pen choice; the pen too, so an edited pen is redrawn
  int32_t Index = 0;
  TStockPen Pen;
  friend constexpr bool operator==(const TStampStock&, const TStampStock&) = default;
};
struct TStampCommand {  // a command (flat or toolbar)
  TTagCommand Command = fcNone;
  friend constexpr bool operator==(const TStampCommand&, const TStampCommand&) = default;
};

// What a button shows; std::monostate for a button no builder has touched yet (it matches
// no request, so the first build always draws).
using TBtnStamp = std::variant<std::monostate, TStampColor, TStampWidth, TStampDash, TStampKind,
                               TStampStock, TStampCommand>;

// Readers for the receivers of a click: the value when the stamp is of that sort.
inline std::optional<TAlphaColor> StampColor(const TBtnStamp& S) {
  if (const auto* p = std::get_if<TStampColor>(&S)) return p->Color;
  return std::nullopt;
}
inline std::optional<float> StampWidth(const TBtnStamp& S) {
  if (const auto* p = std::get_if<TStampWidth>(&S)) return p->Width;
  return std::nullopt;
}
inline std::optional<TStrokeDash> StampDash(const TBtnStamp& S) {
  if (const auto* p = std::get_if<TStampDash>(&S)) return p->Dash;
  return std::nullopt;
}
inline std::optional<TYnkType> StampKind(const TBtnStamp& S) {
  if (const auto* p = std::get_if<TStampKind>(&S)) return p->Kind;
  return std::nullopt;
}
inline std::optional<int32_t> StampStock(const TBtnStamp& S) {
  if (const auto* p = std::get_if<TStampStock>(&S)) return p->Index;
  return std::nullopt;
}
inline std::optional<TTagCommand> StampCommand(const TBtnStamp& S) {
  if (const auto* p = std::get_if<TStampCommand>(&S)) return p->Command;
  return std::nullopt;
}
