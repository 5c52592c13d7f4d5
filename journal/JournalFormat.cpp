/*
 * Turns drawing records into a byte stream and reads such a stream back. Writing starts from a
 * checksummed header; each record then becomes a frame of payload length, type, checksum of those
 * five bytes, payload, and checksum of everything before it. Reading checks the header, then walks
 * the frames in order and decodes each payload into a record. It stops at the first frame it
 * cannot use and decides whether that is a torn tail, which is dropped quietly, or damage, which
 * is reported with what was kept and how many frames follow. The size, writing and decoding code
 * describe the same layout and have to change together.
 */
#include "journal/JournalFormat.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// "YNKJ", then CR LF, ^Z, LF: a file mangled by a text-mode copy fails the magic.
constexpr std::array<uint8_t, 8> Magic{'Y', 'N', 'K', 'J', 0x0D, 0x0A, 0x1A, 0x0A};

// The bytes of a stroke without scale and points: history 1, type 1, id, colour, order, width,
// dash and cap 4 each, rectangle 16, transform 36, flags 1, point count 4. That is 2 + 24 + 16 +
// 36 + 1 + 4 = 83.
constexpr size_t StrokeFixedSize = 83;
constexpr size_t MarkerSize = 6;
constexpr size_t SelectFixedSize = 6;
// One history byte and nine floats of four bytes: 1 + 36 = 37.
constexpr size_t EditSize = 37;
constexpr size_t HistoryOnlySize = 1;
constexpr size_t PictureFixedSize = 4;
constexpr uint8_t FlagDisplay = 1;
constexpr uint8_t FlagSelected = 2;
// A scale other than 1 follows the flags; a stroke drawn at ratio 1 is written as before.
constexpr uint8_t FlagScaled = 4;

// Exact comparison is intended: the size, the flag and the field itself all depend on this one
// test, so they cannot disagree about the four extra bytes.
bool Scaled(const TYnkHead& AHead) {
  return AHead.YnkScale != 1.0f;
}

uint32_t Crc(std::span<const uint8_t> ABytes, uint32_t ASeed = 0) {
  // zlib takes lengths as uInt; records are far below 4 GiB.
  return static_cast<uint32_t>(
      crc32(ASeed, ABytes.data(), static_cast<uInt>(std::min<size_t>(ABytes.size(), UINT32_MAX))));
}

// ---- Writing ----

class TWriter {
 public:
  explicit TWriter(std::vector<uint8_t>& AOut) : FOut(AOut) {}
  void U8(uint8_t AValue) { FOut.push_back(AValue); }
  // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
  // LoadU32 and TReader::U32 undo this.
  void U32(uint32_t AValue) {
    for (int shift = 0; shift < 32; shift += 8)
      FOut.push_back(static_cast<uint8_t>(AValue >> shift));
  }
  void I32(int32_t AValue) { U32(static_cast<uint32_t>(AValue)); }
  // Stores the float's bit pattern, so a value comes back exactly, without rounding through text.
  void F32(float AValue) { U32(std::bit_cast<uint32_t>(AValue)); }
  void Rect(const TRectF& R) {
    F32(R.Left);
    F32(R.Top);
    F32(R.Right);
    F32(R.Bottom);
  }
  void Trans(const TAr3x3& T) {
    for (float v : T.m) F32(v);
  }
  void Bytes(std::span<const uint8_t> ABytes) {
    FOut.insert(FOut.end(), ABytes.begin(), ABytes.end());
  }

 private:
  std::vector<uint8_t>& FOut;
};

