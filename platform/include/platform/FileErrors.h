// The words for a picture that cannot be opened or a drawing that cannot be saved. Every
// caller (the surface, the main window's dialogs, an action from the command line) builds its
// message here, so the user reads the same sentence for the same fault: the file's name and
// the cause in plain words.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/YnkError.h"

enum class TFileAction : uint8_t { Open, Save };

enum class TFileCause : uint8_t {
  NoSuchFile,        // open: the file is not there (also when it vanished before reading)
  NoSuchFolder,      // save: the folder the file would go into is not there
  Folder,            // the name is a folder
  NotRegular,        // open: a pipe, a device or a socket, not a file
  Empty,             // open: the file has 0 bytes
  NotPicture,        // open: neither its name nor its contents make it a picture
  UnreadableFormat,  // open: a picture in a format that cannot be opened (detail: the format)
  Damaged,           // open: a picture whose data is damaged or cut short
  TooLarge,          // open: detail: the picture's size and the limit
  NoEncoder,         // save: no encoder for the name's extension (detail: the extension)
  PermissionDenied,  // the system refused access (EACCES, EPERM)
  ReadOnlyDisk,      // save: read-only file system (EROFS)
  DiskFull,          // save: ENOSPC
  QuotaExceeded,     // save: EDQUOT
  FileSizeLimit,     // save: EFBIG, the file would exceed a size limit
  Other,             // detail: the system's own text
};

// The one message for a failed open or save: "<file>" cannot be opened|saved: <cause>.
// AFileName is shown with native separators. ADetail completes the causes that say so above;
// for the others it is ignored.
QString FileErrorText(TFileAction AAction, const QString& AFileName, TFileCause ACause,
                      const QString& ADetail = {});

// The same message as the error type that reaches the program's error box.
[[nodiscard]] EYnkError FileError(TFileAction AAction, const QString& AFileName, TFileCause ACause,
                                  const QString& ADetail = {});

// The cause of a failed system call on a file, from its errno; nullopt when the number has no
// plain-words cause here (the caller then shows the system's own text as Other).
std::optional<TFileCause> FileCauseOfErrno(int AErrno);

// Why AFileName cannot be read as a picture file before anything is read from it: not there,
// a folder, not a regular file, no read permission, or empty. nullopt for a readable file with
// content. Looks only at the name's metadata: never opens it.
std::optional<TFileCause> FileOpenProblem(const QString& AFileName);

// Why a save to AFileName failed, from what is on disk now and the errno kept at the failing
// call (0 when none): a folder of that name, a missing folder, then the errno's cause.
// nullopt when neither tells.
std::optional<TFileCause> FileSaveProblem(const QString& AFileName, int AErrno);

// The name of a picture format recognised by its first bytes among those that cannot be opened
// here (TIFF, WebP, HEIF/AVIF, Photoshop, ...); empty when the bytes are none of them.
QString UnreadablePictureFormat(const QByteArray& AHead);
