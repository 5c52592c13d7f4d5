// The journal on disk: what one run records the next run gets back; a crash in the middle
// of a write loses only the torn record; a damaged journal is kept aside, never deleted, and
// what came before the damage comes back; a second program does not touch the first one's
// journal; a lock or a journal out of reach still lets the drawings come back, or leaves the
// journal for the next start; compaction keeps the file bounded without losing anything; a
// failed write leaves a journal that still reads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>

#include "JournalTestUtil.h"
#include "journal/DrawingJournal.h"

namespace {

using jtest::ExpectSameHistories;
using jtest::Head;
using jtest::Points;

QByteArray ReadAll(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& APath, const QByteArray& ABytes) {
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(ABytes), ABytes.size());
}

// AJournal's notices: exactly one, which says each of AParts. Returns it (empty when there
// was not exactly one).
QString TheNotice(TDrawingJournal& AJournal, std::initializer_list<QString> AParts) {
  const QStringList notices = AJournal.TakeNotices();
  EXPECT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
  if (notices.size() != 1) return {};
  for (const QString& part : AParts)
    EXPECT_TRUE(notices[0].contains(part))
        << part.toStdString() << ": " << notices[0].toStdString();
  return notices[0];
}

// A copy of histories, independent of the originals (through a replay of their snapshot).
TJournalHistories Copy(const TJournalHistories& AH) {
  return jtest::Replayed(
      JournalSnapshot({AH.Mngs[0].get(), AH.Mngs[1].get(), AH.Mngs[2].get()}, AH.PictFileName));
}

class DrawingJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

  QString Folder() const { return FDir.filePath(QStringLiteral("state/Mirelta/ynkora-desktop")); }
  QString File() const { return Folder() + QStringLiteral("/journal.ynkj"); }
  std::unique_ptr<TDrawingJournal> Open(TJournalLimits ALimits = {}) {
    return std::make_unique<TDrawingJournal>(Folder(), ALimits);
  }
  // Some drawing in every history, with a picture and undone entries.
  static void Draw(TDrawingJournal& AJournal, TJournalHistories& AH, int AStrokes = 3) {
    for (int i = 0; i < AStrokes; ++i) {
      AH.Mngs[0]->Add(Head(YnkPen), Points(20 + i, 5.0f * static_cast<float>(i)), true);
      AH.Mngs[1]->Add(Head(YnkOrderMarker), Points(5), false);
    }
    AH.Mngs[0]->AddSelect(YnkSelect, {0});
    AH.Mngs[0]->AddEdit(Ar3x3Translate(3, 4));
    AH.Mngs[1]->Add(YnkEraseAll);
    AH.Mngs[1]->Undo();
    AH.Mngs[2] = std::make_unique<TYnkManager>();
    AH.PictFileName = QStringLiteral("/pictures/p.png");
    AJournal.PictureOpened(AH.PictFileName, *AH.Mngs[2]);
    AH.Mngs[2]->Add(Head(YnkMarker), Points(9), false);
    AH.Mngs[2]->Add(Head(YnkMarker), Points(9), false);
    AH.Mngs[2]->Undo();
  }

  QTemporaryDir FDir;
};

}  // namespace

TEST_F(DrawingJournalTest, NextRunGetsTheHistoriesBack) {
  TJournalHistories drawn;
  {
    auto journal = Open();
    EXPECT_TRUE(journal->Recording());
    EXPECT_TRUE(journal->TakeNotices().isEmpty());
    drawn = journal->TakeRestored();
    for (const auto& m : drawn.Mngs) EXPECT_FALSE(m->CanUndo());
    Draw(*journal, drawn);
  }
  // Private to the user: the folders made for it and the file.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(FDir.filePath(QStringLiteral("state"))).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto journal = Open();
  EXPECT_TRUE(journal->TakeNotices().isEmpty());
  TJournalHistories restored = journal->TakeRestored();
  ExpectSameHistories(restored, drawn);
  // And it records on: a third run has both.
  drawn.Mngs[0]->Add(Head(YnkPen), Points(2), false);
  restored.Mngs[0]->Add(Head(YnkPen), Points(2), false);
  restored.Mngs[1]->Redo();
  drawn.Mngs[1]->Redo();
  journal.reset();
  ExpectSameHistories(Open()->TakeRestored(), drawn);
}

