// The implementation chosen for the run, and the operations of Keys.h, Focus.h, KeyGrab.h,
// Monitors.h and Overlay.h, which forward to it.
#include "platform/Desktop.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <utility>

#include "DesktopParts.h"
#include "platform/Focus.h"
#include "platform/Services.h"

namespace {

// Keeps the one TDesktopPlatform of the run and routes the global desktop functions to it.
// Chosen() owns the object, DesktopPlatformChoose fills it from Qt's platform name, the session
// and YNK_PLATFORM, and DesktopPlatformSet replaces it. A call such as KeyPressed goes through
// Desktop(), which chooses on first use, to the method of the same name. TDesktopPlatformOver is
// the base for a platform wrapped around another: what a subclass does not override goes on to
// FInner, so TDesktopWayland can answer for its overlay and leave Qt's windows to the inner
// platform.
std::unique_ptr<TDesktopPlatform>& Chosen() {
  static std::unique_ptr<TDesktopPlatform> platform;
  return platform;
}

}  // namespace

// Does nothing once a platform is set, be it by an earlier call or by DesktopPlatformSet. The
// choice reads Qt's platform name, so the QGuiApplication has to exist before the first call that
// gets here.
void DesktopPlatformChoose() {
  if (Chosen()) return;
  // Qt's platform decides once: the program's windows are of that window system for the run.
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  const QString asked = qEnvironmentVariable("YNK_PLATFORM");
  const bool native = asked == QLatin1String("wayland-native");
  // With Qt on xcb in a Wayland session, an unset YNK_PLATFORM tries the layer surface and
  // "xwayland" skips it; "wayland-native" tries it even where no Wayland session is detected. The
  // comparison is exact, and another value counts as unset.
  const bool xwayland = asked == QLatin1String("xwayland");
  // In a Wayland session the overlay is a layer surface of our own where the compositor offers
  // layer-shell; Qt's windows stay on XWayland, with the portals for what it cannot reach.
  // YNK_PLATFORM=xwayland keeps the overlay an XWayland window.
  if (native || (x11 && !xwayland && YnkX11::WaylandSession())) {
#ifdef YNK_HAVE_WAYLAND
    QString why;
    // When the overlay cannot connect, DesktopPlatformWayland returns null and the XWayland
    // platform handed to it is destroyed with the argument. Chosen() then stays empty, control
    // falls through to the plain choice below, and a new XWayland platform is built there.
    if (x11) Chosen() = DesktopPlatformWayland(DesktopPlatformXWayland(), &why);
    if (Chosen()) return;
    if (!x11) why = QStringLiteral("Qt does not run on its xcb platform");
    // A desktop without layer-shell (GNOME) runs through XWayland by design: no word of it.
    if (native)
      qWarning("YNK_PLATFORM=wayland-native: %s; the overlay runs through XWayland",
               qPrintable(why));
#else
    if (native) qWarning("YNK_PLATFORM=wayland-native: this build has no native Wayland overlay");
#endif
  }
  // The session test below has to keep its YnkX11 namespace: the global WaylandSession() asks
  // Desktop(), which would call this function again while nothing is chosen yet, without end.
  if (!x11)
    Chosen() = DesktopPlatformNone();
  else if (YnkX11::WaylandSession())
    Chosen() = DesktopPlatformXWayland();
  else
    Chosen() = DesktopPlatformX11();
}

void DesktopPlatformSet(std::unique_ptr<TDesktopPlatform> APlatform) {
  // The hooks have to go while the old platform still exists, since the assignment below destroys
  // it. They are not installed again on the new one, and callbacks registered with the old one are
  // not carried over.
  if (Chosen()) Chosen()->HooksRemove();
  // A null APlatform leaves Chosen() empty, so the next Desktop() call chooses afresh. References
  // obtained from Desktop() before this point are dangling afterwards.
  Chosen() = std::move(APlatform);
}

TDesktopPlatform& Desktop() {
  // Makes the free functions usable without a start-up call: the first one to run triggers the
  // choice, and later ones find it made.
  if (!Chosen()) DesktopPlatformChoose();
  return *Chosen();
}

