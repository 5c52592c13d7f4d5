#include "platform/Keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <array>
#include <chrono>
#include <utility>
#include <vector>

#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

// Virtual-key code and the keysyms that stand for it. A keysym found on any level or group
// of a key makes that key count: the layout's shifted and alternative symbols belong to the
// same physical key, as the virtual-key code does.
struct TVkSyms {
  uint16_t Vk;
  std::vector<KeySym> Syms;
};

std::vector<TVkSyms> VkTable() {
  std::vector<TVkSyms> t = {
      {KeyBackspace, {XK_BackSpace}},
      {KeyTab, {XK_Tab, XK_ISO_Left_Tab}},
      {KeyEnter, {XK_Return}},
      {KeyShift, {XK_Shift_L, XK_Shift_R}},
      {KeyCtrl, {XK_Control_L, XK_Control_R}},
      {KeyAlt, {XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift}},
      {KeyPause, {XK_Pause}},
      {KeyCapsLock, {XK_Caps_Lock}},
      {KeyEscape, {XK_Escape}},
      {KeySpace, {XK_space}},
      {KeyPageUp, {XK_Prior}},
      {KeyPageDown, {XK_Next}},
      {KeyEnd, {XK_End}},
      {KeyHome, {XK_Home}},
      {KeyArrowLeft, {XK_Left}},
      {KeyArrowUp, {XK_Up}},
      {KeyArrowRight, {XK_Right}},
      {KeyArrowDown, {XK_Down}},
      {KeyPrint, {XK_Print}},
      {KeyInsert, {XK_Insert}},
      {KeyDelete, {XK_Delete}},
      {KeySuperLeft, {XK_Super_L}},
      {KeySuperRight, {XK_Super_R}},
      {KeyMenu, {XK_Menu}},
      {KeyNumMultiply, {XK_KP_Multiply}},
      {KeyNumAdd, {XK_KP_Add}},
      // The keypad's Enter is recorded apart from the main Enter, under this code.
      {KeyNumEnter, {XK_KP_Enter}},
      {KeyNumSubtract, {XK_KP_Subtract}},
      {KeyNumDecimal, {XK_KP_Decimal}},
      {KeyNumDivide, {XK_KP_Divide}},
      {KeyNumLock, {XK_Num_Lock}},
      {KeyScrollLock, {XK_Scroll_Lock}},
      {KeyShiftLeft, {XK_Shift_L}},
      {KeyShiftRight, {XK_Shift_R}},
      {KeyCtrlLeft, {XK_Control_L}},
      {KeyCtrlRight, {XK_Control_R}},
      {KeyAltLeft, {XK_Alt_L}},
      // AltGr is the right Alt key on layouts that use it.
      {KeyAltRight, {XK_Alt_R, XK_ISO_Level3_Shift}},
  };
  for (int i = 0; i < 10; ++i) {
    t.push_back({KeyDigit(i), {static_cast<KeySym>(XK_0 + i)}});
    t.push_back({KeyNumDigit(i), {static_cast<KeySym>(XK_KP_0 + i)}});
  }
  for (int i = 0; i < 26; ++i)
    t.push_back({KeyLetter(static_cast<char>('A' + i)),
                 {static_cast<KeySym>(XK_a + i), static_cast<KeySym>(XK_A + i)}});
  for (int i = 1; i <= 24; ++i) t.push_back({KeyFunction(i), {static_cast<KeySym>(XK_F1 + i - 1)}});
  return t;
}

// Keys Qt names the same on the keypad and on the main keyboard, by where they are.
struct TQtKeyVk {
  int QtKey;
  uint16_t Main;    // 0: no code
  uint16_t Keypad;  // with Qt::KeypadModifier; 0: no code
};

