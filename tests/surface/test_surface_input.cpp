// Pointer input: the kind a press uses, captured points, shapes and the arc, commits, panning,
// wheel zoom, and what a press without a manager does.
#include <QElapsedTimer>
#include <QScreen>
#include <cmath>
#include <numbers>

#include "SurfaceFixture.h"

namespace {

// Sends presses, moves, releases and wheel steps to a drawing surface and checks what it records
// and shows. A typical test picks a tool with YnkHeadSet, puts the held keys into FKeys, plays a
// drag, then reads the newest record through Last() or the view's offset and zoom. FImage,
// FManager, FSetup and FKeys are shared between the test body and the fixture's helpers, so a key
// stays held until the test assigns FKeys again. Where a test looks at pixels or at a panned view,
// it calls Idle() first.
constexpr uint16_t kShift = 16;
constexpr uint16_t kSpace = 32;

}  // namespace

using SurfaceInput = SurfaceFixture;

// Rectangle and oval kinds are recorded as the plain pen or marker, with the outline as ordinary
// points: 5 for a rectangle (four corners and the first again), 65 for an oval (64 segments and
// the closing point). The line pen keeps its own kind and its two ends.
TEST_F(SurfaceInput, ClickWithoutMovementCommitsOnePointOrAShapeOfEqualPoints) {
  struct Case {
    TYnkType kind;
    TYnkType recorded;
    size_t points;
  };
  const Case cases[] = {
      {YnkPen, YnkPen, 1},         {YnkMarker, YnkMarker, 1},      {YnkEraser, YnkEraser, 1},
      {YnkLinePen, YnkLinePen, 2}, {YnkRectPen, YnkPen, 5},        {YnkRectMarker, YnkMarker, 5},
      {YnkOvalPen, YnkPen, 65},    {YnkOvalMarker, YnkMarker, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    FImage->YnkHeadSet(c.kind, 0xFF0000FF, 4, TStrokeDash::Solid);
    // The undo list grows from case to case, so the size is compared with this one. The assertion
    // after the release also keeps Last() from reading the previous case's stroke.
    const size_t before = FManager.UndoList().size();
    Press(QPointF(100, 80));
    Release(QPointF(100, 80));
    ASSERT_EQ(FManager.UndoList().size(), before + 1);
    EXPECT_EQ(Last().YnkHead.YnkType, c.recorded);
    ASSERT_EQ(Last().YnkPoints.size(), c.points);
    for (const TPointF& p : Last().YnkPoints) EXPECT_EQ(p, (TPointF{100, 80}));
  }
  // The arc kind pressed and released with F held is a circle of radius 0.
  FKeys = {'F'};
  FImage->YnkHeadSet(YnkPen, 0xFF0000FF, 4, TStrokeDash::Solid);
  Press(QPointF(50, 60));
  Release(QPointF(50, 60));
  EXPECT_EQ(Last().YnkHead.YnkType, YnkPen);
  ASSERT_EQ(Last().YnkPoints.size(), 65u);
  for (const TPointF& p : Last().YnkPoints) EXPECT_EQ(p, (TPointF{50, 60}));
}

TEST_F(SurfaceInput, HeldKeysChooseTheStrokeKind) {
  struct Case {
    const char* name;
    TYnkType user;
    TAlphaColor color;
    // Letters are given as capital characters, in one set with codes such as kShift.
    std::set<uint16_t> keys;
    TYnkType recorded;
    // Differs from the user's colour in one case: A turns the rainbow pen into a plain pen, which
    // is recorded in red.
    TAlphaColor recordedColor;
    int32_t recordedOrder = 0;  // the badge number of an order stroke
  };
  const Case cases[] = {
      {"Z+Shift with the pen: straight small arrow",
       YnkPen,
       0xFF00FF00,
       {'Z', kShift},
       YnkLSArPen,
       0xFF00FF00},
      {"X+Shift with the pen: straight double arrow",
       YnkPen,
       0xFF00FF00,
       {'X', kShift},
       YnkLBArPen,
       0xFF00FF00},
      {"Shift with a small-arrow pen: straight small arrow",
       YnkSArPen,
       0xFF00FF00,
       {kShift},
       YnkLSArPen,
       0xFF00FF00},
      {"Shift with a marker: straight marker line",
       YnkMarker,
       0xFF00FF00,
       {kShift},
       YnkLineMarker,
       0xFF00FF00},
      {"A with the order pen: the order pen",
       YnkOrderPen,
       0xFF00FF00,
       {'A'},
       YnkOrderPen,
       0xFF00FF00,
       1},
      {"A with the eraser: the eraser", YnkEraser, 0xFF00FF00, {'A'}, YnkEraser, 0xFF00FF00},
      {"C with a marker: rainbow marker", YnkMarker, 0xFF00FF00, {'C'}, YnkRbMarker, 0xFF00FF00},
      {"A with the rainbow pen: red pen", YnkRbPen, RainbowColor, {'A'}, YnkPen, 0xFFFF0000},
      {"V with a marker: brush marker", YnkMarker, 0xFF00FF00, {'V'}, YnkBrushMarker, 0xFF00FF00},
      {"no key: the user's tool", YnkBrushPen, 0xFF00FF00, {}, YnkBrushPen, 0xFF00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FImage->YnkHeadSet(c.user, c.color, 6, TStrokeDash::Solid);
    FKeys = c.keys;
    const size_t before = FManager.UndoList().size();
    // The three points are not on one line, so the middle one tells the kinds apart: a straight
    // kind drops (60, 40), a freehand kind keeps all three. The check below relies on straight
    // kinds having enum values above YnkIsStroke.
    Drag({QPointF(20, 20), QPointF(60, 40), QPointF(120, 90)});
    ASSERT_EQ(FManager.UndoList().size(), before + 1);
    EXPECT_EQ(Last().YnkHead.YnkType, c.recorded);
    EXPECT_EQ(Last().YnkHead.YnkColor, c.recordedColor);
    EXPECT_EQ(Last().YnkHead.YnkOrder, c.recordedOrder);
    // Straight kinds keep only the ends of the drag.
    if (c.recorded > YnkIsStroke)
      EXPECT_EQ(Last().YnkPoints, (TPolygon{{20, 20}, {120, 90}}));
    else
      EXPECT_EQ(Last().YnkPoints.size(), 3u);
  }
}

TEST_F(SurfaceInput, QGivesTheEraserOfTheSetThicknessAndWThePointer) {
  FSetup.EraserThickness = 33;
  FImage->YnkHeadSet(YnkPen, 0xFF123456, 3, TStrokeDash::Solid);
  FKeys = {'Q'};
  Drag({QPointF(10, 10), QPointF(30, 30)});
  EXPECT_EQ(Last().YnkHead.YnkType, YnkEraser);
  // The width comes from the setup, not from the pen's 3.
  EXPECT_EQ(Last().YnkHead.YnkWidth, 33.0f);

  FKeys = {'W'};
  Drag({QPointF(10, 10), QPointF(30, 30)});
  // The one entry is the eraser stroke drawn with Q above.
  EXPECT_EQ(FManager.UndoList().size(), 1u) << "a pointer records nothing";
  // The head in use can still be read after the release. It carries the setup's pointer colour,
  // not the user's 0xFF123456.
  EXPECT_EQ(FImage->CrYnkHeadGet().YnkType, YnkPointer0);
  EXPECT_EQ(FImage->CrYnkHeadGet().YnkColor, FSetup.PointerColor);
}

TEST_F(SurfaceInput, PenSmoothingSettingSmoothsTheRecordedStroke) {
  FImage->YnkHeadSet(YnkPen, 0xFF123456, 3, TStrokeDash::Solid);
  const auto draw = [this] {
    Drag({QPointF(10, 10), QPointF(60, 15), QPointF(70, 70), QPointF(20, 80), QPointF(90, 40)});
  };
  draw();
  // A copy is needed, because the second drawing makes Last() another record.
  const TPolygon captured = Last().YnkPoints;
  ASSERT_GE(captured.size(), 5u);
  FSetup.IsSmoothing = true;
  draw();
  EXPECT_EQ(Last().YnkPoints, PolygonSmooth(captured));
  // Without this check, a PolygonSmooth that changed nothing would let the test pass even if the
  // setting were ignored.
  EXPECT_NE(Last().YnkPoints, captured);
}

TEST_F(SurfaceInput, PointerToolRecordsNothing) {
  for (TYnkType kind : {YnkPointer0, YnkPointer1}) {
    FImage->YnkHeadSet(kind, 0xFFFF0000, 0, TStrokeDash::Solid);
    Drag({QPointF(10, 10), QPointF(50, 50), QPointF(90, 20)});
    EXPECT_TRUE(FManager.UndoList().empty());
    EXPECT_FALSE(FImage->IsMouseDown());
  }
}

TEST_F(SurfaceInput, FreehandPointsGrowPastTheFirstChunk) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 2, TStrokeDash::Solid);
  Press(QPointF(0, 0));
  // Five moves more than two whole chunks, so the captured points go well past the first one.
  const int moves = 2 * PointsChunk + 5;
  for (int i = 1; i <= moves; ++i) {
    // The path sweeps x from 0 to 399 and then starts a row 10 pixels lower: move 399 is at (399,
    // 0), move 400 at (0, 10). Each move therefore differs from the one before.
    const int row = i / 400;
    Move(QPointF(i % 400, row * 10));
  }
  Release(QPointF(0, 0));
  // One point for the press and one for each move. The release is at (0, 0), away from the last
  // move, and adds none.
  ASSERT_EQ(Last().YnkPoints.size(), static_cast<size_t>(moves + 1));
  const int lastRow = moves / 400;
  EXPECT_EQ(Last().YnkPoints.back(),
            (TPointF{static_cast<float>(moves % 400), static_cast<float>(lastRow * 10)}));
}

