#include "platform/DragInput.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "ButtonPlace.h"
#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

struct TDragInput::TImpl {
  THooks Hooks;
  // A connection of the drags' own: the platform's shared one is read whenever it is readable.
  Display* Dpy = nullptr;
  int Opcode = -1;
  Window Win = 0;
  QSocketNotifier* Notifier = nullptr;
  QTimer Timer;
  int Period = 16;
  bool Drag = false;
  int Device = 0;  // the master pointer of the drag
  // The toolkit gets what comes of a press it was handed, up to the ungrab's request.
  bool Forwarding = false;
  unsigned long ForwardEnd = 0;
  bool Reading = false;
  // XWayland: where the pointer was last seen, to put its buttons back there (TButtonPlace).
  bool Placing = false;
  TButtonPlace Place;
  // Which devices' presses the toolkit takes as a mouse's, asked once per device until the
  // devices change.
  std::map<int, bool> Plain;

  bool Open();
  void Close();
  void Grab(bool AOn);
  void Read();
  void Forward(const XIDeviceEvent& AEvent, int AType);
  // Returns whether the event is one for Handle.
  bool Placed(XGenericEventCookie& ACookie);
  // Returns whether the event belonged to a taken drag.
  bool Handle(const XIDeviceEvent& AEvent, int AType);
};

namespace {

TDragInput::TEvent EventOf(const XIDeviceEvent& AEvent, TDragInput::TKind AKind) {
  return {AKind, AEvent.event_x, AEvent.event_y, static_cast<uint32_t>(AEvent.time)};
}

std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> DragMask() {
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  for (const int type : {XI_ButtonPress, XI_ButtonRelease, XI_Motion}) XISetMask(bits.data(), type);
  return bits;
}

}  // namespace

bool TDragInput::TImpl::Open() {
  if (Dpy != nullptr) return true;
  Display* qt = YnkX11::QtDisplay();
  if (qt == nullptr) return false;
  Dpy = XOpenDisplay(DisplayString(qt));
  if (Dpy == nullptr) return false;
  int event = 0;
  int error = 0;
  int major = 2;
  int minor = 2;
  if (!XQueryExtension(Dpy, "XInputExtension", &Opcode, &event, &error) ||
      XIQueryVersion(Dpy, &major, &minor) != Success) {
    Close();
    return false;
  }
  // Devices plugged, unplugged or changed make the known kinds stale.
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  XISetMask(bits.data(), XI_HierarchyChanged);
  XISetMask(bits.data(), XI_DeviceChanged);
  XIEventMask mask{XIAllDevices, static_cast<int>(bits.size()), bits.data()};
  XISelectEvents(Dpy, DefaultRootWindow(Dpy), &mask, 1);
  Notifier = new QSocketNotifier(ConnectionNumber(Dpy), QSocketNotifier::Read);
  QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [this] { Read(); });
  Placing = YnkX11::WaylandSession();
  Timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Timer, &QTimer::timeout, &Timer, [this] { Read(); });
  return true;
}

void TDragInput::TImpl::Close() {
  Timer.stop();
  delete Notifier;
  Notifier = nullptr;
  // Closing the connection ends its grabs.
  if (Dpy != nullptr) XCloseDisplay(Dpy);
  Dpy = nullptr;
  Win = 0;
  Drag = false;
  Plain.clear();
}

void TDragInput::TImpl::Grab(bool AOn) {
  if (Dpy == nullptr || Win == 0) return;
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits = DragMask();
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
  XIGrabModifiers mods{static_cast<int>(XIAnyModifier), 0};
  // The window may be gone already.
  YnkX11::TErrorTrap trap(Dpy);
  // The moves over the window outside a drag tell where its next press belongs.
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> seen{};
  XIEventMask seenMask{XIAllMasterDevices, 0, seen.data()};
  if (Placing && AOn) {
    for (const int type : {XI_Motion, XI_Enter}) XISetMask(seen.data(), type);
    seenMask.mask_len = static_cast<int>(seen.size());
  }
  if (Placing) XISelectEvents(Dpy, Win, &seenMask, 1);
  if (AOn) {
    // Not synchronous: the server merges the moves of a frozen pointer. A press that is not
    // wanted is handed to the toolkit instead (Forward).
    XIGrabButton(Dpy, XIAllMasterDevices, 1, Win, None, XIGrabModeAsync, XIGrabModeAsync, False,
                 &mask, 1, &mods);
  } else {
    XIUngrabButton(Dpy, XIAllMasterDevices, 1, Win, 1, &mods);
  }
  if (trap.Failed() && AOn) Win = 0;
}

