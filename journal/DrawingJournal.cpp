/*
 * Keeps the drawing histories in a file of appended records, so that the next start can rebuild
 * them. The constructor takes a lock, replays the file into FRestored and settles whether
 * recording is possible; TakeRestored then hands the histories over and hooks them. From there a
 * manager's change runs through Changed to Append, which writes one record or, when the file would
 * outgrow its bound, lets Compact rewrite it from the managers in FMngs. FRecording gates this
 * path: once Stop clears it, later changes are ignored. Appended records are flushed to the disk
 * by a delayed timer.
 */
#include "journal/DrawingJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const QString JournalFile = QStringLiteral("journal.ynkj");
const QString TempSuffix = QStringLiteral(".tmp");
// The lock has a file of its own because a compaction replaces the journal by a rename, and a lock
// on the journal would stay with the replaced file.
const QString LockFile = QStringLiteral("journal.lock");
// A compaction writes in pieces of this size.
constexpr size_t WriteChunk = size_t{1} << 20;

QString ErrnoText(int AError) {
  return QString::fromLocal8Bit(std::strerror(AError));
}

// Gives the bytes the POSIX calls expect. Where constData() is taken from the result directly, the
// temporary lives until the end of that full expression, which covers the call.
QByteArray Native(const QString& APath) {
  return QFile::encodeName(APath);
}

