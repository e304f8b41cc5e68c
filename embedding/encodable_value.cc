/*
 * Orders and compares channel values by kind first and by content second, which lets a map use
 * them as keys. The kind is the position in the variant, so integer 5 (position 2) sorts before
 * double 1.5 (position 3), and integer 1 never equals double 1.0.
 */
#include "embedding/encodable_value.h"

namespace quenlo::embedding {

bool EncodableValue::operator<(const EncodableValue& other) const {
  if (value_.index() != other.value_.index()) return value_.index() < other.value_.index();
  return std::visit(
      [&](const auto& a) -> bool {
        using T = std::decay_t<decltype(a)>;
        const auto& b = std::get<T>(other.value_);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return false;
        } else {
          return a < b;
        }
      },
      value_);
}

bool EncodableValue::operator==(const EncodableValue& other) const {
  if (value_.index() != other.value_.index()) return false;
  return !(*this < other) && !(other < *this);
}

const EncodableValue* find_key(const EncodableMap& map, const std::string& key) {
  auto it = map.find(EncodableValue(key));
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace quenlo::embedding