// The toolkit's X events made from one of ours, sent to the window's owner alone.
void TDragInput::TImpl::Forward(const XIDeviceEvent& AEvent, int AType) {
  XEvent ev{};
  const int x = static_cast<int>(AEvent.event_x);
  const int y = static_cast<int>(AEvent.event_y);
  unsigned int state = static_cast<unsigned int>(AEvent.mods.effective);
  for (int b = 1; b <= 5 && b < AEvent.buttons.mask_len * 8; ++b)
    if (XIMaskIsSet(AEvent.buttons.mask, b)) state |= Button1Mask << (b - 1);
  // A motion's fields up to its state are a button's.
  XButtonEvent& e = ev.xbutton;
  e.type = AType == XI_Motion        ? MotionNotify
           : AType == XI_ButtonPress ? ButtonPress
                                     : ButtonRelease;
  e.send_event = True;
  e.display = Dpy;
  e.window = Win;
  e.root = AEvent.root;
  e.subwindow = None;
  e.time = AEvent.time;
  e.x = x;
  e.y = y;
  e.x_root = static_cast<int>(AEvent.root_x);
  e.y_root = static_cast<int>(AEvent.root_y);
  e.state = state;
  e.same_screen = True;
  if (AType == XI_Motion) {
    ev.xmotion.is_hint = NotifyNormal;
    ev.xmotion.same_screen = True;
  } else {
    e.button = static_cast<unsigned int>(AEvent.detail);
  }
  // No mask: the event goes to the client that made the window.
  XSendEvent(Dpy, Win, False, 0, &ev);
}

bool TDragInput::TImpl::Handle(const XIDeviceEvent& AEvent, int AType) {
  if (AType == XI_ButtonPress && AEvent.detail == 1) {
    // A left press while the left button is held means the server ended the grab of the drag
    // without a release (its window went away): that drag ends here.
    if (Drag) Hooks.Event(EventOf(AEvent, TKind::Release));
    Drag = false;
    Device = AEvent.deviceid;
    bool plain = (AEvent.flags & XIPointerEmulated) == 0;
    if (plain) {
      const auto known = Plain.find(AEvent.sourceid);
      plain = known != Plain.end()
                  ? known->second
                  : Plain.emplace(AEvent.sourceid, YnkX11::PlainPointer(Dpy, AEvent.sourceid))
                        .first->second;
    }
    const bool take = plain && Hooks.Wants && Hooks.Wants(EventOf(AEvent, TKind::Press));
    if (!take) {
      // A mouse's press goes on to the toolkit, and what came with it; the rest comes to it from
      // the server. A tablet's or a touch's reaches it through that device's own events.
      Forwarding = plain;
      if (plain) Forward(AEvent, AType);
      // Events made after the ungrab are the toolkit's own (or selected here only to place).
      ForwardEnd = NextRequest(Dpy);
      XIUngrabDevice(Dpy, Device, CurrentTime);
      XFlush(Dpy);
      return false;
    }
    Drag = true;
    Hooks.Event(EventOf(AEvent, TKind::Press));
    return true;
  }
  if (AEvent.deviceid != Device) return false;
  if (!Drag) {
    // A press handed to the toolkit: its moves and release read before the ungrab follow it.
    if (Forwarding && AEvent.serial >= ForwardEnd) Forwarding = false;
    if (Forwarding) {
      Forward(AEvent, AType);
      XFlush(Dpy);
    }
    return false;
  }
  if (AType == XI_Motion) {
    Hooks.Event(EventOf(AEvent, TKind::Move));
    return true;
  }
  // Other buttons pressed or released during the drag neither restart nor end it.
  if (AType != XI_ButtonRelease || AEvent.detail != 1) return true;
  Drag = false;
  // The grab ends with the last button up. Another one still held would keep it: the toolkit
  // takes the pointer back now (at the release's time, so that the grab of a next press stays;
  // the state is the buttons' before the release).
  bool others = false;
  for (int b = 0; b < AEvent.buttons.mask_len * 8 && !others; ++b)
    others = b != 1 && XIMaskIsSet(AEvent.buttons.mask, b);
  if (others) {
    XIUngrabDevice(Dpy, Device, AEvent.time);
    XFlush(Dpy);
  }
  Hooks.Event(EventOf(AEvent, TKind::Release));
  return true;
}

