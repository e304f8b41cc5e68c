// The two OOXML previews: the sheets of an XLSX workbook and the paragraph
// text of a DOCX document, both read from the package's XML members.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/utils/office/office_sheet.h"

namespace app::office {

// Sheets of an XLSX package. An unreadable package gives an empty list; a
// member that cannot be inflated (or inflates past the limit) throws
// OfficePreviewException.
std::vector<OfficeSheetPreview> xlsx_sheets(std::span<const std::uint8_t> bytes,
                                            const OfficeReadLimits& limits);

// Where the workbook reader takes its XML parts from: a ZIP package, or a
// plain map for tests and fuzzing. Names are in lookup form (lower-cased).
class XlsxParts {
 public:
  virtual ~XlsxParts() = default;
  // The part's text, or null when it is missing; may throw
  // OfficePreviewException for a part that cannot be inflated.
  virtual const std::string* part(std::string_view lookup_name) = 0;
  // Announces the worksheet parts about to be read.
  virtual void prepare(const std::vector<std::string>& lookup_names) {}
};
std::vector<OfficeSheetPreview> xlsx_sheets_from(XlsxParts& parts, const OfficeReadLimits& limits);

// Paragraph text of a DOCX package: at most 200 paragraphs joined by line
// feeds, trailing white space removed; empty when the package or its main
// part cannot be read.
std::string docx_text(std::span<const std::uint8_t> bytes, const OfficeReadLimits& limits);

// Paragraph text of a "word/document.xml" part.
std::string docx_text_from_xml(std::string_view document_xml);

// Pieces of the workbook reader, exposed for tests.
struct XlsxSheetRef {
  std::string name;
  std::string path;
};
std::vector<XlsxSheetRef> xlsx_sheet_refs(const std::string* workbook_xml, const std::string* rels_xml);
// Zero-based column of a cell reference such as "AB7" (27); 0 without letters.
std::int64_t xlsx_column_index(std::string_view reference);
// An integer text: optional sign and decimal digits, within 64 bits.
std::optional<std::int64_t> parse_integer(std::string_view text);

}  // namespace app::office
