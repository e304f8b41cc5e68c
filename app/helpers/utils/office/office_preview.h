// Previews of office documents held in memory: spreadsheets (XLSX, XLS) as
// bounded tables, word-processing documents (DOCX, DOC) as plain text. Only
// values are read, never formatting, formulas or pictures. Synchronous; the
// limits keep the work bounded for any input.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/helpers/utils/office/office_sheet.h"

namespace app {

// Sheets of an XLSX (bytes starting with the ZIP local-header signature) or
// XLS workbook; possibly empty. Throws OfficePreviewException when a member
// of an XLSX package cannot be inflated or inflates past the limit.
std::vector<OfficeSheetPreview> extract_sheet_preview(std::span<const std::uint8_t> bytes,
                                                      const OfficeReadLimits& limits = {});

// Text of a DOCX document, or, when that is blank or the bytes are no ZIP
// package, the readable text runs of a DOC file. Never fails.
std::string extract_word_preview(std::span<const std::uint8_t> bytes, const OfficeReadLimits& limits = {});

namespace office {
// The sheets of an XLS file: the "Workbook" (or "Book") stream of an OLE2
// container, or the bytes themselves read as a bare BIFF stream.
std::vector<OfficeSheetPreview> xls_sheets(std::span<const std::uint8_t> bytes,
                                           const OfficeReadLimits& limits);
}  // namespace office

}  // namespace app
