/*
 * Draws small named icons as vector shapes on a 24 by 24 grid. GlyphPaint looks the name up in
 * Table, maps the grid onto the target box through the painter's transform and calls the function
 * found there. That function builds paths in grid units and passes them mostly to Stroke and Fill,
 * which read the same transform to fit line widths and straight edges to device pixels. The
 * transform must therefore be set before drawing starts. The helpers leave their pen and brush on
 * the painter, and GlyphPaint restores the caller's state at the end.
 */
#include "Glyphs.h"

#include <QPainterPath>
#include <QtMath>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <vector>

#include "ArtKit.h"

namespace art {
namespace {

using TDraw = std::function<void(QPainter&, const TGlyphStyle&)>;

// Line width in grid units, made a whole number of device pixels so that straight lines can
// land on whole pixels.
qreal SnappedWidth(const QPainter& p, qreal AUnits) {
  // The horizontal scale stands for both axes, so the result fits a square box. With a stroke of
  // 2.0 on a 30 pixel box the scale is 1.25: 2.5 pixels round to 3, and 3 / 1.25 gives 2.4 grid
  // units. The lower limit of one pixel keeps a thin line from rounding to zero.
  const qreal scale = p.worldTransform().m11();
  // A zero or mirrored scale can't give a positive pixel width, so the width stays unsnapped.
  if (scale <= 0) return AUnits;
  return std::max<qreal>(1.0, std::round(AUnits * scale)) / scale;
}

// Moves the horizontal and vertical segments of a path onto the pixel grid: edges of a line
// of AWidthPx pixels (0 for a filled shape) fall on pixel boundaries. Sloped segments and
// curves keep their shape; their ends follow the snapped lines they share coordinates with.
QPainterPath SnapAxisLines(const QPainter& p, const QPainterPath& APath, qreal AWidthPx) {
  const QTransform t = p.worldTransform();
  // Under rotation or shear a horizontal grid line is no longer horizontal on screen, so the path
  // is returned as it is.
  if (t.type() > QTransform::TxScale) return APath;
  // A line of odd width is centred on a pixel's middle, one of even width on a pixel boundary.
  // With scale 1.25, no translation and 3 pixels, x = 4.0 lies at 5.0; minus 0.5 it rounds to 5,
  // and 5.5 / 1.25 gives 4.4, so the line covers pixels 4 to 6 in full.
  const qreal offset = std::fmod(std::round(AWidthPx), 2.0) == 1.0 ? 0.5 : 0.0;
  auto snapX = [&](qreal x) {
    return (std::round(x * t.m11() + t.dx() - offset) + offset - t.dx()) / t.m11();
  };
  auto snapY = [&](qreal y) {
    return (std::round(y * t.m22() + t.dy() - offset) + offset - t.dy()) / t.m22();
  };
  std::vector<qreal> xs, ys;
  for (int i = 1; i < APath.elementCount(); ++i) {
    const QPainterPath::Element a = APath.elementAt(i - 1), b = APath.elementAt(i);
    if (b.type != QPainterPath::LineToElement) continue;
    if (std::abs(a.x - b.x) < 1e-6) xs.push_back(a.x);
    if (std::abs(a.y - b.y) < 1e-6) ys.push_back(a.y);
  }
  // Moves each point, curve control points included, whose original x or y belongs to a straight
  // segment found above. Comparing with the untouched coordinate keeps neighbouring elements
  // joined and makes a value collected twice harmless.
  QPainterPath out = APath;
  for (int i = 0; i < out.elementCount(); ++i) {
    const QPainterPath::Element e = out.elementAt(i);
    qreal x = e.x, y = e.y;
    for (qreal v : xs)
      if (std::abs(e.x - v) < 1e-6) x = snapX(v);
    for (qreal v : ys)
      if (std::abs(e.y - v) < 1e-6) y = snapY(v);
    out.setElementPositionAt(i, x, y);
  }
  return out;
}

// AScale is applied before snapping, so a scaled line also gets a whole pixel width. AAlpha
// multiplies the ink's own alpha instead of replacing it.
QPen InkPen(const QPainter& p, const TGlyphStyle& s, qreal AScale = 1.0, qreal AAlpha = 1.0) {
  QPen pen(WithAlpha(s.Ink, s.Ink.alphaF() * AAlpha), SnappedWidth(p, s.Stroke * AScale));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void Stroke(QPainter& p, const TGlyphStyle& s, const QPainterPath& APath, qreal AScale = 1.0,
            qreal AAlpha = 1.0) {
  // The pen comes first because its snapped width, turned back into pixels, decides whether
  // SnapAxisLines aims for pixel middles or pixel boundaries.
  const QPen pen = InkPen(p, s, AScale, AAlpha);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(SnapAxisLines(p, APath, pen.widthF() * p.worldTransform().m11()));
}

// Passing width 0 puts straight edges on pixel boundaries, so a filled block has no half-covered
// rim. The pen stays off until other code sets one.
void Fill(QPainter& p, const QColor& AColor, const QPainterPath& APath) {
  p.setPen(Qt::NoPen);
  p.setBrush(AColor);
  p.drawPath(SnapAxisLines(p, APath, 0));
}

QPainterPath Circle(QPointF AC, qreal AR) {
  QPainterPath path;
  path.addEllipse(AC, AR, AR);
  return path;
}

QPainterPath RoundRect(const QRectF& AR, qreal ARadius) {
  QPainterPath path;
  path.addRoundedRect(AR, ARadius, ARadius);
  return path;
}

// Screen y grows downwards, so a rising angle runs clockwise: 90 degrees from centre (12, 12) with
// radius 8 gives (12, 20). QPainterPath::arcTo counts the other way, with 90 at the top.
QPointF OnCircle(QPointF AC, qreal AR, qreal ADeg) {
  const qreal a = qDegreesToRadians(ADeg);
  return AC + QPointF(std::cos(a), std::sin(a)) * AR;
}

// An arc on screen angles (0 = right, 90 = down), as a polyline fine enough for any size.
QPainterPath Arc(QPointF AC, qreal AR, qreal AFromDeg, qreal AToDeg) {
  QPainterPath path;
  const int steps = 64;
  for (int i = 0; i <= steps; ++i) {
    const QPointF pt = OnCircle(AC, AR, AFromDeg + (AToDeg - AFromDeg) * i / steps);
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  return path;
}

// Reflects about x = 12: each x becomes 24 - x, so 14.5 turns into 9.5. The path is mirrored
// instead of the painter because a negative horizontal scale would make SnappedWidth give up
// snapping.
QPainterPath MirrorX(const QPainterPath& APath) {
  QTransform t(-1, 0, 0, 1, 24, 0);
  return t.map(APath);
}

// A capsule body along +x from x0 to x1 with half width h, pointed nib in front.
QPainterPath PenBody(qreal ANib, qreal ALength, qreal AHalf) {
  // The nib's point is the path's origin. The straight sides run from ANib to ALength - AHalf, so
  // ALength includes the round cap and must be at least ANib + AHalf. For 5.2, 20.5 and 2.7 the
  // sides end at 17.8.
  QPainterPath body;
  body.moveTo(0, 0);
  body.lineTo(ANib, -AHalf);
  body.lineTo(ALength - AHalf, -AHalf);
  // Starts at the top of the box and sweeps clockwise to the bottom. A positive sweep would bulge
  // back into the body.
  body.arcTo(QRectF(ALength - 2 * AHalf, -AHalf, 2 * AHalf, 2 * AHalf), 90, -180);
  body.lineTo(ANib, AHalf);
  body.closeSubpath();
  return body;
}

void DrawPen(QPainter& p, const TGlyphStyle& s) {
  const QPointF origin(3.4, 20.6);
  const qreal half = 2.7, nib = 5.2, len = 20.5;
  Stroke(p, s, Oriented(PenBody(nib, len, half), origin, -45));
  Stroke(p, s, Oriented(Poly({{nib, -half}, {nib, half}}), origin, -45));
  Stroke(p, s, Oriented(Poly({{len - 6.5, -half}, {len - 6.5, half}}), origin, -45));
}

void DrawMarker(QPainter& p, const TGlyphStyle& s) {
  // The translucent stroke it leaves.
  Stroke(p, s, Poly({{3.2, 20.6}, {12.5, 20.6}}), 1.7, 0.55);
  const QPointF origin(6.2, 15.2);
  QPainterPath tip = Poly({{0, -1.5}, {0, 1.9}, {3.4, 3.1}, {3.4, -3.1}}, true);
  QPainterPath body;
  body.addRoundedRect(QRectF(3.4, -4.0, 13.8, 8.0), 1.6, 1.6);
  Fill(p, s.Ink, Oriented(tip, origin, -45));
  Stroke(p, s, Oriented(tip, origin, -45));
  Stroke(p, s, Oriented(body, origin, -45));
  Stroke(p, s, Oriented(Poly({{7.2, -4.0}, {7.2, 4.0}}), origin, -45));
}

QPainterPath ArrowCurve() {
  QPainterPath c;
  c.moveTo(3.8, 18.6);
  c.cubicTo(8.6, 19.6, 9.2, 12.8, 13.0, 11.8);
  c.cubicTo(15.8, 11.0, 16.8, 8.2, 19.4, 4.6);
  return c;
}

void DrawArrow(QPainter& p, const TGlyphStyle& s, bool ABoth) {
  Stroke(p, s, ArrowCurve());
  // A cubic curve meets its end in the direction of the last control point. Giving (16.8, 8.2) as
  // the point behind the tip therefore lines the head up with the shaft. These points repeat those
  // of ArrowCurve and must change with it.
  Stroke(p, s, ArrowBarbs({19.4, 4.6}, {16.8, 8.2}, 6.0, 40));
  if (ABoth) Stroke(p, s, ArrowBarbs({3.8, 18.6}, {8.6, 19.6}, 5.6, 40));
}

void DrawLine(QPainter& p, const TGlyphStyle& s) {
  // The line stops at the rings instead of their centres: from (4.6, 19.4) to (6.0, 18.0) is 1.98
  // units, about the ring radius of 2.0.
  Stroke(p, s, Poly({{6.0, 18.0}, {18.0, 6.0}}));
  Stroke(p, s, Circle({4.6, 19.4}, 2.0), 0.8);
  Stroke(p, s, Circle({19.4, 4.6}, 2.0), 0.8);
}

void DrawBrush(QPainter& p, const TGlyphStyle& s) {
  const QPointF origin(3.0, 21.0);
  // Bristles: a full tuft ending in a point.
  QPainterPath tuft;
  tuft.moveTo(0, 0);
  tuft.cubicTo(1.4, -1.0, 2.4, -3.5, 5.4, -3.5);
  tuft.cubicTo(7.2, -3.5, 8.0, -2.8, 8.0, -2.2);
  tuft.lineTo(8.0, 2.2);
  tuft.cubicTo(8.0, 2.8, 7.2, 3.5, 5.4, 3.5);
  tuft.cubicTo(2.4, 3.5, 1.4, 1.0, 0, 0);
  tuft.closeSubpath();
  Fill(p, s.Ink, Oriented(tuft, origin, -45));
  Stroke(p, s, Oriented(tuft, origin, -45), 0.4);
  Stroke(p, s, Oriented(RoundRect(QRectF(8.9, -2.1, 3.0, 4.2), 0.5), origin, -45), 0.9);
  Stroke(p, s, Oriented(Poly({{12.8, 0}, {22.0, 0}}), origin, -45), 1.05);
}

void DrawOrder(QPainter& p, const TGlyphStyle& s) {
  // A stroke that runs into a numbered badge; the digit is cut out of the disc so it reads on
  // any face.
  QPainterPath trail;
  trail.moveTo(2.6, 20.6);
  trail.cubicTo(5.0, 16.4, 7.8, 20.8, 10.6, 17.0);
  Stroke(p, s, trail);
  const QPointF c(14.4, 10.2);
  QPainterPath disc = Circle(c, 7.6);
  QPainterPath one =
      Poly({{c.x() - 2.3, c.y() - 2.0}, {c.x() + 0.5, c.y() - 4.2}, {c.x() + 0.5, c.y() + 4.4}});
  // Subtracting the digit leaves a real hole, so no second colour is needed. The digit is at least
  // 1.9 units wide and grows for a stroke above 2.0.
  Fill(p, s.Ink, disc.subtracted(StrokeShape(one, std::max(1.9, s.Stroke * 0.95))));
}

void DrawPointer(QPainter& p, const TGlyphStyle& s, bool ASecond) {
  const QPointF c(12, 12);
  // Glow rings fading outwards; the spot in the laser colour when colours are allowed, the
  // second pointer as a split spot of a colour and its complement.
  const QColor glow = s.Mono ? s.Ink : s.Accent;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(WithAlpha(glow, 0.8), s.Stroke * 0.9));
  p.drawEllipse(c, 6.7, 6.7);
  p.setPen(QPen(WithAlpha(glow, 0.4), s.Stroke * 0.8));
  p.drawEllipse(c, 10.0, 10.0);
  const qreal r = 4.0;
  const QColor hot = s.Mono ? s.Ink : s.Accent;
  const QColor other = s.Mono ? WithAlpha(s.Ink, 0.0) : LaserCyan;
  // Both halves start at the top and sweep 180 degrees in opposite directions; closing each adds
  // the shared diameter. That edge is vertical, so Fill moves it to the same pixel boundary for
  // both and they meet without a seam.
  QPainterPath left;
  left.moveTo(c.x(), c.y() - r);
  left.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, 180);
  left.closeSubpath();
  QPainterPath right;
  right.moveTo(c.x(), c.y() - r);
  right.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, -180);
  right.closeSubpath();
  Fill(p, hot, left);
  Fill(p, ASecond ? other : hot, right);
  // The thin rim is left out for the first pointer in mono, where the spot is already solid ink.
  // For the second one in mono it completes the circle around the invisible right half.
  if (ASecond || !s.Mono) {
    p.setPen(QPen(s.Ink, s.Stroke * (s.Mono ? 0.55 : 0.4)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
  }
}

void DrawPens(QPainter& p, const TGlyphStyle& s) {
  // A set of three pens side by side, nibs down to the left; where colour is allowed the
  // barrels carry three ink colours, which is what tells a set of pens at toolbar size.
  const qreal half = 1.75;
  const QColor barrels[3] = {QColor(0xFF, 0x5A, 0x5F), QColor(0xFF, 0xC5, 0x31),
                             QColor(0x4C, 0xD9, 0x64)};
  int index = 0;
  const struct {
    qreal Offset, From, To;
  } pens[3] = {{-5.2, -6.6, 7.0}, {0.0, -9.6, 9.4}, {5.2, -7.0, 6.6}};
  for (const auto& pen : pens) {
    // The offset moves across the pens, along the down-right diagonal: 5.2 puts the origin at
    // about (15.7, 15.7). Neighbours are 5.2 apart and 3.5 wide, which leaves 1.7 units between
    // them. From and To are measured along the pen from that origin.
    const QPointF origin = QPointF(12, 12) + QPointF(0.7071, 0.7071) * pen.Offset;
    const qreal a = pen.From, b = pen.To;
    QPainterPath body;
    body.moveTo(a, 0);
    body.lineTo(a + 3.4, -half);
    body.lineTo(b - half, -half);
    body.arcTo(QRectF(b - 2 * half, -half, 2 * half, 2 * half), 90, -180);
    body.lineTo(a + 3.4, half);
    body.closeSubpath();
    // Cuts behind the nib and before the cap.
    QPainterPath cut = RoundRect(QRectF(a + 3.5, -half - 0.5, 0.8, 2 * half + 1.0), 0);
    cut.addPath(RoundRect(QRectF(b - 4.6, -half - 0.5, 0.8, 2 * half + 1.0), 0));
    if (s.Mono) {
      Fill(p, s.Ink, Oriented(body.subtracted(cut), origin, -45));
    } else {
      // This box ends at a + 3.5, where the first cut begins. Intersecting with it gives the nib
      // and subtracting it gives the barrel, so the two colours don't overlap.
      QPainterPath nib = RoundRect(QRectF(a - 1, -half - 1, 4.5, 2 * half + 2), 0);
      QPainterPath barrel = body.subtracted(cut).subtracted(nib);
      Fill(p, s.Ink, Oriented(body.intersected(nib), origin, -45));
      Fill(p, barrels[index], Oriented(barrel, origin, -45));
    }
    ++index;
  }
}

void DrawChevron(QPainter& p, const TGlyphStyle& s, bool ARight) {
  QPainterPath c = Poly({{14.5, 5.0}, {7.5, 12.0}, {14.5, 19.0}});
  if (ARight) c = MirrorX(c);
  Stroke(p, s, c, 1.2);
}

void DrawOpen(QPainter& p, const TGlyphStyle& s) {
  QPainterPath back;
  back.moveTo(3.0, 18.5);
  back.lineTo(3.0, 5.5);
  back.quadTo(3.0, 4.5, 4.0, 4.5);
  back.lineTo(8.8, 4.5);
  back.lineTo(10.8, 6.8);
  back.lineTo(17.5, 6.8);
  back.quadTo(18.5, 6.8, 18.5, 7.8);
  back.lineTo(18.5, 10.5);
  Stroke(p, s, back);
  Stroke(p, s, Poly({{3.0, 18.5}, {6.2, 10.8}, {21.5, 10.8}, {18.2, 18.5}}, true));
}

void DrawSave(QPainter& p, const TGlyphStyle& s) {
  QPainterPath outer;
  outer.moveTo(5.2, 4.0);
  outer.lineTo(16.4, 4.0);
  outer.lineTo(20.0, 7.6);
  outer.lineTo(20.0, 18.8);
  outer.quadTo(20.0, 20.0, 18.8, 20.0);
  outer.lineTo(5.2, 20.0);
  outer.quadTo(4.0, 20.0, 4.0, 18.8);
  outer.lineTo(4.0, 5.2);
  outer.quadTo(4.0, 4.0, 5.2, 4.0);
  outer.closeSubpath();
  Stroke(p, s, outer);
  Stroke(p, s, Poly({{8.0, 4.0}, {8.0, 8.4}, {15.0, 8.4}, {15.0, 4.0}}), 0.85);
  Stroke(p, s, Poly({{7.6, 20.0}, {7.6, 13.6}, {16.4, 13.6}, {16.4, 20.0}}), 0.85);
}

QPainterPath UndoPath() {
  QPainterPath path;
  path.moveTo(4.0, 9.5);
  path.lineTo(14.2, 9.5);
  // The box has its top at y = 9.5 and its centre at x = 14.2, so the arc begins exactly where the
  // shaft ends; otherwise arcTo would insert a joining line. It ends at (14.2, 20.5), level with
  // the tail.
  path.arcTo(QRectF(8.7, 9.5, 11.0, 11.0), 90, -180);
  path.lineTo(8.5, 20.5);
  return path;
}

void DrawUndo(QPainter& p, const TGlyphStyle& s, bool ARedo) {
  QPainterPath path = UndoPath();
  QPainterPath head = Poly({{8.6, 4.9}, {4.0, 9.5}, {8.6, 14.1}});
  if (ARedo) {
    path = MirrorX(path);
    head = MirrorX(head);
  }
  Stroke(p, s, path);
  Stroke(p, s, head);
}

void DrawEraser(QPainter& p, const TGlyphStyle& s) {
  const QPointF origin(6.4, 17.0);
  QPainterPath block = RoundRect(QRectF(0, -4.6, 15.5, 9.2), 1.6);
  QPainterPath rubber;
  rubber.addRoundedRect(QRectF(0, -4.6, 6.2, 9.2), 1.6, 1.6);
  Fill(p, WithAlpha(s.Ink, s.Ink.alphaF() * 0.85), Oriented(rubber, origin, -45));
  Stroke(p, s, Oriented(block, origin, -45));
  Stroke(p, s, Oriented(Poly({{6.2, -4.6}, {6.2, 4.6}}), origin, -45));
  Stroke(p, s, Poly({{12.0, 21.0}, {20.5, 21.0}}));
}

void DrawZoom(QPainter& p, const TGlyphStyle& s, bool AIn) {
  const QPointF c(10.3, 10.3);
  Stroke(p, s, Circle(c, 6.9));
  Stroke(p, s, Poly({{15.4, 15.4}, {20.6, 20.6}}), 1.25);
  Stroke(p, s, Poly({{c.x() - 3.2, c.y()}, {c.x() + 3.2, c.y()}}));
  if (AIn) Stroke(p, s, Poly({{c.x(), c.y() - 3.2}, {c.x(), c.y() + 3.2}}));
}

}  // namespace

// Builds the hand as the union of four fingers, a palm and a thumb, in grid units.
QPainterPath HandSilhouette(bool AClosed) {
  const qreal w = 3.3, r = w / 2;
  const qreal x0 = 5.6;
  const qreal tops[4] = {AClosed ? 9.0 : 6.4, AClosed ? 8.2 : 4.0, AClosed ? 8.6 : 5.0,
                         AClosed ? 9.8 : 7.6};
  QPainterPath shape;
  for (int i = 0; i < 4; ++i) {
    QPainterPath f;
    // The fingers stand edge to edge and reach down to y = 14.0, well below the palm's top at
    // 11.0. That overlap hides their rounded lower ends.
    f.addRoundedRect(QRectF(x0 + i * w, tops[i], w, 14.0 - tops[i]), r, r);
    shape = shape.united(f);
  }
  QPainterPath palm;
  palm.moveTo(x0, 11.0);
  palm.lineTo(x0 + 4 * w, 11.0);
  palm.lineTo(x0 + 4 * w, 15.5);
  palm.cubicTo(x0 + 4 * w, 19.5, 16.0, 21.8, 12.6, 21.8);
  palm.lineTo(11.0, 21.8);
  palm.cubicTo(8.6, 21.8, 7.2, 20.8, 6.0, 19.3);
  palm.lineTo(x0, 17.0);
  palm.closeSubpath();
  shape = shape.united(palm);
  // The thumb reaches out to the left (tucked in on the closed hand).
  const QPointF from(7.0, 17.6);
  const QPointF to = AClosed ? QPointF(4.4, 13.6) : QPointF(2.6, 12.0);
  QPainterPath thumb;
  thumb.moveTo(from);
  thumb.lineTo(to);
  shape = shape.united(StrokeShape(thumb, w, Qt::RoundCap));
  return shape.simplified();
}

namespace {

void DrawHand(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, HandSilhouette(false), 0.8);
  // Lines between the fingers, down to the palm.
  const qreal w = 3.3, x0 = 5.6;
  // The finger width and left edge repeat those of HandSilhouette and must change with them. The
  // lines fall at x = 8.9, 12.2 and 15.5; the last starts lower because the fourth finger's tip is
  // lower.
  for (int i = 1; i < 4; ++i)
    Stroke(p, s, Poly({{x0 + i * w, i == 3 ? 9.4 : 8.2}, {x0 + i * w, 11.6}}), 0.7);
}

void DrawWhiteboard(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, RoundRect(QRectF(3.0, 3.5, 18.0, 12.5), 1.2));
  Stroke(p, s, Poly({{8.0, 21.0}, {9.4, 16.0}}));
  Stroke(p, s, Poly({{16.0, 21.0}, {14.6, 16.0}}));
  QPainterPath squiggle;
  squiggle.moveTo(6.5, 12.2);
  squiggle.cubicTo(8.3, 7.6, 9.8, 7.6, 11.3, 10.4);
  squiggle.cubicTo(12.8, 13.2, 14.6, 12.6, 17.5, 7.4);
  Stroke(p, s, squiggle, 0.95);
}

// Dashes along a straight segment, from end to end with equal gaps.
void Dashes(QPainter& p, const TGlyphStyle& s, QPointF AFrom, QPointF ATo, int ACount) {
  // ACount dashes and ACount - 1 gaps split the segment into 2 * ACount - 1 equal parts. For two
  // dashes over 8.8 units a part is 2.93. The round caps then make a dash look longer and a gap
  // shorter by one line width.
  const QPointF d = (ATo - AFrom) / (2 * ACount - 1);
  for (int i = 0; i < ACount; ++i) {
    const QPointF a = AFrom + d * (2 * i);
    Stroke(p, s, Poly({a, a + d}), 0.8);
  }
}

void DrawSelect(QPainter& p, const TGlyphStyle& s) {
  const qreal l = 4.0, t = 5.0, r = 20.0, b = 19.0, h = 1.9;
  for (QPointF c : {QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)})
    Fill(p, s.Ink, RoundRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h), 0.6));
  Dashes(p, s, {l + 3.6, t}, {r - 3.6, t}, 2);
  Dashes(p, s, {l + 3.6, b}, {r - 3.6, b}, 2);
  Dashes(p, s, {l, t + 3.6}, {l, b - 3.6}, 2);
  Dashes(p, s, {r, t + 3.6}, {r, b - 3.6}, 2);
}

