// The implementation chosen for the run, and the operations of Keys.h, Focus.h, KeyGrab.h,
// Monitors.h and Overlay.h, which forward to it.
#include "platform/Desktop.h"

#include <QGuiApplication>
#include <utility>

#include "platform/Focus.h"

namespace {

std::unique_ptr<TDesktopPlatform>& Chosen() {
  static std::unique_ptr<TDesktopPlatform> platform;
  return platform;
}

}  // namespace

void DesktopPlatformChoose() {
  if (Chosen()) return;
  // Qt's platform decides once: the program's windows are of that window system for the run.
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  Chosen() = x11 ? DesktopPlatformX11() : DesktopPlatformNone();
}

void DesktopPlatformSet(std::unique_ptr<TDesktopPlatform> APlatform) {
  if (Chosen()) Chosen()->HooksRemove();
  Chosen() = std::move(APlatform);
}

TDesktopPlatform& Desktop() {
  if (!Chosen()) DesktopPlatformChoose();
  return *Chosen();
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
  if (rects.empty()) return {};
  if (AIndex < 0 || AIndex >= MonitorCount()) AIndex = 0;
  return rects[static_cast<size_t>(AIndex)];
}
void MonitorCapture(int AIndex, TCaptureDone ADone) {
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
