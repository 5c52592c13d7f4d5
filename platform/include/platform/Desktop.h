// The desktop as the program needs it: one interface over the overlay window's placement and
// input region, the key and button state, the global shortcut, the keyboard focus, the
// monitors, the capture of what lies beneath and the pointer position.
//
// One implementation serves the whole run, chosen once at start (DesktopPlatformChoose, or on
// first use): the X11 one when Qt runs on its xcb platform, otherwise the one without a
// desktop (Qt's offscreen platform in tests, a session without X11), which holds no key,
// takes monitors from Qt and captures opaque black. Another window system adds an
// implementation of its own and is chosen in DesktopPlatformChoose; surface/ and app/ reach
// the desktop only through this interface, or through the free functions of Keys.h, Focus.h,
// KeyGrab.h, Monitors.h and Overlay.h, which forward to it.
//
// Window ids are QWidget::winId() of the program's own top-level windows; 0 is ignored.
// Every operation runs on the GUI thread; callbacks are called there too. The contracts of
// the single operations are those of the forwarding functions' headers.
#pragma once

#include <qwindowdefs.h>

class QCursor;

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/KeyGrab.h"
#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "platform/Overlay.h"

class QKeyEvent;
class QString;
class QWidget;
class TWaylandOverlay;

class TDesktopPlatform {
 public:
  TDesktopPlatform() = default;
  virtual ~TDesktopPlatform() = default;
  TDesktopPlatform(const TDesktopPlatform&) = delete;
  TDesktopPlatform& operator=(const TDesktopPlatform&) = delete;

  // A short name for messages and tests: "x11", "xwayland", "none".
  virtual const char* Name() const = 0;
  // False for the implementation without a desktop: nothing the program says about the
  // desktop (its compositor, its shortcuts) applies there.
  virtual bool HasDesktop() const = 0;

  // ---- What the display offers (Services.h) ----
  // Transparent pixels of the overlay show what lies beneath (a compositing manager runs).
  virtual bool CompositorRunning() = 0;
  // AChanged runs (from the event loop) whenever a compositing manager starts or stops.
  virtual void CompositorWatch(std::function<void()> AChanged) = 0;
  // A Wayland compositor runs the display (also behind XWayland).
  virtual bool WaylandSession() = 0;

  // ---- The overlay window: input region and stacking ----
  virtual void WindowInputShapeSet(WId AWindow, const TInputRects& ARects) = 0;
  virtual void WindowInputShapeSet(WId AWindow, const QRegion& ARegion) = 0;
  virtual void WindowInputShapeReset(WId AWindow) = 0;
  // The visible region of AWindow (without a compositor, where it shows at all); Reset shows
  // all of it. Input is limited to it as well.
  virtual void WindowShapeSet(WId /*AWindow*/, const TInputRects& /*ARects*/) {}
  virtual void WindowShapeReset(WId /*AWindow*/) {}
  // Changes the visible region set before only inside ACut: it loses ACut, then gains AAdd
  // (which should lie inside ACut).
  virtual void WindowShapeCombine(WId /*AWindow*/, const TInputRects& /*ACut*/,
                                  const TInputRects& /*AAdd*/) {}
  // While held, pointer events outside AWindow's visible region come to AWindow (those over
  // the program's other windows too with TPointerHold::All), and ACursor shows wherever they
  // come to it (holding again while held changes it). False when it cannot be held now.
  virtual bool PointerHold(WId /*AWindow*/, TPointerHold /*AHold*/, const QCursor& /*ACursor*/) {
    return false;
  }
  virtual bool WindowPointerEventsOnce(WId AWindow) = 0;
  virtual void WindowRaise(WId AWindow) = 0;
  virtual void WindowStackUnder(WId AWindow, WId ASibling) = 0;
  virtual bool WindowIsAbove(WId AUpper, WId ALower) = 0;
  virtual bool OtherWindowAbove(WId AWindow) = 0;
  virtual QRect WindowFrameRect(WId AWindow) = 0;
  virtual void StackingWatchSet(std::function<void()> AOnChange) = 0;

