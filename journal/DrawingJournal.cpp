/*
 * Keeps the drawing histories in an append-only file from which a later start brings them back.
 * The constructor takes a lock, replays the journal into memory, moves a damaged one aside, then
 * reopens the file for appending or writes a fresh one. Once the owner has taken the restored
 * histories, a hook on each manager turns its changes into records; these are appended or, when
 * the file would pass its bound, replaced by a rewrite from the live histories. FRecording gates
 * this: it is set when the opening succeeds and cleared by the first failure.
 */
#include "journal/DrawingJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const QString JournalFile = QStringLiteral("journal.ynkj");
// The temporary file lies beside the journal, as a rename swaps a file in atomically only within
// one file system.
const QString TempSuffix = QStringLiteral(".tmp");
// The lock has a file of its own: each compaction replaces the journal by a rename, and a lock on
// the replaced file would keep nobody out.
const QString LockFile = QStringLiteral("journal.lock");
// A compaction writes in pieces of this size.
constexpr size_t WriteChunk = size_t{1} << 20;

QString ErrnoText(int AError) {
  return QString::fromLocal8Bit(std::strerror(AError));
}

QByteArray Native(const QString& APath) {
  return QFile::encodeName(APath);
}

// Makes AFolder and its missing parents, each new one private to the user.
bool FolderMake(const QString& AFolder, int& AError) {
  const QString clean = QDir::cleanPath(AFolder);
  // Tries each prefix that ends before a slash, then the whole path: /a/b gives /a at 2 and /a/b
  // at 4. Starting at 1 skips the root.
  for (qsizetype at = 1; at <= clean.size(); ++at) {
    if (at < clean.size() && clean[at] != QLatin1Char('/')) continue;
    const QByteArray part = Native(clean.left(at));
    if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
      AError = errno;
      return false;
    }
  }
  // EEXIST also comes for a plain file of that name, so the result is checked to be a folder.
  struct stat st {};
  if (::stat(Native(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    AError = ENOTDIR;
    return false;
  }
  return true;
}

// A write may take fewer bytes than offered, so the rest is offered again. On false, errno holds
// the reason and part of the data may already be in the file, which the caller has to undo.
bool WriteAll(int AFd, const uint8_t* AData, size_t ASize) {
  while (ASize > 0) {
    const ssize_t n = ::write(AFd, AData, ASize);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    AData += n;
    ASize -= static_cast<size_t>(n);
  }
  return true;
}

// Flushes the folder's entry of a renamed file.
void FolderSync(const QString& AFolder) {
  const int fd = ::open(Native(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The limit is on the payload, so the frame's bytes are taken off first.
bool RecordTooLong(const TJournalRecord& ARecord) {
  return JournalEncodedSize(ARecord) - JournalFrameSize > JournalMaxPayload;
}

}  // namespace

QString TDrawingJournal::DefaultFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir::cleanPath(base + QStringLiteral("/Mirelta/ynkora-desktop"));
}

// What goes wrong while opening is gathered in FNotices for TakeNotices, as nobody can be
// connected to the Failed signal yet.
TDrawingJournal::TDrawingJournal(const QString& AFolder, TJournalLimits ALimits, QObject* AParent)
    : QObject(AParent),
      FLimits(ALimits),
      FFolder(QDir::cleanPath(AFolder)),
      FPath(FFolder + QLatin1Char('/') + JournalFile) {
  FSyncTimer.setSingleShot(true);
  connect(&FSyncTimer, &QTimer::timeout, this, &TDrawingJournal::Sync);
  FSinceSync.start();
  Open();
}

// Records may still be waiting for the timer, so they are flushed before the file closes. The lock
// is given up last.
TDrawingJournal::~TDrawingJournal() {
  FSyncTimer.stop();
  Sync();
  if (FFd >= 0) ::close(FFd);
  if (FLockFd >= 0) ::close(FLockFd);
}

QString TDrawingJournal::CannotWrite(const QString& AWhy) const {
  // Both texts go in through one call of arg: with two calls in a row, a %2 inside the folder's
  // name would be taken for a marker.
  return tr("The drawing journal in %1 cannot be written (%2). Drawings from now on are not "
            "kept after Ynkora Desktop ends; save them with the save command.")
      .arg(QDir::toNativeSeparators(FFolder), AWhy);
}

// Takes the lock on journal.lock. A lock file that cannot be made or opened, or that is not
// a regular file, gives Unusable with the reason: the journal is then read but not written.
TDrawingJournal::TLock TDrawingJournal::LockTake(QString& AWhy) {
  const QString path = FFolder + QLatin1Char('/') + LockFile;
  const QByteArray name = Native(path);
  // O_NONBLOCK keeps the open from waiting on a FIFO in the lock file's place, and O_CLOEXEC keeps
  // programs started from here from inheriting the descriptor and with it the lock.
  constexpr int Flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  FLockFd = ::open(name.constData(), O_RDWR | O_CREAT | Flags, 0600);
  int openError = errno;
  // flock needs no write access: a lock file that only reads still locks.
  if (FLockFd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    FLockFd = ::open(name.constData(), O_RDONLY | Flags);
    // Not there: the first refusal says why it could not be made.
    if (FLockFd < 0 && errno != ENOENT) openError = errno;
  }
  struct stat st {};
  if (FLockFd < 0 || ::fstat(FLockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    struct stat named {};
    // A folder (EISDIR) or a socket gives no descriptor to look at, so these are told by the error
    // or by a stat of the name.
    const bool other = (FLockFd >= 0 && !S_ISREG(st.st_mode)) || openError == EISDIR ||
                       (::stat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode));
    AWhy = other ? tr("its lock file %1 is not a regular file").arg(QDir::toNativeSeparators(path))
                 : tr("its lock file %1 cannot be opened (%2)")
                       .arg(QDir::toNativeSeparators(path), ErrnoText(openError));
    if (FLockFd >= 0) ::close(FLockFd);
    FLockFd = -1;
    return TLock::Unusable;
  }
  // The descriptor stays open in FLockFd, as closing it gives up the lock. The kernel does the
  // same when the process dies, so no stale lock remains.
  if (::flock(FLockFd, LOCK_EX | LOCK_NB) == 0) return TLock::Held;
  const int error = errno;
  ::close(FLockFd);
  FLockFd = -1;
  if (error == EWOULDBLOCK) return TLock::Busy;
  AWhy = tr("its lock file %1 cannot be locked (%2)")
             .arg(QDir::toNativeSeparators(path), ErrnoText(error));
  return TLock::Unusable;
}

void TDrawingJournal::Open() {
  int error = 0;
  if (!FolderMake(FFolder, error)) {
    FNotices << CannotWrite(ErrnoText(error));
    return;
  }
  QString lockWhy;
  const TLock lock = LockTake(lockWhy);
  // The holder may be writing at this moment, so the journal is not read either and this process
  // starts with empty drawings.
  if (lock == TLock::Busy) {
    FNotices << tr("Another Ynkora Desktop keeps its drawings in %1. The drawings of this one "
                   "are not kept after it ends.")
                    .arg(QDir::toNativeSeparators(FFolder));
    return;
  }
  const bool held = lock == TLock::Held;
  // What a compaction left when the program was killed in its middle; the journal beside it
  // is whole.
  if (held) ::unlink(Native(FPath + TempSuffix).constData());

  TReadBack back = ReadBack();
  switch (back.Outcome) {
    case TReadOutcome::None:
    case TReadOutcome::Whole:
      break;
    case TReadOutcome::CannotOpen:
      // Not damaged, only out of reach for now: left as it is for the next start.
      FNotices << tr("The drawing journal %1 cannot be opened for reading (%2). It is left as it "
                     "is, and Ynkora Desktop starts with empty drawings that are not kept after "
                     "it ends; the next start tries the journal again.")
                      .arg(QDir::toNativeSeparators(FPath), back.Why);
      return;
    case TReadOutcome::Salvaged:
    case TReadOutcome::Unreadable:
    case TReadOutcome::NotRegular:
      // Without the lock the file must not be renamed or rewritten. What was salvaged is already
      // in FRestored and still reaches the owner through TakeRestored.
      if (!held) {
        FNotices << DamageNotice(back, QString()) + QLatin1Char(' ') +
                        tr("It is left as it is: new strokes are not kept after Ynkora Desktop "
                           "ends (%1). Save them with the save command.")
                            .arg(lockWhy);
        return;
      }
      if (QString moveError, aside = MoveAside(moveError); !aside.isEmpty()) {
        FNotices << DamageNotice(back, aside);
        // The journal's name is free now. Zero skips AppendOpen below, and Compact writes the
        // salvaged histories as a new file.
        back.GoodSize = 0;
      } else {
        FNotices << DamageNotice(back, QString()) + QLatin1Char(' ') +
                        tr("It cannot be moved aside either (%1), so it is left as it is, and "
                           "new strokes are not kept after Ynkora Desktop ends.")
                            .arg(moveError);
        return;
      }
      break;
  }
  // AppendOpen and Compact take their snapshots through FMngs, so it is filled before either runs.
  // The pointers are borrowed from FRestored.
  for (uint8_t h = 0; h < JournalHistoryCount; ++h) FMngs[h] = FRestored.Mngs[h].get();
  FPictFileName = FRestored.PictFileName;
  FRestoredEntries = back.Entries;
  if (!held) {
    FNotices << RecordingOff(lockWhy);
    return;
  }

  // AppendOpen sets FRecording itself when the file is within its bound; success with FRecording
  // still false asks for the compaction below.
  if (back.GoodSize > 0 && !AppendOpen(back.GoodSize)) return;
  if (FRecording) return;
  // A new file, one grown past its bound while it was read back, or the salvaged histories,
  // so that new records never follow damaged ones.
  QString why;
  if (!Compact(why)) {
    FNotices << RecordingOff(why);
    return;
  }
  FRecording = true;
}

// Replays the file into FRestored and reports how far it got. Bytes that JournalRead refuses as
// damaged, or a change that JournalApply refuses, make the outcome Salvaged, and what came before
// is kept.
TDrawingJournal::TReadBack TDrawingJournal::ReadBack() {
  TReadBack out;
  const QByteArray name = Native(FPath);
  // Never blocks: a FIFO or a device in the journal's place is seen by fstat before any read.
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    if (error == ENOENT) return out;
    // A socket does not open at all.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
      out.Outcome = TReadOutcome::NotRegular;
      out.Why = tr("it is not a regular file");
      return out;
    }
    out.Outcome = TReadOutcome::CannotOpen;
    out.Why = ErrnoText(error);
    return out;
  }
  const auto done = qScopeGuard([fd] { ::close(fd); });
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.Outcome = TReadOutcome::CannotOpen;
    out.Why = ErrnoText(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.Outcome = TReadOutcome::NotRegular;
    out.Why = tr("it is not a regular file");
    return out;
  }
  const auto size = static_cast<size_t>(st.st_size);
  // Mapped, so that a large journal is not copied; read when it cannot be mapped.
  std::vector<uint8_t> copy;
  const uint8_t* data = nullptr;
  void* mapped = MAP_FAILED;
  // mmap refuses a length of zero, so an empty file goes to JournalRead as a null pointer with
  // size zero.
  if (size > 0) mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // Declared before the parsed records, so the mapping is still there when they are destroyed.
  const auto unmap = qScopeGuard([mapped, size] {
    if (mapped != MAP_FAILED) ::munmap(mapped, size);
  });
  if (mapped != MAP_FAILED) {
    data = static_cast<const uint8_t*>(mapped);
  } else if (size > 0) {
    copy.resize(size);
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, copy.data() + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        out.Outcome = TReadOutcome::CannotOpen;
        out.Why = n < 0 ? ErrnoText(errno) : tr("it became shorter while it was read");
        return out;
      }
      got += static_cast<size_t>(n);
    }
    data = copy.data();
  }
  const TJournalRead read = JournalRead({data, size});
  // Damage still leaves the records before it, so that case goes on to the replay.
  if (!read.Readable && !read.Damaged) {
    out.Outcome = TReadOutcome::Unreadable;
    out.Why = QString::fromStdString(read.Error);
    return out;
  }
  // Every whole record up to the first one that cannot be used.
  size_t applied = 0;
  std::string error;
  for (const TJournalRecord& record : read.Records) {
    if (!JournalApply(record, FRestored, error)) break;
    ++applied;
  }
  for (const auto& m : FRestored.Mngs)
    out.Entries += static_cast<int64_t>(m->UndoList().size() + m->RedoList().size());
  // A torn last record still counts as Whole: GoodSize ends before it, and AppendOpen cuts off the
  // rest.
  out.GoodSize = static_cast<int64_t>(read.GoodSize);
  if (applied == read.Records.size() && !read.Damaged) {
    out.Outcome = TReadOutcome::Whole;
    return out;
  }
  out.Outcome = TReadOutcome::Salvaged;
  if (applied < read.Records.size()) {
    out.Why =
        tr("a recorded change does not fit the drawing (%1)").arg(QString::fromStdString(error));
    // With 10 records read and 7 applied, 3 are lost. If the file is also damaged, with 2 records
    // counted after the damage, the sum is 3 + 1 + 2 = 6; the 1 is the damaged record itself.
    out.Lost = static_cast<int64_t>(read.Records.size() - applied);
    if (read.Damaged) out.Lost += 1 + static_cast<int64_t>(read.RecordsAfter);
  } else {
    out.Why = QString::fromStdString(read.Error);
    out.Lost = 1 + static_cast<int64_t>(read.RecordsAfter);
  }
  return out;
}