TEST_F(DrawingJournalTest, WhatWasWrittenSurvivesWithoutAnOrderlyEnd) {
  // The file as a kill would leave it: copied while the journal is still open.
  auto journal = Open();
  TJournalHistories h = journal->TakeRestored();
  Draw(*journal, h);
  const QByteArray onDisk = ReadAll(File());
  EXPECT_EQ(onDisk.size(), journal->Size());
  const TJournalHistories expected = Copy(h);
  journal.reset();
  WriteAll(File(), onDisk);
  ExpectSameHistories(Open()->TakeRestored(), expected);
}

TEST_F(DrawingJournalTest, TornLastRecordIsCutOffAndRecordingGoesOn) {
  TJournalHistories before;
  int64_t goodSize = 0;
  QByteArray whole;
  {
    auto journal = Open();
    TJournalHistories h = journal->TakeRestored();
    Draw(*journal, h);
    before = Copy(h);
    goodSize = journal->Size();
    h.Mngs[0]->Add(Head(YnkPen), Points(40), false);
    whole = ReadAll(File());
  }
  // The last stroke's record cut at a few places, as a crash in the middle of its write.
  for (const int64_t cut : {goodSize + 1, goodSize + 9, static_cast<int64_t>(whole.size()) - 1}) {
    SCOPED_TRACE(cut);
    WriteAll(File(), whole.left(cut));
    TJournalHistories expected = Copy(before);
    {
      auto journal = Open();
      EXPECT_TRUE(journal->TakeNotices().isEmpty());
      TJournalHistories h = journal->TakeRestored();
      ExpectSameHistories(h, expected);
      EXPECT_EQ(QFileInfo(File()).size(), goodSize);
      // What comes next follows the last whole record.
      h.Mngs[1]->Add(Head(YnkPen), Points(3), false);
      expected.Mngs[1]->Add(Head(YnkPen), Points(3), false);
    }
    ExpectSameHistories(Open()->TakeRestored(), expected);
  }
}

TEST_F(DrawingJournalTest, DamagedJournalIsKeptAsideAndTheRunStartsClean) {
  {
    auto journal = Open();
    TJournalHistories h = journal->TakeRestored();
    Draw(*journal, h);
  }
  QByteArray damaged = ReadAll(File());
  damaged[40] = static_cast<char>(damaged[40] ^ 0x10);  // inside the first record
  WriteAll(File(), damaged);

  auto journal = Open();
  const QString notice = TheNotice(*journal, {QStringLiteral("cannot be read")});
  const QStringList aside =
      QDir(Folder()).entryList({QStringLiteral("journal-broken-*.ynkj")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(notice.contains(aside[0])) << notice.toStdString();
  // Never changed, never deleted.
  EXPECT_EQ(ReadAll(Folder() + QLatin1Char('/') + aside[0]), damaged);
  EXPECT_TRUE(journal->Recording());
  TJournalHistories h = journal->TakeRestored();
  for (const auto& m : h.Mngs) EXPECT_FALSE(m->CanUndo());
  EXPECT_TRUE(h.PictFileName.isEmpty());
  EXPECT_TRUE(journal->TakeNotices().isEmpty());

  // A second damaged journal in the same second gets a name of its own.
  h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
  journal.reset();
  WriteAll(File(), QByteArray("not a journal at all"));
  Open().reset();
  EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("journal-broken-*.ynkj")}, QDir::Files).size(),
            2);
}

