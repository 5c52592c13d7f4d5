// The brand pictures: the application icon (vector, written as SVG and drawn at every size),
// the splash and the about box background.
#pragma once

#include <QString>

#include "ArtKit.h"

namespace art {

// Adds "pictures/YNK3ICON64.png", "pictures/YNK3SPLASH.png", "pictures/YNK3SKIN.png" and the
// desktop icons "icons/hicolor/<n>x<n>/apps/ynkora-desktop.png" (16 to 256).
void AddBrandPictures(TImageSet& AOut);

// The application icon as an SVG document (256 x 256 view box).
QString AppIconSvg();

// The application icon drawn at ASize pixels square.
QImage AppIcon(int ASize);

}  // namespace art
