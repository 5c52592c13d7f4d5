// A surface in a shown 400 x 300 window over a whiteboard, with its own history and a key
// state the test holds keys in; pointer events are sent to the widget.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "settings/Settings.h"
#include "support/Pixels.h"
#include "support/Wait.h"
#include "surface/YnkImage.h"

// The shared wait and image checks.
using ynktest::DumpImage;
using ynktest::MaxDifference;
using ynktest::WaitUntil;

class SurfaceFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  void SetUp() override {
    FParent = std::make_unique<QWidget>();
    FParent->resize(kWidth, kHeight);
    FImage = new TYnkImage(FParent.get());
    FImage->SetupSet(FSetup);
    FImage->KeyStateSet([this](uint16_t key) { return FKeys.count(key) != 0; });
    FParent->show();
    FImage->Open(ymWbrd, QString());
    FImage->SetYnkManager(&FManager);
    QCoreApplication::processEvents();
  }

  void TearDown() override { FParent.reset(); }

  void Send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, FImage->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(FImage, &event);
  }
  void Press(QPointF p) { Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
  void Move(QPointF p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void Hover(QPointF p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void Release(QPointF p) { Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
  void Wheel(QPointF p, int delta) {
    QWheelEvent event(p, FImage->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(FImage, &event);
  }
  // Lets the stroke in progress be drawn.
  void Idle() {
    ASSERT_TRUE(WaitUntil([this] { return !FImage->IsDrawPending(); }));
  }
  // Press, moves through the points, idle drawing, release at the last point.
  void Drag(std::initializer_list<QPointF> points) {
    auto it = points.begin();
    Press(*it);
    for (++it; it != points.end(); ++it) Move(*it);
    Idle();
    Release(*(points.end() - 1));
  }
  const TYnkCommand& Last() const { return *FManager.UndoList().back(); }
  QColor Shown(int x, int y) const { return FImage->DisplayedBitmap().pixelColor(x, y); }

  TYnkManager FManager;
  // The settings the surface reads; a test may change them at any time.
  TSetup FSetup;
  std::unique_ptr<QWidget> FParent;
  TYnkImage* FImage = nullptr;
  std::set<uint16_t> FKeys;
};
