// A global shortcut held by this program alone: a passive grab of one key combination on the
// root window, in every combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock),
// so the combination never reaches another program, whichever has the focus. Presses arrive on
// the platform's own X connection and are handed to the caller on the GUI thread; the key's
// auto-repeat is not a new press. Follows keyboard layout changes by grabbing again.
// GUI thread only.
#pragma once

#include <QString>
#include <functional>

enum class TShortcutGrab {
  Held,         // grabbed: every press calls the callback
  Taken,        // another program holds the combination (in some lock state): nothing grabbed
  Unavailable,  // no X11, or the key is not on the keyboard: nothing grabbed
};

// Grabs AShortcut, a Qt key combination (QKeyCombination::toCombined()), after releasing the
// one held before. AOnPress runs at each press while it is held. 0 only releases.
TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress);

// Releases the shortcut held, if any.
void ShortcutRelease();

// The X keysym name of AShortcut's key without its modifiers ("t", "Escape", "F5", "KP_Add"),
// as desktops' shortcut settings name keys; empty when the key has no keysym.
QString ShortcutKeyName(int AShortcut);
