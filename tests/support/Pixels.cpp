/*
 * Reads pixels from images, compares them channel by channel and turns the outcome into gtest
 * assertion results. The single-pixel checks and the whole-image check rest on the same distance,
 * the largest gap in any one channel, so a tolerance means the same in both. When a check fails,
 * the images are saved before the message is built; a passing check writes nothing.
 */
#include "support/Pixels.h"

#include <QColor>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ynktest {

namespace {

std::string Hex(uint32_t AColor) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", AColor);
  return text;
}

// File names keep letters, digits, '-', '_' and '.'; parameterised tests have '/' in theirs.
QString FileSafe(QString AText) {
  // AText is a copy, so the caller's string stays as it was. A '/' left in would be taken as a
  // directory: "Sizes/Pen.Draws/0" becomes "Sizes_Pen.Draws_0".
  for (QChar& c : AText)
    if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') &&
        c != QLatin1Char('.'))
      c = QLatin1Char('_');
  return AText;
}

struct TWorst {
  int Difference = 0;
  QPoint At;
};

TWorst Worst(const QImage& A, const QImage& B, const QRect& ARect) {
  TWorst worst;
  // Clipping to both images keeps every read in range. With no overlap the loops don't run and the
  // result is 0 at (0, 0), the same as for equal images.
  const QRect area = ARect & A.rect() & B.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const int d = ChannelDistance(PixelAt(A, x, y), PixelAt(B, x, y));
      // Strictly greater, so among equal differences the first in row order is reported.
      if (d > worst.Difference) worst = {d, QPoint(x, y)};
    }
  }
  return worst;
}

::testing::AssertionResult CheckPixel(const QImage& AImage, int AX, int AY, uint32_t AActual,
                                      uint32_t AExpected, int ATolerance, const QString& ATag) {
  if (Near(AActual, AExpected, ATolerance)) return ::testing::AssertionSuccess();
  DumpImage(AImage, ATag.isEmpty() ? QStringLiteral("actual") : ATag);
  auto failure = ::testing::AssertionFailure();
  if (!ATag.isEmpty()) failure << ATag.toStdString() << ": ";
  return failure << "pixel (" << AX << ", " << AY << ") is " << Hex(AActual) << ", expected "
                 << Hex(AExpected) << " +-" << ATolerance;
}

}  // namespace

uint32_t StoredPixel(const QImage& AImage, int AX, int AY) {
  return AImage.pixel(AX, AY);
}

uint32_t PixelAt(const QImage& AImage, int AX, int AY) {
  // pixelColor() undoes the premultiplication: a half-transparent red stored as 0x80800000 comes
  // back as 0x80FF0000.
  return AImage.pixelColor(AX, AY).rgba();
}

int ChannelDistance(uint32_t A, uint32_t B) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Signed, because an unsigned a - b would wrap when b is larger. For 0xFF102030 and 0xFF0D2038
    // the four gaps are 8, 0, 3 and 0, giving 8.
    const int a = static_cast<int>((A >> shift) & 0xFF);
    const int b = static_cast<int>((B >> shift) & 0xFF);
    worst = std::max(worst, std::abs(a - b));
  }
  return worst;
}

bool Near(uint32_t A, uint32_t B, int ATolerance) {
  return ChannelDistance(A, B) <= ATolerance;
}

::testing::AssertionResult PixelNear(const QImage& AImage, int AX, int AY, uint32_t AExpected,
                                     int ATolerance, const QString& ATag) {
  return CheckPixel(AImage, AX, AY, StoredPixel(AImage, AX, AY), AExpected, ATolerance, ATag);
}

::testing::AssertionResult StraightPixelNear(const QImage& AImage, int AX, int AY,
                                             uint32_t AExpected, int ATolerance,
                                             const QString& ATag) {
  return CheckPixel(AImage, AX, AY, PixelAt(AImage, AX, AY), AExpected, ATolerance, ATag);
}

int MaxDifference(const QImage& A, const QImage& B, const QRect& ARect) {
  return Worst(A, B, ARect).Difference;
}

int MaxDifference(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return 256;
  return MaxDifference(A, B, A.rect());
}

::testing::AssertionResult ImagesNear(const QImage& AActual, const QImage& AExpected,
                                      int ATolerance, const QString& ATag) {
  // Saves both images each time it is called, so it must run only on the failing paths.
  auto failure = [&] {
    DumpImage(AActual, ATag + QStringLiteral("_actual"));
    DumpImage(AExpected, ATag + QStringLiteral("_expected"));
    return ::testing::AssertionFailure() << ATag.toStdString() << ": ";
  };
  // Must come before Worst(), which looks only at the shared area and would pass a cropped image.
  if (AActual.size() != AExpected.size())
    return failure() << "size " << AActual.width() << "x" << AActual.height() << ", expected "
                     << AExpected.width() << "x" << AExpected.height();
  const TWorst worst = Worst(AActual, AExpected, AActual.rect());
  if (worst.Difference <= ATolerance) return ::testing::AssertionSuccess();
  const QPoint p = worst.At;
  return failure() << "pixel (" << p.x() << ", " << p.y() << ") is "
                   << Hex(PixelAt(AActual, p.x(), p.y())) << ", expected "
                   << Hex(PixelAt(AExpected, p.x(), p.y())) << " (differs by " << worst.Difference
                   << ", +-" << ATolerance << " allowed)";
}

void DumpImage(const QImage& AImage, const QString& ATag) {
  const QString dir = qEnvironmentVariable("YNK_TEST_OUTPUT_DIR");
  if (dir.isEmpty() || !QDir().mkpath(dir)) return;
  QString name = ATag;
  // Null when no test is running; the file is then named by the tag alone.
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('_') +
           QString::fromUtf8(info->name()) + QLatin1Char('_') + ATag;
  AImage.save(dir + QLatin1Char('/') + FileSafe(name) + QStringLiteral(".png"));
}

void DumpIfFailed(const QImage& AImage, const QString& ATag) {
  // True after any earlier failure in the running test, fatal or not, even one unrelated to
  // AImage.
  if (::testing::Test::HasFailure()) DumpImage(AImage, ATag);
}

}  // namespace ynktest
