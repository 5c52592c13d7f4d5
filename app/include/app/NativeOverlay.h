// TNativeOverlay: shows the overlay window in the desktop implementation's own surface (the
// layer-shell one on Wayland) instead of as a window of Qt's, and hands that surface's input
// to the window's widgets as Qt events.
//
// Contract:
// - Made for AWindow before it is first shown; AWindow is then never mapped by Qt
//   (Qt::WA_DontShowOnScreen) and the surface is shown and hidden with it, on the monitor it
//   covers.
// - The surface shows AWindow as its widgets paint it (the drawing surface AImage, the
//   toolbar, the key sheet), and above it the top-level windows AHosted accepts (the popup,
//   tooltips: the windows that lie over the overlay), blended as a compositor would. Those are
//   never mapped by Qt either while the surface is raised; with the surface lowered (a dialog
//   of ours is open) they are ordinary windows. Only what was painted again is composed and
//   copied: the rows AImage repainted, and what other widgets' paint events covered.
// - Pointer samples become mouse, wheel and leave events of the widget under the pointer, in
//   the topmost hosted window there that takes input or else in AWindow (the one pressed on
//   keeps them until the last button is released); the surface shows that widget's cursor, and
//   a pointer at rest over a widget wakes its tooltip after the style's delay, as Qt does.
//   Keys go to the focus widget of the hosted window shown or clicked last while it is shown,
//   else of AWindow, with the X keycode and keysym, as Qt's xcb platform gives them. While a
//   modal window of ours is open nothing is forwarded.
// - A tablet's tool moves, presses and releases as the pointer does, through TabletSend with
//   the tool's device and pressure; a tablet's mouse is the mouse.
// - A hosted dialog (a notice) gets a title bar as a window manager would give it; a left press
//   that none of its widgets takes (the title bar, its text, its margins) drags it, with its
//   top and a part to grip kept on the output. The surface takes the keyboard when clicked in a
//   drawing mode, and also in cursor mode where the click is on a hosted window that takes input,
//   which then keeps the keys (and the mode key) while the surface has them.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

#include "app/TabletInput.h"

class QTimer;
class QWidget;
class TWaylandOverlay;
class QPointingDevice;
class TYnkImage;
struct TWlPointerSample;

class TNativeOverlay : public QObject {
  Q_OBJECT

 public:
  TNativeOverlay(QWidget* AWindow, TYnkImage* AImage, TWaylandOverlay& AOverlay,
                 std::function<bool(const QWidget*)> AHosted);

  // Where the hosted windows that take input lie, in AWindow's pixels: the surface takes the
  // clicks there in cursor mode too.
  QRegion HostedInputRegion() const;
  // The drawing modes take the keys once the surface is clicked; besides, a hosted window takes
  // them when clicked, and keeps them while the surface has them.
  void DrawingKeysSet(bool AOn);
  // A hosted window (a notice, the popup) has the keys that the surface gets: the mode key is
  // that window's then, as it is a focused window's on X11.
  bool HostedHasKeys() const;

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 Q_SIGNALS:
  // A hosted window was shown or hidden.
  void HostedChanged();

 private:
  void Damage(const QRegion& ALogical);
  const QImage& Compose();
  // The surface pixels something other than the view paints: composed through render().
  QRegion CoveredRegion() const;
  QPoint Origin() const;  // the surface's top left in the layout
  QWidget* WindowAt(const QPoint& AGlobal) const;
  QWidget* KeyWindow() const;
  static bool TakesInput(const QWidget* AWindow);
  void CursorFollow();
  // A pointer's or a tablet tool's sample to the widget under it; ADevice: the tool's (null for
  // the mouse).
  void Deliver(const TWlPointerSample& ASample, Qt::MouseButtons AHeld,
               const QPointingDevice* ADevice, qreal APressure);
  bool HostedShown(const QWidget* AWindow) const;
  void KeysApply();
  static bool Movable(const QWidget* AWindow);

  QWidget* FWindow;
  TYnkImage* FImage;
  TWaylandOverlay& FOverlay;
  std::function<bool(const QWidget*)> FHosted;
  QImage FFrame;                          // the surface's picture, device pixels
  QRegion FPending;                       // logical surface pixels to compose before the next copy
  bool FRendering = false;                // our own render() calls paint too: those are no news
  std::vector<QPointer<QWidget>> FShown;  // hosted windows shown, the topmost last
  QPointer<QWidget> FGrab;                // the widget a press went to, until every button is up
  QPointer<QWidget> FHover;               // the widget the pointer is over
  QPointer<QWidget> FKeys;        // the hosted window the keys go to (shown or clicked last)
  QPointer<QWidget> FCaptionLit;  // the hosted window whose title bar shows it has the keys
  QPointer<QWidget> FMoving;      // a hosted window the user drags, until the button is up
  QPoint FMoveGrip;               // the pointer's place in it
  bool FDrawingKeys = false;      // a drawing mode
  bool FOverHosted = false;       // the pointer is over a hosted window that takes input
  std::optional<bool> FKeysOn;    // the surface's keyboard interactivity, as last set
  // Qt wakes tooltips only for the window system's own events: the pointer's rest is ours.
  void TipRest(QWidget* AUnder, const QPoint& AGlobal);
  void TipWake();
  QTimer* FTipTimer = nullptr;
  QPointer<QWidget> FTipWidget;
  QPoint FTipGlobal;
  TTabletDevices FTabletDevices;
};
