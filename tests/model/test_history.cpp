#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "ModelTestUtil.h"
#include "model/History.h"
#include "render/Render.h"

namespace {

using ynktest::Head;

// The state of a manager after a step: the two flags, the kinds in both lists, which strokes
// the replay draws and which of them are selected.
struct State {
  bool canUndo = false;
  bool canRedo = false;
  std::vector<TYnkType> undoKinds;
  size_t redoCount = 0;
  std::vector<int32_t> drawn;     // ids the replay yields, history order
  std::vector<int32_t> selected;  // ids Execute hands over, newest first
};

class HistoryTest : public ::testing::Test {
 protected:
  int32_t Stroke(const TPolygon& pts, TYnkType kind = YnkPen, float width = 4.0f) {
    const auto id = static_cast<int32_t>(m.UndoList().size());
    m.Add(Head(kind, 0xFF112233, width), pts, false);
    return id;
  }

  // One checker after every step, so that each step's whole state is verified.
  void Check(const State& s, int line) {
    SCOPED_TRACE(::testing::Message() << "checked at line " << line);
    EXPECT_EQ(m.CanUndo(), s.canUndo);
    EXPECT_EQ(m.CanRedo(), s.canRedo);
    std::vector<TYnkType> kinds;
    for (size_t i = 0; i < m.UndoList().size(); ++i) {
      const TYnkHead& h = m.UndoList()[i]->YnkHead;
      kinds.push_back(h.YnkType);
      // A recorded stroke's id is its index in the undo list for as long as it is there.
      if (h.YnkType != YnkSelect && h.YnkType != YnkSelectAdd && h.YnkType != YnkEdit) {
        EXPECT_EQ(h.YnkID, static_cast<int32_t>(i));
      }
    }
    EXPECT_EQ(kinds, s.undoKinds);
    EXPECT_EQ(m.RedoList().size(), s.redoCount);

    std::vector<int32_t> drawn;
    for (const auto& c : m.Replay()) drawn.push_back(c->YnkHead.YnkID);
    EXPECT_EQ(drawn, s.drawn);

    QImage bitmap = ynktest::Blank(64, 64, 0xFFFFFFFF);
    Execute(m, bitmap, selected);
    std::vector<int32_t> sel;
    TRectF united;
    for (size_t i = 0; i < selected.size(); ++i) {
      const TYnkHead& h = selected[i]->YnkHead;
      sel.push_back(h.YnkID);
      EXPECT_TRUE(h.Selected);
      const TRectF& r = h.YnkRect;
      united = i == 0 ? r
                      : TRectF{std::min(united.Left, r.Left), std::min(united.Top, r.Top),
                               std::max(united.Right, r.Right), std::max(united.Bottom, r.Bottom)};
    }
    EXPECT_EQ(sel, s.selected);
    EXPECT_EQ(m.SelectedRect(), united);
  }

  const TYnkCommand& Drawn(int32_t id) {
    replay = m.Replay();
    for (const auto& c : replay) {
      if (c->YnkHead.YnkID == id) return *c;
    }
    ADD_FAILURE() << "stroke " << id << " is not drawn";
    static const TYnkCommand none;
    return none;
  }

