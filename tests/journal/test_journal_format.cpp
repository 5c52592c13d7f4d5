// The journal's bytes: every record type survives writing and reading unchanged, a torn last
// record is dropped whatever byte the file ends at, and damage anywhere else makes the
// journal unreadable instead of silently losing what follows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "JournalTestUtil.h"
#include "journal/JournalFormat.h"

namespace {

using jtest::Encoded;

// One record of each type, with values at the edges of their fields.
std::vector<TJournalRecord> EveryType() {
  TJournalStroke stroke;
  stroke.History = 1;
  stroke.Head = jtest::Head(YnkBArMarker, 0x80123456, 12.5f, TStrokeDash::DashDotDot);
  stroke.Head.YnkID = 7;
  // The extreme and the negative zero must pass through as raw bits: -0.0f compares equal to 0.0f,
  // so a lost sign would show only in the encoded bytes.
  stroke.Head.YnkRect = {-1.5f, 2.25f, 1e30f, -0.0f};
  // A NaN never equals itself, so the round trip is judged by encoded bytes and std::isnan, not by
  // comparing fields.
  stroke.Head.Trans.m[2] = std::numeric_limits<float>::quiet_NaN();
  stroke.Head.Display = true;
  stroke.Points = jtest::Points(5);
  TJournalStroke order;
  order.History = 2;
  order.Head = jtest::Head(YnkOrderPen, 3);
  order.Order = 3;
  TJournalSelect select{0, YnkSelectAdd, {0, 5, -1, std::numeric_limits<int32_t>::max()}};
  TJournalEdit edit{2, Ar3x3RotateAt(10, 20, 0.5f)};
  // Other tests pick records by position, so a new type must leave these places alone: 0 is the
  // stroke with five points, 2 a marker, 4 the selection of four ids, 6 an undo and 8 the picture
  // whose name holds a byte that is not valid UTF-8. The empty picture name has to stay last,
  // because the damage test counts on its payload being just the four-byte name length.
  return {stroke,
          order,
          TJournalMarker{0, YnkEraseAll, 4},
          TJournalMarker{1, YnkSelectNone, 0},
          select,
          edit,
          TJournalUndo{2},
          TJournalRedo{1},
          TJournalPicture{"/tmp/pictures/\xc3\xa9t\xc3\xa9 \xff.png"},
          TJournalPicture{""}};
}

// Replaces the four bytes at AAt and renews the record's checks, so that only the content
// is wrong.
std::vector<uint8_t> Patched(std::vector<uint8_t> ABytes, size_t ARecordAt, size_t AAt,
                             std::vector<uint8_t> AWith) {
  // As many bytes are overwritten as AWith holds: one for a flag or the record type, four in the
  // other cases. Nothing is inserted, so offsets computed before the patch still hold.
  std::copy(AWith.begin(), AWith.end(), ABytes.begin() + static_cast<std::ptrdiff_t>(AAt));
  uint32_t length = 0;
  std::memcpy(&length, ABytes.data() + ARecordAt, 4);
  // The record check directly follows the payload, so this is both the end of the range it covers
  // and the place where it is stored.
  const size_t end = ARecordAt + JournalFrameHeadSize + length;
  const auto put = [&](size_t AWhere, uint32_t AValue) {
    for (int i = 0; i < 4; ++i) ABytes[AWhere + i] = static_cast<uint8_t>(AValue >> (8 * i));
  };
  // The header check covers the four length bytes and the type. It has to be renewed first,
  // because the record check below also runs over these bytes and would otherwise be stale at
  // once.
  put(ARecordAt + 5, static_cast<uint32_t>(crc32(0, ABytes.data() + ARecordAt, 5)));
  put(end, static_cast<uint32_t>(
               crc32(0, ABytes.data() + ARecordAt, static_cast<unsigned>(end - ARecordAt))));
  return ABytes;
}

// Where each record starts, and where the last one ends.
std::vector<size_t> Offsets(const std::vector<TJournalRecord>& ARecords) {
  // The result has one entry more than there are records: record i fills the bytes from out[i] up
  // to out[i + 1], and back() is the size of the whole journal.
  std::vector<size_t> out{JournalHeaderSize};
  for (const auto& r : ARecords) out.push_back(out.back() + JournalEncodedSize(r));
  return out;
}

}  // namespace

