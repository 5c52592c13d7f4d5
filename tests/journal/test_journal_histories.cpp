// The records against the histories: replaying what the hooks reported rebuilds the undo and
// redo lists of all three histories exactly, after every step of a session; so does the
// snapshot a compaction writes; and records that do not fit are refused without a change.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "JournalTestUtil.h"
#include "journal/JournalHistories.h"

namespace {

using jtest::ExpectSameHistories;
using jtest::Head;
using jtest::Points;
using jtest::Replayed;
using jtest::TRecorder;

// These index the managers in TJournalHistories and are also the history numbers stored in the
// records, so both must keep the same order.
constexpr int Desk = 0;
constexpr int Wbrd = 1;
constexpr int Pict = 2;

// The act works on the recorder passed in, not on a captured one, so the same session can be
// played on a fresh recorder in each test.
struct TStep {
  const char* what;
  std::function<void(TRecorder&)> act;
  bool records;  // whether the step changes anything, and so adds a record
};

// A session over all three histories: every kind of entry, undo and redo across erase-all
// and edits, a recording that discards the redo list, pictures replacing their history, and
// the operations that change nothing.
std::vector<TStep> Session() {
  // The order of the steps matters, since ids are places in a history's undo list. On the desk the
  // three strokes take 0 to 2, the selection 3, the two edits 4 and 5, the added selection 6, the
  // deselect 7 and the erase-all 8. Inserting an entry earlier would shift the ids that the
  // selections name.
  return {
      {"smoothed pen", [](TRecorder& R) { R.M(Desk).Add(Head(YnkPen), Points(10), true); }, true},
      {"marker",
       [](TRecorder& R) { R.M(Desk).Add(Head(YnkMarker, 0xFFFFFF00, 20), Points(4), false); },
       true},
      {"order pen",
       [](TRecorder& R) { R.M(Desk).Add(Head(YnkOrderPen, 0xFF0000FF), Points(6), false); }, true},
      {"whiteboard line",
       [](TRecorder& R) {
         // Each history counts its own ids, so this line is entry 0 of the whiteboard although the
         // desk already holds three strokes.
         R.M(Wbrd).Add(Head(YnkLSArPen, 0xFF000000, 3, TStrokeDash::Dash), Points(2), true);
       },
       true},
      {"whiteboard order marker",
       [](TRecorder& R) { R.M(Wbrd).Add(Head(YnkOrderMarker), Points(1), true); }, true},
      {"select",
       [](TRecorder& R) {
         // Picks the smoothed pen and the order pen and leaves out the marker, which is added as
         // id 1 only after both edits and so must stay unmoved.
         R.M(Desk).AddSelect(YnkSelect, {0, 2});
       },
       true},
      {"move", [](TRecorder& R) { R.M(Desk).AddEdit(Ar3x3Translate(10.5f, -3)); }, true},
      {"rotate",
       [](TRecorder& R) {
         R.M(Desk).AddEdit(Ar3x3RotateAt(50, 50, std::numbers::pi_v<float> / 3));
       },
       true},
      {"add to selection", [](TRecorder& R) { R.M(Desk).AddSelect(YnkSelectAdd, {1}); }, true},
      {"empty selection", [](TRecorder& R) { R.M(Desk).AddSelect(YnkSelect, {}); }, false},
      {"deselect", [](TRecorder& R) { R.M(Desk).Add(YnkSelectNone); }, true},
      {"erase all", [](TRecorder& R) { R.M(Desk).Add(YnkEraseAll); }, true},
      {"erase all again", [](TRecorder& R) { R.M(Desk).Add(YnkEraseAll); }, false},
      {"undo erase all", [](TRecorder& R) { R.M(Desk).Undo(); }, true},
      {"undo deselect", [](TRecorder& R) { R.M(Desk).Undo(); }, true},
      {"redo deselect", [](TRecorder& R) { R.M(Desk).Redo(); }, true},
      {"undo twice",
       [](TRecorder& R) {
         // Takes back the deselect and the added selection, leaving six entries. The eraser stroke
         // that follows then takes id 6 and drops both from the redo list.
         R.M(Desk).Undo();
         R.M(Desk).Undo();
       },
       true},
      {"stroke discards the redo list",
       [](TRecorder& R) { R.M(Desk).Add(Head(YnkEraser, 0, 30), Points(8), false); }, true},
      {"redo with nothing to redo", [](TRecorder& R) { R.M(Desk).Redo(); }, false},
      {"picture a", [](TRecorder& R) { R.PictureOpen(QStringLiteral("/home/u/Pictures/a.png")); },
       true},
      {"picture stroke",
       [](TRecorder& R) { R.M(Pict).Add(Head(YnkRbPen, 0xFF00FF00, 6), Points(30), false); }, true},
      {"picture order stroke",
       [](TRecorder& R) { R.M(Pict).Add(Head(YnkOrderPen), Points(3), false); }, true},
      {"picture undo", [](TRecorder& R) { R.M(Pict).Undo(); }, true},
      {"picture b",
       [](TRecorder& R) { R.PictureOpen(QStringLiteral("/home/u/Pictures/b \u00e9.png")); }, true},
      {"picture b stroke",
       [](TRecorder& R) { R.M(Pict).Add(Head(YnkBrushPen), Points(12), false); }, true},
      {"whiteboard undo all and more",
       [](TRecorder& R) {
         // The whiteboard holds two entries, so the first two calls add records and the last two
         // add none. The redo after this leaves one entry in each of its lists.
         for (int i = 0; i < 4; ++i) R.M(Wbrd).Undo();
       },
       true},
      {"whiteboard redo one", [](TRecorder& R) { R.M(Wbrd).Redo(); }, true},
  };
}

}  // namespace

