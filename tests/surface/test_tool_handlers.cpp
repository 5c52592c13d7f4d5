// The tool handlers driven on their own, without a gesture or a widget: a view over a
// whiteboard, a history, and samples as any device would deliver them.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <typeindex>
#include <typeinfo>

#include "model/Shapes.h"
#include "platform/Keys.h"
#include "settings/Settings.h"
#include "surface/SelectEdit.h"
#include "surface/ToolHandlers.h"
#include "surface/YnkView.h"

#include "WhiteboardView.h"

namespace {

// Drives tool handlers directly: Make builds one from a head and a context, the test feeds it
// samples through Press and Move, TmpDraw previews, and Commit writes to FManager, where Last and
// UndoList show what was recorded. The view, the manager and the held keys belong to the fixture
// and are shared by the handlers of a test, so an earlier commit is the ground a later handler
// works on. The client ignores repaints and moves because the tests read the view's state
// themselves.
class NoClient final : public TYnkViewClient {
 public:
  void ViewRepaint(const QRect&) override {}
  void ViewMoved() override {}
};

class ToolHandlers : public WhiteboardViewTest<NoClient> {
 protected:
  // The cap follows the kind's traits, and head fields not set here keep their defaults. Keys are
  // looked up through a lambda on the fixture, not copied, so a test can change FKeys in
  // mid-gesture and the handler sees it at its next lookup. The handler must therefore not outlive
  // the fixture.
  std::unique_ptr<TToolHandler> Make(TYnkType AKind, TAlphaColor AColor = 0xFF0000FF,
                                     float AWidth = 6) {
    TYnkHead head;
    head.YnkType = AKind;
    head.YnkColor = AColor;
    head.YnkWidth = AWidth;
    head.YnkCap = KindTraits(AKind).Cap;
    return ToolHandlerMake(
        TToolContext{FView, FSetup, [this](uint16_t AKey) { return KeyHeld(AKey); }}, head);
  }
  // Without APressure the sample carries no pressure at all, which is different from a pressure of
  // zero.
  static TInputSample From(TInputDevice ADevice, float X, float Y,
                           std::optional<float> APressure = std::nullopt) {
    return TInputSample{TPointF{X, Y}, 1000, ADevice, APressure};
  }
  TSetup FSetup;
};

TEST_F(ToolHandlers, EveryFamilyHasItsHandlerAndTheKindsOfAFamilyShareIt) {
  struct TCase {
    TYnkType kind;
    std::type_index handler;
    // False for the pointers alone, which need no press and drag to work.
    bool drags;
  };
  const TCase cases[] = {
      {YnkPen, typeid(TStrokeHandler), true},
      {YnkBrushMarker, typeid(TStrokeHandler), true},
      {YnkEraser, typeid(TStrokeHandler), true},
      {YnkLBArPen, typeid(TShapeHandler), true},
      {YnkRectMarker, typeid(TShapeHandler), true},
      {YnkOvalPen, typeid(TShapeHandler), true},
      {YnkArc0Pen, typeid(TArcHandler), true},
      {YnkArc1Marker, typeid(TArcHandler), true},
      {YnkSelectLasso, typeid(TSelectDrawHandler), true},
      {YnkSelectRect, typeid(TSelectDrawHandler), true},
      {YnkEditMove, typeid(TSelectEditHandler), true},
      {YnkEditRotate, typeid(TSelectEditHandler), true},
      {YnkViewMove, typeid(TViewMoveHandler), true},
      {YnkPointer0, typeid(TPointerHandler), false},
      {YnkPointer1, typeid(TPointerHandler), false},
  };
  for (const TCase& c : cases) {
    // All kinds fail on the same source lines, so the trace adds the kind's number to the message.
    SCOPED_TRACE(static_cast<int>(c.kind));
    const std::unique_ptr<TToolHandler> handler = Make(c.kind);
    // typeid of a reference to a polymorphic object gives its dynamic type; typeid of the pointer
    // would give the same type in every case.
    const TToolHandler& h = *handler;
    EXPECT_EQ(std::type_index(typeid(h)), c.handler);
    EXPECT_EQ(handler->Drags(), c.drags);
    EXPECT_EQ(handler->Head().YnkType, c.kind);
  }
}

// Zoomed and panned, samples of a pen with pressure, of a touch and of a mouse all become image
// points of one stroke; the preview inks the temporary layer and the commit records them.
TEST_F(ToolHandlers, AStrokeTakesEverySampleAsAnImagePointWhateverTheDevice) {
  // The view has to differ from the identity, or points left in screen coordinates would pass as
  // image points. The assertion below guards that.
  FView.ViewZoomStep(TPointF{130, 90}, +1);
  FView.ViewZoomStep(TPointF{130, 90}, +1);
  ASSERT_GT(FView.YnkZoom(), 1.0f);
  const TInputSample samples[] = {
      From(TInputDevice::Pen, 100, 100, 0.25f),
      From(TInputDevice::Pen, 140, 120, 0.9f),
      From(TInputDevice::Touch, 180, 110),
      TInputSample::At(220, 150),
  };
  const std::unique_ptr<TToolHandler> stroke = Make(YnkOrderPen);
  stroke->Press(samples[0]);
  // The number is already in the head after Press, before anything is committed, so the preview
  // can show it.
  EXPECT_EQ(stroke->Head().YnkOrder, FManager.NextOrderNumber()) << "its badge's number";
  // Starts at 1 because sample 0 went to Press.
  for (size_t i = 1; i < std::size(samples); ++i) {
    stroke->Move(samples[i]);
    stroke->TmpDraw();
  }
  // Converting after the gesture is valid because the view is not zoomed or panned in between.
  TPolygon expected;
  for (const TInputSample& s : samples) expected.push_back(FView.ScreenToImage(s.Position));
  EXPECT_EQ(stroke->Points(), expected);
  // Halfway between the second and third samples, (140, 120) and (180, 110), so ink here proves
  // that the segment was drawn and not just its end points.
  const TPointF middle = FView.ScreenToImage(TPointF{160, 115});
  EXPECT_FALSE(FView.TmpDirty().isEmpty());
  EXPECT_GT(qAlpha(FView.TmpBitmap().pixel(static_cast<int>(middle.X), static_cast<int>(middle.Y))),
            0);

  EXPECT_TRUE(stroke->Commit(FManager));
  ASSERT_EQ(FManager.UndoList().size(), 1u);
  EXPECT_EQ(Last().YnkHead.YnkType, YnkOrderPen);
  EXPECT_EQ(Last().YnkPoints, expected);
}

TEST_F(ToolHandlers, ACircleOpensIntoAnArcWhenFIsLetGo) {
  // With F held the handler keeps the circle: the centre at the press, (200, 150), and one radius
  // point, here 50 to the right.
  FKeys = {KeyLetter('F')};
  const std::unique_ptr<TToolHandler> arc = Make(YnkArc0Pen);
  arc->Press(TInputSample::At(200, 150));
  arc->Move(TInputSample::At(250, 150));
  EXPECT_EQ(arc->Head().YnkType, YnkArc0Pen);
  EXPECT_EQ(arc->Points(), (TPolygon{{200, 150}, {250, 150}}));

  // The first move without F: the radius point it gives stays as the arc's start.
  FKeys.clear();
  // The position repeats the last one, yet a third point appears: the radius point is fixed as the
  // start and the new one becomes the movable end.
  arc->Move(TInputSample::At(250, 150));
  EXPECT_EQ(arc->Head().YnkType, YnkArc1Pen);
  EXPECT_EQ(arc->Points(), (TPolygon{{200, 150}, {250, 150}, {250, 150}}));
  // Replaces the third point instead of adding a fourth, so the next move to (150, 150) leaves no
  // trace of (200, 200).
  arc->Move(TInputSample::At(200, 200));
  arc->Move(TInputSample::At(150, 150));  // the third point follows
  EXPECT_EQ(arc->Points(), (TPolygon{{200, 150}, {250, 150}, {150, 150}}));
  arc->TmpDraw();

  EXPECT_TRUE(arc->Commit(FManager));
  // The history gets an ordinary pen stroke along the computed arc, while the handler still holds
  // its three defining points.
  EXPECT_EQ(Last().YnkHead.YnkType, YnkPen);
  EXPECT_EQ(Last().YnkPoints, ArcPoints(arc->Points()));
}

TEST_F(ToolHandlers, ASelectionDrawnAroundNothingSelectsNothingAndAnEditRecordsItsTransform) {
  // The stroke to be selected, from (100, 100) to (160, 140).
  const std::unique_ptr<TToolHandler> pen = Make(YnkPen);
  pen->Press(TInputSample::At(100, 100));
  pen->Move(TInputSample::At(160, 140));
  ASSERT_TRUE(pen->Commit(FManager));

  // The rectangle starts at (250, 200), clear of the stroke. Its commit still returns true,
  // because selecting nothing is itself recorded as YnkSelectNone.
  const std::unique_ptr<TToolHandler> empty = Make(YnkSelectRect);
  empty->Press(TInputSample::At(250, 200));
  empty->Move(TInputSample::At(300, 260));
  empty->TmpDraw();
  EXPECT_TRUE(empty->Commit(FManager));
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone);

