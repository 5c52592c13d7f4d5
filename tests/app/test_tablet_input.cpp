// A tablet tool's input as the program hands it to the widgets itself: the tablet event, then,
// unless it was taken, a mouse event whose device and point carry the tool and its pressure, as
// the view reads them from Qt's own tablet input on X11.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/TabletInput.h"

namespace {

// Sends strokes through TabletSend, with devices from TTabletDevices, and checks what a widget
// receives. Stroke sends a press, a move and a release; TRecorder turns each tablet or mouse event
// that arrives into one TSeen, in order of arrival, so a test can compare the whole sequence.
// TakeTablet decides whether the tablet event is accepted, and with that whether a mouse event
// follows it. A null device stands for the tablet's mouse and gives mouse events alone.
struct TSeen {
  QEvent::Type Type;
  QPointF Pos;
  Qt::MouseButton Button;
  Qt::MouseButtons Held;
  QInputDevice::DeviceType Device;
  QPointingDevice::PointerType Pointer;
  std::optional<qreal> Pressure;  // as the view reads it: where the device measures one
};

class TRecorder : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<TSeen> Seen;
  bool TakeTablet = false;

 protected:
  // Mouse and tablet events share this base class, so one routine reads both. The pressure is kept
  // only where the device declares the capability, because a point gives a number in either case
  // and it could not be told from a measured one.
  void Record(QSinglePointEvent* AEvent) {
    const QPointingDevice* d = AEvent->pointingDevice();
    std::optional<qreal> pressure;
    if (d->hasCapability(QInputDevice::Capability::Pressure) && !AEvent->points().isEmpty())
      pressure = AEvent->points().front().pressure();
    Seen.push_back({AEvent->type(), AEvent->position(), AEvent->button(), AEvent->buttons(),
                    d->type(), d->pointerType(), pressure});
  }
  void mousePressEvent(QMouseEvent* AEvent) override { Record(AEvent); }
  void mouseMoveEvent(QMouseEvent* AEvent) override { Record(AEvent); }
  void mouseReleaseEvent(QMouseEvent* AEvent) override { Record(AEvent); }
  void tabletEvent(QTabletEvent* AEvent) override {
    Record(AEvent);
    // Left unaccepted, the event goes on to the parent widget, and the mouse event follows if
    // nobody there takes it.
    AEvent->setAccepted(TakeTablet);
  }
};

// A press, a move and a release of a tool.
void Stroke(QWidget& ATarget, const QPointingDevice* ADevice) {
  // The first button is the one that changed, the second the buttons held afterwards: left and
  // left here, none and left for the move, left and none for the release. Positions and pressures
  // differ at each step, so a stale value shows.
  TabletSend(&ATarget, QEvent::MouseButtonPress, QPointF(10, 20), QPointF(110, 120), Qt::LeftButton,
             Qt::LeftButton, Qt::NoModifier, ADevice, 0.3, 1000);
  TabletSend(&ATarget, QEvent::MouseMove, QPointF(12.5, 21), QPointF(112.5, 121), Qt::NoButton,
             Qt::LeftButton, Qt::NoModifier, ADevice, 0.8, 1001);
  TabletSend(&ATarget, QEvent::MouseButtonRelease, QPointF(13, 22), QPointF(113, 122),
             Qt::LeftButton, Qt::NoButton, Qt::NoModifier, ADevice, 0, 1002);
}

