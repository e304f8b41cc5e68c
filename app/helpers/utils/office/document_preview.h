// Which renderer can show a document, decided from its file name and stored
// content type only (the bytes are never looked at), and the text shown for
// text and Markdown documents.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

enum class DocumentPreviewKind { pdf, image, markdown, text, word, sheet, archive };

// The renderer for a document, or no kind when it cannot be previewed. For
// an archive entry `file_name` is the entry's path.
std::optional<DocumentPreviewKind> document_preview_kind(std::string_view file_name,
                                                         std::string_view content_type = {});

bool is_document_previewable(std::string_view file_name, std::string_view content_type = {});

// The bytes as UTF-8 text; malformed sequences become U+FFFD. Never fails.
std::string decode_document_preview_text(std::span<const std::uint8_t> bytes);

std::string_view to_string(DocumentPreviewKind kind);

}  // namespace app
