// A packed image gives back exactly the pixels, format and pixel ratio it was packed from,
// whatever mix of flat, drawn and noisy bands it holds; what would not get smaller is not
// packed at all.
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <random>
#include <vector>

#include "render/PackedImage.h"

namespace {

void Noise(QImage& AImage, int ATop, int ABottom) {
  std::mt19937 random(7);
  for (int y = ATop; y < ABottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(AImage.scanLine(y));
    for (int x = 0; x < AImage.width(); ++x) row[x] = random() | 0xff000000u;
  }
}

// Windows of text over a flat root, as a desktop looks.
void Windows(QImage& AImage) {
  QPainter canvas(&AImage);
  for (int k = 0; k < 3; ++k) {
    const QRect window(20 + k * 150, 15 + k * 90, 400, 260);
    canvas.fillRect(window, QColor(0xf0, 0xf0, 0xf0));
    canvas.fillRect(window.adjusted(0, 0, 0, -236), QColor(40, 80, 160 + k * 30));
    for (int line = 0; line < 11; ++line)
      canvas.drawText(window.left() + 8, window.top() + 44 + line * 19,
                      QStringLiteral("line %1 of window %2: some text").arg(line).arg(k));
  }
}

TEST(PackedImage, UnpacksExactlyWhatWasPacked) {
  struct Case {
    const char* name;
    QSize size;
    QImage::Format format;
    std::function<void(QImage&)> draw;
  };
  const std::vector<Case> cases = {
      {"flat, height not a whole number of bands",
       {643, 517},
       QImage::Format_ARGB32_Premultiplied,
       [](QImage&) {}},
      {"windows of text", {700, 500}, QImage::Format_ARGB32_Premultiplied, Windows},
      // The noisy bands are held as they are, among packed ones; the last band is short.
      {"noise in some bands",
       {512, 333},
       QImage::Format_RGB32,
       [](QImage& AImage) {
         Noise(AImage, 0, 40);
         Noise(AImage, 301, 333);
       }},
      {"translucent pixels, one row",
       {900, 1},
       QImage::Format_ARGB32,
       [](QImage& AImage) { AImage.setPixel(17, 0, qRgba(10, 20, 30, 40)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(c.size, c.format);
    image.fill(QColor(0x6b, 0x6b, 0x6b, c.format == QImage::Format_ARGB32 ? 128 : 255));
    c.draw(image);
    image.setDevicePixelRatio(1.5);
    const TPackedImage packed = TPackedImage::Pack(image);
    ASSERT_FALSE(packed.IsNull());
    EXPECT_LT(packed.PackedBytes(), static_cast<size_t>(image.sizeInBytes()) / 8 * 7);
    EXPECT_EQ(packed.Size(), image.size());
    const QImage back = packed.Unpack();
    EXPECT_EQ(back.format(), image.format());
    EXPECT_EQ(back.devicePixelRatio(), 1.5);
    EXPECT_TRUE(back == image);
  }
}

TEST(PackedImage, RowsWithPaddingBetweenThemComeBackAsTheyWere) {
  const int W = 301;
  const int H = 97;
  const qsizetype stride = W * 4 + 52;
  std::vector<uchar> buffer(static_cast<size_t>(stride * H), 0xee);
  QImage image(buffer.data(), W, H, stride, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(30, 60, 90));
  Windows(image);
  const QImage back = TPackedImage::Pack(image).Unpack();
  ASSERT_FALSE(back.isNull());
  EXPECT_TRUE(back == image);
}

TEST(PackedImage, WhatWouldNotGetSmallerIsNotPacked) {
  QImage noise(640, 480, QImage::Format_ARGB32_Premultiplied);
  Noise(noise, 0, noise.height());
  EXPECT_TRUE(TPackedImage::Pack(noise).IsNull());
  EXPECT_TRUE(TPackedImage::Pack(QImage()).IsNull());
  // Only 32-bit pixels are packed.
  QImage small(640, 480, QImage::Format_RGB16);
  small.fill(Qt::white);
  EXPECT_TRUE(TPackedImage::Pack(small).IsNull());
  EXPECT_TRUE(TPackedImage().Unpack().isNull());
}

}  // namespace