// ---- TDesktopPlatformOver ----

const char* TDesktopPlatformOver::Name() const {
  return FInner->Name();
}
bool TDesktopPlatformOver::HasDesktop() const {
  return FInner->HasDesktop();
}
bool TDesktopPlatformOver::CompositorRunning() {
  return FInner->CompositorRunning();
}
// ClickThrough, ProblemsTake, PointerHold and the WindowShape methods have to be forwarded
// although TDesktopNone does without them: the base class has its own versions, and a wrapper
// lacking these overrides would give the base's answer instead of the inner platform's.
bool TDesktopPlatformOver::ClickThrough() const {
  return FInner->ClickThrough();
}
QStringList TDesktopPlatformOver::ProblemsTake() {
  return FInner->ProblemsTake();
}
bool TDesktopPlatformOver::WaylandSession() {
  return FInner->WaylandSession();
}
void TDesktopPlatformOver::WindowInputShapeSet(WId AWindow, const TInputRects& ARects) {
  FInner->WindowInputShapeSet(AWindow, ARects);
}
void TDesktopPlatformOver::WindowInputShapeSet(WId AWindow, const QRegion& ARegion) {
  FInner->WindowInputShapeSet(AWindow, ARegion);
}
void TDesktopPlatformOver::WindowInputShapeReset(WId AWindow) {
  FInner->WindowInputShapeReset(AWindow);
}
// Callbacks are taken by value and moved on, here and in the other watch methods, so the inner
// platform ends up with the caller's function object without a further copy.
void TDesktopPlatformOver::CompositorWatch(std::function<void()> AChanged) {
  FInner->CompositorWatch(std::move(AChanged));
}
void TDesktopPlatformOver::WindowShapeSet(WId AWindow, const TInputRects& ARects) {
  FInner->WindowShapeSet(AWindow, ARects);
}
void TDesktopPlatformOver::WindowShapeReset(WId AWindow) {
  FInner->WindowShapeReset(AWindow);
}
void TDesktopPlatformOver::WindowShapeCombine(WId AWindow, const TInputRects& ACut,
                                              const TInputRects& AAdd) {
  FInner->WindowShapeCombine(AWindow, ACut, AAdd);
}
bool TDesktopPlatformOver::PointerHold(WId AWindow, TPointerHold AHold, const QCursor& ACursor) {
  return FInner->PointerHold(AWindow, AHold, ACursor);
}
bool TDesktopPlatformOver::WindowPointerEventsOnce(WId AWindow) {
  return FInner->WindowPointerEventsOnce(AWindow);
}
void TDesktopPlatformOver::WindowRaise(WId AWindow) {
  FInner->WindowRaise(AWindow);
}
void TDesktopPlatformOver::WindowStackUnder(WId AWindow, WId ASibling) {
  FInner->WindowStackUnder(AWindow, ASibling);
}
bool TDesktopPlatformOver::WindowIsAbove(WId AUpper, WId ALower) {
  return FInner->WindowIsAbove(AUpper, ALower);
}
bool TDesktopPlatformOver::OtherWindowAbove(WId AWindow) {
  return FInner->OtherWindowAbove(AWindow);
}
QRect TDesktopPlatformOver::WindowFrameRect(WId AWindow) {
  return FInner->WindowFrameRect(AWindow);
}
// TDesktopWayland does not override this one: its overlay lies above the windows, so only the
// stacking of Qt's windows, which the inner platform knows, can change.
void TDesktopPlatformOver::StackingWatchSet(std::function<void()> AOnChange) {
  FInner->StackingWatchSet(std::move(AOnChange));
}
void TDesktopPlatformOver::HooksInstall() {
  FInner->HooksInstall();
}
void TDesktopPlatformOver::HooksRemove() {
  FInner->HooksRemove();
}
bool TDesktopPlatformOver::KeyPressed(uint16_t AKey) {
  return FInner->KeyPressed(AKey);
}
uint32_t TDesktopPlatformOver::MouseButtons() {
  return FInner->MouseButtons();
}
// TDesktopWayland overrides this and the next method to add the key counts of its layer surface to
// the inner result, so a change in what the inner platform counts shows up in its totals too.
std::optional<TKeyTransitions> TDesktopPlatformOver::KeyTransitions(uint16_t AKey) {
  return FInner->KeyTransitions(AKey);
}
std::optional<TKeyTransitions> TDesktopPlatformOver::KeyTransitionsBegin(uint16_t AKey) {
  return FInner->KeyTransitionsBegin(AKey);
}
bool TDesktopPlatformOver::KeyPressedAt(uint16_t AKey, uint32_t AServerTime) {
  return FInner->KeyPressedAt(AKey, AServerTime);
}
void TDesktopPlatformOver::KeysFollow(const TVirtualKeys& AKeys) {
  FInner->KeysFollow(AKeys);
}
TVirtualKeys TDesktopPlatformOver::KeyEventKeys(const QKeyEvent& AEvent) {
  return FInner->KeyEventKeys(AEvent);
}
uint32_t TDesktopPlatformOver::KeyEventButtons(const QKeyEvent& AEvent) {
  return FInner->KeyEventButtons(AEvent);
}
// The shortcut stays with the inner platform even when the overlay is native, and so do
// ShortcutRelease and FocusLeaveWatch.
TShortcutGrab TDesktopPlatformOver::ShortcutGrab(int AShortcut, std::function<void()> AOnPress) {
  return FInner->ShortcutGrab(AShortcut, std::move(AOnPress));
}
void TDesktopPlatformOver::ShortcutRelease() {
  FInner->ShortcutRelease();
}
WId TDesktopPlatformOver::KeyboardFocusGet() {
  return FInner->KeyboardFocusGet();
}
bool TDesktopPlatformOver::KeyboardFocusSet(WId AWindow) {
  return FInner->KeyboardFocusSet(AWindow);
}
void TDesktopPlatformOver::FocusLeaveWatch(std::function<void()> AOnLeave) {
  FInner->FocusLeaveWatch(std::move(AOnLeave));
}
void TDesktopPlatformOver::MonitorsEnum() {
  FInner->MonitorsEnum();
}
void TDesktopPlatformOver::MonitorsWatch(std::function<void()> AChanged) {
  FInner->MonitorsWatch(std::move(AChanged));
}
const std::vector<QRect>& TDesktopPlatformOver::MonitorRects() {
  return FInner->MonitorRects();
}
const std::vector<QRect>& TDesktopPlatformOver::MonitorDeviceRects() {
  return FInner->MonitorDeviceRects();
}
void TDesktopPlatformOver::MonitorCapture(int AIndex, TCaptureDone ADone) {
  FInner->MonitorCapture(AIndex, std::move(ADone));
}
void TDesktopPlatformOver::CaptureExcludeAdd(QWidget* AWindow) {
  FInner->CaptureExcludeAdd(AWindow);
}
void TDesktopPlatformOver::CaptureExcludeRemove(QWidget* AWindow) {
  FInner->CaptureExcludeRemove(AWindow);
}
QPoint TDesktopPlatformOver::MousePosGet() {
  return FInner->MousePosGet();
}

