// HSL in whole degrees and percent, truncating; the complement is always opaque.
#pragma once

#include <cstdint>

void ColorToHSL(uint32_t AColor, int32_t& H, int32_t& S, int32_t& L);
uint32_t HSLToColor(int32_t H, int32_t S, int32_t L);
uint32_t ComplementColor(uint32_t AColor);
