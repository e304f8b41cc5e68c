#include "app/helpers/utils/files/safe_file_name.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

bool is_dropped(UChar32 c) {
  // Controls (C0, DEL, C1), and the bidirectional overrides and isolates that
  // make "gpj.exe" read as "exe.jpg".
  return u_charType(c) == U_CONTROL_CHAR || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0x200E || c == 0x200F;
}

// Cuts `name` to `limit` bytes on a character boundary, keeping a short
// extension.
std::string cut_to_bytes(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::string ext;
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) ext = name.substr(dot);
  std::size_t keep = limit - ext.size();
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + ext;
}

}  // namespace

std::string safe_file_base_name(std::string_view name, std::string_view fallback) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const icu::UnicodeString input = text::to_unicode(name);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < input.length();) {
    const UChar32 c = input.char32At(i);
    if (!is_dropped(c)) kept.append(c);
    i += U16_LENGTH(c);
  }
  std::string out = cut_to_bytes(text::to_utf8(text::trim(kept)), kMaxFileNameBytes);
  out = text::trim(out);
  if (out.empty() || out == "." || out == "..") return std::string(fallback);
  return out;
}

}  // namespace app
