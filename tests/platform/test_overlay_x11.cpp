// Overlay helpers under the test X server: click-through input shape, raising, the check
// for other windows above, the stacking watch, and what the display offers.
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "QtPointerEvents.h"
#include "XClient.h"
#include "platform/Desktop.h"
#include "platform/Overlay.h"
#include "platform/Services.h"
#include "support/Wait.h"

// X11 last: its macros break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/XInput2.h>

namespace {

using ynktest::WaitUntil;

class OverlayWindow : public QWidget {
 public:
  OverlayWindow() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), QColor(0, 0, 0, 1));
  }
};

bool Shown(QWidget& AWidget) {
  AWidget.show();
  return WaitUntil(
      [&] { return AWidget.windowHandle() != nullptr && AWidget.windowHandle()->isExposed(); });
}

class OverlayX11 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FClient.Ok()); }
  // The shape goes out on Qt's connection and the clicks on the test's own, which the server
  // may take in either order: a click waits until the server holds the shape.
  bool ShapeIs(const QWidget& AWindow, const QRegion& AShape) {
    return WaitUntil([&] { return FClient.InputShape(AWindow.winId()) == AShape; });
  }
  TXClient FClient;
};

TEST_F(OverlayX11, InputShapeLetsClicksThroughWhereNothingIsDrawn) {
  const QRect area(1000, 100, 300, 300);
  const unsigned long below = FClient.WindowCreate(area, Qt::white, true, true);
  ASSERT_TRUE(FClient.WindowWaitMapped(below));
  OverlayWindow overlay;
  overlay.setGeometry(area);
  ASSERT_TRUE(Shown(overlay));

  QImage ink(area.size(), QImage::Format_ARGB32_Premultiplied);
  ink.fill(Qt::transparent);
  QPainter(&ink).fillRect(0, 0, 100, 100, Qt::red);
  WindowInputShapeSet(overlay.winId(), InputRectsFromImage(ink, {QRect(250, 250, 50, 50)}));
  ASSERT_TRUE(ShapeIs(overlay, QRegion(QRect(0, 0, 100, 100)) + QRect(250, 250, 50, 50)));

  struct Case {
    QPoint at;  // window coordinates
    bool toOverlay = false;
  };
  const Case cases[] = {
      {{50, 50}, true}, {{200, 200}, false}, {{275, 275}, true}, {{150, 20}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x());
    const int overlayBefore = overlay.presses;
    const int belowBefore = FClient.ButtonPresses(below);
    FClient.Click(area.x() + c.at.x(), area.y() + c.at.y());
    if (c.toOverlay) {
      EXPECT_TRUE(WaitUntil([&] { return overlay.presses == overlayBefore + 1; }));
      EXPECT_EQ(FClient.ButtonPresses(below), belowBefore);
    } else {
      EXPECT_TRUE(WaitUntil([&] { return FClient.ButtonPresses(below) == belowBefore + 1; }));
      EXPECT_EQ(overlay.presses, overlayBefore);
    }
  }

  // The shape stays when the window is hidden and shown again.
  overlay.hide();
  ASSERT_TRUE(Shown(overlay));
  int belowBefore = FClient.ButtonPresses(below);
  FClient.Click(area.x() + 200, area.y() + 200);
  EXPECT_TRUE(WaitUntil([&] { return FClient.ButtonPresses(below) == belowBefore + 1; }));

  // A region works the same way; reset gives the whole window its input back.
  WindowInputShapeSet(overlay.winId(), QRegion(0, 0, 10, 10));
  ASSERT_TRUE(ShapeIs(overlay, QRegion(0, 0, 10, 10)));
  belowBefore = FClient.ButtonPresses(below);
  FClient.Click(area.x() + 50, area.y() + 50);
  EXPECT_TRUE(WaitUntil([&] { return FClient.ButtonPresses(below) == belowBefore + 1; }));
  WindowInputShapeReset(overlay.winId());
  ASSERT_TRUE(ShapeIs(overlay, QRegion(overlay.rect())));
  const int overlayBefore = overlay.presses;
  belowBefore = FClient.ButtonPresses(below);
  FClient.Click(area.x() + 200, area.y() + 200);
  EXPECT_TRUE(WaitUntil([&] { return overlay.presses == overlayBefore + 1; }));
  EXPECT_EQ(FClient.ButtonPresses(below), belowBefore);
}

