// A counter that announces every raise: the frame rebuilds its account
// button on the user's version and its menus on the workspace session's.
#pragma once

#include <sigc++/sigc++.h>

#include <cstdint>

namespace app {

class VersionNotifier {
 public:
  std::uint64_t value() const noexcept { return value_; }
  void raise() {
    ++value_;
    changed_.emit();
  }
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  std::uint64_t value_ = 0;
  sigc::signal<void()> changed_;
};

}  // namespace app
