// Shared drawing kit of the picture generator: the palette, blank canvases, and the small
// geometric helpers every picture family uses (arrow heads, rotated bodies, soft shadows).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace art {

// A path through the points in order, closed when AClosed.
QPainterPath Poly(std::initializer_list<QPointF> APoints, bool AClosed = false);

// Palette. The brand blue is the popup face colour, so toolbar and popup read as one family.
inline const QColor BrandBlue{0x1B, 0xA1, 0xE2};
inline const QColor BrandBlueDeep{0x12, 0x7F, 0xBA};
inline const QColor BrandIndigo{0x3A, 0x4E, 0xD6};
inline const QColor FaceDark{0x23, 0x28, 0x30};
inline const QColor FaceDarkHover{0x34, 0x3B, 0x47};
inline const QColor Outline{0x12, 0x14, 0x18};
inline const QColor LaserRed{0xFF, 0x3B, 0x30};
inline const QColor LaserCyan{0x00, 0xE0, 0xE8};

// The seven colours of the rainbow pens, in their cycling order.
const std::vector<QColor>& RainbowColors();

// The device pixel ratio the pictures are drawn for (1 until set). A canvas has AWidth x AHeight
// logical pixels, that many times the ratio in device pixels: a painter on it draws at the
// ratio, in the same coordinates.
void ArtScaleSet(qreal AScale);
qreal ArtScale();
// The device pixels of logical pixel (AX, AY) on a canvas of the current ratio.
QRect ArtPixel(int AX, int AY);

// A transparent premultiplied ARGB canvas (see ArtScaleSet).
QImage NewCanvas(int AWidth, int AHeight);

// Antialiasing and smooth transforms on.
void PainterSetup(QPainter& APainter);

// Colour with its alpha replaced (0..1).
QColor WithAlpha(const QColor& AColor, qreal AAlpha);

// An open arrow head (two barbs) at ATip pointing away from AFrom.
QPainterPath ArrowBarbs(QPointF ATip, QPointF AFrom, qreal ALength, qreal AHalfAngleDeg);

// A closed, filled arrow head triangle at ATip pointing away from AFrom.
QPainterPath ArrowTriangle(QPointF ATip, QPointF AFrom, qreal ALength, qreal AHalfWidth);

// Maps a path drawn along the x axis (origin at AOrigin) onto the direction AAngleDeg
// (0 = right, 90 = down).
QPainterPath Oriented(const QPainterPath& ALocal, QPointF AOrigin, qreal AAngleDeg);

// The outline of a stroked path as a fillable shape.
QPainterPath StrokeShape(const QPainterPath& APath, qreal AWidth,
                         Qt::PenCapStyle ACap = Qt::RoundCap,
                         Qt::PenJoinStyle AJoin = Qt::RoundJoin);

// A soft drop shadow of the image's alpha, offset and blurred, drawn under the image.
QImage WithShadow(const QImage& AImage, QPointF AOffset, qreal ABlur, qreal AOpacity);

// Box-blurs the alpha of a premultiplied image in place (three passes ~ Gaussian).
void BlurAlpha(QImage& AImage, int ARadius);

// Everything the generator writes, by resource path relative to the output folder
// ("pictures/MTPEN30D.png").
using TImageSet = std::map<QString, QImage>;

}  // namespace art