TEST(JournalHistories, ReplayRebuildsEveryListAfterEveryStep) {
  TRecorder rec;
  for (const TStep& step : Session()) {
    SCOPED_TRACE(step.what);
    const size_t before = rec.Records.size();
    step.act(rec);
    // Compares with "greater" and not with "one more", because a single step may add several
    // records, as the double undo does.
    EXPECT_EQ(rec.Records.size() > before, step.records);
    // The replay starts from empty histories and takes all records so far, so the first step after
    // which the lists differ is the one named in the trace.
    ExpectSameHistories(Replayed(rec.Records), rec.H);
    // What a compaction would write at this point rebuilds the same.
    ExpectSameHistories(
        Replayed(JournalSnapshot({rec.H.Mngs[0].get(), rec.H.Mngs[1].get(), rec.H.Mngs[2].get()},
                                 rec.H.PictFileName)),
        rec.H);
  }
  // The session left something in every list worth checking.
  EXPECT_TRUE(rec.M(Wbrd).CanRedo());
  // The eraser stroke emptied the desk's redo list, and the picture history has an entry again
  // because a stroke followed the opening of picture b.
  EXPECT_FALSE(rec.M(Desk).CanRedo());
  EXPECT_TRUE(rec.M(Pict).CanUndo());
}

TEST(JournalHistories, SnapshotOfASnapshotIsTheSameBytes) {
  TRecorder rec;
  for (const TStep& step : Session()) step.act(rec);
  // Encoding to bytes makes the comparison strict: an entry that changed its place, or a float
  // that changed one bit, would make the results differ.
  const auto snapshot = [](const TJournalHistories& H) {
    return jtest::Encoded(
        JournalSnapshot({H.Mngs[0].get(), H.Mngs[1].get(), H.Mngs[2].get()}, H.PictFileName));
  };
  const std::vector<uint8_t> first = snapshot(rec.H);
  const TJournalRead read = JournalRead(first);
  ASSERT_TRUE(read.Readable) << read.Error;
  // The restored histories must yield the same snapshot again, so repeated compactions cannot let
  // the content drift.
  EXPECT_EQ(snapshot(Replayed(read.Records)), first);
}

