// Colours as hue, saturation and lightness in whole degrees and percent. The conversions
// truncate, so a round trip may return a slightly darker colour; callers rely on nothing
// finer. Colours are ARGB values ($AARRGGBB). Pure functions, any thread.
#pragma once

#include <cstdint>

// H 0..359, S and L 0..100; alpha is ignored. Greys (black and white included) have H = S = 0.
void ColorToHSL(uint32_t AColor, int32_t& H, int32_t& S, int32_t& L);

// An opaque colour. No input is rejected: a hue outside 0..359 gives 0 for every channel
// whose shifted angle falls outside that range, and channels beyond 0..255 (S or L above
// 100, or negative) are clamped.
uint32_t HSLToColor(int32_t H, int32_t S, int32_t L);

// The colour with the hue turned by 180 degrees, same S and L; always opaque.
uint32_t ComplementColor(uint32_t AColor);
