// The cursor pictures: 32 x 32 with alpha, hot spots from CursorSpots.h. White cursors have a
// dark rim and the black ones a light rim, both with a soft shadow, so they read over any
// background.
#pragma once

#include "ArtKit.h"

namespace art {

// Adds "cursors/<NAME>.png" for every entry of CursorSpots.
void AddCursors(TImageSet& AOut);

}  // namespace art
