// Row blends of premultiplied ARGB32 pixels with the raster painter's own arithmetic, so that a
// row composed here holds exactly what QPainter's source-over would leave: x * a / 255 rounded
// as (t + (t >> 8) + 0x80) >> 8 per channel, a constant opacity o taken as (trunc(o * 256) *
// 255) >> 8. Each row is one pass over memory, with no per-call set-up.
#pragma once

#include <QImage>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blend {

// x * a / 255 for each channel of x.
inline uint32_t ByteMul(uint32_t x, uint32_t a) {
  uint32_t t = (x & 0xff00ffu) * a;
  t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  t &= 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
  x &= 0xff00ff00u;
  return x | t;
}

// S over D.
inline uint32_t Over(uint32_t d, uint32_t s) {
  return s + ByteMul(d, 255u - (s >> 24));
}

// The constant alpha (0..255) the painter applies for an opacity (it truncates).
inline uint32_t ConstAlpha(float AOpacity) {
  const auto scaled = static_cast<long>(static_cast<double>(AOpacity) * 256.0);
  const long clamped = scaled < 0 ? 0 : (scaled > 256 ? 256 : scaled);
  return static_cast<uint32_t>((clamped * 255) >> 8);
}

#if defined(__SSE2__)
namespace detail {
inline __m128i ByteMul4(__m128i x, __m128i a) {
  const __m128i mask = _mm_set1_epi32(0x00ff00ff);
  const __m128i half = _mm_set1_epi16(0x80);
  __m128i ag = _mm_srli_epi16(x, 8);
  __m128i rb = _mm_and_si128(x, mask);
  ag = _mm_mullo_epi16(ag, a);
  rb = _mm_mullo_epi16(rb, a);
  rb = _mm_add_epi16(rb, _mm_srli_epi16(rb, 8));
  ag = _mm_add_epi16(ag, _mm_srli_epi16(ag, 8));
  rb = _mm_srli_epi16(_mm_add_epi16(rb, half), 8);
  ag = _mm_andnot_si128(mask, _mm_add_epi16(ag, half));
  return _mm_or_si128(ag, rb);
}
// 255 - alpha of each pixel, in both 16-bit halves of its lane.
inline __m128i InverseAlpha4(__m128i s) {
  __m128i a = _mm_srli_epi32(s, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  return _mm_sub_epi16(_mm_set1_epi16(0xff), a);
}
inline __m128i Over4(__m128i d, __m128i s) {
  return _mm_add_epi8(s, ByteMul4(d, InverseAlpha4(s)));
}
// All four pixels transparent: over anything they leave it as it is.
inline bool Clear4(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xffff;
}
inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
}  // namespace detail
#endif

// AOut = ATop over ABase (AOut may be ABase).
inline void RowOver(uint32_t* AOut, const uint32_t* ABase, const uint32_t* ATop, size_t N) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= N; i += 4) {
    // Layers are mostly transparent: such pixels need no arithmetic.
    const __m128i top = detail::Load(ATop + i);
    if (detail::Clear4(top)) {
      if (AOut != ABase) detail::Store(AOut + i, detail::Load(ABase + i));
      continue;
    }
    detail::Store(AOut + i, detail::Over4(detail::Load(ABase + i), top));
  }
#endif
  for (; i < N; ++i) AOut[i] = Over(ABase[i], ATop[i]);
}

// AOut = (ATop at constant alpha AAlpha) over ABase (AOut may be ABase).
inline void RowOverAlpha(uint32_t* AOut, const uint32_t* ABase, const uint32_t* ATop,
                         uint32_t AAlpha, size_t N) {
  // At full alpha the scaling changes nothing (x * 255 / 255 is exact).
  if (AAlpha == 255) {
    RowOver(AOut, ABase, ATop, N);
    return;
  }
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi16(static_cast<int16_t>(AAlpha));
  for (; i + 4 <= N; i += 4) {
    const __m128i top = detail::Load(ATop + i);
    if (detail::Clear4(top)) {
      if (AOut != ABase) detail::Store(AOut + i, detail::Load(ABase + i));
      continue;
    }
    detail::Store(AOut + i, detail::Over4(detail::Load(ABase + i), detail::ByteMul4(top, alpha)));
  }
#endif
  for (; i < N; ++i) AOut[i] = Over(ABase[i], ByteMul(ATop[i], AAlpha));
}

// AOut = ARow over opaque black: the colours stay, the alpha becomes 255.
inline void RowOverBlack(uint32_t* AOut, const uint32_t* ARow, size_t N) {
  // Black's channels are 0 and its alpha 255 * (255 - a) / 255 is exact: a + (255 - a).
  for (size_t i = 0; i < N; ++i) AOut[i] = ARow[i] | 0xff000000u;
}

// The pixel rows of an image, found once: bands on other threads then never touch the image
// itself (QImage::scanLine may detach).
class TRows {
 public:
  explicit TRows(QImage& AImage) : FBits(AImage.bits()), FStride(AImage.bytesPerLine()) {}
  uint32_t* operator()(int y, int x) const {
    return reinterpret_cast<uint32_t*>(FBits + FStride * y) + x;
  }

 private:
  uchar* FBits;
  qsizetype FStride;
};
class TConstRows {
 public:
  explicit TConstRows(const QImage& AImage)
      : FBits(AImage.constBits()), FStride(AImage.bytesPerLine()) {}
  const uint32_t* operator()(int y, int x) const {
    return reinterpret_cast<const uint32_t*>(FBits + FStride * y) + x;
  }

 private:
  const uchar* FBits;
  qsizetype FStride;
};

// Runs ARows(first, last) over the rows ATop..ABottom of a region AWidth pixels wide: at once
// for a small region, split into bands on Qt's global thread pool for a large one (a band no
// pool thread is free for runs here). The bands are disjoint; ARows must touch only its own
// rows, through TRows taken before.
void ForRows(int ATop, int ABottom, int AWidth, const std::function<void(int, int)>& ARows);

}  // namespace blend
