// The keyboard focus of the display, whichever program holds it. An override-redirect window
// is never given the focus by the window manager: the overlay takes it and hands it back.
// Without X11 there is no focus to ask about or set. GUI thread only.
#pragma once

#include <qwindowdefs.h>

// Focus values that are not windows: no focus, and keys going to the window under the pointer.
inline constexpr WId FocusNone = 0;
inline constexpr WId FocusPointerRoot = 1;

// The window that has the keyboard focus (or FocusNone, FocusPointerRoot); FocusNone without
// X11.
WId KeyboardFocusGet();

// Gives AWindow (or FocusPointerRoot, FocusNone) the keyboard focus at once, returning to
// the window's parent should it go. False when the server refused: AWindow no longer exists
// or is not viewable, or there is no X11.
bool KeyboardFocusSet(WId AWindow);
