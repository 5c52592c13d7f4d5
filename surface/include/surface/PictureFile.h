// Reading a picture file for the picture background: the limits, the check of what a file's
// header declares before anything is decoded, and the decoding itself. Nothing here touches a
// widget, so a worker thread may decode while the window goes on.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "platform/FileErrors.h"

class QImageReader;

// Largest picture that opens, in pixels and per side: five image-sized layers of 4 bytes a
// pixel stay near 320 MB, and coordinates stay far inside the raster engine's range.
inline constexpr qint64 PictMaxPixels = 4096LL * 4096LL;
inline constexpr int PictMaxSide = 16384;

// Why a picture could not be read: the cause and its detail (see FileErrorText).
struct TPictFailure {
  TFileCause Cause = TFileCause::Other;
  QString Detail;
};

// The check before decoding, on a reader whose device is set: the contents must be a format
// the codecs decode (else NotPicture, or UnreadableFormat naming a known other format), and a
// size the header declares must lie within PictMaxPixels and PictMaxSide (else TooLarge).
// nullopt when decoding may go ahead. Reads only the header; never decodes pixels.
std::optional<TPictFailure> PictHeaderCheck(QImageReader& AReader);

// TooLarge's detail for a picture of ASize: the size and the limits.
QString PictTooLargeDetail(QSize ASize);

// Decodes AFileName into Format_ARGB32_Premultiplied, upright (photo orientation applied).
// Checks the file (FileOpenProblem; opened without blocking, and NotRegular when it is not a
// regular file once open) and the header first. The decoder is the one of the file's bytes,
// PNG, JPEG, GIF or BMP, whatever its name says (other bytes: NotPicture or UnreadableFormat).
// A file cut short before its picture ends is Damaged in every format (PictWhole), never
// shown in part; a PNG chunk that claims more bytes than the file holds is Damaged before
// anything is allocated for it. Converts in place where the
// decoder's format has the layers' depth, so the picture is not held twice. Safe on any
// thread; the decoder's allocation limit (process-wide) is the caller's to set.
struct TPictDecoded {
  QImage Image;                         // null on failure
  std::optional<TPictFailure> Failure;  // set on failure
};
TPictDecoded PictDecode(const QString& AFileName);
