#include "platform/KeyGrab.h"

#include <QChar>
#include <QKeyCombination>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

struct TGrab {
  int Shortcut = 0;
  std::function<void()> OnPress;
  std::vector<KeyCode> Codes;
  unsigned int Modifiers = 0;          // the combination's own
  unsigned int LockMasks = 0;          // Lock, Num Lock's and Scroll Lock's bits
  std::vector<unsigned int> Variants;  // Modifiers with each combination of the lock bits
  bool Down = false;  // a press seen and its release not yet: further presses are repeats
  int Handler = 0;
  int XkbEventBase = -1;
  bool CloseHooked = false;
};

TGrab& Grab() {
  static TGrab g;
  return g;
}

struct TQtKeySym {
  int QtKey;
  KeySym Main;
  KeySym Keypad;  // with Qt::KeypadModifier; NoSymbol: the main one
};

const TQtKeySym QtKeySyms[] = {
    {Qt::Key_Escape, XK_Escape, NoSymbol},
    {Qt::Key_Tab, XK_Tab, NoSymbol},
    {Qt::Key_Backspace, XK_BackSpace, NoSymbol},
    {Qt::Key_Return, XK_Return, XK_KP_Enter},
    {Qt::Key_Enter, XK_KP_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert, XK_KP_Insert},
    {Qt::Key_Delete, XK_Delete, XK_KP_Delete},
    {Qt::Key_Pause, XK_Pause, NoSymbol},
    {Qt::Key_Print, XK_Print, NoSymbol},
    {Qt::Key_SysReq, XK_Sys_Req, NoSymbol},
    {Qt::Key_Home, XK_Home, XK_KP_Home},
    {Qt::Key_End, XK_End, XK_KP_End},
    {Qt::Key_Left, XK_Left, XK_KP_Left},
    {Qt::Key_Up, XK_Up, XK_KP_Up},
    {Qt::Key_Right, XK_Right, XK_KP_Right},
    {Qt::Key_Down, XK_Down, XK_KP_Down},
    {Qt::Key_PageUp, XK_Prior, XK_KP_Prior},
    {Qt::Key_PageDown, XK_Next, XK_KP_Next},
    {Qt::Key_Menu, XK_Menu, NoSymbol},
    {Qt::Key_ScrollLock, XK_Scroll_Lock, NoSymbol},
    {Qt::Key_VolumeDown, XF86XK_AudioLowerVolume, NoSymbol},
    {Qt::Key_VolumeMute, XF86XK_AudioMute, NoSymbol},
    {Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume, NoSymbol},
    {Qt::Key_MediaPlay, XF86XK_AudioPlay, NoSymbol},
    {Qt::Key_MediaStop, XF86XK_AudioStop, NoSymbol},
    {Qt::Key_MediaPrevious, XF86XK_AudioPrev, NoSymbol},
    {Qt::Key_MediaNext, XF86XK_AudioNext, NoSymbol},
    {Qt::Key_MediaRecord, XF86XK_AudioRecord, NoSymbol},
    {Qt::Key_MediaPause, XF86XK_AudioPause, NoSymbol},
    {Qt::Key_MediaTogglePlayPause, XF86XK_AudioPlay, NoSymbol},
    {Qt::Key_Space, XK_space, XK_KP_Space},
    {Qt::Key_Asterisk, XK_asterisk, XK_KP_Multiply},
    {Qt::Key_Plus, XK_plus, XK_KP_Add},
    {Qt::Key_Minus, XK_minus, XK_KP_Subtract},
    {Qt::Key_Slash, XK_slash, XK_KP_Divide},
    {Qt::Key_Period, XK_period, XK_KP_Decimal},
};

// The keysym of Qt's key; NoSymbol when there is none.
KeySym KeySymOf(Qt::Key AKey, bool AKeypad) {
  const int k = static_cast<int>(AKey);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F35) return XK_F1 + static_cast<KeySym>(k - Qt::Key_F1);
  if (k >= Qt::Key_0 && k <= Qt::Key_9 && AKeypad)
    return XK_KP_0 + static_cast<KeySym>(k - Qt::Key_0);
  for (const TQtKeySym& e : QtKeySyms)
    if (e.QtKey == k) return AKeypad && e.Keypad != NoSymbol ? e.Keypad : e.Main;
  // Printable keys: Qt names them by their upper-case character, X by the unshifted one.
  if (k >= 0x20 && k <= 0xFF) return static_cast<KeySym>(QChar::toLower(static_cast<char32_t>(k)));
  if (k > 0xFF && k <= 0x10FFFF) return 0x01000000UL | static_cast<KeySym>(k);
  return NoSymbol;
}

