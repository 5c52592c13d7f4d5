// The handle geometry of a selection and the handler of a drag on one: its transform, its
// preview and the edit it records.
#include "surface/SelectEdit.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "model/Shapes.h"
#include "model/Transforms.h"
#include "render/Blend.h"
#include "surface/Rects.h"
#include "surface/ToolHandlers.h"

namespace {

TRectF LayerRect(const QImage& ALayer) {
  return TRectF{0, 0, static_cast<float>(ALayer.width()), static_cast<float>(ALayer.height())};
}

bool Contains(float ALeft, float ATop, float ARight, float ABottom, float X, float Y) {
  return X >= ALeft && X <= ARight && Y >= ATop && Y <= ABottom;
}

// (AExtent + ADelta) / AExtent, or 1 when the selection has no extent along that axis.
float Factor(double AExtent, double ADelta) {
  if (!(AExtent > 0)) return 1.0f;
  return static_cast<float>((AExtent + ADelta) / AExtent);
}

// A scaling handle: how a drag along each axis scales the selection (+1: by (W + d) / W, the
// handle's side following the pointer; -1: by (W - d) / W; 0: not at all) and the corner of
// the selection that stays where it is.
struct THandleScale {
  TYnkType Kind;
  int X;
  int Y;
  // For a handle that scales one axis only, the anchor on the other axis has no effect, as its
  // factor is 1.
  bool AnchorRight;
  bool AnchorBottom;
};

constexpr std::array<THandleScale, 8> HandleScales{{
    {YnkEditTL, -1, -1, true, true},
    {YnkEditBL, -1, +1, true, false},
    {YnkEditTR, +1, -1, false, true},
    {YnkEditBR, +1, +1, false, false},
    {YnkEditRight, +1, 0, false, false},
    {YnkEditLeft, -1, 0, true, true},
    {YnkEditTop, 0, -1, true, true},
    {YnkEditBottom, 0, +1, false, false},
}};

}  // namespace

TYnkType EditHandleAt(const TRectF& AFrame, float X, float Y) {
  const float L = AFrame.Left;
  const float T = AFrame.Top;
  const float R = AFrame.Right;
  const float B = AFrame.Bottom;
  const float h = EditHandleSize;
  const float m = EditRotateMargin;
  struct TRegion {
    float Left, Top, Right, Bottom;
    TYnkType Kind;
  };
  const std::array<TRegion, 10> regions{{
      {L, T, R, B, YnkEditMove},
      {L - h, T - h, L, T, YnkEditTL},
      {L - h, B, L, B + h, YnkEditBL},
      {R, T - h, R + h, T, YnkEditTR},
      {R, B, R + h, B + h, YnkEditBR},
      {L - h, T, L, B, YnkEditLeft},
      {R, T, R + h, B, YnkEditRight},
      {L, T - h, R, T, YnkEditTop},
      {L, B, R, B + h, YnkEditBottom},
      {L - m, T - m, R + m, B + m, YnkEditRotate},
  }};
  // The first match wins and edges count as inside, so a point on the frame's border moves the
  // selection. The rotate region must stay last: it covers the frame too and would otherwise take
  // its presses.
  for (const TRegion& r : regions)
    if (Contains(r.Left, r.Top, r.Right, r.Bottom, X, Y)) return r.Kind;
  return YnkEditNone;
}

TAr3x3 EditTrans(TYnkType AEdit, const TRectF& S, TPointF P0, TPointF P1) {
  const double dx = static_cast<double>(P1.X) - P0.X;
  const double dy = static_cast<double>(P1.Y) - P0.Y;
  const double W = static_cast<double>(S.Right) - S.Left;
  const double H = static_cast<double>(S.Bottom) - S.Top;
  if (AEdit == YnkEditMove) return Ar3x3Translate(static_cast<float>(dx), static_cast<float>(dy));
  if (AEdit == YnkEditRotate) {
    const TPointF c{static_cast<float>((static_cast<double>(S.Left) + S.Right) / 2),
                    static_cast<float>((static_cast<double>(S.Top) + S.Bottom) / 2)};
    // A difference of directions, so the selection does not jump at the press: P1 equal to P0
    // gives 0.
    const double phi = Direction(c, P1) - Direction(c, P0);
    return Ar3x3RotateAt(c.X, c.Y, static_cast<float>(phi));
  }
  for (const THandleScale& h : HandleScales) {
    if (h.Kind != AEdit) continue;
    // With S from 100 to 300, dragging the left handle by +50 gives (200 - 50) / 200 = 0.75 about
    // 300, which puts the left side at 150, under the pointer.
    const float sx = h.X == 0 ? 1.0f : Factor(W, h.X * dx);
    const float sy = h.Y == 0 ? 1.0f : Factor(H, h.Y * dy);
    return Ar3x3ScaleAt(h.AnchorRight ? S.Right : S.Left, h.AnchorBottom ? S.Bottom : S.Top, sx,
                        sy);
  }
  return Ar3x3Identity;
}

