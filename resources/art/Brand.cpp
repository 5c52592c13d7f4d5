/*
 * Draws the application icon, the splash and the about box background, and files them under their
 * resource paths. The icon is described once, as a list of paths with paints on a 256 grid;
 * PaintScene draws that list with QPainter and AppIconSvg writes it as text, so whatever an item
 * can hold has to be handled by both. Splash and Skin are painted straight onto 512 x 256
 * canvases, and Splash sets the drawn icon into its own picture.
 */
#include "Brand.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTextStream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Glyphs.h"

namespace art {
namespace {

// --- the application icon as a small vector scene, drawn by QPainter and written as SVG -----

struct TVecPaint {
  // Kind decides which fields count: Color for Solid; From, To and Stops for Linear. From and To
  // are scene coordinates, not fractions of the shape. Stops have to be opaque, since the SVG
  // writes their colours without alpha.
  enum class TKind { None, Solid, Linear } Kind = TKind::None;
  QColor Color;
  QPointF From, To;
  std::vector<std::pair<qreal, QColor>> Stops;
};

// The fill is painted first and the stroke over it; StrokeWidth counts only when Stroke has a
// kind.
struct TVecItem {
  QPainterPath Path;
  TVecPaint Fill;
  TVecPaint Stroke;
  qreal StrokeWidth = 0;
};

TVecPaint Solid(const QColor& AColor) {
  TVecPaint paint;
  paint.Kind = TVecPaint::TKind::Solid;
  paint.Color = AColor;
  return paint;
}

TVecPaint Linear(QPointF AFrom, QPointF ATo, std::vector<std::pair<qreal, QColor>> AStops) {
  TVecPaint paint;
  paint.Kind = TVecPaint::TKind::Linear;
  paint.From = AFrom;
  paint.To = ATo;
  paint.Stops = std::move(AStops);
  return paint;
}

const QColor InkPink(0xFF, 0x4F, 0x8B);
const QColor InkAmber(0xFF, 0xB0, 0x20);
const QColor NibDark(0x1C, 0x24, 0x40);

// The icon on a 256 grid: a blue tile, a white pen and the bright stroke it has just drawn.
std::vector<TVecItem> IconScene() {
  // Items are listed back to front, as both the painter and the SVG draw later ones over earlier
  // ones.
  std::vector<TVecItem> items;
  TVecItem tile;
  tile.Path.addRoundedRect(QRectF(12, 12, 232, 232), 56, 56);
  tile.Fill = Linear({12, 12}, {244, 244}, {{0, QColor(0x2B, 0xB8, 0xF4)}, {1, BrandIndigo}});
  items.push_back(tile);

  TVecItem swoosh;
  swoosh.Path.moveTo(44, 196);
  swoosh.Path.cubicTo(58, 164, 80, 152, 90, 178);
  // The control points on either side of (90, 178) lie almost on one line through it, so the two
  // curves meet without a visible corner.
  swoosh.Path.cubicTo(98, 198, 112, 186, 118, 160);
  swoosh.Stroke = Linear({44, 196}, {118, 160}, {{0, InkAmber}, {1, InkPink}});
  swoosh.StrokeWidth = 22;
  items.push_back(swoosh);

  // The pen is laid out along the x axis with its tip at (0, 0), then turned and moved so that the
  // tip lands on nib. At -45 degrees it points up and right: its far end, 133 along the axis,
  // comes to about (216, 52), inside the tile.
  const QPointF nib(122, 146);
  const qreal half = 21;
  const qreal angle = -45;
  QPainterPath body;
  body.moveTo(58, -half);
  body.lineTo(112, -half);
  // Qt counts angles anticlockwise from the right, so this starts at the top, (112, -21), and
  // sweeps clockwise through (133, 0) to (112, 21), rounding the end.
  body.arcTo(QRectF(112 - half, -half, 2 * half, 2 * half), 90, -180);
  body.lineTo(58, half);
  body.closeSubpath();
  const QPainterPath grip = Poly({{34, -half}, {58, -half}, {58, half}, {34, half}}, true);
  const QPainterPath cone = Poly({{0, 0}, {34, -half}, {34, half}}, true);
  // The sides follow the cone's edges: 12 from the tip the cone is 21 * 12 / 34, about 7.4, to
  // each side.
  const QPainterPath point = Poly({{0, 0}, {12, -7.4}, {12, 7.4}}, true);

  TVecItem shadow;
  // United into one outline, so the translucent fill covers each spot once. The offset is added
  // after the turn and so falls down and right whatever the angle.
  shadow.Path = Oriented(body.united(grip).united(cone), nib + QPointF(7, 7), angle);
  shadow.Fill = Solid(QColor(0x10, 0x18, 0x50, 64));
  items.push_back(shadow);

  TVecItem bodyItem;
  bodyItem.Path = Oriented(body, nib, angle);
  bodyItem.Fill = Solid(Qt::white);
  items.push_back(bodyItem);
  TVecItem gripItem;
  gripItem.Path = Oriented(grip, nib, angle);
  gripItem.Fill = Solid(InkPink);
  items.push_back(gripItem);
  TVecItem coneItem;
  coneItem.Path = Oriented(cone, nib, angle);
  coneItem.Fill = Solid(QColor(0xFF, 0xE2, 0xB4));
  items.push_back(coneItem);
  TVecItem pointItem;
  pointItem.Path = Oriented(point, nib, angle);
  pointItem.Fill = Solid(NibDark);
  items.push_back(pointItem);
  return items;
}

QBrush ToBrush(const TVecPaint& APaint) {
  // None has to be dealt with by the caller, as PaintScene does: everything but Solid is built as
  // a gradient here.
  if (APaint.Kind == TVecPaint::TKind::Solid) return APaint.Color;
  QLinearGradient g(APaint.From, APaint.To);
  for (const auto& [at, color] : APaint.Stops) g.setColorAt(at, color);
  return g;
}

void PaintScene(QPainter& p, const std::vector<TVecItem>& AItems) {
  for (const TVecItem& item : AItems) {
    p.setBrush(item.Fill.Kind == TVecPaint::TKind::None ? QBrush(Qt::NoBrush) : ToBrush(item.Fill));
    if (item.Stroke.Kind == TVecPaint::TKind::None) {
      p.setPen(Qt::NoPen);
    } else {
      // Round caps and joins match the attributes AppIconSvg writes; change both together.
      QPen pen(ToBrush(item.Stroke), item.StrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(pen);
    }
    p.drawPath(item.Path);
  }
}

QString Num(qreal AValue) {
  // Trailing zeros go, then the point: 12.50 gives 12.5 and 12.00 gives 12. Once the point is gone
  // the loop stops, so 100 keeps its zeros. A tiny negative such as -0.001 ends as -0 and is
  // written as 0.
  QString s = QString::number(AValue, 'f', 2);
  while (s.contains('.') && (s.endsWith('0') || s.endsWith('.'))) s.chop(1);
  return s == "-0" ? QStringLiteral("0") : s;
}

QString PathData(const QPainterPath& APath) {
  QString d;
  for (int i = 0; i < APath.elementCount(); ++i) {
    const QPainterPath::Element e = APath.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        d += "M" + Num(e.x) + " " + Num(e.y);
        break;
      case QPainterPath::LineToElement:
        d += "L" + Num(e.x) + " " + Num(e.y);
        break;
      case QPainterPath::CurveToElement: {
        // Qt stores a curve as three elements: the first control point, then the second and the
        // end as data elements. They are read ahead and skipped.
        const QPainterPath::Element c2 = APath.elementAt(i + 1);
        const QPainterPath::Element end = APath.elementAt(i + 2);
        d += "C" + Num(e.x) + " " + Num(e.y) + " " + Num(c2.x) + " " + Num(c2.y) + " " +
             Num(end.x) + " " + Num(end.y);
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  // No closing command is written: a fill closes itself, but a closed path with a stroke would
  // show caps where it starts.
  return d;
}

QString SvgPaint(const TVecPaint& APaint, const QString& AWhat, int& AGradients, QString& ADefs) {
  switch (APaint.Kind) {
    case TVecPaint::TKind::None:
      return " " + AWhat + "=\"none\"";
    case TVecPaint::TKind::Solid: {
      // name() gives only the red, green and blue, so alpha goes out separately: the shadow's 64
      // of 255 becomes an opacity of 0.25.
      QString s = " " + AWhat + "=\"" + APaint.Color.name() + "\"";
      if (APaint.Color.alpha() != 255)
        s += " " + AWhat + "-opacity=\"" + Num(APaint.Color.alphaF()) + "\"";
      return s;
    }
    case TVecPaint::TKind::Linear: {
      // The counter is shared by the whole document, which keeps the ids apart: the tile's fill
      // takes g0 and the swoosh's stroke g1.
      const QString id = QStringLiteral("g%1").arg(AGradients++);
      ADefs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
               Num(APaint.From.x()) + "\" y1=\"" + Num(APaint.From.y()) + "\" x2=\"" +
               Num(APaint.To.x()) + "\" y2=\"" + Num(APaint.To.y()) + "\">\n";
      for (const auto& [at, color] : APaint.Stops)
        ADefs += "      <stop offset=\"" + Num(at) + "\" stop-color=\"" + color.name() + "\"/>\n";
      ADefs += "    </linearGradient>\n";
      return " " + AWhat + "=\"url(#" + id + ")\"";
    }
  }
  return {};
}

// --- splash and about background -------------------------------------------------------------

QFont TitleFont(int APixels, int AWeight) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(APixels);
  f.setWeight(static_cast<QFont::Weight>(AWeight));
  // Text without any width means there is no usable font; throwing stops a splash with no name
  // from being written.
  if (QFontMetricsF(f).horizontalAdvance(QStringLiteral("Ynkora")) <= 0)
    throw std::runtime_error("no font to write the program's name with");
  return f;
}

// A rainbow swoosh of parallel strokes, as the rainbow pen draws it.
void RainbowSwoosh(QPainter& p, QPointF AFrom, QPointF AC1, QPointF AC2, QPointF ATo, qreal AWidth,
                   qreal AOpacity) {
  const auto& rainbow = RainbowColors();
  for (int i = 0; i < 7; ++i) {
    // Each stroke sits 0.92 of a width above the last, so neighbours overlap slightly and no
    // background shows between them. At width 3.6 the step is about 3.3 and the seventh lies about
    // 20 above the first.
    const QPointF o(0, -i * AWidth * 0.92);
    QPainterPath s;
    s.moveTo(AFrom + o);
    s.cubicTo(AC1 + o, AC2 + o, ATo + o);
    p.setPen(QPen(WithAlpha(rainbow[static_cast<size_t>(i)], AOpacity), AWidth, Qt::SolidLine,
                  Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
  }
}

QImage Splash() {
  QImage img = NewCanvas(512, 256);
  QPainter p(&img);
  PainterSetup(p);
  QLinearGradient bg(0, 0, 512, 256);
  bg.setColorAt(0, QColor(0x0F, 0x17, 0x2A));
  bg.setColorAt(1, QColor(0x1E, 0x2F, 0x5C));
  p.fillRect(QRect(0, 0, 512, 256), bg);
  // Centred behind the icon, which covers 34 to 170 across and 50 to 186 down.
  QRadialGradient glow(QPointF(104, 118), 200);
  glow.setColorAt(0, WithAlpha(BrandBlue, 0.38));
  glow.setColorAt(1, WithAlpha(BrandBlue, 0.0));
  p.fillRect(QRect(0, 0, 512, 256), glow);

  // Marks the program makes: a rainbow stroke along the foot, a circled spot with an arrow.
  RainbowSwoosh(p, {-10, 262}, {120, 236}, {300, 268}, {530, 222}, 3.6, 0.85);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(WithAlpha(InkAmber, 0.9), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath loop;
  loop.moveTo(440, 40);
  loop.cubicTo(494, 30, 508, 86, 464, 94);
  loop.cubicTo(420, 102, 408, 52, 452, 36);
  p.drawPath(loop);
  p.setPen(QPen(WithAlpha(InkPink, 0.95), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath arrow;
  arrow.moveTo(488, 190);
  arrow.cubicTo(496, 160, 478, 130, 458, 112);
  p.drawPath(arrow);
  // The second point only gives the direction; it lies close to the line on which the curve
  // arrives.
  p.drawPath(ArrowBarbs({458, 112}, {470, 124}, 14, 38));

  p.drawImage(QPointF(34, 50), AppIcon(136));

  // The name, its second word underlined by hand.
  const QRectF second(190, 118, 170, 48);
  p.setFont(TitleFont(40, QFont::Normal));
  // Measured in the font set just above, the one the word is later drawn with, because the
  // underline is painted before the text. The word starts at 190, so the line ends 4 past it.
  const qreal wordWidth = QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("Desktop"));
  QPainterPath underline;
  underline.moveTo(192, 166);
  underline.cubicTo(240, 161, 300, 163, 194 + wordWidth, 158);
  p.setPen(QPen(InkAmber, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(underline);
  p.setPen(Qt::white);
  p.setFont(TitleFont(40, QFont::Bold));
  p.drawText(QRectF(190, 70, 300, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ynkora"));
  p.setFont(TitleFont(40, QFont::Normal));
  p.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Desktop"));
  p.setPen(QColor(0xA9, 0xC3, 0xEB));
  p.setFont(TitleFont(15, QFont::Normal));
  p.drawText(QRectF(192, 178, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Draw over anything on your screen"));
  p.end();
  return img;
}

// Behind the about box: a deep band under its dark title strip, a light middle for black and
// blue text, quiet ink marks at the sides only, away from the centred lines.
QImage Skin() {
  QImage img = NewCanvas(512, 256);
  QPainter p(&img);
  PainterSetup(p);
  QLinearGradient mid(0, 64, 0, 216);
  mid.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
  mid.setColorAt(1, QColor(0xEC, 0xF1, 0xF8));
  // Fills the whole canvas; the band then covers the top 64 rows, and below 216 the gradient keeps
  // its last colour.
  p.fillRect(QRect(0, 0, 512, 256), mid);
  QLinearGradient band(0, 0, 512, 0);
  band.setColorAt(0, BrandBlue);
  band.setColorAt(1, BrandIndigo);
  p.fillRect(QRect(0, 0, 512, 64), band);

  p.save();
  // Keeps the marks off the title band and out of the foot below row 216.
  p.setClipRect(QRect(0, 64, 512, 152));
  RainbowSwoosh(p, {-10, 214}, {20, 170}, {60, 150}, {100, 172}, 3.4, 0.35);
  QPen marker(WithAlpha(InkAmber, 0.28), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(marker);
  QPainterPath loop;
  loop.moveTo(450, 100);
  loop.cubicTo(520, 90, 526, 170, 470, 176);
  loop.cubicTo(420, 182, 414, 108, 462, 96);
  p.drawPath(loop);
  p.restore();
  p.end();
  return img;
}

}  // namespace

QImage AppIcon(int ASize) {
  QImage img = NewCanvas(ASize, ASize);
  QPainter p(&img);
  PainterSetup(p);
  // Maps the 256 grid to logical pixels; the canvas ratio multiplies on top. At size 64 and ratio
  // 2, one grid unit is half a device pixel.
  p.scale(ASize / 256.0, ASize / 256.0);
  PaintScene(p, IconScene());
  return img;
}

QString AppIconSvg() {
  // Gradients turn up while the paths are written but belong ahead of them in the document, so the
  // two parts are gathered separately.
  QString defs, body;
  int gradients = 0;
  for (const TVecItem& item : IconScene()) {
    // Written even when it is none, because SVG fills a path in black by default and the open
    // swoosh would become a blot.
    QString attrs = SvgPaint(item.Fill, "fill", gradients, defs);
    if (item.Stroke.Kind != TVecPaint::TKind::None) {
      attrs += SvgPaint(item.Stroke, "stroke", gradients, defs);
      attrs += " stroke-width=\"" + Num(item.StrokeWidth) +
               "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    }
    body += "  <path d=\"" + PathData(item.Path) + "\"" + attrs + "/>\n";
  }
  QString svg;
  QTextStream s(&svg);
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<!-- Ynkora Desktop application icon, written by the picture generator from the\n"
    << "     drawing of the PNG icons (build target ynk_art_svg); edit that drawing, not\n"
    << "     this file. -->\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
       "viewBox=\"0 0 256 256\">\n"
    << "  <defs>\n"
    << defs << "  </defs>\n"
    << body << "</svg>\n";
  return svg;
}

void AddBrandPictures(TImageSet& AOut) {
  AOut["pictures/YNK3ICON64.png"] = AppIcon(64);
  AOut["pictures/YNK3SPLASH.png"] = Splash();
  AOut["pictures/YNK3SKIN.png"] = Skin();
  // Each size is drawn afresh from the paths, not scaled from another. The name holds the logical
  // size: at ratio 2 the 16 icon has 32 device pixels.
  for (int n : {16, 32, 48, 64, 128, 256})
    AOut[QStringLiteral("icons/hicolor/%1x%1/apps/ynkora-desktop.png").arg(n)] = AppIcon(n);
}

}  // namespace art
