#include "render/Render.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include <sys/mman.h>

#include "model/Transforms.h"
#include "render/Blend.h"

QColor ToQColor(TAlphaColor color) {
  return QColor::fromRgba(color);
}

Qt::PenStyle ToQtPenStyle(TStrokeDash dash) {
  switch (dash) {
    case TStrokeDash::Dash:
      return Qt::DashLine;
    case TStrokeDash::Dot:
      return Qt::DotLine;
    case TStrokeDash::DashDot:
      return Qt::DashDotLine;
    case TStrokeDash::DashDotDot:
      return Qt::DashDotDotLine;
    case TStrokeDash::Solid:
    case TStrokeDash::Custom:
      break;
  }
  return Qt::SolidLine;
}

Qt::PenCapStyle ToQtCapStyle(TStrokeCap cap) {
  return cap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap;
}

TYnkLayer CommandLayer(TYnkType kind) {
  return KindTraits(kind).Layer;
}

namespace {

void SetStroke(QPainter& canvas, TAlphaColor color, float width, Qt::PenStyle dash,
               Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
  QPen pen(ToQColor(color));
  pen.setWidthF(width);
  pen.setStyle(dash);
  pen.setCapStyle(cap);
  pen.setJoinStyle(join);
  canvas.setPen(pen);
}

void SetDash(QPainter& canvas, Qt::PenStyle dash) {
  QPen pen = canvas.pen();
  pen.setStyle(dash);
  canvas.setPen(pen);
}

void SetWidth(QPainter& canvas, float width) {
  QPen pen = canvas.pen();
  pen.setWidthF(width);
  canvas.setPen(pen);
}

QPointF Q(TPointF p) {
  return QPointF(p.X, p.Y);
}

// A scene as a fresh canvas starts it: thin solid black pen, flat caps, mitred joins.
void BeginScene(QPainter& canvas, QImage& image) {
  canvas.begin(&image);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  canvas.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  canvas.setBrush(Qt::NoBrush);
}

void BrushStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points,
                 TAlphaColor color) {
  SetStroke(canvas, color, head.YnkWidth, ToQtPenStyle(head.YnkDash), Qt::RoundCap, Qt::RoundJoin);
  int32_t r = 1024;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    SetWidth(canvas, BrushWidthStep(points[i], points[i + 1], head.YnkWidth, r, head.YnkScale));
    canvas.drawLine(Q(points[i]), Q(points[i + 1]));
  }
}

// Clears the pixels that an eraser stroke covers on both layers.
void EraseStroke(QImage& mask, QImage& penLayer, QImage& markerLayer, QPainter& penCanvas,
                 QPainter& markerCanvas, const TYnkHead& head, const TPolygon& points) {
  const TRectF area = PolygonBounds(points, head.YnkWidth);
  // Only the mask pixels inside the area are read, so only they need clearing.
  const QRect clip =
      QRect(QPoint(static_cast<int>(std::trunc(area.Left)), static_cast<int>(std::trunc(area.Top))),
            QPoint(static_cast<int>(std::trunc(area.Right)),
                   static_cast<int>(std::trunc(area.Bottom))))
          .intersected(mask.rect());
  if (clip.isEmpty()) return;
  {
    QPainter maskCanvas;
    BeginScene(maskCanvas, mask);
    maskCanvas.setClipRect(clip);
    maskCanvas.fillRect(clip, Qt::white);
    // The mask keeps a fresh canvas's flat caps and mitred joins.
    SetStroke(maskCanvas, 0xFF000000, head.YnkWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    PathStroke(maskCanvas, points, 1.0f);
  }
  // The layers' pixels are current only outside a scene.
  penCanvas.end();
  markerCanvas.end();
  EraseByMask(mask, penLayer, markerLayer, area);
  BeginScene(penCanvas, penLayer);
  BeginScene(markerCanvas, markerLayer);
}

}  // namespace

void PathStroke(QPainter& canvas, const TPolygon& points, float opacity) {
  if (points.empty()) return;
  QPainterPath path(Q(points[0]));
  const TPointF first = points[0];
  if (std::all_of(points.begin(), points.end(), [&](TPointF p) { return p == first; })) {
    // A click: Qt's stroker drops zero-length lines, so the line to the point itself is
    // given the length QPainter::drawPoint uses; its caps then make the dot.
    path.lineTo(first.X + 1.0 / 63.0, first.Y);
  } else {
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(Q(points[i]));
  }
  const qreal before = canvas.opacity();
  canvas.setOpacity(before * opacity);
  canvas.strokePath(path, canvas.pen());
  canvas.setOpacity(before);
}

