/*
 * Recovers text by scanning the raw bytes, without parsing the file's structure. Both scans turn
 * bytes into code points and feed them to a RunCollector, which keeps the stretches that look like
 * words and joins them with line breaks. The UTF-16 scan goes first, and its result is dropped for
 * the CP1251 one when too little was found.
 */
#include "app/helpers/utils/office/doc_text.h"

#include <optional>
#include <vector>

#include "app/helpers/utils/office/byte_reader.h"
#include "app/helpers/utils/office/text_codec.h"

namespace app::office {
namespace {

constexpr std::size_t kMaxRuns = 200;
constexpr std::size_t kMinRunChars = 4;
constexpr std::size_t kMinRunLetters = 3;
constexpr std::size_t kMinScanChars = 8;

bool is_text_char(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0xAB || c == 0xBB ||
         (c >= 0x0400 && c <= 0x04FF) || c == 0x2014 || c == 0x2116;
}

// Narrower than is_text_char, so that a run of digits or punctuation such as "12345" is not kept.
bool is_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x0410 && c <= 0x044F) || c == 0x0401 ||
         c == 0x0451;
}

// Collects runs of text characters; a run that ends is kept, trimmed, when
// it is long enough and holds enough letters.
class RunCollector {
 public:
  bool full() const { return runs_.size() >= kMaxRuns; }

  void add(std::optional<char32_t> c) {
    if (c && is_text_char(*c)) {
      office_text::append_utf8(current_, *c);
      ++chars_;
      if (is_letter(*c)) ++letters_;
    } else {
      end_run();
    }
  }

  void end_run() {
    // Counts are in code points and taken before trimming, so surrounding blanks count towards the
    // length but not towards the letters.
    if (chars_ >= kMinRunChars && letters_ >= kMinRunLetters) runs_.emplace_back(office_text::trim(current_));
    current_.clear();
    chars_ = letters_ = 0;
  }

  std::string joined() const {
    std::string out;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      if (i) out += '\n';
      out += runs_[i];
    }
    return out;
  }

 private:
  std::vector<std::string> runs_;
  std::string current_;
  std::size_t chars_ = 0;
  std::size_t letters_ = 0;
};

std::string utf16_runs(std::span<const std::uint8_t> bytes) {
  RunCollector runs;
  for (std::size_t i = 0; i + 1 < bytes.size() && !runs.full(); i += 2) runs.add(le_u16(bytes, i));
  // Input that ends inside a run has no other character to close it.
  if (!runs.full()) runs.end_run();
  return runs.joined();
}

std::optional<char32_t> cp1251_char(std::uint8_t b) {
  if (b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E)) return b;
  // The 64 bytes from 0xC0 map in order: 0xC0 gives U+0410 and 0xFF gives U+044F.
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  if (b == 0xA8) return 0x0401;
  if (b == 0xB8) return 0x0451;
  return std::nullopt;
}

std::string cp1251_runs(std::span<const std::uint8_t> bytes) {
  RunCollector runs;
  for (std::size_t i = 0; i < bytes.size() && !runs.full(); ++i) runs.add(cp1251_char(bytes[i]));
  if (!runs.full()) runs.end_run();
  return runs.joined();
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    office_text::next_code_point(s, pos);
    ++n;
  }
  return n;
}

}  // namespace

std::string doc_readable_text(std::span<const std::uint8_t> bytes) {
  std::string result = utf16_runs(bytes);
  // Counted in characters, since a Cyrillic letter takes two bytes in UTF-8.
  if (char_count(office_text::trim(result)) < kMinScanChars) result = cp1251_runs(bytes);
  return std::string(office_text::trim(result));
}

}  // namespace app::office