void DrawLasso(QPainter& p, const TGlyphStyle& s) {
  const QPointF c(13.2, 9.2);
  // The loop as dashes around an ellipse.
  const int n = 9;
  for (int i = 0; i < n; ++i) {
    // Nine dashes are 40 degrees apart and fill 55 percent of that, so a dash spans 22 degrees and
    // a gap 18. The 0.35 radians turn the pattern by about 20 degrees.
    const qreal a0 = 2 * M_PI * i / n + 0.35, a1 = a0 + 2 * M_PI / n * 0.55;
    QPainterPath seg;
    for (int k = 0; k <= 8; ++k) {
      const qreal a = a0 + (a1 - a0) * k / 8;
      const QPointF pt(c.x() + 8.2 * std::cos(a), c.y() + 5.6 * std::sin(a));
      if (k == 0)
        seg.moveTo(pt);
      else
        seg.lineTo(pt);
    }
    Stroke(p, s, seg, 0.85);
  }
  QPainterPath rope;
  rope.moveTo(7.4, 14.0);
  rope.cubicTo(4.6, 16.0, 9.6, 18.2, 5.0, 21.2);
  Stroke(p, s, rope);
  Fill(p, s.Ink, Circle({7.4, 14.0}, 1.9));
}

void DrawSubView(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, RoundRect(QRectF(3.0, 4.5, 18.0, 15.0), 2.0));
  Fill(p, s.Ink, RoundRect(QRectF(12.0, 11.0, 6.5, 5.5), 1.0));
}