TEST(TabletInput, EachToolReachesTheWidgetWithItsDeviceAndPressure) {
  struct TCase {
    const char* Name;
    TWlTabletTool Tool;
    bool HasPressure;
    QInputDevice::DeviceType Device;
    QPointingDevice::PointerType Pointer;
  };
  const TCase cases[] = {
      {"a pen with pressure", TWlTabletTool::Pen, true, QInputDevice::DeviceType::Stylus,
       QPointingDevice::PointerType::Pen},
      {"an eraser with pressure", TWlTabletTool::Eraser, true, QInputDevice::DeviceType::Stylus,
       QPointingDevice::PointerType::Eraser},
      {"a pen without", TWlTabletTool::Pen, false, QInputDevice::DeviceType::Stylus,
       QPointingDevice::PointerType::Pen},
      {"a finger", TWlTabletTool::Touch, false, QInputDevice::DeviceType::TouchScreen,
       QPointingDevice::PointerType::Finger},
  };
  // Declared before devices, which keeps a pointer to it within reach, so it is destroyed after
  // them.
  QObject owner;
  TTabletDevices devices(&owner);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QPointingDevice* device = devices.For(c.Tool, c.HasPressure);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(devices.For(c.Tool, c.HasPressure), device) << "one device per kind of tool";
    TRecorder target;
    Stroke(target, device);
    const std::vector<QEvent::Type> types = {QEvent::TabletPress,   QEvent::MouseButtonPress,
                                             QEvent::TabletMove,    QEvent::MouseMove,
                                             QEvent::TabletRelease, QEvent::MouseButtonRelease};
    const qreal pressures[] = {0.3, 0.8, 0};
    const QPointF positions[] = {{10, 20}, {12.5, 21}, {13, 22}};
    // Stops here on a wrong count, since the loop indexes Seen by the length of types.
    ASSERT_EQ(target.Seen.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i) {
      SCOPED_TRACE(i);
      const TSeen& seen = target.Seen[i];
      EXPECT_EQ(seen.Type, types[i]);
      // Each step gives two records, so i / 2 is the step: i = 3, the mouse move, is compared with
      // {12.5, 21} and pressure 0.8.
      EXPECT_EQ(seen.Pos, positions[i / 2]);
      EXPECT_EQ(seen.Device, c.Device);
      EXPECT_EQ(seen.Pointer, c.Pointer);
      EXPECT_EQ(seen.Held, i < 4 ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton);
      if (c.HasPressure) {
        // The release has pressure 0, which must still arrive as a measured value and not as none.
        ASSERT_TRUE(seen.Pressure.has_value());
        EXPECT_DOUBLE_EQ(*seen.Pressure, pressures[i / 2]);
      } else {
        // Stroke passed 0.3 and 0.8 here too; without the capability they must not be readable.
        EXPECT_FALSE(seen.Pressure.has_value());
      }
    }
  }
}

// A widget that takes the tablet event, or a parent of it that does, has no mouse event; a
// tablet's mouse is the mouse, without a tablet event.
TEST(TabletInput, ATakenTabletEventHasNoMouseEventAndATabletMouseIsTheMouse) {
  QObject owner;
  TTabletDevices devices(&owner);
  EXPECT_EQ(devices.For(TWlTabletTool::Mouse, false), nullptr);

  TRecorder taker;
  taker.TakeTablet = true;
  Stroke(taker, devices.For(TWlTabletTool::Pen, true));
  ASSERT_EQ(taker.Seen.size(), 3U);
  for (const TSeen& seen : taker.Seen) EXPECT_NE(seen.Type, QEvent::MouseButtonPress);

  TRecorder parent;
  parent.TakeTablet = true;
  // Owned by parent, which deletes it at the end of the test.
  auto* child = new TRecorder(&parent);
  Stroke(*child, devices.For(TWlTabletTool::Pen, true));
  // The child leaves each event unaccepted and the parent accepts it. That must hold back the
  // child's mouse events too, or it would have six records.
  EXPECT_EQ(child->Seen.size(), 3U) << "the tablet events only";
  EXPECT_EQ(parent.Seen.size(), 3U) << "taken by the parent";

  TRecorder mouse;
  Stroke(mouse, nullptr);
  ASSERT_EQ(mouse.Seen.size(), 3U);
  EXPECT_EQ(mouse.Seen[0].Type, QEvent::MouseButtonPress);
  EXPECT_EQ(mouse.Seen[0].Device, QInputDevice::DeviceType::Mouse);
  EXPECT_EQ(mouse.Seen[2].Type, QEvent::MouseButtonRelease);
}

}  // namespace