// A pointer faster than the display: the loop goes idle after every move, yet the stroke is
// drawn at most once a display frame, and the last move is drawn without a further event.
TEST_F(SurfaceInput, AFastPointerIsDrawnOnceAFrameAndNoMoveIsLeftUndrawn) {
  struct PaintCounter : QObject {
    int Paints = 0;
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++Paints;
      return false;
    }
  } counter;
  const qreal hz = FImage->screen() != nullptr ? FImage->screen()->refreshRate() : 60.0;
  // The clamp keeps a frame between about 4.2 and 33.3 ms, whatever rate the screen reports; at 60
  // Hz it is about 16.7 ms.
  const double period = 1000.0 / std::clamp(hz, 30.0, 240.0);
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Press(QPointF(20, 150));
  Idle();
  QCoreApplication::processEvents();
  // Installed after the press has been drawn, so that its paint is not counted.
  FImage->installEventFilter(&counter);
  QElapsedTimer clock;
  clock.start();
  const int moves = 200;
  for (int i = 1; i <= moves; ++i) {
    Move(QPointF(20 + i * 1.5, 150 + 40 * std::sin(i / 10.0)));
    QCoreApplication::processEvents();
  }
  Idle();
  QCoreApplication::processEvents();
  const double elapsed = static_cast<double>(clock.elapsed());
  FImage->removeEventFilter(&counter);
  EXPECT_GE(counter.Paints, 1);
  // The whole frames that fit in the elapsed time, plus two to allow for a partly used frame at
  // either end. At 60 Hz, 110 ms gives 6 + 2 = 8 paints for the 200 moves.
  EXPECT_LE(counter.Paints, static_cast<int>(elapsed / period) + 2)
      << moves << " moves in " << elapsed << " ms";
  const QPointF last(20 + moves * 1.5, 150 + 40 * std::sin(moves / 10.0));
  EXPECT_EQ(Shown(qRound(last.x()), qRound(last.y())), QColor(Qt::black));
  Release(last);
  // Drawing less often must not thin the stroke: all 200 moves and the press are stored, though
  // far fewer frames may have been painted.
  EXPECT_EQ(Last().YnkPoints.size(), static_cast<size_t>(moves + 1));
}