void DrawRotate(QPainter& p, const TGlyphStyle& s, bool ALeft) {
  const QPointF c(12.0, 12.5);
  const qreal r = 7.8;
  QPainterPath arc = Arc(c, r, -10, 280);
  const QPointF end = OnCircle(c, r, 280);
  // The head is aimed along the chord from a point 18 degrees earlier, so it follows the bend of
  // the arc. Angles grow clockwise, which makes the unmirrored glyph turn right.
  const QPointF before = OnCircle(c, r, 262);
  QPainterPath head = ArrowBarbs(end, before, 5.2, 42);
  if (ALeft) {
    arc = MirrorX(arc);
    head = MirrorX(head);
  }
  Stroke(p, s, arc);
  Stroke(p, s, head);
}

void DrawAbout(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, Circle({12, 12}, 9.4));
  Fill(p, s.Ink, Circle({12, 7.7}, s.Stroke * 0.68));
  Stroke(p, s, Poly({{12, 11.0}, {12, 16.8}}));
}

void DrawSetup(QPainter& p, const TGlyphStyle& s) {
  const QPointF c(12, 12);
  const qreal outer = 9.6, inner = 7.0;
  QPainterPath gear;
  const int teeth = 8;
  for (int i = 0; i < teeth; ++i) {
    const qreal a = 360.0 * i / teeth;
    // Teeth are 45 degrees apart. Each rises from -15 to -9 degrees, runs along the top to +9 and
    // falls to +15; the next starts at +30, and the line between the two is the valley.
    // closeSubpath adds the last valley.
    const QPointF pts[4] = {OnCircle(c, inner, a - 15), OnCircle(c, outer, a - 9),
                            OnCircle(c, outer, a + 9), OnCircle(c, inner, a + 15)};
    for (int k = 0; k < 4; ++k) {
      if (i == 0 && k == 0)
        gear.moveTo(pts[k]);
      else
        gear.lineTo(pts[k]);
    }
  }
  gear.closeSubpath();
  Stroke(p, s, gear);
  Stroke(p, s, Circle(c, 3.0));
}

