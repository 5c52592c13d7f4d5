#include "platform/ColorHsl.h"

#include <algorithm>
#include <cmath>

namespace {

// The channel value for hue angle AAngle between the two lightness bounds.
double HueChannel(double AM1, double AM2, int64_t AAngle) {
  if (AAngle >= 0 && AAngle < 60) return AM1 + (AM2 - AM1) * static_cast<double>(AAngle) / 60.0;
  if (AAngle >= 60 && AAngle < 180) return AM2;
  if (AAngle >= 180 && AAngle < 240)
    return AM1 + (AM2 - AM1) * static_cast<double>(240 - AAngle) / 60.0;
  if (AAngle >= 240 && AAngle < 360) return AM1;
  return 0.0;
}

// Truncates toward zero; out-of-range values (only from out-of-range S or L) are clamped
// instead of wrapping into another colour.
uint32_t ChannelByte(double AValue) {
  const double t = std::trunc(AValue * 255.0);
  if (!(t > 0.0)) return 0;  // also NaN
  return t >= 255.0 ? 255U : static_cast<uint32_t>(t);
}

}  // namespace

void ColorToHSL(uint32_t AColor, int32_t& H, int32_t& S, int32_t& L) {
  const double r = static_cast<double>((AColor >> 16) & 0xffU) / 255.0;
  const double g = static_cast<double>((AColor >> 8) & 0xffU) / 255.0;
  const double b = static_cast<double>(AColor & 0xffU) / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double l = (mx + mn) / 2.0;
  const double delta = mx - mn;
  double h = 0.0;
  double s = 0.0;
  if (delta >= 0.000001) {
    s = l <= 0.5 ? delta / (mx + mn) : delta / (2.0 - (mx + mn));
    const double rc = (mx - r) / delta;
    const double gc = (mx - g) / delta;
    const double bc = (mx - b) / delta;
    if (r == mx)
      h = bc - gc;
    else if (g == mx)
      h = 2.0 + rc - bc;
    else
      h = 4.0 + gc - rc;
    h *= 60.0;
    if (h < 0.0) h += 360.0;
  }
  H = static_cast<int32_t>(std::trunc(h));
  S = static_cast<int32_t>(std::trunc(s * 100.0));
  L = static_cast<int32_t>(std::trunc(l * 100.0));
}

uint32_t HSLToColor(int32_t H, int32_t S, int32_t L) {
  const double l = static_cast<double>(L) / 100.0;
  const double s = static_cast<double>(S) / 100.0;
  double r = l;
  double g = l;
  double b = l;
  if (S != 0) {
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    // 64-bit angles: any 32-bit hue shifts by 120 without overflow.
    int64_t ar = static_cast<int64_t>(H) + 120;
    if (ar >= 360) ar -= 360;
    int64_t ab = static_cast<int64_t>(H) - 120;
    if (ab < 0) ab += 360;
    r = HueChannel(m1, m2, ar);
    g = HueChannel(m1, m2, H);
    b = HueChannel(m1, m2, ab);
  }
  return 0xff000000U | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

uint32_t ComplementColor(uint32_t AColor) {
  int32_t h = 0;
  int32_t s = 0;
  int32_t l = 0;
  ColorToHSL(AColor, h, s, l);
  return HSLToColor((h + 180) % 360, s, l);
}
