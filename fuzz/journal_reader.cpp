// The journal reader against arbitrary bytes. Besides what the sanitizers catch (reads out of
// bounds, leaks, undefined behaviour, allocations out of proportion to the input), it checks
// that what the reader accepts writes back to the same bytes, and that the histories it
// rebuilds survive a compaction: their snapshot, read and replayed, gives the same snapshot.
// A damaged journal keeps exactly the whole records before the damage.
// Each input is read as it is, and once more with its checks made right, so that mutations
// reach the record decoders and the replay instead of stopping at a checksum.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "journal/JournalFormat.h"
#include "journal/JournalHistories.h"

namespace {

std::vector<uint8_t> Snapshot(const TJournalHistories& AH) {
  std::vector<uint8_t> out = JournalHeader();
  JournalSnapshotEach({AH.Mngs[0].get(), AH.Mngs[1].get(), AH.Mngs[2].get()}, AH.PictFileName,
                      [&out](const TJournalRecord& ARecord) { JournalEncode(ARecord, out); });
  return out;
}

void Check(bool ACondition) {
  if (!ACondition) __builtin_trap();
}

void Put(std::vector<uint8_t>& ABytes, size_t AAt, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) ABytes[AAt + i] = static_cast<uint8_t>(AValue >> (8 * i));
}

uint32_t Crc(const std::vector<uint8_t>& ABytes, size_t AAt, size_t ACount) {
  return static_cast<uint32_t>(crc32(0, ABytes.data() + AAt, static_cast<unsigned>(ACount)));
}

// The header's and every whole frame's checks recomputed.
std::vector<uint8_t> ChecksMadeRight(std::span<const uint8_t> AInput) {
  std::vector<uint8_t> out(AInput.begin(), AInput.end());
  if (out.size() < JournalHeaderSize) return out;
  Put(out, 12, Crc(out, 0, 12));
  size_t pos = JournalHeaderSize;
  while (pos + JournalFrameHeadSize <= out.size()) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(out[pos + i]) << (8 * i);
    if (length > JournalMaxPayload || out.size() - pos < JournalFrameSize + length) break;
    Put(out, pos + 5, Crc(out, pos, 5));
    Put(out, pos + JournalFrameHeadSize + length, Crc(out, pos, JournalFrameHeadSize + length));
    pos += JournalFrameSize + length;
  }
  return out;
}

void ReadAndReplay(std::span<const uint8_t> AInput) {
  const TJournalRead read = JournalRead(AInput);
  Check(read.GoodSize <= AInput.size());
  if (!read.Readable && !read.Damaged) {
    Check(read.Records.empty());
    return;
  }

  // Accepted bytes are exactly what the records write; damage keeps what came before it.
  if (read.GoodSize == 0) {
    Check(read.Records.empty());
  } else {
    std::vector<uint8_t> again = JournalHeader();
    for (const TJournalRecord& r : read.Records) JournalEncode(r, again);
    Check(again.size() == read.GoodSize);
    Check(std::memcmp(again.data(), AInput.data(), again.size()) == 0);
  }
  if (read.Damaged) {
    Check(!read.Readable && !read.TornTail && read.GoodSize >= JournalHeaderSize);
    Check(read.DamagedAt == read.GoodSize && read.DamagedAt < AInput.size());
    Check(read.RecordsAfter <= (AInput.size() - read.DamagedAt) / JournalFrameSize);
  } else {
    Check(read.TornTail == (read.GoodSize < AInput.size()));
  }

  // A restore stops at the first record that does not fit, as the program does, and the
  // records of a damaged journal before the damage are salvaged the same way.
  TJournalHistories histories;
  std::string error;
  for (const TJournalRecord& r : read.Records) {
    if (!JournalApply(r, histories, error)) break;
  }

  const std::vector<uint8_t> first = Snapshot(histories);
  const TJournalRead back = JournalRead(first);
  Check(back.Readable && !back.TornTail && back.GoodSize == first.size());
  TJournalHistories rebuilt;
  for (const TJournalRecord& r : back.Records) Check(JournalApply(r, rebuilt, error));
  Check(Snapshot(rebuilt) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::span<const uint8_t> input(AData, ASize);
  ReadAndReplay(input);
  ReadAndReplay(ChecksMadeRight(input));
  return 0;
}
