// Role bit sets. The server sends a set of roles as one signed 64-bit
// integer; here it is held as its unsigned bit pattern so bit 63 is an
// ordinary bit. Bit numbers outside 0..63 are never held and never set, so a
// malformed role number from the server or a table can only fail a test,
// never grant anything.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace app {

class Acl {
 public:
  constexpr Acl() = default;

  static Acl empty() { return Acl{}; }
  static Acl from_bits(const std::vector<int>& bits);
  // The server's two's-complement value, taken modulo 2^64.
  static Acl from_int64(std::int64_t value);
  static Acl from_mask(std::uint64_t mask);

  std::int64_t to_int64() const noexcept;
  std::uint64_t mask() const noexcept { return mask_; }

  bool has(int bit) const noexcept;
  // True as soon as one listed bit (within range) is held; false for none.
  bool has_any(const std::vector<int>& bits) const noexcept;
  // False as soon as a listed bit is out of range or not held; true for none.
  bool has_all(const std::vector<int>& bits) const noexcept;
  // Sets every listed bit within range and returns this same set.
  Acl& grant(const std::vector<int>& bits) noexcept;

  // Set bit numbers in ascending order.
  std::vector<int> bits() const;
  // Base 2 without leading zeros; "0" for the empty set.
  std::string to_binary_string() const;
  std::string to_string() const { return to_binary_string(); }

  friend bool operator==(const Acl&, const Acl&) = default;

 private:
  static constexpr bool in_range(int bit) noexcept { return bit >= 0 && bit <= 63; }
  std::uint64_t mask_ = 0;
};

}  // namespace app

template <>
struct std::hash<app::Acl> {
  std::size_t operator()(const app::Acl& acl) const noexcept {
    return std::hash<std::uint64_t>{}(acl.mask());
  }
};
