// Between the journal's records and the three histories: the record of a change, the replay
// of records into histories, and the records that rebuild histories as they stand.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal/JournalFormat.h"
#include "model/History.h"

// The three histories (0 desktop, 1 whiteboard, 2 picture) and the picture's file name.
struct TJournalHistories {
  TJournalHistories();
  std::array<std::unique_ptr<TYnkManager>, JournalHistoryCount> Mngs;  // never null
  QString PictFileName;
};

// The record of a change that AManager's change hook reported for history AHistory.
TJournalRecord JournalRecordOf(uint8_t AHistory, TYnkChange AChange, const TYnkCommand& AEntry);

// Replays one record into AHistories through TYnkManager's own operations (a stroke through
// AddRecorded). A record that does not fit the histories as they stand (a stroke or marker
// whose id is not its place in the undo list, a selection of no strokes, an undo with
// nothing to undo, ...) changes nothing and gives false with the reason in AError: such a
// journal was not written by this program's history.
[[nodiscard]] bool JournalApply(const TJournalRecord& ARecord, TJournalHistories& AHistories,
                                std::string& AError);

// Records that rebuild the histories as they stand, undo and redo lists included: the
// picture's file name (when there is one), then per history its undo list, then its redo
// list from the next entry to redo onwards, then one undo per redo entry. A null manager
// counts as an empty history.
std::vector<TJournalRecord> JournalSnapshot(
    const std::array<const TYnkManager*, JournalHistoryCount>& AMngs, const QString& APictFileName);
// The same records, one at a time, without holding them all.
void JournalSnapshotEach(const std::array<const TYnkManager*, JournalHistoryCount>& AMngs,
                         const QString& APictFileName,
                         const std::function<void(const TJournalRecord&)>& AEach);

// The file name's bytes in the record and back (the file system's encoding).
std::string JournalNameBytes(const QString& AFileName);
QString JournalNameOf(const std::string& ABytes);