namespace {

bool DashCuttable(double ALength, const std::vector<double>& APattern) {
  double cycle = 0.0;
  for (const double element : APattern) cycle += element;
  if (!(cycle > 0.0) || !std::isfinite(ALength)) return false;
  // One more cycle for the part before the first and after the last whole one.
  const size_t dashes = APattern.size() / 2;  // dashes a cycle
  const double pieces = (ALength / cycle + 1.0) * static_cast<double>(dashes);
  return pieces <= static_cast<double>(DashPiecesMax);
}

}  // namespace

std::vector<double> DashLengths(const QPen& pen) {
  if (pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen) return {};
  const QList<qreal> pattern = pen.dashPattern();
  const double unit = std::max(pen.widthF(), 1.0);
  std::vector<double> lengths;
  double sum = 0.0;
  // Dashes and gaps come in pairs; an odd last element is dropped, as Qt's dasher drops it.
  const qsizetype count = pattern.size() & ~qsizetype{1};
  for (qsizetype i = 0; i < count; ++i) {
    const double length = std::max(double{pattern[i]}, 0.0) * unit;
    lengths.push_back(length);
    sum += length;
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return {};
  return lengths;
}

TDashWalk DashStart(const std::vector<double>& APattern) {
  TDashWalk walk;
  walk.Left = APattern.empty() ? 0.0 : APattern[0];
  return walk;
}

void DashPieces(std::span<const TPointF> APoints, const std::vector<double>& APattern,
                TDashWalk& AWalk, std::vector<TPolygon>& APieces) {
  double cycle = 0.0;
  for (const double element : APattern) cycle += element;
  if (!(cycle > 0.0) || !std::isfinite(cycle) || APoints.empty()) return;
  size_t cut = 0;
  TDashWalk w = AWalk;
  TDashWalk restart = w;
  const auto point = [&](size_t i, double along, double length) {
    const TPointF p = APoints[i];
    if (length <= 0.0) return p;
    const TPointF q = APoints[i + 1];
    const double t = along / length;
    return TPointF{static_cast<float>(p.X + (double{q.X} - p.X) * t),
                   static_cast<float>(p.Y + (double{q.Y} - p.Y) * t)};
  };
  TPolygon piece;
  bool inDash = w.Element % 2 == 0;
  if (inDash && w.Segment < APoints.size()) {
    const size_t i = w.Segment;
    const double length = i + 1 < APoints.size()
                              ? std::hypot(double{APoints[i + 1].X} - APoints[i].X,
                                           double{APoints[i + 1].Y} - APoints[i].Y)
                              : 0.0;
    piece.push_back(point(i, w.Along, length));
  }
  for (; w.Segment + 1 < APoints.size(); ++w.Segment, w.Along = 0.0) {
    const size_t i = w.Segment;
    const double length = std::hypot(double{APoints[i + 1].X} - APoints[i].X,
                                     double{APoints[i + 1].Y} - APoints[i].Y);
    if (std::isfinite(length)) {
      // Every element that ends inside this segment; the pattern has a length, so this ends.
      while (w.Left <= length - w.Along) {
        w.Along += w.Left;
        w.Element = (w.Element + 1) % APattern.size();
        w.Left = APattern[w.Element];
        piece.push_back(point(i, w.Along, length));
        if (inDash) {
          APieces.push_back(std::move(piece));
          piece.clear();
          if (++cut > DashPiecesMax) {
            AWalk = restart;
            return;
          }
        }
        inDash = !inDash;
        restart = w;
      }
      w.Left -= length - w.Along;
    }
    if (inDash) piece.push_back(APoints[i + 1]);
  }
  if (inDash) APieces.push_back(std::move(piece));
  AWalk = restart;
}

void DashPieceAdd(QPainterPath& APath, const TPolygon& APiece) {
  if (APiece.size() < 2) return;
  APath.moveTo(Q(APiece[0]));
  for (size_t i = 1; i < APiece.size(); ++i) APath.lineTo(Q(APiece[i]));
}

void DashPathStroke(QPainter& canvas, const QPainterPath& APath) {
  if (APath.isEmpty()) return;
  QPen pen = canvas.pen();
  pen.setStyle(Qt::SolidLine);
  canvas.strokePath(APath, pen);
}

void TDashTrail::Reset(std::vector<double> APattern) {
  FPattern = std::move(APattern);
  FPieces.clear();
  FWalk = DashStart(FPattern);
  FOpen = false;
  FLength = 0.0;
  FMeasured = 0;
  FMoved = false;
  FCuttable = !FPattern.empty();
}

size_t TDashTrail::Extend(std::span<const TPointF> APoints) {
  if (APoints.empty()) return FPieces.size();
  for (size_t i = std::max<size_t>(FMeasured, 1); i < APoints.size(); ++i) {
    FLength += std::hypot(double{APoints[i].X} - APoints[i - 1].X,
                          double{APoints[i].Y} - APoints[i - 1].Y);
    FMoved = FMoved || APoints[i] != APoints[0];
  }
  FMeasured = APoints.size();
  FCuttable = FCuttable && DashCuttable(FLength, FPattern);
  if (!FCuttable) return FPieces.size();
  // The last piece, when it may still grow, is cut again from its start.
  if (FOpen) FPieces.pop_back();
  const size_t changed = FPieces.size();
  DashPieces(APoints, FPattern, FWalk, FPieces);
  FOpen = FWalk.Element % 2 == 0;
  return changed;
}

void DashedStroke(QPainter& canvas, const TPolygon& points) {
  std::vector<double> pattern = DashLengths(canvas.pen());
  if (pattern.empty() || points.empty()) {
    PathStroke(canvas, points, 1.0f);
    return;
  }
  TDashTrail trail;
  trail.Reset(std::move(pattern));
  trail.Extend(points);
  TPolygon click;
  if (!trail.Moved()) {
    // The dot PathStroke makes of a click, dashed like any path.
    const TPointF p = points[0];
    click = {p, TPointF{static_cast<float>(p.X + 1.0 / 63.0), p.Y}};
    trail.Reset(DashLengths(canvas.pen()));
    trail.Extend(click);
  }
  if (!trail.Cuttable()) {
    PathStroke(canvas, points, 1.0f);
    return;
  }
  QPainterPath outline;
  for (const TPolygon& piece : trail.Pieces()) DashPieceAdd(outline, piece);
  DashPathStroke(canvas, outline);
}

void DrawStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  SetStroke(canvas, head.YnkColor, head.YnkWidth, ToQtPenStyle(head.YnkDash),
            ToQtCapStyle(head.YnkCap), Qt::RoundJoin);
  DashedStroke(canvas, points);
}

void DrawRainbowStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  SetStroke(canvas, CycleColors[0], head.YnkWidth, Qt::SolidLine, ToQtCapStyle(head.YnkCap),
            Qt::RoundJoin);
  size_t k = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    QPen pen = canvas.pen();
    pen.setColor(ToQColor(CycleColors[k]));
    canvas.setPen(pen);
    // Separate lines: neighbouring colours meet with their caps.
    canvas.drawLine(Q(points[i - 1]), Q(points[i]));
    k = (k + 1) % CycleColors.size();
  }
}

void DrawSArStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  if (points.empty()) return;
  SetStroke(canvas, head.YnkColor, head.YnkWidth, ToQtPenStyle(head.YnkDash), Qt::RoundCap,
            Qt::RoundJoin);
  DashedStroke(canvas, points);
  SetDash(canvas, Qt::SolidLine);  // the shaft keeps its dash, the barbs are solid
  const size_t n = points.size();
  ArrowHeadAt(canvas, points[n - 1], points[n >= 6 ? n - 6 : 0]);
}

void DrawBArStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  if (points.empty()) return;
  SetStroke(canvas, head.YnkColor, head.YnkWidth, ToQtPenStyle(head.YnkDash), Qt::RoundCap,
            Qt::RoundJoin);
  DashedStroke(canvas, points);
  SetDash(canvas, Qt::SolidLine);
  const size_t n = points.size();
  ArrowHeadAt(canvas, points[0], points[std::min<size_t>(5, n - 1)]);
  ArrowHeadAt(canvas, points[n - 1], points[n >= 6 ? n - 6 : 0]);
}

