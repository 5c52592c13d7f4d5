// The pointer moves of a drag over one window, taken out of the toolkit's event stream as the
// toolkit reads them, and handed over in a batch.
//
// Why: a fast pointer sends a thousand moves a second. The toolkit turns each one into a queued
// window-system event, wakes its own event loop for it and builds and delivers a mouse event
// through the widget tree; a drag that only appends points needs none of that, once a frame.
//
// Only the moves of the master pointers on the window, from Begin until a button is released
// (as the toolkit reads the release, before it delivers it) or End, are taken; the press and
// the release, every other event and every other window stay the toolkit's, so its grabs,
// focus and button state are as before. The toolkit delivers the moves it had queued
// before Begin itself, so a caller that appends Take()'s moves after the toolkit's and before
// acting on the release keeps every move in order.
//
// Without X11 (Qt's offscreen platform) or XInput2 nothing is taken. GUI thread only.
#pragma once

#include <qwindowdefs.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TPointerMoves {
 public:
  struct TMove {
    // The window's device pixels, with the fraction a precise device reports.
    double X = 0;
    double Y = 0;
    uint32_t Time = 0;  // the X server's time in ms
  };

  // AOnMoves runs (from the toolkit's event reading) when the first move of a batch was taken.
  explicit TPointerMoves(std::function<void()> AOnMoves);
  ~TPointerMoves();
  TPointerMoves(const TPointerMoves&) = delete;
  TPointerMoves& operator=(const TPointerMoves&) = delete;

  // From now on the moves on AWindow (a top-level window of the program) are taken. False when
  // none can be (no X11, no XInput2): the toolkit then delivers them as before.
  bool Begin(WId AWindow);
  // No more moves are taken; those taken and not handed over are dropped.
  void End();
  // The moves taken since the last call, in order.
  std::vector<TMove> Take();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