  // ---- Keys and buttons ----
  virtual void HooksInstall() = 0;
  virtual void HooksRemove() = 0;
  virtual bool KeyPressed(uint16_t AKey) = 0;
  virtual uint32_t MouseButtons() = 0;
  virtual std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey) = 0;
  virtual std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey) = 0;
  virtual bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime) = 0;
  virtual void KeysFollow(const TVirtualKeys& AKeys) = 0;
  virtual TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent) = 0;
  virtual uint32_t KeyEventButtons(const QKeyEvent& AEvent) = 0;

  // ---- The global shortcut ----
  virtual TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress) = 0;
  virtual void ShortcutRelease() = 0;

  // ---- Keyboard focus (FocusNone, FocusPointerRoot or a window) ----
  virtual WId KeyboardFocusGet() = 0;
  virtual bool KeyboardFocusSet(WId AWindow) = 0;
  virtual void FocusLeaveWatch(std::function<void()> AOnLeave) = 0;

  // ---- Monitors ----
  virtual void MonitorsEnum() = 0;
  virtual void MonitorsWatch(std::function<void()> AChanged) = 0;
  virtual const std::vector<QRect>& MonitorRects() = 0;
  virtual const std::vector<QRect>& MonitorDeviceRects() = 0;

  // ---- Capture of what lies beneath the program's windows ----
  // Takes monitor AIndex (outside the list: monitor 0) and calls ADone with it once, on the
  // GUI thread: at once, before returning, when the implementation can read the screen
  // straight away (X11, after its wait for the repaint beneath the overlay), or later, from
  // the event loop, when the window system answers later. A capture that fails gives an
  // opaque black picture of the monitor's size, never no call. Callers that may be gone by
  // then guard themselves (QPointer).
  virtual void MonitorCapture(int AIndex, TCaptureDone ADone) = 0;
  virtual void CaptureExcludeAdd(QWidget* AWindow) = 0;
  virtual void CaptureExcludeRemove(QWidget* AWindow) = 0;

  // ---- Pointer ----
  virtual QPoint MousePosGet() = 0;

  // ---- An overlay drawn by the implementation itself ----
  // The layer-shell surface the overlay is shown in, when this implementation draws it (the
  // native Wayland one); null when the overlay is an ordinary window of Qt's.
  virtual TWaylandOverlay* NativeOverlay() { return nullptr; }
  // The overlay window whose input region and stacking the native overlay stands for.
  void NativeOverlayWindowSet(WId AWindow) { FNativeOverlayWindow = AWindow; }
  WId NativeOverlayWindow() const { return FNativeOverlayWindow; }

  // ---- What this desktop allows ----
  // True where pointer input outside the overlay's input shape reaches every window beneath.
  // Where false (XWayland under a compositor that does not apply X input shapes), the
  // overlay's surface takes every click while it is on the screen, so cursor mode takes it
  // off the screen.
  virtual bool ClickThrough() const { return true; }
  // What the desktop lacks or refused since the last call (no screenshot portal, a refused
  // capture, a shortcut it did not bind), one sentence each, for a notice; each reason once
  // per run.
  virtual QStringList ProblemsTake() { return {}; }

 private:
  WId FNativeOverlayWindow = 0;
};

// An implementation made of another: every operation goes to AInner unless a derived class
// answers it itself (e.g. X11 for everything but the capture and the shortcut, which a
// desktop portal answers under a Wayland compositor).
class TDesktopPlatformOver : public TDesktopPlatform {
 public:
  explicit TDesktopPlatformOver(std::unique_ptr<TDesktopPlatform> AInner)
      : FInner(std::move(AInner)) {}