float ArrowAngle(TPointF tip, TPointF reference) {
  constexpr double pi = std::numbers::pi;
  const float dx = static_cast<float>(double{reference.X} - double{tip.X});
  const float dy = static_cast<float>(double{tip.Y} - double{reference.Y});  // y turned up
  if (dx == 0.0f) return static_cast<float>(dy > 0.0f ? pi / 2 : 3 * pi / 2);
  const double t = std::atan(double{dy} / double{dx});
  if (dx > 0.0f) return static_cast<float>(dy >= 0.0f ? t : t + 2 * pi);
  return static_cast<float>(t + pi);
}

std::array<TPointF, 2> ArrowBarbEnds(TPointF tip, TPointF reference, float thickness) {
  constexpr double spread = std::numbers::pi / 6;
  const double L = double{ArrowHeadScale} * double{thickness};
  const double theta = ArrowAngle(tip, reference);
  // nearbyint rounds halves to even in the default rounding mode.
  auto barb = [&](double angle) {
    return TPointF{static_cast<float>(double{tip.X} + std::nearbyint(L * std::cos(angle))),
                   static_cast<float>(double{tip.Y} - std::nearbyint(L * std::sin(angle)))};
  };
  return {barb(theta + spread), barb(theta - spread)};
}

void ArrowHeadAt(QPainter& canvas, TPointF tip, TPointF reference) {
  const auto ends = ArrowBarbEnds(tip, reference, static_cast<float>(canvas.pen().widthF()));
  canvas.drawLine(Q(tip), Q(ends[0]));
  canvas.drawLine(Q(tip), Q(ends[1]));
}

float BrushWidthStep(TPointF p0, TPointF p1, float width, int32_t& r, float scale) {
  // A hand as fast on a denser screen gives points as many pixels further apart.
  const double unit = scale > 0.0f ? double{scale} : 1.0;
  const double d = std::hypot(double{p1.X} - double{p0.X}, double{p1.Y} - double{p0.Y}) / unit;
  double t = 1024.0;
  if (d >= 10.0) t = std::min((1.0 - (d - 10.0) / 5.0) * 824.0 + 200.0, 1024.0);
  r += t > r ? 30 : -30;
  r = std::clamp(r, 10, 1024);
  return static_cast<float>(r / 1024.0 * double{width});
}

void DrawBrushStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  BrushStroke(canvas, head, points, head.YnkColor);
}

int OrderColorIndex(int32_t N) {
  const int n = static_cast<int>(CycleColors.size());
  return ((N % n) + n) % n;
}

void DrawOrderBrush(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  BrushStroke(canvas, head, points,
              CycleColors[static_cast<size_t>(OrderColorIndex(head.YnkOrder))]);
}

void DrawOrderStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  DrawOrderBrush(canvas, head, points);
  if (!points.empty()) OrderBadge(canvas, points.back(), head.YnkOrder, head.YnkScale);
}

void OrderBadge(QPainter& canvas, TPointF point, int32_t N, float scale) {
  const double s = scale > 0.0f ? double{scale} : 1.0;
  const double r = std::max(canvas.pen().widthF() / 2.0, 8.0 * s);
  const QRectF rect(point.X - r, point.Y - r, 2 * r, 2 * r);
  const Qt::PenJoinStyle join = canvas.pen().joinStyle();
  canvas.setBrush(QBrush(ToQColor(0xFFFFFFFF)));
  canvas.setPen(Qt::NoPen);
  canvas.drawEllipse(rect);
  canvas.setBrush(Qt::NoBrush);
  SetStroke(canvas, 0xFF000000, static_cast<float>(3.0 * s), Qt::SolidLine, Qt::RoundCap, join);
  canvas.drawEllipse(rect);

  // The size is in pixels of the target; QFont takes points at the device's resolution.
  const QPaintDevice* device = canvas.device();
  const double dpi = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
  QFont font;
  font.setBold(true);
  font.setPointSizeF(2 * r / 1.4 * 72.0 / dpi);
  canvas.setFont(font);
  canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(N));
}

void DrawEraserTrail(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  SetStroke(canvas, 0xFFFFFFFF, head.YnkWidth, ToQtPenStyle(head.YnkDash),
            ToQtCapStyle(head.YnkCap), Qt::RoundJoin);
  DashedStroke(canvas, points);
}