TEST_F(DrawingJournalTest, SecondProgramLeavesTheFirstOnesJournalAlone) {
  auto first = Open();
  TJournalHistories h = first->TakeRestored();
  h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
  TJournalHistories expected = Copy(h);

  auto second = Open();
  EXPECT_FALSE(second->Recording());
  TheNotice(*second, {QStringLiteral("Another Ynkora Desktop")});
  TJournalHistories other = second->TakeRestored();
  EXPECT_FALSE(other.Mngs[0]->CanUndo());
  other.Mngs[0]->Add(Head(YnkMarker), Points(8), false);
  second.reset();

  h.Mngs[0]->Add(Head(YnkPen), Points(4), false);
  expected.Mngs[0]->Add(Head(YnkPen), Points(4), false);
  first.reset();
  ExpectSameHistories(Open()->TakeRestored(), expected);
}

TEST_F(DrawingJournalTest, CompactionBoundsTheFileAndLosesNothing) {
  TJournalLimits limits;
  limits.CompactMinBytes = 16 << 10;
  auto journal = Open(limits);
  TJournalHistories h = journal->TakeRestored();
  Draw(*journal, h);
  int64_t largest = 0;
  // Many strokes that are undone again: the live drawing stays small, the changes do not.
  for (int i = 0; i < 400; ++i) {
    h.Mngs[i % 3]->Add(Head(YnkPen), Points(30), false);
    if (i % 40 != 0) h.Mngs[i % 3]->Undo();
    largest = std::max(largest, journal->Size());
    EXPECT_EQ(QFileInfo(File()).size(), journal->Size());
  }
  EXPECT_GE(journal->Compactions(), 2);
  EXPECT_LE(largest, limits.CompactMinBytes);
  EXPECT_FALSE(QFile::exists(File() + QStringLiteral(".tmp")));
  const TJournalHistories expected = Copy(h);
  journal.reset();
  ExpectSameHistories(Open(limits)->TakeRestored(), expected);
}

TEST_F(DrawingJournalTest, GrowingDrawingRaisesTheBoundToTwiceItsSize) {
  TJournalLimits limits;
  limits.CompactMinBytes = 8 << 10;
  auto journal = Open(limits);
  TJournalHistories h = journal->TakeRestored();
  // Nothing undone: every record is live, so a compaction cannot shrink the file.
  for (int i = 0; i < 300; ++i) {
    h.Mngs[0]->Add(Head(YnkPen), Points(10), false);
    const int64_t size = journal->Size();
    const int64_t live = static_cast<int64_t>(
        jtest::Encoded(JournalSnapshot({h.Mngs[0].get(), nullptr, nullptr}, {})).size());
    // Only strokes: the file is the drawing's records, nothing twice.
    EXPECT_EQ(size, live) << "stroke " << i;
  }
  // Doubling: a compaction at every power of two, not at every stroke.
  EXPECT_GE(journal->Compactions(), 2);
  EXPECT_LE(journal->Compactions(), 6);
}

TEST_F(DrawingJournalTest, JournalGrownPastItsBoundIsCompactedWhenOpened) {
  TJournalLimits big;
  big.CompactMinBytes = 1 << 30;
  TJournalHistories expected;
  {
    auto journal = Open(big);
    TJournalHistories h = journal->TakeRestored();
    for (int i = 0; i < 100; ++i) {
      h.Mngs[1]->Add(Head(YnkPen), Points(20), false);
      h.Mngs[1]->Undo();
    }
    h.Mngs[1]->Add(Head(YnkMarker), Points(5), false);
    expected = Copy(h);
  }
  const int64_t grown = QFileInfo(File()).size();
  TJournalLimits small;
  small.CompactMinBytes = 4 << 10;
  auto journal = Open(small);
  EXPECT_EQ(journal->Compactions(), 1);
  EXPECT_LT(journal->Size(), grown / 10);
  ExpectSameHistories(journal->TakeRestored(), expected);
}

TEST_F(DrawingJournalTest, LeftoverOfAnInterruptedCompactionIsRemoved) {
  {
    auto journal = Open();
    TJournalHistories h = journal->TakeRestored();
    h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
  }
  WriteAll(File() + QStringLiteral(".tmp"), QByteArray("half a compaction"));
  auto journal = Open();
  EXPECT_FALSE(QFile::exists(File() + QStringLiteral(".tmp")));
  EXPECT_TRUE(journal->TakeRestored().Mngs[0]->CanUndo());
}