// With Num Lock off the keypad's digits come as the cursor keys; they stay keypad digits, as
// they do for KeyPressed.
constexpr auto QtKeyTable = std::to_array<TQtKeyVk>({
    {Qt::Key_Backspace, KeyBackspace, 0},
    {Qt::Key_Tab, KeyTab, 0},
    {Qt::Key_Backtab, KeyTab, 0},
    {Qt::Key_Return, KeyEnter, KeyNumEnter},
    {Qt::Key_Enter, KeyNumEnter, KeyNumEnter},
    {Qt::Key_Shift, KeyShift, 0},
    {Qt::Key_Control, KeyCtrl, 0},
    {Qt::Key_Alt, KeyAlt, 0},
    {Qt::Key_AltGr, KeyAltRight, 0},
    {Qt::Key_Pause, KeyPause, 0},
    {Qt::Key_CapsLock, KeyCapsLock, 0},
    {Qt::Key_Escape, KeyEscape, 0},
    {Qt::Key_Space, KeySpace, 0},
    {Qt::Key_PageUp, KeyPageUp, KeyNumDigit(9)},
    {Qt::Key_PageDown, KeyPageDown, KeyNumDigit(3)},
    {Qt::Key_End, KeyEnd, KeyNumDigit(1)},
    {Qt::Key_Home, KeyHome, KeyNumDigit(7)},
    {Qt::Key_Left, KeyArrowLeft, KeyNumDigit(4)},
    {Qt::Key_Up, KeyArrowUp, KeyNumDigit(8)},
    {Qt::Key_Right, KeyArrowRight, KeyNumDigit(6)},
    {Qt::Key_Down, KeyArrowDown, KeyNumDigit(2)},
    {Qt::Key_Clear, 0, KeyNumDigit(5)},
    {Qt::Key_Insert, KeyInsert, KeyNumDigit(0)},
    {Qt::Key_Delete, KeyDelete, KeyNumDecimal},
    {Qt::Key_Print, KeyPrint, 0},
    {Qt::Key_Super_L, KeySuperLeft, 0},
    {Qt::Key_Super_R, KeySuperRight, 0},
    {Qt::Key_Menu, KeyMenu, 0},
    {Qt::Key_Asterisk, 0, KeyNumMultiply},
    {Qt::Key_Plus, 0, KeyNumAdd},
    {Qt::Key_Minus, 0, KeyNumSubtract},
    {Qt::Key_Period, 0, KeyNumDecimal},
    {Qt::Key_Comma, 0, KeyNumDecimal},
    {Qt::Key_Slash, 0, KeyNumDivide},
    {Qt::Key_NumLock, KeyNumLock, 0},
    {Qt::Key_ScrollLock, KeyScrollLock, 0},
});

// The code Qt's key stands for; 0 when none.
uint16_t QtKeyVk(int AQtKey, bool AKeypad) {
  if (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9)
    return AKeypad ? KeyNumDigit(AQtKey - Qt::Key_0) : KeyDigit(AQtKey - Qt::Key_0);
  if (AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z)
    return AKeypad ? 0 : KeyLetter(static_cast<char>('A' + (AQtKey - Qt::Key_A)));
  if (AQtKey >= Qt::Key_F1 && AQtKey <= Qt::Key_F24) return KeyFunction(AQtKey - Qt::Key_F1 + 1);
  for (const TQtKeyVk& e : QtKeyTable)
    if (e.QtKey == AQtKey) return AKeypad ? e.Keypad : e.Main;
  return 0;
}

struct TKeyState {
  bool Installed = false;
  // False until the table was built: HooksInstall may run before Qt has connected.
  bool Built = false;
  // Keycodes (8..255) that produce each virtual-key code.
  std::array<std::vector<uint8_t>, 256> Keycodes;
  int Handler = 0;
  int XkbEventBase = -1;
  // XInput2's major opcode once raw key events are selected on the private Display; -1 when
  // they cannot be.
  int XiOpcode = -1;
  // The keys KeyTransitions was asked about, their counts and whether each was held when
  // counting began; the keys KeyPressedAt follows and their recent transitions; and which
  // keycodes of these keys are down. Nothing else is kept.
  TVirtualKeys Watched;
  std::array<TKeyTransitions, 256> Transitions{};
  TVirtualKeys BeganDown;
  TVirtualKeys Followed;
  TKeyTimeline Timeline;
  std::bitset<256> CodesDown;
  // The server time KeyPressedAt last read the raw key events for: the tool keys of one event
  // are asked one by one, and one read serves them all.
  std::optional<uint32_t> DrainedFor;
};

