// X11 helpers for the overlay window: its input shape (click-through), staying on top, and
// watching the stacking of other windows.
//
// AWindow is the native id of one of the program's top-level windows (QWidget::winId());
// an id of 0 is ignored. Coordinates are the window's device pixels. Requests go out on
// Qt's own connection, in order with Qt's requests, and are flushed before returning.
// Without X11 (Qt's offscreen platform) the setters do nothing and the queries answer false.
// GUI thread only.
#pragma once

#include <qwindowdefs.h>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

// Rectangles of an input shape, window coordinates; they may overlap.
using TInputRects = std::vector<QRect>;

// How a window holds the pointer: not at all; every event outside the program's own windows
// (they keep theirs); or every event, also those over the program's other windows.
enum class TPointerHold { Released, Beside, All };

// The pixels of AImage whose alpha is at least AMinAlpha (1: any ink), as rectangles: one per run
// of such pixels in a row, consecutive rows with the same runs merged into taller rectangles; then
// AExtra (e.g. the toolbar) appended as they are. An image without an alpha channel is one
// rectangle. Any format; cheapest for ARGB32 (premultiplied or not). Pure function.
TInputRects InputRectsFromImage(const QImage& AImage, const std::vector<QRect>& AExtra = {},
                                int AMinAlpha = 1);

// Pointer input reaches AWindow only inside ARects; everywhere else it passes to the windows
// beneath. An empty list makes the whole window click-through. Sent as one XFixes region
// (also for hundreds of thousands of rectangles); when even that exceeds the server's request
// size the whole window takes input instead, so no input is lost to the desktop by mistake.
// The server keeps the shape while the window lives, also across hide and show; set it again
// when Qt recreates the native window (a new winId).
void WindowInputShapeSet(WId AWindow, const TInputRects& ARects);
void WindowInputShapeSet(WId AWindow, const QRegion& ARegion);

// The whole window takes pointer input again.
void WindowInputShapeReset(WId AWindow);

// Qt selects AWindow's pointer events (motion, buttons, enter and leave, touch) for every
// input device, so the server writes each motion twice: once from the master pointer, whose
// events Qt uses, and once from the device beneath it, whose events Qt reads and drops.
// This moves Qt's selection to the master pointers, and keeps it for the slave devices that
// are tablets (pressure valuator, or a stylus or eraser by name). Other events of the window
// and the other windows stay as Qt selected them. Call it after Qt created the native window
// (again for a new winId); false when nothing could be changed (no X11, no XInput2, the
// window is gone).
bool WindowPointerEventsOnce(WId AWindow);

// Puts AWindow above its siblings without giving it the focus. An override-redirect window
// (Qt::X11BypassWindowManagerHint) is raised at once; for a managed one the window manager
// decides.
void WindowRaise(WId AWindow);

// Puts AWindow (an override-redirect window) directly beneath the top-level window that
// holds ASibling (its frame when a window manager framed it), so a managed window of the
// program (a dialog) shows above the overlay although the window manager keeps it below
// override-redirect windows. Nothing happens when either window is gone.
void WindowStackUnder(WId AWindow, WId ASibling);

// True when the top-level window holding AUpper lies above the one holding ALower.
bool WindowIsAbove(WId AUpper, WId ALower);

// The screen rectangle of the top-level window that holds AWindow (its frame when a window
// manager framed it, border included); empty when AWindow is gone or not viewable.
QRect WindowFrameRect(WId AWindow);

// True when a visible window of another program lies above AWindow and overlaps it. The
// program's own top-level windows (popups, dialogs) do not count.
bool OtherWindowAbove(WId AWindow);

// Calls AOnChange on the GUI thread after windows were mapped, restacked, moved or resized
// anywhere on the screen (including the program's own, so a handler that raises must check
// OtherWindowAbove first); bursts are merged and calls are at least 100 ms apart, so two
// programs that both want to be on top cannot flood each other. An empty function stops it.
void StackingWatchSet(std::function<void()> AOnChange);
