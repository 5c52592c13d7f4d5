// The handlers of the tools drawn between points: two-point shapes, the circle that opens into
// an arc, and the selection's lasso and rectangle. Each previews its polygon whole at every
// frame and records it at the release.
#include "platform/Keys.h"
#include "surface/ToolHandlers.h"

void TShapeHandler::Press(const TInputSample& ASample) {
  const TPointF p = ImagePoint(ASample);
  FPoints = {p, p};
  SnapshotBegin();
}

void TShapeHandler::Move(const TInputSample& ASample) {
  FPoints.back() = ImagePoint(ASample);
}

void TShapeHandler::TmpDraw() {
  const TYnkShapeFn shape = KindTraits(FHead.YnkType).PreviewShape;
  PolygonPreview(shape != nullptr ? shape(FPoints) : FPoints, false);
}

bool TShapeHandler::Commit(TYnkManager& AManager) {
  switch (KindTraits(FHead.YnkType).Commit) {
    case TYnkCommit::Rect:
      RectCommit(AManager);
      break;
    case TYnkCommit::Oval:
      OvalCommit(AManager);
      break;
    default:
      // A line is a stroke of its kind, arrowheads and all.
      AManager.Add(FHead, FPoints, FSetup.IsSmoothing);
      break;
  }
  return true;
}

void TShapeHandler::ShapeAdd(TYnkManager& AManager, const TPolygon& APoints) const {
  // Shapes are recorded as polylines of the plain pen or marker, never smoothed.
  TYnkHead head = FHead;
  head.YnkType = KindTraits(FHead.YnkType).RecordedAs;
  AManager.Add(head, APoints, false);
}

void TShapeHandler::RectCommit(TYnkManager& AManager) const {
  ShapeAdd(AManager, RectPoints(FPoints[0], FPoints[1]));
}

void TShapeHandler::OvalCommit(TYnkManager& AManager) const {
  ShapeAdd(AManager, OvalPoints(FPoints[0], FPoints[1]));
}

void TArcHandler::Move(const TInputSample& ASample) {
  TShapeHandler::Move(ASample);
  const TYnkType opens = KindTraits(FHead.YnkType).OpensInto;
  if (opens != YnkNone && !FKeyHeld(KeyLetter('F'))) {
    // F let go while dragging: the radius point stays as the arc's start and a third point
    // follows the pointer.
    FPoints.push_back(FPoints.back());
    FHead.YnkType = opens;
  }
}

bool TArcHandler::Commit(TYnkManager& AManager) {
  if (KindTraits(FHead.YnkType).Commit == TYnkCommit::Arc)
    ArcCommit(AManager);
  else
    CircleCommit(AManager);
  return true;
}

void TArcHandler::CircleCommit(TYnkManager& AManager) const {
  ShapeAdd(AManager, CirclePoints(FPoints));
}

void TArcHandler::ArcCommit(TYnkManager& AManager) const {
  ShapeAdd(AManager, ArcPoints(FPoints));
}

bool TSelectDrawHandler::IsLasso() const {
  return KindTraits(FHead.YnkType).Input == TYnkInput::Lasso;
}

void TSelectDrawHandler::Press(const TInputSample& ASample) {
  const TPointF p = ImagePoint(ASample);
  if (IsLasso()) {
    FPoints.reserve(static_cast<size_t>(PointsChunk));
    FPoints = {p};
  } else {
    FPoints = {p, p};
  }
  SnapshotBegin();
}

void TSelectDrawHandler::Move(const TInputSample& ASample) {
  if (IsLasso())
    FPoints.push_back(ImagePoint(ASample));
  else
    FPoints.back() = ImagePoint(ASample);
}

void TSelectDrawHandler::TmpDraw() {
  PolygonPreview(FPoints, IsLasso());
}

bool TSelectDrawHandler::Commit(TYnkManager& AManager) {
  if (IsLasso())
    SelectLassoCommit(AManager);
  else
    SelectRectCommit(AManager);
  return true;
}

void TSelectDrawHandler::SelectRectCommit(TYnkManager& AManager) const {
  const TYnkIdList ids = AManager.SelectRect(TRectF::Spanning(FPoints[0], FPoints[1]));
  if (ids.empty())
    AManager.Add(YnkSelectNone);
  else
    AManager.AddSelect(YnkSelect, ids);
}

void TSelectDrawHandler::SelectLassoCommit(TYnkManager& AManager) const {
  const TYnkIdList ids = AManager.SelectLasso(FPoints);
  if (ids.empty())
    AManager.Add(YnkSelectNone);
  else
    AManager.AddSelect(YnkSelect, ids);
}