TKeyState& State() {
  static TKeyState s;
  return s;
}

void KeycodesBuild(Display* ADisplay) {
  TKeyState& s = State();
  s.Built = true;
  for (auto& v : s.Keycodes) v.clear();
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(ADisplay, &minCode, &maxCode);
  if (minCode < 8 || maxCode > 255 || maxCode < minCode) return;
  int perCode = 0;
  KeySym* map =
      XGetKeyboardMapping(ADisplay, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (map == nullptr) return;
  static const std::vector<TVkSyms> table = VkTable();
  for (int code = minCode; code <= maxCode; ++code) {
    const KeySym* syms = map + static_cast<ptrdiff_t>(code - minCode) * perCode;
    for (const TVkSyms& entry : table) {
      for (int i = 0; i < perCode; ++i) {
        bool match = false;
        for (KeySym want : entry.Syms) match = match || syms[i] == want;
        if (match) {
          s.Keycodes[entry.Vk].push_back(static_cast<uint8_t>(code));
          break;
        }
      }
    }
  }
  XFree(map);
}

bool WatchedCode(const TKeyState& AState, uint16_t AVk, int ACode) {
  for (uint8_t code : AState.Keycodes[AVk])
    if (code == ACode) return true;
  return false;
}

bool AnyCodeDown(const TKeyState& AState, uint16_t AVk) {
  for (uint8_t code : AState.Keycodes[AVk])
    if (AState.CodesDown.test(code)) return true;
  return false;
}

// True when ACode is a keycode of one of AKeys.
bool CodeOfKeys(const TKeyState& AState, const TVirtualKeys& AKeys, int ACode) {
  for (size_t vk = 0; vk < AKeys.size(); ++vk)
    if (AKeys.test(vk) && WatchedCode(AState, static_cast<uint16_t>(vk), ACode)) return true;
  return false;
}

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A raw press or release of keycode ACode at server time ATime: counted for the watched keys
// it stands for, kept for the followed ones.
void RawKey(int ACode, bool APress, uint32_t ATime) {
  TKeyState& s = State();
  if (ACode < 8 || ACode > 255 || (s.Watched.none() && s.Followed.none())) return;
  const bool followed = CodeOfKeys(s, s.Followed, ACode);
  if (!followed && !CodeOfKeys(s, s.Watched, ACode)) return;
  const bool wasDown = s.CodesDown.test(static_cast<size_t>(ACode));
  // A press of a key already down is the server's key repeat: not a new press.
  if (APress == wasDown) return;
  s.CodesDown.set(static_cast<size_t>(ACode), APress);
  if (followed) s.Timeline.Add(static_cast<uint8_t>(ACode), APress, ATime, MonotonicMs());
  for (size_t vk = 0; vk < s.Transitions.size(); ++vk) {
    if (!s.Watched.test(vk) || !WatchedCode(s, static_cast<uint16_t>(vk), ACode)) continue;
    TKeyTransitions& t = s.Transitions[vk];
    if (APress)
      ++t.Presses;
    else
      ++t.Releases;
    t.Down = AnyCodeDown(s, static_cast<uint16_t>(vk));
  }
}

// True for the XInput2 events of the private Display (XCheckIfEvent's predicate).
int IsXiEvent(Display*, XEvent* AEvent, XPointer) {
  return AEvent->type == GenericEvent && AEvent->xcookie.extension == State().XiOpcode ? 1 : 0;
}

void OnXiEvent(Display* ADisplay, XEvent& AEvent) {
  XGenericEventCookie& cookie = AEvent.xcookie;
  if (XGetEventData(ADisplay, &cookie) == 0) return;
  if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    RawKey(raw->detail, cookie.evtype == XI_RawKeyPress, static_cast<uint32_t>(raw->time));
  }
  XFreeEventData(ADisplay, &cookie);
}

