// XWayland keeps the step of a motion that took the pointer onto another of its surfaces and
// adds it once more at the next button (seen with wlroots, which sends no motion where the
// pointer entered): the press lands that step away from where the pointer is, and the pointer
// stays there until it moves. A press or release comes where the last motion or enter put the
// pointer. Each connection that reads buttons keeps its own: events of one connection may be
// read before those of another that came first.
#pragma once

#include <cstdint>

class TButtonPlace {
 public:
  // Root positions in 16.16 fixed point, as XI2 has them.
  static constexpr int32_t kOne = 1 << 16;

  // A motion or an enter.
  void Seen(int32_t AX, int32_t AY) { FLast = {true, AX, AY}; }
  // A button at the root position AX, AY: true, with where the pointer was last seen, when
  // the button lies elsewhere (in another whole pixel).
  bool Elsewhere(int32_t AX, int32_t AY, int32_t& AToX, int32_t& AToY) const {
    if (!FLast.Known || (AX / kOne == FLast.X / kOne && AY / kOne == FLast.Y / kOne)) return false;
    AToX = FLast.X;
    AToY = FLast.Y;
    return true;
  }

 private:
  struct TPlace {
    bool Known = false;
    int32_t X = 0;
    int32_t Y = 0;
  };
  TPlace FLast;
};
