// Builders that give the generic buttons their meaning: a flat button becomes one choice of
// a popup (colour, width, dash, kind, stocked pen) or a command button; a toolbar button
// becomes a command button or a live preview of the current pen.
//
// Every builder stamps the button with what it now shows (see TBtnStamp). A choice builder
// that finds the button already stamped with the requested value only updates Down (and
// repaints when Down changed). The choice builders leave OnExecute alone; the caller sets it.
// Flat-button icons are drawn 60x60 in white: only their alpha matters.
// Missing popup icons keep the previous icon; a missing toolbar picture raises EYnkError.
#pragma once

#include <QString>

#include "controls/FlatBtn.h"
#include "controls/FlatBtnCommon.h"
#include "controls/WebBtn.h"
#include "model/StockPen.h"
#include "model/YnkTypes.h"

struct TFlatBtnMng;

// Size of the icons the builders draw.
inline constexpr int FlatIconSize = 60;

// The colour a button shows for a pen of that kind and colour: RainbowColor for the rainbow
// kinds; AColor for drawing kinds and laser pointer 0; its complement for laser pointer 1;
// AStock0Color, the colour of stocked pen 0, for every other kind (eraser, selection, view).
TAlphaColor KindDisplayColor(TYnkType AYnkType, TAlphaColor AColor, TAlphaColor AStock0Color);
// Base name of a kind's picture (popup icon; the toolbar appends "30").
QString KindResName(TYnkType AYnkType);
// "Pen", "Marker" or "Pointer".
QString KindCaption(TYnkType AYnkType);
// "#Rainbow" for RainbowColor, else "#RRGGBB" (upper case, alpha dropped).
void SetColorCaption(TFlatBtn* AFlatBtn, TAlphaColor AColor);
QString ColorCaption(TAlphaColor AColor);
// The caption of a width choice: the width rounded half to even, as a plain integer (the
// same text in every locale).
QString WidthCaption(float AWidth);

void SetColorButton(TFlatBtn* AFlatBtn, TAlphaColor AColor, bool ADown);
void SetWidthButton(TFlatBtn* AFlatBtn, float AWidth, bool ADown);
void SetDashButton(TFlatBtn* AFlatBtn, TStrokeDash ADash, bool ADown);
void SetKindButton(TFlatBtn* AFlatBtn, TYnkType AYnkType, bool ADown);
// The stamp holds the index and the pen, so a stocked pen edited since the cell was drawn is
// drawn again; the receiver reads the index. AStock0Color as for KindDisplayColor.
void SetStockButton(TFlatBtn* AFlatBtn, int AIndex, const TStockPen& APen, bool ADown,
                    TAlphaColor AStock0Color);
void SetKindWebButton(TYnk3WebBtn* AWebBtn, TYnkType AYnkType);

// Makes a flat button a command button with face AColor (fcClose: red); APen supplies the
// value of the four pen commands. ARegister is the registry the button joins, or null for
// none. fcNone gives a blank, disabled cell. Always redraws; stamps the command and sets
// OnExecute.
void SetCommandButton(TFlatBtn* AFlatBtn, TTagCommand ATag, const TStockPen& APen,
                      TAlphaColor AColor, TFlatBtn::TExecuteEvent AClickEvent,
                      TFlatBtnMng* ARegister);
// Makes a toolbar button a command button, registered in ARegister (except fcNone, which
// clears the image and disables the button). Only commands with toolbar pictures may be used.
void SetCommandWebButton(TYnk3WebBtn* AWebBtn, TTagCommand ATag, const TStockPen& APen,
                         TYnk3WebBtn::TClickEvent AClickEvent, TFlatBtnMng& ARegister);