bool TDragInput::TImpl::Placed(XGenericEventCookie& ACookie) {
  if (!Placing) return ACookie.evtype != XI_Enter;
  constexpr double one = TButtonPlace::kOne;
  const auto fixed = [](double AValue) { return static_cast<int32_t>(std::lround(AValue * one)); };
  if (ACookie.evtype == XI_Enter) {
    const auto* e = static_cast<const XIEnterEvent*>(ACookie.data);
    Place.Seen(fixed(e->root_x), fixed(e->root_y));
    return false;
  }
  auto* e = static_cast<XIDeviceEvent*>(ACookie.data);
  const int32_t x = fixed(e->root_x);
  const int32_t y = fixed(e->root_y);
  int32_t toX = 0;
  int32_t toY = 0;
  if (ACookie.evtype == XI_Motion) {
    Place.Seen(x, y);
  } else if (Place.Elsewhere(x, y, toX, toY)) {
    e->root_x = toX / one;
    e->root_y = toY / one;
    e->event_x += (toX - x) / one;
    e->event_y += (toY - y) / one;
  }
  return true;
}

void TDragInput::TImpl::Read() {
  if (Dpy == nullptr || Reading) return;
  Reading = true;
  bool handed = false;
  while (Dpy != nullptr && XPending(Dpy) > 0) {
    XEvent ev;
    XNextEvent(Dpy, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != Opcode || !XGetEventData(Dpy, cookie))
      continue;
    if (cookie->evtype == XI_HierarchyChanged || cookie->evtype == XI_DeviceChanged) {
      // A master's switch to another of its devices changes no device.
      if (cookie->evtype == XI_HierarchyChanged ||
          static_cast<const XIDeviceChangedEvent*>(cookie->data)->reason != XISlaveSwitch)
        Plain.clear();
      XFreeEventData(Dpy, cookie);
      continue;
    }
    const bool drag = Drag;
    if (Placed(*cookie))
      handed = Handle(*static_cast<const XIDeviceEvent*>(cookie->data), cookie->evtype) || handed;
    XFreeEventData(Dpy, cookie);
    // The frame ends with the release: what comes later (nothing, or a next press) waits.
    if (drag && !Drag) break;
  }
  Reading = false;
  if (Dpy == nullptr) return;
  if (handed && Hooks.Frame) Hooks.Frame();
  // During a drag the connection is read once a frame; a frame that brought nothing waits for
  // the socket instead, so a pointer held still costs no wake-ups.
  if (Drag && handed) {
    Notifier->setEnabled(false);
    Timer.start(Period);
  } else {
    Timer.stop();
    Notifier->setEnabled(true);
    // Events a round trip or the frame's end left in Xlib's queue make the socket no readier.
    if (XEventsQueued(Dpy, QueuedAlready) > 0) QTimer::singleShot(0, Notifier, [this] { Read(); });
  }
}

TDragInput::TDragInput(THooks AHooks) : F(std::make_unique<TImpl>()) {
  F->Hooks = std::move(AHooks);
}

TDragInput::~TDragInput() {
  F->Close();
}

bool TDragInput::Watch(WId AWindow, int AFramePeriodMs) {
  F->Period = std::max(AFramePeriodMs, 1);
  if (AWindow == 0) return false;
  if (static_cast<Window>(AWindow) == F->Win) return true;
  if (!F->Open()) return false;
  F->Grab(false);
  F->Win = static_cast<Window>(AWindow);
  F->Grab(true);
  return F->Win != 0;
}

void TDragInput::Unwatch() {
  if (F->Drag && F->Dpy != nullptr) XIUngrabDevice(F->Dpy, F->Device, CurrentTime);
  F->Drag = false;
  F->Grab(false);
  F->Win = 0;
}

bool TDragInput::Dragging() const {
  return F->Drag;
}

void TDragInput::Flush() {
  if (F->Dpy == nullptr || !F->Drag || F->Reading) return;
  XSync(F->Dpy, False);
  F->Read();
}
