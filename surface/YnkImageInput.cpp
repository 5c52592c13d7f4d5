// Pointer input: the tool of a press (the user's, or one chosen by a held key), point capture,
// the drawing of the stroke in progress at idle time, and the commit at the release.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "settings/Settings.h"
#include "surface/SelectEdit.h"
#include "surface/YnkImage.h"

namespace {

constexpr uint16_t kKeyShift = 16;
constexpr uint16_t kKeyF = 'F';
constexpr double kPi = std::numbers::pi;

bool IsMarkerKind(TYnkType k) {
  return (k >= YnkMarker && k <= YnkIsStrokeMarker) || (k >= YnkLineMarker && k <= YnkIsMarker);
}

// User kinds that a held key may replace.
bool KeyMayReplace(TYnkType k) {
  switch (k) {
    case YnkPen:
    case YnkRbPen:
    case YnkSArPen:
    case YnkBArPen:
    case YnkBrushPen:
    case YnkMarker:
    case YnkRbMarker:
    case YnkSArMarker:
    case YnkBArMarker:
    case YnkBrushMarker:
      return true;
    default:
      return k >= YnkLinePen && k <= YnkIsMarker;
  }
}

// Opacity of the preview of a kind in progress.
float TmpOpacity(TYnkType k) {
  if (k == YnkEraser) return EraserTrailOpacity;
  if (IsMarkerKind(k) || IsEditHandle(k)) return MarkerOpacity;
  return 1.0f;
}

// The direction of q seen from c, with a vertical direction defined when they share x.
double Direction(TPointF c, TPointF q) {
  if (q.X == c.X) return q.Y >= c.Y ? kPi / 2 : -kPi / 2;
  return std::atan2(static_cast<double>(q.Y) - c.Y, static_cast<double>(q.X) - c.X);
}

double Distance(TPointF a, TPointF b) {
  return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

TRectF ClampRect(const TRectF& r, const QImage& image) {
  const auto W = static_cast<float>(image.width());
  const auto H = static_cast<float>(image.height());
  return TRectF{std::clamp(r.Left, 0.0f, W), std::clamp(r.Top, 0.0f, H),
                std::clamp(r.Right, 0.0f, W), std::clamp(r.Bottom, 0.0f, H)};
}

TRectF UnionRect(const TRectF& a, const TRectF& b) {
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  if (b.Width() <= 0 || b.Height() <= 0) return a;
  return TRectF{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom)};
}

QRect PixelRect(const TRectF& R) {
  const int l = static_cast<int>(std::floor(R.Left));
  const int t = static_cast<int>(std::floor(R.Top));
  const int r = static_cast<int>(std::ceil(R.Right));
  const int b = static_cast<int>(std::ceil(R.Bottom));
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// 65 points of the ellipse about (cx, cy), the last equal to the first.
TPolygon EllipsePoints(double cx, double cy, double rx, double ry) {
  TPolygon points(65);
  for (int i = 0; i < 64; ++i) {
    const double theta = i * 2 * kPi / 64;
    points[static_cast<size_t>(i)] = TPointF{static_cast<float>(cx + rx * std::sin(theta)),
                                             static_cast<float>(cy + ry * std::cos(theta))};
  }
  points[64] = points[0];
  return points;
}

}  // namespace

void TYnkImage::KeyStateSet(TKeyState AKeyState) {
  FKeyState = std::move(AKeyState);
}

void TYnkImage::YnkHeadSet(TYnkType AYnkType, TAlphaColor AYnkColor, float AYnkWidth,
                           TStrokeDash AYnkDash) {
  YnkHead.YnkType = AYnkType;
  YnkHead.YnkColor = AYnkColor;
  YnkHead.YnkWidth = AYnkWidth;
  YnkHead.YnkDash = AYnkDash;
  YnkHead.YnkCap = FlatCapKinds.Contains(AYnkType) ? TStrokeCap::Flat : TStrokeCap::Round;
}

TYnkType TYnkImage::HeldKeyTool() const {
  TYnkType k = YnkNone;
  for (const TKeyTool& entry : KeyToolTable) {
    if (FKeyState(entry.Key)) {
      k = entry.Kind;
      break;
    }
  }
  // X or Z with Shift: the straight arrows (Shift alone gives the straight line, as X and Z
  // come first in the table).
  if (k == YnkSArPen && FKeyState(kKeyShift)) k = YnkLSArPen;
  if (k == YnkBArPen && FKeyState(kKeyShift)) k = YnkLBArPen;
  return k;
}

void TYnkImage::CrYnkHeadSet() {
  if (IsEditHandle(CrYnkEdit)) {
    CrYnkHead.YnkType = CrYnkEdit;
    return;
  }
  CrYnkHead = YnkHead;
  TYnkType k = HeldKeyTool();
  switch (k) {
    case YnkViewMove:
      CrYnkHead.YnkType = YnkViewMove;
      return;
    case YnkEraser:
      CrYnkHead.YnkType = YnkEraser;
      CrYnkHead.YnkWidth = EraserThickness;
      return;
    case YnkPointer:
      CrYnkHead.YnkType = YnkPointer;
      CrYnkHead.YnkColor = PointerColor;
      return;
    case YnkNone:
      return;
    default:
      break;
  }
  const TYnkType user = YnkHead.YnkType;
  if (k == YnkLinePen) {
    // Shift turns an arrow pen into the straight arrow with the same heads.
    switch (user) {
      case YnkSArPen:
        k = YnkLSArPen;
        break;
      case YnkBArPen:
        k = YnkLBArPen;
        break;
      case YnkSArMarker:
        k = YnkLSArMarker;
        break;
      case YnkBArMarker:
        k = YnkLBArMarker;
        break;
      default:
        break;
    }
  }
  if (IsMarkerKind(user)) k = MarkerOf(k);
  if (KeyMayReplace(user)) {
    CrYnkHead.YnkType = k;
    // The rainbow colour is no colour to draw with.
    if (user == YnkRbPen || user == YnkRbMarker) CrYnkHead.YnkColor = 0xFFFF0000;
  }
}

void TYnkImage::ImageMouseDown(float X, float Y) {
  if (FYnkManager == nullptr) return;
  // The handle under the press itself: a press without a hover move before it (touch, or a
  // selection, zoom or history that changed since the last move) must not act on a stale one.
  CrYnkEdit = EditHitTest(X, Y);
  CrYnkHeadSet();
  if (CrYnkHead.YnkType == YnkPointer) {
    CrYnkHead.YnkType = YnkPointer0;
    CrYnkHead.YnkColor = PointerColor;
  }
  const TYnkType kind = CrYnkHead.YnkType;
  if (PointerKinds.Contains(kind)) return;

  MPoints.clear();
  if (kind == YnkViewMove) {
    MPoints.push_back(TPointF{YnkOffset.X - X, YnkOffset.Y - Y});
    MCount = 1;
    MPointsLength = 1;
  } else if (kind < YnkIsStroke) {
    MPointsLength = PointsChunk;
    MPoints.reserve(static_cast<size_t>(MPointsLength));
    MPoints.push_back(ScreenToImage(TPointF{X, Y}));
    MCount = 1;
  } else {
    const TPointF p = ScreenToImage(TPointF{X, Y});
    MPoints = {p, p};
    MCount = 2;
    MPointsLength = 2;
  }
  if (IsEditHandle(kind)) Trans = Ar3x3Identity;

  // A press anywhere but on a handle drops the selection, whatever the kind.
  if (!SelectedList.empty() && CrYnkEdit == YnkEditNone) {
    FYnkManager->Add(YnkSelectNone);
    LayersUpdate();
    Q_EMIT HistoryChanged();
  }
  // The badge number the stroke will get, for its preview.
  if (kind == YnkOrderPen || kind == YnkOrderMarker)
    CrYnkHead.YnkOrder = FYnkManager->NextOrderNumber();

  // The snapshot the drag is shown over; the view buffer starts from it.
  PixelsCopy(FDisplay, OrgBitmap);
  PixelsCopy(FDisplay, Bitmap1);
  FPartDirty = QRect();
  FPrevTmpRect = TRectF{};
  FTmpDrawnCount = 0;
  isTmpRecompose = false;
  isMouseDown = true;
  CursorHandApply();
}

void TYnkImage::ImageMouseMove(float X, float Y) {
  if (FYnkManager == nullptr) return;
  if (isMouseDown) {
    const TYnkType kind = CrYnkHead.YnkType;
    if (kind == YnkViewMove) {
      YnkOffset = TPointF{MPoints[0].X + X, MPoints[0].Y + Y};
      if (FYnkMode == ymDesktop) OffsetClamp();
      Q_EMIT ViewChanged();
    } else if (kind < YnkIsStroke) {
      if (MCount == MPointsLength) {
        MPointsLength += PointsChunk;
        MPoints.reserve(static_cast<size_t>(MPointsLength));
      }
      MPoints.push_back(ScreenToImage(TPointF{X, Y}));
      ++MCount;
    } else {
      MPoints[static_cast<size_t>(MCount - 1)] = ScreenToImage(TPointF{X, Y});
      if (IsEditHandle(CrYnkEdit)) {
        EditTransUpdate();
      } else if ((kind == YnkArc0Pen || kind == YnkArc0Marker) && !FKeyState(kKeyF)) {
        // F let go while dragging: the radius point stays as the arc's start and a third
        // point follows the pointer.
        MPoints.resize(3);
        MCount = 3;
        MPointsLength = 3;
        MPoints[2] = ScreenToImage(TPointF{X, Y});
        CrYnkHead.YnkType = kind == YnkArc0Pen ? YnkArc1Pen : YnkArc1Marker;
      }
    }
    isTmpDraw = true;
    if (!FIdleTimer->isActive()) FIdleTimer->start();
  } else {
    CrYnkEdit = EditHitTest(X, Y);
    CursorHoverApply();
  }
  CursorHandApply();
}

void TYnkImage::IdleDraw() {
  if (FYnkManager == nullptr || !isTmpDraw || isTmpDrawing) return;
  isTmpDrawing = true;
  TmpDraw();
  isTmpDraw = false;
  isTmpDrawing = false;
  if (isReleasePending) {
    isReleasePending = false;
    ReleaseCommit();
  }
}

namespace {

TTmpUpdate TmpUpdateOf(const TYnkHead& head) {
  switch (head.YnkType) {
    case YnkPen:
    case YnkSArPen:
    case YnkBArPen:
    case YnkMarker:
    case YnkSArMarker:
    case YnkBArMarker:
    case YnkEraser:
      return head.YnkDash == TStrokeDash::Solid ? TTmpUpdate::Runs : TTmpUpdate::Whole;
    case YnkRbPen:
    case YnkRbMarker:
      return TTmpUpdate::Runs7;
    case YnkOrderPen:
    case YnkOrderMarker:
    case YnkBrushPen:
    case YnkBrushMarker:
      return TTmpUpdate::Prefix;
    default:
      return TTmpUpdate::Whole;
  }
}

// Runs of segments this close along the stroke are redrawn as one.
constexpr int kRunMergeGap = 256;

bool Intersects(const TRectF& a, const TRectF& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

}  // namespace

void TYnkImage::TmpStrokeDraw(QPainter& ACanvas, const TPolygon& APoints) {
  switch (CrYnkHead.YnkType) {
    case YnkPen:
    case YnkSArPen:
    case YnkBArPen:
    case YnkMarker:
    case YnkSArMarker:
    case YnkBArMarker:
    case YnkArc0Pen:
    case YnkArc1Pen:
    case YnkArc0Marker:
    case YnkArc1Marker:
      // The arrowheads appear with the committed stroke.
      DrawStroke(ACanvas, CrYnkHead, APoints);
      break;
    case YnkRbPen:
    case YnkRbMarker:
      DrawRainbowStroke(ACanvas, CrYnkHead, APoints);
      break;
    case YnkOrderPen:
    case YnkOrderMarker:
      DrawOrderBrush(ACanvas, CrYnkHead, APoints);
      break;
    case YnkBrushPen:
    case YnkBrushMarker:
      DrawBrushStroke(ACanvas, CrYnkHead, APoints);
      break;
    case YnkEraser:
      DrawEraserTrail(ACanvas, CrYnkHead, APoints);
      break;
    case YnkSelectLasso:
      DrawSelectLasso(ACanvas, APoints, YnkZoom);
      break;
    case YnkSelectRect: {
      const TPointF p0 = APoints[0];
      const TPointF p1 = APoints[1];
      DrawSelectRect(ACanvas,
                     TRectF{std::min(p0.X, p1.X), std::min(p0.Y, p1.Y), std::max(p0.X, p1.X),
                            std::max(p0.Y, p1.Y)},
                     YnkZoom);
      break;
    }
    case YnkLinePen:
    case YnkLSArPen:
    case YnkLBArPen:
    case YnkLineMarker:
    case YnkLSArMarker:
    case YnkLBArMarker:
      DrawLineShape(ACanvas, CrYnkHead, APoints);
      break;
    case YnkRectPen:
    case YnkRectMarker:
      DrawRectShape(ACanvas, CrYnkHead, APoints);
      break;
    case YnkOvalPen:
    case YnkOvalMarker:
      DrawOvalShape(ACanvas, CrYnkHead, APoints);
      break;
    default:
      break;
  }
}

// Redrawing a long path from all its points costs far more than a frame (Qt strokes and fills
// the whole outline), so only the region of the segments added since the last drawing is
// redrawn: cleared, then every segment that reaches it drawn again, clipped to it. A stroke's
// ink is the union of its segments' ink, so the region ends up exactly as a full redraw would
// leave it, and the rest of the layer is unchanged.
void TYnkImage::TmpDrawIncremental() {
  const TTmpUpdate mode = TmpUpdateOf(CrYnkHead);
  const int n = MCount;
  // The last point drawn before gets a join instead of an end cap.
  const int first = std::max(FTmpDrawnCount - 1, 0);
  const TPolygon fresh(MPoints.begin() + first, MPoints.begin() + n);
  const TRectF region = ClampRect(PolygonBounds(fresh, CrYnkHead.YnkWidth), TmpBitmap);
  const QRect regionPixels = PixelRect(region) & TmpBitmap.rect();

  QPainter canvas(&TmpBitmap);
  canvas.setCompositionMode(QPainter::CompositionMode_Source);
  if (FTmpDrawnCount == 0 && !FTmpDirty.isEmpty()) {
    canvas.fillRect(FTmpDirty, Qt::transparent);  // the previous stroke
    FTmpDirty = QRect();
  }
  canvas.fillRect(regionPixels, Qt::transparent);
  canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setClipRect(regionPixels);

  const auto draw = [&](int a, int b) {  // points a .. b, both included
    TmpStrokeDraw(canvas, TPolygon(MPoints.begin() + a, MPoints.begin() + b + 1));
  };
  if (n == 1) {
    draw(0, 0);
  } else {
    // Segment i joins points i and i + 1; its ink lies within half the width plus one.
    const float margin = CrYnkHead.YnkWidth / 2 + 1;
    const auto reaches = [&](int i) {
      const TPointF p = MPoints[static_cast<size_t>(i)];
      const TPointF q = MPoints[static_cast<size_t>(i) + 1];
      const TRectF bounds{std::min(p.X, q.X) - margin, std::min(p.Y, q.Y) - margin,
                          std::max(p.X, q.X) + margin, std::max(p.Y, q.Y) + margin};
      return Intersects(bounds, region);
    };
    // Runs of consecutive segments that reach the region; rainbow runs are widened back to a
    // multiple of seven and merged, so that no segment is drawn twice.
    int runStart = -1;
    int pendingStart = -1;
    int pendingEnd = -1;
    int lastReaching = -1;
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
    for (int i = 0; i <= n - 2; ++i) {
      const bool hit = reaches(i);
      if (hit) lastReaching = i;
      if (mode == TTmpUpdate::Prefix) continue;
      if (hit && runStart < 0) runStart = i;
      if (runStart >= 0 && !hit) {
        runDone(runStart, i - 1);
        runStart = -1;
      }
    }
    if (runStart >= 0) runDone(runStart, n - 2);
    if (pendingStart >= 0) draw(pendingStart, pendingEnd + 1);
    if (mode == TTmpUpdate::Prefix && lastReaching >= 0) draw(0, lastReaching + 1);
  }
  canvas.end();

  FTmpDirty |= regionPixels;
  FTmpDrawnCount = n;
  // Smooth sampling spreads a changed image pixel over its neighbours' view pixels: show one
  // image pixel more. The stroke's earlier ink lies around the region, so all of the layer
  // takes part.
  TRectF shown{region.Left - 1, region.Top - 1, region.Right + 1, region.Bottom + 1};
  if (isTmpRecompose) {
    shown = UnionRect(
        shown, TRectF{static_cast<float>(FTmpDirty.left()), static_cast<float>(FTmpDirty.top()),
                      static_cast<float>(FTmpDirty.right() + 1),
                      static_cast<float>(FTmpDirty.bottom() + 1)});
    isTmpRecompose = false;
  }
  const TRectF layer{0, 0, static_cast<float>(TmpBitmap.width()),
                     static_cast<float>(TmpBitmap.height())};
  BitmapUpdatePart(layer, shown, TmpOpacity(CrYnkHead.YnkType), true);
}

void TYnkImage::TmpDraw() {
  const TYnkType kind = CrYnkHead.YnkType;
  if (kind == YnkViewMove) {
    BitmapUpdate();
    return;
  }
  if (TmpBitmap.isNull()) return;
  if (kind < YnkIsStroke && TmpUpdateOf(CrYnkHead) != TTmpUpdate::Whole) {
    TmpDrawIncremental();
    return;
  }
  const TRectF whole{0, 0, static_cast<float>(TmpBitmap.width()),
                     static_cast<float>(TmpBitmap.height())};

  QPainter canvas(&TmpBitmap);
  // Only the previous drawing's region holds ink.
  canvas.setCompositionMode(QPainter::CompositionMode_Source);
  if (!FTmpDirty.isEmpty()) canvas.fillRect(FTmpDirty, Qt::transparent);
  canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  canvas.setRenderHint(QPainter::Antialiasing);

  TRectF tmpRect;
  TRectF area;
  if (IsEditHandle(kind)) {
    // The transformed strokes keep their widths, arrowheads and badges, which the transformed
    // selection bounds do not hold once the selection shrinks: the temporary layer is shown
    // whole, as the selection is shown only here while it is dragged and the whole image is
    // refreshed anyway.
    tmpRect = whole;
    ExecuteBitmapTemp(SelectedList, Trans, canvas);
    area = whole;
  } else {
    TPolygon shape;
    const TPolygon* points = &MPoints;
    if (kind == YnkArc0Pen || kind == YnkArc0Marker) {
      shape = CirclePoints(MPoints);
      points = &shape;
    } else if (kind == YnkArc1Pen || kind == YnkArc1Marker) {
      shape = ArcPoints(MPoints);
      points = &shape;
    }
    tmpRect = ClampRect(PolygonBounds(*points, CrYnkHead.YnkWidth), TmpBitmap);
    // Nothing may fall outside the region that is shown and cleared next time.
    canvas.setClipRect(PixelRect(tmpRect));
    TmpStrokeDraw(canvas, *points);
    // A freehand stroke only grows; a shape may shrink, so what the last drawing showed is
    // refreshed with it.
    area = kind < YnkIsStroke ? tmpRect : UnionRect(FPrevTmpRect, tmpRect);
    if (isTmpRecompose) area = UnionRect(area, tmpRect);
  }
  canvas.end();
  isTmpRecompose = false;
  FTmpDirty = PixelRect(tmpRect) & TmpBitmap.rect();
  BitmapUpdatePart(tmpRect, area, TmpOpacity(kind));
  FPrevTmpRect = tmpRect;
}

void TYnkImage::ImageMouseUp() {
  if (FYnkManager == nullptr || !isMouseDown) return;
  isMouseDown = false;
  isTmpDraw = false;
  FIdleTimer->stop();
  CursorHandApply();
  // A release delivered while a drawing runs commits once that drawing has finished, so it
  // never waits inside it.
  if (isTmpDrawing) {
    isReleasePending = true;
    return;
  }
  ReleaseCommit();
}

void TYnkImage::ReleaseCommit() {
  if (FYnkManager == nullptr) return;
  const TYnkType kind = CrYnkHead.YnkType;
  if (kind < YnkIsStroke && kind != YnkViewMove)
    MPoints.resize(static_cast<size_t>(std::max(MCount, 0)));
  switch (kind) {
    case YnkViewMove:
      break;
    case YnkSelectLasso:
      SelectLassoCommit();
      break;
    case YnkSelectRect:
      SelectRectCommit();
      break;
    case YnkRectPen:
    case YnkRectMarker:
      RectCommit();
      break;
    case YnkOvalPen:
    case YnkOvalMarker:
      OvalCommit();
      break;
    case YnkArc0Pen:
    case YnkArc0Marker:
      CircleCommit();
      break;
    case YnkArc1Pen:
    case YnkArc1Marker:
      ArcCommit();
      break;
    default:
      if (IsEditHandle(kind))
        FYnkManager->AddEdit(Trans);
      else
        FYnkManager->Add(CrYnkHead, MPoints, IsSmoothing);
      break;
  }
  LayersUpdate();
  if (kind != YnkViewMove) Q_EMIT HistoryChanged();
}

TPolygon TYnkImage::RectPoints(TPointF P0, TPointF P1) {
  return TPolygon{P0, TPointF{P0.X, P1.Y}, P1, TPointF{P1.X, P0.Y}, P0};
}

TPolygon TYnkImage::OvalPoints(TPointF P0, TPointF P1) {
  const double cx = (static_cast<double>(P0.X) + P1.X) / 2;
  const double cy = (static_cast<double>(P0.Y) + P1.Y) / 2;
  const double rx = std::abs(static_cast<double>(P0.X) - P1.X) / 2;
  const double ry = std::abs(static_cast<double>(P0.Y) - P1.Y) / 2;
  return EllipsePoints(cx, cy, rx, ry);
}

TPolygon TYnkImage::CirclePoints(const TPolygon& APoints) {
  if (APoints.size() < 2) return {};
  const double r = Distance(APoints[0], APoints[1]);
  return EllipsePoints(APoints[0].X, APoints[0].Y, r, r);
}

TPolygon TYnkImage::ArcPoints(const TPolygon& APoints) {
  if (APoints.size() < 3) return {};
  const TPointF c = APoints[0];
  const TPointF s = APoints[1];
  const TPointF e = APoints[2];
  const double r = Distance(c, s);
  const double h = kPi / 2 - Direction(c, e);
  double l = kPi / 2 - Direction(c, s);
  if (h > l) l += 2 * kPi;
  const double L = l - h;
  const int m = static_cast<int>(std::nearbyint(L * 64 / (2 * kPi)));
  TPolygon points(static_cast<size_t>(m + 2));
  for (int i = 0; i <= m + 1; ++i) {
    const double o = h + static_cast<double>(i) / (m + 1) * L;
    points[static_cast<size_t>(i)] = TPointF{static_cast<float>(c.X + r * std::sin(o)),
                                             static_cast<float>(c.Y + r * std::cos(o))};
  }
  return points;
}

void TYnkImage::ShapeAdd(const TPolygon& APoints) {
  // Shapes are recorded as polylines of the plain pen or marker, never smoothed.
  TYnkHead head = CrYnkHead;
  head.YnkType = CrYnkHead.YnkType < YnkIsPen ? YnkPen : YnkMarker;
  FYnkManager->Add(head, APoints, false);
}

void TYnkImage::RectCommit() {
  ShapeAdd(RectPoints(MPoints[0], MPoints[1]));
}

void TYnkImage::OvalCommit() {
  ShapeAdd(OvalPoints(MPoints[0], MPoints[1]));
}

void TYnkImage::CircleCommit() {
  ShapeAdd(CirclePoints(MPoints));
}

void TYnkImage::ArcCommit() {
  ShapeAdd(ArcPoints(MPoints));
}

void TYnkImage::mousePressEvent(QMouseEvent* event) {
  Q_EMIT Pressed();
  // Further buttons pressed during a drag neither restart nor end it.
  if (isMouseDown) return;
  const QPointF p = event->position();
  ImageMouseDown(static_cast<float>(p.x()), static_cast<float>(p.y()));
  if (isMouseDown) FDownButton = event->button();
}

void TYnkImage::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  ImageMouseMove(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TYnkImage::mouseReleaseEvent(QMouseEvent* event) {
  if (isMouseDown && event->button() != FDownButton) return;
  ImageMouseUp();
}

void TYnkImage::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (FYnkManager == nullptr) return;
  // The event carries the pointer position it happened at.
  const QPointF p = event->position();
  ViewZoomStep(TPointF{static_cast<float>(p.x()), static_cast<float>(p.y())},
               event->angleDelta().y());
}

void TYnkImage::keyPressEvent(QKeyEvent* event) {
  QApplication::beep();
  // The window handles the keys.
  event->ignore();
}

void TYnkImage::leaveEvent(QEvent* event) {
  YnkCursorState.isLeave = true;
  QWidget::leaveEvent(event);
}
