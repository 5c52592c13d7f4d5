// Waiting on a condition in a test, never on a fixed time alone.
#pragma once

#include <functional>

namespace ynktest {

// Runs the event loop for a few milliseconds, then checks ACondition, and again, until it
// holds (true) or ATimeoutMs have passed (false). The loop runs before the first check: what
// the test has just asked of Qt (a show, a request to the X server) is under way before the
// condition is judged. A real event loop runs, not just processEvents(): Qt flushes its X
// requests only when the loop is about to block. The default limit is generous: a wait ends as
// soon as its condition holds, and the machine may be loaded.
bool WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs = 10000);

}  // namespace ynktest
