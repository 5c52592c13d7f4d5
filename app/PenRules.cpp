#include "app/PenRules.h"

#include <algorithm>

namespace {

// The laser pointers carry width 0; a drawing kind reached from one must not keep it, or
// it would stroke hairlines.
TStockPen DrawableWidth(TStockPen APen) {
  if (DrawKinds.Contains(APen.YnkType) && !(APen.YnkWidth > 0.0f))
    APen.YnkWidth = MarkerKinds.Contains(APen.YnkType) ? DefaultMarkerWidth : DefaultPenWidth;
  return APen;
}

}  // namespace

TStockPen ColorChosen(const TStockPen& ACur, TAlphaColor AColor) {
  TStockPen r = ACur;
  if (!DrawKinds.Contains(r.YnkType) && !PointerKinds.Contains(r.YnkType)) {
    r.YnkType = StockedPens[0].YnkType;
    r.YnkWidth = StockedPens[0].YnkWidth;
    r.YnkDash = StockedPens[0].YnkDash;
  }
  r.YnkColor = AColor;
  if (AColor == RainbowColor) {
    r.YnkType = MarkerKinds.Contains(r.YnkType) ? YnkRbMarker : YnkRbPen;
    r.YnkDash = TStrokeDash::Solid;
  } else if (r.YnkType == YnkRbPen) {
    r.YnkType = YnkPen;
  } else if (r.YnkType == YnkRbMarker) {
    r.YnkType = YnkMarker;
  }
  // Pointer 1 shows the complement of its colour; a chosen colour is meant as seen.
  if (r.YnkType == YnkPointer1) r.YnkType = YnkPointer0;
  return DrawableWidth(r);
}

TStockPen WidthChosen(const TStockPen& ACur, float AWidth) {
  TStockPen r = ACur;
  if (!DrawKinds.Contains(r.YnkType)) {
    r.YnkType = StockedPens[0].YnkType;
    r.YnkColor = StockedPens[0].YnkColor;
    r.YnkDash = StockedPens[0].YnkDash;
  }
  r.YnkWidth = AWidth == 0.0f ? 3.0f : AWidth;
  return r;
}

TStockPen DashChosen(const TStockPen& ACur, TStrokeDash ADash) {
  TStockPen r = ACur;
  if (!DrawKinds.Contains(r.YnkType)) {
    r.YnkType = StockedPens[0].YnkType;
    r.YnkColor = StockedPens[0].YnkColor;
    r.YnkWidth = StockedPens[0].YnkWidth;
  }
  // Rainbow strokes cycle their colours per segment and are always drawn solid.
  r.YnkDash = RainbowKinds.Contains(r.YnkType) ? TStrokeDash::Solid : ADash;
  return DrawableWidth(r);
}

TStockPen KindChosen(const TStockPen& ACur, TYnkType AKind) {
  TStockPen r = ACur;
  const TYnkType t = ACur.YnkType;
  TYnkType k = AKind;
  if (RainbowKinds.Contains(t)) {
    if (!RainbowKinds.Contains(k)) r.YnkColor = StockedPens[0].YnkColor;
    if (k == YnkPen) k = YnkRbPen;
    if (k == YnkMarker) k = YnkRbMarker;
  }
  if (PenKinds.Contains(k) && MarkerKinds.Contains(t)) r.YnkWidth = DefaultPenWidth;
  if (MarkerKinds.Contains(k) && PenKinds.Contains(t)) r.YnkWidth = DefaultMarkerWidth;
  r.YnkType = k;
  return DrawableWidth(r);
}

int StockIndexClamp(int AIndex) {
  return std::clamp(AIndex, 0, StockedPenCount - 1);
}

TToggleResult EraseToggle(const TStockPen& ACur, const TStockPen& ARvErase) {
  if (ACur.YnkType == EraserPen.YnkType) return {ARvErase, ARvErase};
  return {EraserPen, ACur};
}

TToggleResult PointerToggle(const TStockPen& ACur, const TStockPen& ARvErase,
                            TYnkType APointerKind) {
  if (ACur.YnkType == APointerKind) return {ARvErase, ARvErase};
  return {TStockPen{APointerKind, PointerColor, 0.0f, TStrokeDash::Solid}, ACur};
}
