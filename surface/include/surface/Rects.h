// The model's rectangles as Qt's, in one place: pixels rounded outwards, and back.
#pragma once

#include <QRect>
#include <QRectF>

#include "model/YnkTypes.h"

// The whole pixels R touches.
inline QRect ToQRect(const TRectF& R) {
  const TPixelRect p = R.PixelBounds();
  return QRect(QPoint(p.Left, p.Top), QPoint(p.Right - 1, p.Bottom - 1));
}

// The area the pixels of R cover.
inline TRectF ToRectF(const QRect& R) {
  return TRectF{static_cast<float>(R.left()), static_cast<float>(R.top()),
                static_cast<float>(R.right() + 1), static_cast<float>(R.bottom() + 1)};
}

inline QRectF ToQRectF(const TRectF& R) {
  return QRectF(QPointF(R.Left, R.Top), QPointF(R.Right, R.Bottom));
}
