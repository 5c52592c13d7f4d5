// The model's rendering: drawing operations, dashes, layers and their composition, row spans
// and the caches that keep a history's pixels between changes.
#pragma once

#include "model/YnkModel.h"
#include "render/Blend.h"
#include "render/BoundsIndex.h"
#include "render/KindDrawing.h"
#include "render/LayerCache.h"
#include "render/Marquee.h"
#include "render/Render.h"
#include "render/RowSpans.h"
