// The cursor pictures compiled into the program (":/cursors/<Name>.png", 32 x 32 with alpha)
// and their hot spots, the one table the surface code and the picture generator share.
// Pure C++: usable from host tools and tests without Qt.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

struct TCursorSpot {
  std::string_view Name;  // resource name, e.g. "CRPEN"
  int X;                  // hot spot, pixels from the left
  int Y;                  // hot spot, pixels from the top
};

inline constexpr int CursorSize = 32;

inline constexpr std::array<TCursorSpot, 19> CursorSpots = {{
    {"CRPEN", 0, 0},      {"CRMARKER", 0, 0}, {"CRRBPEN", 0, 0},  {"CRRBMARKER", 0, 0},
    {"CRERASER", 9, 0},   {"CRLASSO", 1, 1},  {"CRHAND0", 15, 1}, {"CRHAND1", 15, 1},
    {"CRROTATE", 17, 14}, {"CRARROW", 0, 0},  {"CRALL", 11, 11},  {"CRNWSE", 11, 11},
    {"CRNESW", 11, 11},   {"CRNS", 11, 11},   {"CREW", 11, 11},   {"BTNWSE", 11, 11},
    {"BTNESW", 11, 11},   {"BTNS", 11, 11},   {"BTEW", 11, 12},
}};

// The entry of a cursor name, or nullptr for a name that has no cursor picture.
constexpr const TCursorSpot* CursorSpotFind(std::string_view AName) {
  for (const TCursorSpot& spot : CursorSpots)
    if (spot.Name == AName) return &spot;
  return nullptr;
}

// The ink band of the pen and marker cursors: the pixels that take the pen's colour, one run
// of columns X0..X1 (inclusive) per row Y. The band lies on the body just behind the nib of
// "CRPEN" and "CRMARKER"; those pictures keep these pixels opaque and inside the body outline,
// so a tinted copy only has to overwrite their red, green and blue (alpha 255).
struct TTintRun {
  int Y;
  int X0;
  int X1;
};

inline constexpr std::array<TTintRun, 9> PenTintBand = {{
    {6, 4, 5},
    {7, 2, 5},
    {8, 2, 6},
    {9, 3, 6},
    {10, 3, 7},
    {11, 4, 7},
    {12, 4, 8},
    {13, 5, 7},
    {14, 5, 5},
}};

// Number of pixels in PenTintBand (33).
constexpr std::size_t PenTintBandPixels() {
  std::size_t n = 0;
  for (const TTintRun& run : PenTintBand) n += static_cast<std::size_t>(run.X1 - run.X0 + 1);
  return n;
}
static_assert(PenTintBandPixels() == 33);
