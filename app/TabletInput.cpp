/*
 * Turns tablet tool input into Qt events for a widget. TTabletDevices makes one Qt device per tool
 * and pressure ability when first asked and keeps it for later calls. TabletSend offers the input
 * as a tablet event first and falls back to a mouse event if the target does not accept it. A null
 * device, which is what For returns for the mouse tool, skips the tablet step.
 */
#include "app/TabletInput.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

const QPointingDevice* TTabletDevices::For(TWlTabletTool ATool, bool APressure) {
  if (ATool == TWlTabletTool::Mouse) return nullptr;
  // Two slots per tool, the odd one with pressure: the tool of ordinal 2 has slots 4 and 5. The
  // slot number also goes into the device's system id, so no two slots share one.
  const size_t index = static_cast<size_t>(ATool) * 2 + (APressure ? 1 : 0);
  // A reference into the table, so the assignment below fills the slot. FOwner becomes the QObject
  // parent of the device.
  QPointingDevice*& device = FDevices.at(index);
  if (device == nullptr) {
    const bool touch = ATool == TWlTabletTool::Touch;
    const QPointingDevice::PointerType pointer = ATool == TWlTabletTool::Eraser
                                                     ? QPointingDevice::PointerType::Eraser
                                                 : touch ? QPointingDevice::PointerType::Finger
                                                         : QPointingDevice::PointerType::Pen;
    QInputDevice::Capabilities caps = QInputDevice::Capability::Position;
    if (APressure) caps |= QInputDevice::Capability::Pressure;
    device = new QPointingDevice(
        QStringLiteral("tablet"), 0x7961'6b00 + static_cast<qint64>(index),
        touch ? QInputDevice::DeviceType::TouchScreen : QInputDevice::DeviceType::Stylus, pointer,
        caps, 1, 3, QString(), QPointingDeviceUniqueId(), FOwner);
  }
  return device;
}

bool TabletSend(QWidget* ATarget, QEvent::Type AMouseType, const QPointF& ALocal,
                const QPointF& AGlobal, Qt::MouseButton AButton, Qt::MouseButtons AHeld,
                Qt::KeyboardModifiers AModifiers, const QPointingDevice* ADevice, qreal APressure,
                uint32_t ATime) {
  if (ADevice != nullptr) {
    // The tablet event sets the pressure of the device's point, which the mouse event that
    // follows carries (as Qt makes one of a tablet event no widget took).
    const QEvent::Type type = AMouseType == QEvent::MouseMove          ? QEvent::TabletMove
                              : AMouseType == QEvent::MouseButtonPress ? QEvent::TabletPress
                                                                       : QEvent::TabletRelease;
    QTabletEvent t(type, ADevice, ALocal, AGlobal, APressure, 0, 0, 0, 0, 0, AModifiers, AButton,
                   AHeld);
    t.setTimestamp(ATime);
    // Qt events start out accepted; cleared here, the flag read after sending shows whether the
    // target took the event.
    t.setAccepted(false);
    QCoreApplication::sendEvent(ATarget, &t);
    if (t.isAccepted()) return true;
  }
  // This event keeps Qt's accepted default, so the result is true unless the receiver ignores it.
  QMouseEvent e(AMouseType, ALocal, ALocal, AGlobal, AButton, AHeld, AModifiers,
                ADevice != nullptr ? ADevice : QPointingDevice::primaryPointingDevice());
  e.setTimestamp(ATime);
  QCoreApplication::sendEvent(ATarget, &e);
  return e.isAccepted();
}
