// Left drags read on the platform's own connection: what is taken comes there whole and in
// order and not on Qt's; what is not taken (a control, another button) is Qt's as before.
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "QtPointerEvents.h"
#include "XClient.h"
#include "platform/DragInput.h"
#include "support/Wait.h"

// X11 last: its macros break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace {

using ynktest::WaitUntil;
using TKind = TDragInput::TKind;

class DragWindow : public QWidget {
 public:
  DragWindow() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    setMouseTracking(true);
  }
  int presses = 0;
  int releases = 0;
  int moves = 0;  // with a button held

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
  void mouseMoveEvent(QMouseEvent* AEvent) override {
    if (AEvent->buttons() != Qt::NoButton) ++moves;
  }
};

class DragInputX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FClient.Ok());
    FWindow.setGeometry(FArea);
    FControl = new QWidget(&FWindow);
    FControl->setGeometry(0, 0, 60, 40);
    FWindow.show();
    ASSERT_TRUE(WaitUntil([&] { return FWindow.windowHandle()->isExposed(); }));
    ASSERT_TRUE(FDrag.Watch(FWindow.winId(), 16));
  }
  // A stroke as the server takes it: press, moves, release.
  void Stroke(const std::vector<QPoint>& APoints) {
    FClient.PointerMove(APoints[0].x(), APoints[0].y());
    FClient.ButtonDown(1);
    for (size_t i = 1; i < APoints.size(); ++i) FClient.PointerMove(APoints[i].x(), APoints[i].y());
    FClient.ButtonUp(1);
  }
  int Count(TKind AKind) const {
    return static_cast<int>(std::count_if(FEvents.begin(), FEvents.end(),
                                          [&](const auto& e) { return e.Kind == AKind; }));
  }

  TXClient FClient;
  const QRect FArea{200, 150, 600, 400};
  DragWindow FWindow;
  QWidget* FControl = nullptr;
  std::vector<TDragInput::TEvent> FEvents;
  int FFrames = 0;
  // Presses over the control are Qt's.
  TDragInput FDrag{{[&](const TDragInput::TEvent& e) { return e.X >= 60 || e.Y >= 40; },
                    [&](const TDragInput::TEvent& e) { FEvents.push_back(e); },
                    [&] { ++FFrames; }}};
};

TEST_F(DragInputX11, ATakenDragComesWholeAndInOrderAndNotOnQtsConnection) {
  TQtPointerEvents qt(FWindow.winId());
  std::vector<QPoint> path;
  path.reserve(40);
  for (int i = 0; i < 40; ++i) path.emplace_back(FArea.x() + 100 + 5 * i, FArea.y() + 100 + i % 7);
  Stroke(path);
  ASSERT_TRUE(WaitUntil([&] { return Count(TKind::Release) == 1; }));

  ASSERT_EQ(FEvents.size(), path.size() + 1);
  EXPECT_EQ(FEvents.front().Kind, TKind::Press);
  for (size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE(i);
    const TDragInput::TEvent& e = FEvents[i];
    EXPECT_EQ(e.Kind, i == 0 ? TKind::Press : TKind::Move);
    EXPECT_EQ(QPointF(e.X, e.Y), QPointF(path[i] - FArea.topLeft()));
    if (i > 0) {
      EXPECT_GE(e.Time, FEvents[i - 1].Time);
    }
  }
  EXPECT_EQ(FEvents.back().Kind, TKind::Release);
  EXPECT_GE(FFrames, 1);
  EXPECT_EQ(qt.MasterMoves, 0);
  EXPECT_EQ(qt.MasterButtons, 0);
  EXPECT_EQ(FWindow.presses, 0);
  EXPECT_FALSE(FDrag.Dragging());

  // Afterwards the pointer is Qt's again.
  FClient.PointerMove(FArea.x() + 300, FArea.y() + 300);
  EXPECT_TRUE(WaitUntil([&] { return qt.MasterMoves > 0; }));
}

// Strokes sent faster than the program reads them: each press is decided before the moves
// behind it, and every one comes in its place.
TEST_F(DragInputX11, BackToBackStrokesKeepTheirPressesReleasesAndMoves) {
  constexpr int Strokes = 25;
  std::vector<QPoint> all;
  for (int s = 0; s < Strokes; ++s) {
    std::vector<QPoint> path;
    path.reserve(4);
    for (int i = 0; i < 4; ++i)
      path.emplace_back(FArea.x() + 80 + 15 * s + 3 * i, FArea.y() + 60 + 10 * i);
    Stroke(path);
    all.insert(all.end(), path.begin(), path.end());
  }
  ASSERT_TRUE(WaitUntil([&] { return Count(TKind::Release) == Strokes; }));
  ASSERT_EQ(FEvents.size(), all.size() + Strokes);
  size_t at = 0;
  for (size_t i = 0; i < FEvents.size(); ++i) {
    SCOPED_TRACE(i);
    const TDragInput::TEvent& e = FEvents[i];
    const size_t inStroke = i % 5;
    EXPECT_EQ(e.Kind, inStroke == 0 ? TKind::Press : inStroke == 4 ? TKind::Release : TKind::Move);
    if (e.Kind == TKind::Release) continue;
    EXPECT_EQ(QPointF(e.X, e.Y), QPointF(all[at] - FArea.topLeft()));
    ++at;
  }
  EXPECT_EQ(FWindow.presses, 0);
}

