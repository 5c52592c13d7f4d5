// The whole drawing model: vocabulary, kinds, transforms, history and hit tests. Turning it
// into pixels is render/YnkRender.h.
#pragma once

#include "model/History.h"
#include "model/HitTest.h"
#include "model/KindTraits.h"
#include "model/Shapes.h"
#include "model/Transforms.h"
#include "model/YnkTypes.h"