  const std::unique_ptr<TToolHandler> lasso = Make(YnkSelectLasso);
  // The path runs around the stroke, from 80 to 190 across and 80 to 170 down, and is left open:
  // no sample returns to the start.
  lasso->Press(TInputSample::At(80, 80));
  for (const TPointF p : {TPointF{190, 80}, TPointF{190, 170}, TPointF{80, 170}})
    lasso->Move(TInputSample::At(p.X, p.Y));
  lasso->TmpDraw();
  EXPECT_TRUE(lasso->Commit(FManager));
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelect);
  FView.LayersUpdate();
  ASSERT_EQ(FView.SelectedList().size(), 1u);

  // The right handle, dragged 30 pixels right: scaled about the left edge.
  const TRectF S = FManager.SelectedRect();
  const std::unique_ptr<TToolHandler> edit = Make(YnkEditRight);
  // The cast reaches Trans, which the base interface does not offer here; a handler of another
  // type would throw and fail the test.
  const auto& handle = dynamic_cast<const TSelectEditHandler&>(*edit);
  // Pressed 2 pixels outside the edge. The press alone changes nothing, so the transform is still
  // the identity.
  edit->Press(TInputSample::At(S.Right + 2, 120));
  EXPECT_EQ(handle.Trans(), Ar3x3Identity);
  // The same coordinates serve as samples here and as points for EditTrans below, which fits
  // because this test never zooms or pans.
  edit->Move(TInputSample::At(S.Right + 32, 125));
  const TAr3x3 expected =
      EditTrans(YnkEditRight, S, TPointF{S.Right + 2, 120}, TPointF{S.Right + 32, 125});
  EXPECT_EQ(handle.Trans(), expected);
  edit->TmpDraw();
  EXPECT_TRUE(edit->Commit(FManager));
  EXPECT_EQ(Last().YnkHead.YnkType, YnkEdit);
  // The matrix recorded has to equal the one previewed, so the commit adds no change of its own.
  EXPECT_EQ(Last().YnkHead.Trans, expected);
}

TEST_F(ToolHandlers, TheViewMoveAndThePointerRecordNothing) {
  const std::unique_ptr<TToolHandler> move = Make(YnkViewMove);
  move->Press(TInputSample::At(100, 100));
  move->Move(TInputSample::At(130, 80));
  move->TmpDraw();
  // The offset is the drag's distance: 130 - 100 = 30 and 80 - 100 = -20.
  EXPECT_EQ(FView.YnkOffset(), (TPointF{30, -20}));
  EXPECT_FALSE(move->Commit(FManager));

  const std::unique_ptr<TToolHandler> pointer = Make(YnkPointer0);
  EXPECT_FALSE(pointer->Drags());
  // Committed without a press, and still nothing is recorded. The empty list below covers both
  // handlers.
  EXPECT_FALSE(pointer->Commit(FManager));
  EXPECT_TRUE(FManager.UndoList().empty());
}

}  // namespace
