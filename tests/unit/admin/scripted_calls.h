// Scripted answers and a notice recorder for the catalogue controllers'
// tests.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "tests/unit/admin/recorded_notices.h"

namespace app::test_calls {

template <typename T>
Task<T> give(T value) {
  co_return value;
}
template <typename T>
Task<T> refuse() {
  throw std::runtime_error("refused");
  co_return T{};
}

// The notices, and the calls a scripted operation writes down.
struct Recorder : ::test::RecordedNotices {
  std::vector<std::string> calls;
};

}  // namespace app::test_calls
