#include "render/PackedImage.h"

#include <lz4.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>

#include "render/Blend.h"

namespace {

// Rows packed together: small enough that packing and unpacking split over the pool's
// threads, large enough that each band compresses well.
constexpr int kBandRows = 8;

}  // namespace

TPackedImage TPackedImage::Pack(const QImage& AImage) {
  if (AImage.isNull() || AImage.depth() != 32) return {};
  const qsizetype rowBytes = qsizetype{AImage.width()} * 4;
  // Rows with padding between them are made contiguous first (a capture has none).
  const QImage image = AImage.bytesPerLine() == rowBytes ? AImage : AImage.copy();
  if (image.isNull() || image.bytesPerLine() != rowBytes) return {};
  const int H = image.height();
  const qsizetype bandBytes = rowBytes * kBandRows;
  const qsizetype raw = rowBytes * H;
  if (bandBytes > LZ4_MAX_INPUT_SIZE || raw > std::numeric_limits<uint32_t>::max()) return {};
  const int bands = (H + kBandRows - 1) / kBandRows;
  const char* const bits = reinterpret_cast<const char*>(image.constBits());

  // Each band is packed into its own slot of a scratch as large as the pixels: no thread
  // allocates, and the slots' untouched pages take no memory. A band that does not get smaller
  // (noise, a photograph) is kept as it is.
  const auto scratch = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(raw));
  std::vector<TBand> found(static_cast<size_t>(bands));
  blend::ForRows(0, bands - 1, image.width() * kBandRows, [&](int AFirst, int ALast) {
    for (int k = AFirst; k <= ALast; ++k) {
      const qsizetype begin = bandBytes * k;
      const auto length = static_cast<int>(std::min(bandBytes, raw - begin));
      const int size =
          LZ4_compress_default(bits + begin, scratch.get() + begin, length, length - 1);
      found[static_cast<size_t>(k)] = size > 0 ? TBand{0, static_cast<uint32_t>(size), false}
                                               : TBand{0, static_cast<uint32_t>(length), true};
    }
  });
  size_t total = 0;
  for (TBand& band : found) {
    band.Begin = static_cast<uint32_t>(total);
    total += band.Size;
  }
  // Not worth an unpacking at every zoom unless it saves an eighth.
  if (total > static_cast<size_t>(raw) / 8 * 7) return {};

  TPackedImage packed;
  packed.FData.resize(total);
  for (size_t k = 0; k < found.size(); ++k) {
    const TBand& band = found[k];
    const char* from = (band.AsIs ? bits : scratch.get()) + bandBytes * static_cast<qsizetype>(k);
    std::memcpy(packed.FData.data() + band.Begin, from, band.Size);
  }
  packed.FBands = std::move(found);
  packed.FSize = image.size();
  packed.FFormat = image.format();
  packed.FRatio = image.devicePixelRatio();
  return packed;
}

QImage TPackedImage::Unpack() const {
  if (IsNull()) return QImage();
  QImage image(FSize, FFormat);
  if (image.isNull()) return image;
  image.setDevicePixelRatio(FRatio);
  const qsizetype rowBytes = qsizetype{FSize.width()} * 4;
  const qsizetype bandBytes = rowBytes * kBandRows;
  const qsizetype raw = rowBytes * FSize.height();
  const int bands = static_cast<int>(FBands.size());
  // Taken once: the bands write through it from other threads.
  char* const bits = reinterpret_cast<char*>(image.bits());
  std::atomic<bool> whole = true;
  blend::ForRows(0, bands - 1, FSize.width() * kBandRows, [&](int AFirst, int ALast) {
    for (int k = AFirst; k <= ALast; ++k) {
      const TBand& band = FBands[static_cast<size_t>(k)];
      const qsizetype begin = bandBytes * k;
      const auto length = static_cast<int>(std::min(bandBytes, raw - begin));
      const char* in = FData.data() + band.Begin;
      const auto size = static_cast<int>(band.Size);
      if (band.AsIs ? size == length
                    : LZ4_decompress_safe(in, bits + begin, size, length) == length) {
        if (band.AsIs) std::memcpy(bits + begin, in, static_cast<size_t>(length));
      } else {
        whole = false;
      }
    }
  });
  return whole ? image : QImage();
}
