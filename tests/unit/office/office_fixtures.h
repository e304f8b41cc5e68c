// Small documents built at test time: ZIP packages (XLSX, DOCX) written with
// libarchive, BIFF8 record streams, OLE2 compound files and pictures written
// by gdk-pixbuf. Also used to seed the fuzzers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s);

// ZIP file of the members in the given order, deflated unless `stored`.
Bytes make_zip(const std::vector<std::pair<std::string, std::string>>& members, bool stored = false);

// The relationship and content-type boilerplate around the given parts.
struct XlsxSheet {
  std::string name;
  std::string xml;  // the worksheet part
};
Bytes make_xlsx(const std::vector<XlsxSheet>& sheets, const std::vector<std::string>& shared_strings = {});
std::string worksheet_xml(std::string_view rows_xml);
Bytes make_docx(std::string_view document_xml);
std::string docx_body(const std::vector<std::string>& paragraphs);

// BIFF8 records.
class Biff {
 public:
  Biff& record(std::uint16_t id, const Bytes& data);
  Biff& bof_globals();
  Biff& bof_worksheet();
  Biff& eof();
  // 8-bit characters unless one needs 16 bits.
  Biff& bound_sheet(std::u16string_view name);
  // Shared string table; each string as 8-bit or 16-bit characters. Strings
  // longer than `split_after` characters continue in a CONTINUE record (the
  // rest written 16-bit when `widen_rest`).
  Biff& sst(const std::vector<std::u16string>& strings, std::size_t split_after = SIZE_MAX,
            bool widen_rest = false);
  Biff& label_sst(std::uint16_t row, std::uint16_t col, std::int32_t index);
  Biff& label(std::uint16_t row, std::uint16_t col, std::u16string_view text, bool wide);
  Biff& number(std::uint16_t row, std::uint16_t col, double value);
  Biff& rk(std::uint16_t row, std::uint16_t col, std::uint32_t rk);
  const Bytes& bytes() const { return out_; }

 private:
  Bytes out_;
};

// A compound file holding the named streams, every stream in main sectors.
Bytes make_ole(const std::vector<std::pair<std::u16string, Bytes>>& streams, int sector_shift = 9);

Bytes utf16le(std::u16string_view s);
Bytes cp1251(std::u16string_view s);

// Pictures: a w x h gradient (with an alpha ramp when `alpha`) saved by
// gdk-pixbuf as "png", "jpeg", "bmp" or "webp".
Bytes make_image(const char* type, int width, int height, bool alpha = false);
// Width and height of a picture as gdk-pixbuf reads it, and whether it has alpha.
struct ImageInfo {
  int width = 0;
  int height = 0;
  bool alpha = false;
  std::string format;
};
ImageInfo image_info(const Bytes& bytes);

// Small pictures whose headers declare a huge size.
Bytes huge_png();
Bytes huge_jpeg();
Bytes huge_gif();
Bytes huge_bmp();
Bytes huge_webp();

}  // namespace fixtures
