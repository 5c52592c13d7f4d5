// A second X client inside the test: it plays "another program" (its own windows, its own
// focus), sends keys and buttons through XTest and reads the screen. Keeps X11 types out
// of the tests' headers. Releases every key and button it pressed when it goes.
#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name for Display

class TXClient {
 public:
  TXClient();
  ~TXClient();
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;

  bool Ok() const { return FDisplay != nullptr && FXTest; }

  // A window filled with AColor. Override-redirect windows sit where asked, above managed
  // ones; managed ones go through the window manager. Returns its id.
  unsigned long WindowCreate(const QRect& ARect, QColor AColor, bool AOverrideRedirect,
                             bool AButtonEvents = false);
  void WindowDestroy(unsigned long AWindow);
  void WindowRaise(unsigned long AWindow);
  // Waits until the window is viewable.
  bool WindowWaitMapped(unsigned long AWindow);
  // Gives the keyboard focus to AWindow; true once the server reports it.
  bool FocusSet(unsigned long AWindow);
  // Number of button presses AWindow received so far.
  int ButtonPresses(unsigned long AWindow);
  // The keysym names of the key presses AWindow received so far, in order.
  std::vector<QString> KeysReceived(unsigned long AWindow);
  // A passive grab of AKeysym with AModifiers (X modifier bits) on the root window, as another
  // program holding a shortcut has; false when the key is not on the keyboard.
  bool GrabKey(const char* AKeysym, unsigned int AModifiers);
  void UngrabKey(const char* AKeysym, unsigned int AModifiers);

  // Keys by keysym name ("Shift_R", "KP_Enter", "a").
  void KeyDown(const char* AKeysym);
  void KeyUp(const char* AKeysym);
  bool KeyHeldOnServer(const char* AKeysym);
  void ButtonDown(int AButton);
  void ButtonUp(int AButton);
  void PointerMove(int AX, int AY);
  void Click(int AX, int AY);

  // The X server's clock (ms): the time stamp of a property change made now. Input sent
  // afterwards happens at this time or later.
  uint32_t ServerTime();
  // A server time that input sent afterwards happens strictly after: ServerTime, once the
  // server's clock has moved on from it.
  uint32_t ServerTimePassed();

  // The input shape of AWindow as the server holds it, window coordinates.
  QRegion InputShape(unsigned long AWindow);

  // The screen's pixel as the server shows it (opaque RGB).
  QRgb ScreenPixel(int AX, int AY);

  // Gives keysym ASym a spare keycode (a layout change); returns the keycode, 0 if none.
  int KeycodeAssign(const char* AKeysym);
  void KeycodeClear(int AKeycode);
  // Puts AKeysyms (levels in order) on AKeycode; returns what it held before, to restore.
  std::vector<unsigned long> KeycodeSet(int AKeycode, const std::vector<unsigned long>& AKeysyms);
  // The keysym named ASym; 0 if there is none.
  static unsigned long KeysymOf(const char* ASym);
  // The first keycode giving ASym; 0 if none does.
  int KeycodeOf(const char* ASym);

  _XDisplay* Display() const { return FDisplay; }

 private:
  void Pump();
  _XDisplay* FDisplay = nullptr;
  bool FXTest = false;
  std::set<unsigned char> FKeysDown;
  std::set<int> FButtonsDown;
  std::set<unsigned long> FWindows;
  unsigned long FClockWindow = 0;  // an unmapped window whose property changes tell the time
  std::map<unsigned long, int> FPresses;
  std::map<unsigned long, std::vector<QString>> FKeys;
};