// The order of the calls is the file format: DecodePayload reads the fields in the same sequence,
// and TPayloadSize must give exactly the number of bytes written here, because the length goes out
// before the payload.
struct TPayloadWriter {
  TWriter& W;
  void operator()(const TJournalStroke& R) const {
    const TYnkHead& h = R.Head;
    W.U8(R.History);
    W.U8(h.YnkType);
    W.I32(h.YnkID);
    W.U32(h.YnkColor);
    // The order comes from the record's own field; the head's YnkOrder is not written, and replay
    // sets it from this value.
    W.I32(R.Order);
    W.F32(h.YnkWidth);
    W.I32(static_cast<int32_t>(h.YnkDash));
    W.I32(static_cast<int32_t>(h.YnkCap));
    W.Rect(h.YnkRect);
    W.Trans(h.Trans);
    W.U8(static_cast<uint8_t>((h.Display ? FlagDisplay : 0) | (h.Selected ? FlagSelected : 0) |
                              (Scaled(h) ? FlagScaled : 0)));
    // Sits between the flags and the point count, so a reader knows from the flags whether to
    // expect it.
    if (Scaled(h)) W.F32(h.YnkScale);
    W.U32(static_cast<uint32_t>(R.Points.size()));
    for (const TPointF& p : R.Points) {
      W.F32(p.X);
      W.F32(p.Y);
    }
  }
  void operator()(const TJournalMarker& R) const {
    W.U8(R.History);
    W.U8(R.Kind);
    W.I32(R.Id);
  }
  void operator()(const TJournalSelect& R) const {
    W.U8(R.History);
    W.U8(R.Kind);
    W.U32(static_cast<uint32_t>(R.Ids.size()));
    for (int32_t id : R.Ids) W.I32(id);
  }
  void operator()(const TJournalEdit& R) const {
    W.U8(R.History);
    W.Trans(R.Trans);
  }
  void operator()(const TJournalUndo& R) const { W.U8(R.History); }
  void operator()(const TJournalRedo& R) const { W.U8(R.History); }
  void operator()(const TJournalPicture& R) const {
    W.U32(static_cast<uint32_t>(R.FileName.size()));
    W.Bytes({reinterpret_cast<const uint8_t*>(R.FileName.data()), R.FileName.size()});
  }
};

// Computes a payload's length without writing it. A stroke of two points takes 83 + 16 = 99 bytes
// at scale 1 and 103 at any other scale.
struct TPayloadSize {
  size_t operator()(const TJournalStroke& R) const {
    return StrokeFixedSize + (Scaled(R.Head) ? 4 : 0) + 8 * R.Points.size();
  }
  size_t operator()(const TJournalMarker&) const { return MarkerSize; }
  size_t operator()(const TJournalSelect& R) const { return SelectFixedSize + 4 * R.Ids.size(); }
  size_t operator()(const TJournalEdit&) const { return EditSize; }
  size_t operator()(const TJournalUndo&) const { return HistoryOnlySize; }
  size_t operator()(const TJournalRedo&) const { return HistoryOnlySize; }
  size_t operator()(const TJournalPicture& R) const { return PictureFixedSize + R.FileName.size(); }
};

// The variant's alternatives in the order of TJournalType's values.
TJournalType TypeOf(const TJournalRecord& ARecord) {
  // Index 0 becomes type 1, so no record is written with type 0. Reordering the variant or the
  // enum alone would file records under the wrong type.
  return static_cast<TJournalType>(ARecord.index() + 1);
}

// ---- Reading ----

// Reads fields from a payload of known length; any read past its end, and any value out of
// its range, marks the payload bad.
class TReader {
 public:
  explicit TReader(std::span<const uint8_t> AData) : FData(AData) {}
  bool Ok() const { return FOk; }
  bool AtEnd() const { return FPos == FData.size(); }
  size_t Left() const { return FData.size() - FPos; }
  void Fail() { FOk = false; }

