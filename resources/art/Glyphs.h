// The glyphs of the toolbar buttons and popup icons: flat outline drawings on a 24 x 24 grid,
// one per command or pen kind, shared by both sizes so that a command looks the same on the
// toolbar and in the popup.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace art {

struct TGlyphStyle {
  QColor Ink = Qt::white;  // lines and fills
  qreal Stroke = 2.0;      // line width in grid units
  bool Mono = true;        // only the alpha will be used: no accent colours
  QColor Accent;           // accent of the coloured variants (laser spots), when not Mono
};

// Base names with a glyph ("MTPEN", "MTUNDO", "FBCHECKED", ...).
QStringList GlyphNames();

// True when AName has a glyph.
bool GlyphExists(const QString& AName);

// Draws glyph AName with its 24 x 24 grid mapped onto ABox (a square). Throws
// std::invalid_argument for an unknown name, so a missing drawing fails the build.
void GlyphPaint(QPainter& APainter, const QString& AName, const QRectF& ABox,
                const TGlyphStyle& AStyle);

// The filled outline of a hand on the 24 grid, open or closed (grabbing); shared by the view
// move glyph and the hand cursors.
QPainterPath HandSilhouette(bool AClosed);

}  // namespace art
