// Selection: the commits of the rectangle and lasso selections, and selection editing on the
// surface (the handle under the pointer, the transform of a handle drag). The geometry itself
// is in SelectEdit.
#include <algorithm>

#include "surface/SelectEdit.h"
#include "surface/YnkImage.h"

void TYnkImage::SelectRectCommit() {
  const TPointF p0 = MPoints[0];
  const TPointF p1 = MPoints[1];
  const TRectF rect{std::min(p0.X, p1.X), std::min(p0.Y, p1.Y), std::max(p0.X, p1.X),
                    std::max(p0.Y, p1.Y)};
  const TYnkIdList ids = FYnkManager->SelectRect(rect);
  if (ids.empty())
    FYnkManager->Add(YnkSelectNone);
  else
    FYnkManager->AddSelect(YnkSelect, ids);
}

void TYnkImage::SelectLassoCommit() {
  const TYnkIdList ids = FYnkManager->SelectLasso(MPoints);
  if (ids.empty())
    FYnkManager->Add(YnkSelectNone);
  else
    FYnkManager->AddSelect(YnkSelect, ids);
}

TYnkType TYnkImage::EditHitTest(float X, float Y) const {
  if (SelectedList.empty() || FYnkManager == nullptr) return YnkEditNone;
  // The handles are sized in control pixels: test against the frame as it is shown.
  return EditHandleAt(ImageToScreen(FYnkManager->SelectedRect()), X, Y);
}

void TYnkImage::EditTransUpdate() {
  if (FYnkManager == nullptr || MPoints.size() < 2) return;
  Trans = EditTrans(CrYnkEdit, FYnkManager->SelectedRect(), MPoints[0], MPoints[1]);
}