  // A failed read gives 0 and leaves the position alone, so callers can read a whole record and
  // ask Ok once at the end.
  uint8_t U8() {
    if (!Need(1)) return 0;
    return FData[FPos++];
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(FData[FPos + i]) << (8 * i);
    FPos += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  TRectF Rect() {
    TRectF r;
    r.Left = F32();
    r.Top = F32();
    r.Right = F32();
    r.Bottom = F32();
    return r;
  }
  TAr3x3 Trans() {
    TAr3x3 t;
    for (float& v : t.m) v = F32();
    return t;
  }
  // The limit matters beyond this file: replay uses the number as an index into the array of
  // histories without checking it again.
  uint8_t History() {
    const uint8_t h = U8();
    if (h >= JournalHistoryCount) Fail();
    return h;
  }
  // Checks only that the kind exists. Whether it suits a marker or a selection is decided when the
  // record is applied.
  TYnkType Kind() {
    const uint8_t k = U8();
    if (k >= YnkTypeCount) Fail();
    return static_cast<TYnkType>(k);
  }
  // A count of items of AItemSize bytes that must fill the rest of the payload exactly.
  uint32_t Count(size_t AItemSize) {
    const uint32_t n = U32();
    // Dividing what is left, rather than multiplying the count, cannot overflow. With 24 bytes
    // left and items of 8, only 3 passes; with 20 left nothing does. The caller can then size a
    // vector by the result, since it is bounded by bytes really present.
    if (!FOk || Left() / AItemSize != n || Left() % AItemSize != 0) Fail();
    return FOk ? n : 0;
  }
  std::span<const uint8_t> Bytes(size_t ACount) {
    if (!Need(ACount)) return {};
    const auto out = FData.subspan(FPos, ACount);
    FPos += ACount;
    return out;
  }

 private:
  // Failure sticks: after one bad read or value every later read fails too. FPos never passes the
  // end, which keeps the subtraction in Left from wrapping.
  bool Need(size_t ACount) {
    if (!FOk || Left() < ACount) {
      FOk = false;
      return false;
    }
    return true;
  }
  std::span<const uint8_t> FData;
  size_t FPos = 0;
  bool FOk = true;
};

// Reads on after a bad field, as the reader then yields zeros, and judges the whole at the end.
// AOut may have been assigned even when the result is false, so it is usable only on true.
bool DecodePayload(TJournalType AType, std::span<const uint8_t> APayload, TJournalRecord& AOut) {
  TReader r(APayload);
  switch (AType) {
    case TJournalType::Stroke: {
      TJournalStroke s;
      s.History = r.History();
      TYnkHead& h = s.Head;
      h.YnkType = r.Kind();
      h.YnkID = r.I32();
      h.YnkColor = r.U32();
      s.Order = r.I32();
      h.YnkWidth = r.F32();
      const uint32_t dash = r.U32();
      const uint32_t cap = r.U32();
      // Read as unsigned, so a negative number turns into a huge one and the upper bound alone
      // rejects both ends.
      if (dash > static_cast<uint32_t>(TStrokeDash::Custom) ||
          cap > static_cast<uint32_t>(TStrokeCap::Round))
        r.Fail();
      h.YnkDash = static_cast<TStrokeDash>(dash);
      h.YnkCap = static_cast<TStrokeCap>(cap);
      h.YnkRect = r.Rect();
      h.Trans = r.Trans();
      const uint8_t flags = r.U8();
      // An unknown bit, such as 8, rejects the record, since it could announce a field this reader
      // would take for the point count.
      if ((flags & ~(FlagDisplay | FlagSelected | FlagScaled)) != 0) r.Fail();
      h.Display = (flags & FlagDisplay) != 0;
      h.Selected = (flags & FlagSelected) != 0;
      if ((flags & FlagScaled) != 0) {
        h.YnkScale = r.F32();
        // A ratio is finite and positive; 1 is written without the flag.
        if (!std::isfinite(h.YnkScale) || h.YnkScale <= 0.0f || h.YnkScale == 1.0f) r.Fail();
      }
      const uint32_t n = r.Count(8);
      s.Points.resize(n);
      for (TPointF& p : s.Points) {
        p.X = r.F32();
        p.Y = r.F32();
      }
      AOut = std::move(s);
      break;
    }
    case TJournalType::Marker: {
      TJournalMarker m;
      m.History = r.History();
      m.Kind = r.Kind();
      m.Id = r.I32();
      AOut = m;
      break;
    }
    case TJournalType::Select: {
      TJournalSelect s;
      s.History = r.History();
      s.Kind = r.Kind();
      const uint32_t n = r.Count(4);
      s.Ids.resize(n);
      for (int32_t& id : s.Ids) id = r.I32();
      AOut = std::move(s);
      break;
    }
    case TJournalType::Edit: {
      TJournalEdit e;
      e.History = r.History();
      e.Trans = r.Trans();
      AOut = e;
      break;
    }
    case TJournalType::Undo:
      AOut = TJournalUndo{r.History()};
      break;
    case TJournalType::Redo:
      AOut = TJournalRedo{r.History()};
      break;
    case TJournalType::Picture: {
      TJournalPicture p;
      const uint32_t n = r.U32();
      if (n > JournalMaxNameBytes) r.Fail();
      // After a failure zero bytes are asked for, so an oversized length never reaches the copy.
      const auto bytes = r.Bytes(r.Ok() ? n : 0);
      p.FileName.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      AOut = std::move(p);
      break;
    }
    default:
      return false;
  }
  // Leftover bytes are as wrong as missing ones: they mean the payload has another layout than the
  // one just read.
  return r.Ok() && r.AtEnd();
}

bool AllZero(std::span<const uint8_t> ABytes) {
  return std::all_of(ABytes.begin(), ABytes.end(), [](uint8_t b) { return b == 0; });
}

uint32_t LoadU32(const uint8_t* AAt) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(AAt[i]) << (8 * i);
  return v;
}