  TYnkManager m;
  TYnkCommandList selected;
  TYnkCommandList replay;
};

#define CHECK_STATE(...) Check(State{__VA_ARGS__}, __LINE__)

TEST_F(HistoryTest, RecordsStrokeFromHeadAndPoints) {
  TYnkHead head = Head(YnkMarker, 0x80FFFF00, 6.0f, TStrokeCap::Flat, TStrokeDash::Dot);
  head.YnkID = 99;
  head.Selected = true;
  head.Trans = Ar3x3Translate(5, 5);
  head.YnkRect = {1, 2, 3, 4};
  const TPolygon pts{{0, 0}, {10, 0}, {10, 10}};
  m.Add(head, pts, true);
  CHECK_STATE(true, false, {YnkMarker}, 0, {0}, {});

  const TYnkHead& h = m.UndoList()[0]->YnkHead;
  EXPECT_EQ(h.YnkColor, 0x80FFFF00u);
  EXPECT_EQ(h.YnkWidth, 6.0f);
  EXPECT_EQ(h.YnkDash, TStrokeDash::Dot);
  EXPECT_EQ(h.YnkCap, TStrokeCap::Flat);
  EXPECT_EQ(h.Trans, Ar3x3Identity);
  EXPECT_TRUE(h.Display);
  EXPECT_FALSE(h.Selected);
  // Bounds over the points as captured; the stored points are smoothed.
  EXPECT_EQ(h.YnkRect, (TRectF{-4, -4, 14, 14}));
  EXPECT_EQ(m.UndoList()[0]->YnkPoints, (TPolygon{{0, 0}, {5, 5}, {10, 10}}));

  m.Add(head, {}, false);  // no points: recorded, with empty bounds
  EXPECT_EQ(m.UndoList()[1]->YnkHead.YnkRect, TRectF{});
  EXPECT_TRUE(m.UndoList()[1]->YnkPoints.empty());
}

TEST_F(HistoryTest, UndoRedoAndEraseAll) {
  CHECK_STATE(false, false, {}, 0, {}, {});
  m.Undo();
  m.Redo();  // nothing to move: only the flags
  CHECK_STATE(false, false, {}, 0, {}, {});

  Stroke({{10, 10}, {20, 10}});
  Stroke({{10, 30}, {20, 30}});
  CHECK_STATE(true, false, {YnkPen, YnkPen}, 0, {0, 1}, {});
  m.Add(YnkEraseAll);
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkEraseAll}, 0, {}, {});
  m.Add(YnkEraseAll);  // a second erase-all in a row is the same one
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkEraseAll}, 0, {}, {});

  m.Undo();  // the strokes before the erase-all come back
  CHECK_STATE(true, true, {YnkPen, YnkPen}, 1, {0, 1}, {});
  m.Redo();
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkEraseAll}, 0, {}, {});

  Stroke({{5, 5}});
  m.Add(YnkEraseAll);
  Stroke({{6, 6}});
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkEraseAll, YnkPen, YnkEraseAll, YnkPen}, 0, {5}, {});
  m.Undo();
  m.Undo();  // back to the earlier erase-all: only stroke 3 is drawn
  CHECK_STATE(true, true, {YnkPen, YnkPen, YnkEraseAll, YnkPen}, 2, {3}, {});
  for (int i = 0; i < 10; ++i) m.Undo();
  CHECK_STATE(false, true, {}, 6, {}, {});
  for (int i = 0; i < 10; ++i) m.Redo();
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkEraseAll, YnkPen, YnkEraseAll, YnkPen}, 0, {5}, {});
}

TEST_F(HistoryTest, RecordingDiscardsRedoAndReusesIds) {
  Stroke({{1, 1}});
  Stroke({{2, 2}});
  m.Undo();
  CHECK_STATE(true, true, {YnkPen}, 1, {0}, {});
  const int32_t c = Stroke({{3, 3}});
  EXPECT_EQ(c, 1);  // the index B had
  CHECK_STATE(true, false, {YnkPen, YnkPen}, 0, {0, 1}, {});
  EXPECT_EQ(m.UndoList()[1]->YnkPoints, (TPolygon{{3, 3}}));
}

TEST_F(HistoryTest, RecordingsThatEndEarlyKeepTheRedoList) {
  Stroke({{1, 1}});
  m.Add(YnkSelectNone);
  Stroke({{2, 2}});
  m.Undo();
  CHECK_STATE(true, true, {YnkPen, YnkSelectNone}, 1, {0}, {});
  m.Add(YnkSelectNone);  // repeats the last entry
  m.AddSelect(YnkSelect, {});
  CHECK_STATE(true, true, {YnkPen, YnkSelectNone}, 1, {0}, {});
  m.Redo();
  CHECK_STATE(true, false, {YnkPen, YnkSelectNone, YnkPen}, 0, {0, 2}, {});
}

