// Freehand strokes: every sample a point, the preview brought up to date at the cost of what
// the new points changed, and the stroke recorded at the release.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "surface/Rects.h"
#include "surface/ToolHandlers.h"

namespace {

// Runs of segments this close along the stroke are redrawn as one.
constexpr int kRunMergeGap = 256;

TRectF LayerRect(const QImage& ALayer) {
  return TRectF{0, 0, static_cast<float>(ALayer.width()), static_cast<float>(ALayer.height())};
}

}  // namespace

void TStrokeHandler::Press(const TInputSample& ASample) {
  FPoints.reserve(static_cast<size_t>(PointsChunk));
  FPoints.push_back(ImagePoint(ASample));
  // The badge number the stroke will get, for its preview.
  if (KindTraits(FHead.YnkType).Numbered && FView.YnkManager() != nullptr)
    FHead.YnkOrder = FView.YnkManager()->NextOrderNumber();
  SnapshotBegin();
}

void TStrokeHandler::Move(const TInputSample& ASample) {
  // Every sample is a point; none is filtered out.
  FPoints.push_back(ImagePoint(ASample));
}

bool TStrokeHandler::Commit(TYnkManager& AManager) {
  AManager.Add(FHead, FPoints, FSetup.IsSmoothing);
  return true;
}

void TStrokeHandler::TmpDraw() {
  if (FView.TmpBitmap().isNull()) return;
  // A drawing made against an older snapshot (the view changed under the drag) is shown whole.
  const bool recompose = SnapshotChanged();
  if (KindTraits(FHead.YnkType).Update != TTmpUpdate::Whole && TmpDrawIncremental(recompose))
    return;
  PolygonPreview(FPoints, true);
}

