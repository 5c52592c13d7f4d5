/*
 * Makes the canvases, paths and soft shadows that pictures are put together from. One scale, kept
 * for the whole program, turns logical into device pixels; NewCanvas reads it as it makes an
 * image, so it has to be set before the first canvas. The path helpers are plain geometry in
 * logical coordinates and leave the painting to the caller. WithShadow copies an image onto a new
 * canvas, blurs that copy and lays the image over it.
 */
#include "ArtKit.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

QPainterPath Poly(std::initializer_list<QPointF> APoints, bool AClosed) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : APoints) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  if (AClosed) path.closeSubpath();
  return path;
}

// Built on the first call and kept, so the reference stays valid. RainbowSwoosh indexes entries 0
// to 6: the list must not get shorter.
const std::vector<QColor>& RainbowColors() {
  static const std::vector<QColor> colors = {QColor(0xFF, 0x00, 0xFF), QColor(0xFF, 0x00, 0x00),
                                             QColor(0xFF, 0x66, 0x00), QColor(0xFF, 0xFF, 0x00),
                                             QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x00, 0xFF),
                                             QColor(0x66, 0x66, 0xCC)};
  return colors;
}

namespace {
qreal gScale = 1.0;
}  // namespace

void ArtScaleSet(qreal AScale) {
  // Zero, a negative scale and NaN all fail the test and give 1.
  gScale = AScale > 0 ? AScale : 1.0;
}

qreal ArtScale() {
  return gScale;
}

QRect ArtPixel(int AX, int AY) {
  // Rounded outwards, so a fractional ratio leaves no gaps: at 1.5, pixel 0 covers device columns
  // 0 and 1, and pixel 1 covers columns 1 and 2.
  const int x0 = static_cast<int>(std::floor(AX * gScale));
  const int y0 = static_cast<int>(std::floor(AY * gScale));
  const int x1 = static_cast<int>(std::ceil((AX + 1) * gScale));
  const int y1 = static_cast<int>(std::ceil((AY + 1) * gScale));
  return {x0, y0, x1 - x0, y1 - y0};
}