void TSelectEditHandler::Press(const TInputSample& ASample) {
  const TPointF p = ImagePoint(ASample);
  FPoints = {p, p};
  // Two equal points give the identity.
  FTrans = Ar3x3Identity;
  SnapshotBegin();
}

void TSelectEditHandler::Move(const TInputSample& ASample) {
  FPoints.back() = ImagePoint(ASample);
  EditTransUpdate();
}

void TSelectEditHandler::EditTransUpdate() {
  const TYnkManager* manager = FView.YnkManager();
  if (manager == nullptr) return;
  FTrans = EditTrans(FHead.YnkType, manager->SelectedRect(), FPoints[0], FPoints[1]);
}

bool TSelectEditHandler::Commit(TYnkManager& AManager) {
  AManager.AddEdit(FTrans);
  return true;
}

void TSelectEditHandler::TmpDraw() {
  QImage& tmp = FView.TmpBitmap();
  if (tmp.isNull() || FView.YnkManager() == nullptr) return;
  const TRectF whole = LayerRect(tmp);
  // Only the previous drawing's region holds ink.
  FView.TmpErase();
  QPainter canvas(&tmp);
  canvas.setRenderHint(QPainter::Antialiasing);

  TRectF tmpRect;
  TRectF area;
  // Where the turned selection's picture goes, after the painter is done with the layer.
  QRect turned;
  const auto& m = FTrans.m;
  const bool wholePixelMove = m[0] == 1.0f && m[1] == 0.0f && m[3] == 0.0f && m[4] == 1.0f &&
                              m[2] == std::round(m[2]) && m[5] == std::round(m[5]);
  if (!wholePixelMove) {
    // The transformed strokes keep their widths, arrowheads and badges, which the transformed
    // selection bounds do not hold once the selection shrinks: what is shown is the ink of the
    // transformed strokes (or of the transformed picture), with the selection's own place, hidden
    // while it is dragged, and what the last frame showed.
    QRect ink;
    if (SelectedPointCount() <= SelPictureScaleMinPoints) {
      if (FPrevTmpRect.IsEmpty()) SelShownMake();
      for (const TYnkCommandPtr& command : FView.SelectedList()) {
        if (!command->YnkHead.Display) continue;
        const TPolygon points = PolygonTransform(command->YnkPoints, FTrans);
        ink |= CommandInkRect(command->YnkHead, points);
        DrawCommand(canvas, command->YnkHead, points);
      }
    } else {
      // Too many strokes to draw again at every frame: their picture, transformed, stands in
      // while the drag lasts (widths scale with it); the release draws the strokes exactly.
      SelPictureMake();
      // One pixel more for the smooth sampling at the picture's edge.
      ink = ToQRect(RectTransform(ToRectF(FSelPictureRect), FTrans)).adjusted(-1, -1, 1, 1);
      if (m[1] == 0.0f && m[3] == 0.0f) {
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.setTransform(QTransform(m[0], m[3], m[1], m[4], m[2], m[5]));
        canvas.drawImage(FSelPictureRect.topLeft(), FSelPicture);
      } else {
        turned = ink & tmp.rect();
      }
    }
    tmpRect = ToRectF(ink & tmp.rect());
    area = FPrevTmpRect.United(tmpRect).United(FSelShownRect);
    if (FPrevTmpRect.IsEmpty()) area = whole;
  } else {
    // A move by whole pixels: the selection as one picture, drawn at the first such frame and
    // then only shifted, which gives the same pixels as drawing the strokes there; a frame
    // costs the same for one stroke or a thousand. Ink outside the image is not in the picture
    // (nor in the temporary layer the strokes would be drawn into).
    SelPictureMake();
    const QPoint shift(static_cast<int>(m[2]), static_cast<int>(m[5]));
    const QRect moved = FSelPictureRect.translated(shift) & tmp.rect();
    tmpRect = ToRectF(moved);
    if (!moved.isEmpty())
      canvas.drawImage(moved.topLeft(), FSelPicture,
                       moved.translated(-FSelPictureRect.topLeft() - shift));
    // The moved picture replaces its previous place; the selection's own place stays hidden.
    area = FPrevTmpRect.United(tmpRect).United(FSelShownRect);
    if (FPrevTmpRect.IsEmpty() || FPrevTmpRect == whole) area = whole;
  }
  canvas.end();
  if (!turned.isEmpty()) PictureTurn(tmp, turned);
  FView.TmpMark(ToQRect(tmpRect) & tmp.rect());
  FView.BitmapUpdatePart(tmpRect, area, KindTraits(FHead.YnkType).PreviewOpacity());
  FPrevTmpRect = tmpRect;
}

