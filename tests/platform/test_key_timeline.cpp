// The recent key transitions KeyPressedAt answers from, without a server: the state at a
// server time, across the wrap of the server's 32-bit clock, and what is forgotten when.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/Keys.h"

namespace {

constexpr uint8_t kCode = 39;
constexpr uint8_t kOther = 40;

// A tap of kCode from AStart + 100 to AStart + 200 (server times) and one of kOther inside it,
// all added at local time 0; the key is up now.
TKeyTimeline Tap(uint32_t AStart) {
  TKeyTimeline t;
  t.Add(kCode, true, AStart + 100, 0);
  t.Add(kOther, true, AStart + 120, 0);
  t.Add(kOther, false, AStart + 130, 0);
  t.Add(kCode, false, AStart + 200, 0);
  return t;
}

TEST(KeyTimeline, StateAtAServerTimeAlsoAcrossTheClocksWrap) {
  struct Case {
    uint32_t offset;  // after the start
    bool down;
  };
  const std::vector<Case> cases = {{0, false},  {99, false},  {100, true},  {125, true},
                                   {199, true}, {200, false}, {5000, false}};
  // The second start puts the tap across the wrap: the press at 2^32 - 4, the release at 96.
  for (const uint32_t start : {1000U, 0xFFFFFFFCU - 100U}) {
    SCOPED_TRACE(start);
    TKeyTimeline t = Tap(start);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      EXPECT_EQ(t.DownAt(kCode, false, start + c.offset, 0), std::optional<bool>(c.down));
    }
    // The other key's tap says nothing about this one's.
    EXPECT_EQ(t.DownAt(kOther, false, start + 110, 0), std::optional<bool>(false));
    EXPECT_EQ(t.DownAt(kOther, false, start + 125, 0), std::optional<bool>(true));
  }
}

TEST(KeyTimeline, ForgetsAfterKeepMsAndBeyondItsCapacity) {
  constexpr int64_t keep = TKeyTimeline::KeepMs;
  {
    TKeyTimeline t = Tap(1000);
    EXPECT_EQ(t.DownAt(kCode, false, 1150, keep), std::optional<bool>(true));
    // All forgotten: the state now held all along the time kept.
    EXPECT_EQ(t.DownAt(kCode, false, 1150, keep + 1), std::optional<bool>(false));
  }
  {
    // A tap forgotten and a later press kept: nothing before the tap's end is answered any more.
    TKeyTimeline t;
    t.Add(kCode, true, 1000, 0);
    t.Add(kCode, false, 1100, 0);
    t.Add(kCode, true, 2000, keep);
    EXPECT_EQ(t.DownAt(kCode, true, 1050, keep + 1), std::nullopt);
    EXPECT_EQ(t.DownAt(kCode, true, 1100, keep + 1), std::optional<bool>(false));
    EXPECT_EQ(t.DownAt(kCode, true, 2000, keep + 1), std::optional<bool>(true));
  }
  {
    // One tap more than is kept: the first press goes, and with it the times before it.
    TKeyTimeline t;
    for (uint32_t i = 0; i <= TKeyTimeline::Capacity / 2; ++i) {
      t.Add(kCode, true, 1000 + 10 * i, 0);
      t.Add(kCode, false, 1005 + 10 * i, 0);
    }
    EXPECT_EQ(t.DownAt(kCode, false, 999, 0), std::nullopt);
    EXPECT_EQ(t.DownAt(kCode, false, 1000, 0), std::nullopt);  // the release after it is gone too
    EXPECT_EQ(t.DownAt(kCode, false, 1012, 0), std::optional<bool>(true));
    EXPECT_EQ(t.DownAt(kCode, false, 1016, 0), std::optional<bool>(false));
  }
}

}  // namespace
