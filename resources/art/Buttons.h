// The button pictures: toolbar faces in three states (30 x 30) and the popup icons (60 x 60,
// white on transparent: the flat button uses only their alpha) with the check marks.
#pragma once

#include <QStringList>

#include "ArtKit.h"

namespace art {

// The pictures of the kinds (model/KindTable.h), each once: "MTPEN", "MTAR0", ...
QStringList KindPictureNames();

// Toolbar base names with pictures ("MTPEN30", ...), each stored as <N>D, <N>C and <N>H.
QStringList ToolbarBaseNames();

// Popup icon names (60 x 60).
QStringList PopupIconNames();

// Adds "pictures/<N>{D,C,H}.png" for every toolbar base name.
void AddToolbarPictures(TImageSet& AOut);

// Adds "pictures/<NAME>.png" for every popup icon and "FBCHECKEDS" / "FBCHECKEDL".
void AddPopupIcons(TImageSet& AOut);

}  // namespace art
