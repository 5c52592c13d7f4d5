// Sizes at the scales a Wayland compositor gives a surface: wp_fractional_scale_v1's preferred
// scale in 120ths, or wl_output's integer buffer scale (then 120 times it).
//
// Contract:
// - WlScaled gives a length of logical pixels in device pixels, rounded half away from zero as
//   the protocol rounds a surface's buffer size; in integers, so that a length whose product
//   falls on the half is never rounded the other way by a floating error.
// - WlBufferSize is the buffer of a surface of ALogical pixels. At a fractional scale it is
//   shown through a viewport whose destination is ALogical, at buffer scale 1.
// - WlDeviceRect is a monitor's place and size in device pixels; its size is the buffer size of
//   a surface that covers the monitor.
// - WlLogicalCover is the smallest logical rectangle that covers every pixel of a rectangle of
//   device pixels (an input region made in device pixels loses none of them).
// Scales of 0 or less count as 1.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>

constexpr int WlScaled(int ALogical, int AScale120) {
  const int64_t s = AScale120 > 0 ? AScale120 : 120;
  const int64_t p = static_cast<int64_t>(ALogical) * s;
  return static_cast<int>(p >= 0 ? (p + 60) / 120 : -((-p + 60) / 120));
}

inline QSize WlBufferSize(const QSize& ALogical, int AScale120) {
  return {WlScaled(ALogical.width(), AScale120), WlScaled(ALogical.height(), AScale120)};
}

inline QRect WlDeviceRect(const QRect& ALogical, int AScale120) {
  return {QPoint(WlScaled(ALogical.x(), AScale120), WlScaled(ALogical.y(), AScale120)),
          WlBufferSize(ALogical.size(), AScale120)};
}

inline QRect WlLogicalCover(const QRect& ADevice, int AScale120) {
  if (ADevice.isEmpty()) return {};
  const int64_t s = AScale120 > 0 ? AScale120 : 120;
  // Floor of the first edge and ceiling of the last, for either sign.
  const auto down = [s](int64_t AV) {
    const int64_t n = AV * 120;
    return static_cast<int>(n >= 0 ? n / s : -((-n + s - 1) / s));
  };
  const auto up = [s](int64_t AV) {
    const int64_t n = AV * 120;
    return static_cast<int>(n >= 0 ? (n + s - 1) / s : -(-n / s));
  };
  const int left = down(ADevice.left());
  const int top = down(ADevice.top());
  return {QPoint(left, top), QPoint(up(static_cast<int64_t>(ADevice.right()) + 1) - 1,
                                    up(static_cast<int64_t>(ADevice.bottom()) + 1) - 1)};
}
