// The input rectangles built from an overlay image: exactly the non-transparent pixels,
// rows with the same runs merged.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <functional>

#include "platform/Overlay.h"

namespace {

// The slow reference the tests compare with: one 1x1 rectangle for each pixel whose alpha is not
// zero, with no merging logic that could share a mistake with InputRectsFromImage.
QRegion PixelsRegion(const QImage& AImage) {
  QRegion r;
  // Converting first gives every source format a readable alpha; formats without an alpha channel
  // come out fully opaque.
  const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != 0) r += QRect(x, y, 1, 1);
  return r;
}

// Uniting the rectangles loses their number, order and overlaps, so tests that care about those
// compare the list itself.
QRegion RectsRegion(const TInputRects& ARects) {
  QRegion r;
  for (const QRect& q : ARects) r += q;
  return r;
}

// Same pixels (QRegion's == compares representations, which need not be canonical).
bool SamePixels(const QRegion& A, const QRegion& B) {
  return A.xored(B).isEmpty();
}

// A QImage made from a size has uninitialised pixels, so the fill is needed before anything is
// drawn.
QImage Blank(int AW, int AH, QImage::Format AFormat = QImage::Format_ARGB32_Premultiplied) {
  QImage img(AW, AH, AFormat);
  img.fill(Qt::transparent);
  return img;
}

