// Overlay helpers under the test X server: click-through input shape, raising, the check
// for other windows above, the stacking watch, and what the display offers.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "XClient.h"
#include "platform/Overlay.h"
#include "platform/Services.h"
#include "support/Wait.h"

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

TEST_F(OverlayX11, DisplayServices) {
  // The test X server runs picom (unless told otherwise) and is not XWayland.
  EXPECT_EQ(CompositorRunning(), !qEnvironmentVariableIsSet("YNK_TEST_NO_COMPOSITOR"));
  EXPECT_FALSE(WaylandSession());
}

}  // namespace
