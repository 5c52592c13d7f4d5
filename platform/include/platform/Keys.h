// System-wide key and mouse-button state, and the key of a key event. Keys use Windows
// virtual-key codes (below 256); the named codes below are the ones this program answers.
// Any other code is never held.
//
// "Held" means held anywhere on the display, whichever program has the focus, including keys
// pressed before the program started. On X11 the state is asked of the server at each call
// (a round trip of well under a millisecond); it is kept in memory only and never logged.
// Without X11 (Qt's offscreen platform) nothing is ever held. Under XWayland the server knows
// only what Wayland passes to X11 programs. GUI thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

class QKeyEvent;

// ---- Virtual-key codes ----
inline constexpr uint16_t KeyBackspace = 8;
inline constexpr uint16_t KeyTab = 9;
inline constexpr uint16_t KeyEnter = 13;  // the main keyboard's
// Either side's key.
inline constexpr uint16_t KeyShift = 16;
inline constexpr uint16_t KeyCtrl = 17;
inline constexpr uint16_t KeyAlt = 18;
inline constexpr uint16_t KeyPause = 19;
inline constexpr uint16_t KeyCapsLock = 20;
inline constexpr uint16_t KeyEscape = 27;
inline constexpr uint16_t KeySpace = 32;
inline constexpr uint16_t KeyPageUp = 33;
inline constexpr uint16_t KeyPageDown = 34;
inline constexpr uint16_t KeyEnd = 35;
inline constexpr uint16_t KeyHome = 36;
inline constexpr uint16_t KeyArrowLeft = 37;
inline constexpr uint16_t KeyArrowUp = 38;
inline constexpr uint16_t KeyArrowRight = 39;
inline constexpr uint16_t KeyArrowDown = 40;
inline constexpr uint16_t KeyPrint = 44;
inline constexpr uint16_t KeyInsert = 45;
inline constexpr uint16_t KeyDelete = 46;
inline constexpr uint16_t KeySuperLeft = 91;
inline constexpr uint16_t KeySuperRight = 92;
inline constexpr uint16_t KeyMenu = 93;
// The numeric keypad's keys count apart from the main keyboard's, whatever Num Lock says.
inline constexpr uint16_t KeyNumMultiply = 106;
inline constexpr uint16_t KeyNumAdd = 107;
inline constexpr uint16_t KeyNumEnter = 108;
inline constexpr uint16_t KeyNumSubtract = 109;
inline constexpr uint16_t KeyNumDecimal = 110;
inline constexpr uint16_t KeyNumDivide = 111;
inline constexpr uint16_t KeyNumLock = 144;
inline constexpr uint16_t KeyScrollLock = 145;
inline constexpr uint16_t KeyShiftLeft = 160;
inline constexpr uint16_t KeyShiftRight = 161;
inline constexpr uint16_t KeyCtrlLeft = 162;
inline constexpr uint16_t KeyCtrlRight = 163;
inline constexpr uint16_t KeyAltLeft = 164;
inline constexpr uint16_t KeyAltRight = 165;  // AltGr where the layout has it
// No key produces this code: a setting that names it watches nothing.
inline constexpr uint16_t KeyNone = 255;

// Digit ADigit (0..9) of the main keyboard: '0'..'9'.
constexpr uint16_t KeyDigit(int ADigit) {
  return static_cast<uint16_t>('0' + ADigit);
}
// Digit ADigit (0..9) of the numeric keypad: 96..105.
constexpr uint16_t KeyNumDigit(int ADigit) {
  return static_cast<uint16_t>(96 + ADigit);
}
// Letter key ALetter ('A'..'Z'): its upper-case character.
constexpr uint16_t KeyLetter(char ALetter) {
  return static_cast<uint16_t>(ALetter);
}
// Function key F<AIndex> (1..24): 112..135.
constexpr uint16_t KeyFunction(int AIndex) {
  return static_cast<uint16_t>(111 + AIndex);
}

// ---- State ----

// Starts answering: builds the table from virtual-key codes to the keys of the current
// keyboard layout and follows layout changes. Call once the application object exists.
void HooksInstall();
// Stops answering: KeyPressed and MouseButtons report nothing held afterwards.
void HooksRemove();

// True while the key is held. KeyShift, KeyCtrl and KeyAlt are held when either side's is.
bool KeyPressed(uint16_t AKey);

// Bit 0 left, bit 1 right, bit 2 middle; 0 when none is held (and before HooksInstall).
uint32_t MouseButtons();

// ---- Key transitions ----
// Presses and releases of a key as the X server sends them to every program (XInput2 raw key
// events on the root window), so a tap shorter than any polling period is still seen. Only
// the keys asked for through KeyTransitions are counted, and only as counts.

struct TKeyTransitions {
  uint32_t Presses = 0;   // since the key was first asked for; wraps
  uint32_t Releases = 0;  // likewise
  bool Down = false;      // after the last transition seen
  friend constexpr bool operator==(const TKeyTransitions&, const TKeyTransitions&) = default;
};

// AKey's transitions, counting from the first call for that key (which answers zeros and the
// held state). Reads the transitions the server has sent so far first. std::nullopt when they
// cannot be seen (no X11, a server without XInput2 2.0, before HooksInstall): callers then
// poll KeyPressed.
std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey);

// ---- The key of an event ----

// A set of virtual-key codes.
using TVirtualKeys = std::bitset<256>;

// The codes of the key a key event reports. From the event's X keycode when there is one and
// the table knows it: exactly the codes KeyPressed answers true for while that key is held (a
// digit typed with Shift, or on a layout whose digits need Shift, is still its digit; Shift_R
// is KeyShift and KeyShiftRight). Otherwise (no X11, or a synthesized event) from the Qt key,
// where Qt::KeypadModifier tells the keypad's digits, operators and Enter from the main
// keyboard's: one code, no side for Shift, Ctrl and Alt. Empty for a key without a code.
TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent);

// The mouse buttons held when a key event happened, in MouseButtons' bits: from the X server's
// pointer state that the event carries; otherwise (no X11, a synthesized event) the buttons Qt
// has seen pressed on the program's windows and not yet released as of this event.
uint32_t KeyEventButtons(const QKeyEvent& AEvent);
