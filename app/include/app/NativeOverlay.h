// TNativeOverlay: shows the overlay window in the desktop implementation's own surface (the
// layer-shell one on Wayland) instead of as a window of Qt's, and hands that surface's input
// to the window's widgets as Qt events.
//
// Contract:
// - Made for AWindow before it is first shown; AWindow is then never mapped by Qt
//   (Qt::WA_DontShowOnScreen) and the surface is shown and hidden with it, on the monitor it
//   covers.
// - The surface shows the drawing surface AImage's own composition, copied by the rows it
//   repainted. Child widgets other than the drawing surface (the toolbar, popups) are not drawn
//   into it yet; pointer input reaches whatever child lies under the pointer.
// - Pointer samples become mouse, wheel and leave events of the widget under the pointer (the
//   one pressed on keeps them until the last button is released); keys become key events of
//   AWindow carrying the X keycode and keysym, as Qt's xcb platform gives them.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class TWaylandOverlay;
class TYnkImage;

class TNativeOverlay : public QObject {
  Q_OBJECT

 public:
  TNativeOverlay(QWidget* AWindow, TYnkImage* AImage, TWaylandOverlay& AOverlay);

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QWidget* FWindow;
  TYnkImage* FImage;
  TWaylandOverlay& FOverlay;
  QPointer<QWidget> FGrab;   // the widget a press went to, until every button is up
  QPointer<QWidget> FHover;  // the widget the pointer is over
};
