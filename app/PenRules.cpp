/*
 * Computes the pen that results from choosing a colour, width, dash or kind, or from toggling the
 * eraser or a laser pointer. Each rule works on a copy of the current pen and touches no shared
 * state, so the caller must apply the result. When the current kind cannot take the choice, the
 * missing properties come from stocked pen 0.
 */
#include "app/PenRules.h"

#include <algorithm>

namespace {

// The laser pointers carry width 0; a drawing kind reached from one must not keep it, or
// it would stroke hairlines.
TStockPen DrawableWidth(TStockPen APen, const TSetup& ASetup) {
  // The negated comparison also catches negative and NaN widths, which a test for zero would miss.
  if (DrawKinds.Contains(APen.YnkType) && !(APen.YnkWidth > 0.0f))
    APen.YnkWidth =
        MarkerKinds.Contains(APen.YnkType) ? ASetup.DefaultMarkerWidth : ASetup.DefaultPenWidth;
  return APen;
}

}  // namespace

TStockPen ColorChosen(const TStockPen& ACur, TAlphaColor AColor, const TSetup& ASetup) {
  TStockPen r = ACur;
  // Pointers are exempt because they can take a colour and stay pointers.
  if (!DrawKinds.Contains(r.YnkType) && !PointerKinds.Contains(r.YnkType)) {
    r.YnkType = ASetup.StockedPens[0].YnkType;
    r.YnkWidth = ASetup.StockedPens[0].YnkWidth;
    r.YnkDash = ASetup.StockedPens[0].YnkDash;
  }
  r.YnkColor = AColor;
  if (AColor == RainbowColor) {
    // A laser pointer also becomes the rainbow pen here, which is why the width is checked on
    // return.
    r.YnkType = MarkerKinds.Contains(r.YnkType) ? YnkRbMarker : YnkRbPen;
    r.YnkDash = TStrokeDash::Solid;
  } else if (r.YnkType == YnkRbPen) {
    r.YnkType = YnkPen;
  } else if (r.YnkType == YnkRbMarker) {
    r.YnkType = YnkMarker;
  }
  // Pointer 1 shows the complement of its colour; a chosen colour is meant as seen.
  if (r.YnkType == YnkPointer1) r.YnkType = YnkPointer0;
  return DrawableWidth(r, ASetup);
}

TStockPen WidthChosen(const TStockPen& ACur, float AWidth, const TSetup& ASetup) {
  TStockPen r = ACur;
  if (!DrawKinds.Contains(r.YnkType)) {
    r.YnkType = ASetup.StockedPens[0].YnkType;
    r.YnkColor = ASetup.StockedPens[0].YnkColor;
    r.YnkDash = ASetup.StockedPens[0].YnkDash;
  }
  // Zero becomes 3 here, so a pointer's width cannot slip through.
  r.YnkWidth = AWidth == 0.0f ? 3.0f : AWidth;
  return r;
}

TStockPen DashChosen(const TStockPen& ACur, TStrokeDash ADash, const TSetup& ASetup) {
  TStockPen r = ACur;
  if (!DrawKinds.Contains(r.YnkType)) {
    r.YnkType = ASetup.StockedPens[0].YnkType;
    r.YnkColor = ASetup.StockedPens[0].YnkColor;
    r.YnkWidth = ASetup.StockedPens[0].YnkWidth;
  }
  // Rainbow strokes cycle their colours per segment and are always drawn solid.
  r.YnkDash = RainbowKinds.Contains(r.YnkType) ? TStrokeDash::Solid : ADash;
  return DrawableWidth(r, ASetup);
}

TStockPen KindChosen(const TStockPen& ACur, TYnkType AKind, const TSetup& ASetup) {
  TStockPen r = ACur;
  const TYnkType t = ACur.YnkType;
  TYnkType k = AKind;
  if (RainbowKinds.Contains(t)) {
    if (!RainbowKinds.Contains(k)) r.YnkColor = ASetup.StockedPens[0].YnkColor;
    // Rainbow survives a change of kind: YnkRbPen with YnkMarker chosen gives YnkRbMarker.
    if (k == YnkPen) k = YnkRbPen;
    if (k == YnkMarker) k = YnkRbMarker;
  }
  // Only crossing between pens and markers resets the width; within one family the user's width
  // stays.
  if (PenKinds.Contains(k) && MarkerKinds.Contains(t)) r.YnkWidth = ASetup.DefaultPenWidth;
  if (MarkerKinds.Contains(k) && PenKinds.Contains(t)) r.YnkWidth = ASetup.DefaultMarkerWidth;
  r.YnkType = k;
  return DrawableWidth(r, ASetup);
}

int StockIndexClamp(int AIndex) {
  // For example, -1 gives 0 and StockedPenCount gives StockedPenCount - 1.
  return std::clamp(AIndex, 0, StockedPenCount - 1);
}

TToggleResult EraseToggle(const TStockPen& ACur, const TStockPen& ARvErase, const TSetup& ASetup) {
  // Only the kind is compared, so an eraser of another width still counts as on.
  if (ACur.YnkType == ASetup.EraserPen.YnkType) return {ARvErase, ARvErase};
  return {ASetup.EraserPen, ACur};
}

TToggleResult PointerToggle(const TStockPen& ACur, const TStockPen& ARvErase, TYnkType APointerKind,
                            const TSetup& ASetup) {
  if (ACur.YnkType == APointerKind) return {ARvErase, ARvErase};
  return {TStockPen{APointerKind, ASetup.PointerColor, 0.0f, TStrokeDash::Solid}, ACur};
}
