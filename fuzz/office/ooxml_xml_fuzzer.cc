// The XML parts of XLSX and DOCX without the ZIP container, so the fuzzer
// works on the markup itself. The input holds the parts separated by NUL
// bytes: shared strings, workbook, workbook relationships, the first
// worksheet, a second worksheet, and the DOCX main part.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/utils/office/ooxml_reader.h"
#include "fuzz/office/sheet_invariants.h"

namespace {

class MapParts : public app::office::XlsxParts {
 public:
  std::map<std::string, std::string, std::less<>> parts;
  const std::string* part(std::string_view name) override {
    const auto it = parts.find(name);
    return it == parts.end() ? nullptr : &it->second;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pieces.size() < 6) {
    const std::size_t nul = input.find('\0', pos);
    pieces.emplace_back(
        input.substr(pos, nul == std::string_view::npos ? std::string_view::npos : nul - pos));
    if (nul == std::string_view::npos) break;
    pos = nul + 1;
  }
  pieces.resize(6);

  MapParts parts;
  const char* names[] = {"xl/sharedstrings.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                         "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
  for (std::size_t i = 0; i < 5; ++i)
    if (!pieces[i].empty()) parts.parts.emplace(names[i], pieces[i]);
  const auto sheets = app::office::xlsx_sheets_from(parts, {});
  fuzz::check_sheets(sheets);

  const std::string text = app::office::docx_text_from_xml(pieces[5]);
  if (text.size() > pieces[5].size()) __builtin_trap();
  return 0;
}