TEST_F(SurfaceInput, ReleaseOutsideTheWidgetCommits) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 2, TStrokeDash::Solid);
  Press(QPointF(200, 150));
  Move(QPointF(390, 290));
  Move(QPointF(600, 500));  // beyond the widget: still captured
  Release(QPointF(700, -40));
  ASSERT_EQ(FManager.UndoList().size(), 1u);
  // The move outside the widget is kept as it came, not clipped to the edge, while the release's
  // own position is not stored.
  EXPECT_EQ(Last().YnkPoints, (TPolygon{{200, 150}, {390, 290}, {600, 500}}));
  EXPECT_FALSE(FImage->IsMouseDown());
}

TEST_F(SurfaceInput, PointsAreStoredInImageSpace) {
  // Zooming first makes control and image coordinates differ; otherwise points stored without
  // conversion could pass too.
  for (int i = 0; i < 5; ++i) FImage->ViewZoom0();
  const TPointF a = FImage->ScreenToImage(TPointF{120, 70});
  const TPointF b = FImage->ScreenToImage(TPointF{180, 95});
  FImage->YnkHeadSet(YnkLinePen, 0xFF000000, 2, TStrokeDash::Solid);
  Drag({QPointF(120, 70), QPointF(180, 95)});
  EXPECT_EQ(Last().YnkPoints, (TPolygon{a, b}));
  const TPointF back = FImage->ImageToScreen(a);
  EXPECT_NEAR(back.X, 120, 1e-3);
  EXPECT_NEAR(back.Y, 70, 1e-3);
}

