// Small helpers shared by the model tests: building strokes and reading pixels (the pixel
// checks and image dumps are the shared ones of support/Pixels.h, in the same namespace).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>

#include "model/YnkModel.h"
#include "support/Pixels.h"

namespace ynktest {

inline TYnkHead Head(TYnkType kind, TAlphaColor color = 0xFFFF0000, float width = 4.0f,
                     TStrokeCap cap = TStrokeCap::Round, TStrokeDash dash = TStrokeDash::Solid) {
  TYnkHead h;
  h.YnkType = kind;
  h.YnkColor = color;
  h.YnkWidth = width;
  h.YnkCap = cap;
  h.YnkDash = dash;
  h.Display = true;
  return h;
}

inline TYnkCommandPtr Command(const TYnkHead& head, TPolygon points) {
  auto c = std::make_unique<TYnkCommand>();
  c->YnkHead = head;
  c->YnkHead.YnkRect = PolygonBounds(points, head.YnkWidth);
  c->YnkPoints = std::move(points);
  return c;
}

inline QImage Blank(int w = 200, int h = 200, uint32_t fill = 0) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(fill);
  return img;
}

// The stored premultiplied value, 0xAARRGGBB.
inline uint32_t Px(const QImage& img, int x, int y) {
  return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
}
inline int A(uint32_t p) {
  return static_cast<int>(p >> 24);
}
inline int R(uint32_t p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
inline int G(uint32_t p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
inline int B(uint32_t p) {
  return static_cast<int>(p & 0xFF);
}

}  // namespace ynktest
