#include "platform/FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <string_view>

namespace {

QString CauseText(TFileAction AAction, const QString& AFileName, TFileCause ACause,
                  const QString& ADetail) {
  const bool open = AAction == TFileAction::Open;
  switch (ACause) {
    case TFileCause::NoSuchFile:
      return QStringLiteral("there is no such file");
    case TFileCause::NoSuchFolder:
      return QStringLiteral("the folder \"%1\" does not exist")
          .arg(QDir::toNativeSeparators(QFileInfo(AFileName).absolutePath()));
    case TFileCause::Folder:
      return open ? QStringLiteral("it is a folder, not a picture file")
                  : QStringLiteral("a folder of that name is in the way");
    case TFileCause::NotRegular:
      return QStringLiteral("it is not a regular file (it is a pipe, a device or a socket)");
    case TFileCause::Empty:
      return QStringLiteral("the file is empty (0 bytes)");
    case TFileCause::NotPicture:
      return QStringLiteral(
          "it is not a picture file. Pictures are PNG, JPEG, GIF or BMP files named .png, .jpg, "
          ".jpeg, .gif or .bmp");
    case TFileCause::UnreadableFormat:
      return QStringLiteral(
                 "it is a %1 picture, which cannot be opened. Pictures are PNG, JPEG, GIF or BMP "
                 "files")
          .arg(ADetail);
    case TFileCause::Damaged:
      return QStringLiteral("the picture is damaged or incomplete");
    case TFileCause::TooLarge:
      return QStringLiteral("the picture is too large: %1").arg(ADetail);
    case TFileCause::NoEncoder:
      return QStringLiteral("drawings are saved as .png, .jpg or .bmp files, not as %1")
          .arg(ADetail.isEmpty() ? QStringLiteral("files without an extension") : ADetail);
    case TFileCause::PermissionDenied:
      return open ? QStringLiteral("permission denied (you may not read this file)")
                  : QStringLiteral(
                        "permission denied (you may not write this file or into its "
                        "folder)");
    case TFileCause::ReadOnlyDisk:
      return QStringLiteral("the disk is read-only");
    case TFileCause::DiskFull:
      return QStringLiteral("the disk is full");
    case TFileCause::QuotaExceeded:
      return QStringLiteral("your disk quota is used up");
    case TFileCause::FileSizeLimit:
      return QStringLiteral("the file would be larger than the system allows");
    case TFileCause::Other:
      break;
  }
  return ADetail.isEmpty() ? QStringLiteral("the system gave no reason") : ADetail;
}

}  // namespace

QString FileErrorText(TFileAction AAction, const QString& AFileName, TFileCause ACause,
                      const QString& ADetail) {
  const QString verb =
      AAction == TFileAction::Open ? QStringLiteral("opened") : QStringLiteral("saved");
  QString cause = CauseText(AAction, AFileName, ACause, ADetail);
  if (!cause.endsWith(QLatin1Char('.'))) cause += QLatin1Char('.');
  return QStringLiteral("\"%1\" cannot be %2: %3")
      .arg(QDir::toNativeSeparators(AFileName), verb, cause);
}

EYnkError FileError(TFileAction AAction, const QString& AFileName, TFileCause ACause,
                    const QString& ADetail) {
  return EYnkError(FileErrorText(AAction, AFileName, ACause, ADetail));
}

std::optional<TFileCause> FileCauseOfErrno(int AErrno) {
  switch (AErrno) {
    case ENOENT:
      return TFileCause::NoSuchFile;
    case EISDIR:
      return TFileCause::Folder;
    case EACCES:
    case EPERM:
      return TFileCause::PermissionDenied;
    case EROFS:
      return TFileCause::ReadOnlyDisk;
    case ENOSPC:
      return TFileCause::DiskFull;
    case EDQUOT:
      return TFileCause::QuotaExceeded;
    case EFBIG:
      return TFileCause::FileSizeLimit;
    default:
      return std::nullopt;
  }
}

std::optional<TFileCause> FileOpenProblem(const QString& AFileName) {
  const QFileInfo info(AFileName);
  if (!info.exists()) return TFileCause::NoSuchFile;
  if (info.isDir()) return TFileCause::Folder;
  // A pipe's size is 0 and opening it would wait for a writer.
  if (!info.isFile()) return TFileCause::NotRegular;
  if (!info.isReadable()) return TFileCause::PermissionDenied;
  if (info.size() == 0) return TFileCause::Empty;
  return std::nullopt;
}

std::optional<TFileCause> FileSaveProblem(const QString& AFileName, int AErrno) {
  const QFileInfo info(AFileName);
  if (info.isDir()) return TFileCause::Folder;
  if (!info.absoluteDir().exists()) return TFileCause::NoSuchFolder;
  std::optional<TFileCause> cause = FileCauseOfErrno(AErrno);
  // The folder exists (checked above), so a missing entry is the file itself, e.g. a
  // dangling link.
  if (cause == TFileCause::NoSuchFile) return std::nullopt;
  return cause;
}

QString UnreadablePictureFormat(const QByteArray& AHead) {
  using namespace std::string_view_literals;
  struct TSignature {
    qsizetype offset;
    std::string_view bytes;
    const char* name;
  };
  // First bytes of formats the program's codecs do not decode.
  static constexpr TSignature signatures[] = {
      {0, "II*\0"sv, "TIFF"},
      {0, "MM\0*"sv, "TIFF"},
      {8, "WEBP"sv, "WebP"},
      {4, "ftypheic"sv, "HEIF"},
      {4, "ftypheix"sv, "HEIF"},
      {4, "ftypmif1"sv, "HEIF"},
      {4, "ftypavif"sv, "AVIF"},
      {0, "8BPS"sv, "Photoshop"},
      {0, "%PDF"sv, "PDF"},
      {0, "\xFF\x0A"sv, "JPEG XL"},
      {4, "JXL \r\n\x87\n"sv, "JPEG XL"},
      {0, "gimp xcf"sv, "GIMP"},
      {0, "qoif"sv, "QOI"},
  };
  for (const TSignature& s : signatures) {
    const auto size = static_cast<qsizetype>(s.bytes.size());
    if (AHead.size() >= s.offset + size &&
        AHead.mid(s.offset, size) == QByteArray::fromRawData(s.bytes.data(), size))
      return QString::fromLatin1(s.name);
  }
  return {};
}
