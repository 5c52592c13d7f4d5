// The held-key tools against the real global key state, under the test X server: keys are
// pressed with xdotool (XTest) and read through the platform's KeyPressed. A drag with the
// real pointer released outside the window still commits.
#include "SurfaceX11Fixture.h"

namespace {

// Checks which stroke, selection or pan results when actual keys are down during a gesture, and
// what a drag with the actual pointer records. Each key pairs the name xdotool understands with
// the code that KeyPressed takes. Hold and Let send the names and then wait on the codes, so a
// gesture starts only once the program itself sees the keys as down or up. Key state belongs to
// the whole X server, so a Hold needs its Let before the next gesture, or the key would alter that
// one too.
struct Key {
  const char* xname;
  uint16_t vk;
};

}  // namespace

class SurfaceX11 : public SurfaceX11Fixture {
 protected:
  // Waits until all keys read as pressed, since a combination such as Z with Shift would choose
  // another tool if one of them came late. An empty list returns before xdotool is started.
  void Hold(const std::vector<Key>& keys) {
    QStringList arguments{QStringLiteral("keydown")};
    for (const Key& k : keys) arguments << QString::fromLatin1(k.xname);
    if (keys.empty()) return;
    ASSERT_TRUE(Xdotool(arguments));
    ASSERT_TRUE(WaitUntil([&] {
      return std::all_of(keys.begin(), keys.end(), [](const Key& k) { return KeyPressed(k.vk); });
    }));
  }
  // The counterpart of Hold: it waits until none of the keys reads as pressed, because one late
  // release would be enough to change the next stroke.
  void Let(const std::vector<Key>& keys) {
    QStringList arguments{QStringLiteral("keyup")};
    for (const Key& k : keys) arguments << QString::fromLatin1(k.xname);
    if (keys.empty()) return;
    ASSERT_TRUE(Xdotool(arguments));
    ASSERT_TRUE(WaitUntil([&] {
      return std::none_of(keys.begin(), keys.end(), [](const Key& k) { return KeyPressed(k.vk); });
    }));
  }
};

TEST_F(SurfaceX11, HeldKeysChooseTheStrokeKind) {
  const Key shift{"shift", 16};
  struct Case {
    const char* name;
    // The kind set by the user, which may differ from the kind the committed stroke records while
    // keys are held.
    TYnkType user;
    TAlphaColor color;
    std::vector<Key> keys;
    TYnkType recorded;
    TAlphaColor recordedColor;
    int32_t recordedOrder = 0;  // the badge number of an order stroke
  };
  // Held keys may replace the kind, the colour or neither. A turns the rainbow pen into a plain
  // pen in solid red but leaves the order pen and the eraser as they are, and the first order
  // stroke gets number 1. Letter codes are the capitals, although xdotool is given lower case
  // names.
  const Case cases[] = {
      {"Z+Shift with the pen", YnkPen, 0xFF00FF00, {{"z", 'Z'}, shift}, YnkLSArPen, 0xFF00FF00},
      {"Shift with a small-arrow pen", YnkSArPen, 0xFF00FF00, {shift}, YnkLSArPen, 0xFF00FF00},
      {"Shift with a marker", YnkMarker, 0xFF00FF00, {shift}, YnkLineMarker, 0xFF00FF00},
      {"A with the order pen", YnkOrderPen, 0xFF00FF00, {{"a", 'A'}}, YnkOrderPen, 0xFF00FF00, 1},
      {"A with the eraser", YnkEraser, 0xFF00FF00, {{"a", 'A'}}, YnkEraser, 0xFF00FF00},
      {"C with a marker", YnkMarker, 0xFF00FF00, {{"c", 'C'}}, YnkRbMarker, 0xFF00FF00},
      {"A with the rainbow pen", YnkRbPen, RainbowColor, {{"a", 'A'}}, YnkPen, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FImage->YnkHeadSet(c.user, c.color, 6, TStrokeDash::Solid);
    Hold(c.keys);
    // Strokes pile up in the manager from case to case, so the growth by one is checked and not a
    // fixed count.
    const size_t before = FManager.UndoList().size();
    Drag({QPointF(20, 20), QPointF(60, 40), QPointF(120, 90)});
    // The keys are let go before the checks, because a failing ASSERT leaves the test at once and
    // would otherwise leave them pressed.
    Let(c.keys);
    ASSERT_EQ(FManager.UndoList().size(), before + 1);
    EXPECT_EQ(Last().YnkHead.YnkType, c.recorded);
    EXPECT_EQ(Last().YnkHead.YnkColor, c.recordedColor);
    EXPECT_EQ(Last().YnkHead.YnkOrder, c.recordedOrder);
  }
}

TEST_F(SurfaceX11, SpaceDropsTheSelectionAndPans) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(80, 60)});
  FImage->YnkHeadSet(YnkSelectRect, 0xFF000000, 4, TStrokeDash::Solid);
  // The rectangle from (20, 20) to (120, 120) encloses the whole stroke, so exactly one item is
  // selected.
  Drag({QPointF(20, 20), QPointF(120, 120)});
  ASSERT_EQ(FImage->SelectedListGet().size(), 1u);
  const Key space{"space", 32};
  Hold({space});
  const TPointF offset = FImage->YnkOffsetGet();
  Drag({QPointF(300, 200), QPointF(330, 220)});
  Let({space});
  // Dropping the selection is itself recorded as the last item. The pan moves the offset by the
  // drag's own distance, 330 - 300 = 30 and 220 - 200 = 20.
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone);
  EXPECT_TRUE(FImage->SelectedListGet().empty());
  EXPECT_EQ(FImage->YnkOffsetGet(), (TPointF{offset.X + 30, offset.Y + 20}));
}

