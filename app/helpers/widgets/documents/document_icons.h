// The icon of a file by its preview kind: one text-document icon for PDF,
// Word, Markdown and text, a spreadsheet, a picture, an archive, and a plain
// file icon when there is no kind.
#pragma once

#include <optional>

#include "app/helpers/utils/office/document_preview.h"

namespace app {

inline const char* document_kind_icon(std::optional<DocumentPreviewKind> kind) {
  if (!kind) return "emblem-documents-symbolic";
  switch (*kind) {
    case DocumentPreviewKind::sheet:
      return "x-office-spreadsheet-symbolic";
    case DocumentPreviewKind::image:
      return "image-x-generic-symbolic";
    case DocumentPreviewKind::archive:
      return "package-x-generic-symbolic";
    default:
      return "x-office-document-symbolic";
  }
}

}  // namespace app
