/*
 * Lays finished pictures out on large PNG sheets so that people can judge them by eye at true size
 * and enlarged, over light, dark and colourful backgrounds. Pictures come from a read-only image
 * set keyed by path, and each sheet function looks up what it needs, paints it into a grid of
 * cells, saves the result and reports success as a bool. Popup icons first pass through a small
 * imitation of the flat button, so they are seen recoloured and captioned. The entry point at the
 * end creates the folder, runs the sheet functions in turn and combines their results.
 */
#include "Sheets.h"

#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QStringList>
#include <cstdint>

#include "Buttons.h"
#include "model/KindTable.h"
#include "resources/CursorSpots.h"

namespace art {
namespace {

const QColor SheetLight(0xEE, 0xEE, 0xEE);
const QColor SheetDark(0x1E, 0x1E, 0x1E);
const QColor FlatBtnBlue(0x1B, 0xA1, 0xE2);
const QColor FlatBtnGreen(0x33, 0x99, 0x33);

// A path that is not in the set gives a null image. Drawing or scaling that paints nothing, so a
// missing picture shows up as an empty cell under its label and does not stop the sheet.
QImage Pic(const TImageSet& AImages, const QString& APath) {
  const auto it = AImages.find(APath);
  return it == AImages.end() ? QImage() : it->second;
}

// Fast transformation means nearest neighbour: each source pixel becomes a hard-edged AFactor x
// AFactor block, so single pixels can be counted. Smooth scaling would hide the very edges the
// sheets are meant to show.
QImage Enlarge(const QImage& AImage, int AFactor) {
  return AImage.scaled(AImage.size() * AFactor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A busy photo-like backdrop: the overlay's toolbar and cursors sit on any desktop.
void PaintBusy(QPainter& p, const QRect& ARect) {
  QLinearGradient g(ARect.topLeft(), ARect.bottomRight());
  g.setColorAt(0, QColor(0xF4, 0xD0, 0x3F));
  g.setColorAt(0.35, QColor(0x4C, 0xAF, 0x50));
  g.setColorAt(0.7, QColor(0x21, 0x96, 0xF3));
  g.setColorAt(1, QColor(0x88, 0x1E, 0x9E));
  p.fillRect(ARect, g);
}

// AY is the text's baseline, not its top, which is why callers add 10 to 14 pixels to the cell's
// top. The painter's font and pen stay changed afterwards.
void Label(QPainter& p, int AX, int AY, const QString& AText, const QColor& AColor) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);
  p.setFont(f);
  p.setPen(AColor);
  p.drawText(AX, AY, AText);
}

// The flat button's rule: the icon's alpha redrawn in white (or its inverse when down).
QImage AlphaAsColor(const QImage& AIcon, const QColor& AColor, bool AInvert) {
  // The premultiplied format must match the arithmetic below, which scales each channel by alpha
  // itself. White at alpha 128 is stored as 128, 128, 128, 128. Writing through scanLine detaches
  // the copy, so AIcon keeps its pixels.
  QImage out = AIcon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      int a = qAlpha(row[x]);
      // Inverting turns the transparent surroundings solid and the glyph into a hole through which
      // the button face shows.
      if (AInvert) a = 255 - a;
      row[x] = qRgba(AColor.red() * a / 255, AColor.green() * a / 255, AColor.blue() * a / 255, a);
    }
  }
  return out;
}

// Composes the button in layers: the face, the recoloured icon unscaled at the top left, then the
// caption. The 0.9 opacity covers both icon and caption, so a little of the face colour shows
// through them.
QImage FlatButton(const QImage& AIcon, const QColor& AFace, const QString& ACaption, bool ADown) {
  QImage btn(60, 60, QImage::Format_ARGB32_Premultiplied);
  btn.fill(AFace);
  // Weighted brightness against 70% of 255, which is 178.5. The blue face 1B A1 E2 gives about 128
  // and counts as dark, so its ink is white; the yellow FF EB 3B gives about 221 and gets grey
  // ink.
  const bool dark =
      0.298912 * AFace.red() + 0.586611 * AFace.green() + 0.114478 * AFace.blue() < 178.5;
  QPainter p(&btn);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(0.9);
  const QColor ink = dark ? QColor(Qt::white) : QColor(136, 136, 136);
  p.drawImage(0, 0, AlphaAsColor(AIcon, ink, ADown));
  if (!ACaption.isEmpty()) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(10);
    p.setFont(f);
    // The caption contrasts with what lies behind it: white on a dark face, black on a light one,
    // and swapped when down, because the inverted icon then fills the background with ink.
    // Captions starting with '#' keep their normal colour even when down.
    const bool black =
        dark ? (ADown && !ACaption.startsWith('#')) : !(ADown && !ACaption.startsWith('#'));
    p.setPen(black ? Qt::black : Qt::white);
    p.drawText(QRectF(6, 3, 48, 54), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, ACaption);
  }
  return btn;
}

