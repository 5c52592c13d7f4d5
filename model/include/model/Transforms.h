// 3-by-3 transforms and the geometry helpers on point arrays.
//
// All values are single precision; every operation computes in double precision and stores
// its results as singles. Nothing is changed in place: every function returns a new value.
// A point (x, y) is a column vector: x' = m0*x + m1*y + m2, y' = m3*x + m4*y + m5; row 2 is
// never read and there is no perspective division.
#pragma once

#include "model/YnkTypes.h"

// (1, 0, tx, 0, 1, ty, 0, 0, 1).
TAr3x3 Ar3x3Translate(float tx, float ty);
// Rotation by `a` radians. Because y grows downwards, a positive angle turns clockwise on screen.
TAr3x3 Ar3x3Rotation(float a);
// (sx, 0, 0, 0, sy, 0, 0, 0, 1).
TAr3x3 Ar3x3Scaling(float sx, float sy);
// Rotation by `a` about (cx, cy).
TAr3x3 Ar3x3RotateAt(float cx, float cy, float a);
// Scaling about (cx, cy), which stays fixed.
TAr3x3 Ar3x3ScaleAt(float cx, float cy, float sx, float sy);
// A * B: applying the result applies B first and A second. Each element is summed product by
// product, the running sum stored back as a single after every addition.
TAr3x3 Ar3x3Multiply(const TAr3x3& A, const TAr3x3& B);
// The image of P under M.
TPointF Ar3x3Point(TPointF P, const TAr3x3& M);
// True exactly when m1 == 0 and m3 == 0 (no rotation or shear).
bool Ar3x3IsAxisAligned(const TAr3x3& M);

// Every point mapped by M.
TPolygon PolygonTransform(const TPolygon& points, const TAr3x3& M);
// Smallest rectangle holding every point, each side pushed out by width / 2 + 1.
// An empty array gives (0, 0, 0, 0) with no margin.
TRectF PolygonBounds(std::span<const TPointF> points, float width);
// Smallest rectangle holding the images of R's four corners.
TRectF RectTransform(const TRectF& R, const TAr3x3& M);
// An independent copy.
TPolygon PolygonCopy(const TPolygon& points);
// Smoothing applied to recorded strokes: one point becomes two points 0.1 apart along x (so a
// click leaves a visible dot); otherwise the ends stay and every inner point becomes the
// midpoint of its two input neighbours. Empty in, empty out.
TPolygon PolygonSmooth(const TPolygon& points);
