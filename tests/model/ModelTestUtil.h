// Small helpers shared by the model tests: building strokes and reading pixels.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "model/YnkModel.h"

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

// True when every channel of a and b differs by at most tol.
inline bool Near(uint32_t a, uint32_t b, int tol = 2) {
  for (int s = 0; s < 32; s += 8) {
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > tol || d < -tol) return false;
  }
  return true;
}

inline ::testing::AssertionResult PixelNear(const QImage& img, int x, int y, uint32_t expected,
                                            int tol = 2) {
  const uint32_t actual = Px(img, x, y);
  if (Near(actual, expected, tol)) return ::testing::AssertionSuccess();
  char text[80];
  std::snprintf(text, sizeof text, "pixel (%d, %d) is 0x%08X, expected 0x%08X", x, y, actual,
                expected);
  return ::testing::AssertionFailure() << text;
}

// Writes the image into $YNK_TEST_OUTPUT_DIR when the running test has failed.
inline void DumpIfFailed(const QImage& img, const char* name) {
  if (!::testing::Test::HasFailure()) return;
  const char* dir = std::getenv("YNK_TEST_OUTPUT_DIR");
  if (dir == nullptr) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  img.save(QStringLiteral("%1/%2_%3_%4.png")
               .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(info->test_suite_name()),
                    QString::fromLatin1(info->name()), QString::fromLatin1(name)));
}

}  // namespace ynktest