// An empty AAside means that the journal stays in place; the caller then adds the reason. Outcomes
// other than Salvaged brought nothing back, so their text has no counts.
QString TDrawingJournal::DamageNotice(const TReadBack& ABack, const QString& AAside) const {
  if (ABack.Outcome != TReadOutcome::Salvaged) {
    if (AAside.isEmpty())
      return tr("The drawings of the last session cannot be brought back: the drawing journal "
                "%1 cannot be read (%2).")
          .arg(QDir::toNativeSeparators(FPath), ABack.Why);
    return tr("The drawings of the last session cannot be brought back: the drawing journal "
              "cannot be read (%1). It was kept as %2. Ynkora Desktop starts with empty "
              "drawings.")
        .arg(ABack.Why, QDir::toNativeSeparators(AAside));
  }
  QString text = tr("In the drawing journal %1, %2, and what was recorded after that cannot be "
                    "read. ")
                     .arg(QDir::toNativeSeparators(FPath), ABack.Why);
  const auto counted = [](int64_t ACount, const QString& AOne, const QString& AMany) {
    return ACount == 1 ? AOne : AMany.arg(ACount);
  };
  text += tr("%1 of the drawings came back; %2 after the damage could not.")
              .arg(counted(ABack.Entries, tr("1 entry"), tr("%1 entries")),
                   counted(ABack.Lost, tr("1 recorded change"), tr("%1 recorded changes")));
  if (!AAside.isEmpty())
    text += QLatin1Char(' ') +
            tr("The damaged journal was kept as %1.").arg(QDir::toNativeSeparators(AAside));
  return text;
}

