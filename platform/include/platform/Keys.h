// System-wide key and mouse-button state. Keys use Windows virtual-key codes (below 256):
// letters 'A'..'Z', digits '0'..'9' of the main keyboard, 16/17/18 generic Shift/Ctrl/Alt,
// 160..165 per side (left, right), 27 Escape, 32 Space, 112..135 F1..F24, 13 main Enter,
// 108 keypad Enter, 96..105 keypad digits, 107 keypad +, 109 keypad -, 106 keypad *,
// 110 keypad decimal, 111 keypad /; also 8 Backspace, 9 Tab, 19 Pause, 20 Caps Lock,
// 33..40 Page Up, Page Down, End, Home, arrows, 44 Print, 45 Insert, 46 Delete,
// 91/92 Super left/right, 93 Menu, 144 Num Lock, 145 Scroll Lock. Other codes are never held.
//
// "Held" means held anywhere on the display, whichever program has the focus, including keys
// pressed before the program started. On X11 the state is asked of the server at each call
// (a round trip of well under a millisecond); it is kept in memory only and never logged.
// Without X11 (Qt's offscreen platform) nothing is ever held. Under XWayland the server knows
// only what Wayland passes to X11 programs. GUI thread only.
#pragma once

#include <cstdint>

// Starts answering: builds the table from virtual-key codes to the keys of the current
// keyboard layout and follows layout changes. Call once the application object exists.
void HooksInstall();
// Stops answering: KeyPressed and MouseButtons report nothing held afterwards.
void HooksRemove();

// True while the key is held. 16, 17 and 18 are held when either side's key is.
bool KeyPressed(uint16_t AKey);

// Bit 0 left, bit 1 right, bit 2 middle; 0 when none is held (and before HooksInstall).
uint32_t MouseButtons();