namespace {
void SetShapeStroke(QPainter& canvas, const TYnkHead& head) {
  SetStroke(canvas, head.YnkColor, head.YnkWidth, ToQtPenStyle(head.YnkDash),
            ToQtCapStyle(head.YnkCap), Qt::RoundJoin);
}
}  // namespace

void DrawLineShape(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  SetShapeStroke(canvas, head);
  if (points.size() < 2) return;
  canvas.drawLine(Q(points[0]), Q(points[1]));
}

void DrawRectShape(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  SetShapeStroke(canvas, head);
  if (points.size() < 2) return;
  // Taken as given, not normalised: the outline starts at the first corner.
  const TPointF p0 = points[0];
  const TPointF p1 = points[1];
  QPainterPath path(Q(p0));
  path.lineTo(p1.X, p0.Y);
  path.lineTo(Q(p1));
  path.lineTo(p0.X, p1.Y);
  path.closeSubpath();
  canvas.strokePath(path, canvas.pen());
}

void DrawOvalShape(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  SetShapeStroke(canvas, head);
  if (points.size() < 2) return;
  QPainterPath path;
  path.addEllipse(QRectF(Q(points[0]), Q(points[1])).normalized());
  canvas.strokePath(path, canvas.pen());
}

void DrawCommand(QPainter& canvas, const TYnkHead& head, const TPolygon& points) {
  if (const TYnkDrawFn draw = KindDrawing(head.YnkType).Draw) draw(canvas, head, points);
}

void Execute(TYnkManager& AManager, QImage& Bitmap, TYnkCommandList& SelectedList) {
  ExecuteBitmap(AManager.Execute(SelectedList), Bitmap);
}

void ExecuteBitmap(const TYnkCommandList& ExecuteList, QImage& Bitmap) {
  if (Bitmap.isNull()) return;
  const QSize size = Bitmap.size();
  QImage penLayer(size, QImage::Format_ARGB32_Premultiplied);
  QImage markerLayer(size, QImage::Format_ARGB32_Premultiplied);
  QImage mask(size, QImage::Format_ARGB32_Premultiplied);
  penLayer.fill(Qt::transparent);
  markerLayer.fill(Qt::transparent);
  {
    QPainter penCanvas;
    QPainter markerCanvas;
    BeginScene(penCanvas, penLayer);
    BeginScene(markerCanvas, markerLayer);
    for (const TYnkCommandPtr& command : ExecuteList) {
      const TYnkHead& head = command->YnkHead;
      if (!head.Display) continue;
      switch (CommandLayer(head.YnkType)) {
        case TYnkLayer::Pen:
          DrawCommand(penCanvas, head, command->YnkPoints);
          break;
        case TYnkLayer::Marker:
          // Later markers cover earlier ones on their own layer, which is halved only when
          // composed: crossings of markers never darken.
          DrawCommand(markerCanvas, head, command->YnkPoints);
          break;
        case TYnkLayer::Eraser:
          EraseStroke(mask, penLayer, markerLayer, penCanvas, markerCanvas, head,
                      command->YnkPoints);
          break;
        case TYnkLayer::None:
          break;
      }
    }
  }
  Bitmap.fill(Qt::transparent);
  QPainter canvas(&Bitmap);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  canvas.drawImage(QPoint(0, 0), penLayer);
  canvas.setOpacity(MarkerOpacity);  // markers always lie above pens
  canvas.drawImage(QPoint(0, 0), markerLayer);
}

void ExecuteBitmapInked(const TYnkCommandList& ExecuteList, QImage& Bitmap) {
  if (Bitmap.isNull()) return;
  QRect ink;
  for (const TYnkCommandPtr& command : ExecuteList)
    if (command->YnkHead.Display) ink |= CommandInkRect(command->YnkHead, command->YnkPoints);
  ink &= Bitmap.rect();
  Bitmap.fill(Qt::transparent);
  if (ink.isEmpty()) return;
  // Layers over the ink only: each holds all of every command's ink inside the image, so its
  // pixels come out as the whole image's layers would.
  TYnkLayers layers;
  LayersReset(layers, ink.size(), QRect());
  for (const TYnkCommandPtr& command : ExecuteList)
    LayersDraw(layers, command->YnkHead, command->YnkPoints, ink.topLeft());
  QPainter canvas(&Bitmap);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  canvas.drawImage(ink.topLeft(), layers.Pen);
  canvas.setOpacity(MarkerOpacity);
  canvas.drawImage(ink.topLeft(), layers.Marker);
}

