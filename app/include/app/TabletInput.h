// A tablet tool's input to the widgets where the program hands it over itself (the native
// Wayland overlay), in the shape Qt gives a tablet's input on X11, so the view reads the same
// device and pressure from it.
//
// Contract:
// - TTabletDevices::For gives one pointing device per kind of tool, with or without pressure: a
//   stylus whose pointer is a pen or an eraser, or a touch screen for a finger; null (the
//   mouse) for a tablet's mouse or lens. The devices live as long as the TTabletDevices.
// - TabletSend sends ATarget the tablet event of AMouseType (move, press or release) first,
//   and unless a widget takes it, the mouse event of ADevice, whose point has APressure. A null
//   ADevice sends the mouse event of the primary pointing device alone. True when a widget
//   took the one or the other.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <array>
#include <cstdint>

#include "platform/WaylandTablet.h"

class QPointingDevice;
class QWidget;

class TTabletDevices {
 public:
  explicit TTabletDevices(QObject* AOwner) : FOwner(AOwner) {}
  const QPointingDevice* For(TWlTabletTool ATool, bool APressure);

 private:
  QObject* FOwner;
  std::array<QPointingDevice*, 8> FDevices{};  // by tool, without and with pressure
};

bool TabletSend(QWidget* ATarget, QEvent::Type AMouseType, const QPointF& ALocal,
                const QPointF& AGlobal, Qt::MouseButton AButton, Qt::MouseButtons AHeld,
                Qt::KeyboardModifiers AModifiers, const QPointingDevice* ADevice, qreal APressure,
                uint32_t ATime);
