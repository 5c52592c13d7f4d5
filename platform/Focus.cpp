#include "platform/Focus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <memory>
#include <utility>

#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// Sees Qt's own X events before Qt does: the focus leaving is known at once, while Qt itself
// waits a while for a FocusIn before it calls a window inactive.
class TFocusLeaveFilter : public QAbstractNativeEventFilter {
 public:
  explicit TFocusLeaveFilter(std::function<void()> AOnLeave) : FOnLeave(std::move(AOnLeave)) {}
  bool nativeEventFilter(const QByteArray& AType, void* AMessage, qintptr*) override {
    if (AType != "xcb_generic_event_t" || AMessage == nullptr) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(AMessage);
    if ((e->response_type & 0x7F) != XCB_FOCUS_OUT) return false;
    const auto* f = static_cast<const xcb_focus_out_event_t*>(AMessage);
    // A grab moves no focus; within one window, nor does a move to its child or the pointer.
    if (f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB) return false;
    if (f->detail == XCB_NOTIFY_DETAIL_INFERIOR || f->detail == XCB_NOTIFY_DETAIL_POINTER)
      return false;
    if (FOnLeave) FOnLeave();
    return false;
  }

 private:
  std::function<void()> FOnLeave;
};

std::unique_ptr<TFocusLeaveFilter>& LeaveFilter() {
  static std::unique_ptr<TFocusLeaveFilter> filter;
  return filter;
}

}  // namespace

WId YnkX11::KeyboardFocusGet() {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return FocusNone;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // With the root focused, as with PointerRoot, keys go to the window under the pointer.
  if (focus == DefaultRootWindow(d)) return FocusPointerRoot;
  return static_cast<WId>(focus);
}

bool YnkX11::KeyboardFocusSet(WId AWindow) {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  // A window may be gone by the time it gets the focus back: BadWindow, or BadMatch when it
  // is unmapped; the trap keeps either from ending the program.
  YnkX11::TErrorTrap trap(d);
  // CurrentTime: the key that asked for the change came to another program, so no event time
  // of ours would be late enough for the server to accept.
  XSetInputFocus(d, static_cast<Window>(AWindow), RevertToParent, CurrentTime);
  return !trap.Failed();
}

void YnkX11::FocusLeaveWatch(std::function<void()> AOnLeave) {
  std::unique_ptr<TFocusLeaveFilter>& filter = LeaveFilter();
  if (filter && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(filter.get());
  filter.reset();
  if (!AOnLeave || YnkX11::QtDisplay() == nullptr) return;
  filter = std::make_unique<TFocusLeaveFilter>(std::move(AOnLeave));
  QCoreApplication::instance()->installNativeEventFilter(filter.get());
}

bool YnkX11::KeyboardGrab(WId AWindow) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0) return false;
  YnkX11::TErrorTrap trap(d);
  const int result = XGrabKeyboard(d, static_cast<Window>(AWindow), False, GrabModeAsync,
                                   GrabModeAsync, CurrentTime);
  return !trap.Failed() && result == GrabSuccess;
}

void YnkX11::KeyboardUngrab() {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr) return;
  XUngrabKeyboard(d, CurrentTime);
  XFlush(d);
}
