// Contact sheets for reviewing the pictures by eye: every picture at its size and enlarged,
// over light and dark backgrounds, the popup icons as the flat button shows them, the pen
// cursors tinted as the surface tints them.
#pragma once

#include <QString>

#include "ArtKit.h"

namespace art {

// Writes the sheets as PNG files into AFolder; false when one cannot be written.
bool WriteContactSheets(const TImageSet& AImages, const QString& AFolder);

}  // namespace art
