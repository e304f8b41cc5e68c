/*
 * Splits a trimmed file name at its last dot and decides which stem a rename sends. The typed name
 * goes through both split functions, and its extension is compared with that of the current name.
 */
#include "app/helpers/utils/archive/document_filename.h"

#include "app/helpers/utils/archive/archive_text.h"

namespace app {

std::string document_filename_extension(std::string_view name) {
  const std::string trimmed = archive_text::trim(name);
  const auto dot = trimmed.rfind('.');
  if (dot == std::string::npos || dot + 1 == trimmed.size()) return {};
  return trimmed.substr(dot);
}

std::string document_filename_stem(std::string_view name) {
  const std::string trimmed = archive_text::trim(name);
  const auto dot = trimmed.rfind('.');
  if (dot == std::string::npos) return trimmed;
  return trimmed.substr(0, dot);
}

std::optional<std::string> document_filename_update_payload(std::string_view new_name,
                                                            std::string_view current_name) {
  const std::string trimmed = archive_text::trim(new_name);
  if (trimmed.empty()) return std::nullopt;
  const std::string extension = document_filename_extension(trimmed);
  // A name typed without an extension passes, and letter case does not matter: for "a.pdf", both
  // "b" and "b.PDF" give "b", while "v1.2" is refused because its extension is ".2".
  if (!extension.empty() && archive_text::to_lower(extension) !=
                                archive_text::to_lower(document_filename_extension(current_name))) {
    return std::nullopt;
  }
  std::string stem = document_filename_stem(trimmed);
  if (stem.empty()) return std::nullopt;
  return stem;
}

}  // namespace app
