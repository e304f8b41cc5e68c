// The rules of the promo code form: what the code field keeps while the
// user types, and when the values may be saved. No GTK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/controller/apps/admin/promo_days.h"
#include "app/helpers/utils/validators/input_formatters.h"

namespace app {

// Latin letters A-Z, digits and the Cyrillic block U+0400-U+04FF stay,
// upper-cased; the first 32 are kept and the caret goes to the end.
class PromoCodeFormatter : public InputFormatter {
 public:
  static constexpr int kMaxLength = 32;
  TextEditValue format_edit_update(const TextEditValue& old_value,
                                   const TextEditValue& new_value) const override;
};

struct PromoFormValues {
  std::string code;
  std::string source;
  std::string percent;
  PromoDay from;
  PromoDay until;  // the last valid day

  // The whole number 1..100, or none.
  std::optional<int> discount_percent() const;
  // Code and source given, a percent, and the last day not before the first.
  bool valid() const;
};

}  // namespace app
