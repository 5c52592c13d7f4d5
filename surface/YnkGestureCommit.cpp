// What a release records: strokes, shapes as polylines, selections, the edit of a selection;
// and the selection handles under the pointer with the transform a handle drag gives. The
// handle geometry itself is in SelectEdit.
#include <algorithm>

#include "settings/Settings.h"
#include "surface/SelectEdit.h"
#include "surface/YnkGesture.h"

void TYnkGesture::ReleaseCommit() {
  TYnkManager* manager = Manager();
  if (manager == nullptr) return;
  const TYnkKindTraits& kind = KindTraits(FCrYnkHead.YnkType);
  if (kind.IsFreehand()) MPoints.resize(static_cast<size_t>(std::max(MCount, 0)));
  switch (kind.Commit) {
    case TYnkCommit::None:
      break;
    case TYnkCommit::SelectLasso:
      SelectLassoCommit();
      break;
    case TYnkCommit::SelectRect:
      SelectRectCommit();
      break;
    case TYnkCommit::Rect:
      RectCommit();
      break;
    case TYnkCommit::Oval:
      OvalCommit();
      break;
    case TYnkCommit::Circle:
      CircleCommit();
      break;
    case TYnkCommit::Arc:
      ArcCommit();
      break;
    case TYnkCommit::Edit:
      manager->AddEdit(FTrans);
      break;
    case TYnkCommit::Stroke:
      manager->Add(FCrYnkHead, MPoints, FSetup->IsSmoothing);
      break;
  }
  FView.LayersUpdate();
  if (kind.Commit != TYnkCommit::None) FClient.GestureHistoryChanged();
}

void TYnkGesture::ShapeAdd(const TPolygon& APoints) {
  // Shapes are recorded as polylines of the plain pen or marker, never smoothed.
  TYnkHead head = FCrYnkHead;
  head.YnkType = KindTraits(FCrYnkHead.YnkType).RecordedAs;
  Manager()->Add(head, APoints, false);
}

void TYnkGesture::RectCommit() {
  ShapeAdd(RectPoints(MPoints[0], MPoints[1]));
}

void TYnkGesture::OvalCommit() {
  ShapeAdd(OvalPoints(MPoints[0], MPoints[1]));
}

void TYnkGesture::CircleCommit() {
  ShapeAdd(CirclePoints(MPoints));
}

void TYnkGesture::ArcCommit() {
  ShapeAdd(ArcPoints(MPoints));
}

void TYnkGesture::SelectRectCommit() {
  const TYnkIdList ids = Manager()->SelectRect(TRectF::Spanning(MPoints[0], MPoints[1]));
  if (ids.empty())
    Manager()->Add(YnkSelectNone);
  else
    Manager()->AddSelect(YnkSelect, ids);
}

void TYnkGesture::SelectLassoCommit() {
  const TYnkIdList ids = Manager()->SelectLasso(MPoints);
  if (ids.empty())
    Manager()->Add(YnkSelectNone);
  else
    Manager()->AddSelect(YnkSelect, ids);
}

TYnkType TYnkGesture::EditHitTest(float X, float Y) const {
  if (FView.SelectedList().empty() || Manager() == nullptr) return YnkEditNone;
  // The handles are sized in interface units: test against the frame as it is shown.
  const TRectF shown = FView.ImageToScreen(Manager()->SelectedRect());
  const float k = FView.PixelRatio();
  return EditHandleAt(TRectF{shown.Left / k, shown.Top / k, shown.Right / k, shown.Bottom / k},
                      X / k, Y / k);
}

void TYnkGesture::EditTransUpdate() {
  if (Manager() == nullptr || MPoints.size() < 2) return;
  FTrans = EditTrans(FCrYnkEdit, Manager()->SelectedRect(), MPoints[0], MPoints[1]);
}
