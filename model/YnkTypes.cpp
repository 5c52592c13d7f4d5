/*
 * Rounds a rectangle outward to whole pixels: 1.2 to 3.1 becomes 1 to 4.
 */
#include "model/YnkTypes.h"

#include <cmath>

TPixelRect TRectF::PixelBounds() const {
  return TPixelRect{static_cast<int>(std::floor(Left)), static_cast<int>(std::floor(Top)),
                    static_cast<int>(std::ceil(Right)), static_cast<int>(std::ceil(Bottom))};
}
