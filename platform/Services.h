// Small services: folders, named resources, opening a URL, the version text.
#pragma once

#include <QImage>
#include <QString>

// $XDG_CONFIG_HOME, or ~/.config when it is unset or empty.
QString ConfigBaseDir();

// A picture compiled into the program, by name (e.g. "YNK3SPLASH"). Raises EYnkError naming
// the resource when there is none of that name or it cannot be decoded.
QImage LoadBitmapResource(const QString& AName);

// Opens a URL in the user's browser; false when nothing could take it.
bool OpenUrl(const QString& AUrl);

// The program's version, from the build (e.g. "1.0.0").
QString VersionText();
