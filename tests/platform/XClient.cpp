/*
 * Acts on the X server over a connection of its own: it opens windows, injects keys, buttons and
 * motion through XTest, and reads back focus, pixels, shapes and the keymap. Calls that send input
 * or change windows end in XSync, so the server has handled them by the time they return. Keys and
 * buttons that go down are kept in sets until released, and the destructor lets go of the rest.
 * Pump sorts queued presses into per-window logs, while ServerTime takes only its own property
 * event from that queue. Check Ok first, because later calls use the display unchecked.
 */
#include "XClient.h"

#include <cstdio>

#include "support/Wait.h"

// X11 last: its macros break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

TXClient::TXClient() {
  FDisplay = XOpenDisplay(nullptr);
  // FXTest stays false here too, and the destructor returns early because there is no connection
  // to clean up.
  if (FDisplay == nullptr) return;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  FXTest = XTestQueryExtension(FDisplay, &eventBase, &errorBase, &major, &minor);
}

TXClient::~TXClient() {
  if (FDisplay == nullptr) return;
  for (unsigned char code : FKeysDown) XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
  for (int b : FButtonsDown)
    XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(b), False, CurrentTime);
  // WindowDestroy removes its id from FWindows, so no window is destroyed twice; a second request
  // would raise BadWindow.
  for (unsigned long w : FWindows) XDestroyWindow(FDisplay, w);
  if (FClockWindow != 0) XDestroyWindow(FDisplay, FClockWindow);
  XSync(FDisplay, False);
  XCloseDisplay(FDisplay);
}

uint32_t TXClient::ServerTime() {
  // Made on first use and kept for later readings. An InputOnly window needs depth 0 and can carry
  // properties without being mapped.
  if (FClockWindow == 0) {
    XSetWindowAttributes attr{};
    attr.event_mask = PropertyChangeMask;
    FClockWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, CWEventMask, &attr);
  }
  // Appending nothing changes nothing but still reports the change, with the server's time.
  XChangeProperty(FDisplay, FClockWindow, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent ev;
  // XIfEvent sends the pending request, then blocks until a match arrives. Events that do not
  // match stay queued in order, so key and button presses are still there for Pump.
  XIfEvent(
      FDisplay, &ev,
      [](::Display*, XEvent* AEvent, XPointer AWindow) -> int {
        return AEvent->type == PropertyNotify &&
               AEvent->xproperty.window == *reinterpret_cast<Window*>(AWindow);
      },
      reinterpret_cast<XPointer>(&FClockWindow));
  return static_cast<uint32_t>(ev.xproperty.time);
}

uint32_t TXClient::ServerTimePassed() {
  const uint32_t t = ServerTime();
  // Each round makes a new property change and so gets a new stamp. If t is 5000, the wait ends at
  // a stamp such as 5001. Testing for "different" rather than "greater" also works when the 32-bit
  // clock wraps from 4294967295 to 0.
  ynktest::WaitUntil([&] { return ServerTime() != t; });
  return t;
}

unsigned long TXClient::WindowCreate(const QRect& ARect, QColor AColor, bool AOverrideRedirect,
                                     bool AButtonEvents) {
  const int screen = DefaultScreen(FDisplay);
  XColor c;
  // X colour channels have 16 bits. Multiplying by 257 repeats the byte, so 255 becomes 65535 and
  // 128 becomes 32896 (0x8080), covering the full range.
  c.red = static_cast<unsigned short>(AColor.red() * 257);
  c.green = static_cast<unsigned short>(AColor.green() * 257);
  c.blue = static_cast<unsigned short>(AColor.blue() * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  XAllocColor(FDisplay, DefaultColormap(FDisplay, screen), &c);
  XSetWindowAttributes attr{};
  attr.background_pixel = c.pixel;
  attr.override_redirect = AOverrideRedirect ? True : False;
  // Key presses are logged always, as a terminal would show them.
  attr.event_mask = (AButtonEvents ? ButtonPressMask : NoEventMask) | KeyPressMask;
  const Window w =
      XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), ARect.x(), ARect.y(),
                    static_cast<unsigned>(ARect.width()), static_cast<unsigned>(ARect.height()), 0,
                    CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWOverrideRedirect | CWEventMask, &attr);
  if (!AOverrideRedirect) {
    // Ask the window manager to keep the requested place.
    XSizeHints hints{};
    // The US flags mark place and size as chosen by the user, which window managers commonly
    // respect more than a program's own wish.
    hints.flags = USPosition | USSize;
    hints.x = ARect.x();
    hints.y = ARect.y();
    hints.width = ARect.width();
    hints.height = ARect.height();
    XSetWMNormalHints(FDisplay, w, &hints);
    XStoreName(FDisplay, w, "other program");
  }
  // For a managed window this is only a request to the window manager, so it may not be on screen
  // yet when this method returns; WindowWaitMapped covers that gap.
  XMapRaised(FDisplay, w);
  XSync(FDisplay, False);
  FWindows.insert(w);
  return w;
}

