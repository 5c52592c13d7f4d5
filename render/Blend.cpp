/*
 * Splits a range of rows into bands, runs them on the global thread pool and the calling thread,
 * and returns once every band is done.
 */
#include "render/Blend.h"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>

namespace blend {

void ForRows(int ATop, int ABottom, int AWidth, const std::function<void(int, int)>& ARows) {
  const int rows = ABottom - ATop + 1;
  if (rows <= 0 || AWidth <= 0) return;
  // A band of fewer than 32 rows or 64K pixels costs more to hand over than to compose.
  constexpr int kMinRows = 32;
  constexpr qint64 kMinPixels = 65536;
  QThreadPool* pool = QThreadPool::globalInstance();
  const qint64 pixels = static_cast<qint64>(rows) * AWidth;
  const int bands = static_cast<int>(std::min<qint64>(
      {pool->maxThreadCount(), rows / kMinRows, std::max<qint64>(pixels / kMinPixels, 1)}));
  // A pool thread takes all the rows itself: if it waited here for bands still queued, the pool's
  // threads could all end up waiting.
  if (bands <= 1 || pool->contains(QThread::currentThread())) {
    ARows(ATop, ABottom);
    return;
  }
  // Each band ends just before the next one's first row: 100 rows in 3 bands start at offsets 0,
  // 33 and 66.
  const auto first = [&](int k) { return ATop + static_cast<int>(qint64{rows} * k / bands); };
  QSemaphore done;
  int handed = 0;
  for (int k = 1; k < bands; ++k) {
    const int from = first(k);
    const int to = first(k + 1) - 1;
    if (pool->tryStart([&ARows, &done, from, to] {
          ARows(from, to);
          done.release();
        }))
      ++handed;
    else
      ARows(from, to);
  }
  ARows(ATop, first(1) - 1);
  done.acquire(handed);
}

}  // namespace blend