// Redrawing a long path from all its points costs far more than a frame (Qt strokes and fills
// the whole outline), so only the region of the segments added since the last drawing is
// redrawn: cleared, then every segment that reaches it drawn again, clipped to it. A stroke's
// ink is the union of its segments' ink, so the region ends up exactly as a full redraw would
// leave it, and the rest of the layer is unchanged. The segments that reach the region are
// found through their bounds' index, not by looking at every one: a frame costs the same at any
// length. Brush strokes are separate lines whose widths depend on all earlier ones: only their
// new segments are drawn, over the earlier frames, with the width state those frames reached.
bool TStrokeHandler::TmpDrawIncremental(bool ARecompose) {
  QImage& tmp = FView.TmpBitmap();
  const TTmpUpdate mode = KindTraits(FHead.YnkType).Update;
  const size_t n = FPoints.size();
  // The last point drawn before gets a join instead of an end cap.
  const size_t first = FTmpDrawnCount > 0 ? FTmpDrawnCount - 1 : 0;

  if (FTmpDrawnCount == 0) {
    FView.TmpErase();  // the previous stroke
    FBrushRunning = 1024;
    FTmpIndex.Clear();
  }
  if (mode == TTmpUpdate::Runs && FHead.YnkDash != TStrokeDash::Solid)
    return TmpDrawDashed(ARecompose);

  const auto at = [this](size_t i) { return FPoints.begin() + static_cast<ptrdiff_t>(i); };
  const TPolygon fresh(at(first), at(n));
  const TRectF region = PolygonBounds(fresh, FHead.YnkWidth).Intersected(LayerRect(tmp));
  const QRect regionPixels = ToQRect(region) & tmp.rect();

  // Brush segments are drawn on top of the earlier frames, never again.
  if (mode == TTmpUpdate::Prefix) {
    QPainter canvas(&tmp);
    canvas.setRenderHint(QPainter::Antialiasing);
    BrushSegments(canvas, FHead, FPoints, first, FBrushRunning);
    canvas.end();
    TmpShow(regionPixels, region, ARecompose);
    FTmpDrawnCount = n;
    return true;
  }

  // Segment i joins points i and i + 1; its ink lies within half the width plus one.
  const float margin = FHead.YnkWidth / 2 + 1;
  for (size_t i = FTmpIndex.Size(); i + 1 < n; ++i)
    FTmpIndex.Add(TRectF::Spanning(FPoints[i], FPoints[i + 1]).Inflated(margin));

  FView.TmpErase(regionPixels);
  QPainter canvas(&tmp);
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setClipRect(regionPixels);

  const auto draw = [&](size_t a, size_t b) {  // points a .. b, both included
    PreviewDraw(canvas, TPolygon(at(a), at(b + 1)));
  };
  if (n == 1) {
    draw(0, 0);
  } else {
    FTmpReaching.clear();
    FTmpIndex.Find(region, FTmpReaching);
    // Runs of consecutive segments that reach the region; rainbow runs are widened back to a
    // multiple of seven and merged, so that no segment is drawn twice.
    bool pending = false;
    size_t pendingStart = 0;
    size_t pendingEnd = 0;
    const auto runDone = [&](size_t a, size_t b) {  // segments a .. b
      // A rainbow run starts where the colour cycle does. Runs close along the stroke are
      // drawn as one: for a path, where they cross, the anti-aliased edges are then those of
      // one outline, as in the full drawing; runs far apart are drawn on their own, as
      // stroking everything between them would cost a slow frame.
      const size_t start = mode == TTmpUpdate::Runs7 ? a - a % 7 : a;
      if (pending && start <= pendingEnd + 1 + kRunMergeGap) {
        pendingEnd = b;
        return;
      }
      if (pending) draw(pendingStart, pendingEnd + 1);
      pending = true;
      pendingStart = start;
      pendingEnd = b;
    };
    for (size_t k = 0; k < FTmpReaching.size();) {
      size_t end = k + 1;
      while (end < FTmpReaching.size() && FTmpReaching[end] == FTmpReaching[end - 1] + 1) ++end;
      runDone(FTmpReaching[k], FTmpReaching[end - 1]);
      k = end;
    }
    if (pending) draw(pendingStart, pendingEnd + 1);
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
bool TStrokeHandler::TmpDrawDashed(bool ARecompose) {
  QImage& tmp = FView.TmpBitmap();
  const size_t n = FPoints.size();
  QPainter canvas(&tmp);
  canvas.setRenderHint(QPainter::Antialiasing);
  // The kind's drawing sets its pen, given no points.
  PreviewDraw(canvas, TPolygon());
  if (FTmpDrawnCount == 0) FDashTrail.Reset(DashLengths(canvas.pen()));
  const size_t changed = FDashTrail.Extend(std::span<const TPointF>(FPoints.data(), n));
  if (!FDashTrail.Cuttable()) return false;
  const std::vector<TPolygon>& pieces = FDashTrail.Pieces();
  const float width = FHead.YnkWidth;
  TRectF region;
  if (!FDashTrail.Moved()) {
    // A click so far: its dot, as the commit draws it.
    region = PolygonBounds(FPoints, width).Intersected(LayerRect(tmp));
    const QRect regionPixels = ToQRect(region) & tmp.rect();
    FView.TmpErase(regionPixels);
    canvas.setClipRect(regionPixels);
    PreviewDraw(canvas, FPoints);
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

void TStrokeHandler::TmpShow(const QRect& ARegionPixels, const TRectF& ARegion, bool ARecompose) {
  QImage& tmp = FView.TmpBitmap();
  FView.TmpMark(ARegionPixels);
  // Smooth sampling spreads a changed image pixel over its neighbours' view pixels: show one
  // image pixel more. The stroke's earlier ink lies around the region, so all of the layer
  // takes part. Over a new snapshot the whole stroke is shown again.
  TRectF shown = ARegion.Inflated(1);
  if (ARecompose) shown = shown.United(ToRectF(FView.TmpDirty()));
  FView.BitmapUpdatePart(LayerRect(tmp), shown, KindTraits(FHead.YnkType).PreviewOpacity(), true);
}
