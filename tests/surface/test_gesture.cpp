// Pointer input driven without a widget: a gesture and a view over a whiteboard, with a client
// that records what they ask their owner to do.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "render/Render.h"
#include "settings/Settings.h"
#include "surface/YnkGesture.h"
#include "surface/YnkView.h"

#include "WhiteboardView.h"

namespace {

constexpr uint16_t kSpace = 32;

struct TCursorShown {
  TYnkType Kind;
  TAlphaColor Color;
  friend bool operator==(const TCursorShown&, const TCursorShown&) = default;
};

class Recorder final : public TYnkViewClient, public TYnkGestureClient {
 public:
  void ViewRepaint(const QRect& ARect) override { Repaints.push_back(ARect); }
  void ViewMoved() override { ++Moved; }
  void GestureHistoryChanged() override { ++HistoryChanges; }
  void GestureDrawRequest() override { ++DrawRequests; }
  void GestureCursor(TYnkType AKind, TAlphaColor AColor) override {
    Cursors.push_back({AKind, AColor});
  }

  std::vector<QRect> Repaints;
  std::vector<TCursorShown> Cursors;
  int Moved = 0;
  int HistoryChanges = 0;
  int DrawRequests = 0;
};

class Gesture : public WhiteboardViewTest<Recorder> {
 protected:
  void SetUp() override {
    WhiteboardViewTest::SetUp();
    FGesture.KeyStateSet([this](uint16_t key) { return KeyHeld(key); });
  }

  // Press, moves through the points with the idle drawing after each, release.
  void Drag(std::initializer_list<TPointF> points) {
    auto it = points.begin();
    FGesture.ImageMouseDown(it->X, it->Y);
    for (++it; it != points.end(); ++it) {
      FGesture.ImageMouseMove(it->X, it->Y);
      FGesture.IdleDraw();
    }
    FGesture.ImageMouseUp();
  }
  QColor Shown(int x, int y) const { return FView.DisplayedBitmap().pixelColor(x, y); }
  TYnkGesture FGesture{FView, FClient};
};

TEST_F(Gesture, AStrokeIsPreviewedInItsRegionAndCommittedAtTheRelease) {
  FGesture.YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  FGesture.ImageMouseDown(50, 50);
  FGesture.ImageMouseMove(150, 80);
  FGesture.ImageMouseMove(250, 60);
  EXPECT_GE(FClient.DrawRequests, 1);
  EXPECT_TRUE(FGesture.IsDrawPending());
  EXPECT_TRUE(FManager.UndoList().empty()) << "nothing is recorded before the release";

  FClient.Repaints.clear();
  FGesture.IdleDraw();
  EXPECT_FALSE(FGesture.IsDrawPending());
  EXPECT_EQ(Shown(150, 80), QColor(Qt::blue));
  // Only the stroke's region was shown again, not the whole view.
  ASSERT_EQ(FClient.Repaints.size(), 1u);
  const QRect part = FClient.Repaints.front();
  EXPECT_TRUE(part.contains(QPoint(50, 50)) && part.contains(QPoint(250, 60)));
  EXPECT_LT(part.height(), kSize.height() / 2);
  EXPECT_FALSE(part.contains(QPoint(150, 200)));

  FGesture.ImageMouseUp();
  ASSERT_EQ(FManager.UndoList().size(), 1u);
  EXPECT_EQ(Last().YnkHead.YnkType, YnkPen);
  EXPECT_EQ(Last().YnkHead.YnkColor, 0xFF0000FFu);
  EXPECT_EQ(Last().YnkPoints, (TPolygon{{50, 50}, {150, 80}, {250, 60}}));
  EXPECT_EQ(FClient.HistoryChanges, 1);
  EXPECT_EQ(Shown(150, 80), QColor(Qt::blue));
  // The commit shows the stroke's ink again, not the whole view.
  const QRect committed = FClient.Repaints.back();
  EXPECT_TRUE(committed.contains(QPoint(50, 50)) && committed.contains(QPoint(250, 80)));
  EXPECT_FALSE(committed.contains(QPoint(150, 200)));

  // Without a manager the same input records nothing.
  FView.YnkManagerSet(nullptr);
  Drag({{50, 200}, {100, 220}});
  EXPECT_FALSE(FGesture.IsMouseDown());
  EXPECT_EQ(FManager.UndoList().size(), 1u);
}

TEST_F(Gesture, ArcOpensWhenFIsLetGoAndIsRecordedAsAPolyline) {
  FGesture.YnkHeadSet(YnkMarker, 0xFF00A000, 4, TStrokeDash::Solid);
  FKeys = {'F'};
  FGesture.ImageMouseDown(200, 150);
  FGesture.ImageMouseMove(250, 150);
  EXPECT_EQ(FGesture.CrYnkHead().YnkType, YnkArc0Marker);
  FGesture.IdleDraw();
  FKeys.clear();
  FGesture.ImageMouseMove(250, 150);
  EXPECT_EQ(FGesture.CrYnkHead().YnkType, YnkArc1Marker);
  FGesture.ImageMouseMove(150, 150);  // half a turn clockwise, through the bottom
  FGesture.IdleDraw();
  // The preview shows the arc below the centre at half opacity, nothing above it.
  EXPECT_NEAR(Shown(200, 200).green(), 208, 2);
  EXPECT_EQ(Shown(200, 100), QColor(Qt::white));
  FGesture.ImageMouseUp();

  EXPECT_EQ(Last().YnkHead.YnkType, YnkMarker);
  const TPolygon& points = Last().YnkPoints;
  ASSERT_EQ(points.size(), 34u);  // 32 segments for half a turn
  for (const TPointF& p : points) EXPECT_GE(p.Y, 150 - 1e-3);
}

TEST_F(Gesture, ASelectionIsMovedThroughItsHandle) {
  FGesture.YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  Drag({{100, 100}, {130, 125}, {160, 145}});
  FGesture.YnkHeadSet(YnkSelectRect, 0xFF0000FF, 1, TStrokeDash::Solid);
  Drag({{80, 80}, {180, 160}});
  ASSERT_EQ(FView.SelectedList().size(), 1u);
  const TRectF S = FManager.SelectedRect();

  // Hovering inside finds the move handle and shows its cursor.
  FGesture.YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  FGesture.CursorUpdate();
  FGesture.ImageMouseMove(130, 125);
  EXPECT_EQ(FGesture.CrYnkEdit(), YnkEditMove);
  ASSERT_FALSE(FClient.Cursors.empty());
  EXPECT_EQ(FClient.Cursors.back(), (TCursorShown{YnkEditMove, 0xFF0000FF}));

  FGesture.ImageMouseDown(130, 125);
  FGesture.ImageMouseMove(230, 185);
  EXPECT_EQ(FGesture.Trans(), Ar3x3Translate(100, 60));
  FGesture.IdleDraw();
  // While dragged, the selection shows at its new place at half opacity.
  const QColor preview = Shown(230, 185);
  EXPECT_NEAR(preview.red(), 128, 2);
  EXPECT_EQ(preview.blue(), 255);
  EXPECT_EQ(Shown(130, 125), QColor(Qt::white));
  FGesture.ImageMouseUp();

  EXPECT_EQ(Last().YnkHead.YnkType, YnkEdit);
  EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Translate(100, 60));
  EXPECT_EQ(FManager.SelectedRect(),
            (TRectF{S.Left + 100, S.Top + 60, S.Right + 100, S.Bottom + 60}));

