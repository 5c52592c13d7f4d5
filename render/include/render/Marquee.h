// The dashed outlines that show a selection: two passes, so that they show on any background.
#pragma once

#include <QPainter>

#include "model/YnkTypes.h"

// Outline thickness in image pixels: one screen pixel up to natural size, one image pixel when
// magnified. zoom is screen pixels per image pixel.
float MarqueeThickness(float zoom);
// Black dashes on a continuous white line around R, or along the open lasso path.
void DrawSelectRect(QPainter& target, const TRectF& R, float zoom);
void DrawSelectLasso(QPainter& target, const TPolygon& points, float zoom);
