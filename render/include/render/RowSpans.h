// TRowSpans: a region as a few runs of pixels a row, the union of the rectangles added. A
// stroke is far closer to the union of its segments' rectangles than to its bounding rectangle,
// so what it changed can be composed again at the cost of its ink. A row keeps up to kRuns
// runs; another one joins the two nearest, so the region may grow but never lose a pixel.
#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class TRowSpans {
 public:
  // One run, Left to Right inclusive.
  struct TRun {
    int Left;
    int Right;
    size_t Width() const { return static_cast<size_t>(Right - Left) + 1; }
  };
  // Enough for a row across a wave of two periods; runs nearer than kGap are joined, as
  // composing the gap costs less than another run.
  static constexpr size_t kRuns = 4;
  static constexpr int kGap = 16;

  TRowSpans() = default;
  explicit TRowSpans(const QRect& ARect) { Add(ARect); }

  // Each row of ARect takes in its columns; an empty rectangle adds nothing. Every row between
  // the top and the bottom added is stored (and as many again above): add rectangles clipped
  // to an image.
  void Add(const QRect& ARect);
  void Add(const TRowSpans& ASpans);
  // The spans inside ARect.
  TRowSpans Clipped(const QRect& ARect) const;
  bool IsEmpty() const { return FBounds.isEmpty(); }
  // The smallest rectangle holding every run.
  QRect Bounds() const { return FBounds; }
  // The runs of row y, left to right (none outside Bounds).
  std::span<const TRun> Runs(int y) const;
  bool Contains(int x, int y) const;
  // The number of pixels the runs hold.
  int64_t Area() const;
  // The area over the rows of Bounds: how wide a rectangle of as much work would be.
  int MeanWidth() const;

 private:
  struct TRow {
    std::array<TRun, kRuns> Runs{};
    size_t Count = 0;
    void Add(TRun ARun);
  };
  // The rows from FTop down.
  std::vector<TRow> FRows;
  int FTop = 0;
  QRect FBounds;
};