TEST(JournalFormat, EveryRecordTypeReadsBackToTheSameBytes) {
  const auto records = EveryType();
  const std::vector<uint8_t> bytes = Encoded(records);
  // Ties the sizes JournalEncodedSize computes to the bytes really written; the offsets used by
  // the other tests rest on this.
  EXPECT_EQ(bytes.size(), Offsets(records).back());
  const TJournalRead read = JournalRead(bytes);
  ASSERT_TRUE(read.Readable) << read.Error;
  EXPECT_FALSE(read.TornTail);
  EXPECT_EQ(read.GoodSize, bytes.size());
  ASSERT_EQ(read.Records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(read.Records[i].index(), records[i].index()) << "record " << i;
    std::vector<uint8_t> again;
    // Encoding the read record again compares all that reaches the file without needing an
    // equality operator on the record types.
    JournalEncode(read.Records[i], again);
    std::vector<uint8_t> first;
    JournalEncode(records[i], first);
    EXPECT_EQ(again, first) << "record " << i;
  }
  const auto& stroke = std::get<TJournalStroke>(read.Records[0]);
  EXPECT_EQ(stroke.Head.YnkDash, TStrokeDash::DashDotDot);
  EXPECT_TRUE(std::isnan(stroke.Head.Trans.m[2]));
  EXPECT_EQ(std::get<TJournalPicture>(read.Records[8]).FileName,
            std::get<TJournalPicture>(records[8]).FileName);
}

TEST(JournalFormat, EmptyInputAndAHeaderCutShortHoldNothing) {
  const std::vector<uint8_t> header = JournalHeader();
  ASSERT_EQ(header.size(), JournalHeaderSize);
  for (size_t n = 0; n <= header.size(); ++n) {
    const TJournalRead read = JournalRead(std::span(header).first(n));
    EXPECT_TRUE(read.Readable) << n;
    EXPECT_TRUE(read.Records.empty());
    // Part of a header is worth nothing, so the good size is 0 and not n. A file of no bytes is
    // not torn either, since no write had begun; only the lengths in between count as a tear.
    EXPECT_EQ(read.GoodSize, n == header.size() ? header.size() : 0u) << n;
    EXPECT_EQ(read.TornTail, n > 0 && n < header.size()) << n;
  }
}

TEST(JournalFormat, TornLastRecordIsDroppedWhereverTheFileEnds) {
  const auto records = EveryType();
  const std::vector<uint8_t> bytes = Encoded(records);
  const std::vector<size_t> at = Offsets(records);
  // Every length from just after the header to one byte short of the whole file.
  for (size_t n = JournalHeaderSize; n < bytes.size(); ++n) {
    const TJournalRead read = JournalRead(std::span(bytes).first(n));
    ASSERT_TRUE(read.Readable) << "cut at " << n << ": " << read.Error;
    // Counts the records that end at or before the cut. With offsets 16, 100 and 150, say, a cut
    // at 99 gives 0 and a cut at 100 gives 1, because upper_bound steps past an equal offset. A
    // cut exactly on a boundary therefore keeps the record before it and is no tear.
    const size_t whole =
        static_cast<size_t>(std::upper_bound(at.begin(), at.end(), n) - at.begin()) - 1;
    EXPECT_EQ(read.Records.size(), whole) << "cut at " << n;
    EXPECT_EQ(read.GoodSize, at[whole]) << "cut at " << n;
    EXPECT_EQ(read.TornTail, n != at[whole]) << "cut at " << n;
  }
}

TEST(JournalFormat, DamageIsTornOnlyInTheLastRecord) {
  const auto records = EveryType();
  const std::vector<uint8_t> bytes = Encoded(records);
  const std::vector<size_t> at = Offsets(records);
  const size_t last = records.size() - 1;
  struct TCase {
    const char* what;
    size_t record;
    size_t offset;  // inside the record
    bool readable;
  };
  const TCase cases[] = {
      {"payload byte of the last record", last, JournalFrameHeadSize, true},
      {"record check of the last record", last, JournalFrameHeadSize + 4, true},
      {"payload byte of a middle record", 2, JournalFrameHeadSize + 1, false},
      {"record check of a middle record", 2, JournalEncodedSize(records[2]) - 1, false},
      // The header check catches it: a length pointing past the end is not taken for a tear.
      {"length of a middle record", 0, 3, false},
      {"type of a middle record", 4, 4, false},
      {"length of the last record", last, 0, false},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    damaged[at[c.record] + c.offset] ^= 0x40;
    const TJournalRead read = JournalRead(damaged);
    EXPECT_EQ(read.Readable, c.readable) << c.what;
    if (c.readable) {
      EXPECT_TRUE(read.TornTail) << c.what;
      EXPECT_EQ(read.Records.size(), last) << c.what;
      EXPECT_EQ(read.GoodSize, at[last]) << c.what;
    } else {
      EXPECT_NE(read.Error.find("at byte " + std::to_string(at[c.record])), std::string::npos)
          << c.what << ": " << read.Error;
      // Everything before the damage is kept; what follows is counted, not used.
      EXPECT_TRUE(read.Damaged) << c.what;
      EXPECT_FALSE(read.TornTail) << c.what;
      EXPECT_EQ(read.DamagedAt, at[c.record]) << c.what;
      EXPECT_EQ(read.GoodSize, at[c.record]) << c.what;
      ASSERT_EQ(read.Records.size(), c.record) << c.what;
      for (size_t i = 0; i < c.record; ++i)
        EXPECT_EQ(read.Records[i].index(), records[i].index()) << c.what << " record " << i;
      EXPECT_EQ(read.RecordsAfter, records.size() - 1 - c.record) << c.what;
    }
  }
}