void ExecuteBitmapTemp(const TYnkCommandList& TempList, const TAr3x3& ATrans, QPainter& canvas) {
  for (const TYnkCommandPtr& command : TempList) {
    if (!command->YnkHead.Display) continue;
    DrawCommand(canvas, command->YnkHead, PolygonTransform(command->YnkPoints, ATrans));
  }
}

void ExecuteBitmapTemp(const TYnkCommandList& TempList, const TAr3x3& ATrans, QImage& Bitmap) {
  if (Bitmap.isNull()) return;
  QPainter canvas;
  BeginScene(canvas, Bitmap);
  ExecuteBitmapTemp(TempList, ATrans, canvas);
}

void EraseByMask(const QImage& mask, QImage& penLayer, QImage& markerLayer, const TRectF& area) {
  // Bytes are addressed as 32-bit ARGB values, whatever the byte order.
  if (mask.depth() != 32 || penLayer.depth() != 32 || markerLayer.depth() != 32) return;
  const int width = std::min({mask.width(), penLayer.width(), markerLayer.width()});
  const int height = std::min({mask.height(), penLayer.height(), markerLayer.height()});
  const int x0 = std::max(static_cast<int>(std::trunc(area.Left)), 0);
  const int y0 = std::max(static_cast<int>(std::trunc(area.Top)), 0);
  const int x1 = std::min(static_cast<int>(std::trunc(area.Right)), width - 1);
  const int y1 = std::min(static_cast<int>(std::trunc(area.Bottom)), height - 1);
  // Every byte, alpha included, is scaled by the same m / 255, so a premultiplied pixel stays
  // valid (no colour above its alpha) and anti-aliased edges of the trail fade cleanly.
  auto scale = [](uint32_t pixel, uint32_t m) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t byte = (pixel >> shift) & 0xFFu;
      out |= ((byte * m + 127u) / 255u) << shift;
    }
    return out;
  };
  for (QImage* layer : {&penLayer, &markerLayer}) {
    for (int y = y0; y <= y1; ++y) {
      const auto* maskRow = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
      auto* row = reinterpret_cast<uint32_t*>(layer->scanLine(y));
      for (int x = x0; x <= x1; ++x) {
        const uint32_t m = (maskRow[x] >> 8) & 0xFFu;
        if (m != 0xFFu) row[x] = scale(row[x], m);
      }
    }
  }
}

namespace {

// A coordinate as a pixel index; points far off the image (or not numbers) land far outside.
int PixelIndex(double v) {
  constexpr double far = 1e8;
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -far, far));
}

QRect TruncRect(const TRectF& area) {
  if (!std::isfinite(area.Left) || !std::isfinite(area.Top) || !std::isfinite(area.Right) ||
      !std::isfinite(area.Bottom))
    return QRect(QPoint(-100000000, -100000000), QPoint(100000000, 100000000));
  return QRect(QPoint(PixelIndex(std::trunc(area.Left)), PixelIndex(std::trunc(area.Top))),
               QPoint(PixelIndex(std::trunc(area.Right)), PixelIndex(std::trunc(area.Bottom))));
}

}  // namespace

QImage TransparentImage(QSize ASize) {
  if (ASize.isEmpty()) return QImage();
  // QImage's own limits on the size (its scan lines are indexed by int).
  const size_t line = static_cast<size_t>(ASize.width()) * 4;
  if (line > static_cast<size_t>(std::numeric_limits<int>::max()) / 2) return QImage();
  const size_t bytes = line * static_cast<size_t>(ASize.height());
  // Anonymous pages read as zero (transparent) and take memory only once written.
  void* bits = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bits == MAP_FAILED) return QImage();
  struct TMapping {
    void* Bits;
    size_t Bytes;
  };
  auto* mapping = new TMapping{bits, bytes};
  const auto release = [](void* AInfo) {
    const auto* m = static_cast<TMapping*>(AInfo);
    munmap(m->Bits, m->Bytes);
    delete m;
  };
  QImage image(static_cast<uchar*>(bits), ASize.width(), ASize.height(),
               static_cast<qsizetype>(line), QImage::Format_ARGB32_Premultiplied, release, mapping);
  if (image.isNull()) release(mapping);
  return image;
}

