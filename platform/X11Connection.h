// Internal to platform/: the two X11 connections the platform layer uses. Not for other
// folders; it names Xlib's types only by their forward declarations.
//
// - Qt's own connection, for requests that must be ordered with Qt's (window shapes, raises).
// - A private connection to the same server, for queries (keys, pointer, pixels, stacking)
//   and for the few events the platform reads itself; its events are dispatched on the GUI
//   thread through a socket notifier.
//
// Both are null unless the application runs on Qt's xcb platform, so every caller degrades by
// checking for null. Everything here runs on the GUI thread.
#pragma once

#include <functional>

// Xlib's own names for Display and XEvent.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)
union _XEvent;     // NOLINT(bugprone-reserved-identifier)

namespace YnkX11 {

// Qt's Display, or nullptr when the application does not run on X11.
_XDisplay* QtDisplay();

// The platform's private Display to the server Qt uses, opened on first use and closed when
// the application object goes; nullptr without X11 or when it cannot be opened.
_XDisplay* OwnDisplay();

// Called for every event read from the private Display. Returns an id for EventHandlerRemove.
using TEventHandler = std::function<void(_XEvent&)>;
int EventHandlerAdd(TEventHandler AHandler);
void EventHandlerRemove(int AId);

// Hands an event read from the private Display by other means to the handlers.
void DispatchEvent(_XEvent& AEvent);

// Called just before the private Display closes, to free what was created on it.
void CloseHandlerAdd(std::function<void()> AHandler);

// True when ADisplay's server speaks XFixes 2 or later (regions, window shapes); asks once.
bool XFixesReady(_XDisplay* ADisplay);

// True when ADevice is a slave pointer that is neither a tablet's nor a touch device: a mouse
// or a touchpad, whose presses Qt takes as plain mouse events.
bool PlainPointer(_XDisplay* ADisplay, int ADevice);

// Reads the events that a round trip left queued on the private Display; they would wait
// for the next socket activity otherwise.
void DispatchPending();

// Catches X protocol errors raised by requests on ADisplay while it lives (the Xlib error
// handler is process-wide; Qt's own ignores errors, the default one would end the program).
// Failed() syncs and tells whether any request in the scope failed.
class TErrorTrap {
 public:
  explicit TErrorTrap(_XDisplay* ADisplay);
  ~TErrorTrap();
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;
  bool Failed();

 private:
  _XDisplay* FDisplay;
  _XDisplay* FPreviousDisplay;
  bool FPreviousFailed;
};

}  // namespace YnkX11
