/*
 * Keeps a growing list of rectangles and finds those that meet a given one, passing over whole
 * runs whose bounds miss it. Above the list stand two levels of bounds, one per block and one per
 * group of kBlock blocks. Adding touches only the last of each, and a search goes down from groups
 * to blocks to rectangles.
 */
#include "render/BoundsIndex.h"

#include <algorithm>

namespace {

constexpr size_t kGroup = TBoundsIndex::kBlock * TBoundsIndex::kBlock;

// United, except that a rectangle without area still widens the bounds: the bounds must meet
// whatever any member meets.
TRectF Cover(const TRectF& ABounds, const TRectF& ARect) {
  return TRectF{std::min(ABounds.Left, ARect.Left), std::min(ABounds.Top, ARect.Top),
                std::max(ABounds.Right, ARect.Right), std::max(ABounds.Bottom, ARect.Bottom)};
}

}  // namespace

void TBoundsIndex::Clear() {
  FRects.clear();
  FBlocks.clear();
  FGroups.clear();
}

void TBoundsIndex::Grow(const TRectF& ARect) {
  const size_t i = FRects.size() - 1;
  // True just when the new rectangle opens a block: were kBlock 4, index 4 would give 1 while one
  // block exists.
  if (i / kBlock == FBlocks.size())
    FBlocks.push_back(ARect);
  else
    FBlocks.back() = Cover(FBlocks.back(), ARect);
  if (i / kGroup == FGroups.size())
    FGroups.push_back(ARect);
  else
    FGroups.back() = Cover(FGroups.back(), ARect);
}

void TBoundsIndex::Add(const TRectF& ARect) {
  FRects.push_back(ARect);
  Grow(ARect);
}

void TBoundsIndex::ReplaceLast(const TRectF& ARect) {
  if (FRects.empty()) return;
  FRects.back() = ARect;
  // The bounds only widen and may still cover the replaced rectangle, which costs a search some
  // time but loses no match.
  FBlocks.back() = Cover(FBlocks.back(), ARect);
  FGroups.back() = Cover(FGroups.back(), ARect);
}

void TBoundsIndex::Find(const TRectF& ARect, std::vector<size_t>& AFound) const {
  for (size_t g = 0; g < FGroups.size(); ++g) {
    if (!FGroups[g].Intersects(ARect)) continue;
    const size_t blockEnd = std::min(FBlocks.size(), (g + 1) * kBlock);
    for (size_t b = g * kBlock; b < blockEnd; ++b) {
      if (!FBlocks[b].Intersects(ARect)) continue;
      const size_t end = std::min(FRects.size(), (b + 1) * kBlock);
      for (size_t i = b * kBlock; i < end; ++i)
        if (FRects[i].Intersects(ARect)) AFound.push_back(i);
    }
  }
}