QString Caption(const QString& AName) {
  // This table is asked first, so a name listed here never reaches the KindTable search. The empty
  // entry for MTTEMP counts as found and gives a button without a caption.
  static const std::map<QString, QString> captions = {
      {"MTPENS", "Pens"},      {"MTPREF", "Pref"},        {"MTNEXT", "Next"},
      {"MTOPEN", "Open"},      {"MTSAVE", "Save"},        {"MTUNDO", "Undo"},
      {"MTREDO", "Redo"},      {"MTERASER", "Eraser"},    {"MTZOOM0", "Zoom In"},
      {"MTZOOM1", "Zoom Out"}, {"MTMOVE", "Move"},        {"MTWBRD", "WhiteBrd"},
      {"MTSELECT", "Select"},  {"MTLASSO", "Lasso"},      {"MTSUB", "Sub View"},
      {"MTROT0", "Rot Right"}, {"MTROT1", "Rot Left"},    {"MTABOUT", "About"},
      {"MTSETUP", "Setup"},    {"MTPLAY", "Play"},        {"MTTEMP", ""},
      {"MTMENU", "Menu"},      {"MTCLOSE", "Close App"},  {"MTERASEALL", "Erase All"},
      {"MTCENTER", "Center"},  {"MTPOINTER0", "Pointer"}, {"MTPOINTER1", "Pointer"},
      {"MTPICT", "Image"},     {"MTPAUSE", "Pause"}};
  const auto it = captions.find(AName);
  if (it != captions.end()) return it->second;
  // A kind's picture carries the kind button's caption: the first pen or marker showing it.
  for (const TYnkKindTraits& t : KindTable) {
    if (QString::fromLatin1(QByteArrayView(t.Picture)) != AName) continue;
    // A matching row in neither group does not end the search, as a later row may share the
    // picture. For a row in both groups, the pen caption wins.
    if (t.InPenKinds) return QStringLiteral("Pen");
    if (t.InMarkerKinds) return QStringLiteral("Marker");
  }
  // Reached when no pen or marker row uses the picture: other kind pictures are captioned as
  // pointers, and any remaining name gets an empty caption, which FlatButton skips.
  return KindPictureNames().contains(AName) ? QStringLiteral("Pointer") : QString();
}

// Qt picks the file format from the extension in AName, so the names passed in must carry one. An
// existing file of that name is overwritten.
bool Save(const QImage& AImage, const QString& AFolder, const QString& AName) {
  return AImage.save(QDir(AFolder).filePath(AName));
}

// Toolbar: per base name, D/C/H at 1x on light, dark and busy, then at 4x on light and dark.
bool ToolbarSheets(const TImageSet& AImages, const QString& AFolder) {
  const QStringList names = ToolbarBaseNames();
  const int perSheet = 9;
  const int rowH = 130, colW = 1330;
  bool ok = true;
  const int total = static_cast<int>(names.size());
  for (int sheet = 0; sheet * perSheet < total; ++sheet) {
    // The last sheet takes the remainder and its image is only as tall as needed: 20 names would
    // give sheets of 9, 9 and 2 rows.
    const int count = std::min(perSheet, total - sheet * perSheet);
    QImage img(colW, rowH * count + 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < count; ++i) {
      const QString& base = names[sheet * perSheet + i];
      const int y0 = i * rowH + 5;
      Label(p, 6, y0 + 14, base, Qt::black);
      const QString states[3] = {"D", "C", "H"};
      // 1x strips.
      const QRect light(6, y0 + 22, 110, 40), dark(6, y0 + 64, 110, 40);
      p.fillRect(light, SheetLight);
      p.fillRect(dark, SheetDark);
      const QRect busy(120, y0 + 22, 110, 82);
      PaintBusy(p, busy);
      for (int s = 0; s < 3; ++s) {
        const QImage pic = Pic(AImages, "pictures/" + base + states[s] + ".png");
        p.drawImage(light.x() + 5 + s * 35, light.y() + 5, pic);
        p.drawImage(dark.x() + 5 + s * 35, dark.y() + 5, pic);
        p.drawImage(busy.x() + 5 + s * 35, busy.y() + 8, pic);
        p.drawImage(busy.x() + 5 + s * 35, busy.y() + 44, pic);
      }
      // 4x strips.
      for (int s = 0; s < 3; ++s) {
        const QImage big = Enlarge(Pic(AImages, "pictures/" + base + states[s] + ".png"), 4);
        const int x = 240 + s * 250;
        // Each 124-pixel square holds a 30-pixel picture enlarged to 120, with a margin of 2 on
        // every side. The light and dark squares touch, hence the offsets 2 and 126.
        p.fillRect(QRect(x, y0, 124, 124), SheetLight);
        p.fillRect(QRect(x + 124, y0, 124, 124), SheetDark);
        p.drawImage(x + 2, y0 + 2, big);
        p.drawImage(x + 126, y0 + 2, big);
      }
    }
    p.end();
    // Save stands left of && so that it runs even after an earlier failure. With the operands
    // swapped, one failed sheet would keep all later ones from being written.
    ok = Save(img, AFolder, QStringLiteral("toolbar-%1.png").arg(sheet + 1)) && ok;
  }
  return ok;
}