void TransparentReset(QImage& AImage, QSize ASize, const QRect& ADrawn) {
  if (AImage.isNull() || AImage.size() != ASize ||
      AImage.format() != QImage::Format_ARGB32_Premultiplied) {
    AImage = TransparentImage(ASize);
    return;
  }
  const QRect r = ADrawn & AImage.rect();
  if (r.isEmpty()) return;
  // Transparent is all bits zero in the premultiplied format.
  const size_t bytes = static_cast<size_t>(r.width()) * 4;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memset(AImage.scanLine(y) + static_cast<ptrdiff_t>(r.left()) * 4, 0, bytes);
}

void LayersReset(TYnkLayers& ALayers, QSize ASize, const QRect& ADrawn) {
  // The mask waits for the first eraser.
  ALayers.Mask = QImage();
  TransparentReset(ALayers.Pen, ASize, ADrawn);
  TransparentReset(ALayers.Marker, ASize, ADrawn);
}

void LayersDraw(TYnkLayers& ALayers, const TYnkHead& AHead, const TPolygon& APoints,
                QPoint AOrigin) {
  if (!AHead.Display || ALayers.Pen.isNull()) return;
  // No clip: Qt's clipped strokes differ from unclipped ones in the last bit. A layer that
  // stands for part of the image is drawn through a whole-pixel shift instead, which is exact.
  const bool shifted = !AOrigin.isNull();
  const auto begin = [&](QPainter& canvas, QImage& layer) {
    BeginScene(canvas, layer);
    if (shifted) canvas.translate(-AOrigin);
  };
  switch (CommandLayer(AHead.YnkType)) {
    case TYnkLayer::Pen: {
      QPainter canvas;
      begin(canvas, ALayers.Pen);
      DrawCommand(canvas, AHead, APoints);
      break;
    }
    case TYnkLayer::Marker: {
      QPainter canvas;
      begin(canvas, ALayers.Marker);
      DrawCommand(canvas, AHead, APoints);
      break;
    }
    case TYnkLayer::Eraser: {
      // As EraseStroke does, in the layers' own pixels.
      if (ALayers.Mask.size() != ALayers.Pen.size())
        ALayers.Mask = QImage(ALayers.Pen.size(), QImage::Format_ARGB32_Premultiplied);
      const TRectF area = PolygonBounds(APoints, AHead.YnkWidth);
      const QRect clip = TruncRect(area).translated(-AOrigin) & ALayers.Mask.rect();
      if (clip.isEmpty()) break;
      {
        QPainter maskCanvas;
        BeginScene(maskCanvas, ALayers.Mask);
        maskCanvas.setClipRect(clip);
        maskCanvas.fillRect(clip, Qt::white);
        if (shifted) maskCanvas.translate(-AOrigin);
        SetStroke(maskCanvas, 0xFF000000, AHead.YnkWidth, Qt::SolidLine, Qt::FlatCap,
                  Qt::MiterJoin);
        PathStroke(maskCanvas, APoints, 1.0f);
      }
      const TRectF cut{static_cast<float>(clip.left()), static_cast<float>(clip.top()),
                       static_cast<float>(clip.right()), static_cast<float>(clip.bottom())};
      EraseByMask(ALayers.Mask, ALayers.Pen, ALayers.Marker, cut);
      break;
    }
    case TYnkLayer::None:
      break;
  }
}

void LayersCompose(const TYnkLayers& ALayers, QImage& ABitmap, const QRect& ARect) {
  LayersCompose(ALayers, ABitmap, TRowSpans(ARect));
}

void LayersCompose(const TYnkLayers& ALayers, QImage& ABitmap, const TRowSpans& ASpans) {
  const TRowSpans spans = ASpans.Clipped(ABitmap.rect() & ALayers.Pen.rect());
  if (spans.IsEmpty()) return;
  // Pens over transparent are the pen layer itself; the markers blend over them at their
  // opacity, in one pass per row.
  const uint32_t alpha = blend::ConstAlpha(MarkerOpacity);
  const blend::TRows out(ABitmap);
  const blend::TConstRows pen(ALayers.Pen);
  const blend::TConstRows marker(ALayers.Marker);
  const QRect r = spans.Bounds();
  blend::ForRows(r.top(), r.bottom(), spans.MeanWidth(), [&](int AFirst, int ALast) {
    for (int y = AFirst; y <= ALast; ++y) {
      for (const TRowSpans::TRun& run : spans.Runs(y))
        blend::RowOverAlpha(out(y, run.Left), pen(y, run.Left), marker(y, run.Left), alpha,
                            run.Width());
    }
  });
}

