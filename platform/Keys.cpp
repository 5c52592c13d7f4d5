#include "platform/Keys.h"

#include <array>
#include <utility>
#include <vector>

#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Virtual-key code and the keysyms that stand for it. A keysym found on any level or group
// of a key makes that key count: the layout's shifted and alternative symbols belong to the
// same physical key, as the virtual-key code does.
struct TVkSyms {
  uint8_t Vk;
  std::vector<KeySym> Syms;
};

std::vector<TVkSyms> VkTable() {
  std::vector<TVkSyms> t = {
      {8, {XK_BackSpace}},
      {9, {XK_Tab, XK_ISO_Left_Tab}},
      {13, {XK_Return}},
      {16, {XK_Shift_L, XK_Shift_R}},
      {17, {XK_Control_L, XK_Control_R}},
      {18, {XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift}},
      {19, {XK_Pause}},
      {20, {XK_Caps_Lock}},
      {27, {XK_Escape}},
      {32, {XK_space}},
      {33, {XK_Prior}},
      {34, {XK_Next}},
      {35, {XK_End}},
      {36, {XK_Home}},
      {37, {XK_Left}},
      {38, {XK_Up}},
      {39, {XK_Right}},
      {40, {XK_Down}},
      {44, {XK_Print}},
      {45, {XK_Insert}},
      {46, {XK_Delete}},
      {91, {XK_Super_L}},
      {92, {XK_Super_R}},
      {93, {XK_Menu}},
      {106, {XK_KP_Multiply}},
      {107, {XK_KP_Add}},
      // The keypad's Enter is recorded apart from the main Enter, under this code.
      {108, {XK_KP_Enter}},
      {109, {XK_KP_Subtract}},
      {110, {XK_KP_Decimal}},
      {111, {XK_KP_Divide}},
      {144, {XK_Num_Lock}},
      {145, {XK_Scroll_Lock}},
      {160, {XK_Shift_L}},
      {161, {XK_Shift_R}},
      {162, {XK_Control_L}},
      {163, {XK_Control_R}},
      {164, {XK_Alt_L}},
      // AltGr is the right Alt key on layouts that use it.
      {165, {XK_Alt_R, XK_ISO_Level3_Shift}},
  };
  for (int i = 0; i < 10; ++i) {
    t.push_back({static_cast<uint8_t>('0' + i), {static_cast<KeySym>(XK_0 + i)}});
    t.push_back({static_cast<uint8_t>(96 + i), {static_cast<KeySym>(XK_KP_0 + i)}});
  }
  for (int i = 0; i < 26; ++i)
    t.push_back({static_cast<uint8_t>('A' + i),
                 {static_cast<KeySym>(XK_a + i), static_cast<KeySym>(XK_A + i)}});
  for (int i = 0; i < 24; ++i)
    t.push_back({static_cast<uint8_t>(112 + i), {static_cast<KeySym>(XK_F1 + i)}});
  return t;
}

struct TKeyState {
  bool Installed = false;
  // False until the table was built: HooksInstall may run before Qt has connected.
  bool Built = false;
  // Keycodes (8..255) that produce each virtual-key code.
  std::array<std::vector<uint8_t>, 256> Keycodes;
  int Handler = 0;
  int XkbEventBase = -1;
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

void OnEvent(XEvent& AEvent) {
  TKeyState& s = State();
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return;
  if (AEvent.type == MappingNotify) {
    XRefreshKeyboardMapping(&AEvent.xmapping);
    if (AEvent.xmapping.request != MappingPointer) KeycodesBuild(d);
  } else if (s.XkbEventBase >= 0 && AEvent.type == s.XkbEventBase) {
    KeycodesBuild(d);
  }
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
  }
  KeycodesBuild(d);
  return true;
}

}  // namespace

void HooksInstall() {
  TKeyState& s = State();
  if (s.Installed) return;
  s.Installed = true;
  s.Built = false;
  for (auto& v : s.Keycodes) v.clear();
  Connect();
}

void HooksRemove() {
  TKeyState& s = State();
  if (!s.Installed) return;
  s.Installed = false;
  if (s.Handler != 0) YnkX11::EventHandlerRemove(s.Handler);
  s.Handler = 0;
  s.Built = false;
  for (auto& v : s.Keycodes) v.clear();
}

bool KeyPressed(uint16_t AKey) {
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

uint32_t MouseButtons() {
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
  uint32_t buttons = 0;
  if (mask & Button1Mask) buttons |= 1U;
  if (mask & Button3Mask) buttons |= 2U;
  if (mask & Button2Mask) buttons |= 4U;
  return buttons;
}
