// The values that travel over method channels: null, bool, 64-bit integer,
// double, string, byte buffer, list and map (keys are values too).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "embedding/export.h"

namespace quenlo::embedding {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;
using ByteBuffer = std::vector<std::uint8_t>;

class QUENLO_EMBEDDING_EXPORT EncodableValue {
 public:
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, ByteBuffer,
                               EncodableList, EncodableMap>;

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}
  EncodableValue(bool v) : value_(v) {}
  EncodableValue(int v) : value_(static_cast<std::int64_t>(v)) {}
  EncodableValue(std::int64_t v) : value_(v) {}
  EncodableValue(double v) : value_(v) {}
  EncodableValue(const char* v) : value_(std::string(v)) {}
  EncodableValue(std::string v) : value_(std::move(v)) {}
  EncodableValue(ByteBuffer v) : value_(std::move(v)) {}
  EncodableValue(EncodableList v) : value_(std::move(v)) {}
  EncodableValue(EncodableMap v) : value_(std::move(v)) {}

  bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value_);
  }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }
  const Variant& variant() const { return value_; }

  // Total order (by kind, then value) so values can be map keys.
  bool operator<(const EncodableValue& other) const;
  bool operator==(const EncodableValue& other) const;

 private:
  Variant value_;
};

// Reads a value of `map` by string key; null when absent.
QUENLO_EMBEDDING_EXPORT const EncodableValue* find_key(const EncodableMap& map, const std::string& key);

}  // namespace quenlo::embedding
