// Pixel helpers for the control tests: grabbing a widget, comparing colours with a
// tolerance, and writing the actual image to $YNK_TEST_OUTPUT_DIR when a check fails.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdlib>

#include "model/YnkTypes.h"

namespace ctest {

// What the widget paints, over transparency (no window background).
inline QImage Grab(QWidget* w) {
  QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

inline void Dump(const QImage& img, const QString& name) {
  const QString dir = qEnvironmentVariable("YNK_TEST_OUTPUT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  img.save(dir + QStringLiteral("/controls_") + name + QStringLiteral(".png"));
}

// Straight ARGB of a premultiplied pixel.
inline TAlphaColor PixelAt(const QImage& img, int x, int y) {
  const QRgb p = qUnpremultiply(img.pixel(x, y));
  return static_cast<TAlphaColor>(p);
}

// `top` at `opacity` over an opaque `under`, as opaque ARGB.
inline TAlphaColor Blend(TAlphaColor top, double opacity, TAlphaColor under) {
  auto ch = [&](int shift) {
    const double t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    return static_cast<uint32_t>(t * opacity + u * (1 - opacity) + 0.5) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

inline bool Near(TAlphaColor a, TAlphaColor b, int tol) {
  for (int shift = 0; shift <= 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tol || d < -tol) return false;
  }
  return true;
}

inline ::testing::AssertionResult PixelNear(const QImage& img, int x, int y, TAlphaColor expected,
                                            int tol, const QString& name) {
  const TAlphaColor got = PixelAt(img, x, y);
  if (Near(got, expected, tol)) return ::testing::AssertionSuccess();
  Dump(img, name);
  return ::testing::AssertionFailure()
         << name.toStdString() << ": pixel (" << x << ", " << y << ") is "
         << QString::number(got, 16).toStdString() << ", expected "
         << QString::number(expected, 16).toStdString() << " +-" << tol;
}

inline ::testing::AssertionResult SameImage(const QImage& a, const QImage& b, const QString& name) {
  if (a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
      b.convertToFormat(QImage::Format_ARGB32_Premultiplied))
    return ::testing::AssertionSuccess();
  Dump(a, name + QStringLiteral("_a"));
  Dump(b, name + QStringLiteral("_b"));
  return ::testing::AssertionFailure() << name.toStdString() << ": images differ";
}

}  // namespace ctest
