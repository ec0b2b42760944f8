// Waiting for a condition under a generous deadline.
#pragma once
#include <functional>

namespace testsupport {

// Polls done every pollMs until it holds (true) or timeoutMs have passed
// (false).
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000, int pollMs = 1);

}  // namespace testsupport