// Every keycode that gives ASym on its first two levels of the first group.
std::vector<KeyCode> KeycodesOf(Display* ADisplay, KeySym ASym) {
  std::vector<KeyCode> codes;
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(ADisplay, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map =
      XGetKeyboardMapping(ADisplay, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (map == nullptr) return codes;
  for (int code = minCode; code <= maxCode; ++code) {
    const KeySym* syms = map + static_cast<ptrdiff_t>(code - minCode) * perCode;
    for (int i = 0; i < std::min(perCode, 2); ++i)
      if (syms[i] == ASym) {
        codes.push_back(static_cast<KeyCode>(code));
        break;
      }
  }
  XFree(map);
  return codes;
}

// The modifier bit (ShiftMask .. Mod5Mask) that holds a key giving ASym; 0 when none does.
unsigned int ModifierBitOf(Display* ADisplay, XModifierKeymap* AMap, KeySym ASym) {
  for (int mod = 0; mod < 8; ++mod)
    for (int i = 0; i < AMap->max_keypermod; ++i) {
      const KeyCode code = AMap->modifiermap[mod * AMap->max_keypermod + i];
      if (code != 0 && XkbKeycodeToKeysym(ADisplay, code, 0, 0) == ASym) return 1U << mod;
    }
  return 0;
}

void Ungrab(Display* ADisplay) {
  TGrab& g = Grab();
  for (KeyCode code : g.Codes)
    for (unsigned int mods : g.Variants)
      XUngrabKey(ADisplay, code, mods, DefaultRootWindow(ADisplay));
  // Done before any key that follows: another program's key must not be caught by a grab we
  // have already let go of.
  XSync(ADisplay, False);
  g.Codes.clear();
  g.Variants.clear();
  g.Down = false;
}

bool Holds(const std::vector<KeyCode>& ACodes, const std::vector<unsigned int>& AVariants,
           KeyCode ACode, unsigned int AMods) {
  return std::find(ACodes.begin(), ACodes.end(), ACode) != ACodes.end() &&
         std::find(AVariants.begin(), AVariants.end(), AMods) != AVariants.end();
}

// Grabs the shortcut where the keyboard map puts it now. Called again after a map change (a
// layout switch, or keys from another keyboard, which the server announces as a new map), it
// grabs the new places before it lets go of the old ones: a key pressed in between must not
// slip through to the focused program.
TShortcutGrab GrabNow(Display* ADisplay) {
  TGrab& g = Grab();
  const QKeyCombination combination = QKeyCombination::fromCombined(g.Shortcut);
  const Qt::KeyboardModifiers qtMods = combination.keyboardModifiers();
  const KeySym sym = KeySymOf(combination.key(), qtMods.testFlag(Qt::KeypadModifier));
  if (sym == NoSymbol) return TShortcutGrab::Unavailable;
  std::vector<KeyCode> codes = KeycodesOf(ADisplay, sym);
  if (codes.empty()) return TShortcutGrab::Unavailable;

  // Alt and Super sit on whichever ModN bits the keyboard map gives them.
  XModifierKeymap* modmap = XGetModifierMapping(ADisplay);
  if (modmap == nullptr) return TShortcutGrab::Unavailable;
  unsigned int mods = 0;
  if (qtMods.testFlag(Qt::ShiftModifier)) mods |= ShiftMask;
  if (qtMods.testFlag(Qt::ControlModifier)) mods |= ControlMask;
  if (qtMods.testFlag(Qt::AltModifier)) {
    const unsigned int alt = ModifierBitOf(ADisplay, modmap, XK_Alt_L);
    mods |= alt != 0 ? alt : Mod1Mask;
  }
  if (qtMods.testFlag(Qt::MetaModifier)) {
    const unsigned int super = ModifierBitOf(ADisplay, modmap, XK_Super_L);
    mods |= super != 0 ? super : Mod4Mask;
  }
  unsigned int locks = LockMask;
  locks |= ModifierBitOf(ADisplay, modmap, XK_Num_Lock);
  locks |= ModifierBitOf(ADisplay, modmap, XK_Scroll_Lock);
  XFreeModifiermap(modmap);
  locks &= ~mods;

  std::vector<unsigned int> variants;
  // Every subset of the lock bits.
  for (unsigned int sub = locks;; sub = (sub - 1) & locks) {
    variants.push_back(mods | sub);
    if (sub == 0) break;
  }
  {
    YnkX11::TErrorTrap trap(ADisplay);
    for (KeyCode code : codes)
      for (unsigned int v : variants)
        if (!Holds(g.Codes, g.Variants, code, v))
          XGrabKey(ADisplay, code, v, DefaultRootWindow(ADisplay), False, GrabModeAsync,
                   GrabModeAsync);
    if (trap.Failed()) {
      // BadAccess: another client holds one of them. Ours go again, old and new, so no half
      // grab remains (ungrabbing what another client holds does nothing to its grab).
      for (KeyCode code : codes)
        for (unsigned int v : variants)
          if (!Holds(g.Codes, g.Variants, code, v))
            XUngrabKey(ADisplay, code, v, DefaultRootWindow(ADisplay));
      Ungrab(ADisplay);
      return TShortcutGrab::Taken;
    }
  }
  bool released = false;
  for (KeyCode code : g.Codes)
    for (unsigned int v : g.Variants)
      if (!Holds(codes, variants, code, v)) {
        XUngrabKey(ADisplay, code, v, DefaultRootWindow(ADisplay));
        released = true;
      }
  if (released) XSync(ADisplay, False);
  g.Codes = std::move(codes);
  g.Variants = std::move(variants);
  g.Modifiers = mods;
  g.LockMasks = locks;
  return TShortcutGrab::Held;
}

// A new keyboard map: the layout changed, or another keyboard (another device, or XTest) typed
// and brought its own.
bool KeyboardMapChanged(const XEvent& AEvent, int AXkbEventBase) {
  if (AXkbEventBase < 0 || AEvent.type != AXkbEventBase) return false;
  XkbEvent xkb;
  static_assert(sizeof(xkb) >= sizeof(AEvent));
  std::memcpy(&xkb, &AEvent, sizeof(AEvent));
  return xkb.any.xkb_type == XkbNewKeyboardNotify || xkb.any.xkb_type == XkbMapNotify;
}

void OnEvent(XEvent& AEvent) {
  TGrab& g = Grab();
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr || g.Shortcut == 0) return;
  if (AEvent.type == KeyPress || AEvent.type == KeyRelease) {
    const XKeyEvent& key = AEvent.xkey;
    bool ours = false;
    for (KeyCode code : g.Codes) ours = ours || key.keycode == code;
    if (!ours) return;
    if (AEvent.type == KeyRelease) {
      g.Down = false;
      return;
    }
    const unsigned int relevant =
        ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask | LockMask;
    if ((key.state & relevant & ~g.LockMasks) != g.Modifiers || g.Down) return;
    g.Down = true;
    // The callback may grab another shortcut: call a copy.
    const std::function<void()> onPress = g.OnPress;
    if (onPress) onPress();
  } else if (AEvent.type == MappingNotify || KeyboardMapChanged(AEvent, g.XkbEventBase)) {
    if (AEvent.type == MappingNotify) XRefreshKeyboardMapping(&AEvent.xmapping);
    // The key or the modifiers may sit elsewhere now; a key the map no longer has is let go.
    if (GrabNow(d) == TShortcutGrab::Unavailable) Ungrab(d);
  }
}

}  // namespace