  const char* Name() const override;
  bool HasDesktop() const override;
  bool CompositorRunning() override;
  void CompositorWatch(std::function<void()> AChanged) override;
  bool WaylandSession() override;
  void WindowInputShapeSet(WId AWindow, const TInputRects& ARects) override;
  void WindowInputShapeSet(WId AWindow, const QRegion& ARegion) override;
  void WindowInputShapeReset(WId AWindow) override;
  void WindowShapeSet(WId AWindow, const TInputRects& ARects) override;
  void WindowShapeReset(WId AWindow) override;
  void WindowShapeCombine(WId AWindow, const TInputRects& ACut, const TInputRects& AAdd) override;
  bool PointerHold(WId AWindow, TPointerHold AHold, const QCursor& ACursor) override;
  bool WindowPointerEventsOnce(WId AWindow) override;
  void WindowRaise(WId AWindow) override;
  void WindowStackUnder(WId AWindow, WId ASibling) override;
  bool WindowIsAbove(WId AUpper, WId ALower) override;
  bool OtherWindowAbove(WId AWindow) override;
  QRect WindowFrameRect(WId AWindow) override;
  void StackingWatchSet(std::function<void()> AOnChange) override;
  void HooksInstall() override;
  void HooksRemove() override;
  bool KeyPressed(uint16_t AKey) override;
  uint32_t MouseButtons() override;
  std::optional<TKeyTransitions> KeyTransitions(uint16_t AKey) override;
  std::optional<TKeyTransitions> KeyTransitionsBegin(uint16_t AKey) override;
  bool KeyPressedAt(uint16_t AKey, uint32_t AServerTime) override;
  void KeysFollow(const TVirtualKeys& AKeys) override;
  TVirtualKeys KeyEventKeys(const QKeyEvent& AEvent) override;
  uint32_t KeyEventButtons(const QKeyEvent& AEvent) override;
  TShortcutGrab ShortcutGrab(int AShortcut, std::function<void()> AOnPress) override;
  void ShortcutRelease() override;
  WId KeyboardFocusGet() override;
  bool KeyboardFocusSet(WId AWindow) override;
  void FocusLeaveWatch(std::function<void()> AOnLeave) override;
  void MonitorsEnum() override;
  void MonitorsWatch(std::function<void()> AChanged) override;
  const std::vector<QRect>& MonitorRects() override;
  const std::vector<QRect>& MonitorDeviceRects() override;
  void MonitorCapture(int AIndex, TCaptureDone ADone) override;
  void CaptureExcludeAdd(QWidget* AWindow) override;
  void CaptureExcludeRemove(QWidget* AWindow) override;
  QPoint MousePosGet() override;
  bool ClickThrough() const override;
  QStringList ProblemsTake() override;

 protected:
  TDesktopPlatform& Inner() const { return *FInner; }

 private:
  std::unique_ptr<TDesktopPlatform> FInner;
};

// The implementation of this run; chooses one on the first call when none was chosen.
TDesktopPlatform& Desktop();

// Chooses the implementation for Qt's platform (call once the application object exists,
// before any window is made). A second call keeps the first choice. In a Wayland session whose
// compositor offers layer-shell the overlay is native (DesktopPlatformWayland), elsewhere there
// it runs through XWayland. YNK_PLATFORM=xwayland forces XWayland; YNK_PLATFORM=wayland-native
// asks for the native overlay and warns where it cannot be had.
void DesktopPlatformChoose();

// Puts APlatform in place of any chosen before (for a platform chosen by the caller); the one
// before is removed with its hooks. Meant for before the first window: what windows asked of
// the one before (capture exclusion, stacking and monitor watches, a grab) is not carried over.
void DesktopPlatformSet(std::unique_ptr<TDesktopPlatform> APlatform);

// The implementations this build has.
std::unique_ptr<TDesktopPlatform> DesktopPlatformX11();
std::unique_ptr<TDesktopPlatform> DesktopPlatformNone();
#ifdef YNK_HAVE_WAYLAND
// The overlay as a layer surface of our own, everything else of AInner (the XWayland
// implementation). Null, with the reason in AWhyNot, without a compositor that offers
// layer-shell.
std::unique_ptr<TDesktopPlatform> DesktopPlatformWayland(std::unique_ptr<TDesktopPlatform> AInner,
                                                         QString* AWhyNot);
#endif
// X11 through XWayland in a Wayland session: the capture through the Screenshot portal, the
// mode shortcut through the GlobalShortcuts portal where the desktop offers it.
std::unique_ptr<TDesktopPlatform> DesktopPlatformXWayland();