// Reads the raw key events the server has sent so far, leaving other events queued for the
// socket notifier: a query answers as of now, not as of the last pass of the event loop.
void XiDrain(Display* ADisplay) {
  if (State().XiOpcode < 0) return;
  XEvent ev;
  while (XCheckIfEvent(ADisplay, &ev, IsXiEvent, nullptr) != 0) OnXiEvent(ADisplay, ev);
}

// Selects raw key events on the root window; false when the server lacks XInput2 2.0.
bool XiSelect(Display* ADisplay) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XQueryExtension(ADisplay, "XInputExtension", &opcode, &eventBase, &errorBase) == 0)
    return false;
  // 2.1 delivers raw events during other programs' grabs as well; 2.0 still serves.
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(ADisplay, &major, &minor) != Success || major < 2) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask;
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof(bits);
  mask.mask = bits;
  YnkX11::TErrorTrap trap(ADisplay);
  XISelectEvents(ADisplay, DefaultRootWindow(ADisplay), &mask, 1);
  if (trap.Failed()) return false;
  State().XiOpcode = opcode;
  return true;
}

void OnEvent(XEvent& AEvent) {
  TKeyState& s = State();
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return;
  if (AEvent.type == GenericEvent && AEvent.xcookie.extension == s.XiOpcode) {
    OnXiEvent(d, AEvent);
  } else if (AEvent.type == MappingNotify) {
    XRefreshKeyboardMapping(&AEvent.xmapping);
    if (AEvent.xmapping.request != MappingPointer) KeycodesBuild(d);
  } else if (s.XkbEventBase >= 0 && AEvent.type == s.XkbEventBase) {
    KeycodesBuild(d);
  }
}

// MouseButtons' bits from an X pointer or key state.
uint32_t ButtonsOfState(unsigned int AState) {
  uint32_t buttons = 0;
  if (AState & Button1Mask) buttons |= 1U;
  if (AState & Button3Mask) buttons |= 2U;
  if (AState & Button2Mask) buttons |= 4U;
  return buttons;
}

// Builds the table and follows layout changes; false while there is no X11 connection.
bool Connect() {
  TKeyState& s = State();
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  // Layout changes come as XKB events to an XKB-aware client, as MappingNotify otherwise.
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (s.Handler == 0) {
    if (XkbQueryExtension(d, &opcode, &eventBase, &errorBase, &major, &minor)) {
      s.XkbEventBase = eventBase;
      const unsigned long mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
      XkbSelectEvents(d, XkbUseCoreKbd, mask, mask);
    }
    s.Handler = YnkX11::EventHandlerAdd(OnEvent);
    if (!XiSelect(d)) s.XiOpcode = -1;
  }
  KeycodesBuild(d);
  return true;
}

}  // namespace

void YnkX11::HooksInstall() {
  TKeyState& s = State();
  if (s.Installed) return;
  s.Installed = true;
  s.Built = false;
  for (auto& v : s.Keycodes) v.clear();
  Connect();
}

void YnkX11::HooksRemove() {
  TKeyState& s = State();
  if (!s.Installed) return;
  s.Installed = false;
  if (s.Handler != 0) YnkX11::EventHandlerRemove(s.Handler);
  s.Handler = 0;
  s.Built = false;
  for (auto& v : s.Keycodes) v.clear();
  if (Display* d = YnkX11::OwnDisplay(); d != nullptr && s.XiOpcode >= 0) {
    // Nothing more to count: the server stops sending.
    unsigned char bits[1] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    XFlush(d);
  }
  s.XiOpcode = -1;
  s.Watched.reset();
  s.Transitions.fill({});
  s.BeganDown.reset();
  s.Followed.reset();
  s.Timeline.Clear();
  s.CodesDown.reset();
  s.DrainedFor.reset();
}

bool YnkX11::KeyPressed(uint16_t AKey) {
  TKeyState& s = State();
  if (!s.Installed || AKey > 255) return false;
  if (!s.Built && !Connect()) return false;
  if (s.Keycodes[AKey].empty()) return false;
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  // The server's keyboard state: true for keys held in any program and for keys held since
  // before we started, which an event stream would miss.
  char keys[32] = {};
  XQueryKeymap(d, keys);
  for (uint8_t code : s.Keycodes[AKey])
    if ((static_cast<unsigned char>(keys[code >> 3]) >> (code & 7)) & 1U) return true;
  return false;
}