  // A press off the handles drops the selection, even for a pan.
  FKeys = {kSpace};
  const int moved = FClient.Moved;
  Drag({{350, 250}, {330, 240}});
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone);
  EXPECT_TRUE(FView.SelectedList().empty());
  EXPECT_GT(FClient.Moved, moved);
  EXPECT_EQ(FView.YnkOffset(), (TPointF{-20, -10}));
}

// At a device pixel ratio the chosen width is in interface units: the stroke records it times
// the ratio, with the ratio, and the history draws it so on a screen of any ratio. The eraser
// key's size, the badge and the selection's handles follow the same rule.
TEST_F(Gesture, AtARatioStrokesRecordTheWidthTimesTheRatio) {
  struct TCase {
    float Ratio;
    TYnkType Kind;
    float Width;
    uint16_t Key;  // a tool key held at the press, 0 for none
    float Recorded;
  };
  const TCase cases[] = {
      {1.0f, YnkPen, 3, 0, 3},
      {2.0f, YnkPen, 3, 0, 6},
      {1.5f, YnkPen, 3, 0, 4.5f},
      {2.0f, YnkRectPen, 5, 0, 10},
      {2.0f, YnkOrderPen, 4, 0, 8},
      // The eraser key's size is the setup's, in interface units too.
      {2.0f, YnkPen, 3, 'Q', 2 * DefEraserThickness},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ratio " << c.Ratio << " kind " << int{c.Kind});
    FView.PixelRatioSet(c.Ratio);
    FKeys.clear();
    if (c.Key != 0) FKeys.insert(c.Key);
    FGesture.YnkHeadSet(c.Kind, 0xFF0000FF, c.Width, TStrokeDash::Solid);
    Drag({{60, 60}, {120, 90}, {200, 80}});
    // What the user chose stays as chosen.
    EXPECT_EQ(FGesture.YnkHead().YnkWidth, c.Width);
    EXPECT_EQ(Last().YnkHead.YnkWidth, c.Recorded);
    EXPECT_EQ(Last().YnkHead.YnkScale, c.Ratio);
  }
  FKeys.clear();

  // The history drawn again by a view at ratio 1 (a journal read on another screen) is pixel
  // for pixel the ink the drawing showed at the ratio.
  const QImage drawn = FView.PenBitmap().copy();
  TYnkManager again;
  for (const TYnkCommandPtr& entry : FManager.UndoList()) ASSERT_TRUE(again.AddRecorded(*entry));
  Recorder client;
  TYnkView other(client, kSize);
  WhiteboardOpen(other, kSize, again);
  EXPECT_EQ(other.PixelRatio(), 1.0f);
  EXPECT_EQ(other.PenBitmap(), drawn);
}

