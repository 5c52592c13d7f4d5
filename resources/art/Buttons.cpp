#include "Buttons.h"

#include <QConicalGradient>
#include <QLinearGradient>

#include "Glyphs.h"
#include "model/KindTable.h"

namespace art {
namespace {

constexpr int ToolbarSize = 30;
constexpr int PopupSize = 60;

enum class TFaceState { Normal, Pressed, Hover };

// A dark rounded face: it has to read over any desktop, so it carries a dark rim for light
// backgrounds and a light inner edge for dark ones.
void PaintFace(QPainter& p, TFaceState AState) {
  // The rim spans 0.5 to 29.5 and the face 1.5 to 28.5, so a 1-pixel translucent dark border stays
  // visible around the face. The radii 8 and 7 differ by the same pixel, which keeps the corners
  // concentric.
  const QRectF rim(0.5, 0.5, 29.0, 29.0);
  const QRectF face(1.5, 1.5, 27.0, 27.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 90));
  p.drawRoundedRect(rim, 8.0, 8.0);

  QLinearGradient g(0, 1.5, 0, 28.5);
  switch (AState) {
    case TFaceState::Normal:
      g.setColorAt(0, QColor(0x31, 0x37, 0x41));
      g.setColorAt(1, QColor(0x1D, 0x21, 0x27));
      break;
    case TFaceState::Hover:
      g.setColorAt(0, QColor(0x40, 0x48, 0x55));
      g.setColorAt(1, QColor(0x2A, 0x30, 0x39));
      break;
    case TFaceState::Pressed:
      g.setColorAt(0, BrandBlueDeep);
      g.setColorAt(1, BrandBlue);
      break;
  }
  p.setBrush(g);
  p.drawRoundedRect(face, 7.0, 7.0);

  // Without a brush the inner edge is only stroked and the gradient stays visible. Each rectangle
  // is inset by half its pen width from the face: 2.0 - 0.5 and, for the wider hover line, 2.2 -
  // 0.7 both give 1.5, so the line ends exactly at the face's edge.
  p.setBrush(Qt::NoBrush);
  switch (AState) {
    case TFaceState::Normal:
      p.setPen(QPen(QColor(255, 255, 255, 46), 1.0));
      p.drawRoundedRect(QRectF(2.0, 2.0, 26.0, 26.0), 6.5, 6.5);
      break;
    case TFaceState::Hover:
      p.setPen(QPen(BrandBlue, 1.4));
      p.drawRoundedRect(QRectF(2.2, 2.2, 25.6, 25.6), 6.3, 6.3);
      break;
    case TFaceState::Pressed:
      p.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
      p.drawRoundedRect(QRectF(2.0, 2.0, 26.0, 26.0), 6.5, 6.5);
      break;
  }
}

// The well in which the colour preview dot (radius 9 around the centre) sits.
void PaintWell(QPainter& p, TFaceState AState) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, AState == TFaceState::Normal ? 60 : 90), 1.0));
  p.drawEllipse(QPointF(15, 15), 10.5, 10.5);
}

// Fills the same radius 9 disc that the preview dot takes, inside the ring drawn by PaintWell. The
// colour list must not be empty, because its first entry is read to close the circle.
void PaintRainbowDisc(QPainter& p) {
  QConicalGradient g(QPointF(15, 15), 90);
  const auto& colors = RainbowColors();
  const int n = static_cast<int>(colors.size());
  for (int i = 0; i < n; ++i) g.setColorAt(static_cast<qreal>(i) / n, colors[i]);
  // Repeating the first colour at 1.0 lets the last colour blend back into it, so no hard seam
  // shows at the top, where the sweep starts.
  g.setColorAt(1.0, colors[0]);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(15, 15), 9.0, 9.0);
  // A soft white centre keeps it a "disc of colours", not a target.
  QRadialGradient shine(QPointF(15, 15), 9.0);
  // The white fades out at 0.55 of the radius, about 5 pixels from the centre, leaving the outer
  // colours at full strength.
  shine.setColorAt(0, QColor(255, 255, 255, 150));
  shine.setColorAt(0.55, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawEllipse(QPointF(15, 15), 9.0, 9.0);
}