void DrawPlay(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, Poly({{8.0, 5.5}, {18.5, 12.0}, {8.0, 18.5}}, true));
}

void DrawPause(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, RoundRect(QRectF(6.5, 5.5, 3.6, 13.0), 1.0));
  Stroke(p, s, RoundRect(QRectF(13.9, 5.5, 3.6, 13.0), 1.0));
}

void DrawStop(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, RoundRect(QRectF(6.0, 6.0, 12.0, 12.0), 2.0));
}

void DrawMenu(QPainter& p, const TGlyphStyle& s) {
  for (qreal y : {6.5, 12.0, 17.5}) Stroke(p, s, Poly({{4.5, y}, {19.5, y}}), 1.1);
}

void DrawPower(QPainter& p, const TGlyphStyle& s) {
  // The ring leaves a gap of 70 degrees centred at the top, and the bar passes through it.
  Stroke(p, s, Arc({12, 13}, 8.0, -55, 235));
  Stroke(p, s, Poly({{12, 3.2}, {12, 11.5}}));
}

void DrawTrash(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, Poly({{3.5, 6.3}, {20.5, 6.3}}));
  QPainterPath handle;
  handle.moveTo(9.0, 6.3);
  handle.lineTo(9.0, 4.6);
  handle.quadTo(9.0, 3.4, 10.2, 3.4);
  handle.lineTo(13.8, 3.4);
  handle.quadTo(15.0, 3.4, 15.0, 4.6);
  handle.lineTo(15.0, 6.3);
  Stroke(p, s, handle);
  QPainterPath can;
  can.moveTo(5.6, 6.3);
  can.lineTo(6.7, 19.4);
  can.quadTo(6.8, 20.6, 8.0, 20.6);
  can.lineTo(16.0, 20.6);
  can.quadTo(17.2, 20.6, 17.3, 19.4);
  can.lineTo(18.4, 6.3);
  Stroke(p, s, can);
  Stroke(p, s, Poly({{10.0, 10.2}, {10.0, 16.6}}), 0.8);
  Stroke(p, s, Poly({{14.0, 10.2}, {14.0, 16.6}}), 0.8);
}