QString TDrawingJournal::RecordingOff(const QString& AWhy) const {
  if (FRestoredEntries == 0) return CannotWrite(AWhy);
  return tr("The drawings of the last session were brought back from the drawing journal %1, "
            "but it cannot be written (%2). New strokes are not kept after Ynkora Desktop "
            "ends; save them with the save command.")
      .arg(QDir::toNativeSeparators(FPath), AWhy);
}

bool TDrawingJournal::AppendOpen(int64_t AGoodSize) {
  // O_APPEND puts each write at the file's end, so no seek is needed after a cut.
  FFd = ::open(Native(FPath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (FFd < 0 || ::fstat(FFd, &st) != 0) {
    FNotices << RecordingOff(ErrnoText(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    FNotices << RecordingOff(tr("it is not a regular file"));
    return false;
  }
  // A torn last record is cut off, so that new records follow the last whole one.
  if (st.st_size != AGoodSize && (::ftruncate(FFd, AGoodSize) != 0 || ::fdatasync(FFd) != 0)) {
    FNotices << RecordingOff(ErrnoText(errno));
    return false;
  }
  FSize = AGoodSize;
  // FBase is the size a compaction would give now, the header and one snapshot, summed up without
  // writing.
  FBase = static_cast<int64_t>(JournalHeaderSize);
  JournalSnapshotEach(FMngs, FPictFileName, [this](const TJournalRecord& ARecord) {
    FBase += static_cast<int64_t>(JournalEncodedSize(ARecord));
  });
  // Grown past its bound: the caller compacts it.
  FRecording = FSize <= CompactAt();
  return true;
}

QString TDrawingJournal::MoveAside(QString& AError) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside;
  for (int n = 1;; ++n) {
    aside = FFolder + QStringLiteral("/journal-broken-") + stamp +
            (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".ynkj");
    struct stat st {};
    // A rename replaces an existing target, so a free name is looked for first. The second journal
    // moved within one second gets -2. lstat also sees a dangling link as taken.
    if (::lstat(Native(aside).constData(), &st) != 0) break;
  }
  if (::rename(Native(FPath).constData(), Native(aside).constData()) != 0) {
    AError = ErrnoText(errno);
    return {};
  }
  FolderSync(FFolder);
  return aside;
}

// Hooks are set here, after the replay, so replayed changes are not recorded again. FMngs keeps
// plain pointers to the managers handed out, so they must live as long as the journal records
// them.
TJournalHistories TDrawingJournal::TakeRestored() {
  if (FTaken) return {};
  FTaken = true;
  TJournalHistories out = std::move(FRestored);
  FRestored = TJournalHistories();
  if (FRecording) {
    for (uint8_t h = 0; h < JournalHistoryCount; ++h) Attach(h, *out.Mngs[h]);
  }
  return out;
}

void TDrawingJournal::PictureOpened(const QString& AFileName, TYnkManager& AManager) {
  if (!FRecording) return;
  FPictFileName = AFileName;
  // The old picture history is gone: from here on the new one is snapshot, also when the
  // record below starts a compaction.
  FMngs[JournalPictureHistory] = nullptr;
  // The picture's record must stand before the changes of its history, so the manager is attached
  // after it. On false, recording has stopped and no hook is set.
  if (!Append(TJournalPicture{JournalNameBytes(AFileName)})) return;
  Attach(JournalPictureHistory, AManager);
}

QStringList TDrawingJournal::TakeNotices() {
  return std::exchange(FNotices, {});
}

void TDrawingJournal::Attach(uint8_t AHistory, TYnkManager& AManager) {
  FMngs[AHistory] = &AManager;
  // The QPointer turns null when the journal is destroyed, so a manager that outlives it can still
  // change.
  AManager.ChangeHookSet([journal = QPointer<TDrawingJournal>(this), AHistory](
                             TYnkChange AChange, const TYnkCommand& AEntry) {
    if (journal) journal->Changed(AHistory, AChange, AEntry);
  });
}

void TDrawingJournal::Changed(uint8_t AHistory, TYnkChange AChange, const TYnkCommand& AEntry) {
  // The hook stays set after recording has stopped.
  if (!FRecording) return;
  Append(JournalRecordOf(AHistory, AChange, AEntry));
}

// With a minimum of 4 MB, a snapshot of 1 MB lets the file grow to 4 MB and one of 5 MB to 10 MB.
// Doubling keeps the cost of rewriting in proportion to what was appended.
int64_t TDrawingJournal::CompactAt() const {
  return std::max(FLimits.CompactMinBytes, 2 * FBase);
}

// True means that the change is in the file, by its own record or through a compaction. Each
// failure goes through Stop.
bool TDrawingJournal::Append(const TJournalRecord& ARecord) {
  if (RecordTooLong(ARecord)) {
    Stop(tr("a stroke is too long to be kept"));
    return false;
  }
  const auto length = static_cast<int64_t>(JournalEncodedSize(ARecord));
  if (FSize + length > CompactAt()) {
    // The histories already hold the change: the new file has it.
    QString why;
    if (!Compact(why)) {
      Stop(why);
      return false;
    }
    return true;
  }
  FBuffer.clear();
  JournalEncode(ARecord, FBuffer);
  if (!WriteAll(FFd, FBuffer.data(), FBuffer.size())) {
    // Saved first, as the calls below may overwrite errno.
    const int error = errno;
    // Leave the file as it was, so it ends with a whole record.
    if (::ftruncate(FFd, FSize) == 0) ::fdatasync(FFd);
    Stop(ErrnoText(error));
    return false;
  }
  FSize += length;
  FDirty = true;
  SyncSchedule();
  return true;
}

// Writes the live histories to the temporary file and renames it over the journal, so the
// journal's name leads to a whole file throughout. Until the rename, a failure leaves the old
// file, FFd and FSize as they were.
bool TDrawingJournal::Compact(QString& AWhy) {
  const QString temp = FPath + TempSuffix;
  const QByteArray tempName = Native(temp);
  const int fd =
      ::open(tempName.constData(),
             O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    AWhy = ErrnoText(errno);
    return false;
  }
  // The argument is built before the body runs, so errno is read before close and unlink can
  // change it.
  const auto fail = [&](const QString& AText) {
    AWhy = AText;
    ::close(fd);
    ::unlink(tempName.constData());
    return false;
  };
  if (struct stat st{}; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return fail(tr("%1 is not a regular file").arg(QDir::toNativeSeparators(temp)));
  std::vector<uint8_t> buffer = JournalHeader();
  int64_t total = 0;
  QString error;
  JournalSnapshotEach(FMngs, FPictFileName, [&](const TJournalRecord& ARecord) {
    // The callback cannot end the walk, so after the first error the remaining records are passed
    // over.
    if (!error.isEmpty()) return;
    if (RecordTooLong(ARecord)) {
      error = tr("a stroke is too long to be kept");
      return;
    }
    JournalEncode(ARecord, buffer);
    // Whole records gather until the buffer reaches 1 MiB. What is left goes out after the walk;
    // for empty histories that includes the header.
    if (buffer.size() < WriteChunk) return;
    if (!WriteAll(fd, buffer.data(), buffer.size())) error = ErrnoText(errno);
    total += static_cast<int64_t>(buffer.size());
    buffer.clear();
  });
  if (!error.isEmpty()) return fail(error);
  if (!WriteAll(fd, buffer.data(), buffer.size())) return fail(ErrnoText(errno));
  total += static_cast<int64_t>(buffer.size());
  // The new file must be on the disk before it replaces the old one.
  if (::fdatasync(fd) != 0) return fail(ErrnoText(errno));
  if (::rename(tempName.constData(), Native(FPath).constData()) != 0) return fail(ErrnoText(errno));
  FolderSync(FFolder);
  // The old descriptor now leads to a file without a name. Appending goes on through the new one.
  if (FFd >= 0) ::close(FFd);
  FFd = fd;
  FSize = total;
  FBase = total;
  // Records not yet flushed in the old file are part of the new one, so a timer still running
  // finds nothing to do.
  FDirty = false;
  FSinceSync.restart();
  ++FCompactions;
  return true;
}

void TDrawingJournal::SyncSchedule() {
  // A running timer is left alone, so later records share its flush instead of putting it off.
  // With an interval of 1000 ms and the last flush 300 ms ago it waits 700 ms; after 5000 ms it
  // waits 0.
  if (FSyncTimer.isActive()) return;
  const int64_t wait = FLimits.SyncIntervalMs - FSinceSync.elapsed();
  FSyncTimer.start(static_cast<int>(std::max<int64_t>(0, wait)));
}

void TDrawingJournal::Sync() {
  if (FFd < 0 || !FDirty) return;
  ::fdatasync(FFd);
  FDirty = false;
  FSinceSync.restart();
}

void TDrawingJournal::Stop(const QString& AWhy) {
  // Cleared before the signal, so a change made by a receiver is not appended. Earlier records are
  // still flushed, and the lock is held until destruction.
  FRecording = false;
  FSyncTimer.stop();
  Sync();
  Q_EMIT Failed(CannotWrite(AWhy));
}
