// Selection: the commits of the rectangle and lasso selections, and the hooks of selection
// editing (handle test, transform of a handle drag, bounds of the moved selection).
#include <algorithm>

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

// Handle editing is not built yet: no point is a handle, so a press always starts the user's
// tool and drops a selection. The selection-editing code replaces these three.
TYnkType TYnkImage::EditHitTest(float X, float Y) const {
  Q_UNUSED(X);
  Q_UNUSED(Y);
  return YnkEditNone;
}

void TYnkImage::EditTransUpdate() {
  Trans = Ar3x3Identity;
}

TRectF TYnkImage::EditRectGet() const {
  const TRectF r = RectTransform(FYnkManager->SelectedRect(), Trans);
  const auto W = static_cast<float>(TmpBitmap.width());
  const auto H = static_cast<float>(TmpBitmap.height());
  return TRectF{std::clamp(r.Left, 0.0f, W), std::clamp(r.Top, 0.0f, H),
                std::clamp(r.Right, 0.0f, W), std::clamp(r.Bottom, 0.0f, H)};
}