TEST_F(SurfaceInput, ArcWithFReleasedWhileDragging) {
  FImage->YnkHeadSet(YnkPen, 0xFF0000FF, 3, TStrokeDash::Solid);
  FKeys = {'F'};
  Press(QPointF(200, 150));  // centre
  Move(QPointF(250, 150));   // radius 50, start of the arc due east
  EXPECT_EQ(FImage->CrYnkHeadGet().YnkType, YnkArc0Pen);
  FKeys.clear();  // F let go: the point of the next move starts the arc, the end follows
  // The pointer stays where it was, since the kind changes at a move. This point, 50 from the
  // centre, becomes the start of the arc.
  Move(QPointF(250, 150));
  EXPECT_EQ(FImage->CrYnkHeadGet().YnkType, YnkArc1Pen);
  Move(QPointF(200, 200));  // end due south: a quarter turn clockwise on screen
  Idle();
  Release(QPointF(200, 200));

  const TPolygon& points = Last().YnkPoints;
  EXPECT_EQ(Last().YnkHead.YnkType, YnkPen);
  ASSERT_EQ(points.size(), 18u);  // 16 segments per quarter turn, m + 2 points
  // From the end's direction to the start's, every point on the circle.
  EXPECT_NEAR(points.front().X, 200, 1e-3);
  EXPECT_NEAR(points.front().Y, 200, 1e-3);
  EXPECT_NEAR(points.back().X, 250, 1e-3);
  EXPECT_NEAR(points.back().Y, 150, 1e-3);
  for (const TPointF& p : points) {
    EXPECT_NEAR(std::hypot(p.X - 200.0, p.Y - 150.0), 50.0, 1e-3);
    // The distance check alone would also accept the long way round through the other three
    // quarters.
    EXPECT_GE(p.X, 200 - 1e-3);  // the south-east quarter only
    EXPECT_GE(p.Y, 150 - 1e-3);
  }
}

TEST_F(SurfaceInput, ArcWithFHeldIsAFullCircle) {
  FImage->YnkHeadSet(YnkMarker, 0xFF0000FF, 3, TStrokeDash::Solid);
  FKeys = {'F'};
  // The radius is the length of (30, 40), which is 50. F is still held at the release, so the
  // circle closes with 64 segments and 65 points.
  Drag({QPointF(200, 150), QPointF(230, 190)});
  EXPECT_EQ(Last().YnkHead.YnkType, YnkMarker);
  ASSERT_EQ(Last().YnkPoints.size(), 65u);
  EXPECT_EQ(Last().YnkPoints.front(), Last().YnkPoints.back());
  for (const TPointF& p : Last().YnkPoints)
    EXPECT_NEAR(std::hypot(p.X - 200.0, p.Y - 150.0), 50.0, 1e-3);
}

