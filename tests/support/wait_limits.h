// How long a test waits for what comes: an answer, a screen, a dialog, a
// task's end. A wait ends as soon as its event comes, so its limit costs a
// passing test nothing; it holds on a busy two-core machine running the
// sanitized build, several times slower than a quiet one.
#pragma once

#include <chrono>

namespace test {

inline constexpr std::chrono::seconds kComesWithin{60};

}  // namespace test
