/*
 * Chooses a reader by the leading bytes of the document and passes the bytes on. The ZIP signature
 * leads to the XML-based readers; other input goes to the binary ones, where a spreadsheet is
 * first unpacked from its OLE2 container if it has one.
 */
#include "app/helpers/utils/office/office_preview.h"

#include <algorithm>
#include <array>

#include "app/helpers/utils/office/biff_reader.h"
#include "app/helpers/utils/office/doc_text.h"
#include "app/helpers/utils/office/ole_compound_file.h"
#include "app/helpers/utils/office/ooxml_reader.h"
#include "app/helpers/utils/office/text_codec.h"

namespace app {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  // The size test comes first because std::equal reads as many bytes as the signature has.
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

constexpr std::array<std::uint8_t, 4> kZipMagic{0x50, 0x4B, 0x03, 0x04};
constexpr std::array<std::uint8_t, 4> kOleMagic{0xD0, 0xCF, 0x11, 0xE0};

}  // namespace

namespace office {

std::vector<OfficeSheetPreview> xls_sheets(std::span<const std::uint8_t> bytes,
                                           const OfficeReadLimits& limits) {
  if (bytes.size() >= 8 && starts_with(bytes, kOleMagic)) {
    auto stream = ole_stream(bytes, "Workbook");
    // ole_stream gives no value for an empty stream either, so an empty "Workbook" also leads to
    // "Book".
    if (!stream) stream = ole_stream(bytes, "Book");
    if (!stream) return {};
    return biff_sheets(*stream, limits);
  }
  return biff_sheets(bytes, limits);
}

}  // namespace office

std::vector<OfficeSheetPreview> extract_sheet_preview(std::span<const std::uint8_t> bytes,
                                                      const OfficeReadLimits& limits) {
  if (starts_with(bytes, kZipMagic)) return office::xlsx_sheets(bytes, limits);
  return office::xls_sheets(bytes, limits);
}

std::string extract_word_preview(std::span<const std::uint8_t> bytes, const OfficeReadLimits& limits) {
  if (starts_with(bytes, kZipMagic)) {
    std::string text = office::docx_text(bytes, limits);
    // docx_text returns an empty text for an unreadable package and for a missing document part,
    // so those cases also go on to the scan below.
    if (!office_text::is_blank(text)) return text;
  }
  return office::doc_readable_text(bytes);
}

}  // namespace app