// The colour, width and dash previews over MTDEF30 and the rainbow face, as the toolbar
// button draws them.
bool PreviewSheet(const TImageSet& AImages, const QString& AFolder) {
  QImage img(8 * 130 + 10, 3 * 130 + 10, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  const QColor colors[] = {QColor(0xFF, 0, 0), QColor(0, 0, 0), QColor(0x1B, 0xA1, 0xE2),
                           QColor(0xFF, 0xFF, 0)};
  auto preview = [&](int AKind, int AIndex) {
    // The face shares its pixels with the set until the painter opens on it; it then detaches, so
    // the preview mark never reaches AImages. Kind 3 is the rainbow face and gets no mark.
    QImage face = Pic(AImages, AKind == 3 ? "pictures/MTRBOW30D.png" : "pictures/MTDEF30D.png");
    QPainter q(&face);
    q.setRenderHint(QPainter::Antialiasing);
    if (AKind == 0) {
      q.setPen(Qt::NoPen);
      q.setBrush(colors[AIndex]);
      q.drawEllipse(QRectF(6, 6, 18, 18));
    } else if (AKind == 1) {
      const qreal widths[] = {1, 5, 25, 60};
      // A third of the pen width, kept within 1 to 15 so that it stays visible and fits the face:
      // widths 1, 5, 25 and 60 draw as 1, 1.67, 8.33 and 15.
      QPen pen(Qt::white, std::clamp(widths[AIndex] / 3, 1.0, 15.0));
      pen.setCapStyle(Qt::RoundCap);
      q.setPen(pen);
      q.drawLine(QPointF(6, 24), QPointF(24, 6));
    } else if (AKind == 2) {
      const Qt::PenStyle dashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
      // Flat caps keep the dashes at their nominal length; round or square caps would reach into
      // the gaps and make the patterns harder to tell apart.
      QPen pen(Qt::white, 2.2, dashes[AIndex], Qt::FlatCap);
      q.setPen(pen);
      q.drawLine(QPointF(6, 24), QPointF(24, 6));
    }
    return face;
  };
  int cell = 0;
  // The cell counter runs on across kinds, so 4 + 4 + 4 + 1 = 13 previews flow through the grid.
  // The first dash preview is cell 8, which starts the second row at (5, 135).
  for (int kind = 0; kind < 4; ++kind)
    for (int i = 0; i < (kind == 3 ? 1 : 4); ++i, ++cell) {
      const QImage pic = preview(kind, i);
      const int cx = 5 + (cell % 8) * 130, cy = 5 + (cell / 8) * 130;
      p.fillRect(QRect(cx, cy, 62, 124), SheetLight);
      p.fillRect(QRect(cx + 62, cy, 62, 124), SheetDark);
      p.drawImage(cx + 16, cy + 10, pic);
      p.drawImage(cx + 78, cy + 10, pic);
      p.drawImage(cx + 2, cy + 62, Enlarge(pic, 2));
      p.drawImage(cx + 62, cy + 62, Enlarge(pic, 2));
    }
  p.end();
  return Save(img, AFolder, QStringLiteral("toolbar-previews.png"));
}

// Popup icons as flat buttons: blue face, down on blue, light face, marker green; 2x below.
bool PopupSheet(const TImageSet& AImages, const QString& AFolder) {
  QStringList names = PopupIconNames();
  names << "FBCHECKEDS";
  const int cols = 5, cellW = 270, cellH = 150;
  // Rounds up so that a partly filled last row counts: 41 names give (41 + 4) / 5 = 9 rows, spread
  // over three sheets of 4, 4 and 1.
  const int rows = (static_cast<int>(names.size()) + cols - 1) / cols;
  const int perSheet = 4;  // rows per sheet
  bool ok = true;
  for (int sheet = 0; sheet * perSheet < rows; ++sheet) {
    const int r0 = sheet * perSheet, r1 = std::min(rows, r0 + perSheet);
    QImage img(cols * cellW + 10, (r1 - r0) * cellH + 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xF6, 0xF6, 0xF6));
    QPainter p(&img);
    for (int r = r0; r < r1; ++r)
      for (int c = 0; c < cols; ++c) {
        const int idx = r * cols + c;
        if (idx >= names.size()) break;
        const QString name = names[idx];
        const QImage icon = Pic(AImages, "pictures/" + name + ".png");
        // The prefix matches both check pictures. Their caption is a colour code, so it takes the
        // '#' rule in FlatButton.
        const bool check = name.startsWith(QLatin1String("FBCHECKED"));
        const QString caption = check ? QStringLiteral("#1BA1E2") : Caption(name);
        const int x = 5 + c * cellW, y = 5 + (r - r0) * cellH;
        Label(p, x, y + 12, name, Qt::black);
        const QColor face = name == QLatin1String("MTCLOSE") ? QColor(0xFF, 0, 0) : FlatBtnBlue;
        p.drawImage(x, y + 18, FlatButton(icon, face, caption, false));
        // The second button shows the pressed look, except for check pictures, which are drawn up
        // here as well.
        p.drawImage(x + 64, y + 18, FlatButton(icon, face, caption, !check));
        p.drawImage(x + 128, y + 18, FlatButton(icon, QColor(0xFF, 0xEB, 0x3B), caption, false));
        p.drawImage(x + 192, y + 18, FlatButton(icon, FlatBtnGreen, caption, false));
        p.drawImage(x, y + 82, Enlarge(FlatButton(icon, face, caption, false), 1));
        // Raw icon over dark, to see its alpha edges.
        p.fillRect(QRect(x + 64, y + 82, 60, 60), SheetDark);
        p.drawImage(x + 64, y + 82, icon);
        p.fillRect(QRect(x + 128, y + 82, 60, 60), QColor(0x1B, 0xA1, 0xE2));
        p.drawImage(x + 128, y + 82, icon);
      }
    p.end();
    ok = Save(img, AFolder, QStringLiteral("popup-%1.png").arg(sheet + 1)) && ok;
  }
  return ok;
}

