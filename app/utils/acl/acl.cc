/*
 * Works on a set of bit numbers held as one 64-bit mask. Single numbers are tested in has() and
 * set in grant(), which both pass over those outside 0..63; from_mask and from_int64 take a whole
 * pattern as it is.
 */
#include "app/utils/acl/acl.h"

namespace app {

Acl Acl::from_bits(const std::vector<int>& bits) {
  Acl acl;
  acl.grant(bits);
  return acl;
}

Acl Acl::from_int64(std::int64_t value) {
  return from_mask(static_cast<std::uint64_t>(value));
}

Acl Acl::from_mask(std::uint64_t mask) {
  Acl acl;
  acl.mask_ = mask;
  return acl;
}

std::int64_t Acl::to_int64() const noexcept {
  // Well defined since C++20: conversion to a signed type is modulo 2^64.
  return static_cast<std::int64_t>(mask_);
}

bool Acl::has(int bit) const noexcept {
  // The range test comes first because shifting a 64-bit value by a negative count, or by 64 or
  // more, is undefined.
  return in_range(bit) && (mask_ >> bit) & 1U;
}

bool Acl::has_any(const std::vector<int>& bits) const noexcept {
  for (int bit : bits) {
    if (has(bit)) return true;
  }
  return false;
}

bool Acl::has_all(const std::vector<int>& bits) const noexcept {
  for (int bit : bits) {
    if (!has(bit)) return false;
  }
  return true;
}

Acl& Acl::grant(const std::vector<int>& bits) noexcept {
  for (int bit : bits) {
    if (in_range(bit)) mask_ |= std::uint64_t{1} << bit;
  }
  return *this;
}

std::vector<int> Acl::bits() const {
  std::vector<int> out;
  for (int bit = 0; bit < 64; ++bit) {
    if (has(bit)) out.push_back(bit);
  }
  return out;
}

std::string Acl::to_binary_string() const {
  if (mask_ == 0) return "0";
  std::string out;
  // Takes the lowest bit first and puts each digit in front: mask 6 grows as "0", "10", "110".
  for (std::uint64_t m = mask_; m != 0; m >>= 1) out.insert(out.begin(), (m & 1U) ? '1' : '0');
  return out;
}

}  // namespace app