TEST_F(HistoryTest, SelectionEditAndNewStroke) {
  const int32_t a = Stroke({{1, 0}, {11, 0}});
  const int32_t b = Stroke({{1, 40}, {11, 40}});
  m.AddSelect(YnkSelect, {a});
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkSelect}, 0, {a, b}, {a});
  m.AddEdit(Ar3x3Translate(10, 0));
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkSelect, YnkEdit}, 0, {a, b}, {a});
  EXPECT_EQ(Drawn(a).YnkPoints, (TPolygon{{11, 0}, {21, 0}}));
  EXPECT_EQ(Drawn(a).YnkHead.YnkRect, (TRectF{8, -3, 24, 3}));
  EXPECT_EQ(Drawn(b).YnkPoints, (TPolygon{{1, 40}, {11, 40}}));

  // A new stroke ends the selection; the move stays.
  const int32_t c = Stroke({{50, 50}});
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkSelect, YnkEdit, YnkPen}, 0, {a, b, c}, {});
  EXPECT_EQ(Drawn(a).YnkPoints, (TPolygon{{11, 0}, {21, 0}}));
  EXPECT_FALSE(Drawn(a).YnkHead.Selected);

  m.Undo();
  CHECK_STATE(true, true, {YnkPen, YnkPen, YnkSelect, YnkEdit}, 1, {a, b}, {a});
  m.Undo();  // the edit goes: the stroke is back where it was, still selected
  CHECK_STATE(true, true, {YnkPen, YnkPen, YnkSelect}, 2, {a, b}, {a});
  EXPECT_EQ(Drawn(a).YnkPoints, (TPolygon{{1, 0}, {11, 0}}));

  // A new edit discards the undone edit and stroke for good.
  m.AddEdit(Ar3x3Translate(0, 5));
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkSelect, YnkEdit}, 0, {a, b}, {a});
  EXPECT_EQ(Drawn(a).YnkPoints, (TPolygon{{1, 5}, {11, 5}}));
  m.Redo();
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkSelect, YnkEdit}, 0, {a, b}, {a});
}

TEST_F(HistoryTest, EditsComposeInOrder) {
  const int32_t a = Stroke({{1, 0}});
  m.AddSelect(YnkSelect, {a});
  m.AddEdit(Ar3x3Translate(10, 0));
  m.AddEdit(Ar3x3Scaling(2, 2));  // acts after the move: (1 + 10) * 2
  EXPECT_EQ(Drawn(a).YnkPoints, (TPolygon{{22, 0}}));
  // Only the strokes selected when the edit was made move; a later selection does not.
  const int32_t b = Stroke({{100, 100}});
  m.AddSelect(YnkSelectAdd, {a});
  m.AddSelect(YnkSelectAdd, {b});
  m.AddEdit(Ar3x3Translate(0, 1));
  EXPECT_EQ(Drawn(a).YnkPoints, (TPolygon{{22, 1}}));
  EXPECT_EQ(Drawn(b).YnkPoints, (TPolygon{{100, 101}}));
  CHECK_STATE(true, false,
              {YnkPen, YnkSelect, YnkEdit, YnkEdit, YnkPen, YnkSelectAdd, YnkSelectAdd, YnkEdit}, 0,
              {a, b}, {b, a});
  m.Add(YnkSelectNone);
  CHECK_STATE(true, false,
              {YnkPen, YnkSelect, YnkEdit, YnkEdit, YnkPen, YnkSelectAdd, YnkSelectAdd, YnkEdit,
               YnkSelectNone},
              0, {a, b}, {});
}

