// Colour helpers and pixel rules of the flat button's painting.
//
// Icons are used as masks: only their alpha survives a rule, redrawn in white, grey or a
// given colour. Images are QImage::Format_ARGB32_Premultiplied (other formats are converted
// first); rounding is to nearest with halves to even.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>

#include "model/YnkTypes.h"

namespace flatbtn {

// A face at or above this luminance counts as light.
inline constexpr float LightThreshold = 178.5f;

// 0.298912 R + 0.586611 G + 0.114478 B (alpha ignored).
float ColorLuminance(TAlphaColor c);
// round(x) limited to 0 .. 255.
uint8_t ClampToByte(double x);
// Darkens (x0.9) faces above luminance 51, lightens (x1.1) darker ones; opaque.
TAlphaColor HoverColor(TAlphaColor c);
// Each channel x0.9; opaque.
TAlphaColor DimColor(TAlphaColor c);
// Colour of the selection bands.
TAlphaColor DownMarkColor(TAlphaColor bg, bool dark, bool isColour);

enum class TPixelRule { ToWhite, ToWhiteInverted, ToGrey, ToGreyInverted, Tint };

// A copy of source with the rule applied to every pixel (ATint only for Tint).
QImage MapPixels(const QImage& source, TPixelRule rule, TAlphaColor ATint = 0);

// The caption as it is drawn into ARect (word-wrapped, left or centre, bottom-aligned): the
// caption font ("Segoe UI" at 0.16 of AHeight pixels), made smaller one pixel at a time
// until the whole caption fits ARect, but not below CaptionMinPixels; a caption that does
// not fit even then is elided at its end to ARect's width, on one line.
inline constexpr int CaptionMinPixels = 7;
struct TCaptionFit {
  QFont Font;
  QString Text;
};
TCaptionFit CaptionFit(const QString& AText, const QRectF& ARect, qreal AHeight);
// The flags the caption is drawn with, besides the horizontal alignment.
inline constexpr int CaptionFlags = Qt::AlignBottom | Qt::TextWordWrap;

}  // namespace flatbtn
