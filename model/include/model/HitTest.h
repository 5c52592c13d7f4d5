// Selection hit tests and the dashed selection outlines. The tests that need the history,
// SelectRect and SelectLasso, are members of TYnkManager (History.h).
#pragma once

#include <QPainter>

#include "model/YnkTypes.h"

// Non-zero winding test of P against the closed polygon V (ray towards growing x). A point on
// a left or top edge of an axis-aligned square counts as outside, on a right or bottom edge as
// inside. Fewer than two vertices: never inside.
bool PointInPolygon(TPointF P, const TPolygon& V);
// True when every point passes PointInPolygon; an empty point list is inside.
bool PolygonInside(const TPolygon& points, const TPolygon& polygon);
// Outline thickness in image pixels: one screen pixel up to natural size, one image pixel when
// magnified. zoom is screen pixels per image pixel.
float MarqueeThickness(float zoom);
// Black dashes on a continuous white line around R, or along the open lasso path.
void DrawSelectRect(QPainter& target, const TRectF& R, float zoom);
void DrawSelectLasso(QPainter& target, const TPolygon& points, float zoom);
