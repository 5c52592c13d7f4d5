// Colour helpers and pixel rules of the flat button's painting.
//
// Icons are used as masks: only their alpha survives a rule, redrawn in white, grey or a
// given colour. Images are QImage::Format_ARGB32_Premultiplied (other formats are converted
// first); rounding is to nearest with halves to even.
#pragma once

#include <QImage>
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

}  // namespace flatbtn
