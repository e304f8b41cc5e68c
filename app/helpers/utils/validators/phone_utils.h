#pragma once

#include <string>
#include <string_view>

#include "app/helpers/utils/validators/input_formatters.h"

namespace app {

// Phone numbers are stored as 11 digits beginning with "8" and shown in the
// mask 8 (XXX) XXX-XX-XX, filled from the left.
class PhoneUtils {
 public:
  // 10 or 11 digits whose stored form is 11 digits beginning with "8".
  static bool is_valid(std::string_view text);

  // The digits; 10 digits get a leading "8", 11 digits beginning with "7"
  // have it replaced by "8"; anything else stays the bare digits.
  static std::string normalize_to_storage(std::string_view text);

  // The mask filled as far as the digits reach; partial numbers show
  // partially. The first digit always shows as "8"; digits past the eleventh
  // are not shown.
  static std::string to_display_format(std::string_view text);
};

// Keeps a phone field in the mask while the user types, deletes or pastes:
// every edit reformats the digits and puts the caret at the end (deleting a
// bracket or a dash only reformats the same digits).
class PhoneInputFormatter : public InputFormatter {
 public:
  TextEditValue format_edit_update(const TextEditValue& old_value,
                                   const TextEditValue& new_value) const override;
};

}  // namespace app