TEST_F(DragInputX11, WhatIsNotTakenIsQtsAsBefore) {
  // Qt would merge queued moves.
  const bool compress = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  const auto restore = qScopeGuard(
      [compress] { QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, compress); });
  struct TCase {
    const char* name = "";
    QPoint at;  // window coordinates
    int button = 1;
  } cases[] = {
      {"over the control", {20, 20}, 1},
      {"another button", {300, 200}, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int presses = FWindow.presses + (c.button == 1 ? 0 : 1);
    const int releases = FWindow.releases + (c.button == 1 ? 0 : 1);
    const int moves = FWindow.moves;
    const QPoint p = FArea.topLeft() + c.at;
    FClient.PointerMove(p.x(), p.y());
    FClient.ButtonDown(c.button);
    FClient.PointerMove(p.x() + 5, p.y() + 5);
    FClient.PointerMove(p.x() + 10, p.y() + 10);
    FClient.ButtonUp(c.button);
    // The control takes no mouse events itself: Qt hands them to the window.
    EXPECT_TRUE(WaitUntil([&] {
      return FWindow.presses == presses + (c.button == 1 ? 1 : 0) &&
             FWindow.releases == releases + (c.button == 1 ? 1 : 0);
    }));
    // Qt takes the moves (those read before the press was handed over come with it).
    EXPECT_TRUE(WaitUntil([&] { return FWindow.moves >= moves + 2; }));
    EXPECT_TRUE(FEvents.empty());
  }
  FDrag.Unwatch();
  const int presses = FWindow.presses;
  FClient.Click(FArea.x() + 300, FArea.y() + 200);
  EXPECT_TRUE(WaitUntil([&] { return FWindow.presses == presses + 1; })) << "still grabbed";
  EXPECT_TRUE(FEvents.empty());
}

// A pointer plugged in while the program runs is asked what it is, also when it gets the id of
// one unplugged before: a stylus's press is not taken as a mouse's.
TEST_F(DragInputX11, APointerPluggedLaterIsAskedWhatItIs) {
  Display* d = FClient.Display();
  std::vector<int> masters;
  const auto unplug = [&](int AMaster) {
    XIRemoveMasterInfo remove{XIRemoveMaster, AMaster, XIFloating, 0, 0};
    XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
    XSync(d, False);
    masters.erase(std::remove(masters.begin(), masters.end(), AMaster), masters.end());
  };
  const auto cleanup = qScopeGuard([&] {
    while (!masters.empty()) unplug(masters.back());
  });
  // A master pointer of its own, with the device XTest drives beneath it; returns that device.
  const auto plug = [&](const char* AName) {
    XIAddMasterInfo add{XIAddMaster, const_cast<char*>(AName), True, True};
    XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(d, False);
    const QByteArray master = QByteArray(AName) + " pointer";
    const QByteArray slave = QByteArray(AName) + " XTEST pointer";
    int count = 0;
    int device = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
      if (master == devices[i].name) masters.push_back(devices[i].deviceid);
      if (slave == devices[i].name) device = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    return device;
  };
  const auto click = [&](int ADevice, QPoint AAt) {
    XDevice* dev = XOpenDevice(d, static_cast<XID>(ADevice));
    ASSERT_NE(dev, nullptr);
    int axes[2] = {AAt.x(), AAt.y()};
    XTestFakeDeviceMotionEvent(d, dev, False, 0, axes, 2, CurrentTime);
    XTestFakeDeviceButtonEvent(d, dev, 1, True, axes, 2, CurrentTime);
    XTestFakeDeviceButtonEvent(d, dev, 1, False, axes, 2, CurrentTime);
    XCloseDevice(d, dev);
    XFlush(d);
  };
  const QPoint at = FArea.topLeft() + QPoint(300, 200);

  const int mouse = plug("ynktest mouse");
  ASSERT_NE(mouse, 0);
  click(mouse, at);
  ASSERT_TRUE(WaitUntil([&] { return Count(TKind::Release) == 1; }));
  EXPECT_EQ(Count(TKind::Press), 1);

  unplug(masters.back());
  const int stylus = plug("ynktest stylus");
  ASSERT_NE(stylus, 0);
  click(stylus, at + QPoint(20, 0));
  // A stroke of the first pointer after it: the stylus's press was decided by then.
  Stroke({at + QPoint(0, 40), at + QPoint(10, 50)});
  const QPointF end(at + QPoint(10, 50) - FArea.topLeft());
  ASSERT_TRUE(WaitUntil([&] {
    return !FEvents.empty() && FEvents.back().Kind == TKind::Release &&
           QPointF(FEvents.back().X, FEvents.back().Y) == end;
  }));
  EXPECT_EQ(Count(TKind::Press), 2) << "the stylus's press was taken as a mouse's";
  EXPECT_FALSE(FDrag.Dragging());
}

}  // namespace
