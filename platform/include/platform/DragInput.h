// The left-button drags over one window, read on a connection of the program's own and handed
// over once a display frame.
//
// Why: a fast pointer sends a thousand moves a second. On the toolkit's connection each one
// wakes its reader thread and then the GUI thread; here a passive grab on the program's own
// connection holds the press. When the owner takes the press, the press, every move and the
// release come on that connection alone and are read when a frame is due, all that came in one
// read. When it does not take it (a control under the pointer, a popup, a tablet or a touch),
// the press goes on to the toolkit as if there were no grab, and so does the drag.
//
// Nothing is merged or dropped: the events come in the server's order, one per motion. Under
// XWayland the moves over the window are read here outside drags too, so that a press comes
// where the last of them put the pointer (ButtonPlace.h). Without
// X11 or XInput2 Watch returns false and the toolkit delivers everything as before. GUI thread
// only.
#pragma once

#include <qwindowdefs.h>
#include <cstdint>
#include <functional>
#include <memory>

class TDragInput {
 public:
  enum class TKind : uint8_t { Press, Move, Release };
  struct TEvent {
    TKind Kind = TKind::Move;
    // The window's device pixels, with the fraction a precise device reports.
    double X = 0;
    double Y = 0;
    uint32_t Time = 0;  // the X server's time in ms
  };
  struct THooks {
    // A press over the window: take the drag? (false hands it to the toolkit)
    std::function<bool(const TEvent&)> Wants;
    // Each event of a taken drag, in order; the press first, the release last.
    std::function<void(const TEvent&)> Event;
    // After the events read for a frame were handed over.
    std::function<void()> Frame;
  };

  explicit TDragInput(THooks AHooks);
  ~TDragInput();
  TDragInput(const TDragInput&) = delete;
  TDragInput& operator=(const TDragInput&) = delete;

  // Left presses over AWindow (a top-level window of the program) are offered to Wants from now
  // on; a frame lasts AFramePeriodMs. Again with the same window only sets the period.
  bool Watch(WId AWindow, int AFramePeriodMs);
  void Unwatch();
  // True from a taken press until its release was handed over.
  bool Dragging() const;
  // Hands over, now, every event of the drag the server has sent: before the toolkit acts on
  // an event of its own connection (a key) that came after them. A round trip.
  void Flush();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