TEST(JournalFormat, ZerosAfterTheLastRecordAreATearAnythingElseIsDamage) {
  const auto records = EveryType();
  std::vector<uint8_t> bytes = Encoded(records);
  const size_t good = bytes.size();
  // A power cut can leave the file's new length without its data.
  bytes.resize(good + 5000, 0);
  // A frame of zeros fails its header check, since the CRC-32 of five zero bytes is not zero.
  // Without a rule of its own for zeros, the reader would report this tail as damage.
  TJournalRead read = JournalRead(bytes);
  ASSERT_TRUE(read.Readable) << read.Error;
  EXPECT_TRUE(read.TornTail);
  EXPECT_EQ(read.GoodSize, good);
  // The byte lies far behind the first would-be frame and before the end, so it is found only if
  // the whole tail is examined.
  bytes[good + 4000] = 1;
  read = JournalRead(bytes);
  EXPECT_FALSE(read.Readable);
}

TEST(JournalFormat, HeaderFaultsMakeTheJournalUnreadable) {
  const std::vector<uint8_t> good = Encoded(EveryType());
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<uint8_t> magic = good;
  magic[1] = 'X';
  std::vector<uint8_t> check = good;
  check[13] ^= 1;
  // A newer version with a header of its own kind (its check renewed).
  std::vector<uint8_t> newer = good;
  newer[8] = 2;
  const uint32_t crc = static_cast<uint32_t>(crc32(0, newer.data(), 12));
  for (int i = 0; i < 4; ++i) newer[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
  const TCase cases[] = {
      {"another file", {'h', 'e', 'l', 'l', 'o'}, "not a drawing journal"},
      {"wrong magic", magic, "not a drawing journal"},
      {"damaged header", check, "header is damaged"},
      {"newer version", newer, "format version 2"},
  };
  for (const TCase& c : cases) {
    const TJournalRead read = JournalRead(c.bytes);
    EXPECT_FALSE(read.Readable) << c.what;
    EXPECT_NE(read.Error.find(c.error), std::string::npos) << c.what << ": " << read.Error;
    // Nothing of a file whose header is wrong is taken for records.
    EXPECT_FALSE(read.Damaged) << c.what;
    EXPECT_TRUE(read.Records.empty()) << c.what;
  }
}

TEST(JournalFormat, FieldsThisVersionDoesNotKnowAreRefused) {
  const auto records = EveryType();
  const std::vector<uint8_t> bytes = Encoded(records);
  const std::vector<size_t> at = Offsets(records);
  const size_t h = JournalFrameHeadSize;  // payload start inside a record
  struct TCase {
    const char* what;
    size_t record;
    size_t offset;
    std::vector<uint8_t> with;
  };
  const TCase cases[] = {
      {"history 3", 2, h, {3, YnkEraseAll, 4, 0}},
      {"kind 65", 2, h, {0, 65, 4, 0}},
      {"dash 6", 0, h + 18, {6, 0, 0, 0}},
      {"cap 2", 0, h + 22, {2, 0, 0, 0}},
      {"unknown flag", 0, h + 78, {8}},
      // The point count does not match the payload's length.
      {"point count", 0, h + 79, {6, 0, 0, 0}},
      {"id count", 4, h + 2, {5, 0, 0, 0}},
      {"name length", 8, h, {0xFF, 0, 0, 0}},
      {"record type 8", 6, 4, {8}},
  };
  for (const TCase& c : cases) {
    // The record type sits in the frame; the rest in the payload.
    std::vector<uint8_t> patched = Patched(bytes, at[c.record], at[c.record] + c.offset, c.with);
    const TJournalRead read = JournalRead(patched);
    EXPECT_FALSE(read.Readable) << c.what;
    EXPECT_TRUE(read.Damaged) << c.what;
    EXPECT_EQ(read.Records.size(), c.record) << c.what;
    EXPECT_EQ(read.DamagedAt, at[c.record]) << c.what;
  }
}

// A stroke drawn at a device pixel ratio other than 1 keeps the ratio in four more bytes after
// its flags; one drawn at 1 is written as before, without them. A scale that is no ratio is
// refused.
TEST(JournalFormat, AStrokeKeepsTheRatioItWasDrawnAt) {
  TJournalStroke plain;
  plain.History = 0;
  plain.Head = jtest::Head(YnkOrderPen, 0xFF00FF00, 6.0f, TStrokeDash::Solid);
  plain.Points = jtest::Points(4);
  TJournalStroke scaled = plain;
  scaled.Head.YnkScale = 2.0f;
  EXPECT_EQ(JournalEncodedSize(TJournalRecord(scaled)),
            JournalEncodedSize(TJournalRecord(plain)) + 4);

  const std::vector<uint8_t> bytes = Encoded({plain, scaled});
  const TJournalRead read = JournalRead(bytes);
  ASSERT_TRUE(read.Readable) << read.Error;
  ASSERT_EQ(read.Records.size(), 2u);
  const auto& first = std::get<TJournalStroke>(read.Records[0]);
  const auto& second = std::get<TJournalStroke>(read.Records[1]);
  EXPECT_EQ(first.Head.YnkScale, 1.0f);
  // The width is the recorded one, in image pixels: not taken times the scale again.
  EXPECT_EQ(second.Head.YnkWidth, 6.0f);
  EXPECT_EQ(second.Head.YnkScale, 2.0f);
  EXPECT_EQ(second.Points.size(), 4u);

  const size_t at = JournalHeaderSize + JournalEncodedSize(TJournalRecord(plain));
  const size_t scaleAt = at + JournalFrameHeadSize + 79;
  for (const float bad : {0.0f, -2.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    const auto v = std::bit_cast<uint32_t>(bad);
    const std::vector<uint8_t> patched =
        Patched(bytes, at, scaleAt,
                {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
    const TJournalRead r = JournalRead(patched);
    EXPECT_FALSE(r.Readable);
    EXPECT_EQ(r.Records.size(), 1u);
  }
}

TEST(JournalFormat, ARecordLongerThanTheLimitIsRefusedBeforeItIsRead) {
  std::vector<uint8_t> bytes = JournalHeader();
  // A frame that claims far more than the limit, with a valid header check, then nothing.
  const uint32_t length = JournalMaxPayload + 1;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
  bytes.push_back(static_cast<uint8_t>(TJournalType::Stroke));
  const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + JournalHeaderSize, 5));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  const TJournalRead read = JournalRead(bytes);
  EXPECT_FALSE(read.Readable);
  EXPECT_NE(read.Error.find("too long"), std::string::npos) << read.Error;
}

TEST(JournalFormat, OrderNumberHasAFieldOfItsOwnInTheRecord) {
  TYnkManager m;
  TJournalStroke last;
  m.ChangeHookSet([&last](TYnkChange, const TYnkCommand& AEntry) {
    // std::get throws for any other record type, so only strokes may be added while this hook is
    // set.
    last = std::get<TJournalStroke>(JournalRecordOf(0, TYnkChange::Recorded, AEntry));
  });
  m.Add(jtest::Head(YnkOrderPen, 0xFF00FF00), jtest::Points(3), false);
  m.Add(jtest::Head(YnkOrderMarker, 0xFF00FF00), jtest::Points(3), false);
  // The order pen took 1 and the order marker 2: both kinds count in one sequence. The plain pen
  // below carries 0.
  EXPECT_EQ(last.Order, 2);
  EXPECT_EQ(m.UndoList().back()->YnkHead.YnkOrder, 2);
  m.Add(jtest::Head(YnkPen, 0xFF00FF00), jtest::Points(3), false);
  EXPECT_EQ(last.Order, 0);
  EXPECT_EQ(last.Head.YnkColor, 0xFF00FF00u);
}

// The fuzzer's seeds are journals of this version: a change of the format that forgets them
// fails here (make_journal_corpus writes them again).
TEST(JournalFormat, SeedCorpusIsOfThisVersion) {
  const QDir dir(QStringLiteral(YNK_JOURNAL_CORPUS));
  const QStringList files = dir.entryList({QStringLiteral("*.ynkj")}, QDir::Files);
  // A missing or empty directory would leave the loop without a pass and the test green, so a
  // least number of seeds is required.
  ASSERT_GE(files.size(), 6);
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const TJournalRead read = JournalRead(
        {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
    ASSERT_TRUE(read.Readable) << read.Error;
    // The name prefix decides what is expected: seeds named torn- must end in a tear, and all
    // others must end cleanly.
    EXPECT_EQ(read.TornTail, name.startsWith(QStringLiteral("torn-")));
    jtest::Replayed(read.Records);
  }
}
