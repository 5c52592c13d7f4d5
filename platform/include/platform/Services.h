// Small services: folders, named resources, opening a URL, the version text, and what the
// display offers (a compositor, a Wayland session; answered by the desktop's implementation,
// platform/Desktop.h).
#pragma once

#include <QImage>
#include <QString>

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not an absolute path.
QString ConfigBaseDir();

// A picture compiled into the program, by name (e.g. "YNK3SPLASH"), as ARGB32 premultiplied.
// Raises EYnkError naming the resource when there is none of that name or it cannot be
// decoded.
QImage LoadBitmapResource(const QString& AName);
// The same picture for a screen of device pixel ratio ARatio: its logical size is the
// picture's at ratio 1, its pixels that times ARatio (rounded) and its devicePixelRatio
// ARatio. The pictures are drawn at 1, 1.5 and 2 (":/<AFolder>/<NAME>@1.5x.png", "@2x"): the
// first at or above ARatio is taken, reduced smoothly when it is above; above 2 the one of 2
// is enlarged. At ARatio 1 (or below, or NaN) the picture as LoadBitmapResource gives it.
// AFolder: "pictures" or "cursors". Raises EYnkError as LoadBitmapResource does.
QImage LoadScaledResource(const QString& AFolder, const QString& AName, qreal ARatio);
QImage LoadBitmapResource(const QString& AName, qreal ARatio);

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