// Popup icons enlarged 2x, raw on the blue face, to judge the drawing.
bool PopupLargeSheet(const TImageSet& AImages, const QString& AFolder) {
  QStringList names = PopupIconNames();
  names << "FBCHECKEDS";
  const int cols = 8;
  const int rows = (static_cast<int>(names.size()) + cols - 1) / cols;
  QImage img(cols * 130 + 10, rows * 140 + 10, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int i = 0; i < names.size(); ++i) {
    const int x = 5 + (i % cols) * 130, y = 5 + (i / cols) * 140;
    p.fillRect(QRect(x, y + 12, 120, 120), FlatBtnBlue);
    // A 60-pixel icon at 2x exactly covers the 120-pixel blue square, so a square left plain means
    // the picture was not found.
    p.drawImage(x, y + 12, Enlarge(Pic(AImages, "pictures/" + names[i] + ".png"), 2));
    Label(p, x, y + 10, names[i], Qt::black);
  }
  p.end();
  return Save(img, AFolder, QStringLiteral("popup-large.png"));
}

// The surface's tint: the band pixels take the pen colour.
QImage Tinted(const QImage& ACursor, const QColor& AColor) {
  // Without premultiplication, setPixel can store the pen colour unchanged. The conversion also
  // keeps ACursor itself untouched, since the first write detaches.
  QImage img = ACursor.convertToFormat(QImage::Format_ARGB32);
  // X1 is the last pixel of the run, not one past it, so the loop includes it.
  for (const TTintRun& run : PenTintBand)
    for (int x = run.X0; x <= run.X1; ++x) img.setPixel(x, run.Y, AColor.rgb() | 0xFF000000u);
  return img;
}

