// The drawing journal's file format: the records and their bytes (docs/journal-format.md).
//
// A journal is a 16-byte file header followed by records. Every record is framed as
//   u32 payload length | u8 type | u32 CRC-32 of the five bytes before it |
//   payload | u32 CRC-32 of everything from the length to the payload's end
// little-endian, CRC-32 as zlib computes it. The records are the changes of the three
// histories in the order they were made; replayed through TYnkManager they rebuild its undo
// and redo lists exactly (JournalHistories.h).
//
// JournalRead takes arbitrary bytes: it never reads outside them, allocates at most in
// proportion to them and reports what it could not use instead of throwing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "model/YnkTypes.h"

inline constexpr uint32_t JournalVersion = 1;
inline constexpr size_t JournalHeaderSize = 16;
// Length, type and header check before a payload; the record check after it.
inline constexpr size_t JournalFrameHeadSize = 9;
inline constexpr size_t JournalFrameSize = JournalFrameHeadSize + 4;
// No record is longer: the reader refuses larger ones before it allocates anything.
inline constexpr uint32_t JournalMaxPayload = 64u << 20;
// A picture file name is at most this many bytes.
inline constexpr uint32_t JournalMaxNameBytes = 64u << 10;

// The three histories: 0 desktop, 1 whiteboard, 2 picture.
inline constexpr int JournalHistoryCount = 3;
inline constexpr uint8_t JournalPictureHistory = 2;

enum class TJournalType : uint8_t {
  Stroke = 1,   // a stroke entry, head and points as the history keeps them
  Marker = 2,   // Add(kind): erase-all or deselection
  Select = 3,   // AddSelect(kind, ids)
  Edit = 4,     // AddEdit(transform)
  Undo = 5,     // Undo of one history
  Redo = 6,     // Redo of one history
  Picture = 7,  // a picture was opened: a new, empty picture history with its file name
};

struct TJournalStroke {
  uint8_t History = 0;
  TYnkHead Head;      // every field, as recorded
  int32_t Order = 0;  // the badge number of an order stroke (YnkOrder), else 0
  TPolygon Points;
};
struct TJournalMarker {
  uint8_t History = 0;
  TYnkType Kind = YnkNone;
  int32_t Id = 0;
};
struct TJournalSelect {
  uint8_t History = 0;
  TYnkType Kind = YnkSelect;
  TYnkIdList Ids;
};
struct TJournalEdit {
  uint8_t History = 0;
  TAr3x3 Trans;
};
struct TJournalUndo {
  uint8_t History = 0;
};
struct TJournalRedo {
  uint8_t History = 0;
};
struct TJournalPicture {
  std::string FileName;  // the file name's bytes as the file system has them
};

using TJournalRecord = std::variant<TJournalStroke, TJournalMarker, TJournalSelect, TJournalEdit,
                                    TJournalUndo, TJournalRedo, TJournalPicture>;

// The file header of this version.
std::vector<uint8_t> JournalHeader();
// Appends the framed record to AOut.
void JournalEncode(const TJournalRecord& ARecord, std::vector<uint8_t>& AOut);
// The bytes JournalEncode appends for ARecord.
size_t JournalEncodedSize(const TJournalRecord& ARecord);

struct TJournalRead {
  // False: the bytes are not a journal this program can read to its end (Error says why).
  bool Readable = true;
  std::string Error;
  // Whole, valid records in order; when the journal is damaged, those before the damage.
  std::vector<TJournalRecord> Records;
  // Bytes of the header and the whole records; the rest, if any, was a torn last record
  // (TornTail) or damage. An empty input, or a header cut short, gives 0.
  size_t GoodSize = 0;
  bool TornTail = false;
  // A whole header and a damaged record after it (Readable is false): Records may be used,
  // the rest may not. DamagedAt is the damaged record's offset (GoodSize), RecordsAfter how
  // many whole records the bytes after it still hold.
  bool Damaged = false;
  size_t DamagedAt = 0;
  size_t RecordsAfter = 0;
};

// Reads a journal. The last record may be torn (cut short by a crash, or failing its check
// while it ends the data): it is left out and TornTail set. A fault in the file header (not a
// journal, damaged, another version) makes the journal unreadable with no records. Any other
// fault (a record that fails its check with more data after it, a record type or field value
// this version does not know) makes it unreadable past that record: Damaged, with the records
// before it.
TJournalRead JournalRead(std::span<const uint8_t> AData);
