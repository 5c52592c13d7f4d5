// The kind table: the facts the rest of the program looks up, checked against the rules they
// stand for (twins, capture and commit per kind, preview opacity and drawing) and against the
// named kind groups computed from it. The previews' pixels are tests/render/test_kind_drawing.
#include <gtest/gtest.h>

#include <map>

#include "ModelTestUtil.h"
#include "model/KindTable.h"
#include "model/KindTraits.h"
#include "render/KindDrawing.h"
#include "render/Render.h"

namespace {

TYnkType Kind(int k) {
  return static_cast<TYnkType>(k);
}

TEST(KindTraits, MarkerTwinsOfTheKeysKinds) {
  const std::map<TYnkType, TYnkType> twins{
      {YnkPen, YnkMarker},         {YnkSArPen, YnkSArMarker},    {YnkBArPen, YnkBArMarker},
      {YnkLSArPen, YnkLSArMarker}, {YnkLBArPen, YnkLBArMarker},  {YnkRbPen, YnkRbMarker},
      {YnkLinePen, YnkLineMarker}, {YnkRectPen, YnkRectMarker},  {YnkOvalPen, YnkOvalMarker},
      {YnkArc0Pen, YnkArc0Marker}, {YnkBrushPen, YnkBrushMarker}};
  for (const auto& [pen, marker] : twins) {
    EXPECT_EQ(MarkerOf(pen), marker) << pen;
    EXPECT_EQ(KindTraits(marker).Twin, pen) << marker;
  }
  // Markers, the selection tools, the eraser and the other tools stay as they are.
  for (TYnkType k : {YnkMarker, YnkLineMarker, YnkSelectLasso, YnkSelectRect, YnkEraser,
                     YnkViewMove, YnkPointer, YnkPointer0, YnkNone, YnkIsStrokePen, YnkIsPen})
    EXPECT_EQ(MarkerOf(k), k) << k;
  // Shift straightens exactly the four arrow kinds.
  std::map<TYnkType, TYnkType> straight;
  for (int k = 0; k < YnkTypeCount; ++k)
    if (KindTraits(Kind(k)).Straight != YnkNone) straight[Kind(k)] = KindTraits(Kind(k)).Straight;
  EXPECT_EQ(straight, (std::map<TYnkType, TYnkType>{{YnkSArPen, YnkLSArPen},
                                                    {YnkBArPen, YnkLBArPen},
                                                    {YnkSArMarker, YnkLSArMarker},
                                                    {YnkBArMarker, YnkLBArMarker}}));
}

TEST(KindTraits, CaptureAndCommitPerKind) {
  for (int k = 0; k < YnkTypeCount; ++k) {
    const TYnkKindTraits& t = KindTraits(Kind(k));
    EXPECT_EQ(t.Kind, k);
    // Points one by one below the boundary kind, the two ends of the drag from it on.
    EXPECT_EQ(t.IsFreehand(), k < YnkIsStroke && k != YnkViewMove) << k;
    EXPECT_EQ(t.IsEditHandle(), k >= YnkEditMove && k <= YnkEditRotate) << k;
    EXPECT_EQ(t.Input == TYnkInput::Pointer, PointerKinds.Contains(Kind(k))) << k;
  }
  struct Case {
    TYnkType kind;
    TYnkCommit commit;
    TYnkType recordedAs;
  };
  const Case cases[] = {
      {YnkViewMove, TYnkCommit::None, YnkNone},
      {YnkSelectLasso, TYnkCommit::SelectLasso, YnkNone},
      {YnkSelectRect, TYnkCommit::SelectRect, YnkNone},
      {YnkRectPen, TYnkCommit::Rect, YnkPen},
      {YnkRectMarker, TYnkCommit::Rect, YnkMarker},
      {YnkOvalPen, TYnkCommit::Oval, YnkPen},
      {YnkOvalMarker, TYnkCommit::Oval, YnkMarker},
      {YnkArc0Pen, TYnkCommit::Circle, YnkPen},
      {YnkArc0Marker, TYnkCommit::Circle, YnkMarker},
      {YnkArc1Pen, TYnkCommit::Arc, YnkPen},
      {YnkArc1Marker, TYnkCommit::Arc, YnkMarker},
      {YnkEditMove, TYnkCommit::Edit, YnkNone},
      {YnkEditRotate, TYnkCommit::Edit, YnkNone},
      {YnkEditZBottom, TYnkCommit::Edit, YnkNone},
      {YnkPen, TYnkCommit::Stroke, YnkNone},
      {YnkOrderMarker, TYnkCommit::Stroke, YnkNone},
      {YnkEraser, TYnkCommit::Stroke, YnkNone},
      {YnkLSArPen, TYnkCommit::Stroke, YnkNone},
      {YnkLineMarker, TYnkCommit::Stroke, YnkNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindTraits(c.kind).Commit, c.commit) << c.kind;
    EXPECT_EQ(KindTraits(c.kind).RecordedAs, c.recordedAs) << c.kind;
  }
  EXPECT_EQ(KindTraits(YnkArc0Pen).OpensInto, YnkArc1Pen);
  EXPECT_EQ(KindTraits(YnkArc0Marker).OpensInto, YnkArc1Marker);
}

TEST(KindTraits, GroupsAgreeWithTheRows) {
  for (int k = 0; k < YnkTypeCount; ++k) {
    const TYnkType kind = Kind(k);
    const TYnkKindTraits& t = KindTraits(kind);
    if (PenKinds.Contains(kind)) {
      EXPECT_EQ(t.Family, TYnkFamily::Pen) << k;
    }
    if (MarkerKinds.Contains(kind)) {
      EXPECT_EQ(t.Family, TYnkFamily::Marker) << k;
    }
    // The pen and marker cursors carry the ink's colour, except on the rainbow kinds.
    const bool tinted =
        (PenKinds.Contains(kind) || MarkerKinds.Contains(kind)) && !RainbowKinds.Contains(kind);
    EXPECT_EQ(t.Cursor == TYnkCursor::Tinted, tinted) << k;
    // What a stocked pen may be is drawn, previewed and may be the user's tool.
    if (StockKinds.Contains(kind)) {
      EXPECT_NE(KindDrawing(kind).Draw, nullptr) << k;
      EXPECT_NE(KindDrawing(kind).Preview, nullptr) << k;
      EXPECT_TRUE(DrawKinds.Contains(kind)) << k;
    }
    // The groups named after a look are the kinds drawn with that look.
    EXPECT_EQ(RainbowKinds.Contains(kind), KindDrawing(kind).Draw == DrawRainbowStroke) << k;
    EXPECT_EQ(SArKinds.Contains(kind), KindDrawing(kind).Draw == DrawSArStroke) << k;
    EXPECT_EQ(BArKinds.Contains(kind), KindDrawing(kind).Draw == DrawBArStroke) << k;
    EXPECT_EQ(PlainKinds.Contains(kind), KindDrawing(kind).Draw == DrawStroke) << k;
    // The history numbers the order kinds alone.
    EXPECT_EQ(t.Numbered, k == YnkOrderPen || k == YnkOrderMarker) << k;
  }
  EXPECT_EQ(KindTraits(YnkEraseAll).Entry, TYnkEntry::EraseAll);
  EXPECT_EQ(KindTraits(YnkSelect).Entry, TYnkEntry::Select);
  EXPECT_EQ(KindTraits(YnkSelectAdd).Entry, TYnkEntry::SelectAdd);
  EXPECT_EQ(KindTraits(YnkSelectNone).Entry, TYnkEntry::SelectNone);
  EXPECT_EQ(KindTraits(YnkEdit).Entry, TYnkEntry::Edit);
  EXPECT_EQ(KindTraits(YnkSelectAll).Entry, TYnkEntry::Stroke);
}

TEST(KindTraits, PreviewOpacity) {
  struct Case {
    TYnkType kind;
    float opacity;
  };
  const Case cases[] = {
      {YnkPen, 1},           {YnkRbPen, 1},          {YnkOrderPen, 1},      {YnkLBArPen, 1},
      {YnkArc1Pen, 1},       {YnkSelectLasso, 1},    {YnkSelectRect, 1},    {YnkMarker, 0.5f},
      {YnkRbMarker, 0.5f},   {YnkBrushMarker, 0.5f}, {YnkLineMarker, 0.5f}, {YnkArc0Marker, 0.5f},
      {YnkArc1Marker, 0.5f}, {YnkEditMove, 0.5f},    {YnkEditRotate, 0.5f}, {YnkEraser, 0.75f},
  };
  for (const Case& c : cases) EXPECT_EQ(KindTraits(c.kind).PreviewOpacity(), c.opacity) << c.kind;
}

// The tables computed from the rows hold what the popup has always offered and the file has
// always stored: a wrong row would move a cell or change what a stored index means.
TEST(KindTraits, ComputedTablesKeepTheirContents) {
  EXPECT_EQ(KindPopupTable[0],
            (std::array<TYnkType, 9>{YnkPen, YnkSArPen, YnkBArPen, YnkLinePen, YnkRectPen,
                                     YnkOvalPen, YnkBrushPen, YnkOrderPen, YnkPointer0}));
  EXPECT_EQ(
      KindPopupTable[1],
      (std::array<TYnkType, 9>{YnkMarker, YnkSArMarker, YnkBArMarker, YnkLineMarker, YnkRectMarker,
                               YnkOvalMarker, YnkBrushMarker, YnkOrderMarker, YnkPointer1}));
  EXPECT_EQ(KindIndexTable, (std::array<TYnkType, 19>{
                                YnkPen, YnkSArPen, YnkBArPen, YnkLinePen, YnkRectPen, YnkOvalPen,
                                YnkBrushPen, YnkOrderPen, YnkRbPen, YnkMarker, YnkSArMarker,
                                YnkBArMarker, YnkLineMarker, YnkRectMarker, YnkOvalMarker,
                                YnkBrushMarker, YnkOrderMarker, YnkRbMarker, YnkPointer0}));
  for (int k = 0; k < KindPopupColumnCount; ++k) {
    const TPopupSwitch expected = k == 0 || k == 8 ? TPopupSwitch::Always
                                  : k == 7         ? TPopupSwitch::Hidden
                                                   : TPopupSwitch::Shown;
    EXPECT_EQ(KindPopupSwitch(k), expected) << k;
  }
  // Every kind the user can pick has a name; a stocked kind also its list item.
  for (const auto& row : KindPopupTable)
    for (TYnkType kind : row) EXPECT_FALSE(KindTraits(kind).Name.empty()) << kind;
  EXPECT_EQ(KindTraits(YnkBrushPen).StockName, "Brush Pen");
  EXPECT_EQ(KindTraits(YnkMarker).StockName, "Brush");
  EXPECT_EQ(KindTraits(YnkBrushMarker).StockName, "Brush Brush");
  EXPECT_EQ(KindTraits(YnkPointer0).StockName, "Laser Pointer");
  EXPECT_EQ(KindTraits(YnkSArMarker).Name, "Single-arrow marker");
  EXPECT_TRUE(KindTraits(YnkLSArPen).StockName.empty());
}

}  // namespace
