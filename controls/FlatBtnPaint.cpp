/*
 * Colour arithmetic, icon recolouring and caption fitting for the button painters. The functions
 * keep no state between calls. Colour results pass through ClampToByte, which keeps channels
 * within 0 to 255, and ColorLuminance decides whether a face counts as dark or light.
 */
#include "controls/FlatBtnPaint.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace flatbtn {

namespace {

constexpr int Red(TAlphaColor c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int Green(TAlphaColor c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int Blue(TAlphaColor c) {
  return static_cast<int>(c & 0xFF);
}
constexpr TAlphaColor Opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

// The result is opaque whatever alpha came in. Channels are clamped one by one: 240 * 1.1 = 264
// becomes 255.
TAlphaColor Scale(TAlphaColor c, double f) {
  return Opaque(ClampToByte(Red(c) * f), ClampToByte(Green(c) * f), ClampToByte(Blue(c) * f));
}

constexpr int GreyLevel = 136;
constexpr qreal CaptionSize = 0.16;  // of the height

}  // namespace

// Alpha is ignored. The weights add up to about 1, so results run from 0 to about 255; pure green
// gives about 149.6.
float ColorLuminance(TAlphaColor c) {
  return static_cast<float>(0.298912 * Red(c) + 0.586611 * Green(c) + 0.114478 * Blue(c));
}

uint8_t ClampToByte(double x) {
  const double r = std::nearbyint(x);  // the default rounding mode: halves to even
  // The negated test sends NaN to 0 along with zero and negative values.
  if (!(r > 0)) return 0;
  if (r > 255) return 255;
  return static_cast<uint8_t>(r);
}

TAlphaColor HoverColor(TAlphaColor c) {
  // Lighter colours darken and dark ones brighten: grey 200 becomes 180, grey 40 becomes 44.
  return Scale(c, ColorLuminance(c) > 51 ? 0.9 : 1.1);
}

TAlphaColor DimColor(TAlphaColor c) {
  return Scale(c, 0.9);
}

TAlphaColor DownMarkColor(TAlphaColor bg, bool dark, bool isColour) {
  if (bg == RainbowColor) return 0xFFFFFFFF;
  // A colour button's bands take its own colour, leaving the check mark to show the selection.
  if (isColour) return bg;
  return dark ? 0xFFFFFFFF : 0xFF888888;
}

// Uses the alpha of the source and discards its colours. The work is done on a converted image
// that detaches on writing, so the source stays unchanged.
QImage MapPixels(const QImage& source, TPixelRule rule, TAlphaColor ATint) {
  QImage target = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (target.isNull()) return source;  // cannot be mapped: an unchanged copy
  const int tr = Red(ATint), tg = Green(ATint), tb = Blue(ATint);
  // Premultiplied pixels need colour channels no greater than alpha. Grey 136 at alpha 128 becomes
  // 68.
  auto pre = [](int channel, int a) { return ClampToByte(channel * a / 255.0); };
  for (int y = 0; y < target.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int x = 0; x < target.width(); ++x) {
      const int a = qAlpha(row[x]);
      switch (rule) {
        case TPixelRule::ToWhite:
          row[x] = qRgba(a, a, a, a);
          break;
        case TPixelRule::ToWhiteInverted:
          // Inverting swaps shape and surroundings: transparent pixels turn solid white and opaque
          // ones become holes.
          row[x] = qRgba(255 - a, 255 - a, 255 - a, 255 - a);
          break;
        case TPixelRule::ToGrey: {
          const int g = pre(GreyLevel, a);
          row[x] = qRgba(g, g, g, a);
          break;
        }
        case TPixelRule::ToGreyInverted: {
          const int g = pre(GreyLevel, 255 - a);
          row[x] = qRgba(g, g, g, 255 - a);
          break;
        }
        case TPixelRule::Tint:
          row[x] = qRgba(pre(tr, a), pre(tg, a), pre(tb, a), a);
          break;
      }
    }
  }
  return target;
}

TCaptionFit CaptionFit(const QString& AText, const QRectF& ARect, qreal AHeight) {
  QFont font(QStringLiteral("Segoe UI"));
  // A height of 60 gives 9.6, rounded to 10 pixels. The lower bound of 1 is there because
  // setPixelSize needs a positive size.
  const int start = std::max(1, static_cast<int>(std::lround(CaptionSize * AHeight)));
  const auto fits = [&](int APixels) {
    font.setPixelSize(APixels);
    // Word wrapping cannot break a word: a long one comes out wider than the rectangle.
    const QRectF used =
        QFontMetricsF(font).boundingRect(ARect, Qt::AlignLeft | CaptionFlags, AText);
    return used.width() <= ARect.width() && used.height() <= ARect.height();
  };
  // Tries sizes downward and takes the first that fits. If the start is already below
  // CaptionMinPixels, that one size is tried.
  for (int px = start; px >= std::min(start, CaptionMinPixels); --px)
    if (fits(px)) return {font, AText};
  font.setPixelSize(std::min(start, CaptionMinPixels));
  // Nothing fitted, so the text becomes one line cut with an ellipsis. Eliding works on a single
  // line, hence the spaces for line breaks.
  const QString line = QString(AText).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return {font, QFontMetricsF(font).elidedText(line, Qt::ElideRight, ARect.width())};
}

}  // namespace flatbtn