// ---- Services.h ----

bool CompositorRunning() {
  // The qualified call matters in all these functions: an unqualified CompositorRunning() here
  // would name this function itself and recurse.
  return Desktop().CompositorRunning();
}
bool WaylandSession() {
  return Desktop().WaylandSession();
}

// ---- Keys.h ----

void HooksInstall() {
  Desktop().HooksInstall();
}
void HooksRemove() {
  Desktop().HooksRemove();
}
bool KeyPressed(uint16_t AKey) {
  return Desktop().KeyPressed(AKey);
}
uint32_t MouseButtons() {
  return Desktop().MouseButtons();
}
// An empty optional means that no count is available, which differs from a count of zero.
// TDesktopNone returns it for every key, TDesktopWayland for codes above 255.
std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey) {
  return Desktop().KeyTransitions(AKey);
}
std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey) {
  return Desktop().KeyTransitionsBegin(AKey);
}
bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime) {
  return Desktop().KeyPressedAt(AKey, AServerTime);
}
void KeysFollow(const TVirtualKeys& AKeys) {
  Desktop().KeysFollow(AKeys);
}
TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent) {
  return Desktop().KeyEventKeys(AEvent);
}
uint32_t KeyEventButtons(const QKeyEvent& AEvent) {
  return Desktop().KeyEventButtons(AEvent);
}