bool CursorSheet(const TImageSet& AImages, const QString& AFolder) {
  std::vector<std::pair<QString, QImage>> items;
  for (const TCursorSpot& spot : CursorSpots) {
    const QString name = QString::fromLatin1(spot.Name.data(), static_cast<int>(spot.Name.size()));
    items.emplace_back(name, Pic(AImages, "cursors/" + name + ".png"));
  }
  // Six tinted samples follow the plain cursors, labelled with the cursor name, a space and the
  // colour, such as "CRPEN #ff0000". The hot spot lookup below relies on that space.
  for (const QColor& c : {QColor(0xFF, 0, 0), QColor(0, 0, 0xFF), QColor(0xFF, 0xFF, 0)}) {
    items.emplace_back("CRPEN " + c.name(), Tinted(Pic(AImages, "cursors/CRPEN.png"), c));
    items.emplace_back("CRMARKER " + c.name(), Tinted(Pic(AImages, "cursors/CRMARKER.png"), c));
  }
  const int cols = 4, cellW = 300, cellH = 160;
  const int rows = (static_cast<int>(items.size()) + cols - 1) / cols;
  const int perSheet = 4;
  bool ok = true;
  for (int sheet = 0; sheet * perSheet < rows; ++sheet) {
    const int r0 = sheet * perSheet, r1 = std::min(rows, r0 + perSheet);
    QImage img(cols * cellW + 10, (r1 - r0) * cellH + 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int r = r0; r < r1; ++r)
      for (int c = 0; c < cols; ++c) {
        const int idx = r * cols + c;
        if (idx >= static_cast<int>(items.size())) break;
        const auto& [name, cur] = items[static_cast<size_t>(idx)];
        const int x = 5 + c * cellW, y = 5 + (r - r0) * cellH;
        Label(p, x, y + 12, name, Qt::black);
        // A 32-pixel cursor at 4x is 128 wide, so each 130-pixel panel leaves a margin of 1. The
        // offsets 1 and 131 used below are the left edges of the two enlarged pictures.
        p.fillRect(QRect(x, y + 16, 130, 130), SheetLight);
        p.fillRect(QRect(x + 130, y + 16, 130, 130), SheetDark);
        p.drawImage(x + 1, y + 17, Enlarge(cur, 4));
        p.drawImage(x + 131, y + 17, Enlarge(cur, 4));
        // Cuts the label at the first space, so a tinted sample finds the hot spot of its plain
        // cursor.
        const TCursorSpot* spot = CursorSpotFind(name.section(' ', 0, 0).toStdString());
        if (spot != nullptr) {
          // Hot spot marker: a small cross in magenta.
          for (int k : {1, 131}) {
            p.setPen(QColor(0xFF, 0, 0xFF));
            // Times 4 reaches the enlarged block of the hot pixel and plus 2 its middle: hot spot
            // (15, 1) is marked 62 right and 6 down from the picture's corner.
            const int hx = x + k + spot->X * 4 + 2, hy = y + 17 + spot->Y * 4 + 2;
            p.drawLine(hx - 3, hy, hx + 3, hy);
            p.drawLine(hx, hy - 3, hx, hy + 3);
          }
        }
        // 1x over light, dark and busy.
        p.fillRect(QRect(x + 262, y + 16, 36, 36), SheetLight);
        p.fillRect(QRect(x + 262, y + 56, 36, 36), SheetDark);
        PaintBusy(p, QRect(x + 262, y + 96, 36, 36));
        p.drawImage(x + 264, y + 18, cur);
        p.drawImage(x + 264, y + 58, cur);
        p.drawImage(x + 264, y + 98, cur);
      }
    p.end();
    ok = Save(img, AFolder, QStringLiteral("cursors-%1.png").arg(sheet + 1)) && ok;
  }
  return ok;
}

