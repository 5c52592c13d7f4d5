// Rendering of commands into images.
//
// Images are QImage::Format_ARGB32_Premultiplied. The drawing operations take a QPainter that
// the caller has begun on the target; each sets the pen (and brush) properties it relies on
// and leaves them set. They draw at the painter's opacity (the caller may lower it for a
// preview) and draw nothing when given fewer points than they need. The order badge's text
// needs a QGuiApplication (fonts), as every user of the model has.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <span>
#include <vector>

#include "model/History.h"
#include "model/KindTraits.h"
#include "model/YnkTypes.h"
#include "render/KindDrawing.h"
#include "render/RowSpans.h"

// Conversions at the painter.
QColor ToQColor(TAlphaColor color);
Qt::PenStyle ToQtPenStyle(TStrokeDash dash);  // Custom has no pattern here: solid
Qt::PenCapStyle ToQtCapStyle(TStrokeCap cap);

// The layer a command of the kind goes to in ExecuteBitmap (its row's Layer).
TYnkLayer CommandLayer(TYnkType kind);

// TYnkManager.Execute with the rendering: frees SelectedList, moves the selected copies of the
// replay into it (newest first), sets the manager's SelectedRect and renders the others into
// Bitmap through ExecuteBitmap (Bitmap is cleared first; a null Bitmap receives nothing).
void Execute(TYnkManager& AManager, QImage& Bitmap, TYnkCommandList& SelectedList);

// Renders ExecuteList into Bitmap, which is cleared first: pens on an opaque layer, markers on
// their own layer composed above it at MarkerOpacity, erasers clearing earlier pixels of both.
// Commands with Display false are skipped. The list is not changed.
void ExecuteBitmap(const TYnkCommandList& ExecuteList, QImage& Bitmap);
// The same pixels as ExecuteBitmap, drawn on layers only as large as the commands' ink: a few
// strokes of a large picture cost their own extent, not three image-sized layers.
void ExecuteBitmapInked(const TYnkCommandList& ExecuteList, QImage& Bitmap);
// A preview that grows a few points at a time draws only what is new over what earlier frames
// drew: the brush segments AFrom .. the end (segment i joins points i and i + 1) as DrawBrushStroke
// (or, for the numbered kinds, DrawOrderBrush) draws them, ARunning the width state after the
// segments before AFrom (1024 before the first). Drawn one after the other over the earlier
// ones, they leave exactly what the whole stroke's drawing leaves.
void BrushSegments(QPainter& ACanvas, const TYnkHead& AHead, const TPolygon& APoints, size_t AFrom,
                   int32_t& ARunning);
// The layers ExecuteBitmap draws into, for callers that keep them between drawings and add
// commands one at a time. All three have the size of the composed image.
struct TYnkLayers {
  QImage Pen;
  QImage Marker;
  QImage Mask;  // scratch for erasers; its pixels mean nothing between drawings
};
// Gives the ink layers ASize, transparent; the mask is allocated by the first eraser that needs
// it. Layers of that size already are kept and cleared inside ADrawn, where they may hold ink.
void LayersReset(TYnkLayers& ALayers, QSize ASize, const QRect& ADrawn);
// A transparent image of ASize whose pixels are the system's zero pages until written: it costs
// no clearing, and the pixels no drawing reaches take no memory (a large picture's ink layers are
// mostly such). Null when ASize is empty or the memory cannot be had.
QImage TransparentImage(QSize ASize);
// Makes AImage a transparent image of ASize: one of that size already (in the layers' format)
// is kept and cleared inside ADrawn, outside which it must be transparent (clearing a drawn
// region costs less than the page faults of fresh memory); any other becomes a TransparentImage.
void TransparentReset(QImage& AImage, QSize ASize, const QRect& ADrawn);
// Draws one command onto the layers exactly as ExecuteBitmap does; Display false draws
// nothing. The layers' pixel (0, 0) is the image's pixel AOrigin (layers that hold a part of
// the image: the part's pixels come out as the whole image's would, as long as the part holds
// all of the command's ink that lies inside the image).
void LayersDraw(TYnkLayers& ALayers, const TYnkHead& AHead, const TPolygon& APoints,
                QPoint AOrigin = QPoint());
// Composes the layers into ABitmap (same size) inside ARect, as the end of ExecuteBitmap does.
void LayersCompose(const TYnkLayers& ALayers, QImage& ABitmap, const QRect& ARect);
void LayersCompose(const TYnkLayers& ALayers, QImage& ABitmap, const TRowSpans& ASpans);
// The pixels a command of this head through these points may change on the layers: its
// bounds with the arrowheads, the badge and the anti-aliased edge. Empty without points.
QRect CommandInkRect(const TYnkHead& AHead, std::span<const TPointF> APoints);
// The same pixels inside AClip, closer: the spans of the ink of each segment.
TRowSpans CommandInkSpans(const TYnkHead& AHead, const TPolygon& APoints, const QRect& AClip);

// Draws TempList, every point mapped by ATrans, over what Bitmap holds (no layers: markers as
// pens, erasers as their white trail). The painter form draws on a painter already begun.
void ExecuteBitmapTemp(const TYnkCommandList& TempList, const TAr3x3& ATrans, QImage& Bitmap);
void ExecuteBitmapTemp(const TYnkCommandList& TempList, const TAr3x3& ATrans, QPainter& canvas);
// Draws one command by its kind's drawing operation (KindTraits' Draw) with the given points:
// erasers as their trail; kinds without an operation draw nothing.
void DrawCommand(QPainter& canvas, const TYnkHead& head, const TPolygon& points);