void TXClient::WindowDestroy(unsigned long AWindow) {
  XDestroyWindow(FDisplay, AWindow);
  XSync(FDisplay, False);
  FWindows.erase(AWindow);
}

void TXClient::WindowRaise(unsigned long AWindow) {
  XRaiseWindow(FDisplay, AWindow);
  XSync(FDisplay, False);
}

bool TXClient::WindowWaitMapped(unsigned long AWindow) {
  return ynktest::WaitUntil([&] {
    XWindowAttributes a;
    // IsViewable also requires every ancestor to be mapped, so a window placed inside a window
    // manager's frame counts only once the frame is mapped.
    return XGetWindowAttributes(FDisplay, AWindow, &a) && a.map_state == IsViewable;
  });
}

bool TXClient::FocusSet(unsigned long AWindow) {
  // Focusing a window that is not viewable raises BadMatch, so the wait has to come first.
  if (!WindowWaitMapped(AWindow)) return false;
  Window focus = 0;
  const bool ok = ynktest::WaitUntil([&] {
    // Asked again in each round, since a window manager may move the focus elsewhere between the
    // request and the check.
    XSetInputFocus(FDisplay, AWindow, RevertToParent, CurrentTime);
    XSync(FDisplay, False);
    int revert = 0;
    XGetInputFocus(FDisplay, &focus, &revert);
    return focus == AWindow;
  });
  if (!ok) {
    XWindowAttributes a;
    XGetWindowAttributes(FDisplay, AWindow, &a);
    fprintf(stderr, "focus is 0x%lx, wanted 0x%lx (map state %d)\n", focus, AWindow, a.map_state);
  }
  return ok;
}

void TXClient::Pump() {
  // Handles what has arrived and never blocks. Events of other types are dropped here.
  while (XPending(FDisplay) > 0) {
    XEvent ev;
    XNextEvent(FDisplay, &ev);
    if (ev.type == ButtonPress) ++FPresses[ev.xbutton.window];
    if (ev.type == KeyPress) {
      // Index 0 is the key's unshifted symbol, so Shift with the A key is logged as "a".
      const KeySym sym = XLookupKeysym(&ev.xkey, 0);
      const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr;
      FKeys[ev.xkey.window].push_back(name != nullptr ? QString::fromLatin1(name)
                                                      : QStringLiteral("?"));
    }
  }
}

std::vector<QString> TXClient::KeysReceived(unsigned long AWindow) {
  // The sync brings in events for input the server has already handled, so Pump sees them. The log
  // is never cleared; callers get a copy of everything so far.
  XSync(FDisplay, False);
  Pump();
  return FKeys[AWindow];
}

bool TXClient::GrabKey(const char* AKeysym, unsigned int AModifiers) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return false;
  // X matches the modifiers exactly, so a lock modifier that is also on stops the grab from
  // firing. With owner events False, presses are reported on the root window and KeysReceived
  // lists them under the root's id.
  XGrabKey(FDisplay, code, AModifiers, DefaultRootWindow(FDisplay), False, GrabModeAsync,
           GrabModeAsync);
  XSync(FDisplay, False);
  return true;
}

void TXClient::UngrabKey(const char* AKeysym, unsigned int AModifiers) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return;
  XUngrabKey(FDisplay, code, AModifiers, DefaultRootWindow(FDisplay));
  XSync(FDisplay, False);
}

int TXClient::ButtonPresses(unsigned long AWindow) {
  Pump();
  return FPresses[AWindow];
}

void TXClient::KeyDown(const char* AKeysym) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return;
  XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
  XSync(FDisplay, False);
  FKeysDown.insert(code);
}

void TXClient::KeyUp(const char* AKeysym) {
  // The keycode is looked up afresh, so the layout must not change between KeyDown and KeyUp.
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  if (code == 0) return;
  XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
  XSync(FDisplay, False);
  FKeysDown.erase(code);
}