std::vector<uint8_t> YnkX11::KeyCodes(uint16_t AKey) {
  TKeyState& s = State();
  if (!s.Installed || AKey > 255) return {};
  if (!s.Built && !Connect()) return {};
  return s.Keycodes[AKey];
}

namespace {

// The private Display when raw key events are read from it; nullptr otherwise.
Display* XiDisplay() {
  TKeyState& s = State();
  if (!s.Installed || (!s.Built && !Connect())) return nullptr;
  Display* d = YnkX11::OwnDisplay();
  return d != nullptr && s.XiOpcode >= 0 ? d : nullptr;
}

// Adds ANew to AKeys (the watched or the followed keys), starting from the server's idea of
// which of their keycodes are down; codes already watched or followed for another key keep
// their state, which the events since have kept up.
void KeysBegin(Display* ADisplay, TVirtualKeys& AKeys, const TVirtualKeys& ANew) {
  TKeyState& s = State();
  XiDrain(ADisplay);
  char keys[32] = {};
  XQueryKeymap(ADisplay, keys);
  for (size_t vk = 0; vk < ANew.size(); ++vk) {
    if (!ANew.test(vk)) continue;
    for (uint8_t code : s.Keycodes[vk]) {
      if (CodeOfKeys(s, s.Watched, code) || CodeOfKeys(s, s.Followed, code)) continue;
      s.CodesDown.set(code,
                      ((static_cast<unsigned char>(keys[code >> 3]) >> (code & 7)) & 1U) != 0);
    }
  }
  AKeys |= ANew;
}

TVirtualKeys KeyOnly(uint16_t AKey) {
  TVirtualKeys k;
  k.set(AKey);
  return k;
}

}  // namespace

std::optional<TKeyTransitions> YnkX11::KeyTransitions(uint16_t AKey) {
  if (AKey > 255) return std::nullopt;
  Display* d = XiDisplay();
  if (d == nullptr) return std::nullopt;
  TKeyState& s = State();
  if (!s.Watched.test(AKey)) return KeyTransitionsBegin(AKey);
  XiDrain(d);
  return s.Transitions[AKey];
}

std::optional<TKeyTransitions> YnkX11::KeyTransitionsBegin(uint16_t AKey) {
  if (AKey > 255) return std::nullopt;
  Display* d = XiDisplay();
  if (d == nullptr) return std::nullopt;
  TKeyState& s = State();
  if (!s.Watched.test(AKey)) {
    // Counting starts now, from the server's idea of what is down.
    KeysBegin(d, s.Watched, KeyOnly(AKey));
    s.BeganDown.set(AKey, AnyCodeDown(s, AKey));
    s.Transitions[AKey] = {0, 0, s.BeganDown.test(AKey)};
  }
  return TKeyTransitions{0, 0, s.BeganDown.test(AKey)};
}

bool YnkX11::KeyPressedAt(uint16_t AKey, uint32_t AServerTime) {
  TKeyState& s = State();
  Display* d = AKey <= 255 ? XiDisplay() : nullptr;
  if (d == nullptr || s.Keycodes[AKey].empty()) return KeyPressed(AKey);
  if (!s.Followed.test(AKey)) {
    KeysBegin(d, s.Followed, KeyOnly(AKey));
    return AnyCodeDown(s, AKey);
  }
  if (s.DrainedFor != AServerTime) {
    XiDrain(d);
    s.DrainedFor = AServerTime;
  }
  const int64_t now = MonotonicMs();
  for (uint8_t code : s.Keycodes[AKey]) {
    const std::optional<bool> down =
        s.Timeline.DownAt(code, s.CodesDown.test(code), AServerTime, now);
    if (!down.has_value()) return KeyPressed(AKey);
    if (*down) return true;
  }
  return false;
}