void DrawCenter(QPainter& p, const TGlyphStyle& s) {
  const qreal a = 4.6, lo = 3.8, hi = 20.2;
  Stroke(p, s, Poly({{lo, lo + a}, {lo, lo}, {lo + a, lo}}));
  Stroke(p, s, Poly({{hi - a, lo}, {hi, lo}, {hi, lo + a}}));
  Stroke(p, s, Poly({{hi, hi - a}, {hi, hi}, {hi - a, hi}}));
  Stroke(p, s, Poly({{lo + a, hi}, {lo, hi}, {lo, hi - a}}));
  Fill(p, s.Ink, Circle({12, 12}, 2.6));
}

void DrawPicture(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, RoundRect(QRectF(3.0, 4.0, 18.0, 16.0), 2.0));
  Stroke(p, s, Circle({8.6, 9.4}, 1.9), 0.8);
  Stroke(p, s, Poly({{3.5, 18.3}, {9.4, 12.6}, {13.4, 16.4}, {15.9, 14.0}, {20.5, 18.3}}));
}

void DrawCursor(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s,
         Poly({{6.4, 3.4},
               {6.4, 19.4},
               {10.5, 15.6},
               {13.3, 21.4},
               {15.9, 20.2},
               {13.1, 14.5},
               {18.7, 14.5}},
              true));
}

