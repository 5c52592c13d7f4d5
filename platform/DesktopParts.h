// Internal to platform/: the parts the implementations of TDesktopPlatform are made of. The
// X11 ones talk to the server (X11Connection.h) and degrade to nothing held, no focus and
// black pictures when its connection is gone; the others need Qt only. Not for other folders.
#pragma once

#include <qwindowdefs.h>

class QCursor;

#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/KeyGrab.h"
#include "platform/Keys.h"
#include "platform/Overlay.h"

class QKeyEvent;
class QWidget;

namespace YnkX11 {

// Keys.cpp
void HooksInstall();
void HooksRemove();
bool KeyPressed(uint16_t AKey);
uint32_t MouseButtons();
std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey);
std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey);
bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime);
void KeysFollow(const TVirtualKeys& AKeys);
TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent);
uint32_t KeyEventButtons(const QKeyEvent& AEvent);
// The X keycodes that produce AKey (empty without X11 or for a key of none).
std::vector<uint8_t> KeyCodes(uint16_t AKey);

// KeyGrab.cpp
TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress);
void ShortcutRelease();

// Focus.cpp
WId KeyboardFocusGet();
bool KeyboardFocusSet(WId AWindow);
void FocusLeaveWatch(std::function<void()> AOnLeave);

// Overlay.cpp
void WindowInputShapeSet(WId AWindow, const TInputRects& ARects);
void WindowInputShapeSet(WId AWindow, const QRegion& ARegion);
void WindowInputShapeReset(WId AWindow);
void WindowShapeSet(WId AWindow, const TInputRects& ARects);
void WindowShapeReset(WId AWindow);
void WindowShapeCombine(WId AWindow, const TInputRects& ACut, const TInputRects& AAdd);
bool PointerHold(WId AWindow, TPointerHold AHold, const QCursor& ACursor);
bool WindowPointerEventsOnce(WId AWindow);
void WindowRaise(WId AWindow);
void WindowStackUnder(WId AWindow, WId ASibling);
bool WindowIsAbove(WId AUpper, WId ALower);
bool OtherWindowAbove(WId AWindow);
QRect WindowFrameRect(WId AWindow);
void StackingWatchSet(std::function<void()> AOnChange);

// Services.cpp
bool CompositorRunning();
void CompositorWatch(std::function<void()> AChanged);
bool WaylandSession();

// Capture.cpp: reads the monitor's device rectangle ADevice (its Qt rectangle ALogical) with
// the registered windows stepped out; blocks for the read and the repaint beneath them.
void MonitorCaptureNow(const QRect& ADevice, const QRect& ALogical, QImage& ABitmap);
void CaptureExcludeAdd(QWidget* AWindow);
void CaptureExcludeRemove(QWidget* AWindow);
// The registered windows over ALogical out of the picture while the returned object lives,
// for a capture that another program takes (a portal); does not wait for the repaint.
std::shared_ptr<void> CaptureStepOut(const QRect& ALogical);

// Focus.cpp: an active keyboard grab for AWindow on Qt's connection (keys go to it whatever
// the X focus); false when the server refused. KeyboardUngrab ends it.
bool KeyboardGrab(WId AWindow);
void KeyboardUngrab();

}  // namespace YnkX11

// Keys.cpp: a key event's codes and buttons from what Qt says of it alone.
namespace YnkQtKeys {
TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent);
uint32_t KeyEventButtons(const QKeyEvent& AEvent);
}  // namespace YnkQtKeys

// Monitors.cpp: the monitor list every implementation keeps, read from the RandR monitors
// (AWithRandr, when the server offers them) or from Qt's screens, and followed on Qt's screen
// signals, the RandR events (AWithRandr) and a poll.
namespace YnkMonitorList {
void Enum(bool AWithRandr);
void Watch(std::function<void()> AChanged, bool AWithRandr);
const std::vector<QRect>& Rects();
const std::vector<QRect>& DeviceRects();
}  // namespace YnkMonitorList
