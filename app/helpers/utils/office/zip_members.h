// Reads chosen members of an OOXML package (XLSX, DOCX) held in memory.
// Members are looked up by name lower-cased, with "\" read as "/"; the first
// member of a name wins. Inflating is bounded by a budget shared by all
// reads of one document, so a package that inflates past it fails instead
// of exhausting memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app::office {

class InflateBudget {
 public:
  explicit InflateBudget(std::size_t bytes) : left_(bytes) {}
  std::size_t left() const { return left_; }
  bool take(std::size_t n) {
    if (n > left_) return false;
    left_ -= n;
    return true;
  }

 private:
  std::size_t left_;
};

// The lookup form of a member name: "\" as "/", lower-cased.
std::string normalize_member_name(std::string_view name);

class ZipMembers {
 public:
  // Opens the archive and inflates every member whose lookup name is in
  // `wanted` (given in lookup form). No value when the archive itself cannot
  // be read; a member that fails to inflate is remembered as failed.
  static std::optional<ZipMembers> read(std::span<const std::uint8_t> bytes,
                                        const std::vector<std::string>& wanted, InflateBudget& budget);

  // The member's text, decoded as UTF-8 with malformed sequences replaced
  // and owned by this object; null for a missing member. Throws
  // OfficePreviewException for a member that failed to inflate.
  const std::string* text(std::string_view lookup_name);

  // Like text(), but a failed member reads as missing.
  const std::string* text_or_nothing(std::string_view lookup_name);

 private:
  struct Member {
    std::string content;
    std::string error;  // empty when inflated
    bool decoded = false;
  };
  std::map<std::string, Member, std::less<>> members_;
};

}  // namespace app::office