QImage ToolbarPicture(const QString& ABase, TFaceState AState) {
  QImage img = NewCanvas(ToolbarSize, ToolbarSize);
  QPainter p(&img);
  PainterSetup(p);
  PaintFace(p, AState);
  // The cut is by length, not by content: "MTAR030" gives "MTAR0", so the digit belonging to the
  // glyph name survives.
  const QString glyph = ABase.left(ABase.size() - 2);  // drop "30"
  if (glyph == QLatin1String("MTDEF")) {
    PaintWell(p, AState);
  } else if (glyph == QLatin1String("MTRBOW")) {
    PaintWell(p, AState);
    PaintRainbowDisc(p);
  } else {
    TGlyphStyle style;
    style.Stroke = 2.2;
    style.Mono = false;
    style.Accent = LaserRed;
    // A pressed glyph moves down one pixel, from 6..24 to 7..25, to look pushed in. The wells
    // above do not move, so their centre stays at (15, 15) in every state.
    const qreal shift = AState == TFaceState::Pressed ? 1.0 : 0.0;
    GlyphPaint(p, glyph, QRectF(6.0, 6.0 + shift, 18.0, 18.0), style);
  }
  return img;
}

}  // namespace

QStringList KindPictureNames() {
  QStringList names;
  for (const TYnkKindTraits& t : KindTable) {
    const QString name = QString::fromLatin1(QByteArrayView(t.Picture));
    if (!names.contains(name)) names << name;
  }
  return names;
}

QStringList ToolbarBaseNames() {
  QStringList names{"MTCENTER30", "MTCURSOR30", "MTDEF30",  "MTERASEALL30", "MTERASER30",
                    "MTMENU30",   "MTNEXT30",   "MTPENS30", "MTPICT30",     "MTPREF30",
                    "MTRBOW30",   "MTREDO30",   "MTUNDO30", "MTWBRD30"};
  // The kinds' pictures: the toolbar's kind button shows the current one.
  for (const QString& kind : KindPictureNames()) names << kind + QStringLiteral("30");
  names.removeDuplicates();
  names.sort();
  return names;
}

QStringList PopupIconNames() {
  QStringList names{// commands
                    "MTPENS", "MTPREF", "MTNEXT", "MTOPEN", "MTSAVE", "MTUNDO", "MTREDO",
                    "MTERASER", "MTZOOM0", "MTZOOM1", "MTMOVE", "MTWBRD", "MTSELECT", "MTLASSO",
                    "MTSUB", "MTROT0", "MTROT1", "MTABOUT", "MTSETUP", "MTPLAY", "MTTEMP", "MTMENU",
                    "MTCLOSE", "MTERASEALL", "MTCENTER", "MTPOINTER0", "MTPOINTER1", "MTPICT",
                    // the pause state of the play command
                    "MTPAUSE"};
  // The kinds' pictures, for the kind popup.
  names << KindPictureNames();
  names.removeDuplicates();
  return names;
}

void AddToolbarPictures(TImageSet& AOut) {
  for (const QString& base : ToolbarBaseNames()) {
    AOut["pictures/" + base + "D.png"] = ToolbarPicture(base, TFaceState::Normal);
    AOut["pictures/" + base + "C.png"] = ToolbarPicture(base, TFaceState::Pressed);
    AOut["pictures/" + base + "H.png"] = ToolbarPicture(base, TFaceState::Hover);
  }
}

void AddPopupIcons(TImageSet& AOut) {
  TGlyphStyle style;
  style.Stroke = 1.9;  // 2.4 px at this size, drawn as 2
  for (const QString& name : PopupIconNames()) {
    QImage img = NewCanvas(PopupSize, PopupSize);
    QPainter p(&img);
    PainterSetup(p);
    // High in the cell: the flat button writes its caption along the bottom-left.
    GlyphPaint(p, name, QRectF(15.0, 7.0, 30.0, 30.0), style);
    p.end();
    AOut["pictures/" + name + ".png"] = img;
  }
  // Check marks of the selected colour buttons, above the colour caption.
  const struct {
    const char* Name;
    int Size;
  } checks[] = {{"FBCHECKEDS", 60}, {"FBCHECKEDL", 90}};
  for (const auto& check : checks) {
    QImage img = NewCanvas(check.Size, check.Size);
    QPainter p(&img);
    PainterSetup(p);
    // Scales the 60-pixel layout to the canvas: for 90, k is 1.5 and the mark's box becomes 51
    // pixels wide starting at x = 19.5, still centred horizontally.
    const qreal k = check.Size / 60.0;
    TGlyphStyle heavy = style;
    heavy.Stroke = 2.6;
    GlyphPaint(p, "FBCHECKED", QRectF(13.0 * k, 5.0 * k, 34.0 * k, 34.0 * k), heavy);
    p.end();
    AOut["pictures/" + QString::fromLatin1(check.Name) + ".png"] = img;
  }
}

}  // namespace art