TEST_F(OverlayX11, ManyRectanglesKeepTheConnectionWorking) {
  // A checkerboard far beyond the Shape extension's rectangle limit.
  const QRect area(100, 500, 800, 400);
  OverlayWindow overlay;
  overlay.setGeometry(area);
  ASSERT_TRUE(Shown(overlay));
  QImage ink(area.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < ink.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(ink.scanLine(y));
    for (int x = 0; x < ink.width(); ++x) row[x] = ((x + y) % 2) != 0 ? 0xff000000U : 0U;
  }
  const TInputRects rects = InputRectsFromImage(ink);
  ASSERT_GT(rects.size(), 100000U);
  WindowInputShapeSet(overlay.winId(), rects);
  // Qt's connection still works: the window still gets a press on an inked pixel.
  const int before = overlay.presses;
  FClient.Click(area.x() + 11, area.y() + 10);
  EXPECT_TRUE(WaitUntil([&] { return overlay.presses == before + 1; }));
}

TEST_F(OverlayX11, OtherWindowAboveAndRaise) {
  OverlayWindow overlay;
  overlay.setGeometry(100, 600, 300, 200);
  ASSERT_TRUE(Shown(overlay));
  const WId id = overlay.winId();
  EXPECT_TRUE(WaitUntil([&] { return !OtherWindowAbove(id); }));

  // Another program's window above, elsewhere on the screen: not in the way.
  const unsigned long far = FClient.WindowCreate(QRect(1000, 900, 50, 50), Qt::green, true);
  ASSERT_TRUE(FClient.WindowWaitMapped(far));
  EXPECT_FALSE(OtherWindowAbove(id));

  // Over it: in the way until the overlay is raised again.
  const unsigned long over = FClient.WindowCreate(QRect(150, 650, 50, 50), Qt::green, true);
  ASSERT_TRUE(FClient.WindowWaitMapped(over));
  EXPECT_TRUE(OtherWindowAbove(id));
  // The answer is kept between changes; it follows the window moved away and back.
  const auto moveOver = [&](int AX) {
    XMoveWindow(FClient.Display(), over, AX, 650);
    XFlush(FClient.Display());
  };
  moveOver(1200);
  EXPECT_TRUE(WaitUntil([&] { return !OtherWindowAbove(id); }));
  moveOver(150);
  EXPECT_TRUE(WaitUntil([&] { return OtherWindowAbove(id); }));
  WindowRaise(id);
  EXPECT_TRUE(WaitUntil([&] { return !OtherWindowAbove(id); }));

  // The program's own popup above the overlay does not count.
  OverlayWindow popup;
  popup.setGeometry(120, 620, 100, 100);
  ASSERT_TRUE(Shown(popup));
  WindowRaise(popup.winId());
  EXPECT_FALSE(OtherWindowAbove(id));
  popup.hide();

  // A managed window of another program, framed by the window manager.
  const unsigned long managed = FClient.WindowCreate(QRect(200, 700, 200, 150), Qt::green, false);
  ASSERT_TRUE(FClient.WindowWaitMapped(managed));
  FClient.WindowDestroy(over);
  WindowRaise(id);
  EXPECT_TRUE(WaitUntil([&] { return !OtherWindowAbove(id); }));
  EXPECT_FALSE(OtherWindowAbove(0));
}

TEST_F(OverlayX11, StackingWatchReportsNewWindows) {
  int calls = 0;
  StackingWatchSet([&] { ++calls; });
  const unsigned long w = FClient.WindowCreate(QRect(500, 500, 40, 40), Qt::green, true);
  EXPECT_TRUE(WaitUntil([&] { return calls > 0; }));
  const int seen = calls;
  FClient.WindowDestroy(w);
  FClient.WindowCreate(QRect(600, 500, 40, 40), Qt::green, true);
  EXPECT_TRUE(WaitUntil([&] { return calls > seen; }));
  StackingWatchSet({});
}

// The event mask AWindow holds for ADevice on Qt's connection (empty when none).
std::vector<unsigned char> SelectedMask(WId AWindow, int ADevice) {
  int count = 0;
  XIEventMask* masks =
      XIGetSelectedEvents(TQtPointerEvents::QtDisplay(), static_cast<Window>(AWindow), &count);
  std::vector<unsigned char> out;
  for (int i = 0; i < count; ++i)
    if (masks[i].deviceid == ADevice) out.assign(masks[i].mask, masks[i].mask + masks[i].mask_len);
  if (masks != nullptr) XFree(masks);
  return out;
}

bool Has(const std::vector<unsigned char>& AMask, int AEvent) {
  return static_cast<size_t>(AEvent / 8) < AMask.size() && XIMaskIsSet(AMask.data(), AEvent);
}