TEST(JournalHistories, RestoredHistoryGoesOnAsTheOriginalWould) {
  TRecorder rec;
  TYnkManager& m = rec.M(Desk);
  m.Add(Head(YnkPen), Points(5), false);
  m.Add(Head(YnkOrderPen), Points(5), false);
  m.Add(YnkEraseAll);
  m.Add(Head(YnkOrderMarker), Points(5), false);
  // Replayed before the undos below, so from here on both managers must be given the same calls to
  // stay comparable.
  TJournalHistories restored = Replayed(rec.Records);
  TYnkManager& r = *restored.Mngs[Desk];
  // The erase-all hides the first two strokes, which leaves only the order marker drawn.
  EXPECT_TRUE(r.Replay().size() == 1);
  // Erase-all stays undoable: the strokes before it come back.
  m.Undo();
  r.Undo();
  m.Undo();
  r.Undo();
  EXPECT_EQ(r.Replay().size(), 2u);
  // New strokes get the same ids and badge numbers in both.
  m.Add(Head(YnkOrderPen), Points(4), false);
  r.Add(Head(YnkOrderPen), Points(4), false);
  // The undos removed the order marker and the erase-all, so the first order pen, number 1, counts
  // again. The new stroke took number 2 and id 2, which makes 3 the next number.
  EXPECT_EQ(r.NextOrderNumber(), 3);
  jtest::ExpectSameHistory(r, m);
}

TEST(JournalHistories, RecordsThatDoNotFitAreRefusedAndChangeNothing) {
  TRecorder rec;
  rec.M(Desk).Add(Head(YnkPen), Points(3), false);
  rec.M(Desk).Add(YnkEraseAll);
  // The base holds a stroke with id 0 and an erase-all with id 1, so the next entry that fits has
  // id 2.
  const std::vector<TJournalRecord> base = rec.Records;

  TJournalStroke wrongId{Desk, Head(YnkPen), 0, Points(2)};
  wrongId.Head.YnkID = 5;
  TJournalStroke controlKind{Desk, Head(YnkEdit), 0, {}};
  // Id 2 is the right place, so it is the kind alone that gets this stroke refused; wrongId is the
  // opposite, a proper kind in the wrong place.
  controlKind.Head.YnkID = 2;
  struct TCase {
    const char* what;
    TJournalRecord record;
    const char* error;
  };
  // The markers follow the same plan: the repeated erase-all and the pen kind have the fitting id
  // 2, and only the deselect has a wrong one. The undo fails because the whiteboard is empty, the
  // redo because nothing on the desk was undone.
  const TCase cases[] = {
      {"stroke out of its place", wrongId, "stroke"},
      {"stroke of a control kind", controlKind, "stroke"},
      {"marker repeating the last", TJournalMarker{Desk, YnkEraseAll, 2}, "marker"},
      {"marker out of its place", TJournalMarker{Desk, YnkSelectNone, 7}, "marker"},
      {"marker of a stroke kind", TJournalMarker{Desk, YnkPen, 2}, "marker"},
      {"selection of nothing", TJournalSelect{Desk, YnkSelect, {}}, "selection"},
      {"selection of another kind", TJournalSelect{Desk, YnkEdit, {0}}, "selection"},
      {"undo of nothing", TJournalUndo{Wbrd}, "undo"},
      {"redo of nothing", TJournalRedo{Desk}, "redo"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets histories of its own, so a record accepted by mistake cannot change the
    // outcome of the cases after it.
    TJournalHistories h = Replayed(base);
    std::string error;
    EXPECT_FALSE(JournalApply(c.record, h, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Returning false is not enough: a record that was partly applied before the refusal would
    // show here.
    ExpectSameHistories(h, rec.H);
  }
}
