// What the drawing journal costs: a stroke recorded with and without it (the difference is
// the append: encoding, CRC and write()), the encoding alone, the timed flush, and the start:
// reading back a journal of 1,000 strokes, and one that must be compacted first.
//
// The journal lives in a temporary folder on the disk of TMPDIR (default /tmp); write() and
// fdatasync() cost what that file system costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "journal/DrawingJournal.h"

namespace {

TYnkHead PenHead() {
  TYnkHead h;
  h.YnkType = YnkPen;
  h.YnkColor = 0xFFFF0000;
  h.YnkWidth = 6;
  return h;
}

// A stroke of ACount points as a pointer draws it: a curve, one point every few pixels.
TPolygon Stroke(int ACount, float AY = 100) {
  TPolygon out;
  out.reserve(static_cast<size_t>(ACount));
  for (int i = 0; i < ACount; ++i) {
    const float t = static_cast<float>(i);
    out.push_back({20 + 1.7f * t, AY + 40 * std::sin(t / 25)});
  }
  return out;
}

// One stroke recorded and undone again per iteration, so the drawing stays small; with the
// journal that is two records, the stroke's and the undo's (a few bytes), and the compactions
// the file needs now and then are part of the figure.
void BM_StrokeRecorded(benchmark::State& state) {
  const bool journalled = state.range(0) != 0;
  const TPolygon points = Stroke(static_cast<int>(state.range(1)));
  QTemporaryDir dir;
  std::unique_ptr<TDrawingJournal> journal;
  TJournalHistories h;
  if (journalled) {
    journal = std::make_unique<TDrawingJournal>(dir.path());
    h = journal->TakeRestored();
  }
  TYnkManager& m = *h.Mngs[0];
  for (auto _ : state) {
    m.Add(PenHead(), points, false);
    m.Undo();
  }
  if (journal) state.counters["compactions"] = journal->Compactions();
}
BENCHMARK(BM_StrokeRecorded)
    ->ArgNames({"journal", "points"})
    ->ArgsProduct({{0, 1}, {50, 1000}})
    ->Unit(benchmark::kMicrosecond);

void BM_StrokeEncoded(benchmark::State& state) {
  TJournalStroke record{0, PenHead(), 0, Stroke(static_cast<int>(state.range(0)))};
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    JournalEncode(record, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_StrokeEncoded)->ArgName("points")->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The flush that follows a burst of changes (at most one per 250 ms): one stroke written, then
// fdatasync.
void BM_StrokeFlushed(benchmark::State& state) {
  QTemporaryDir dir;
  TDrawingJournal journal(dir.path());
  TJournalHistories h = journal.TakeRestored();
  const TPolygon points = Stroke(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    h.Mngs[0]->Add(PenHead(), points, false);
    h.Mngs[0]->Undo();
    journal.Sync();
  }
}
BENCHMARK(BM_StrokeFlushed)->ArgName("points")->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A journal of AStrokes strokes of APoints points in the desktop history, each AChurn times
// drawn and undone before it (records that a compaction would drop).
void JournalWrite(const QString& AFolder, int AStrokes, int APoints, int AChurn) {
  TJournalLimits never;
  never.CompactMinBytes = int64_t{1} << 40;
  TDrawingJournal journal(AFolder, never);
  TJournalHistories h = journal.TakeRestored();
  for (int i = 0; i < AStrokes; ++i) {
    for (int c = 0; c < AChurn; ++c) {
      h.Mngs[0]->Add(PenHead(), Stroke(APoints, static_cast<float>(i % 500)), false);
      h.Mngs[0]->Undo();
    }
    h.Mngs[0]->Add(PenHead(), Stroke(APoints, static_cast<float>(i % 500)), false);
  }
}

// The start: the journal opened, read, checked and replayed into the histories.
void BM_StartRestore(benchmark::State& state) {
  QTemporaryDir dir;
  const int strokes = static_cast<int>(state.range(0));
  JournalWrite(dir.path(), strokes, static_cast<int>(state.range(1)), 0);
  for (auto _ : state) {
    TDrawingJournal journal(dir.path());
    TJournalHistories h = journal.TakeRestored();
    if (h.Mngs[0]->UndoList().size() != static_cast<size_t>(strokes))
      state.SkipWithError("not restored");
  }
}
BENCHMARK(BM_StartRestore)
    ->ArgNames({"strokes", "points"})
    ->Args({1000, 50})
    ->Args({1000, 100})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond);

// The start with a journal past its bound: read back, then rewritten (compacted) at once.
void BM_StartCompacting(benchmark::State& state) {
  QTemporaryDir dir;
  JournalWrite(dir.path(), 1000, static_cast<int>(state.range(0)), 2);
  const QString journalFile = dir.filePath(QStringLiteral("journal.ynkj"));
  const QString pristine = dir.filePath(QStringLiteral("pristine.ynkj"));
  QFile::copy(journalFile, pristine);
  TJournalLimits limits;
  limits.CompactMinBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(journalFile);
    QFile::copy(pristine, journalFile);
    state.ResumeTiming();
    TDrawingJournal journal(dir.path(), limits);
    if (journal.Compactions() != 1) state.SkipWithError("not compacted");
  }
}
BENCHMARK(BM_StartCompacting)->ArgName("points")->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The journal's timed flush needs an event dispatcher.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