QImage NewCanvas(int AWidth, int AHeight) {
  QImage img(qRound(AWidth * gScale), qRound(AHeight * gScale),
             QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(gScale);
  img.fill(Qt::transparent);
  return img;
}

void PainterSetup(QPainter& APainter) {
  APainter.setRenderHint(QPainter::Antialiasing, true);
  APainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  APainter.setRenderHint(QPainter::TextAntialiasing, true);
}

QColor WithAlpha(const QColor& AColor, qreal AAlpha) {
  QColor c = AColor;
  c.setAlphaF(static_cast<float>(AAlpha));
  return c;
}

namespace {

QPointF UnitFrom(QPointF ATip, QPointF AFrom) {
  const QPointF d = ATip - AFrom;
  const qreal len = std::hypot(d.x(), d.y());
  // Coinciding points have no direction; pointing right avoids a division by zero.
  return len > 0 ? d / len : QPointF(1, 0);
}

// Index of pixel (AX, AY) in a row-major buffer AWidth wide.
size_t Index(int AY, int AWidth, int AX) {
  return static_cast<size_t>(AY) * static_cast<size_t>(AWidth) + static_cast<size_t>(AX);
}

}  // namespace

QPainterPath ArrowBarbs(QPointF ATip, QPointF AFrom, qreal ALength, qreal AHalfAngleDeg) {
  const QPointF u = UnitFrom(ATip, AFrom);
  const qreal a = qDegreesToRadians(AHalfAngleDeg);
  const qreal c = std::cos(a), s = std::sin(a);
  // Back along the shaft, rotated either way by the half angle.
  const QPointF b(-u.x(), -u.y());
  // With the tip at (10, 0), AFrom at (0, 0), length 10 and 30 degrees, the barbs end near (1.3,
  // -5) and (1.3, 5).
  const QPointF left(b.x() * c - b.y() * s, b.x() * s + b.y() * c);
  const QPointF right(b.x() * c + b.y() * s, -b.x() * s + b.y() * c);
  QPainterPath p;
  p.moveTo(ATip + left * ALength);
  p.lineTo(ATip);
  p.lineTo(ATip + right * ALength);
  return p;
}

QPainterPath ArrowTriangle(QPointF ATip, QPointF AFrom, qreal ALength, qreal AHalfWidth) {
  const QPointF u = UnitFrom(ATip, AFrom);
  const QPointF n(-u.y(), u.x());
  const QPointF base = ATip - u * ALength;
  QPainterPath p;
  p.moveTo(ATip);
  p.lineTo(base + n * AHalfWidth);
  p.lineTo(base - n * AHalfWidth);
  p.closeSubpath();
  return p;
}

QPainterPath Oriented(const QPainterPath& ALocal, QPointF AOrigin, qreal AAngleDeg) {
  QTransform t;
  // QTransform applies the last call first: the path turns about its own origin and is then moved.
  // Swapped, AOrigin itself would be turned.
  t.translate(AOrigin.x(), AOrigin.y());
  t.rotate(AAngleDeg);
  return t.map(ALocal);
}

QPainterPath StrokeShape(const QPainterPath& APath, qreal AWidth, Qt::PenCapStyle ACap,
                         Qt::PenJoinStyle AJoin) {
  QPainterPathStroker stroker;
  stroker.setWidth(AWidth);
  stroker.setCapStyle(ACap);
  stroker.setJoinStyle(AJoin);
  return stroker.createStroke(APath).simplified();
}

void BlurAlpha(QImage& AImage, int ARadius) {
  if (ARadius <= 0) return;
  const int w = AImage.width(), h = AImage.height();
  std::vector<int> a(static_cast<size_t>(w) * static_cast<size_t>(h)), tmp(a.size());
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(AImage.constScanLine(y));
    for (int x = 0; x < w; ++x) a[Index(y, w, x)] = qAlpha(row[x]);
  }
  const int span = 2 * ARadius + 1;
  // Each pass averages along rows into tmp, then along columns back into a. Pixels beyond the edge
  // count as 0 but still divide, so alpha fades there. With radius 1, a row 0 0 255 0 0 becomes 0
  // 85 85 85 0, then 28 56 85 56 28.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int k = -ARadius; k <= ARadius; ++k) {
          const int xx = x + k;
          if (xx >= 0 && xx < w) sum += a[Index(y, w, xx)];
        }
        tmp[Index(y, w, x)] = sum / span;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int k = -ARadius; k <= ARadius; ++k) {
          const int yy = y + k;
          if (yy >= 0 && yy < h) sum += tmp[Index(yy, w, x)];
        }
        a[Index(y, w, x)] = sum / span;
      }
  }
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(AImage.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int v = a[Index(y, w, x)];
      // Black stays valid premultiplied at any alpha, so only the blurred alpha has to be stored.
      row[x] = qRgba(0, 0, 0, v);
    }
  }
}

QImage WithShadow(const QImage& AImage, QPointF AOffset, qreal ABlur, qreal AOpacity) {
  // Canvases of the image's logical size: the same ratio.
  const QSize size = AImage.deviceIndependentSize().toSize();
  // Rounding brings back the size first asked for: 30 at ratio 1.25 makes 38 device pixels, which
  // read as 30.4 and round to 30.
  QImage shadow = NewCanvas(size.width(), size.height());
  {
    // The scope ends this painter before BlurAlpha writes to the pixels directly.
    QPainter p(&shadow);
    p.drawImage(AOffset, AImage);
  }
  // The blur works on device pixels.
  BlurAlpha(shadow, qRound(ABlur * AImage.devicePixelRatio()));
  QImage out = NewCanvas(size.width(), size.height());
  QPainter p(&out);
  p.setOpacity(AOpacity);
  p.drawImage(0, 0, shadow);
  p.setOpacity(1);
  p.drawImage(0, 0, AImage);
  return out;
}

}  // namespace art