namespace {

// The pixels within AMargin of the points' bounds, with two more for the anti-aliased edge and
// the rounding to whole pixels.
QRect InflatedBounds(std::span<const TPointF> APoints, double AMargin) {
  const TRectF b = TRectF::Bounding(APoints);
  if (!std::isfinite(b.Left) || !std::isfinite(b.Top) || !std::isfinite(b.Right) ||
      !std::isfinite(b.Bottom))
    return TruncRect(b);
  return QRect(QPoint(PixelIndex(std::floor(b.Left - AMargin)) - 2,
                      PixelIndex(std::floor(b.Top - AMargin)) - 2),
               QPoint(PixelIndex(std::ceil(b.Right + AMargin)) + 2,
                      PixelIndex(std::ceil(b.Bottom + AMargin)) + 2));
}

}  // namespace

QRect CommandInkRect(const TYnkHead& AHead, std::span<const TPointF> APoints) {
  if (APoints.empty()) return QRect();
  const TYnkKindTraits& kind = KindTraits(AHead.YnkType);
  const double w = std::max(double{AHead.YnkWidth}, 0.0);
  // Half the width, and a miter join of a shape's corner reaches one more half; the arrow's
  // barbs reach ArrowHeadScale widths plus their own half width; the badge its radius and ring.
  double margin = w + 1.0;
  switch (kind.Ink) {
    case TYnkInk::Trail:
      return TruncRect(PolygonBounds(APoints, AHead.YnkWidth));
    case TYnkInk::ArrowHeads:
      margin = std::max(margin, double{ArrowHeadScale} * w + w + 1.0);
      break;
    case TYnkInk::Badge: {
      const double s = AHead.YnkScale > 0.0f ? double{AHead.YnkScale} : 1.0;
      margin = std::max(margin, std::max(w / 2.0, 8.0 * s) + 3.0 * s);
      break;
    }
    case TYnkInk::Path:
      break;
  }
  return InflatedBounds(APoints, margin);
}

TRowSpans CommandInkSpans(const TYnkHead& AHead, const TPolygon& APoints, const QRect& AClip) {
  const QRect whole = CommandInkRect(AHead, APoints) & AClip;
  const TYnkKindTraits& kind = KindTraits(AHead.YnkType);
  const bool finite = std::all_of(APoints.begin(), APoints.end(), [](TPointF p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
  });
  // An eraser's mask has mitred joins, whose points may reach past the rectangles of the two
  // segments they join (though not past the whole rectangle).
  if (APoints.size() < 2 || !finite || kind.Ink == TYnkInk::Trail) return TRowSpans(whole);
  // Every other stroke has round joins and round or flat caps: a segment's ink lies within
  // half the width of it, and its anti-aliased edge one pixel further. Arrowheads and badges
  // lie within the whole margin of the segment they end.
  const double w = std::max(double{AHead.YnkWidth}, 0.0);
  const bool plain = kind.Ink == TYnkInk::Path;
  TRowSpans spans;
  for (size_t i = 0; i + 1 < APoints.size(); ++i) {
    const auto segment = std::span(APoints).subspan(i, 2);
    spans.Add((plain ? InflatedBounds(segment, w / 2.0 + 1.0) : CommandInkRect(AHead, segment)) &
              whole);
  }
  return spans;
}

void BrushSegments(QPainter& ACanvas, const TYnkHead& AHead, const TPolygon& APoints, size_t AFrom,
                   int32_t& ARunning) {
  const TAlphaColor color = KindTraits(AHead.YnkType).Numbered
                                ? CycleColors[static_cast<size_t>(OrderColorIndex(AHead.YnkOrder))]
                                : AHead.YnkColor;
  SetStroke(ACanvas, color, AHead.YnkWidth, ToQtPenStyle(AHead.YnkDash), Qt::RoundCap,
            Qt::RoundJoin);
  for (size_t i = AFrom; i + 1 < APoints.size(); ++i) {
    SetWidth(ACanvas,
             BrushWidthStep(APoints[i], APoints[i + 1], AHead.YnkWidth, ARunning, AHead.YnkScale));
    ACanvas.drawLine(Q(APoints[i]), Q(APoints[i + 1]));
  }
}
