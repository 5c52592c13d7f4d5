// The drawing of the stroke, shape or moved selection in progress into the view's temporary
// layer, and the partial recomposition that shows it.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/Blend.h"
#include "surface/Rects.h"
#include "surface/YnkGesture.h"

namespace {

// Runs of segments this close along the stroke are redrawn as one.
constexpr int kRunMergeGap = 256;

TRectF LayerRect(const QImage& ALayer) {
  return TRectF{0, 0, static_cast<float>(ALayer.width()), static_cast<float>(ALayer.height())};
}

}  // namespace

void TYnkGesture::TmpStrokeDraw(QPainter& ACanvas, const TPolygon& APoints) {
  // The arrowheads and the order badge appear with the committed stroke.
  if (const TYnkPreviewFn preview = KindDrawing(FCrYnkHead.YnkType).Preview)
    preview(ACanvas, FCrYnkHead, APoints, FView.InterfaceZoom());
}

// Redrawing a long path from all its points costs far more than a frame (Qt strokes and fills
// the whole outline), so only the region of the segments added since the last drawing is
// redrawn: cleared, then every segment that reaches it drawn again, clipped to it. A stroke's
// ink is the union of its segments' ink, so the region ends up exactly as a full redraw would
// leave it, and the rest of the layer is unchanged. The segments that reach the region are
// found through their bounds' index, not by looking at every one: a frame costs the same at any
// length. Brush strokes are separate lines whose widths depend on all earlier ones: only their
// new segments are drawn, over the earlier frames, with the width state those frames reached.
bool TYnkGesture::TmpDrawIncremental(bool ARecompose) {
  QImage& tmp = FView.TmpBitmap();
  const TTmpUpdate mode = KindTraits(FCrYnkHead.YnkType).Update;
  const int n = MCount;
  // The last point drawn before gets a join instead of an end cap.
  const int first = std::max(FTmpDrawnCount - 1, 0);

  if (FTmpDrawnCount == 0) {
    FView.TmpErase();  // the previous stroke
    FBrushRunning = 1024;
    FTmpIndex.Clear();
  }
  if (mode == TTmpUpdate::Runs && FCrYnkHead.YnkDash != TStrokeDash::Solid)
    return TmpDrawDashed(ARecompose);

  const TPolygon fresh(MPoints.begin() + first, MPoints.begin() + n);
  const TRectF region = PolygonBounds(fresh, FCrYnkHead.YnkWidth).Intersected(LayerRect(tmp));
  const QRect regionPixels = ToQRect(region) & tmp.rect();

  // Brush segments are drawn on top of the earlier frames, never again.
  if (mode == TTmpUpdate::Prefix) {
    QPainter canvas(&tmp);
    canvas.setRenderHint(QPainter::Antialiasing);
    BrushSegments(canvas, FCrYnkHead, MPoints, static_cast<size_t>(first), FBrushRunning);
    canvas.end();
    TmpShow(regionPixels, region, ARecompose);
    FTmpDrawnCount = n;
    return true;
  }

  // Segment i joins points i and i + 1; its ink lies within half the width plus one.
  const float margin = FCrYnkHead.YnkWidth / 2 + 1;
  for (size_t i = FTmpIndex.Size(); i + 1 < static_cast<size_t>(n); ++i)
    FTmpIndex.Add(TRectF::Spanning(MPoints[i], MPoints[i + 1]).Inflated(margin));

  FView.TmpErase(regionPixels);
  QPainter canvas(&tmp);
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setClipRect(regionPixels);

  const auto draw = [&](int a, int b) {  // points a .. b, both included
    TmpStrokeDraw(canvas, TPolygon(MPoints.begin() + a, MPoints.begin() + b + 1));
  };
  if (n == 1) {
    draw(0, 0);
  } else {
    FTmpReaching.clear();
    FTmpIndex.Find(region, FTmpReaching);
    // Runs of consecutive segments that reach the region; rainbow runs are widened back to a
    // multiple of seven and merged, so that no segment is drawn twice.
    int pendingStart = -1;
    int pendingEnd = -1;
    const auto runDone = [&](int a, int b) {  // segments a .. b
      // A rainbow run starts where the colour cycle does. Runs close along the stroke are
      // drawn as one: for a path, where they cross, the anti-aliased edges are then those of
      // one outline, as in the full drawing; runs far apart are drawn on their own, as
      // stroking everything between them would cost a slow frame.
      const int start = mode == TTmpUpdate::Runs7 ? a - a % 7 : a;
      if (pendingStart >= 0 && start <= pendingEnd + 1 + kRunMergeGap) {
        pendingEnd = b;
        return;
      }
      if (pendingStart >= 0) draw(pendingStart, pendingEnd + 1);
      pendingStart = start;
      pendingEnd = b;
    };
    for (size_t k = 0; k < FTmpReaching.size();) {
      size_t end = k + 1;
      while (end < FTmpReaching.size() && FTmpReaching[end] == FTmpReaching[end - 1] + 1) ++end;
      runDone(static_cast<int>(FTmpReaching[k]), static_cast<int>(FTmpReaching[end - 1]));
      k = end;
    }
    if (pendingStart >= 0) draw(pendingStart, pendingEnd + 1);
  }
  canvas.end();
  TmpShow(regionPixels, region, ARecompose);
  FTmpDrawnCount = n;
  return true;
}

