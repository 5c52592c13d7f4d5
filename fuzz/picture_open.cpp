// Opening a picture file as the background, against arbitrary bytes.
//
// The bytes become a file with one of the extensions the surface opens (chosen by the last
// byte; the decoder still goes by the content when the extension's does not fit), and a
// surface opens it as the program does. The size check before decoding and the decoder's
// allocation limit must keep every allocation under the limit the fuzzer runs with
// (-malloc_limit_mb in CMakeLists.txt), whatever size the header claims. Afterwards the
// background is either the picture, within the size limits, or the whiteboard; a failure
// raises only EYnkError, with the whiteboard shown and the file named in the message.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <cstdint>

#include "FuzzCheck.h"
#include "platform/YnkError.h"
#include "surface/YnkImage.h"

namespace {

struct TSurface {
  QWidget Parent;
  TYnkImage* Image = nullptr;
  TSurface() {
    // Small, so that the whiteboard the surface falls back to costs little per input.
    Parent.resize(64, 48);
    Image = new TYnkImage(&Parent);
    Image->resize(64, 48);
  }
};

bool Fits(QSize ASize) {
  return ASize.width() > 0 && ASize.height() > 0 && ASize.width() <= PictMaxSide &&
         ASize.height() <= PictMaxSide &&
         static_cast<qint64>(ASize.width()) * ASize.height() <= PictMaxPixels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzQtInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  static QTemporaryDir dir;
  static TSurface surface;
  FuzzCheck(dir.isValid(), "temporary folder");
  static constexpr std::array<const char*, 5> kExtensions{"png", "jpg", "gif", "bmp", "jpeg"};
  const char* ext = kExtensions[ASize == 0 ? 0 : AData[ASize - 1] % kExtensions.size()];
  const QString fileName = dir.filePath(QStringLiteral("picture.") + QLatin1String(ext));
  {
    QFile f(fileName);
    FuzzCheck(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "input file written");
    FuzzCheck(f.write(reinterpret_cast<const char*>(AData), static_cast<qint64>(ASize)) ==
                  static_cast<qint64>(ASize),
              "input file written");
  }

  bool failed = false;
  try {
    surface.Image->Open(ymPict, fileName);
  } catch (const EYnkError& e) {
    failed = true;
    FuzzCheck(e.Message().contains(QFileInfo(fileName).fileName()), "the error names the file");
  }
  const TYnkMode mode = surface.Image->YnkMode();
  const QImage& background = surface.Image->SrcBitmapGet();
  if (mode == ymPict) {
    FuzzCheck(!failed, "a failed open shows no picture");
    FuzzCheck(Fits(background.size()), "an opened picture is within the size limits");
  } else {
    FuzzCheck(mode == ymWbrd, "the whiteboard when the picture does not open");
  }
  return 0;
}
