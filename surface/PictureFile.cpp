#include "surface/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <cstring>

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

bool Fits(QSize ASize) {
  return ASize.width() <= PictMaxSide && ASize.height() <= PictMaxSide &&
         static_cast<qint64>(ASize.width()) * ASize.height() <= PictMaxPixels;
}

TPictFailure NotReadable(QIODevice* ADevice) {
  const QString format =
      ADevice != nullptr ? UnreadablePictureFormat(ADevice->peek(64)) : QString();
  if (format.isEmpty()) return {TFileCause::NotPicture, {}};
  return {TFileCause::UnreadableFormat, format};
}

// Whether every chunk of a PNG file fits in the file, read from the device's start. libpng
// allocates a chunk's declared length (up to 2 GiB) before it reads the chunk, so a few
// changed bytes would cost that much memory before the damage shows. Stops at IEND; leaves
// the device at its start. True for anything that is not a PNG.
bool PngChunksFit(QIODevice& ADevice) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  static constexpr qint64 kSignatureSize = 8;
  if (ADevice.peek(kSignatureSize) != QByteArray::fromRawData(kSignature, kSignatureSize))
    return true;
  const qint64 size = ADevice.size();
  qint64 pos = kSignatureSize;
  bool fits = true;
  // Length and type, then the data, then a CRC.
  while (pos + 8 <= size) {
    char head[8];
    if (!ADevice.seek(pos) || ADevice.read(head, 8) != 8) {
      fits = false;
      break;
    }
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length > 0x7FFFFFFFU || pos + 12 + static_cast<qint64>(length) > size) {
      fits = false;
      break;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    pos += 12 + static_cast<qint64>(length);
  }
  ADevice.seek(0);
  return fits;
}

}  // namespace

QString PictTooLargeDetail(QSize ASize) {
  return QStringLiteral(
             "%1 x %2 pixels, where at most %3 pixels (such as 4096 x 4096) and %4 on a side can "
             "be opened")
      .arg(ASize.width())
      .arg(ASize.height())
      .arg(PictMaxPixels)
      .arg(PictMaxSide);
}

std::optional<TPictFailure> PictHeaderCheck(QImageReader& AReader) {
  if (!AReader.canRead()) return NotReadable(AReader.device());
  const QSize declared = AReader.size();
  if (declared.isValid() && !Fits(declared))
    return TPictFailure{TFileCause::TooLarge, PictTooLargeDetail(declared)};
  return std::nullopt;
}

TPictDecoded PictDecode(const QString& AFileName) {
  const auto failed = [](TFileCause ACause, QString ADetail = {}) {
    return TPictDecoded{QImage(), TPictFailure{ACause, std::move(ADetail)}};
  };
  if (const auto problem = FileOpenProblem(AFileName)) return failed(*problem);
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // Gone or changed since the look above.
    if (const auto problem = FileOpenProblem(AFileName)) return failed(*problem);
    return failed(TFileCause::Other, file.errorString());
  }
  // Before the reader: reading the header reads the chunks ahead of the pixels.
  if (!PngChunksFit(file)) return failed(TFileCause::Damaged);
  QImageReader reader(&file, QFileInfo(AFileName).suffix().toLower().toLatin1());
  // Photos carry their orientation; show them upright.
  reader.setAutoTransform(true);
  if (auto failure = PictHeaderCheck(reader)) return {QImage(), std::move(failure)};

  QImage image = reader.read();
  if (image.isNull()) {
    switch (reader.error()) {
      case QImageReader::UnsupportedFormatError:
        return {QImage(), NotReadable(&file)};
      case QImageReader::InvalidDataError:
        return failed(TFileCause::Damaged);
      case QImageReader::DeviceError:
        if (const auto problem = FileOpenProblem(AFileName)) return failed(*problem);
        return failed(TFileCause::Other, reader.errorString());
      default:
        break;
    }
    // An allocation refused by the decoder's limit reads as an unknown error.
    if (reader.size().isValid() && !Fits(reader.size()))
      return failed(TFileCause::TooLarge, PictTooLargeDetail(reader.size()));
    return failed(TFileCause::Damaged);
  }
  // Formats that do not declare their size are measured once decoded.
  if (!Fits(image.size())) return failed(TFileCause::TooLarge, PictTooLargeDetail(image.size()));
  // In place where the decoder's format has the same depth (32-bit PNG, JPEG, BMP), so the
  // picture is never held twice.
  return {std::move(image).convertToFormat(kFormat), std::nullopt};
}