void DrawCheck(QPainter& p, const TGlyphStyle& s) {
  Stroke(p, s, Poly({{4.8, 12.6}, {9.8, 17.6}, {19.6, 7.2}}), 1.45);
}

// Built on the first call and shared after that. The lambdas fix the flag of functions that draw
// two glyphs; in the names, 0 is zoom in and rotate right. A repeated key would silently drop one
// of its drawings. A new entry also shows up in GlyphNames and GlyphExists.
const std::map<QString, TDraw>& Table() {
  static const std::map<QString, TDraw> table = {
      {"MTPEN", DrawPen},
      {"MTMARKER", DrawMarker},
      {"MTAR0", [](QPainter& p, const TGlyphStyle& s) { DrawArrow(p, s, false); }},
      {"MTAR1", [](QPainter& p, const TGlyphStyle& s) { DrawArrow(p, s, true); }},
      {"MTLINE", DrawLine},
      {"MTRECT",
       [](QPainter& p, const TGlyphStyle& s) {
         Stroke(p, s, RoundRect(QRectF(3.5, 6.0, 17.0, 12.0), 1.0));
       }},
      {"MTOVAL",
       [](QPainter& p, const TGlyphStyle& s) {
         QPainterPath e;
         e.addEllipse(QPointF(12, 12), 9.0, 6.6);
         Stroke(p, s, e);
       }},
      {"MTBRUSH", DrawBrush},
      {"MTORDER", DrawOrder},
      {"MTPOINTER0", [](QPainter& p, const TGlyphStyle& s) { DrawPointer(p, s, false); }},
      {"MTPOINTER1", [](QPainter& p, const TGlyphStyle& s) { DrawPointer(p, s, true); }},
      {"MTPENS", DrawPens},
      {"MTPREF", [](QPainter& p, const TGlyphStyle& s) { DrawChevron(p, s, false); }},
      {"MTNEXT", [](QPainter& p, const TGlyphStyle& s) { DrawChevron(p, s, true); }},
      {"MTOPEN", DrawOpen},
      {"MTSAVE", DrawSave},
      {"MTUNDO", [](QPainter& p, const TGlyphStyle& s) { DrawUndo(p, s, false); }},
      {"MTREDO", [](QPainter& p, const TGlyphStyle& s) { DrawUndo(p, s, true); }},
      {"MTERASER", DrawEraser},
      {"MTZOOM0", [](QPainter& p, const TGlyphStyle& s) { DrawZoom(p, s, true); }},
      {"MTZOOM1", [](QPainter& p, const TGlyphStyle& s) { DrawZoom(p, s, false); }},
      {"MTMOVE", DrawHand},
      {"MTWBRD", DrawWhiteboard},
      {"MTSELECT", DrawSelect},
      {"MTLASSO", DrawLasso},
      {"MTSUB", DrawSubView},
      {"MTROT0", [](QPainter& p, const TGlyphStyle& s) { DrawRotate(p, s, false); }},
      {"MTROT1", [](QPainter& p, const TGlyphStyle& s) { DrawRotate(p, s, true); }},
      {"MTABOUT", DrawAbout},
      {"MTSETUP", DrawSetup},
      {"MTPLAY", DrawPlay},
      {"MTPAUSE", DrawPause},
      {"MTTEMP", DrawStop},
      {"MTMENU", DrawMenu},
      {"MTCLOSE", DrawPower},
      {"MTERASEALL", DrawTrash},
      {"MTCENTER", DrawCenter},
      {"MTPICT", DrawPicture},
      {"MTCURSOR", DrawCursor},
      {"FBCHECKED", DrawCheck},
  };
  return table;
}

}  // namespace

QStringList GlyphNames() {
  QStringList names;
  for (const auto& entry : Table()) names << entry.first;
  return names;
}

bool GlyphExists(const QString& AName) {
  return Table().count(AName) != 0;
}

void GlyphPaint(QPainter& APainter, const QString& AName, const QRectF& ABox,
                const TGlyphStyle& AStyle) {
  const auto it = Table().find(AName);
  // The lookup comes before save, so an unknown name leaves the painter unchanged.
  if (it == Table().end()) throw std::invalid_argument("no glyph named " + AName.toStdString());
  // The translation has to come before the scaling, so that the box's corner is taken in the
  // caller's units. For a 48 unit box at (2, 3) the scale is 2 and grid point (12, 12) lands on
  // (26, 27).
  APainter.save();
  APainter.translate(ABox.topLeft());
  APainter.scale(ABox.width() / 24.0, ABox.height() / 24.0);
  it->second(APainter, AStyle);
  APainter.restore();
}

}  // namespace art
