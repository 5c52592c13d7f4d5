// What every handler shares (points, the snapshot, the preview drawn whole), the handler of
// each family, and the two handlers that draw nothing: the view move and the laser pointer.
#include <QPainter>

#include "surface/Rects.h"
#include "surface/ToolHandlers.h"

TToolHandler::TToolHandler(const TToolContext& AContext, const TYnkHead& AHead)
    : FView(AContext.View), FSetup(AContext.Setup), FKeyHeld(AContext.KeyHeld), FHead(AHead) {}

TPointF TToolHandler::ImagePoint(const TInputSample& ASample) const {
  return FView.ScreenToImage(ASample.Position);
}

void TToolHandler::SnapshotBegin() {
  FView.DragBegin();
  FSnapshotSerial = FView.SnapshotSerial();
}

bool TToolHandler::SnapshotChanged() {
  const bool changed = FView.SnapshotSerial() != FSnapshotSerial;
  FSnapshotSerial = FView.SnapshotSerial();
  return changed;
}

void TToolHandler::PreviewDraw(QPainter& ACanvas, const TPolygon& APoints) const {
  if (const TYnkPreviewFn preview = KindDrawing(FHead.YnkType).Preview)
    preview(ACanvas, FHead, APoints, FView.InterfaceZoom());
}

void TToolHandler::PolygonPreview(const TPolygon& APoints, bool AGrows) {
  QImage& tmp = FView.TmpBitmap();
  if (tmp.isNull()) return;
  const TRectF whole{0, 0, static_cast<float>(tmp.width()), static_cast<float>(tmp.height())};
  // Only the previous drawing's region holds ink.
  FView.TmpErase();
  const TRectF tmpRect = PolygonBounds(APoints, FHead.YnkWidth).Intersected(whole);
  QPainter canvas(&tmp);
  canvas.setRenderHint(QPainter::Antialiasing);
  // Nothing may fall outside the region that is shown and cleared next time.
  canvas.setClipRect(ToQRect(tmpRect));
  PreviewDraw(canvas, APoints);
  canvas.end();
  // A path only grows; a shape may shrink, so what the last drawing showed is refreshed with it.
  const TRectF area = AGrows ? tmpRect : FPrevTmpRect.United(tmpRect);
  FView.TmpMark(ToQRect(tmpRect) & tmp.rect());
  FView.BitmapUpdatePart(tmpRect, area, KindTraits(FHead.YnkType).PreviewOpacity());
  FPrevTmpRect = tmpRect;
}

std::unique_ptr<TToolHandler> ToolHandlerMake(const TToolContext& AContext, const TYnkHead& AHead) {
  switch (KindTraits(AHead.YnkType).Input) {
    case TYnkInput::Freehand:
      return std::make_unique<TStrokeHandler>(AContext, AHead);
    case TYnkInput::TwoPoint:
      return std::make_unique<TShapeHandler>(AContext, AHead);
    case TYnkInput::Arc:
      return std::make_unique<TArcHandler>(AContext, AHead);
    case TYnkInput::Lasso:
    case TYnkInput::Marquee:
      return std::make_unique<TSelectDrawHandler>(AContext, AHead);
    case TYnkInput::EditHandle:
      return std::make_unique<TSelectEditHandler>(AContext, AHead);
    case TYnkInput::ViewMove:
      return std::make_unique<TViewMoveHandler>(AContext, AHead);
    case TYnkInput::Pointer:
      break;
  }
  return std::make_unique<TPointerHandler>(AContext, AHead);
}

void TViewMoveHandler::Press(const TInputSample& ASample) {
  // Panning recomposes the whole view at every frame: no snapshot is needed.
  const TPointF offset = FView.YnkOffset();
  FGrab = TPointF{offset.X - ASample.Position.X, offset.Y - ASample.Position.Y};
}

void TViewMoveHandler::Move(const TInputSample& ASample) {
  FView.OffsetSet(TPointF{FGrab.X + ASample.Position.X, FGrab.Y + ASample.Position.Y});
}

void TViewMoveHandler::TmpDraw() {
  FView.BitmapUpdate();
}