TEST_F(SurfaceX11, RealPointerReleasedOutsideTheWindowCommits) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  const auto at = [](QPoint p) {
    return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
  };
  // The window manager may still be placing the window: move the pointer until the widget
  // itself sees it at the intended point.
  const QPoint target(50, 60);
  ASSERT_TRUE(WaitUntil([&] {
    if (FImage->underMouse() && FImage->mapFromGlobal(QCursor::pos()) == target) return true;
    Xdotool(at(FImage->mapToGlobal(target)));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return false;
  }));
  // Both points are converted to global coordinates only now, after the window has come to rest.
  const QPoint inside = FImage->mapToGlobal(QPoint(200, 150));
  const QPoint outside = FImage->mapToGlobal(QPoint(kWidth + 200, kHeight + 150));
  ASSERT_TRUE(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
  ASSERT_TRUE(WaitUntil([this] { return FImage->IsMouseDown(); }))
      << "pointer " << QCursor::pos().x() << "," << QCursor::pos().y() << ", window at "
      << FParent->geometry().x() << "," << FParent->geometry().y() << ", window id "
      << FParent->winId() << ", under the pointer: " << [] {
           QProcess p;
           p.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
           p.waitForFinished();
           return p.readAllStandardOutput().trimmed().toStdString();
         }();
  ASSERT_TRUE(Xdotool(at(inside)));
  ASSERT_TRUE(Xdotool(at(outside)));
  // The pointer must have arrived outside before the button goes up, or the release could still
  // happen inside the window and the test would prove nothing.
  ASSERT_TRUE(WaitUntil([&] { return QCursor::pos() == outside; }));
  ASSERT_TRUE(Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
  ASSERT_TRUE(WaitUntil([this] { return !FManager.UndoList().empty(); }));
  const TPolygon& points = Last().YnkPoints;
  EXPECT_EQ(points.front(), (TPointF{50, 60}));
  // The end point is kept where the pointer was, at (600, 450), and is not cut back to the view of
  // 400 by 300.
  EXPECT_EQ(points.back(), (TPointF{kWidth + 200.0f, kHeight + 150.0f}));
  EXPECT_FALSE(FImage->IsMouseDown());
}

TEST_F(SurfaceX11, ArcWithFHeldAndLetGoWhileDragging) {
  const Key f{"f", 'F'};
  FImage->YnkHeadSet(YnkPen, 0xFF0000FF, 3, TStrokeDash::Solid);
  // F held to the release: a full circle.
  Hold({f});
  Drag({QPointF(200, 150), QPointF(230, 190)});
  Let({f});
  // The drag of 30 by 40 gives a radius of 50. A full circle has 64 steps and so 65 points,
  // counting both ends.
  ASSERT_EQ(Last().YnkPoints.size(), 65u);
  // F let go while dragging: an arc from the radius point clockwise to the pointer.
  Hold({f});
  Press(QPointF(200, 150));
  Move(QPointF(250, 150));
  Let({f});
  // The same position again, now without F, lets the change of key be noticed while the pointer is
  // still at the radius point (250, 150).
  Move(QPointF(250, 150));
  Move(QPointF(200, 200));
  Release(QPointF(200, 200));
  ASSERT_EQ(Last().YnkPoints.size(), 18u);
  // The centre is (200, 150) and the radius 50. The list begins at the pointer's end, where Y is
  // 150 + 50 = 200, and finishes at the radius point, where X is 200 + 50 = 250.
  EXPECT_NEAR(Last().YnkPoints.front().Y, 200, 1e-3);
  EXPECT_NEAR(Last().YnkPoints.back().X, 250, 1e-3);
}