TEST_F(SurfaceInput, ArcKindWithoutFStartsTheArcAtTheFirstMove) {
  FImage->YnkHeadSet(YnkArc0Pen, 0xFF0000FF, 3, TStrokeDash::Solid);
  Press(QPointF(100, 100));
  Move(QPointF(100, 60));  // radius 40, start due north
  EXPECT_EQ(FImage->CrYnkHeadGet().YnkType, YnkArc1Pen);
  Move(QPointF(60, 100));  // end due west: three quarters clockwise
  Release(QPointF(60, 100));
  const TPolygon& points = Last().YnkPoints;
  // From north through east and south to west is 270 degrees: 64 * 3 / 4 = 48 segments, and m + 2
  // gives 50 points. As above, the list runs from the arc's end to its start.
  ASSERT_EQ(points.size(), 50u);  // 48 segments
  EXPECT_NEAR(points.front().X, 60, 1e-3);
  EXPECT_NEAR(points.back().Y, 60, 1e-3);
}

TEST_F(SurfaceInput, ShapeGeometry) {
  // The outline goes down the left side first and ends on its first corner.
  EXPECT_EQ(RectPoints({1, 2}, {5, 7}), (TPolygon{{1, 2}, {1, 7}, {5, 7}, {5, 2}, {1, 2}}));
  const TPolygon oval = OvalPoints({0, 0}, {100, 40});
  ASSERT_EQ(oval.size(), 65u);
  EXPECT_EQ(oval[0], (TPointF{50, 40}));  // theta 0 points down the y axis
  // The oval has its centre at (50, 20) and radii 50 and 20. Point 16 of 64 is a quarter turn on
  // from (50, 40), at the right end.
  EXPECT_NEAR(oval[16].X, 100, 1e-4);
  EXPECT_NEAR(oval[16].Y, 20, 1e-4);
  // A start and an end in the same direction: no sweep, two points.
  EXPECT_EQ(ArcPoints({{0, 0}, {10, 0}, {20, 0}}).size(), 2u);
}

TEST_F(SurfaceInput, SpaceDropsTheSelectionAndPans) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(80, 60)});
  FImage->YnkHeadSet(YnkSelectRect, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(20, 20), QPointF(120, 120)});
  ASSERT_EQ(FImage->SelectedListGet().size(), 1u);

  FKeys = {kSpace};
  const TPointF offset = FImage->YnkOffsetGet();
  Press(QPointF(300, 200));
  // The selection goes at the press itself, before any move, and the drop is recorded as an entry
  // of its own.
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone);
  EXPECT_TRUE(FImage->SelectedListGet().empty());
  Move(QPointF(330, 220));
  Idle();
  Release(QPointF(330, 220));
  // The offset moves by the pointer's travel: 330 - 300 = 30 and 220 - 200 = 20.
  EXPECT_EQ(FImage->YnkOffsetGet(), (TPointF{offset.X + 30, offset.Y + 20}));
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone) << "a view move records nothing";
}

TEST_F(SurfaceInput, RectangleSelectionEitherWayTakesTheSameStrokes) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(80, 60)});
  Drag({QPointF(250, 200), QPointF(260, 210)});
  FImage->YnkHeadSet(YnkSelectRect, 0xFF000000, 4, TStrokeDash::Solid);
  // Dragged from the bottom-right corner to the top-left, so the corners arrive in reverse order.
  Drag({QPointF(150, 150), QPointF(10, 10)});
  ASSERT_EQ(Last().YnkHead.YnkType, YnkSelect);
  EXPECT_EQ(Last().SelectIds, (TYnkIdList{0}));
  Drag({QPointF(10, 10), QPointF(150, 150)});
  EXPECT_EQ(Last().SelectIds, (TYnkIdList{0}));
  // A lasso around the second stroke.
  FImage->YnkHeadSet(YnkSelectLasso, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(240, 190), QPointF(280, 190), QPointF(280, 230), QPointF(240, 230)});
  // Ids follow the order in which the strokes were drawn, from 0; the selections recorded in
  // between do not shift them.
  EXPECT_EQ(Last().SelectIds, (TYnkIdList{1}));
  // An empty rectangle deselects.
  FImage->YnkHeadSet(YnkSelectRect, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(300, 10), QPointF(390, 40)});
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone);
}

