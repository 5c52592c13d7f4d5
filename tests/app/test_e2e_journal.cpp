// The drawing journal with the real program: killed with SIGKILL in the middle of a burst of
// strokes, started again, the ink is back and undo takes back the last stroke. A flipped byte
// in the middle brings back the strokes before it; a lock that is a folder still brings the
// drawing back; a FIFO in the journal's place does not hang the start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "E2EFixture.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

using ynktest::ChannelDistance;
using ynktest::WaitUntil;

constexpr QRgb Red = 0xFFFF0000;  // stocked pen 0 of the test
constexpr int Tolerance = 40;
constexpr int Strokes = 8;

// A wide red pen, the toolbar in the right top corner, Escape as the mode key.
const QString SetupIni = QStringLiteral(
    "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=12\nDash0=0\n"
    "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n");

// The row of stroke i, and the point of it the checks read.
int Row(int AIndex) {
  return 150 + 80 * AIndex;
}
QPoint Ink(int AIndex) {
  return {800, Row(AIndex) + 3};
}

}  // namespace

class JournalE2ETest : public TE2EFixture {
 protected:
  void SetUp() override {
    TE2EFixture::SetUp();
    ASSERT_NE(Background & 0xFFFFFF, 0u) << "the desktop was not painted";
  }
  void Launch() { TE2EFixture::Launch(SetupIni); }
  // Desktop pen mode: the program counts the mode key's transitions, so a tap toggles.
  void PenMode() {
    E.KeyTap("Escape");
    ASSERT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "not in desktop pen mode";
  }
  bool Shows(QPoint AP, QRgb AColor) {
    return E.WaitPixel(AP.x(), AP.y(),
                       [AColor](QRgb p) { return ChannelDistance(p, AColor) <= Tolerance; });
  }

