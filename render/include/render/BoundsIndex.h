// Rectangles numbered in the order they were added, found by a rectangle they meet at a cost
// that grows with the rectangles near it rather than with all of them: beside every rectangle
// the index keeps the bounds of each block of kBlock and of each group of kBlock * kBlock.
// A stroke in progress keeps its segments or dash pieces here, so that a frame finds what it
// must draw again without looking at the whole stroke.
#pragma once

#include <cstddef>
#include <vector>

#include "model/YnkTypes.h"

class TBoundsIndex {
 public:
  static constexpr size_t kBlock = 32;

  void Clear();
  size_t Size() const { return FRects.size(); }
  const TRectF& At(size_t AIndex) const { return FRects[AIndex]; }
  void Add(const TRectF& ARect);
  // Replaces the last rectangle (there must be one). The blocks' bounds keep holding the old
  // one as well: a rectangle that only grows, as a dash still being drawn does, costs nothing.
  void ReplaceLast(const TRectF& ARect);
  // Appends to AFound, in ascending order, the numbers of the rectangles that intersect ARect
  // (as TRectF::Intersects: touching edges count).
  void Find(const TRectF& ARect, std::vector<size_t>& AFound) const;

 private:
  void Grow(const TRectF& ARect);

  std::vector<TRectF> FRects;
  std::vector<TRectF> FBlocks;
  std::vector<TRectF> FGroups;
};
