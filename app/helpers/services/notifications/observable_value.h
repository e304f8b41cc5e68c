// A value with listeners: they hear a change only when the value set differs
// from the held one.
#pragma once

#include <sigc++/sigc++.h>

namespace app {

template <typename T>
class ObservableValue {
 public:
  explicit ObservableValue(T initial = T{}) : value_(std::move(initial)) {}

  const T& value() const noexcept { return value_; }
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    changed_.emit();
  }
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  T value_;
  sigc::signal<void()> changed_;
};

}  // namespace app