TEST_F(HistoryTest, SelectReplacesAndSelectAddExtends) {
  const int32_t a = Stroke({{1, 1}});
  const int32_t b = Stroke({{2, 2}});
  const int32_t c = Stroke({{3, 3}});
  m.AddSelect(YnkSelect, {a, c});
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkPen, YnkSelect}, 0, {a, b, c}, {c, a});
  m.AddSelect(YnkSelect, {b});
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkPen, YnkSelect, YnkSelect}, 0, {a, b, c}, {b});
  m.AddSelect(YnkSelectAdd, {c, 77});  // an unknown id names nothing
  CHECK_STATE(true, false, {YnkPen, YnkPen, YnkPen, YnkSelect, YnkSelect, YnkSelectAdd}, 0,
              {a, b, c}, {c, b});
}

TEST_F(HistoryTest, RotationRenewsBoundsFromPoints) {
  const int32_t a = Stroke({{0, 0}, {10, 0}}, YnkPen, 2.0f);
  m.AddSelect(YnkSelect, {a});
  m.AddEdit(Ar3x3Scaling(2, 2));  // axis-aligned: the box and its margin scale
  EXPECT_EQ(Drawn(a).YnkHead.YnkRect, (TRectF{-4, -4, 24, 4}));
  m.AddEdit(Ar3x3Rotation(std::numbers::pi_v<float> / 2));  // taken afresh from the points
  const TRectF r = Drawn(a).YnkHead.YnkRect;
  EXPECT_NEAR(r.Left, -2, 1e-5);
  EXPECT_NEAR(r.Top, -2, 1e-5);
  EXPECT_NEAR(r.Right, 2, 1e-5);
  EXPECT_NEAR(r.Bottom, 22, 1e-5);
}

TEST_F(HistoryTest, ExecuteOnEmptyHistoryClearsEverything) {
  selected.push_back(ynktest::Command(Head(YnkPen), {{1, 1}}));
  QImage bitmap = ynktest::Blank(16, 16, 0xFFFF0000);
  Execute(m, bitmap, selected);
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(m.SelectedRect(), TRectF{});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(ynktest::Px(bitmap, x, y), 0u);
}

TEST_F(HistoryTest, SelectedListHoldsNewestFirst) {
  const int32_t a = Stroke({{10, 10}}, YnkPen, 2);
  const int32_t b = Stroke({{30, 5}, {40, 5}}, YnkMarker, 4);
  const int32_t c = Stroke({{20, 50}}, YnkPen, 6);
  m.AddSelect(YnkSelect, {a, b, c});
  CHECK_STATE(true, false, {YnkPen, YnkMarker, YnkPen, YnkSelect}, 0, {a, b, c}, {c, b, a});
  EXPECT_EQ(m.SelectedRect(), (TRectF{8, 2, 43, 54}));
}

TEST_F(HistoryTest, AStrokeWithoutPointsAddsNothingToTheFrame) {
  const int32_t a = Stroke({{30, 40}}, YnkPen, 2);
  const int32_t none = Stroke({});
  const int32_t b = Stroke({{50, 60}}, YnkPen, 2);
  m.AddSelect(YnkSelect, {a, none, b});
  m.AddEdit(Ar3x3Translate(5, 5));
  QImage bitmap = ynktest::Blank(64, 64);
  Execute(m, bitmap, selected);
  ASSERT_EQ(selected.size(), 3u);
  // The frame holds the two strokes, not the origin nor (5, 5), where the empty bounds lie.
  EXPECT_EQ(m.SelectedRect(), (TRectF{33, 43, 57, 67}));
}

TEST_F(HistoryTest, SelectedStrokesStayOutOfTheBitmap) {
  m.Add(Head(YnkPen, 0xFFFF0000, 6), {{0, 10}, {40, 10}}, false);
  m.Add(Head(YnkPen, 0xFF0000FF, 6), {{0, 30}, {40, 30}}, false);
  m.AddSelect(YnkSelect, {0});
  QImage bitmap = ynktest::Blank(48, 48);
  Execute(m, bitmap, selected);
  EXPECT_TRUE(ynktest::PixelNear(bitmap, 20, 10, 0));
  EXPECT_TRUE(ynktest::PixelNear(bitmap, 20, 30, 0xFF0000FF));
  ynktest::DumpIfFailed(bitmap, "bitmap");
}

