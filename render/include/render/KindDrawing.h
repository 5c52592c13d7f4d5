// The functions behind the drawing operations that the kind table names (TYnkDraw): what
// ExecuteBitmap, ExecuteBitmapTemp and the preview of a stroke in progress call for a kind.
#pragma once

#include <QPainter>

#include "model/KindTraits.h"
#include "model/YnkTypes.h"

// Draws a command with the given head through the points on a painter the caller has begun.
using TYnkDrawFn = void (*)(QPainter& ACanvas, const TYnkHead& AHead, const TPolygon& APoints);
// Draws the preview of a kind in progress; AZoom is the view's scale, for outlines that keep
// one screen pixel.
using TYnkPreviewFn = void (*)(QPainter& ACanvas, const TYnkHead& AHead, const TPolygon& APoints,
                               float AZoom);

struct TYnkKindDrawing {
  // The drawing of a recorded command of the kind (its row's Draw); null: none.
  TYnkDrawFn Draw = nullptr;
  // The drawing of the kind in progress (its row's Preview); null: nothing is drawn.
  TYnkPreviewFn Preview = nullptr;
};

// The functions of AKind's row. A value outside TYnkType gives YnkNone's (none).
TYnkKindDrawing KindDrawing(TYnkType AKind);
