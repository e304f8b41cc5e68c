#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/helpers/utils/validators/input_formatters.h"

namespace app {

// The text of one input field, owned by the form's controller; the text
// field widget shows it and writes the user's edits back. Listeners hear
// every change, whoever made it.
class TextController {
 public:
  using ListenerId = std::uint64_t;

  explicit TextController(std::string text = {});

  const TextEditValue& value() const { return value_; }
  const std::string& text() const { return value_.text; }

  // The caret is kept inside the text.
  void set_value(TextEditValue value);
  // Replaces the text and puts the caret at its end.
  void set_text(std::string text);

  ListenerId add_listener(std::function<void()> listener);
  void remove_listener(ListenerId id);

 private:
  void notify();

  TextEditValue value_;
  std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace app
