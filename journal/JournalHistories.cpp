#include "journal/JournalHistories.h"

#include <QFile>

namespace {

// How an entry of the given kind came into the history, and so how a replay records it.
// The program records erase-all and deselection with Add(kind), selections with AddSelect and
// edits with AddEdit; every other kind is a stroke.
TJournalRecord EntryRecord(uint8_t AHistory, const TYnkCommand& AEntry) {
  const TYnkHead& h = AEntry.YnkHead;
  switch (h.YnkType) {
    case YnkEraseAll:
    case YnkSelectNone:
      return TJournalMarker{AHistory, h.YnkType, h.YnkID};
    case YnkSelect:
    case YnkSelectAdd:
      return TJournalSelect{AHistory, h.YnkType, AEntry.SelectIds};
    case YnkEdit:
      return TJournalEdit{AHistory, h.Trans};
    default:
      return TJournalStroke{AHistory, h, h.YnkOrder, AEntry.YnkPoints};
  }
}

int32_t UndoCount(const TYnkManager& M) {
  return static_cast<int32_t>(M.UndoList().size());
}

struct TApplier {
  TJournalHistories& H;
  std::string& Error;

  bool Fail(std::string AWhy) const {
    Error = std::move(AWhy);
    return false;
  }
  TYnkManager& M(uint8_t AHistory) const { return *H.Mngs[AHistory]; }

  bool operator()(const TJournalStroke& R) const {
    TYnkCommand entry;
    entry.YnkHead = R.Head;
    entry.YnkHead.YnkOrder = R.Order;
    entry.YnkPoints = R.Points;
    if (!M(R.History).AddRecorded(std::move(entry)))
      return Fail("a stroke does not fit its history");
    return true;
  }
  bool operator()(const TJournalMarker& R) const {
    if (R.Kind != YnkEraseAll && R.Kind != YnkSelectNone) return Fail("a marker of another kind");
    TYnkManager& m = M(R.History);
    const int32_t before = UndoCount(m);
    // A marker repeating the last entry's kind is not recorded: it cannot be in a journal.
    if (R.Id != before) return Fail("a marker does not fit its history");
    m.Add(R.Kind);
    if (UndoCount(m) != before + 1 || m.UndoList().back()->YnkHead.YnkID != R.Id)
      return Fail("a marker does not fit its history");
    return true;
  }
  bool operator()(const TJournalSelect& R) const {
    if (R.Kind != YnkSelect && R.Kind != YnkSelectAdd) return Fail("a selection of another kind");
    if (R.Ids.empty()) return Fail("a selection names no stroke");
    M(R.History).AddSelect(R.Kind, R.Ids);
    return true;
  }
  bool operator()(const TJournalEdit& R) const {
    M(R.History).AddEdit(R.Trans);
    return true;
  }
  bool operator()(const TJournalUndo& R) const {
    TYnkManager& m = M(R.History);
    if (!m.CanUndo()) return Fail("an undo finds nothing to undo");
    m.Undo();
    return true;
  }
  bool operator()(const TJournalRedo& R) const {
    TYnkManager& m = M(R.History);
    if (!m.CanRedo()) return Fail("a redo finds nothing to redo");
    m.Redo();
    return true;
  }
  bool operator()(const TJournalPicture& R) const {
    // A new picture starts a new history.
    H.Mngs[JournalPictureHistory] = std::make_unique<TYnkManager>();
    H.PictFileName = JournalNameOf(R.FileName);
    return true;
  }
};

}  // namespace

TJournalHistories::TJournalHistories() {
  for (auto& m : Mngs) m = std::make_unique<TYnkManager>();
}

std::string JournalNameBytes(const QString& AFileName) {
  return QFile::encodeName(AFileName).toStdString();
}

QString JournalNameOf(const std::string& ABytes) {
  return QFile::decodeName(QByteArray::fromStdString(ABytes));
}

TJournalRecord JournalRecordOf(uint8_t AHistory, TYnkChange AChange, const TYnkCommand& AEntry) {
  switch (AChange) {
    case TYnkChange::Undone:
      return TJournalUndo{AHistory};
    case TYnkChange::Redone:
      return TJournalRedo{AHistory};
    case TYnkChange::Recorded:
      break;
  }
  return EntryRecord(AHistory, AEntry);
}

bool JournalApply(const TJournalRecord& ARecord, TJournalHistories& AHistories,
                  std::string& AError) {
  return std::visit(TApplier{AHistories, AError}, ARecord);
}

void JournalSnapshotEach(const std::array<const TYnkManager*, JournalHistoryCount>& AMngs,
                         const QString& APictFileName,
                         const std::function<void(const TJournalRecord&)>& AEach) {
  if (!APictFileName.isEmpty()) AEach(TJournalPicture{JournalNameBytes(APictFileName)});
  for (uint8_t h = 0; h < JournalHistoryCount; ++h) {
    const TYnkManager* m = AMngs[h];
    if (m == nullptr) continue;
    // The redo list holds the most recently undone entry last: it is the first to come back,
    // so it follows the undo list directly when the history is built up again.
    for (const auto& entry : m->UndoList()) AEach(EntryRecord(h, *entry));
    const auto& redo = m->RedoList();
    for (auto it = redo.rbegin(); it != redo.rend(); ++it) AEach(EntryRecord(h, **it));
    for (size_t i = 0; i < redo.size(); ++i) AEach(TJournalUndo{h});
  }
}

std::vector<TJournalRecord> JournalSnapshot(
    const std::array<const TYnkManager*, JournalHistoryCount>& AMngs,
    const QString& APictFileName) {
  std::vector<TJournalRecord> out;
  JournalSnapshotEach(AMngs, APictFileName,
                      [&out](const TJournalRecord& ARecord) { out.push_back(ARecord); });
  return out;
}