bool TXClient::KeyHeldOnServer(const char* AKeysym) {
  const KeyCode code = XKeysymToKeycode(FDisplay, XStringToKeysym(AKeysym));
  char keys[32] = {};
  XQueryKeymap(FDisplay, keys);
  // The keymap holds one bit per keycode, 256 in 32 bytes: keycode 38 is bit 6 of byte 4. Code 0
  // means the keysym is on no key and gives false.
  return code != 0 && ((static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1) != 0;
}

void TXClient::ButtonDown(int AButton) {
  XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(AButton), True, CurrentTime);
  XSync(FDisplay, False);
  FButtonsDown.insert(AButton);
}

void TXClient::ButtonUp(int AButton) {
  XTestFakeButtonEvent(FDisplay, static_cast<unsigned>(AButton), False, CurrentTime);
  XSync(FDisplay, False);
  FButtonsDown.erase(AButton);
}

void TXClient::PointerMove(int AX, int AY) {
  // Screen -1 means the one the pointer is on now.
  XTestFakeMotionEvent(FDisplay, -1, AX, AY, CurrentTime);
  XSync(FDisplay, False);
}

void TXClient::Click(int AX, int AY) {
  PointerMove(AX, AY);
  ButtonDown(1);
  ButtonUp(1);
}

QRegion TXClient::InputShape(unsigned long AWindow) {
  int count = 0;
  int ordering = 0;
  XRectangle* rects = XShapeGetRectangles(FDisplay, AWindow, ShapeInput, &count, &ordering);
  QRegion shape;
  for (int i = 0; i < count; ++i)
    shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
  if (rects != nullptr) XFree(rects);
  return shape;
}

QRgb TXClient::ScreenPixel(int AX, int AY) {
  // Reading from the root window includes the windows shown above it, so this is what is visible
  // at that point.
  XImage* img = XGetImage(FDisplay, DefaultRootWindow(FDisplay), AX, AY, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0;
  const unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  // Takes the low 24 bits as RGB, so pixel 0x336699 becomes 0xff336699. The opaque alpha keeps
  // black (0xff000000) apart from the 0 returned on failure.
  return 0xff000000U | static_cast<QRgb>(p & 0xffffffU);
}

int TXClient::KeycodeAssign(const char* AKeysym) {
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(FDisplay, &minCode, &maxCode);
  int per = 0;
  KeySym* map =
      XGetKeyboardMapping(FDisplay, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &per);
  int found = 0;
  // Searches from the highest keycode down for a row without any symbol. Each keycode has per
  // entries: with minCode 8 and per 7, keycode 10 owns entries 14 to 20.
  for (int code = maxCode; code >= minCode && found == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && map[(code - minCode) * per + i] == NoSymbol;
    if (empty) found = code;
  }
  XFree(map);
  if (found == 0) return 0;
  KeySym sym = XStringToKeysym(AKeysym);
  XChangeKeyboardMapping(FDisplay, found, 1, &sym, 1);
  XSync(FDisplay, False);
  return found;
}

std::vector<unsigned long> TXClient::KeycodeSet(int AKeycode,
                                                const std::vector<unsigned long>& AKeysyms) {
  int per = 0;
  KeySym* map = XGetKeyboardMapping(FDisplay, static_cast<KeyCode>(AKeycode), 1, &per);
  std::vector<unsigned long> before;
  if (map != nullptr) {
    before.assign(map, map + per);
    XFree(map);
  }
  std::vector<KeySym> syms(AKeysyms.begin(), AKeysyms.end());
  // A mapping change needs at least one keysym per keycode, so an empty list clears the key with
  // NoSymbol.
  if (syms.empty()) syms.push_back(NoSymbol);
  XChangeKeyboardMapping(FDisplay, AKeycode, static_cast<int>(syms.size()), syms.data(), 1);
  XSync(FDisplay, False);
  return before;
}

unsigned long TXClient::KeysymOf(const char* ASym) {
  return XStringToKeysym(ASym);
}

int TXClient::KeycodeOf(const char* ASym) {
  return XKeysymToKeycode(FDisplay, XStringToKeysym(ASym));
}

void TXClient::KeycodeClear(int AKeycode) {
  KeySym sym = NoSymbol;
  XChangeKeyboardMapping(FDisplay, AKeycode, 1, &sym, 1);
  XSync(FDisplay, False);
}
