// The whole drawing model: vocabulary, transforms, history, rendering and hit tests.
#pragma once

#include "model/BoundsIndex.h"
#include "model/History.h"
#include "model/HitTest.h"
#include "model/KindTraits.h"
#include "model/LayerCache.h"
#include "model/Render.h"
#include "model/Shapes.h"
#include "model/Transforms.h"
#include "model/YnkTypes.h"