  QString Folder() const { return E.TempPath(QStringLiteral("state/Mirelta/ynkora-desktop")); }
  QString Journal() const { return Folder() + QStringLiteral("/journal.ynkj"); }
  QByteArray JournalBytes() const {
    QFile f(Journal());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Where the stroke records of a journal's frames start.
  static std::vector<qsizetype> StrokeRecords(const QByteArray& ABytes) {
    std::vector<qsizetype> strokes;
    for (qsizetype pos = 16; pos + 13 <= ABytes.size();) {
      quint32 length = 0;
      for (int i = 0; i < 4; ++i)
        length |= static_cast<quint32>(static_cast<uchar>(ABytes[pos + i])) << (8 * i);
      if (ABytes[pos + 4] == 1) strokes.push_back(pos);
      pos += 13 + static_cast<qsizetype>(length);
    }
    return strokes;
  }
  void DrawStrokes(int AFrom, int ATo) {
    for (int i = AFrom; i < ATo; ++i) {
      const qsizetype recorded = JournalBytes().size();
      E.Drag({{400, Row(i)}, {800, Row(i) + 3}, {1200, Row(i)}});
      ASSERT_TRUE(Shows(Ink(i), Red)) << "stroke " << i << " not drawn";
      // Ink shows from the moves; the release that commits it may be read a frame later.
      ASSERT_TRUE(WaitUntil([&] { return JournalBytes().size() > recorded; }))
          << "stroke " << i << " not recorded";
    }
  }
  QStringList Broken() const {
    return QDir(Folder()).entryList({QStringLiteral("journal-broken-*.ynkj")},
                                    QDir::Files | QDir::System);
  }
};

TEST_F(JournalE2ETest, InkIsBackAfterAKillInTheMiddleOfABurstOfStrokes) {
  Launch();
  PenMode();
  for (int i = 0; i < Strokes; ++i) E.Drag({{400, Row(i)}, {800, Row(i) + 3}, {1200, Row(i)}});
  // The next stroke begins. Its ink on the screen means the program has taken every earlier
  // release: it dies in the middle of this stroke, with more of it still on its way.
  const int y = Row(Strokes);
  E.Move(400, y);
  // The press lands where the pointer has come to.
  ASSERT_TRUE(E.SyncProgram());
  E.ButtonDown();
  for (int x = 408; x <= 800; x += 8) E.Move(x, y);
  ASSERT_TRUE(Shows({600, y}, Red)) << "the last stroke did not start";
  for (int x = 808; x <= 1200; x += 8) E.Move(x, y);
  E.Kill();
  E.ButtonUp();
  ASSERT_FALSE(E.Running());

  Launch();
  for (int i = 0; i < Strokes; ++i) EXPECT_TRUE(Shows(Ink(i), Red)) << "stroke " << i << " is lost";
  // The stroke that was never finished was never drawn.
  EXPECT_LE(ChannelDistance(E.Pixel(600, y), Background), Tolerance);

  // The undo list came back: undo takes back the last stroke, and only that one.
  PenMode();
  const QPoint undo(1920 - 390 + 30 * 9 + 15, 15);  // in the expanded toolbar
  const QRgb collapsed = E.Pixel(undo.x(), undo.y());
  E.Click(1920 - 15 - 30, 15);  // the switch expands the toolbar
  ASSERT_TRUE(WaitUntil([&] { return E.Pixel(undo.x(), undo.y()) != collapsed; }))
      << "the toolbar did not expand";
  E.Click(undo.x(), undo.y());
  EXPECT_TRUE(Shows(Ink(Strokes - 1), Background)) << "undo did not take back the last stroke";
  EXPECT_TRUE(Shows(Ink(Strokes - 2), Red));
}

TEST_F(JournalE2ETest, FlippedByteInTheMiddleBringsBackTheStrokesBeforeIt) {
  Launch();
  PenMode();
  DrawStrokes(0, 6);
  // A stroke shows while it is drawn, before its release is taken: wait until all six are kept.
  ASSERT_TRUE(WaitUntil([&] { return StrokeRecords(JournalBytes()).size() == 6; }))
      << "the journal did not record six strokes";
  E.Stop();
  // The frames of the file: a byte in the middle of the fourth stroke's record flipped.
  QByteArray bytes = JournalBytes();
  const std::vector<qsizetype> strokes = StrokeRecords(bytes);
  ASSERT_EQ(strokes.size(), 6u);
  bytes[strokes[3] + 40] = static_cast<char>(bytes[strokes[3] + 40] ^ 0x20);
  QFile f(Journal());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
  f.close();

  Launch();
  EXPECT_NE(E.WaitProgramWindow(QStringLiteral("Ynkora Desktop")), 0u) << "no notice";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shows(Ink(i), Red)) << "stroke " << i << " is lost";
  // No ink where the later ones were (the notice may lie over some of them).
  for (int i = 3; i < 6; ++i)
    EXPECT_GT(ChannelDistance(E.Pixel(Ink(i).x(), Ink(i).y()), Red), Tolerance)
        << "stroke " << i << " came back from after the damage";
  ASSERT_EQ(Broken().size(), 1u);
  E.Stop();
  // The salvage is the journal now: the strokes before the damage, whole, and nothing after.
  const QByteArray salvaged = JournalBytes();
  int count = 0;
  qsizetype pos = 16;
  while (pos + 13 <= salvaged.size()) {
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
      length |= static_cast<quint32>(static_cast<uchar>(salvaged[pos + i])) << (8 * i);
    count += salvaged[pos + 4] == 1 ? 1 : 0;
    pos += 13 + static_cast<qsizetype>(length);
  }
  EXPECT_EQ(pos, salvaged.size());
  EXPECT_EQ(count, 3);
}

TEST_F(JournalE2ETest, LockThatIsAFolderStillBringsTheDrawingBack) {
  Launch();
  PenMode();
  DrawStrokes(0, 3);
  E.Stop();
  const QString lock = Folder() + QStringLiteral("/journal.lock");
  ASSERT_TRUE(QFile::remove(lock));
  ASSERT_TRUE(QDir().mkdir(lock));
  const QByteArray before = JournalBytes();

  Launch();
  EXPECT_NE(E.WaitProgramWindow(QStringLiteral("Ynkora Desktop")), 0u) << "no notice";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shows(Ink(i), Red)) << "stroke " << i << " is lost";
  // Recording is off for this run: the journal stays as it was.
  E.Stop();
  EXPECT_EQ(JournalBytes(), before);
}

TEST_F(JournalE2ETest, FifoInPlaceOfTheJournalDoesNotHangTheStart) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Journal()).constData(), 0600), 0);
  Launch();
  EXPECT_NE(E.WaitProgramWindow(QStringLiteral("Ynkora Desktop")), 0u) << "no notice";
  ASSERT_EQ(Broken().size(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Folder() + QLatin1Char('/') + Broken()[0]).constData(), &st),
            0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // A journal of its own from then on.
  E.Stop();
  EXPECT_TRUE(QFileInfo(Journal()).isFile());
  EXPECT_TRUE(JournalBytes().startsWith(QByteArray("YNKJ\r\n\x1a\n", 8)));
}