void TSelectEditHandler::PictureTurn(QImage& ALayer, const QRect& ARect) const {
  // Every layer pixel takes the picture pixel its centre falls on (nearest sampling, as a
  // stand-in while the drag lasts). The layer is transparent there, so the pixel is copied.
  const auto& m = FTrans.m;
  const double det = static_cast<double>(m[0]) * m[4] - static_cast<double>(m[1]) * m[3];
  if (!std::isfinite(det) || std::abs(det) < 1e-9) return;
  // Layer point (X, Y) -> picture point: the inverse of the edit's transform, less the
  // picture's place.
  const double ux = m[4] / det;
  const double uy = -m[1] / det;
  const double vx = -m[3] / det;
  const double vy = m[0] / det;
  const double u0 = -(ux * m[2] + uy * m[5]) - FSelPictureRect.left();
  const double v0 = -(vx * m[2] + vy * m[5]) - FSelPictureRect.top();
  const int w = FSelPicture.width();
  const int h = FSelPicture.height();
  const blend::TRows out(ALayer);
  const blend::TConstRows picture(FSelPicture);
  blend::ForRows(ARect.top(), ARect.bottom(), ARect.width(), [&](int AFirst, int ALast) {
    for (int y = AFirst; y <= ALast; ++y) {
      const double cy = y + 0.5;
      const double cx = ARect.left() + 0.5;
      double u = u0 + ux * cx + uy * cy;
      double v = v0 + vx * cx + vy * cy;
      uint32_t* row = out(y, 0);
      for (int x = ARect.left(); x <= ARect.right(); ++x, u += ux, v += vx) {
        if (u < 0 || v < 0) continue;
        const auto iu = static_cast<int>(u);
        const auto iv = static_cast<int>(v);
        if (iu < w && iv < h) row[x] = *picture(iv, iu);
      }
    }
  });
}

void TSelectEditHandler::SelPictureMake() {
  if (!FSelPicture.isNull()) return;
  const QImage& tmp = FView.TmpBitmap();
  QRect ink;
  for (const TYnkCommandPtr& command : FView.SelectedList())
    ink |= CommandInkRect(command->YnkHead, command->YnkPoints);
  FSelPictureRect = ink & tmp.rect();
  FSelPicture =
      QImage(FSelPictureRect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  FSelPicture.fill(Qt::transparent);
  QPainter picture(&FSelPicture);
  picture.setRenderHint(QPainter::Antialiasing);
  picture.translate(-FSelPictureRect.topLeft());
  ExecuteBitmapTemp(FView.SelectedList(), Ar3x3Identity, picture);
  SelShownMake(FSelPictureRect);
}

void TSelectEditHandler::SelShownMake(QRect AInk) {
  const QImage& tmp = FView.TmpBitmap();
  if (AInk.isNull()) {
    for (const TYnkCommandPtr& command : FView.SelectedList())
      AInk |= CommandInkRect(command->YnkHead, command->YnkPoints);
    AInk &= tmp.rect();
  }
  // Where the selection layer showed the strokes and the frame, hidden while they move.
  const float frame = 2.0f / std::max(FView.InterfaceZoom(), 0.01f) + 1.0f;
  FSelShownRect = ToRectF(AInk)
                      .United(FView.YnkManager()->SelectedRect().Inflated(frame))
                      .Intersected(LayerRect(tmp));
}

size_t TSelectEditHandler::SelectedPointCount() const {
  size_t points = 0;
  for (const TYnkCommandPtr& command : FView.SelectedList()) points += command->YnkPoints.size();
  return points;
}
