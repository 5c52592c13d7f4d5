#include "surface/PictureFormat.h"

#include <QtEndian>
#include <cstring>

namespace {

bool StartsWith(QByteArrayView AData, const char* ASignature, qsizetype ASize) {
  return AData.size() >= ASize && std::memcmp(AData.data(), ASignature, ASize) == 0;
}

uint8_t At(QByteArrayView AData, qsizetype APos) {
  return static_cast<uint8_t>(AData[APos]);
}

// Chunks of length, type, data and CRC after the signature, up to IEND.
bool PngWhole(QByteArrayView AData) {
  qsizetype pos = 8;
  while (pos + 12 <= AData.size()) {
    const quint32 length = qFromBigEndian<quint32>(AData.data() + pos);
    if (length > 0x7FFFFFFFU || AData.size() - pos - 12 < static_cast<qsizetype>(length))
      return false;
    if (std::memcmp(AData.data() + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + static_cast<qsizetype>(length);
  }
  return false;
}

// Marker segments after SOI; after each scan its entropy-coded data runs to the next marker
// that is not a stuffed byte or a restart. Whole once EOI follows a scan.
bool JpegWhole(QByteArrayView AData) {
  qsizetype pos = 2;
  bool scanned = false;
  while (pos + 2 <= AData.size()) {
    // Stray bytes before a marker are skipped, as decoders do.
    if (At(AData, pos) != 0xFF) {
      const void* ff =
          std::memchr(AData.data() + pos, 0xFF, static_cast<size_t>(AData.size() - pos));
      if (ff == nullptr) return false;
      pos = static_cast<const char*>(ff) - AData.data();
      continue;
    }
    const uint8_t marker = At(AData, pos + 1);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD9) return scanned;
    // Markers without a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (pos + 4 > AData.size()) return false;
    const qsizetype length = qFromBigEndian<quint16>(AData.data() + pos + 2);
    if (length < 2 || AData.size() - pos - 2 < length) return false;
    pos += 2 + length;
    if (marker != 0xDA) continue;
    scanned = true;
    for (;;) {
      const void* ff =
          std::memchr(AData.data() + pos, 0xFF, static_cast<size_t>(AData.size() - pos));
      if (ff == nullptr) return false;
      pos = static_cast<const char*>(ff) - AData.data();
      if (pos + 1 >= AData.size()) return false;
      const uint8_t next = At(AData, pos + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        pos += next == 0xFF ? 1 : 2;
        continue;
      }
      break;
    }
  }
  return false;
}

// Sub-blocks from APos to the zero-length one; the position after it, or -1 when cut short.
qsizetype GifSubBlocks(QByteArrayView AData, qsizetype APos) {
  while (APos < AData.size()) {
    const uint8_t size = At(AData, APos);
    if (size == 0) return APos + 1;
    APos += 1 + size;
  }
  return -1;
}

bool GifWhole(QByteArrayView AData) {
  if (AData.size() < 13) return false;
  qsizetype pos = 13;
  const uint8_t flags = At(AData, 10);
  if ((flags & 0x80) != 0) pos += 3 * (qsizetype{2} << (flags & 7));
  bool image = false;
  while (pos < AData.size()) {
    const uint8_t block = At(AData, pos);
    if (block == 0x3B) return image;
    if (block == 0x21) {
      if (pos + 2 > AData.size()) return false;
      pos = GifSubBlocks(AData, pos + 2);
    } else if (block == 0x2C) {
      if (pos + 10 > AData.size()) return false;
      const uint8_t local = At(AData, pos + 9);
      pos += 10;
      if ((local & 0x80) != 0) pos += 3 * (qsizetype{2} << (local & 7));
      // The LZW code size, then the image data.
      if (pos + 1 > AData.size()) return false;
      pos = GifSubBlocks(AData, pos + 1);
      image = pos >= 0;
    } else {
      return false;
    }
    if (pos < 0) return false;
  }
  // Some writers leave the trailer out after a complete image.
  return image && pos == AData.size();
}

bool BmpWhole(QByteArrayView AData) {
  if (AData.size() < 30) return false;
  const qint64 offset = qFromLittleEndian<quint32>(AData.data() + 10);
  const qint64 header = qFromLittleEndian<quint32>(AData.data() + 14);
  qint64 width = 0;
  qint64 height = 0;
  qint64 bits = 0;
  qint64 compression = 0;
  qint64 imageSize = 0;
  if (header == 12) {  // OS/2 core header
    width = qFromLittleEndian<quint16>(AData.data() + 18);
    height = qFromLittleEndian<quint16>(AData.data() + 20);
    bits = qFromLittleEndian<quint16>(AData.data() + 24);
  } else {
    if (header < 40 || AData.size() < 54) return false;
    width = qFromLittleEndian<qint32>(AData.data() + 18);
    height = qFromLittleEndian<qint32>(AData.data() + 22);
    bits = qFromLittleEndian<quint16>(AData.data() + 28);
    compression = qFromLittleEndian<quint32>(AData.data() + 30);
    imageSize = qFromLittleEndian<quint32>(AData.data() + 34);
  }
  if (height < 0) height = -height;
  if (width <= 0 || bits <= 0 || offset > AData.size()) return false;
  // Uncompressed (and bit fields): rows padded to four bytes. Compressed: the size declared.
  const bool plain = compression == 0 || compression == 3 || compression == 6;
  const qint64 available = AData.size() - offset;
  if (!plain) return available >= imageSize;
  // Divided, not multiplied: a declared width and height can overflow the product.
  const qint64 rowBytes = (width * bits + 31) / 32 * 4;
  return height == 0 || rowBytes <= available / height;
}

}  // namespace

TPictFormat PictFormatOf(QByteArrayView AHead) {
  if (StartsWith(AHead, "\x89PNG\r\n\x1a\n", 8)) return TPictFormat::Png;
  if (StartsWith(AHead, "\xFF\xD8\xFF", 3)) return TPictFormat::Jpeg;
  if (StartsWith(AHead, "GIF87a", 6) || StartsWith(AHead, "GIF89a", 6)) return TPictFormat::Gif;
  if (StartsWith(AHead, "BM", 2)) return TPictFormat::Bmp;
  return TPictFormat::None;
}

QByteArray PictFormatName(TPictFormat AFormat) {
  switch (AFormat) {
    case TPictFormat::Png:
      return QByteArrayLiteral("png");
    case TPictFormat::Jpeg:
      return QByteArrayLiteral("jpeg");
    case TPictFormat::Gif:
      return QByteArrayLiteral("gif");
    case TPictFormat::Bmp:
      return QByteArrayLiteral("bmp");
    case TPictFormat::None:
      break;
  }
  return {};
}

bool PictWhole(TPictFormat AFormat, QByteArrayView AData) {
  switch (AFormat) {
    case TPictFormat::Png:
      return PngWhole(AData);
    case TPictFormat::Jpeg:
      return JpegWhole(AData);
    case TPictFormat::Gif:
      return GifWhole(AData);
    case TPictFormat::Bmp:
      return BmpWhole(AData);
    case TPictFormat::None:
      break;
  }
  return false;
}