TEST_F(HistoryTest, SelectedOverlapDrawsOlderOnTop) {
  // Two crossing pen strokes: as the surface draws the selected list, the older is on top.
  m.Add(Head(YnkPen, 0xFFFF0000, 6), {{20, 0}, {20, 40}}, false);
  m.Add(Head(YnkPen, 0xFF0000FF, 6), {{0, 20}, {40, 20}}, false);
  m.AddSelect(YnkSelect, {0, 1});
  QImage bitmap = ynktest::Blank(40, 40);
  Execute(m, bitmap, selected);
  QImage selection = ynktest::Blank(40, 40);
  ExecuteBitmap(selected, selection);
  EXPECT_TRUE(ynktest::PixelNear(selection, 20, 20, 0xFFFF0000));
  m.Add(YnkSelectNone);
  Execute(m, bitmap, selected);
  EXPECT_TRUE(ynktest::PixelNear(bitmap, 20, 20, 0xFF0000FF));
  ynktest::DumpIfFailed(selection, "selection");
  ynktest::DumpIfFailed(bitmap, "bitmap");
}

TEST_F(HistoryTest, OrderNumbersCountOrderStrokesSinceEraseAll) {
  EXPECT_EQ(m.NextOrderNumber(), 1);
  // Whatever colour the caller passes, the order stroke carries its number.
  m.Add(Head(YnkOrderPen, 0xFFFF0000), {{1, 1}}, false);
  Stroke({{2, 2}});
  m.Add(Head(YnkOrderMarker, 0xFF00FF00), {{3, 3}}, false);
  EXPECT_EQ(m.UndoList()[0]->YnkHead.YnkOrder, 1);
  EXPECT_EQ(m.UndoList()[2]->YnkHead.YnkOrder, 2);
  EXPECT_EQ(m.UndoList()[1]->YnkHead.YnkOrder, 0);  // other kinds carry no number
  // Every stroke keeps the caller's colour.
  EXPECT_EQ(m.UndoList()[0]->YnkHead.YnkColor, 0xFFFF0000u);
  EXPECT_EQ(m.UndoList()[2]->YnkHead.YnkColor, 0xFF00FF00u);
  EXPECT_EQ(m.UndoList()[1]->YnkHead.YnkColor, 0xFF112233u);
  EXPECT_EQ(m.NextOrderNumber(), 3);
  m.Undo();
  EXPECT_EQ(m.NextOrderNumber(), 2);
  m.Add(YnkEraseAll);
  EXPECT_EQ(m.NextOrderNumber(), 1);
  m.Add(Head(YnkOrderPen, 0xFFFF0000), {{1, 1}}, false);
  EXPECT_EQ(m.UndoList().back()->YnkHead.YnkOrder, 1);
  m.Undo();
  m.Undo();  // the erase-all undone: the earlier order stroke counts again
  EXPECT_EQ(m.NextOrderNumber(), 2);
}

TEST(CommandCopy, IsDeepAndListFreeEmpties) {
  auto original = ynktest::Command(Head(YnkSelect), {{1, 2}});
  original->SelectIds = {4, 5};
  TYnkCommandList list;
  list.push_back(CommandCopy(*original));
  list[0]->YnkPoints[0].X = 9;
  list[0]->SelectIds.push_back(6);
  EXPECT_EQ(original->YnkPoints, (TPolygon{{1, 2}}));
  EXPECT_EQ(original->SelectIds, (TYnkIdList{4, 5}));
  EXPECT_EQ(list[0]->YnkHead.YnkType, YnkSelect);
  CommandListFree(list);
  EXPECT_TRUE(list.empty());
}

