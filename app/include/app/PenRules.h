// What a choice in the pen popups, and the eraser and laser-pointer toggles, do to the
// current pen. Plain functions of their arguments, among them the settings whose pen values
// they read (StockedPens[0], DefaultPenWidth, DefaultMarkerWidth, EraserPen, PointerColor);
// they change nothing themselves, so the caller applies the result and refreshes its buttons.
//
// Colour, width and dash choices made while a tool that draws nothing is active (eraser,
// selection, view move; for colour also not a laser pointer) start from stocked pen 0.
// A drawing kind never comes out of a choice with width 0 (the width the laser pointers
// carry): it gets the default width of its side instead.
#pragma once

#include "model/YnkTypes.h"
#include "settings/Settings.h"

// The chosen colour becomes the pen's colour. RainbowColor makes a rainbow pen or marker
// (solid); any other colour makes a rainbow kind plain again. Laser pointer 1 becomes
// laser pointer 0 (the pointer shows the chosen colour as it is).
TStockPen ColorChosen(const TStockPen& ACur, TAlphaColor AColor, const TSetup& ASetup);

// The chosen width; exactly 0 becomes 3.
TStockPen WidthChosen(const TStockPen& ACur, float AWidth, const TSetup& ASetup);

// The chosen dash; rainbow kinds stay solid.
TStockPen DashChosen(const TStockPen& ACur, TStrokeDash ADash, const TSetup& ASetup);

// The chosen kind. A rainbow pen stays rainbow when the plain pen or marker is chosen, and
// takes stocked pen 0's colour when it leaves the rainbow kinds. Crossing between pens and
// markers sets the side's default width; within a side the width stays. The dash stays.
TStockPen KindChosen(const TStockPen& ACur, TYnkType AKind, const TSetup& ASetup);

// A stocked-pen index as the popup may report it, brought into 0 .. StockedPenCount - 1.
int StockIndexClamp(int AIndex);

// The pen after a toggle, and the pen a later toggle returns to.
struct TToggleResult {
  TStockPen pen;
  TStockPen rvErase;
  friend constexpr bool operator==(const TToggleResult&, const TToggleResult&) = default;
};

// Eraser on and off: with the eraser's kind active the saved pen returns (and stays saved);
// otherwise the current pen is saved and EraserPen becomes current.
TToggleResult EraseToggle(const TStockPen& ACur, const TStockPen& ARvErase, const TSetup& ASetup);

// Laser pointer APointerKind (YnkPointer0 or YnkPointer1) on and off: with that pointer
// active the saved pen returns; otherwise the current pen is saved and the pointer (in
// PointerColor, width 0, solid) becomes current. The eraser and both pointers share the
// saved pen, so a pointer switched on over the eraser returns to the eraser.
TToggleResult PointerToggle(const TStockPen& ACur, const TStockPen& ARvErase, TYnkType APointerKind,
                            const TSetup& ASetup);
