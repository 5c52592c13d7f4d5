// Small services: folders, named resources, opening a URL, the version text, and what the
// display offers (a compositor, a Wayland session).
#pragma once

#include <QImage>
#include <QString>

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not an absolute path.
QString ConfigBaseDir();

// A picture compiled into the program, by name (e.g. "YNK3SPLASH"), as ARGB32 premultiplied.
// Raises EYnkError naming the resource when there is none of that name or it cannot be
// decoded.
QImage LoadBitmapResource(const QString& AName);

// Opens a URL in the user's browser; false when the text is not a valid URL or nothing
// could take it.
bool OpenUrl(const QString& AUrl);

// The program's version, from the build (e.g. "1.0.0").
QString VersionText();

// True when a compositing manager runs on the program's X screen (it owns the selection
// _NET_WM_CM_S<screen>). Without one, transparent pixels of the overlay show black. False
// without X11.
bool CompositorRunning();

// True when the program's display is run by a Wayland compositor: the X server is XWayland
// (it offers the XWAYLAND extension, or its outputs are named XWAYLAND…), or Qt runs on its
// Wayland platform. Global keys then work only while an X11 window has the focus, and a
// capture shows only X11 windows.
bool WaylandSession();