void YnkX11::KeysFollow(const TVirtualKeys& AKeys) {
  Display* d = XiDisplay();
  if (d == nullptr) return;
  TKeyState& s = State();
  const TVirtualKeys fresh = AKeys & ~s.Followed;
  if (fresh.any()) KeysBegin(d, s.Followed, fresh);
}

void TKeyTimeline::Add(uint8_t ACode, bool ADown, uint32_t ATime, int64_t ANowMs) {
  Forget(ANowMs);
  if (FCount == Capacity) DropOldest();
  FEntries[(FFirst + FCount) % Capacity] = {ATime, ANowMs, ACode, ADown};
  ++FCount;
}

std::optional<bool> TKeyTimeline::DownAt(uint8_t ACode, bool ADownNow, uint32_t ATime,
                                         int64_t ANowMs) {
  Forget(ANowMs);
  if (FFloor.has_value() && ServerTimeBefore(ATime, *FFloor)) return std::nullopt;
  // Back from now: each transition after ATime undoes itself.
  bool down = ADownNow;
  for (size_t i = FCount; i-- > 0;) {
    const TEntry& e = FEntries[(FFirst + i) % Capacity];
    if (e.Code != ACode) continue;
    if (!ServerTimeBefore(ATime, e.Time)) break;
    down = !e.Down;
  }
  return down;
}

void TKeyTimeline::Clear() {
  FFirst = 0;
  FCount = 0;
  FFloor.reset();
}

void TKeyTimeline::Forget(int64_t ANowMs) {
  while (FCount > 0 && ANowMs - FEntries[FFirst].Added > KeepMs) DropOldest();
  // Nothing has changed for KeepMs: the state now held all along the time kept.
  if (FCount == 0) FFloor.reset();
}

void TKeyTimeline::DropOldest() {
  FFloor = FEntries[FFirst].Time;
  FFirst = (FFirst + 1) % Capacity;
  --FCount;
}

uint32_t YnkX11::MouseButtons() {
  if (!State().Installed) return 0;
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return 0;
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int winX = 0;
  int winY = 0;
  unsigned int mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  return ButtonsOfState(mask);
}

TVirtualKeys YnkX11::KeyEventKeys(const QKeyEvent& AEvent) {
  TVirtualKeys keys;
  TKeyState& s = State();
  const quint32 keycode = AEvent.nativeScanCode();
  // The X keycode names the physical key, as KeyPressed sees it; Qt's key depends on the
  // layout's level (Shift+1 is Key_Exclam on many layouts).
  if (s.Installed && keycode >= 8 && keycode <= 255 && (s.Built || Connect())) {
    for (size_t vk = 0; vk < s.Keycodes.size(); ++vk)
      for (uint8_t code : s.Keycodes[vk])
        if (code == keycode) keys.set(vk);
    if (keys.any()) return keys;
  }
  return YnkQtKeys::KeyEventKeys(AEvent);
}

uint32_t YnkX11::KeyEventButtons(const QKeyEvent& AEvent) {
  // An event from the X server carries the server's pointer state of its moment.
  if (AEvent.nativeScanCode() != 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
    return ButtonsOfState(AEvent.nativeModifiers());
  return YnkQtKeys::KeyEventButtons(AEvent);
}

TVirtualKeys YnkQtKeys::KeyEventKeys(const QKeyEvent& AEvent) {
  TVirtualKeys keys;
  const uint16_t vk = QtKeyVk(AEvent.key(), AEvent.modifiers().testFlag(Qt::KeypadModifier));
  if (vk != 0) keys.set(vk);
  return keys;
}

uint32_t YnkQtKeys::KeyEventButtons(const QKeyEvent&) {
  // Events reach us in order, so Qt's record of the buttons is the one of this event.
  const Qt::MouseButtons qt = QGuiApplication::mouseButtons();
  uint32_t buttons = 0;
  if (qt & Qt::LeftButton) buttons |= 1U;
  if (qt & Qt::RightButton) buttons |= 2U;
  if (qt & Qt::MiddleButton) buttons |= 4U;
  return buttons;
}
