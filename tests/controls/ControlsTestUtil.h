// Pixel helpers for the control tests: grabbing a widget and blending colours. The checks
// themselves are the shared ones of support/Pixels.h.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cmath>

#include "model/YnkTypes.h"
#include "support/Pixels.h"

namespace ctest {

// What the widget paints, over transparency (no window background).
inline QImage Grab(QWidget* w) {
  QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// `top` at `opacity` over an opaque `under`, as opaque ARGB.
inline TAlphaColor Blend(TAlphaColor top, double opacity, TAlphaColor under) {
  auto ch = [&](int shift) {
    const double t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(t * opacity + u * (1 - opacity))) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

}  // namespace ctest
