// The monitor list, monitor capture and the pointer position.
//
// Coordinates: MonitorRects and MousePosGet are in Qt's global coordinates (the space of
// QWidget::move and mapFromGlobal); they are X pixels whenever Qt scales nothing, the usual
// case on X11. Captures are in device pixels (MonitorDeviceRects).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <vector>

class QWidget;

// Reads the monitors in the server's order (RandR monitors; the primary one need not be
// first). Without X11 or RandR: Qt's screens. Run once at start; the list is not refreshed
// until the next call (or MonitorsWatch's).
void MonitorsEnum();
// Follows the monitors while the program runs: reads them again on the server's RandR
// screen, CRTC and output changes and Qt's screen signals, and, since defining or removing a
// monitor ("xrandr --setmonitor/--delmonitor") sends no event, every MonitorsPollMs; when
// the list differs from the one before, AChanged runs on the GUI thread. A second call
// replaces the callback; an empty one stops following.
inline constexpr int MonitorsPollMs = 1000;
void MonitorsWatch(std::function<void()> AChanged);
const std::vector<QRect>& MonitorRects();
// The same monitors in device pixels, index for index.
const std::vector<QRect>& MonitorDeviceRects();
int MonitorCount();
// The rectangle of monitor AIndex, in MonitorRects' coordinates; an index outside the list
// gives monitor 0, as MonitorCapture does. An empty QRect when the list is empty (before
// MonitorsEnum, or a display without monitors): callers keep their own size and place then.
QRect MonitorRect(int AIndex);

// Called once with a capture's picture.
using TCaptureDone = std::function<void(QImage)>;

// Takes monitor AIndex (outside the list: monitor 0) and hands it to ADone: device pixels, top
// row first, opaque, Format_ARGB32_Premultiplied. Enumerates first when MonitorsEnum never
// ran. Windows registered with CaptureExcludeAdd are not in the picture. Parts of the monitor
// the server cannot read (outside the root window, a failed read) are black. Without X11 the
// picture is opaque black of the monitor's size. ADone runs exactly once on the GUI thread:
// on X11 before MonitorCapture returns, after the read (~5 ms at 1920x1080) and, when a
// registered window overlaps the monitor, the repaint beneath it (typically 30-60 ms, at most
// 250 ms; no events are processed meanwhile); on a window system that answers later, from the
// event loop. A caller that may be gone by then guards itself.
void MonitorCapture(int AIndex, TCaptureDone ADone);

// Capture exclusion: the program's windows that lie over the desktop (the overlay) register
// here and step out of every capture. For the capture, each registered window that is
// visible and overlaps the monitor gets an empty X bounding shape, so neither the server nor
// a compositor shows it (no unmap, no fade, no focus change, Qt's state untouched); the
// capture then waits until the screen over those windows was repainted (X damage) and stayed
// quiet for a frame (without the DAMAGE extension: 35 ms), reads the pixels and gives the
// windows their shape back (including a mask set with QWidget::setMask). A window may register
// before it is shown; registering twice is harmless; a destroyed window drops out by itself.
// Without X11 nothing happens.
void CaptureExcludeAdd(QWidget* AWindow);
void CaptureExcludeRemove(QWidget* AWindow);

// The pointer's position in Qt's global coordinates.
QPoint MousePosGet();