TShortcutGrab YnkX11::ShortcutGrab(int AShortcut, std::function<void()> AOnPress) {
  ShortcutRelease();
  TGrab& g = Grab();
  if (AShortcut == 0) return TShortcutGrab::Unavailable;
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return TShortcutGrab::Unavailable;
  if (!g.CloseHooked) {
    g.CloseHooked = true;
    YnkX11::CloseHandlerAdd([] {
      TGrab& closing = Grab();
      closing = TGrab{};
      // The connection's close ends its grabs; only the bookkeeping goes.
      closing.CloseHooked = false;
    });
  }
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (XkbQueryExtension(d, &opcode, &eventBase, &errorBase, &major, &minor)) {
    g.XkbEventBase = eventBase;
    // A held key repeats as presses alone, without a release between them.
    XkbSetDetectableAutoRepeat(d, True, nullptr);
  }
  g.Shortcut = AShortcut;
  g.OnPress = std::move(AOnPress);
  const TShortcutGrab result = GrabNow(d);
  if (result != TShortcutGrab::Held) {
    g.Shortcut = 0;
    g.OnPress = nullptr;
    return result;
  }
  if (g.Handler == 0) g.Handler = YnkX11::EventHandlerAdd(OnEvent);
  return result;
}

void YnkX11::ShortcutRelease() {
  TGrab& g = Grab();
  if (g.Handler != 0) YnkX11::EventHandlerRemove(g.Handler);
  g.Handler = 0;
  if (Display* d = YnkX11::OwnDisplay(); d != nullptr && !g.Codes.empty()) Ungrab(d);
  g.Shortcut = 0;
  g.OnPress = nullptr;
}

QString ShortcutKeyName(int AShortcut) {
  const QKeyCombination combination = QKeyCombination::fromCombined(AShortcut);
  const KeySym sym =
      KeySymOf(combination.key(), combination.keyboardModifiers().testFlag(Qt::KeypadModifier));
  if (sym == NoSymbol) return {};
  const char* name = XKeysymToString(sym);
  return name == nullptr ? QString() : QString::fromLatin1(name);
}