bool BrandSheets(const TImageSet& AImages, const QString& AFolder) {
  bool ok = true;
  ok = Save(Pic(AImages, "pictures/YNK3SPLASH.png"), AFolder, "splash.png") && ok;
  // The about box as it lays its bands and texts over the skin.
  QImage about = Pic(AImages, "pictures/YNK3SKIN.png").convertToFormat(QImage::Format_RGB32);
  {
    // The enclosing block destroys this painter, and so ends the drawing, before the image is
    // saved below.
    QPainter p(&about);
    p.setRenderHint(QPainter::Antialiasing);
    // Alpha 0x88 is about 53%, so the skin stays visible through the band, as it does through the
    // lower one.
    p.fillRect(QRect(0, 0, 512, 64), QColor(0x22, 0x22, 0x22, 0x88));
    p.drawImage(0, 0, Pic(AImages, "pictures/YNK3ICON64.png"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(64, 0, 448, 64), Qt::AlignCenter, QStringLiteral("Ynkora Desktop"));
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 80, 512, 30), Qt::AlignCenter, QStringLiteral("Ver.1.0.0"));
    p.drawText(QRect(0, 115, 512, 30), Qt::AlignCenter, QStringLiteral("by Mirelta"));
    p.setPen(QColor(0, 0, 0xFF));
    p.drawText(QRect(0, 150, 512, 30), Qt::AlignCenter,
               QStringLiteral("https://example.org/ynkora-desktop"));
    p.fillRect(QRect(0, 216, 512, 40), QColor(0x88, 0x88, 0x88, 0x88));
    p.fillRect(QRect(372, 226, 120, 20), QColor(0xE1, 0xE1, 0xE1));
    p.setPen(Qt::black);
    // An outline one pixel wide adds 1 to the width and height, so 119 x 19 frames the 120 x 20
    // button.
    p.drawRect(QRect(372, 226, 119, 19));
    p.drawText(QRect(372, 226, 120, 20), Qt::AlignCenter, QStringLiteral("OK"));
  }
  ok = Save(Pic(AImages, "pictures/YNK3SKIN.png"), AFolder, "skin.png") && ok;
  ok = Save(about, AFolder, "about-box.png") && ok;
  // App icon at every size, over light and dark, and 4x of the small ones.
  QImage icons(900, 620, QImage::Format_ARGB32_Premultiplied);
  icons.fill(Qt::white);
  {
    QPainter p(&icons);
    p.fillRect(QRect(0, 0, 900, 290), SheetLight);
    p.fillRect(QRect(0, 290, 900, 290), SheetDark);
    int x = 10;
    for (int n : {16, 32, 48, 64, 128, 256}) {
      const QImage ic =
          Pic(AImages, QStringLiteral("icons/hicolor/%1x%1/apps/ynkora-desktop.png").arg(n));
      p.drawImage(x, 10, ic);
      p.drawImage(x, 300, ic);
      // The icons start at x = 10, 38, 82, 142, 218 and 358, and the last ends at 614. That is why
      // the enlarged ones can stand at the fixed position 620; a further size in the list would
      // run into them.
      x += n + 12;
    }
    const QImage i16 = Pic(AImages, QStringLiteral("icons/hicolor/16x16/apps/ynkora-desktop.png"));
    const QImage i32 = Pic(AImages, QStringLiteral("icons/hicolor/32x32/apps/ynkora-desktop.png"));
    p.drawImage(10, 590 - 40, QImage());
    // Both factors give 128 pixels, 16 x 8 and 32 x 4, so the two small sizes can be compared at
    // the same scale on the light half and again on the dark half.
    p.drawImage(620, 150, Enlarge(i16, 8));
    p.drawImage(760, 150, Enlarge(i32, 4));
    p.drawImage(620, 440, Enlarge(i16, 8));
    p.drawImage(760, 440, Enlarge(i32, 4));
    p.drawImage(10, 420, Enlarge(Pic(AImages, "pictures/YNK3ICON64.png"), 2));
  }
  ok = Save(icons, AFolder, "app-icon.png") && ok;
  return ok;
}

}  // namespace

// Returns true only if every sheet attempted was saved. Pictures missing from AImages leave gaps
// in a sheet but do not make the result false.
bool WriteContactSheets(const TImageSet& AImages, const QString& AFolder) {
  // Must come before the first sheet, because saving an image does not create folders. Missing
  // parent folders are made too, and an existing folder is fine.
  QDir().mkpath(AFolder);
  bool ok = ToolbarSheets(AImages, AFolder);
  ok = PreviewSheet(AImages, AFolder) && ok;
  ok = PopupSheet(AImages, AFolder) && ok;
  ok = PopupLargeSheet(AImages, AFolder) && ok;
  // One key stands for its whole group: a set without the pen cursor or the splash picture skips
  // those sheets, and that does not count as a failure.
  if (AImages.count("cursors/CRPEN.png") != 0) ok = CursorSheet(AImages, AFolder) && ok;
  if (AImages.count("pictures/YNK3SPLASH.png") != 0) ok = BrandSheets(AImages, AFolder) && ok;
  return ok;
}

}  // namespace art
