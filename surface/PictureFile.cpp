#include "surface/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstring>

#include "surface/PictureFormat.h"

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
  // Without blocking, and checked once open: what the name holds may have changed since.
  const int fd = ::open(QFile::encodeName(AFileName).constData(),
                        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (const auto problem = FileOpenProblem(AFileName)) return failed(*problem);
    if (const auto cause = FileCauseOfErrno(error)) return failed(*cause);
    return failed(TFileCause::Other, QString::fromLocal8Bit(std::strerror(error)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed(TFileCause::NotRegular);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(TFileCause::Other, file.errorString());
  }
  if (st.st_size == 0) return failed(TFileCause::Empty);
  // Mapped for the look at its structure; read when it cannot be mapped.
  QByteArray copy;
  uchar* mapped = file.map(0, st.st_size);
  if (mapped == nullptr) {
    copy = file.readAll();
    file.seek(0);
  }
  const QByteArrayView bytes =
      mapped != nullptr ? QByteArrayView(mapped, st.st_size) : QByteArrayView(copy);

  // The extension let the file in; its bytes choose the decoder.
  const TPictFormat format = PictFormatOf(bytes.first(std::min<qsizetype>(bytes.size(), 8)));
  if (format == TPictFormat::None) return {QImage(), NotReadable(&file)};
  // Before the reader for a PNG: libpng allocates a chunk's declared length (up to 2 GiB)
  // before it reads the chunk, so a few changed bytes would cost that much memory before the
  // damage shows.
  if (format == TPictFormat::Png && !PictWhole(format, bytes)) return failed(TFileCause::Damaged);
  QImageReader reader(&file, PictFormatName(format));
  reader.setAutoDetectImageFormat(false);
  // Photos carry their orientation; show them upright.
  reader.setAutoTransform(true);
  if (auto failure = PictHeaderCheck(reader)) return {QImage(), std::move(failure)};
  // A file cut short is refused in every format, as the decoders of some would show the
  // missing part black.
  if (!PictWhole(format, bytes)) return failed(TFileCause::Damaged);
  if (mapped != nullptr) file.unmap(mapped);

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