// Makes AFolder and its missing parents, each new one private to the user.
bool FolderMake(const QString& AFolder, int& AError) {
  const QString clean = QDir::cleanPath(AFolder);
  // Starts at 1 to pass over the leading slash and makes a folder at each later slash and at the
  // end: "/a/bc" gives "/a" at 2 and "/a/bc" at 5.
  for (qsizetype at = 1; at <= clean.size(); ++at) {
    if (at < clean.size() && clean[at] != QLatin1Char('/')) continue;
    const QByteArray part = Native(clean.left(at));
    if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
      AError = errno;
      return false;
    }
  }
  // EEXIST is also what mkdir reports when a plain file has the name, so the end result is checked
  // to be a folder.
  struct stat st {};
  if (::stat(Native(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    AError = ENOTDIR;
    return false;
  }
  return true;
}

// Continues after partial and interrupted writes. On false, errno tells why and part of the data
// may already be in the file, so the caller has to cut it off or drop the file.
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

bool RecordTooLong(const TJournalRecord& ARecord) {
  // The encoded size includes the frame around the payload, while the limit counts the payload
  // alone.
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

TDrawingJournal::TDrawingJournal(const QString& AFolder, TJournalLimits ALimits, QObject* AParent)
    : QObject(AParent),
      FLimits(ALimits),
      FFolder(QDir::cleanPath(AFolder)),
      FPath(FFolder + QLatin1Char('/') + JournalFile) {
  // FSinceSync must run before Open, whose compaction restarts it and whose later users read its
  // elapsed time. FPath is built from FFolder, so FFolder has to stay declared before it in the
  // class.
  FSyncTimer.setSingleShot(true);
  connect(&FSyncTimer, &QTimer::timeout, this, &TDrawingJournal::Sync);
  FSinceSync.start();
  Open();
}

// The last records are flushed before the lock is released, so another instance cannot take over
// the folder earlier. Managers may outlive the journal, as their hooks test a QPointer to it.
TDrawingJournal::~TDrawingJournal() {
  FSyncTimer.stop();
  Sync();
  if (FFd >= 0) ::close(FFd);
  if (FLockFd >= 0) ::close(FLockFd);
}

QString TDrawingJournal::CannotWrite(const QString& AWhy) const {
  // One arg call with both texts replaces the markers together, so a percent sign in the folder's
  // name is not taken for a marker.
  return tr("The drawing journal in %1 cannot be written (%2). Drawings from now on are not "
            "kept after Ynkora Desktop ends; save them with the save command.")
      .arg(QDir::toNativeSeparators(FFolder), AWhy);
}

// An early return leaves FRecording unset, and the program goes on without a journal, with the
// reason in FNotices. The lock comes before the temporary file is removed and the journal is read,
// as both may belong to a running instance.
void TDrawingJournal::Open() {
  int error = 0;
  if (!FolderMake(FFolder, error)) {
    FNotices << CannotWrite(ErrnoText(error));
    return;
  }
  FLockFd = ::open(Native(FFolder + QLatin1Char('/') + LockFile).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (FLockFd < 0) {
    FNotices << CannotWrite(ErrnoText(errno));
    return;
  }
  if (::flock(FLockFd, LOCK_EX | LOCK_NB) != 0) {
    FNotices << tr("Another Ynkora Desktop keeps its drawings in %1. The drawings of this one "
                   "are not kept after it ends.")
                    .arg(QDir::toNativeSeparators(FFolder));
    ::close(FLockFd);
    FLockFd = -1;
    return;
  }
  // What a compaction left when the program was killed in its middle; the journal beside it
  // is whole.
  ::unlink(Native(FPath + TempSuffix).constData());

  int64_t goodSize = 0;
  if (QFile::exists(FPath)) {
    QString why;
    if (!ReadBack(goodSize, why)) {
      // A failed replay may have filled part of the histories; they are dropped as a whole.
      FRestored = TJournalHistories();
      goodSize = 0;
      if (!MoveAside(why)) return;
    }
  }
  for (uint8_t h = 0; h < JournalHistoryCount; ++h) FMngs[h] = FRestored.Mngs[h].get();
  FPictFileName = FRestored.PictFileName;

  // AppendOpen has two ways of not recording: false means it failed and has left a notice, true
  // with FRecording unset means the file is too large and is compacted below.
  if (goodSize > 0 && !AppendOpen(goodSize)) return;
  if (FRecording) return;
  // A new file, or one grown past its bound while it was read back.
  QString why;
  if (!Compact(why)) {
    FNotices << CannotWrite(why);
    return;
  }
  FRecording = true;
}

// A torn tail is no failure: AGoodSize is then smaller than the file and AppendOpen cuts the rest.
// An unreadable file or a record that does not apply rejects the whole journal.
bool TDrawingJournal::ReadBack(int64_t& AGoodSize, QString& AWhy) {
  QFile file(FPath);
  if (!file.open(QIODevice::ReadOnly)) {
    AWhy = file.errorString();
    return false;
  }
  const int64_t size = file.size();
  // Mapped, so that a large journal is not copied; read when it cannot be mapped.
  QByteArray copy;
  const uchar* data = size > 0 ? file.map(0, size) : nullptr;
  if (data == nullptr && size > 0) {
    copy = file.readAll();
    if (copy.size() != size) {
      AWhy = file.errorString();
      return false;
    }
    data = reinterpret_cast<const uchar*>(copy.constData());
  }
  const TJournalRead read = JournalRead({data, static_cast<size_t>(size)});
  if (!read.Readable) {
    AWhy = QString::fromStdString(read.Error);
    return false;
  }
  for (const TJournalRecord& record : read.Records) {
    std::string error;
    if (!JournalApply(record, FRestored, error)) {
      AWhy = QString::fromStdString(error);
      return false;
    }
  }
  AGoodSize = static_cast<int64_t>(read.GoodSize);
  return true;
}

bool TDrawingJournal::AppendOpen(int64_t AGoodSize) {
  FFd = ::open(Native(FPath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  struct stat st {};
  if (FFd < 0 || ::fstat(FFd, &st) != 0) {
    FNotices << CannotWrite(ErrnoText(errno));
    return false;
  }
  // A torn last record is cut off, so that new records follow the last whole one.
  if (st.st_size != AGoodSize && (::ftruncate(FFd, AGoodSize) != 0 || ::fdatasync(FFd) != 0)) {
    FNotices << CannotWrite(ErrnoText(errno));
    return false;
  }
  // FBase is what the file would measure if it were compacted now: the header plus the encoded
  // records of a snapshot. It is computed without writing anything and sets the bound in
  // CompactAt.
  FSize = AGoodSize;
  FBase = static_cast<int64_t>(JournalHeaderSize);
  JournalSnapshotEach(FMngs, FPictFileName, [this](const TJournalRecord& ARecord) {
    FBase += static_cast<int64_t>(JournalEncodedSize(ARecord));
  });
  // Grown past its bound: the caller compacts it.
  FRecording = FSize <= CompactAt();
  return true;
}

bool TDrawingJournal::MoveAside(const QString& AWhy) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside;
  // rename would replace a file of the same name, so a second broken journal within one second
  // gets "-2" after the stamp, a third "-3".
  for (int n = 1;; ++n) {
    aside = FFolder + QStringLiteral("/journal-broken-") + stamp +
            (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".ynkj");
    if (!QFile::exists(aside)) break;
  }
  if (::rename(Native(FPath).constData(), Native(aside).constData()) != 0) {
    const QString error = ErrnoText(errno);
    FNotices << tr("The drawings of the last session cannot be brought back: the drawing journal "
                   "%1 cannot be read (%2), and it cannot be moved aside either (%3). It is left "
                   "as it is, and the drawings of this session are not kept.")
                    .arg(QDir::toNativeSeparators(FPath), AWhy, error);
    // False makes Open stop before its compaction, which would otherwise replace the file that
    // could not be saved.
    return false;
  }
  FolderSync(FFolder);
  FNotices << tr("The drawings of the last session cannot be brought back: the drawing journal "
                 "cannot be read (%1). It was kept as %2. Ynkora Desktop starts with empty "
                 "drawings.")
                  .arg(AWhy, QDir::toNativeSeparators(aside));
  return true;
}

// Hands the histories over once; further calls give empty ones. Moving them keeps the managers at
// their addresses, so the raw pointers that Attach stores stay valid after the return. The caller
// must keep the managers alive while recording goes on, since a compaction reads them.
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
  // Set before Append, because a compaction started there writes this name instead of the record.
  FPictFileName = AFileName;
  // The old picture history is gone: from here on the new one is snapshot, also when the
  // record below starts a compaction.
  FMngs[JournalPictureHistory] = nullptr;
  if (!Append(TJournalPicture{JournalNameBytes(AFileName)})) return;
  // Hooked after the picture's record is in the file, so that the manager's changes follow it
  // there.
  Attach(JournalPictureHistory, AManager);
}

QStringList TDrawingJournal::TakeNotices() {
  return std::exchange(FNotices, {});
}

void TDrawingJournal::Attach(uint8_t AHistory, TYnkManager& AManager) {
  FMngs[AHistory] = &AManager;
  AManager.ChangeHookSet([journal = QPointer<TDrawingJournal>(this), AHistory](
                             TYnkChange AChange, const TYnkCommand& AEntry) {
    if (journal) journal->Changed(AHistory, AChange, AEntry);
  });
}

void TDrawingJournal::Changed(uint8_t AHistory, TYnkChange AChange, const TYnkCommand& AEntry) {
  if (!FRecording) return;
  Append(JournalRecordOf(AHistory, AChange, AEntry));
}

int64_t TDrawingJournal::CompactAt() const {
  // With FBase at 3 MB and a minimum of 1 MB the bound is 6 MB. A rewrite thus waits until the
  // file is twice its compacted size, and the minimum keeps small journals from being rewritten
  // often.
  return std::max(FLimits.CompactMinBytes, 2 * FBase);
}

// True means the change is in the file, by a record or by a compaction. False means that Stop has
// ended recording, so the caller must not go on.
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
    // Kept at once, since the calls that follow can overwrite errno.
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

// Writes a snapshot beside the journal and renames it over the old one, so a failure before the
// rename leaves the old file and FFd as they were.
bool TDrawingJournal::Compact(QString& AWhy) {
  const QString temp = FPath + TempSuffix;
  const QByteArray tempName = Native(temp);
  const int fd =
      ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    AWhy = ErrnoText(errno);
    return false;
  }
  // The error text is built before the call, so close and unlink cannot change the errno it
  // reports.
  const auto fail = [&](const QString& AText) {
    AWhy = AText;
    ::close(fd);
    ::unlink(tempName.constData());
    return false;
  };
  std::vector<uint8_t> buffer = JournalHeader();
  int64_t total = 0;
  QString error;
  JournalSnapshotEach(FMngs, FPictFileName, [&](const TJournalRecord& ARecord) {
    // The walk over the snapshot cannot be ended from here, so after an error the remaining
    // records are passed over.
    if (!error.isEmpty()) return;
    if (RecordTooLong(ARecord)) {
      error = tr("a stroke is too long to be kept");
      return;
    }
    JournalEncode(ARecord, buffer);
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
  if (FFd >= 0) ::close(FFd);
  // The descriptor stays valid through the rename and was opened with O_APPEND, so later records
  // go straight into the new file. As its contents are already flushed, a Sync still pending finds
  // nothing to do.
  FFd = fd;
  FSize = total;
  FBase = total;
  FDirty = false;
  FSinceSync.restart();
  ++FCompactions;
  return true;
}

void TDrawingJournal::SyncSchedule() {
  // A running timer is left alone; restarting it with each stroke would put the flush off for as
  // long as drawing goes on. With an interval of 1000 ms and 300 ms since the last flush it waits
  // 700 ms, and after a longer pause 0.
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
  // Cleared first, so that whatever the Failed signal sets off cannot append again. Sync still
  // flushes the records written before the failure, and the lock is held until the destructor.
  FRecording = false;
  FSyncTimer.stop();
  Sync();
  Q_EMIT Failed(CannotWrite(AWhy));
}
