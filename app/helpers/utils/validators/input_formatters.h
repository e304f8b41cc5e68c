#pragma once

#include <memory>
#include <string>
#include <vector>

namespace app {

// A field's text with its caret, a code-point offset into the text (see
// docs/text-rules.md). A caret outside the text is read as the nearest end.
struct TextEditValue {
  std::string text;
  int caret = 0;

  friend bool operator==(const TextEditValue&, const TextEditValue&) = default;
};

// Rewrites an edit while the user types: given the value before the edit and
// the value the edit produced, answers the value the field shows. Pure, so
// the text field binding can call it on every change.
class InputFormatter {
 public:
  virtual ~InputFormatter() = default;
  virtual TextEditValue format_edit_update(const TextEditValue& old_value,
                                           const TextEditValue& new_value) const = 0;
};

// Keeps the ASCII digits 0-9; the caret stays after the same kept characters.
class DigitsOnlyFormatter : public InputFormatter {
 public:
  TextEditValue format_edit_update(const TextEditValue& old_value,
                                   const TextEditValue& new_value) const override;
};

// A decimal as typed: digits, at most one "." or ",", digits. The text is
// cut after its longest leading part of that shape ("12,5x3" keeps
// "12,5"); no sign. The caret stays where it was, within the kept text.
class DecimalPrefixFormatter : public InputFormatter {
 public:
  TextEditValue format_edit_update(const TextEditValue& old_value,
                                   const TextEditValue& new_value) const override;
};

// At most `max_length` code points. An edit that would grow a field that is
// already full is refused (the old value stays), so typing in the middle of a
// full field does not push characters off its end; a longer paste into a
// shorter field is cut.
class LengthLimitingFormatter : public InputFormatter {
 public:
  explicit LengthLimitingFormatter(int max_length) : max_length_(max_length) {}
  TextEditValue format_edit_update(const TextEditValue& old_value,
                                   const TextEditValue& new_value) const override;

 private:
  int max_length_;
};

// Runs the formatters in order, each on the previous one's result.
TextEditValue apply_formatters(const std::vector<std::shared_ptr<const InputFormatter>>& formatters,
                               const TextEditValue& old_value, TextEditValue new_value);

}  // namespace app
