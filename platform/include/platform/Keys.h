// System-wide key and mouse-button state, and the key of a key event. Keys use Windows
// virtual-key codes (below 256); the named codes below are the ones this program answers.
// Any other code is never held.
//
// "Held" means held anywhere on the display, whichever program has the focus, including keys
// pressed before the program started. On X11 the state is asked of the server at each call
// (a round trip of well under a millisecond). What is kept of it (the counts of the keys
// counted, the last seconds of the keys followed) stays in memory and is never logged.
// Without X11 (Qt's offscreen platform) nothing is ever held. Under XWayland the server knows
// only what Wayland passes to X11 programs. GUI thread only.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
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

// A set of virtual-key codes.
using TVirtualKeys = std::bitset<256>;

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
// the keys asked for through KeyTransitions or KeyTransitionsBegin are counted, and only as
// counts.

struct TKeyTransitions {
  uint32_t Presses = 0;   // since counting began; wraps
  uint32_t Releases = 0;  // likewise
  bool Down = false;      // after the last transition seen
  friend constexpr bool operator==(const TKeyTransitions&, const TKeyTransitions&) = default;
};

// AKey's transitions, counting from the first call for that key (which answers zeros and the
// held state) unless KeyTransitionsBegin began earlier. Reads the transitions the server has sent
// so far first. std::nullopt when they cannot be seen (no X11, a server without XInput2 2.0, before
// HooksInstall): callers then poll KeyPressed.
std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey);

// Counting of AKey's transitions begins now unless it has begun (the first KeyTransitions call
// begins it too). Returns the state it began from: no presses nor releases, and whether AKey
// was held then. std::nullopt as for KeyTransitions. A program calls it early for a key whose
// taps count from its start.
std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey);

// ---- Keys held at a moment ----
// Which keys were held when an input event happened, for an event handled late. Only the keys
// asked about are followed, by their transitions of the last seconds, in memory only.

// X server times are milliseconds in 32 bits and wrap every 49.7 days: A is before B when B
// lies less than half that span after A.
constexpr bool ServerTimeBefore(uint32_t A, uint32_t B) {
  return static_cast<int32_t>(A - B) < 0;
}

// True when AKey was held at AServerTime, the X server time of an event the server sent (Qt's
// input events carry it as their timestamp on xcb). Answered from the XInput2 raw key events
// of the followed keys; KeyPressed's answer, as of now, for a time before what is kept, for a
// key asked about the first time (it is followed from then on), and without XInput2.
bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime);

// Follows AKeys from now on for KeyPressedAt. Nothing before HooksInstall; HooksRemove ends it.
void KeysFollow(const TVirtualKeys& AKeys);

// Recent transitions of X keycodes by server time: a code's state at a moment follows from its
// state now and the transitions after that moment. What KeyPressedAt answers from; public for
// its tests. Bounded: Capacity transitions, each forgotten KeepMs after it was added, by the
// caller's monotonic clock (so no time kept is compared with one from weeks later, across the
// wrap).
class TKeyTimeline {
 public:
  static constexpr size_t Capacity = 64;
  static constexpr int64_t KeepMs = 2000;

  // ACode went down (ADown) or up at ATime; ANowMs is the caller's monotonic clock in ms. The
  // caller passes real transitions only: a code's entries alternate between down and up.
  void Add(uint8_t ACode, bool ADown, uint32_t ATime, int64_t ANowMs);
  // Whether ACode was down at ATime, given that it is down now (ADownNow). A transition at
  // ATime itself counts as made. std::nullopt when a transition after ATime may have been
  // forgotten.
  std::optional<bool> DownAt(uint8_t ACode, bool ADownNow, uint32_t ATime, int64_t ANowMs);
  void Clear();

 private:
  struct TEntry {
    uint32_t Time = 0;
    int64_t Added = 0;
    uint8_t Code = 0;
    bool Down = false;
  };
  void Forget(int64_t ANowMs);
  void DropOldest();
  std::array<TEntry, Capacity> FEntries{};
  size_t FFirst = 0;
  size_t FCount = 0;
  // Times before this are not answered: a transition after them is forgotten. None while
  // nothing is forgotten, or once everything is (the state then held all along).
  std::optional<uint32_t> FFloor;
};

// ---- The key of an event ----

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
