// Pixel and image checks with a tolerance, and the dump of the actual image on a mismatch.
// Colours are 0xAARRGGBB. Images are written into $YNK_TEST_OUTPUT_DIR (nothing is written
// when it is unset) as <suite>_<test>_<tag>.png, named after the running test.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

namespace ynktest {

// The colour at (AX, AY) as the image holds it: premultiplied in a premultiplied format.
uint32_t StoredPixel(const QImage& AImage, int AX, int AY);
// The colour at (AX, AY), not premultiplied.
uint32_t PixelAt(const QImage& AImage, int AX, int AY);

// The largest difference of any one channel, alpha included.
int ChannelDistance(uint32_t A, uint32_t B);
// True when every channel of A and B differs by at most ATolerance.
bool Near(uint32_t A, uint32_t B, int ATolerance = 2);

// The stored colour at (AX, AY) is AExpected within ATolerance per channel. On a mismatch the
// image is dumped under ATag and the message gives both colours.
::testing::AssertionResult PixelNear(const QImage& AImage, int AX, int AY, uint32_t AExpected,
                                     int ATolerance = 2, const QString& ATag = QString());
// The same for the colour not premultiplied.
::testing::AssertionResult StraightPixelNear(const QImage& AImage, int AX, int AY,
                                             uint32_t AExpected, int ATolerance = 2,
                                             const QString& ATag = QString());

// The largest channel difference (not premultiplied) of two images at any pixel of ARect that
// both hold.
int MaxDifference(const QImage& A, const QImage& B, const QRect& ARect);
// The same over the whole images; 256, more than any channel can differ, when their sizes do.
int MaxDifference(const QImage& A, const QImage& B);
// AActual has AExpected's size and differs from it by at most ATolerance in any channel of any
// pixel. On a mismatch both images are dumped (ATag_actual, ATag_expected) and the message
// names the worst pixel.
::testing::AssertionResult ImagesNear(const QImage& AActual, const QImage& AExpected,
                                      int ATolerance, const QString& ATag);

// Writes AImage as <suite>_<test>_<ATag>.png into $YNK_TEST_OUTPUT_DIR.
void DumpImage(const QImage& AImage, const QString& ATag);
// DumpImage once the running test has failed.
void DumpIfFailed(const QImage& AImage, const QString& ATag);

}  // namespace ynktest