// A dashed path is cut into its dashes as the committed stroke's drawing cuts it (TDashTrail),
// so the preview draws the same solid pieces: the region of the dashes that are new or grew
// is cleared, and every dash that reaches it is drawn again, clipped to it, in one outline,
// as the whole path is drawn: where dashes cross, their edges blend once there too.
bool TYnkGesture::TmpDrawDashed(bool ARecompose) {
  QImage& tmp = FView.TmpBitmap();
  const int n = MCount;
  QPainter canvas(&tmp);
  canvas.setRenderHint(QPainter::Antialiasing);
  // The kind's drawing sets its pen, given no points.
  TmpStrokeDraw(canvas, TPolygon());
  if (FTmpDrawnCount == 0) FDashTrail.Reset(DashLengths(canvas.pen()));
  const size_t changed = FDashTrail.Extend(std::span<const TPointF>(MPoints.data(), n));
  if (!FDashTrail.Cuttable()) return false;
  const std::vector<TPolygon>& pieces = FDashTrail.Pieces();
  const float width = FCrYnkHead.YnkWidth;
  TRectF region;
  if (!FDashTrail.Moved()) {
    // A click so far: its dot, as the commit draws it.
    const TPolygon all(MPoints.begin(), MPoints.begin() + n);
    region = PolygonBounds(all, width).Intersected(LayerRect(tmp));
    const QRect regionPixels = ToQRect(region) & tmp.rect();
    FView.TmpErase(regionPixels);
    canvas.setClipRect(regionPixels);
    TmpStrokeDraw(canvas, all);
    canvas.end();
    TmpShow(regionPixels, region, ARecompose);
    FTmpDrawnCount = n;
    return true;
  }
  // The dashes that changed; the one that grew covers all it covered before. The click's dot
  // lies within the first dash's bounds.
  if (changed < FTmpIndex.Size()) FTmpIndex.ReplaceLast(PolygonBounds(pieces[changed], width));
  for (size_t i = changed; i < pieces.size(); ++i) {
    const TRectF bounds = PolygonBounds(pieces[i], width);
    if (i >= FTmpIndex.Size()) FTmpIndex.Add(bounds);
    region = region.United(bounds);
  }
  region = region.Intersected(LayerRect(tmp));
  const QRect regionPixels = ToQRect(region) & tmp.rect();
  if (!regionPixels.isEmpty()) {
    // Cleared under the painter: nothing has been drawn yet.
    FView.TmpErase(regionPixels);
    canvas.setClipRect(regionPixels);
    FTmpReaching.clear();
    FTmpIndex.Find(region, FTmpReaching);
    QPainterPath outline;
    for (const size_t i : FTmpReaching) DashPieceAdd(outline, pieces[i]);
    DashPathStroke(canvas, outline);
  }
  canvas.end();
  if (!regionPixels.isEmpty() || ARecompose) TmpShow(regionPixels, region, ARecompose);
  FTmpDrawnCount = n;
  return true;
}

