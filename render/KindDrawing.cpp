/*
 * Gives each kind of entry the functions that draw it and its preview. The kind's traits name one
 * operation for each, and both are looked up in a table indexed by the operation's value, so the
 * two may come from different rows. The stroke and shape rows preview with their drawing function,
 * ignoring the zoom; the selection rows have a preview only, and their Draw is null.
 */
#include "render/KindDrawing.h"

#include <array>

#include "render/Marquee.h"
#include "render/Render.h"

namespace {

// The previews of the operations whose drawing does not depend on the view's scale.
template <TYnkDrawFn Draw>
void AtAnyZoom(QPainter& ACanvas, const TYnkHead& AHead, const TPolygon& APoints, float) {
  Draw(ACanvas, AHead, APoints);
}

// The lasso and the rectangle being dragged: outlines one screen pixel thick at every zoom.
void LassoPreview(QPainter& ACanvas, const TYnkHead&, const TPolygon& APoints, float AZoom) {
  DrawSelectLasso(ACanvas, APoints, AZoom);
}

void MarqueePreview(QPainter& ACanvas, const TYnkHead&, const TPolygon& APoints, float AZoom) {
  if (APoints.size() < 2) return;
  DrawSelectRect(ACanvas, TRectF::Spanning(APoints[0], APoints[1]), AZoom);
}

struct TDrawRow {
  TYnkDraw Op = TYnkDraw::None;
  TYnkKindDrawing Drawing;
};

// Draw is a template argument so that each AtAnyZoom<Draw> is a plain function, able to stand in a
// constexpr table.
template <TYnkDrawFn Draw>
constexpr TDrawRow Row(TYnkDraw AOp) {
  return {AOp, {Draw, AtAnyZoom<Draw>}};
}

// One row per operation, in the order of TYnkDraw (checked below).
constexpr std::array<TDrawRow, YnkDrawCount> DrawTable{{
    {TYnkDraw::None, {}},
    Row<DrawStroke>(TYnkDraw::Stroke),
    Row<DrawRainbowStroke>(TYnkDraw::RainbowStroke),
    Row<DrawSArStroke>(TYnkDraw::SArStroke),
    Row<DrawBArStroke>(TYnkDraw::BArStroke),
    Row<DrawOrderStroke>(TYnkDraw::OrderStroke),
    Row<DrawOrderBrush>(TYnkDraw::OrderBrush),
    Row<DrawBrushStroke>(TYnkDraw::BrushStroke),
    Row<DrawEraserTrail>(TYnkDraw::EraserTrail),
    Row<DrawLineShape>(TYnkDraw::LineShape),
    Row<DrawRectShape>(TYnkDraw::RectShape),
    Row<DrawOvalShape>(TYnkDraw::OvalShape),
    {TYnkDraw::SelectLasso, {nullptr, LassoPreview}},
    {TYnkDraw::SelectRect, {nullptr, MarqueePreview}},
}};

// A row left out at the end is caught too: its element keeps the default Op, None, which does not
// match its index.
constexpr bool RowsInOrder() {
  for (size_t i = 0; i < DrawTable.size(); ++i)
    if (static_cast<size_t>(DrawTable[i].Op) != i) return false;
  return true;
}
static_assert(RowsInOrder(), "the drawing table needs one row per TYnkDraw, in order");

// A value past the table's end gets the None row, whose drawing is the default one.
const TYnkKindDrawing& Of(TYnkDraw AOp) {
  const auto i = static_cast<size_t>(AOp);
  return i < DrawTable.size() ? DrawTable[i].Drawing : DrawTable[0].Drawing;
}

}  // namespace

TYnkKindDrawing KindDrawing(TYnkType AKind) {
  const TYnkKindTraits& t = KindTraits(AKind);
  return {Of(t.Draw).Draw, Of(t.Preview).Preview};
}
