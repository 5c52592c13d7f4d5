// The keyboard focus of the display, whichever program holds it. An override-redirect window
// is never given the focus by the window manager: the overlay takes it and hands it back.
// Without X11 there is no focus to ask about or set. GUI thread only.
#pragma once

#include <qwindowdefs.h>

#include <functional>

// Focus values that are not windows: no focus, and keys going to the window under the pointer.
inline constexpr WId FocusNone = 0;
inline constexpr WId FocusPointerRoot = 1;

// The window that has the keyboard focus (or FocusNone, FocusPointerRoot); FocusNone without
// X11. The root window is reported as FocusPointerRoot: keys then go to the window under the
// pointer either way.
WId KeyboardFocusGet();

// Gives AWindow (or FocusPointerRoot, FocusNone) the keyboard focus at once, returning to
// the window's parent should it go. False when the server refused: AWindow no longer exists
// or is not viewable, or there is no X11.
bool KeyboardFocusSet(WId AWindow);

// Calls AOnLeave whenever the keyboard focus leaves one of the program's windows (for another
// program's window, the root or none, or another window of the program), as Qt reads the
// server's FocusOut; focus moves made by keyboard grabs do not count. The call comes while
// Qt handles its X events, before its own focus handling (which waits for a FocusIn that may
// follow). An empty function stops it. Nothing happens without X11.
void FocusLeaveWatch(std::function<void()> AOnLeave);