TEST_F(SurfaceInput, WithoutAManagerInputDoesNothing) {
  FImage->SetYnkManager(nullptr);
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  const float zoom = FImage->YnkZoomGet();
  Press(QPointF(50, 50));
  Move(QPointF(80, 60));
  Release(QPointF(80, 60));
  Wheel(QPointF(100, 100), 120);
  EXPECT_FALSE(FImage->IsMouseDown());
  EXPECT_TRUE(FManager.UndoList().empty());
  EXPECT_EQ(FImage->YnkZoomGet(), zoom);
  // The view itself still zooms.
  FImage->ViewZoom0();
  EXPECT_GT(FImage->YnkZoomGet(), zoom);
}

TEST_F(SurfaceInput, ChangingTheManagerDropsADragInProgress) {
  // Lives on this test's stack, so the surface is given FManager back before the test ends and
  // does not keep a pointer to a destroyed manager.
  TYnkManager other;
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Press(QPointF(50, 50));
  Move(QPointF(80, 60));
  FImage->SetYnkManager(&other);
  // The drag began under one manager and would end under the other; neither may receive the
  // stroke.
  Release(QPointF(80, 60));
  EXPECT_TRUE(FManager.UndoList().empty());
  EXPECT_TRUE(other.UndoList().empty());
  FImage->SetYnkManager(&FManager);
}

TEST_F(SurfaceInput, WheelZoomsAboutThePointerAndDeltaZeroDoesNothing) {
  const TPointF offset = FImage->YnkOffsetGet();
  const float zoom = FImage->YnkZoomGet();
  Wheel(QPointF(100, 80), 0);
  EXPECT_EQ(FImage->YnkOffsetGet(), offset);
  EXPECT_EQ(FImage->YnkZoomGet(), zoom);

  const TPointF under = FImage->ScreenToImage(TPointF{100, 80});
  Wheel(QPointF(100, 80), 1);  // any positive size is one step
  // One step in is a fortieth of the way from the starting zoom to the maximum.
  EXPECT_NEAR(FImage->YnkZoomGet(), zoom + (FImage->YnkZoomMaxGet() - zoom) / 40, 1e-5);
  const TPointF still = FImage->ImageToScreen(under);
  EXPECT_NEAR(still.X, 100, 1e-3);
  EXPECT_NEAR(still.Y, 80, 1e-3);
  // Only the sign counts here as well: -720 undoes the single step made by a delta of 1.
  Wheel(QPointF(100, 80), -720);
  EXPECT_FLOAT_EQ(FImage->YnkZoomGet(), zoom);
}

TEST_F(SurfaceInput, OrderStrokesAreNumberedAndPreviewedInTheirColour) {
  FImage->YnkHeadSet(YnkOrderPen, 0xFF000000, 6, TStrokeDash::Solid);
  Drag({QPointF(40, 40), QPointF(60, 40), QPointF(80, 40)});
  EXPECT_EQ(Last().YnkHead.YnkOrder, 1);
  // The second stroke's preview is drawn in the colour of number 2.
  Press(QPointF(40, 200));
  Move(QPointF(60, 200));
  Move(QPointF(120, 200));
  Idle();
  const QColor shown = Shown(90, 200);
  // CycleColors is indexed by the stroke's number itself, so number 2 takes entry 2. The tool's
  // own colour is black, which would show here if the preview used it.
  EXPECT_EQ(shown.rgba(), CycleColors[2]) << qPrintable(shown.name(QColor::HexArgb));
  Release(QPointF(120, 200));
  EXPECT_EQ(Last().YnkHead.YnkOrder, 2);
}

TEST_F(SurfaceInput, HistoryChangedIsSignalledForEveryChange) {
  int signals = 0;
  QObject::connect(FImage, &TYnkImage::HistoryChanged, [&signals] { ++signals; });
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(80, 60)});
  EXPECT_EQ(signals, 1);
  EXPECT_TRUE(FImage->CanUndo());
  FImage->Undo();
  EXPECT_EQ(signals, 2);
  EXPECT_TRUE(FImage->CanRedo());
  FImage->Redo();
  FImage->EraseAll();
  // Redo and EraseAll add one signal each to the two already counted.
  EXPECT_EQ(signals, 4);
  FKeys = {kSpace};
  // Nothing is selected at this point, so the press has no selection to drop and records no entry.
  Drag({QPointF(50, 50), QPointF(80, 60)});
  EXPECT_EQ(signals, 4) << "a view move changes no history";
}
