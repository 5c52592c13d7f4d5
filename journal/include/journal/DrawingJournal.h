// TDrawingJournal: the drawings kept on disk while the program runs, and brought back at its
// next start (format: docs/journal-format.md).
//
// The journal is one file, "journal.ynkj", in a folder of its own (DefaultFolder). Every
// change of the three histories is appended as a record with write() before the change
// returns to its caller, so before the surface shows it; a kill of the program loses
// nothing written. The file is flushed to the disk (fdatasync) at most SyncIntervalMs after
// a change, at most once per SyncIntervalMs, and when the journal is destroyed: a power cut
// can lose the changes of that last interval.
//
// Opening reads the file back into three histories (TakeRestored). A torn last record (a
// crash in the middle of a write) is dropped and cut off the file. Damage in the middle keeps
// every whole record before it: those histories come back, the file is renamed
// "journal-broken-<date>-<time>.ynkj" beside it (never deleted) and the histories are written
// as a new journal before recording goes on. A file that is not a journal of this version, or
// not a regular file, is moved aside the same way and the histories start empty. A journal
// that cannot be opened for reading (permission, owner) is left as it is for the next start;
// nothing is recorded in that run. Notices says what happened. No file is opened in a way
// that can block (a FIFO in the journal's place).
//
// Size: when an append would take the file past max(CompactMinBytes, twice its size after
// the last compaction), the file is rewritten as the records of the histories as they stand
// (undo and redo lists, the picture's file name): written to "journal.ynkj.tmp", flushed and
// renamed over the journal. So the file stays below twice the size of the live histories'
// records, or CompactMinBytes, plus one record.
//
// One program writes a folder's journal: the journal holds an exclusive lock on
// "journal.lock" for its lifetime. A second one finds the lock taken, restores nothing,
// records nothing and says so in Notices. A lock file that cannot be made or opened (a
// read-only folder, a folder in its place) still lets the journal be read and restored, as it
// is, without changing it; only the recording is off for that run.
//
// Failures to write (disk full, folder not writable) stop the recording for the rest of the
// run: the file is left as it was before the failed write, Failed says so once. Nothing here
// throws. Runs on the GUI thread; needs its event loop for the timed flush.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

#include "journal/JournalHistories.h"

// The size past which the journal is compacted, and the flush interval.
struct TJournalLimits {
  int64_t CompactMinBytes = int64_t{4} << 20;
  int SyncIntervalMs = 250;
};

class TDrawingJournal : public QObject {
  Q_OBJECT

 public:
  // $XDG_STATE_HOME (or ~/.local/state when it is unset, empty or relative), then
  // Mirelta/ynkora-desktop.
  static QString DefaultFolder();

  // Opens the journal in AFolder (made with its parents, mode 0700, when missing) and reads
  // it back.
  explicit TDrawingJournal(const QString& AFolder, TJournalLimits ALimits = {},
                           QObject* AParent = nullptr);
  // Flushes what was written and lets the lock go. The histories may outlive the journal;
  // their hooks then do nothing.
  ~TDrawingJournal() override;
  TDrawingJournal(const TDrawingJournal&) = delete;
  TDrawingJournal& operator=(const TDrawingJournal&) = delete;

  // The histories as the journal left them (empty ones when there was no journal or it
  // could not be used), recorded into the journal from now on. Once; later calls give empty
  // histories that record nothing.
  [[nodiscard]] TJournalHistories TakeRestored();
  // A picture was opened: AManager, new and empty, is the picture history from now on.
  void PictureOpened(const QString& AFileName, TYnkManager& AManager);

  // What the user should hear about: the journal moved aside, in use by another program, or
  // not writable. Each message once.
  [[nodiscard]] QStringList TakeNotices();
  bool Recording() const { return FRecording; }
  QString FileName() const { return FPath; }
  // The journal's size in bytes as written so far.
  int64_t Size() const { return FSize; }
  int Compactions() const { return FCompactions; }
  // Flushes what was written to the disk now.
  void Sync();

 Q_SIGNALS:
  // Recording stopped: AMessage tells the user why and what it means.
  void Failed(const QString& AMessage);

 private:
  enum class TLock : uint8_t { Held, Busy, Unusable };
  enum class TReadOutcome : uint8_t {
    None,        // no journal yet
    Whole,       // read to its end (a torn last record left out)
    Salvaged,    // damaged: the entries before the damage came back
    Unreadable,  // not a journal of this version, or its header is damaged
    NotRegular,  // a folder, a FIFO, a device in its place: never read
    CannotOpen,  // permission, ownership, an I/O error: left for the next start
  };
  struct TReadBack {
    TReadOutcome Outcome = TReadOutcome::None;
    QString Why;
    int64_t GoodSize = 0;  // the whole records' end, where appending goes on
    int64_t Entries = 0;   // undo and redo entries that came back
    int64_t Lost = 0;      // records at and after the damage
  };

  void Open();
  TLock LockTake(QString& AWhy);
  // Reads the file into FRestored.
  TReadBack ReadBack();
  // Opens the file read back for appending, cut to AGoodSize; false after a notice.
  bool AppendOpen(int64_t AGoodSize);
  // The journal renamed "journal-broken-<date>-<time>.ynkj"; its name, or empty with AError.
  QString MoveAside(QString& AError);
  QString DamageNotice(const TReadBack& ABack, const QString& AAside) const;
  // Recording is off for this run because of AWhy; says whether drawings came back.
  QString RecordingOff(const QString& AWhy) const;
  void Attach(uint8_t AHistory, TYnkManager& AManager);
  void Changed(uint8_t AHistory, TYnkChange AChange, const TYnkCommand& AEntry);
  // Appends one record; false after a failure (recording has then stopped).
  bool Append(const TJournalRecord& ARecord);
  // Rewrites the file as the histories stand; false with AWhy when it could not.
  bool Compact(QString& AWhy);
  void SyncSchedule();
  void Stop(const QString& AWhy);
  QString CannotWrite(const QString& AWhy) const;
  int64_t CompactAt() const;

  TJournalLimits FLimits;
  QString FFolder;
  QString FPath;
  int FFd = -1;
  int FLockFd = -1;
  bool FRecording = false;
  bool FDirty = false;
  int64_t FSize = 0;
  int64_t FBase = 0;  // size after the last compaction
  int FCompactions = 0;
  QStringList FNotices;
  TJournalHistories FRestored;
  int64_t FRestoredEntries = 0;
  bool FTaken = false;
  std::array<const TYnkManager*, JournalHistoryCount> FMngs{};
  QString FPictFileName;
  std::vector<uint8_t> FBuffer;
  QTimer FSyncTimer;
  QElapsedTimer FSinceSync;
};