TEST_F(DrawingJournalTest, FailedWriteStopsRecordingAndLeavesAReadableJournal) {
  auto journal = Open();
  TJournalHistories h = journal->TakeRestored();
  h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
  const TJournalHistories expected = Copy(h);
  QSignalSpy failed(journal.get(), &TDrawingJournal::Failed);

  // A file size limit just past what is written: the next large stroke cannot be written whole.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(journal->Size() + 100);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  h.Mngs[0]->Add(Head(YnkPen), Points(200), false);
  h.Mngs[0]->Add(Head(YnkPen), Points(2), false);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(journal->Recording());
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed[0][0].toString().contains(QStringLiteral("cannot be written")));
  journal.reset();
  auto again = Open();
  EXPECT_TRUE(again->TakeNotices().isEmpty());
  ExpectSameHistories(again->TakeRestored(), expected);
}

TEST_F(DrawingJournalTest, FolderThatCannotBeMadeMeansNoJournalAndOneNotice) {
  WriteAll(FDir.filePath(QStringLiteral("file")), "x");
  TDrawingJournal journal(FDir.filePath(QStringLiteral("file/sub")));
  EXPECT_FALSE(journal.Recording());
  EXPECT_EQ(journal.TakeNotices().size(), 1);
  TJournalHistories h = journal.TakeRestored();
  h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
  EXPECT_TRUE(h.Mngs[0]->CanUndo());
}

TEST_F(DrawingJournalTest, HistoriesMayOutliveTheirJournal) {
  auto journal = Open();
  TJournalHistories h = journal->TakeRestored();
  journal.reset();
  h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
  h.Mngs[0]->Undo();
  EXPECT_TRUE(h.Mngs[0]->CanRedo());
}

TEST(DrawingJournalFolder, FollowsXdgStateHome) {
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  const bool had = qEnvironmentVariableIsSet("XDG_STATE_HOME");
  const QString home = QDir::homePath() + QStringLiteral("/.local/state/Mirelta/ynkora-desktop");
  struct TCase {
    const char* value;  // null: unset
    QString expected;
  };
  const TCase cases[] = {
      {nullptr, home},
      {"", home},
      {"relative/state", home},
      {"/srv/state/", QStringLiteral("/srv/state/Mirelta/ynkora-desktop")},
  };
  for (const TCase& c : cases) {
    if (c.value == nullptr)
      qunsetenv("XDG_STATE_HOME");
    else
      qputenv("XDG_STATE_HOME", c.value);
    EXPECT_EQ(TDrawingJournal::DefaultFolder(), c.expected) << (c.value ? c.value : "(unset)");
  }
  if (had)
    qputenv("XDG_STATE_HOME", saved);
  else
    qunsetenv("XDG_STATE_HOME");
}

// ---- Damage in the middle ----

namespace {

// Strokes in history 0 and the journal's size after each: record i lies between Ends[i] and
// Ends[i + 1]. States[i] is the drawing after the first i strokes.
struct TStrokes {
  std::vector<int64_t> Ends;
  std::vector<TJournalHistories> States;
};

}  // namespace

