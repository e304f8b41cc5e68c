/*
 * Holds one field's text and caret and tells the listeners when either changes. The constructor
 * and set_text build a value that goes through set_value, where the caret is limited, an equal
 * value is dropped and notify is called.
 */
#include "app/helpers/utils/validators/text_controller.h"

#include <algorithm>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

TextController::TextController(std::string text) {
  set_text(std::move(text));
}

void TextController::set_value(TextEditValue value) {
  value.caret = std::clamp(value.caret, 0, text::length(value.text));
  // Compared after the clamp: for "abc" a caret of 9 becomes 3, and if 3 is already stored nobody
  // is called.
  if (value == value_) return;
  value_ = std::move(value);
  notify();
}

void TextController::set_text(std::string text) {
  const int caret = text::length(text);
  set_value({std::move(text), caret});
}

TextController::ListenerId TextController::add_listener(std::function<void()> listener) {
  const ListenerId id = next_id_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void TextController::remove_listener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TextController::notify() {
  // A listener may add or remove listeners (itself included) while we call
  // them; the ones removed meanwhile are skipped.
  std::vector<ListenerId> ids;
  ids.reserve(listeners_.size());
  for (const auto& entry : listeners_) ids.push_back(entry.first);
  for (const ListenerId id : ids) {
    const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                 [id](const auto& entry) { return entry.first == id; });
    if (it == listeners_.end()) continue;
    // Called through a copy, since a listener that changes listeners_ could otherwise move or
    // destroy the function while it runs.
    const std::function<void()> listener = it->second;
    if (listener) listener();
  }
}

}  // namespace app
