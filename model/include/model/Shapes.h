// The polylines that rectangles, ellipses, circles and arcs are recorded as, image space.
// Each returns a new array; too few input points give an empty one.
#pragma once

#include "model/YnkTypes.h"

// The direction of q seen from c, atan2(q.y - c.y, q.x - c.x), in double precision; straight
// down (pi / 2) or up (-pi / 2) when they share x, whatever atan2 makes of a zero x.
double Direction(TPointF c, TPointF q);

// The rectangle with corners P0 and P1 as five points, from P0 down (or up) to P1's row first
// and back to P0.
TPolygon RectPoints(TPointF P0, TPointF P1);
// The ellipse inscribed in the rectangle P0-P1: 65 points, theta = i * 2 pi / 64 at
// (cx + rx sin theta, cy + ry cos theta), the last equal to the first.
TPolygon OvalPoints(TPointF P0, TPointF P1);
// The circle about APoints[0] through APoints[1], 65 points as for the ellipse.
TPolygon CirclePoints(const TPolygon& APoints);
// The arc about APoints[0] of radius |APoints[1] - APoints[0]|, sweeping clockwise on screen
// from the direction of APoints[1] to that of APoints[2], 64 segments a full turn; the points
// run from the end's direction to the start's.
TPolygon ArcPoints(const TPolygon& APoints);