void TYnkGesture::TmpShow(const QRect& ARegionPixels, const TRectF& ARegion, bool ARecompose) {
  QImage& tmp = FView.TmpBitmap();
  FView.TmpMark(ARegionPixels);
  // Smooth sampling spreads a changed image pixel over its neighbours' view pixels: show one
  // image pixel more. The stroke's earlier ink lies around the region, so all of the layer
  // takes part. Over a new snapshot the whole stroke is shown again.
  TRectF shown = ARegion.Inflated(1);
  if (ARecompose) shown = shown.United(ToRectF(FView.TmpDirty()));
  FView.BitmapUpdatePart(LayerRect(tmp), shown, KindTraits(FCrYnkHead.YnkType).PreviewOpacity(),
                         true);
}

void TYnkGesture::TmpDraw() {
  const TYnkKindTraits& kind = KindTraits(FCrYnkHead.YnkType);
  if (kind.Input == TYnkInput::ViewMove) {
    FView.BitmapUpdate();
    return;
  }
  QImage& tmp = FView.TmpBitmap();
  if (tmp.isNull()) return;
  // A drawing made against an older snapshot (the view changed under the drag) is shown whole.
  const bool recompose = FView.SnapshotSerial() != FSnapshotSerial;
  FSnapshotSerial = FView.SnapshotSerial();
  if (kind.IsFreehand() && kind.Update != TTmpUpdate::Whole && TmpDrawIncremental(recompose))
    return;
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
  if (kind.IsEditHandle() && !wholePixelMove) {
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
  } else if (kind.IsEditHandle()) {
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
  } else {
    TPolygon shape;
    const TPolygon* points = &MPoints;
    if (kind.PreviewShape != nullptr) {
      shape = kind.PreviewShape(MPoints);
      points = &shape;
    }
    tmpRect = PolygonBounds(*points, FCrYnkHead.YnkWidth).Intersected(whole);
    // Nothing may fall outside the region that is shown and cleared next time.
    canvas.setClipRect(ToQRect(tmpRect));
    TmpStrokeDraw(canvas, *points);
    // A freehand stroke only grows; a shape may shrink, so what the last drawing showed is
    // refreshed with it.
    area = kind.IsFreehand() ? tmpRect : FPrevTmpRect.United(tmpRect);
  }
  canvas.end();
  if (!turned.isEmpty()) PictureTurn(tmp, turned);
  FView.TmpMark(ToQRect(tmpRect) & tmp.rect());
  FView.BitmapUpdatePart(tmpRect, area, kind.PreviewOpacity());
  FPrevTmpRect = tmpRect;
}

void TYnkGesture::PictureTurn(QImage& ALayer, const QRect& ARect) const {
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

void TYnkGesture::SelPictureMake() {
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

void TYnkGesture::SelShownMake(QRect AInk) {
  const QImage& tmp = FView.TmpBitmap();
  if (AInk.isNull()) {
    for (const TYnkCommandPtr& command : FView.SelectedList())
      AInk |= CommandInkRect(command->YnkHead, command->YnkPoints);
    AInk &= tmp.rect();
  }
  // Where the selection layer showed the strokes and the frame, hidden while they move.
  const float frame = 2.0f / std::max(FView.InterfaceZoom(), 0.01f) + 1.0f;
  FSelShownRect =
      ToRectF(AInk).United(Manager()->SelectedRect().Inflated(frame)).Intersected(LayerRect(tmp));
}

size_t TYnkGesture::SelectedPointCount() const {
  size_t points = 0;
  for (const TYnkCommandPtr& command : FView.SelectedList()) points += command->YnkPoints.size();
  return points;
}
