#include "Cursors.h"

#include <QTransform>
#include <QtMath>
#include <cmath>
#include <stdexcept>

#include "Glyphs.h"
#include "resources/CursorSpots.h"

namespace art {
namespace {

constexpr int Size = CursorSize;

// A rimmed shape: AOuter filled with the rim colour, its 1-pixel-eroded interior with the
// body colour.
void PaintRimmed(QPainter& p, const QPainterPath& AOuter, const QColor& ABody,
                 const QColor& ARimColor, qreal ARimWidth = 1.0) {
  p.setPen(Qt::NoPen);
  p.setBrush(ARimColor);
  p.drawPath(AOuter);
  p.setBrush(ABody);
  p.drawPath(AOuter.subtracted(StrokeShape(AOuter, 2 * ARimWidth, Qt::FlatCap, Qt::MiterJoin)));
}

QImage Finish(const QImage& AImage) {
  return WithShadow(AImage, QPointF(0.8, 1.2), 1.0, 0.42);
}

// --- arrows ---------------------------------------------------------------------------------

// A double arrow along x through the origin: tips at +-AHalfLen. Shaft and heads are sized so
// that the horizontal one sits on whole pixels around a pixel centre.
QPainterPath DoubleArrow(qreal AHalfLen, bool ADiagonal) {
  // Diagonal arrows cannot sit on whole pixels; slightly bigger heads keep them as legible.
  const qreal L = AHalfLen, H = ADiagonal ? 7.2 : 6.5, W = ADiagonal ? 6.2 : 5.5, T = 2.5;
  return Poly({{-L, 0},
               {-L + H, -W},
               {-L + H, -T},
               {L - H, -T},
               {L - H, -W},
               {L, 0},
               {L - H, W},
               {L - H, T},
               {-L + H, T},
               {-L + H, W}},
              true);
}

QImage ArrowCursor(qreal AAngle, QPointF ACentre, bool ABlack, qreal AHalfLen = 10.5,
                   bool AFourWay = false) {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  const bool diagonal = std::fmod(std::abs(AAngle), 90.0) != 0.0;
  QPainterPath shape = DoubleArrow(AHalfLen, diagonal);
  if (AFourWay) {
    QTransform r;
    r.rotate(90);
    shape = shape.united(r.map(shape)).simplified();
  }
  QTransform t;
  t.translate(ACentre.x(), ACentre.y());
  t.rotate(AAngle);
  const QColor white(0xFF, 0xFF, 0xFF), black(0x10, 0x12, 0x16);
  PaintRimmed(p, t.map(shape), ABlack ? black : white, ABlack ? white : black);
  p.end();
  return Finish(img);
}

QImage PointerArrow() {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  const QPainterPath arrow = Poly({{-0.2, -0.6},
                                   {-0.2, 18.2},
                                   {4.3, 14.1},
                                   {7.6, 21.3},
                                   {10.6, 20.0},
                                   {7.4, 12.9},
                                   {13.3, 12.9}},
                                  true);
  PaintRimmed(p, arrow, Qt::white, QColor(0x10, 0x12, 0x16));
  p.end();
  return Finish(img);
}

// --- pens -----------------------------------------------------------------------------------

// The pen axis runs from the hot spot (0, 0) down to the right, through the middle of the ink
// band of PenTintBand: direction (0.52, 1).
const QPointF Axis = QPointF(0.52, 1.0) / std::hypot(0.52, 1.0);
constexpr qreal AxisDeg = 62.53;  // atan2(1, 0.52)

// Band limits along the axis, just beyond the band pixels' corners.
constexpr qreal BandFrom = 7.1, BandTo = 16.1;

QPainterPath Along(const QPainterPath& ALocal) {
  return Oriented(ALocal, QPointF(0, 0), AxisDeg);
}

QPainterPath Section(qreal AFrom, qreal ATo, qreal AHalfFrom, qreal AHalfTo) {
  return Poly({{AFrom, -AHalfFrom}, {ATo, -AHalfTo}, {ATo, AHalfTo}, {AFrom, AHalfFrom}}, true);
}

qreal AlongAxis(QPointF APoint) {
  return APoint.x() * Axis.x() + APoint.y() * Axis.y();
}

// The band pixels: opaque, in AColor, or in the rainbow colours along the axis.
void PaintBand(QImage& AImage, const QColor& AColor, bool ARainbow) {
  const auto& rainbow = RainbowColors();
  for (const TTintRun& run : PenTintBand)
    for (int x = run.X0; x <= run.X1; ++x) {
      QColor c = AColor;
      if (ARainbow) {
        const qreal t = (AlongAxis(QPointF(x + 0.5, run.Y + 0.5)) - 7.6) / (15.6 - 7.6);
        const int k = std::clamp(static_cast<int>(t * 7), 0, 6);
        c = rainbow[static_cast<size_t>(k)];
      }
      const QRect block = ArtPixel(x, run.Y);
      for (int y = block.top(); y <= block.bottom(); ++y)
        for (int xx = block.left(); xx <= block.right(); ++xx) AImage.setPixel(xx, y, c.rgba());
    }
}

const QColor Rim(0x14, 0x16, 0x1A);
const QColor BandBase(0x6E, 0x7A, 0x88);

QImage PenCursor(bool ARainbow) {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  const qreal half = 3.35;  // outer half width, rim included
  // Body: a capsule from the band back to the end.
  QPainterPath body;
  body.moveTo(BandTo - 0.2, -half);
  body.lineTo(31.0, -half);
  body.arcTo(QRectF(31.0 - half, -half, 2 * half, 2 * half), 90, -180);
  body.lineTo(BandTo - 0.2, half);
  body.closeSubpath();
  const QPainterPath band = Section(BandFrom - 0.2, BandTo + 0.2, half, half);
  const QPainterPath nib =
      Poly({{-0.9, -0.5}, {BandFrom + 0.2, -half}, {BandFrom + 0.2, half}, {-0.9, 0.5}}, true);
  const QPainterPath outer = Along(body.united(band).united(nib).simplified());
  PaintRimmed(p, outer, Qt::white, Rim, 1.05);
  // The nib: light wood with a dark point.
  p.setBrush(QColor(0xE8, 0xD2, 0xAE));
  p.drawPath(Along(
      Poly({{1.9, -0.95}, {BandFrom, -half + 1.0}, {BandFrom, half - 1.0}, {1.9, 0.95}}, true)));
  p.setBrush(Rim);
  p.drawPath(Along(Poly({{-0.9, -0.5}, {2.6, -1.3}, {2.6, 1.3}, {-0.9, 0.5}}, true)));
  // A cap line near the end of the body, and a ferrule line closing the ink band, so that a
  // band tinted white or in a light colour still reads as a band on the white body.
  p.setPen(QPen(QColor(0xB8, 0xC0, 0xCA), 1.0));
  p.drawPath(Along(Poly({{26.0, -half + 1.1}, {26.0, half - 1.1}}, true)));
  p.setPen(QPen(QColor(0x7E, 0x88, 0x94), 1.0));
  p.drawPath(Along(Poly({{BandTo + 0.6, -half + 1.1}, {BandTo + 0.6, half - 1.1}}, true)));
  p.end();
  PaintBand(img, BandBase, ARainbow);
  return Finish(img);
}

QImage MarkerCursor(bool ARainbow) {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  const qreal neck = 3.35, barrel = 6.4;
  // Felt tip: a chisel at the hot spot widening to the neck.
  const QPainterPath tip =
      Poly({{-0.9, -1.6}, {BandFrom + 0.2, -neck}, {BandFrom + 0.2, neck}, {-0.9, 1.0}}, true);
  const QPainterPath neckPart = Section(BandFrom - 0.2, BandTo + 0.2, neck, neck);
  QPainterPath barrelPart;
  barrelPart.moveTo(BandTo - 0.2, -neck);
  barrelPart.lineTo(BandTo + 2.2, -barrel);
  barrelPart.lineTo(33.0, -barrel);
  barrelPart.lineTo(33.0, barrel);
  barrelPart.lineTo(BandTo + 2.2, barrel);
  barrelPart.lineTo(BandTo - 0.2, neck);
  barrelPart.closeSubpath();
  const QPainterPath outer = Along(tip.united(neckPart).united(barrelPart).simplified());
  PaintRimmed(p, outer, QColor(0xA9, 0xB1, 0xBB), Rim, 1.05);
  // Felt tip darker, barrel with a light stripe for its roundness.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x4A, 0x50, 0x58));
  p.drawPath(Along(
      Poly({{1.0, -1.3}, {BandFrom, -neck + 1.0}, {BandFrom, neck - 1.0}, {1.0, 0.6}}, true)));
  p.setBrush(QColor(0xD3, 0xD8, 0xDE));
  p.drawPath(Along(Poly({{BandTo + 3.2, -barrel + 1.1},
                         {33.0, -barrel + 1.1},
                         {33.0, -barrel + 3.0},
                         {BandTo + 3.2, -barrel + 3.0}},
                        true)));
  p.end();
  PaintBand(img, BandBase, ARainbow);
  return Finish(img);
}

// --- eraser, lasso, rotate, hands ---------------------------------------------------------

QImage EraserCursor() {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  // A block seen from the front and a little from above: white rubber on top, blue sleeve.
  // The rubbing face is the top, whose back edge runs through the hot spot (9, 0).
  const QColor rubberTop(0xFF, 0xFF, 0xFF), rubberFront(0xEE, 0xF1, 0xF5),
      rubberSide(0xC9, 0xD1, 0xDB);
  const QColor sleeveFront(0x25, 0x74, 0xE8), sleeveSide(0x18, 0x4F, 0xA8),
      sleeveBand(0x7C, 0xB2, 0xF7);
  auto face = [&](std::initializer_list<QPointF> APoints, const QColor& AColor) {
    p.setPen(QPen(Rim, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(AColor);
    p.drawPath(Poly(APoints, true));
  };
  face({{1.5, 4.5}, {4.5, 0.5}, {17.5, 0.5}, {14.5, 4.5}}, rubberTop);
  face({{1.5, 4.5}, {14.5, 4.5}, {14.5, 11.5}, {1.5, 11.5}}, rubberFront);
  face({{14.5, 4.5}, {17.5, 0.5}, {17.5, 7.5}, {14.5, 11.5}}, rubberSide);
  face({{1.5, 11.5}, {14.5, 11.5}, {14.5, 26.5}, {1.5, 26.5}}, sleeveFront);
  face({{14.5, 11.5}, {17.5, 7.5}, {17.5, 22.5}, {14.5, 26.5}}, sleeveSide);
  p.setPen(Qt::NoPen);
  p.setBrush(sleeveBand);
  p.drawRect(QRectF(2.0, 17.0, 12.0, 2.0));
  p.end();
  return Finish(img);
}

QImage LassoCursor() {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  const QPointF c(19.6, 16.6);
  const qreal rx = 10.2, ry = 7.4;
  QPainterPath rope;
  rope.moveTo(1.2, 1.2);
  rope.cubicTo(5.0, 9.0, 3.0, 15.5, 11.4, 20.8);
  QPainterPath loop;
  loop.addEllipse(c, rx, ry);
  p.setBrush(Qt::NoBrush);
  QPen rim(Rim, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QPen core(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(rim);
  p.drawPath(rope);
  p.drawPath(loop);
  p.setPen(core);
  p.drawPath(rope);
  p.drawPath(loop);
  // The knot where the rope meets the loop.
  p.setPen(QPen(Rim, 1.0));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(11.4, 20.8), 2.5, 2.5);
  p.end();
  return Finish(img);
}

QImage RotateCursor() {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  const QPointF c(17.5, 14.5);
  const qreal r = 8.0;
  const qreal from = -20, to = 250;  // screen degrees, clockwise
  QPainterPath arc;
  for (int i = 0; i <= 64; ++i) {
    const qreal a = qDegreesToRadians(from + (to - from) * i / 64);
    const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * r;
    if (i == 0)
      arc.moveTo(pt);
    else
      arc.lineTo(pt);
  }
  const qreal ae = qDegreesToRadians(to);
  const QPointF end = c + QPointF(std::cos(ae), std::sin(ae)) * r;
  const QPointF tangent(-std::sin(ae), std::cos(ae));
  const QPainterPath head = ArrowTriangle(end + tangent * 5.2, end - tangent, 7.2, 5.4);
  const QPainterPath outer = StrokeShape(arc, 5.0, Qt::FlatCap).united(head).simplified();
  PaintRimmed(p, outer, Qt::white, Rim, 1.0);
  // A small centre dot marks the pivot.
  p.setPen(QPen(Rim, 1.0));
  p.setBrush(Qt::white);
  p.drawEllipse(c, 1.6, 1.6);
  p.end();
  return Finish(img);
}

QImage HandCursor(bool AClosed) {
  QImage img = NewCanvas(Size, Size);
  QPainter p(&img);
  PainterSetup(p);
  // The middle fingertip of the open hand lands on the hot spot (15, 1).
  QTransform t;
  const qreal k = 1.28;
  t.translate(15.5, 0.6);
  t.scale(k, k);
  t.translate(-10.55, -4.0);
  const QPainterPath shape = t.map(HandSilhouette(AClosed));
  PaintRimmed(p, shape, Qt::white, Rim, 1.0);
  // Lines between the fingers.
  p.setPen(QPen(Rim, 1.0, Qt::SolidLine, Qt::RoundCap));
  const qreal w = 3.3, x0 = 5.6;
  for (int i = 1; i < 4; ++i) {
    const qreal x = x0 + i * w;
    const qreal top = AClosed ? 10.0 : (i == 3 ? 9.0 : 7.6);
    p.drawLine(t.map(QPointF(x, top)), t.map(QPointF(x, AClosed ? 12.4 : 11.6)));
  }
  p.end();
  return Finish(img);
}

}  // namespace

void AddCursors(TImageSet& AOut) {
  for (const TCursorSpot& spot : CursorSpots) {
    const QString name = QString::fromLatin1(spot.Name.data(), static_cast<int>(spot.Name.size()));
    const QPointF centre(spot.X + 0.5, spot.Y + 0.5);
    QImage img;
    if (name == "CRPEN")
      img = PenCursor(false);
    else if (name == "CRRBPEN")
      img = PenCursor(true);
    else if (name == "CRMARKER")
      img = MarkerCursor(false);
    else if (name == "CRRBMARKER")
      img = MarkerCursor(true);
    else if (name == "CRERASER")
      img = EraserCursor();
    else if (name == "CRLASSO")
      img = LassoCursor();
    else if (name == "CRHAND0")
      img = HandCursor(false);
    else if (name == "CRHAND1")
      img = HandCursor(true);
    else if (name == "CRROTATE")
      img = RotateCursor();
    else if (name == "CRARROW")
      img = PointerArrow();
    else if (name == "CRALL")
      img = ArrowCursor(0, centre, false, 10.5, true);
    else if (name == "CRNWSE")
      img = ArrowCursor(45, centre, false, 13.0);
    else if (name == "CRNESW")
      img = ArrowCursor(-45, centre, false, 13.0);
    else if (name == "CRNS")
      img = ArrowCursor(90, centre, false);
    else if (name == "CREW")
      img = ArrowCursor(0, centre, false);
    else if (name == "BTNWSE")
      img = ArrowCursor(45, centre, true, 13.0);
    else if (name == "BTNESW")
      img = ArrowCursor(-45, centre, true, 13.0);
    else if (name == "BTNS")
      img = ArrowCursor(90, centre, true);
    else if (name == "BTEW")
      img = ArrowCursor(0, centre, true);
    else
      throw std::invalid_argument("no drawing for cursor " + name.toStdString());
    AOut["cursors/" + name + ".png"] = img;
  }
}

}  // namespace art
