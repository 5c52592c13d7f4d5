// Selection hit tests. The tests that need the history, SelectRect and SelectLasso, are
// members of TYnkManager (History.h); the dashed outlines are render/Marquee.h.
#pragma once

#include "model/YnkTypes.h"

// Non-zero winding test of P against the closed polygon V (ray towards growing x). A point on
// a left or top edge of an axis-aligned square counts as outside, on a right or bottom edge as
// inside. Fewer than two vertices: never inside.
bool PointInPolygon(TPointF P, const TPolygon& V);
// True when every point passes PointInPolygon; an empty point list is inside.
bool PolygonInside(const TPolygon& points, const TPolygon& polygon);