// A whole frame at the start of AData: both checks hold and it fits. Its size, or 0.
size_t WholeFrameAt(std::span<const uint8_t> AData) {
  if (AData.size() < JournalFrameSize) return 0;
  // The length is used only once its own checksum holds; otherwise random bytes could send the
  // second check across megabytes.
  if (Crc(AData.first(5)) != LoadU32(AData.data() + 5)) return 0;
  const uint32_t length = LoadU32(AData.data());
  // The first test guarantees at least JournalFrameSize bytes, so this subtraction cannot wrap.
  if (length > JournalMaxPayload || AData.size() - JournalFrameSize < length) return 0;
  const size_t frame = JournalFrameSize + length;
  return Crc(AData.first(frame - 4)) == LoadU32(AData.data() + frame - 4) ? frame : 0;
}

// How many whole frames follow from AFrom on, found byte by byte where the framing is lost.
// Only counted: what comes after damage may depend on what the damage took.
size_t WholeFramesFrom(std::span<const uint8_t> AData, size_t AFrom) {
  size_t count = 0;
  for (size_t pos = AFrom; pos + JournalFrameSize <= AData.size();) {
    const size_t frame = WholeFrameAt(AData.subspan(pos));
    if (frame == 0) {
      ++pos;
      continue;
    }
    ++count;
    // Jumps over the whole frame, so bytes inside its payload that happen to look like a frame are
    // not counted.
    pos += frame;
  }
  return count;
}

}  // namespace

std::vector<uint8_t> JournalHeader() {
  std::vector<uint8_t> out(Magic.begin(), Magic.end());
  TWriter w(out);
  w.U32(JournalVersion);
  // The checksum is computed before its own bytes are appended, so it covers the 12 bytes of magic
  // and version.
  w.U32(Crc(out));
  return out;
}

size_t JournalEncodedSize(const TJournalRecord& ARecord) {
  return JournalFrameSize + std::visit(TPayloadSize{}, ARecord);
}

void JournalEncode(const TJournalRecord& ARecord, std::vector<uint8_t>& AOut) {
  // AOut may already hold earlier records; both checksums run from this offset, not from the front
  // of the buffer.
  const size_t start = AOut.size();
  AOut.reserve(start + JournalEncodedSize(ARecord));
  TWriter w(AOut);
  w.U32(static_cast<uint32_t>(std::visit(TPayloadSize{}, ARecord)));
  w.U8(static_cast<uint8_t>(TypeOf(ARecord)));
  w.U32(Crc({AOut.data() + start, 5}));
  std::visit(TPayloadWriter{w}, ARecord);
  w.U32(Crc({AOut.data() + start, AOut.size() - start}));
}