// The drawing operations.
void DrawStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawRainbowStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawSArStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawBArStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawBrushStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
// Brush stroke in the colour of its order number (YnkOrder), ending in the badge.
void DrawOrderStroke(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
// The brush stroke of an order stroke without its badge (the preview while it is drawn).
void DrawOrderBrush(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawEraserTrail(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawLineShape(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawRectShape(QPainter& canvas, const TYnkHead& head, const TPolygon& points);
void DrawOvalShape(QPainter& canvas, const TYnkHead& head, const TPolygon& points);

// Strokes one open path through the points with the painter's pen, at opacity times the
// painter's. One point gives a zero-length line (a dot with round caps); none draws nothing.
void PathStroke(QPainter& canvas, const TPolygon& points, float opacity);
// Strokes the open path through the points with the painter's pen as PathStroke does; a dashed
// pen's dashes are cut by DashPieces and stroked as one solid path (DashPathStroke), so that a
// stroke drawn as it grows can draw the same pieces. A path of more than DashPiecesMax dashes
// is left to Qt's dasher.
void DashedStroke(QPainter& canvas, const TPolygon& points);

// Dashes cut in our own code: Qt's dasher starts its pattern afresh at every drawing and keeps
// its place in a running total of the length, so a stroke drawn in parts could not continue it.
// A walk along the points' dash pattern: in segment Segment (joining points Segment and
// Segment + 1), Along pixels into it, with Left pixels of pattern element Element to go (even
// elements are dashes, odd ones gaps).
struct TDashWalk {
  size_t Segment = 0;
  double Along = 0.0;
  size_t Element = 0;
  double Left = 0.0;
};
constexpr size_t DashPiecesMax = 200000;
// The pen's dash pattern in pixels: Qt's pattern for its style (in widths) times its width, a
// width below one taken as one. Empty for a solid pen, a pen without a pattern or a pattern
// without length.
std::vector<double> DashLengths(const QPen& pen);
// The walk at the first point: the first dash, whole.
TDashWalk DashStart(const std::vector<double>& APattern);
// Appends to APieces the dashes from AWalk to the end of APoints, each as the points of an
// open solid path, and moves AWalk to where a walk over more points goes on: to the start of
// the last dash when the points end inside it (the piece that may still grow, which the next
// walk appends again, longer), else to the start of the last gap. Walked in parts, the pieces
// are exactly those of one walk over all points. A segment of no finite length (a point not a
// number or far away) continues the element it is in. A walk stops after DashPiecesMax pieces.
void DashPieces(std::span<const TPointF> APoints, const std::vector<double>& APattern,
                TDashWalk& AWalk, std::vector<TPolygon>& APieces);
// The dashes of a path that grows at its end, cut exactly as DashedStroke cuts the whole path.
class TDashTrail {
 public:
  // A new path, with the pattern of DashLengths.
  void Reset(std::vector<double> APattern);
  // Cuts what APoints, all the path's points so far (the earlier ones unchanged), adds. Returns
  // the number of the first piece that is new or longer; the ones before stay as they were.
  size_t Extend(std::span<const TPointF> APoints);
  const std::vector<TPolygon>& Pieces() const { return FPieces; }
  // False once the path is too long to be cut (more than DashPiecesMax pieces, or a length
  // that is not finite): the pieces then stop growing and DashedStroke leaves it to Qt.
  bool Cuttable() const { return FCuttable; }
  // Some point differs from the first: otherwise the path is a click, which DashedStroke
  // draws as a dot.
  bool Moved() const { return FMoved; }

 private:
  std::vector<double> FPattern;
  std::vector<TPolygon> FPieces;
  TDashWalk FWalk;
  bool FOpen = false;  // the last piece may still grow
  double FLength = 0.0;
  size_t FMeasured = 0;  // points whose segments FLength holds
  bool FMoved = false;
  bool FCuttable = true;
};
// Adds a piece to APath as an open subpath; a piece of one point adds nothing.
void DashPieceAdd(QPainterPath& APath, const TPolygon& APiece);
// Strokes a path of dash pieces with the painter's pen made solid, in one outline: where
// pieces cross, their edges blend once, as Qt's dasher's do.
void DashPathStroke(QPainter& canvas, const QPainterPath& APath);

// Direction from tip to reference with y turned upwards, in [0, 2*pi), single precision.
float ArrowAngle(TPointF tip, TPointF reference);
// The two barb ends for a pen of the given thickness: ArrowHeadScale * thickness long, 30
// degrees to either side of the direction back into the stroke, offsets rounded half to even.
std::array<TPointF, 2> ArrowBarbEnds(TPointF tip, TPointF reference, float thickness);
// Draws the two barbs from tip with the painter's current pen.
void ArrowHeadAt(QPainter& canvas, TPointF tip, TPointF reference);
// Thickness of the brush segment p0-p1; r is the stroke's running value (start at 1024).
// scale: the stroke's YnkScale; the segment's length is measured in units of it.
float BrushWidthStep(TPointF p0, TPointF p1, float width, int32_t& r, float scale = 1.0f);
// Index into CycleColors for order number N, always 0 to 6.
int OrderColorIndex(int32_t N);
// White disc with a black ring and the number N, centred on point; its radius is half the
// painter's current pen width, at least 8 times scale (the stroke's YnkScale), its ring 3 times
// scale thick.
void OrderBadge(QPainter& canvas, TPointF point, int32_t N, float scale = 1.0f);
// Scales every byte of the layers' pixels inside area (clipped to the layers) by m / 255,
// m the green byte of the mask's pixel: 0 under the trail, 255 outside it.
void EraseByMask(const QImage& mask, QImage& penLayer, QImage& markerLayer, const TRectF& area);
