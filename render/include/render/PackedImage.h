// TPackedImage: an image held losslessly compressed, in bands of rows, for a picture that must
// be kept but is seldom read (the desktop captured when a mode is entered: read only when the
// view is zoomed, shifted or saved). A desktop of windows and flat colour takes a small part
// of its pixels' size; Unpack gives back exactly the pixels that were packed.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

class TPackedImage {
 public:
  TPackedImage() = default;

  // AImage (any 32-bit format) packed, or an empty result (IsNull) when packing would not save
  // at least an eighth of the pixels' size. Bands that do not compress are kept as they are.
  static TPackedImage Pack(const QImage& AImage);

  bool IsNull() const { return FSize.isEmpty(); }
  QSize Size() const { return FSize; }
  // The packed bytes, for the memory it holds.
  size_t PackedBytes() const { return FData.size(); }
  // The pixels as they were packed, in the same format and pixel ratio; a null image when the
  // memory is not there.
  QImage Unpack() const;

 private:
  QSize FSize;
  QImage::Format FFormat = QImage::Format_Invalid;
  qreal FRatio = 1.0;
  struct TBand {
    uint32_t Begin;  // offset in FData
    uint32_t Size;
    bool AsIs;  // held as it is, not compressed
  };
  std::vector<char> FData;
  std::vector<TBand> FBands;  // of 8 rows each, top to bottom
};