// Qt selects pointer events for every device, so each motion comes twice: from the master
// pointer and from the device beneath it. Afterwards only the master's come, and buttons,
// enter and leave still reach the window.
TEST_F(OverlayX11, PointerEventsComeOnceFromTheMasterPointer) {
  const QRect area(300, 200, 400, 300);
  OverlayWindow overlay;
  overlay.setGeometry(area);
  ASSERT_TRUE(Shown(overlay));
  const WId id = overlay.winId();
  ASSERT_TRUE(Has(SelectedMask(id, XIAllDevices), XI_Motion)) << "Qt's own selection changed";

  // Qt would merge queued moves before they reach the filter.
  const bool compress = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  const auto restore = qScopeGuard(
      [compress] { QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, compress); });
  TQtPointerEvents count(id);
  constexpr int Moves = 20;
  const auto stroke = [&](int AY) {
    for (int i = 0; i < Moves; ++i) FClient.PointerMove(area.x() + 20 + 10 * i, area.y() + AY);
  };
  stroke(50);
  ASSERT_TRUE(WaitUntil([&] { return count.MasterMoves >= Moves; }));
  // (The very first motion may reach the device's events elsewhere.)
  EXPECT_GE(count.SlaveMoves, Moves - 1) << "Qt's selection no longer doubles motions";

  ASSERT_TRUE(WindowPointerEventsOnce(id));
  EXPECT_TRUE(SelectedMask(id, XIAllDevices).empty());
  const std::vector<unsigned char> master = SelectedMask(id, XIAllMasterDevices);
  for (int e : {XI_Motion, XI_ButtonPress, XI_ButtonRelease, XI_Enter, XI_Leave})
    EXPECT_TRUE(Has(master, e)) << "event " << e;
  // Again (a window shown anew) changes nothing.
  EXPECT_TRUE(WindowPointerEventsOnce(id));
  EXPECT_EQ(SelectedMask(id, XIAllMasterDevices), master);

  count.MasterMoves = count.SlaveMoves = count.ButtonStates = count.ModifierStates = 0;
  stroke(150);
  // A slave's motion comes before its master's: all are in once the master's are.
  ASSERT_TRUE(WaitUntil([&] { return count.MasterMoves >= Moves; }));
  EXPECT_EQ(count.MasterMoves, Moves);
  EXPECT_EQ(count.SlaveMoves, 0);

  const int before = overlay.presses;
  FClient.Click(area.x() + 100, area.y() + 100);
  EXPECT_TRUE(WaitUntil([&] { return overlay.presses == before + 1; }));
  // The buttons do not come a second time in the keyboard's state; its own changes still do
  // (and come after what the click sent).
  FClient.KeyDown("Shift_L");
  FClient.KeyUp("Shift_L");
  EXPECT_TRUE(WaitUntil([&] { return count.ModifierStates >= 2; }));
  EXPECT_EQ(count.ButtonStates, 0);
  EXPECT_TRUE(WaitUntil([&] { return overlay.underMouse(); }));
  FClient.PointerMove(area.x() + area.width() + 50, area.y() + 100);
  EXPECT_TRUE(WaitUntil([&] { return !overlay.underMouse(); })) << "no leave";

  EXPECT_FALSE(WindowPointerEventsOnce(0));
}

TEST_F(OverlayX11, DisplayServices) {
  // The test X server runs picom (unless told otherwise) and is not XWayland.
  EXPECT_EQ(CompositorRunning(), !qEnvironmentVariableIsSet("YNK_TEST_NO_COMPOSITOR"));
  EXPECT_FALSE(WaylandSession());
}

// A compositing manager that starts or stops later is seen, and the watcher is told.
TEST_F(OverlayX11, CompositorRunningFollowsTheManagersSelection) {
  if (!qEnvironmentVariableIsSet("YNK_TEST_NO_COMPOSITOR"))
    GTEST_SKIP() << "picom holds the selection";
  int changes = 0;
  Desktop().CompositorWatch([&] { ++changes; });
  const auto unwatch = qScopeGuard([] { Desktop().CompositorWatch({}); });
  EXPECT_FALSE(CompositorRunning());
  Display* d = FClient.Display();
  const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
  const Window manager = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, selection, manager, CurrentTime);
  XFlush(d);
  EXPECT_TRUE(WaitUntil([&] { return CompositorRunning(); }));
  EXPECT_TRUE(WaitUntil([&] { return changes >= 1; }));
  const int seen = changes;
  // A manager that dies leaves the selection with its window.
  XDestroyWindow(d, manager);
  XFlush(d);
  EXPECT_TRUE(WaitUntil([&] { return !CompositorRunning(); }));
  EXPECT_TRUE(WaitUntil([&] { return changes > seen; }));
}

}  // namespace
