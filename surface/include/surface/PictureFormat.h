// The four picture formats the program opens, told by their bytes rather than by the file's
// name, and whether a file holds the whole of its picture.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

enum class TPictFormat : uint8_t { None, Png, Jpeg, Gif, Bmp };

// The format whose signature AHead (the file's first bytes, 8 are enough) begins with; None
// for any other bytes.
TPictFormat PictFormatOf(QByteArrayView AHead);
// The format's name for QImageReader ("png", "jpeg", "gif", "bmp"); empty for None.
QByteArray PictFormatName(TPictFormat AFormat);
// Whether AData, a whole file of AFormat, ends where its picture does or after it: a PNG up to
// its IEND chunk, a JPEG up to its end-of-image marker (after the last scan), a GIF's blocks
// up to the trailer or a complete last block, a BMP's pixel rows as its header declares them.
// False for a file cut short anywhere before that; bytes after the picture are allowed.
// Walks only the structure: never decodes pixels.
bool PictWhole(TPictFormat AFormat, QByteArrayView AData);
