// Counts the XInput2 pointer events Qt reads for one window, by whether a master pointer or a
// device beneath one sent them, and the keyboard state events Qt reads, by what changed. X11
// tests only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <algorithm>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XKBproto.h>

static_assert(sizeof(xkbStateNotify) == sz_xkbStateNotify);

class TQtPointerEvents final : public QAbstractNativeEventFilter {
 public:
  explicit TQtPointerEvents(WId AWindow) : FWindow(static_cast<uint32_t>(AWindow)) {
    int event = 0;
    int error = 0;
    XQueryExtension(QtDisplay(), "XInputExtension", &FOpcode, &event, &error);
    int count = 0;
    XIDeviceInfo* masters = XIQueryDevice(QtDisplay(), XIAllMasterDevices, &count);
    for (int i = 0; i < count; ++i) FMasters.push_back(masters[i].deviceid);
    if (masters != nullptr) XIFreeDeviceInfo(masters);
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(QtDisplay(), &event, &FXkbEvent, &error, &major, &minor)) FXkbEvent = -1;
    qApp->installNativeEventFilter(this);
  }
  ~TQtPointerEvents() override { qApp->removeNativeEventFilter(this); }
  TQtPointerEvents(const TQtPointerEvents&) = delete;
  TQtPointerEvents& operator=(const TQtPointerEvents&) = delete;

  bool nativeEventFilter(const QByteArray&, void* AMessage, qintptr*) override {
    // Fields in the first 32 bytes only: xcb moves the rest of a long event.
    const auto* e = static_cast<const xXIDeviceEvent*>(AMessage);
    const auto* state = static_cast<const xkbStateNotify*>(AMessage);
    if ((state->type & 0x7f) == FXkbEvent && state->xkbType == XkbStateNotify) {
      if ((state->changed & XkbPointerButtonMask) != 0) ++ButtonStates;
      if ((state->changed & XkbModifierStateMask) != 0) ++ModifierStates;
      return false;
    }
    if ((e->type & 0x7f) != GenericEvent || e->extension != FOpcode || e->event != FWindow)
      return false;
    const bool master = std::find(FMasters.begin(), FMasters.end(), e->deviceid) != FMasters.end();
    if (e->evtype == XI_Motion) ++(master ? MasterMoves : SlaveMoves);
    if (master && (e->evtype == XI_ButtonPress || e->evtype == XI_ButtonRelease)) ++MasterButtons;
    return false;
  }
  static Display* QtDisplay() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->display();
  }

  int MasterMoves = 0;
  int SlaveMoves = 0;
  int MasterButtons = 0;
  int ButtonStates = 0;    // keyboard state events for a change of the pointer's buttons
  int ModifierStates = 0;  // ... and for a change of the modifiers

 private:
  uint32_t FWindow;
  int FOpcode = 0;
  int FXkbEvent = -1;
  std::vector<int> FMasters;
};