// The badge of an order stroke drawn at 2 has twice the least radius: its ink reaches twice as
// far past a thin stroke's end.
TEST_F(Gesture, ABadgeAtARatioIsTheRatioTimesAsLarge) {
  std::array<QRect, 2> ink;
  for (int i = 0; i < 2; ++i) {
    FView.PixelRatioSet(i == 0 ? 1.0f : 2.0f);
    FGesture.YnkHeadSet(YnkOrderPen, 0xFF0000FF, 1, TStrokeDash::Solid);
    Drag({{100 + 150.0f * i, 150}, {140 + 150.0f * i, 150}});
    ink[static_cast<size_t>(i)] = CommandInkRect(Last().YnkHead, Last().YnkPoints);
  }
  // Radius at least 8 (16) and ring 3 (6): 11 more on either side.
  EXPECT_EQ(ink[1].height() - ink[0].height(), 2 * 11);
  // The drawn badge: white inside its ring 12 pixels above the stroke at 2, not at 1.
  EXPECT_EQ(FView.PenBitmap().pixelColor(140 + 150, 150 - 12).alpha(), 255);
  EXPECT_EQ(FView.PenBitmap().pixelColor(140, 150 - 12).alpha(), 0);
}

// The selection's handles are five interface units wide at every ratio: at 2 a press ten
// device pixels right of the frame is on the right edge's band, at 1 it is not.
TEST_F(Gesture, SelectionHandlesAreSizedInInterfaceUnits) {
  FGesture.YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  Drag({{100, 100}, {130, 125}, {160, 145}});
  FGesture.YnkHeadSet(YnkSelectRect, 0xFF0000FF, 1, TStrokeDash::Solid);
  Drag({{80, 80}, {180, 160}});
  ASSERT_EQ(FView.SelectedList().size(), 1u);
  const TRectF frame = FView.ImageToScreen(FManager.SelectedRect());
  const float y = (frame.Top + frame.Bottom) / 2;
  FGesture.YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  FGesture.ImageMouseMove(frame.Right + 8, y);
  EXPECT_NE(FGesture.CrYnkEdit(), YnkEditRight);
  // How thick the outline's top edge is, away from the stroke: its darkness summed across the
  // edge, at the darkest column of a stretch longer than the dashes' period.
  const auto outline = [&] {
    double thickest = 0;
    for (int x = qRound(frame.Right) - 30; x <= qRound(frame.Right) - 3; ++x) {
      double sum = 0;
      for (int yy = qRound(frame.Top) - 4; yy <= qRound(frame.Top) + 4; ++yy)
        sum += (255 - Shown(x, yy).red()) / 255.0;
      thickest = std::max(thickest, sum);
    }
    return thickest;
  };
  const double thin = outline();
  FView.PixelRatioSet(2.0f);
  FGesture.ImageMouseMove(frame.Right + 8, y);
  EXPECT_EQ(FGesture.CrYnkEdit(), YnkEditRight);
  // And the outline is one interface unit thick: two device pixels at 2.
  FView.LayersUpdate();
  EXPECT_NEAR(thin, 1.0, 0.2);
  EXPECT_NEAR(outline(), 2.0, 0.2);
}

// A press that carries its server time takes its tool from the keys held at that time, which
// may differ from those held when it is handled; one without a time, from those held now.
TEST_F(Gesture, APressTakesTheToolOfTheKeysHeldAtItsServerTime) {
  // S was held from 1000 to 1100 by the server's clock; D is held now.
  const auto heldAt = [](uint16_t AKey, uint32_t ATime) {
    return AKey == KeyLetter('S') && ATime >= 1000 && ATime < 1100;
  };
  struct TCase {
    std::optional<uint32_t> time;
    bool withTimes = false;  // the seam answers for a moment; otherwise only for now
    TYnkType kind = YnkNone;
  };
  const TCase cases[] = {
      {1050, true, YnkRectPen},         {1100, true, YnkPen},      {999, true, YnkPen},
      {std::nullopt, true, YnkOvalPen}, {1050, false, YnkOvalPen},
  };
  FKeys = {KeyLetter('D')};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.time.value_or(0));
    FGesture.KeyStateSet([this](uint16_t key) { return FKeys.count(key) != 0; },
                         c.withTimes ? TYnkGesture::TKeyStateAt(heldAt) : nullptr);
    FGesture.ImageMouseDown(50, 50, c.time);
    EXPECT_EQ(FGesture.CrYnkHead().YnkType, c.kind);
    FGesture.ImageMouseMove(150, 120);
    FGesture.ImageMouseUp();
    // A hover move shows the cursor of the keys held at its own time.
    FGesture.CursorUpdate();
    FGesture.ImageMouseMove(160, 130, c.time);
    ASSERT_FALSE(FClient.Cursors.empty());
    EXPECT_EQ(FClient.Cursors.back().Kind, c.kind);
  }
}

}  // namespace