TEST(InputRects, CoverExactlyTheInkWithRowsMerged) {
  struct Case {
    const char* name;
    std::function<QImage()> make;
    size_t rects;  // expected count
  };
  // The counts follow from merging equal rows. Two blocks side by side give ten rows with the same
  // two runs, so 2; the diagonal has a different run in each of its 30 rows, so 30; the L has rows
  // 0 to 19 with one run and rows 20 to 23 with another, so 2.
  const Case cases[] = {
      {"empty", [] { return Blank(40, 30); }, 0},
      {"full",
       [] {
         QImage i = Blank(40, 30);
         i.fill(Qt::red);
         return i;
       },
       1},
      {"block",
       [] {
         QImage i = Blank(40, 30);
         // The temporary painter ends with this statement, so the drawing is finished before the
         // image is returned.
         QPainter(&i).fillRect(5, 7, 10, 5, Qt::red);
         return i;
       },
       1},
      {"two blocks side by side",
       [] {
         QImage i = Blank(40, 30);
         QPainter p(&i);
         p.fillRect(1, 2, 3, 10, Qt::red);
         p.fillRect(20, 2, 3, 10, Qt::blue);
         return i;
       },
       2},
      {"diagonal",
       [] {
         QImage i = Blank(40, 30);
         for (int k = 0; k < 30; ++k) i.setPixel(k, k, 0xff00ff00U);
         return i;
       },
       30},
      {"L shape",
       [] {
         QImage i = Blank(40, 30);
         QPainter p(&i);
         p.fillRect(0, 0, 4, 20, Qt::red);
         p.fillRect(0, 20, 30, 4, Qt::red);
         return i;
       },
       2},
      {"alpha 1 counts",
       [] {
         QImage i = Blank(40, 30);
         // The faintest possible ink, in the last column of the last row, so an early stop in
         // either direction would miss it.
         i.setPixel(39, 29, 0x01000000U);
         return i;
       },
       1},
      {"tail of a short row",
       [] {
         QImage i = Blank(7, 3);
         i.setPixel(6, 0, 0xff000000U);
         i.setPixel(3, 1, 0xff000000U);
         // This pixel touches the one at x = 3 and joins its run; with the single pixel in row 0
         // that makes two rectangles.
         i.setPixel(4, 1, 0xff000000U);
         return i;
       },
       2},
      {"colour with alpha 0 is transparent",
       [] {
         QImage i = Blank(10, 10, QImage::Format_ARGB32);
         // Plain ARGB32 keeps colour bits under alpha 0. A test of the whole pixel value against
         // zero would wrongly count this entire image.
         i.fill(0x00ff0000U);
         i.setPixel(2, 2, 0xffff0000U);
         return i;
       },
       1},
      {"other format",
       [] {
         QImage i = Blank(10, 10, QImage::Format_RGBA8888);
         QPainter(&i).fillRect(2, 2, 3, 3, Qt::red);
         return i;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = c.make();
    const TInputRects rects = InputRectsFromImage(img);
    // The count catches rows left unmerged, which the region comparison below cannot see.
    EXPECT_EQ(rects.size(), c.rects);
    EXPECT_TRUE(SamePixels(RectsRegion(rects), PixelsRegion(img)));
  }
}

TEST(InputRects, RandomInkIsCoveredExactly) {
  // The fixed seed draws the same lines on every run, so a failing round can be repeated.
  QRandomGenerator rng(42);
  for (int round = 0; round < 20; ++round) {
    QImage img = Blank(97, 61);
    QPainter p(&img);
    // Smoothed edges add pixels of many partial alphas, including very faint ones.
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 5; ++k) {
      p.setPen(QPen(QColor(255, 0, 0, rng.bounded(1, 256)), rng.bounded(1, 8)));
      p.drawLine(rng.bounded(97), rng.bounded(61), rng.bounded(97), rng.bounded(61));
    }
    // The painter must be finished before the image is read.
    p.end();
    EXPECT_TRUE(SamePixels(RectsRegion(InputRectsFromImage(img)), PixelsRegion(img)))
        << "round " << round;
  }
}

TEST(InputRects, ImageWithoutAlphaAndExtraRects) {
  QImage rgb(30, 20, QImage::Format_RGB32);
  rgb.fill(Qt::black);
  // Without an alpha channel every pixel counts, and 20 equal rows merge into one rectangle.
  EXPECT_EQ(InputRectsFromImage(rgb), TInputRects{QRect(0, 0, 30, 20)});

  QImage ink = Blank(30, 20);
  ink.setPixel(1, 1, 0xff000000U);
  const TInputRects rects = InputRectsFromImage(ink, {QRect(20, 0, 10, 10), QRect(0, 0, 3, 3)});
  // The extra rectangles follow the ink in the order given and are not merged with it: the pixel
  // at (1, 1) stays listed although the last rectangle covers it.
  EXPECT_EQ(rects, (TInputRects{QRect(1, 1, 1, 1), QRect(20, 0, 10, 10), QRect(0, 0, 3, 3)}));
  EXPECT_TRUE(InputRectsFromImage(QImage()).empty());
  // A null image has no ink, but the extra rectangles are still returned.
  EXPECT_EQ(InputRectsFromImage(QImage(), {QRect(1, 2, 3, 4)}), TInputRects{QRect(1, 2, 3, 4)});
}

// The visible shape without a compositor keeps only pixels at least that opaque.
TEST(InputRects, AlphaThreshold) {
  QImage ink = Blank(40, 2);
  const uint32_t alphas[] = {0x01, 0x7f, 0x80, 0xff, 0x80, 0x7f};
  // The shift puts each value into the alpha byte and leaves the colour black, which is valid in
  // the premultiplied format at any alpha.
  for (int x = 0; x < 6; ++x) ink.setPixel(10 + x, 0, alphas[x] << 24);
  ink.setPixel(39, 1, 0xff000000U);
  EXPECT_EQ(InputRectsFromImage(ink), (TInputRects{QRect(10, 0, 6, 1), QRect(39, 1, 1, 1)}));
  // 0x80 is 128 and just passes, 0x7f is 127 and does not, so of x = 10 to 15 only 12 to 14
  // remain.
  EXPECT_EQ(InputRectsFromImage(ink, {}, 128),
            (TInputRects{QRect(12, 0, 3, 1), QRect(39, 1, 1, 1)}));
  // Only the fully opaque pixel at x = 13 is left of the six.
  EXPECT_EQ(InputRectsFromImage(ink, {}, 255),
            (TInputRects{QRect(13, 0, 1, 1), QRect(39, 1, 1, 1)}));
  // Out of range: at least one, so transparent pixels never count.
  EXPECT_EQ(InputRectsFromImage(ink, {}, 0), InputRectsFromImage(ink));
}

}  // namespace
