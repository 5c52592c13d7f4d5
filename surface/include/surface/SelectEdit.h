// Geometry of selection editing, apart from the widget: which handle of a selection lies under
// a point, and the transform a drag of that handle gives.
//
// A selection is edited through ten regions around its frame. With (L, T, R, B) the frame in
// control space, they are tested in this order, each including its edges, the first match
// winning: the inside (move), the four 5-pixel corner squares just outside (corners before
// edges), the four 5-pixel edge bands, then the band out to 15 pixels (rotate). The sizes are
// control pixels, so the handles keep their size at every zoom.
#pragma once

#include "model/YnkTypes.h"

// Width of the scaling handles and outer limit of the rotation band, in control pixels.
inline constexpr float EditHandleSize = 5.0f;
inline constexpr float EditRotateMargin = 15.0f;

// The handle of the frame AFrame (control space, Left <= Right, Top <= Bottom) under (X, Y),
// or YnkEditNone outside all ten regions.
TYnkType EditHandleAt(const TRectF& AFrame, float X, float Y);

// The transform of dragging handle AEdit of the selection S (image space) from the press
// point P0 to the current point P1 (image space):
// - YnkEditMove: translation by P1 - P0;
// - corners and edges: scaling about the opposite corner or edge, which stays fixed; the
//   factors are not limited, so dragging past the opposite side mirrors the selection, and
//   corners scale both axes independently;
// - YnkEditRotate: rotation about the centre of S by the angle between P0 and P1 as seen from
//   the centre (only the two points count, so a full turn gives the identity);
// - any other kind (YnkEditNone, the Z kinds): the identity.
// Equal points give the identity. An axis along which S has no extent (width or height 0 or
// less) is not scaled, instead of dividing by zero.
TAr3x3 EditTrans(TYnkType AEdit, const TRectF& S, TPointF P0, TPointF P1);