TEST_F(DrawingJournalTest, DamageInTheMiddleKeepsEveryWholeRecordBeforeIt) {
  constexpr int Count = 12;
  TStrokes drawn;
  {
    auto journal = Open();
    TJournalHistories h = journal->TakeRestored();
    for (int i = 0; i < Count; ++i) {
      drawn.Ends.push_back(journal->Size());
      drawn.States.push_back(Copy(h));
      h.Mngs[0]->Add(Head(YnkPen), Points(30 + i, 2.0f * static_cast<float>(i)), false);
    }
    drawn.Ends.push_back(journal->Size());
    drawn.States.push_back(Copy(h));
  }
  const QByteArray whole = ReadAll(File());
  struct TCase {
    int record;    // the damaged one
    int64_t into;  // bytes into it
  };
  // A payload byte, the frame's length, the record check: each in the middle of the file.
  const TCase cases[] = {{5, 40}, {0, 1}, {7, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.record);
    QDir(Folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    QByteArray damaged = whole;
    const auto at = static_cast<qsizetype>(c.into >= 0 ? drawn.Ends[c.record] + c.into
                                                       : drawn.Ends[c.record + 1] - 1);
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    WriteAll(File(), damaged);

    auto journal = Open();
    // How many came back, how many did not, and where the damaged file went.
    const QString notice = TheNotice(
        *journal,
        {c.record == 1 ? QStringLiteral("1 entry of") : QStringLiteral("%1 entries").arg(c.record),
         QStringLiteral("%1 recorded changes").arg(Count - c.record)});
    const QStringList aside =
        QDir(Folder()).entryList({QStringLiteral("journal-broken-*.ynkj")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(notice.contains(aside[0])) << notice.toStdString();
    EXPECT_EQ(ReadAll(Folder() + QLatin1Char('/') + aside[0]), damaged);

    TJournalHistories h = journal->TakeRestored();
    ExpectSameHistories(h, drawn.States[static_cast<size_t>(c.record)]);
    // The salvage is a journal of its own: it reads whole, and later records follow it.
    ASSERT_TRUE(journal->Recording());
    const QByteArray fresh = ReadAll(File());
    const TJournalRead read = JournalRead(
        {reinterpret_cast<const uint8_t*>(fresh.constData()), static_cast<size_t>(fresh.size())});
    EXPECT_TRUE(read.Readable && !read.TornTail) << read.Error;
    TJournalHistories expected = Copy(h);
    h.Mngs[1]->Add(Head(YnkMarker), Points(6), false);
    expected.Mngs[1]->Add(Head(YnkMarker), Points(6), false);
    journal.reset();
    auto again = Open();
    EXPECT_TRUE(again->TakeNotices().isEmpty());
    ExpectSameHistories(again->TakeRestored(), expected);
  }
}

TEST_F(DrawingJournalTest, RecordThatDoesNotFitEndsTheSalvageThere) {
  // Whole, checked records, but the third undoes a history that has nothing to undo.
  const std::vector<TJournalRecord> records{
      TJournalStroke{0, Head(YnkPen), 0, Points(4)},
      TJournalMarker{0, YnkEraseAll, 1},
      TJournalUndo{1},
      TJournalStroke{0, Head(YnkPen), 0, Points(5)},
  };
  const std::vector<TJournalRecord> good(records.begin(), records.begin() + 2);
  ASSERT_TRUE(QDir().mkpath(Folder()));
  const std::vector<uint8_t> bytes = jtest::Encoded(records);
  WriteAll(File(), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size())));
  auto journal = Open();
  TheNotice(*journal, {QStringLiteral("2 entries"), QStringLiteral("2 recorded changes"),
                       QStringLiteral("nothing to undo")});
  ExpectSameHistories(journal->TakeRestored(), jtest::Replayed(good));
  EXPECT_TRUE(journal->Recording());
}

// ---- Files that are not what they should be ----

TEST_F(DrawingJournalTest, JournalThatIsNotARegularFileIsMovedAsideWithoutBlocking) {
  struct TCase {
    const char* what;
    bool fifo;  // else a folder
  };
  for (const TCase c : {TCase{"fifo", true}, TCase{"folder", false}}) {
    SCOPED_TRACE(c.what);
    QDir(Folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QByteArray name = QFile::encodeName(File());
    // Opened for reading, a FIFO with no writer would block the start for good.
    ASSERT_EQ(c.fifo ? ::mkfifo(name.constData(), 0600) : ::mkdir(name.constData(), 0700), 0);
    auto journal = Open();
    const QString notice = TheNotice(*journal, {QStringLiteral("not a regular file")});
    const QStringList aside = QDir(Folder()).entryList({QStringLiteral("journal-broken-*.ynkj")},
                                                       QDir::Files | QDir::Dirs | QDir::System);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(notice.contains(aside[0]));
    EXPECT_EQ(QFileInfo(Folder() + QLatin1Char('/') + aside[0]).isDir(), !c.fifo);
    // The start goes on with a journal of its own.
    EXPECT_TRUE(journal->Recording());
    TJournalHistories h = journal->TakeRestored();
    h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
    const TJournalHistories expected = Copy(h);
    journal.reset();
    EXPECT_TRUE(QFileInfo(File()).isFile());
    ExpectSameHistories(Open()->TakeRestored(), expected);
  }
}

TEST_F(DrawingJournalTest, LockThatCannotBeTakenStillBringsTheDrawingsBack) {
  TJournalHistories drawn;
  {
    auto journal = Open();
    TJournalHistories h = journal->TakeRestored();
    Draw(*journal, h);
    drawn = Copy(h);
  }
  // A torn last record too: without the lock the file is not cut either.
  QByteArray bytes = ReadAll(File());
  bytes.append("\x05\x00", 2);
  WriteAll(File(), bytes);
  const QString lock = Folder() + QStringLiteral("/journal.lock");
  const QByteArray lockName = QFile::encodeName(lock);
  struct TCase {
    const char* what;
    bool fifo;  // else a folder
  };
  for (const TCase c : {TCase{"folder", false}, TCase{"fifo", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_EQ(c.fifo ? ::mkfifo(lockName.constData(), 0600) : ::mkdir(lockName.constData(), 0700),
              0);
    auto journal = Open();
    EXPECT_FALSE(journal->Recording());
    // That the drawing came back, that new strokes are not kept, and why, naming the files.
    TheNotice(*journal, {QStringLiteral("were brought back"), QStringLiteral("are not kept"),
                         QStringLiteral("not a regular file"), QDir::toNativeSeparators(lock),
                         QDir::toNativeSeparators(File())});
    TJournalHistories h = journal->TakeRestored();
    ExpectSameHistories(h, drawn);
    h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
    journal.reset();
    EXPECT_EQ(ReadAll(File()), bytes);
    ::rmdir(lockName.constData());
    ::unlink(lockName.constData());
    WriteAll(lock, QByteArray());
  }
  // A usable lock again: the next start records as before.
  auto journal = Open();
  EXPECT_TRUE(journal->Recording());
  ExpectSameHistories(journal->TakeRestored(), drawn);
}

// ---- Out of reach: permissions and owners ----
//
// Root reads and writes whatever the modes say, so as root each case runs once more as the
// unprivileged "nobody" (setpriv), on the folder this process prepared; the child gets the
// folder in YNK_JOURNAL_TEST_FOLDER and runs only the checks.

namespace {

const char* const ChildFolder = "YNK_JOURNAL_TEST_FOLDER";
constexpr uid_t Nobody = 65534;

bool InChild() {
  return qEnvironmentVariableIsSet(ChildFolder);
}

void Chown(const QString& APath, uid_t AUser) {
  ASSERT_EQ(::chown(QFile::encodeName(APath).constData(), AUser, AUser), 0) << APath.toStdString();
}

// Runs this test in a child as nobody; its checks fail this test when they fail there.
void RunAsNobody(const QString& AFolder) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(ChildFolder), AFolder);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(
      QStringLiteral("setpriv"),
      {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
       QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
       QStringLiteral("--gtest_filter=%1.%2")
           .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
  ASSERT_TRUE(child.waitForFinished(60000)) << "the run as nobody did not end";
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << "the run as nobody failed:\n" << child.readAll().toStdString();
}

}  // namespace

class DrawingJournalAccessTest : public DrawingJournalTest {
 protected:
  void SetUp() override {
    DrawingJournalTest::SetUp();
    FRoot = ::geteuid() == 0;
    if (FRoot && !InChild() && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
      GTEST_SKIP() << "running as root without setpriv: modes would not stop the reads";
  }
  // The folder of the journal: the prepared one in the child.
  QString Here() const { return InChild() ? qEnvironmentVariable(ChildFolder) : Folder(); }
  QString HereFile() const { return Here() + QStringLiteral("/journal.ynkj"); }
  // Some drawing recorded by this process, what it is.
  TJournalHistories Recorded() {
    auto journal = Open();
    TJournalHistories h = journal->TakeRestored();
    Draw(*journal, h);
    return Copy(h);
  }
  // As root: the folders from the temporary one down handed to nobody.
  void HandOver() {
    if (!FRoot) return;
    QString path = FDir.path();
    Chown(path, Nobody);
    for (const QString& part : QStringList{QStringLiteral("state"), QStringLiteral("Mirelta"),
                                           QStringLiteral("ynkora-desktop")}) {
      path += QLatin1Char('/') + part;
      Chown(path, Nobody);
    }
    for (const QString& name : QDir(Folder()).entryList(QDir::Files))
      Chown(Folder() + QLatin1Char('/') + name, Nobody);
  }
  void Run(const std::function<void()>& AChecks) {
    if (FRoot)
      RunAsNobody(Folder());
    else
      AChecks();
  }

  bool FRoot = false;
};

TEST_F(DrawingJournalAccessTest, JournalThatCannotBeReadStaysForTheNextStart) {
  const auto checks = [this] {
    TDrawingJournal journal(Here());
    EXPECT_FALSE(journal.Recording());
    TheNotice(journal,
              {QStringLiteral("cannot be opened for reading"), QStringLiteral("Permission denied"),
               QStringLiteral("next start tries"), HereFile()});
    TJournalHistories h = journal.TakeRestored();
    for (const auto& m : h.Mngs) EXPECT_FALSE(m->CanUndo());
    h.Mngs[0]->Add(Head(YnkPen), Points(3), false);
    EXPECT_TRUE(QDir(Here()).entryList({QStringLiteral("journal-broken-*")}).isEmpty());
  };
  if (InChild()) return checks();
  const TJournalHistories drawn = Recorded();
  const QByteArray bytes = ReadAll(File());
  HandOver();
  ASSERT_TRUE(QFile::setPermissions(File(), QFileDevice::Permissions()));
  Run(checks);
  // Untouched, and the next start that may read it gets everything back.
  ASSERT_TRUE(QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(ReadAll(File()), bytes);
  auto journal = Open();
  EXPECT_TRUE(journal->TakeNotices().isEmpty());
  ExpectSameHistories(journal->TakeRestored(), drawn);
}

TEST_F(DrawingJournalAccessTest, JournalOfAnotherOwnerStaysForTheNextStart) {
  const auto checks = [this] {
    TDrawingJournal journal(Here());
    EXPECT_FALSE(journal.Recording());
    TheNotice(journal, {QStringLiteral("next start tries")});
    EXPECT_FALSE(journal.TakeRestored().Mngs[0]->CanUndo());
  };
  if (InChild()) return checks();
  if (!FRoot) GTEST_SKIP() << "giving the journal another owner needs root";
  const TJournalHistories drawn = Recorded();
  const QByteArray bytes = ReadAll(File());
  // What a run with sudo leaves: the folder the user's, the journal root's and private.
  HandOver();
  Chown(File(), 0);
  Run(checks);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(ReadAll(File()), bytes);
  ExpectSameHistories(Open()->TakeRestored(), drawn);
}

TEST_F(DrawingJournalAccessTest, ReadOnlyFolderStillBringsTheDrawingsBack) {
  const auto checks = [this] {
    TDrawingJournal journal(Here());
    EXPECT_FALSE(journal.Recording());
    TheNotice(journal, {QStringLiteral("were brought back"), QStringLiteral("are not kept"),
                        QStringLiteral("Permission denied"), QStringLiteral("journal.lock")});
    TJournalHistories h = journal.TakeRestored();
    EXPECT_TRUE(h.Mngs[0]->CanUndo());
    EXPECT_EQ(h.PictFileName, QStringLiteral("/pictures/p.png"));
  };
  if (InChild()) return checks();
  const TJournalHistories drawn = Recorded();
  const QByteArray bytes = ReadAll(File());
  ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("/journal.lock")));
  HandOver();
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0500), 0);
  Run(checks);
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0700), 0);
  EXPECT_EQ(ReadAll(File()), bytes);
  ExpectSameHistories(Open()->TakeRestored(), drawn);
}
