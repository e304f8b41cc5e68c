/*
 * Picks a renderer by running a fixed chain of tests on the lower-cased extension and content
 * type, where the first match wins. The small predicates match content types by substring, so
 * variants and parameters such as "text/plain; charset=utf-8" are recognised as well. Archives are
 * tried last, after the office formats have had their turn.
 */
#include "app/helpers/utils/office/document_preview.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "app/helpers/utils/archive/document_archive.h"
#include "app/helpers/utils/archive/document_filename.h"
#include "app/helpers/utils/office/text_codec.h"

namespace app {
namespace {

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

bool contains_any(std::string_view s, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return contains(s, p); });
}

bool one_of(std::string_view s, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

// Lower-cased extension without its dot ("Report.PDF" -> "pdf").
std::string preview_extension(std::string_view name) {
  std::string ext = office_text::to_lower(document_filename_extension(name));
  if (!ext.empty()) ext.erase(0, 1);
  return ext;
}

bool is_pdf_type(std::string_view t) {
  return contains(t, "pdf");
}
// Both the prefix and a listed format are required, so "image/svg+xml" is not taken for a picture
// that can be shown.
bool is_image_type(std::string_view t) {
  return t.starts_with("image/") &&
         contains_any(t, {"jpeg", "jpg", "png", "gif", "bmp", "webp", "tiff", "heic", "heif"});
}
bool is_markdown_type(std::string_view t) {
  return contains(t, "markdown");
}
// "text/markdown" also starts with "text/", and the exclusion keeps the two predicates apart
// whatever order they are called in.
bool is_text_type(std::string_view t) {
  return !is_markdown_type(t) && (t.starts_with("text/") || contains_any(t, {"json", "csv", "plain"}));
}
bool is_word_type(std::string_view t) {
  return contains_any(t, {"msword", "wordprocessingml"});
}
bool is_sheet_type(std::string_view t) {
  return contains_any(t, {"spreadsheetml", "ms-excel", "excel"});
}

}  // namespace

std::optional<DocumentPreviewKind> document_preview_kind(std::string_view file_name,
                                                         std::string_view content_type) {
  // Both inputs are lower-cased first because the tests below compare with lower-case literals.
  // For example "report.docx" with type "application/pdf" gives pdf, as the PDF tests come before
  // the Word ones, while "scan.pdf" with type "image/png" gives pdf through its extension.
  const std::string ext = preview_extension(file_name);
  const std::string type = office_text::to_lower(content_type);
  using K = DocumentPreviewKind;
  // Each kind's extension test comes right before its content-type test, so
  // the content type of an earlier kind wins over the extension of a later one.
  if (ext == "pdf" || is_pdf_type(type)) return K::pdf;
  if (one_of(ext, {"jpg", "jpeg", "gif", "png", "bmp", "webp", "tif", "tiff", "heic", "heif"}) ||
      is_image_type(type))
    return K::image;
  if (one_of(ext, {"md", "markdown"}) || is_markdown_type(type)) return K::markdown;
  if (one_of(ext, {"txt", "csv", "json", "log"}) || is_text_type(type)) return K::text;
  if (one_of(ext, {"doc", "docx"}) || is_word_type(type)) return K::word;
  if (one_of(ext, {"xls", "xlsx"}) || is_sheet_type(type)) return K::sheet;
  // Without leading bytes a 7z archive is never recognised, so every archive
  // found here can be opened by the archive preview.
  if (document_archive_kind(type, file_name)) return K::archive;
  return std::nullopt;
}

bool is_document_previewable(std::string_view file_name, std::string_view content_type) {
  return document_preview_kind(file_name, content_type).has_value();
}

std::string decode_document_preview_text(std::span<const std::uint8_t> bytes) {
  return office_text::decode_utf8_lossy(bytes);
}

std::string_view to_string(DocumentPreviewKind kind) {
  // The order must follow the enumerators, whose value is the index: word is 4 and finds "word". A
  // new kind needs a name at the same position, or the lookup goes wrong or past the end.
  static constexpr std::array<std::string_view, 7> kNames{"pdf",  "image", "markdown", "text",
                                                          "word", "sheet", "archive"};
  return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace app
