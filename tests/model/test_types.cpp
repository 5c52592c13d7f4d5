#include <gtest/gtest.h>

#include <algorithm>

#include "model/YnkTypes.h"

TEST(KindGroups, MembersByOrdinal) {
  struct Case {
    const char* name;
    TYnkKindSet set;
    std::vector<int> members;
  };
  auto range = [](int a, int b, std::vector<int> v = {}) {
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
  };
  const std::vector<Case> cases = {
      {"DrawKinds", DrawKinds, range(30, 35, range(22, 27, range(3, 15)))},
      {"PenKinds", PenKinds, range(22, 27, range(3, 9))},
      {"MarkerKinds", MarkerKinds, range(30, 35, range(10, 16))},
      {"StockKinds", StockKinds, range(30, 34, range(22, 26, range(10, 15, range(3, 8))))},
      {"RainbowKinds", RainbowKinds, {4, 11}},
      {"FlatCapKinds", FlatCapKinds, range(30, 36, {10, 11})},
      {"SArKinds", SArKinds, {5, 12, 23, 31}},
      {"BArKinds", BArKinds, {6, 13, 24, 32}},
      {"PointerKinds", PointerKinds, {63, 64}},
      {"PlainKinds", PlainKinds, {3, 10}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < YnkTypeCount; ++k) {
      const bool expected = std::find(c.members.begin(), c.members.end(), k) != c.members.end();
      EXPECT_EQ(c.set.Contains(static_cast<TYnkType>(k)), expected) << c.name << " kind " << k;
    }
  }
}
