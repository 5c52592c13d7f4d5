// One pen as the user keeps it: a stocked pen, the eraser pen, the current pen of the
// window. Shared by the settings (which store ten of them) and the buttons that show one.
#pragma once

#include "model/YnkTypes.h"

struct TStockPen {
  TYnkType YnkType = YnkPen;
  TAlphaColor YnkColor = 0;
  float YnkWidth = 0.0f;
  TStrokeDash YnkDash = TStrokeDash::Solid;
  friend constexpr bool operator==(const TStockPen&, const TStockPen&) = default;
};