// Records holds the frames decoded so far in file order, and GoodSize the offset just after the
// last of them. Damage clears Readable but leaves both filled in, so the caller can still use what
// came before.
TJournalRead JournalRead(std::span<const uint8_t> AData) {
  TJournalRead out;
  const auto unreadable = [&out](std::string AWhy) {
    out.Readable = false;
    out.Error = std::move(AWhy);
    return std::move(out);
  };
  // A record in the middle that cannot be used: what came before it is kept.
  const auto damaged = [&out, AData](size_t AAt, std::string AWhy) {
    out.Damaged = true;
    out.DamagedAt = AAt;
    // Starts one byte on, so the failed record itself is not counted again, even when its
    // checksums hold and only its content was refused.
    out.RecordsAfter = WholeFramesFrom(AData, AAt + 1);
    out.Readable = false;
    out.Error = std::move(AWhy);
    return std::move(out);
  };

  // The header.
  const std::vector<uint8_t> header = JournalHeader();
  if (AData.size() < JournalHeaderSize) {
    // A header cut short while the file was made: nothing was recorded yet.
    if (!std::equal(AData.begin(), AData.end(), header.begin()))
      return unreadable("it is not a drawing journal");
    out.TornTail = !AData.empty();
    return out;
  }
  if (!std::equal(Magic.begin(), Magic.end(), AData.begin()))
    return unreadable("it is not a drawing journal");
  // Checked before the version, so a flipped bit in the version field is reported as damage and
  // not as a foreign format.
  if (Crc(AData.first(12)) != LoadU32(AData.data() + 12))
    return unreadable("its header is damaged");
  if (const uint32_t version = LoadU32(AData.data() + 8); version != JournalVersion)
    return unreadable("it has format version " + std::to_string(version) +
                      ", this program reads version " + std::to_string(JournalVersion));

  // The records.
  size_t pos = JournalHeaderSize;
  out.GoodSize = pos;
  while (pos < AData.size()) {
    const auto rest = AData.subspan(pos);
    const auto where = [pos] { return " at byte " + std::to_string(pos); };
    if (rest.size() < JournalFrameHeadSize) {
      out.TornTail = true;
      break;
    }
    const uint32_t length = LoadU32(rest.data());
    const auto type = static_cast<TJournalType>(rest[4]);
    // Zeros fail here as well, since the CRC-32 of five zero bytes is not zero; they are then told
    // apart from real damage.
    if (Crc(rest.first(5)) != LoadU32(rest.data() + 5)) {
      // A power cut can leave the file longer than what reached the disk, filled with zeros.
      if (AllZero(rest)) {
        out.TornTail = true;
        break;
      }
      return damaged(pos, "the record" + where() + " is damaged");
    }
    if (length > JournalMaxPayload) return damaged(pos, "the record" + where() + " is too long");
    const size_t frame = JournalFrameSize + length;
    // The head's checksum held, so the length is reliable and a frame running past the end means
    // an unfinished write, not a corrupted length.
    if (rest.size() < frame) {
      out.TornTail = true;
      break;
    }
    if (Crc(rest.first(frame - 4)) != LoadU32(rest.data() + frame - 4)) {
      // A bad frame that ends exactly at the end of the file counts as the last write, only partly
      // stored. With more bytes behind it, it is damage.
      if (rest.size() == frame) {
        out.TornTail = true;
        break;
      }
      return damaged(pos, "the record" + where() + " is damaged");
    }
    TJournalRecord record;
    if (!DecodePayload(type, rest.subspan(JournalFrameHeadSize, length), record))
      return damaged(pos,
                     "the record" + where() + " has a type or content this version does not know");
    out.Records.push_back(std::move(record));
    pos += frame;
    // Moves only after the record was decoded and kept, so cutting the file here drops nothing
    // that was returned.
    out.GoodSize = pos;
  }
  return out;
}