// The hook hears each change once, after it is made (lists and flags already as they end),
// and hears nothing of the operations that change nothing.
TEST(ChangeHook, HearsEveryChangeAfterItIsMade) {
  TYnkManager m;
  struct THeard {
    TYnkChange change;
    TYnkType kind;
    size_t undo, redo;
    bool canUndo, canRedo;
  };
  std::vector<THeard> heard;
  m.ChangeHookSet([&](TYnkChange AChange, const TYnkCommand& AEntry) {
    heard.push_back({AChange, AEntry.YnkHead.YnkType, m.UndoList().size(), m.RedoList().size(),
                     m.CanUndo(), m.CanRedo()});
  });
  m.Add(Head(YnkPen), {{1, 1}}, false);
  m.Add(YnkEraseAll);
  m.Add(YnkEraseAll);          // repeated marker: nothing
  m.AddSelect(YnkSelect, {});  // empty selection: nothing
  m.Undo();
  m.Undo();
  m.Undo();  // nothing left
  m.Redo();
  m.AddEdit(Ar3x3Translate(1, 0));
  m.Redo();  // the edit emptied the redo list
  ASSERT_EQ(heard.size(), 6u);
  const auto expect = [&](size_t i, TYnkChange c, TYnkType k, size_t u, size_t r) {
    SCOPED_TRACE(i);
    EXPECT_EQ(heard[i].change, c);
    EXPECT_EQ(heard[i].kind, k);
    EXPECT_EQ(heard[i].undo, u);
    EXPECT_EQ(heard[i].redo, r);
    EXPECT_EQ(heard[i].canUndo, u > 0);
    EXPECT_EQ(heard[i].canRedo, r > 0);
  };
  expect(0, TYnkChange::Recorded, YnkPen, 1, 0);
  expect(1, TYnkChange::Recorded, YnkEraseAll, 2, 0);
  expect(2, TYnkChange::Undone, YnkEraseAll, 1, 1);
  expect(3, TYnkChange::Undone, YnkPen, 0, 2);
  expect(4, TYnkChange::Redone, YnkPen, 1, 1);
  expect(5, TYnkChange::Recorded, YnkEdit, 2, 0);
}

// An entry recorded earlier comes back as it was, in its own place only.
TEST(AddRecorded, TakesAStrokeAsItIsAtItsPlaceOnly) {
  TYnkManager m;
  m.Add(Head(YnkPen), {{1, 1}}, false);
  m.Undo();
  TYnkCommand entry;
  entry.YnkHead = Head(YnkOrderPen, 7);  // as the history gave it its number
  entry.YnkHead.YnkRect = {1, 2, 3, 4};  // not what the points give
  entry.YnkPoints = {{5, 5}, {6, 6}};
  entry.YnkHead.YnkID = 1;
  EXPECT_FALSE(m.AddRecorded(entry));  // not its place
  entry.YnkHead.YnkType = YnkEraseAll;
  entry.YnkHead.YnkID = 0;
  EXPECT_FALSE(m.AddRecorded(entry));  // not a stroke
  EXPECT_TRUE(m.CanRedo());
  entry.YnkHead.YnkType = YnkOrderPen;
  ASSERT_TRUE(m.AddRecorded(entry));
  ASSERT_EQ(m.UndoList().size(), 1u);
  const TYnkHead& h = m.UndoList()[0]->YnkHead;
  EXPECT_EQ(h.YnkColor, 7u);
  EXPECT_EQ(h.YnkRect, (TRectF{1, 2, 3, 4}));
  EXPECT_EQ(m.UndoList()[0]->YnkPoints, entry.YnkPoints);
  // A recording like any other: the redo list is gone.
  EXPECT_FALSE(m.CanRedo());
  EXPECT_TRUE(m.RedoList().empty());
}

}  // namespace
