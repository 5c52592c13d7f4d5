#include "platform/Focus.h"

#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>

WId YnkX11::KeyboardFocusGet() {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return FocusNone;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return static_cast<WId>(focus);
}

bool YnkX11::KeyboardFocusSet(WId AWindow) {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  // A window may be gone by the time it gets the focus back: BadWindow, or BadMatch when it
  // is unmapped; the trap keeps either from ending the program.
  YnkX11::TErrorTrap trap(d);
  // CurrentTime: the key that asked for the change came to another program, so no event time
  // of ours would be late enough for the server to accept.
  XSetInputFocus(d, static_cast<Window>(AWindow), RevertToParent, CurrentTime);
  return !trap.Failed();
}
