#include "render/RowSpans.h"

#include <algorithm>

namespace {

TRowSpans::TRun Joined(TRowSpans::TRun A, TRowSpans::TRun B) {
  return TRowSpans::TRun{std::min(A.Left, B.Left), std::max(A.Right, B.Right)};
}

}  // namespace

void TRowSpans::TRow::Add(TRun ARun) {
  // Mostly a row holds none yet, or the one run the stroke's previous segment left.
  if (Count == 0) {
    Runs[0] = ARun;
    Count = 1;
    return;
  }
  // The runs stay sorted and more than kGap apart. Skip those wholly left of the new one, then
  // take in those it comes near.
  size_t i = 0;
  while (i < Count && Runs[i].Right + kGap < ARun.Left) ++i;
  size_t j = i;
  TRun merged = ARun;
  for (; j < Count && Runs[j].Left <= merged.Right + kGap; ++j) merged = Joined(Runs[j], merged);
  if (j > i) {
    Runs[i] = merged;
    std::copy(Runs.begin() + static_cast<ptrdiff_t>(j),
              Runs.begin() + static_cast<ptrdiff_t>(Count),
              Runs.begin() + static_cast<ptrdiff_t>(i) + 1);
    Count -= j - i - 1;
    return;
  }
  std::array<TRun, kRuns + 1> all{};
  std::copy(Runs.begin(), Runs.begin() + static_cast<ptrdiff_t>(i), all.begin());
  all[i] = merged;
  std::copy(Runs.begin() + static_cast<ptrdiff_t>(i), Runs.begin() + static_cast<ptrdiff_t>(Count),
            all.begin() + static_cast<ptrdiff_t>(i) + 1);
  size_t n = Count + 1;
  if (n > kRuns) {
    // One run too many: the two with the narrowest gap become one.
    size_t best = 0;
    for (size_t k = 1; k + 1 < n; ++k)
      if (all[k + 1].Left - all[k].Right < all[best + 1].Left - all[best].Right) best = k;
    all[best].Right = all[best + 1].Right;
    std::copy(all.begin() + static_cast<ptrdiff_t>(best) + 2,
              all.begin() + static_cast<ptrdiff_t>(n),
              all.begin() + static_cast<ptrdiff_t>(best) + 1);
    --n;
  }
  std::copy(all.begin(), all.begin() + static_cast<ptrdiff_t>(n), Runs.begin());
  Count = n;
}

void TRowSpans::Add(const QRect& ARect) {
  if (ARect.isEmpty()) return;
  if (FRows.empty()) FTop = ARect.top();
  const int bottom = FTop + static_cast<int>(FRows.size()) - 1;
  if (ARect.top() < FTop) {
    // Rows above come with as many again spare, so that a stroke going up shifts the rows
    // only now and then; spare rows hold no runs and lie outside the bounds.
    const auto more = std::max(static_cast<size_t>(FTop - ARect.top()), FRows.size());
    FRows.insert(FRows.begin(), more, TRow{});
    FTop -= static_cast<int>(more);
  }
  if (ARect.bottom() > bottom) FRows.resize(static_cast<size_t>(ARect.bottom() - FTop) + 1);
  const TRun run{ARect.left(), ARect.right()};
  for (int y = ARect.top(); y <= ARect.bottom(); ++y) FRows[static_cast<size_t>(y - FTop)].Add(run);
  FBounds |= ARect;
}

void TRowSpans::Add(const TRowSpans& ASpans) {
  for (int y = ASpans.FBounds.top(); y <= ASpans.FBounds.bottom(); ++y) {
    for (const TRun& run : ASpans.Runs(y)) Add(QRect(QPoint(run.Left, y), QPoint(run.Right, y)));
  }
}

TRowSpans TRowSpans::Clipped(const QRect& ARect) const {
  if (ARect.contains(FBounds) || FBounds.isEmpty()) return *this;
  TRowSpans clipped;
  const QRect inside = FBounds & ARect;
  if (inside.isEmpty()) return clipped;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (const TRun& run : Runs(y)) {
      clipped.Add(QRect(QPoint(std::max(run.Left, inside.left()), y),
                        QPoint(std::min(run.Right, inside.right()), y)));
    }
  }
  return clipped;
}

std::span<const TRowSpans::TRun> TRowSpans::Runs(int y) const {
  if (FBounds.isEmpty() || y < FBounds.top() || y > FBounds.bottom()) return {};
  const TRow& row = FRows[static_cast<size_t>(y - FTop)];
  return std::span(row.Runs).first(row.Count);
}

bool TRowSpans::Contains(int x, int y) const {
  const auto runs = Runs(y);
  return std::any_of(runs.begin(), runs.end(),
                     [&](const TRun& run) { return x >= run.Left && x <= run.Right; });
}

int64_t TRowSpans::Area() const {
  int64_t area = 0;
  for (const TRow& row : FRows) {
    for (size_t i = 0; i < row.Count; ++i) area += static_cast<int64_t>(row.Runs[i].Width());
  }
  return area;
}

int TRowSpans::MeanWidth() const {
  if (FBounds.isEmpty()) return 0;
  return static_cast<int>(Area() / FBounds.height());
}
