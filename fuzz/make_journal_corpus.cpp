// Writes the seed corpus of the journal fuzzer into the folder given: journals this version
// writes (empty, a session of every record type, its compacted form) and torn ones.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "journal/JournalFormat.h"
#include "journal/JournalHistories.h"
#include "model/Transforms.h"

namespace {

// Takes the cap from the kind, as FlatCapKinds decides, so that a caller cannot pair a kind with
// the wrong cap.
TYnkHead Head(TYnkType AKind, TAlphaColor AColor, float AWidth) {
  TYnkHead h;
  h.YnkType = AKind;
  h.YnkColor = AColor;
  h.YnkWidth = AWidth;
  h.YnkCap = FlatCapKinds.Contains(AKind) ? TStrokeCap::Flat : TStrokeCap::Round;
  return h;
}

// Steps 3.5 to the right per point while the height cycles through 0, 1 and 2: Line(10, 10, 6)
// starts (10, 10), (13.5, 11), (17, 12), (20.5, 10).
TPolygon Line(float AX, float AY, int ACount) {
  TPolygon out;
  for (int i = 0; i < ACount; ++i)
    out.push_back({AX + 3.5f * static_cast<float>(i), AY + static_cast<float>(i % 3)});
  return out;
}

bool Write(const std::string& APath, const std::vector<uint8_t>& ABytes) {
  std::ofstream f(APath, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(ABytes.data()),
          static_cast<std::streamsize>(ABytes.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];

  // A session as the hooks report it.
  TJournalHistories h;
  std::vector<TJournalRecord> records;
  // AHistory is captured by value because the hook outlives this call; records is captured by
  // reference, so all histories append to one list in the order of their changes.
  const auto hook = [&](uint8_t AHistory) {
    h.Mngs[AHistory]->ChangeHookSet([&records, AHistory](TYnkChange AChange, const TYnkCommand& E) {
      records.push_back(JournalRecordOf(AHistory, AChange, E));
    });
  };
  for (uint8_t i = 0; i < JournalHistoryCount; ++i) hook(i);
  TYnkManager& desk = *h.Mngs[0];
  desk.Add(Head(YnkPen, 0xFFFF0000, 4), Line(10, 10, 6), true);
  desk.Add(Head(YnkOrderMarker, 0xFF00FF00, 20), Line(10, 40, 3), false);
  // The indexes name the two strokes just added, so both must exist before this call.
  desk.AddSelect(YnkSelect, {0, 1});
  desk.AddEdit(Ar3x3RotateAt(20, 20, 0.25f));
  desk.Add(YnkSelectNone);
  desk.Add(YnkEraseAll);
  desk.Undo();
  h.Mngs[1]->Add(Head(YnkLBArPen, 0xFF0000FF, 3), Line(5, 5, 2), false);
  h.Mngs[1]->Undo();
  h.Mngs[1]->Redo();
  // The new manager has no hook, since the one set in the loop belonged to the manager replaced
  // here. The picture's record goes in first and hook(2) follows, so the stroke below is recorded
  // after the picture it belongs to.
  h.Mngs[2] = std::make_unique<TYnkManager>();
  h.PictFileName = QStringLiteral("/home/user/Pictures/plan.png");
  records.emplace_back(TJournalPicture{JournalNameBytes(h.PictFileName)});
  hook(2);
  h.Mngs[2]->Add(Head(YnkRbMarker, 0xFF000000, 12), Line(50, 50, 4), false);

  // The session holds the changes one by one, undone ones included; the snapshot is made from the
  // state the managers ended in.
  std::vector<uint8_t> session = JournalHeader();
  for (const auto& r : records) JournalEncode(r, session);
  std::vector<uint8_t> snapshot = JournalHeader();
  JournalSnapshotEach({h.Mngs[0].get(), h.Mngs[1].get(), h.Mngs[2].get()}, h.PictFileName,
                      [&snapshot](const TJournalRecord& R) { JournalEncode(R, snapshot); });

  // Loses its last 20 bytes, like a file whose final write was cut short.
  std::vector<uint8_t> tornStroke(session.begin(), session.end() - 20);
  std::vector<uint8_t> tornZeros = session;
  // The whole session is followed by 64 zero bytes that form no record.
  tornZeros.resize(session.size() + 64, 0);
  const std::vector<uint8_t> header = JournalHeader();
  const std::vector<uint8_t> tornHeader(header.begin(), header.begin() + 7);

  bool ok = Write(dir + "/valid-empty.ynkj", header);
  // Write stands before ok, so the remaining files are still tried after one has failed.
  ok = Write(dir + "/valid-session.ynkj", session) && ok;
  ok = Write(dir + "/valid-compacted.ynkj", snapshot) && ok;
  ok = Write(dir + "/torn-stroke.ynkj", tornStroke) && ok;
  ok = Write(dir + "/torn-zeros.ynkj", tornZeros) && ok;
  ok = Write(dir + "/torn-header.ynkj", tornHeader) && ok;
  if (!ok) std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
