#include "support/Wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace ynktest {

bool WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs) {
  // Short enough not to slow a test down, long enough not to spin on a shared core.
  constexpr int PollMs = 5;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    QEventLoop loop;
    QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (ACondition()) return true;
    if (timer.elapsed() > ATimeoutMs) return false;
  }
}

}  // namespace ynktest