// ---- KeyGrab.h ----

TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress) {
  // The result has to be looked at: TDesktopNone answers Unavailable and drops AOnPress, so the
  // callback would never run.
  return Desktop().ShortcutGrab(AShortcut, std::move(AOnPress));
}
void ShortcutRelease() {
  Desktop().ShortcutRelease();
}

// ---- Focus.h ----

WId KeyboardFocusGet() {
  return Desktop().KeyboardFocusGet();
}
bool KeyboardFocusSet(WId AWindow) {
  return Desktop().KeyboardFocusSet(AWindow);
}
void FocusLeaveWatch(std::function<void()> AOnLeave) {
  Desktop().FocusLeaveWatch(std::move(AOnLeave));
}

// ---- Overlay.h ----

void WindowInputShapeSet(WId AWindow, const TInputRects& ARects) {
  Desktop().WindowInputShapeSet(AWindow, ARects);
}
void WindowInputShapeSet(WId AWindow, const QRegion& ARegion) {
  Desktop().WindowInputShapeSet(AWindow, ARegion);
}
void WindowInputShapeReset(WId AWindow) {
  Desktop().WindowInputShapeReset(AWindow);
}
bool WindowPointerEventsOnce(WId AWindow) {
  return Desktop().WindowPointerEventsOnce(AWindow);
}
void WindowRaise(WId AWindow) {
  Desktop().WindowRaise(AWindow);
}
void WindowStackUnder(WId AWindow, WId ASibling) {
  Desktop().WindowStackUnder(AWindow, ASibling);
}
bool WindowIsAbove(WId AUpper, WId ALower) {
  return Desktop().WindowIsAbove(AUpper, ALower);
}
bool OtherWindowAbove(WId AWindow) {
  return Desktop().OtherWindowAbove(AWindow);
}
QRect WindowFrameRect(WId AWindow) {
  return Desktop().WindowFrameRect(AWindow);
}
void StackingWatchSet(std::function<void()> AOnChange) {
  Desktop().StackingWatchSet(std::move(AOnChange));
}

// ---- Monitors.h ----

void MonitorsEnum() {
  Desktop().MonitorsEnum();
}
void MonitorsWatch(std::function<void()> AChanged) {
  Desktop().MonitorsWatch(std::move(AChanged));
}
// The reference is to a list the platform keeps. TDesktopWayland clears and refills its list in
// MonitorsEnum and when the outputs change, so copy the rectangles to hold them across such a
// call.
const std::vector<QRect>& MonitorRects() {
  return Desktop().MonitorRects();
}
const std::vector<QRect>& MonitorDeviceRects() {
  return Desktop().MonitorDeviceRects();
}
int MonitorCount() {
  return static_cast<int>(MonitorRects().size());
}
QRect MonitorRect(int AIndex) {
  const std::vector<QRect>& rects = MonitorRects();
  // This function does not enumerate, so the list can still be empty here; the caller then gets a
  // null rectangle.
  if (rects.empty()) return {};
  // An index out of range falls back to the first monitor: with two monitors, 5 and -1 both give
  // rects[0]. A stored index thus stays usable after a monitor is unplugged.
  if (AIndex < 0 || AIndex >= MonitorCount()) AIndex = 0;
  return rects[static_cast<size_t>(AIndex)];
}
void MonitorCapture(int AIndex, TCaptureDone ADone) {
  // ADone may run before this call returns, as it does with TDesktopNone, or later when a
  // compositor answers, so callers must be ready for both.
  Desktop().MonitorCapture(AIndex, std::move(ADone));
}
void CaptureExcludeAdd(QWidget* AWindow) {
  Desktop().CaptureExcludeAdd(AWindow);
}
void CaptureExcludeRemove(QWidget* AWindow) {
  Desktop().CaptureExcludeRemove(AWindow);
}
QPoint MousePosGet() {
  return Desktop().MousePosGet();
}
