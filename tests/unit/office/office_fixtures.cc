/*
 * Builds the input files for the office tests in memory, so that no binary samples are needed.
 * Text parts are assembled as XML strings and packed by make_zip, while Biff appends records to
 * one growing stream that make_ole can wrap in a compound file. Pictures are encoded by
 * gdk-pixbuf, and the huge variants then overwrite the size fields at fixed or searched offsets.
 * The put helpers patch bytes that already exist and the add helpers append; both write
 * little-endian.
 */
#include "tests/unit/office/office_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fixtures {
namespace {

// The buffer must already reach past at + 1, as nothing here grows it.
void put_u16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}
void add_u16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void add_u32(Bytes& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Write callback for libarchive: the client pointer is the output vector. Returning n reports the
// whole block as consumed; a smaller count would make libarchive offer the rest again.
la_ssize_t append_to_vector(archive*, void* client, const void* buf, size_t n) {
  auto* out = static_cast<Bytes*>(client);
  const auto* p = static_cast<const std::uint8_t*>(buf);
  out->insert(out->end(), p, p + n);
  return static_cast<la_ssize_t>(n);
}

// Bitwise CRC-32 in the reflected form PNG uses. The term 0u - (c & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Apostrophes pass through, which is fine because the attributes built here are enclosed in double
// quotes.
std::string xml_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

}  // namespace

Bytes bytes_of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

Bytes make_zip(const std::vector<std::pair<std::string, std::string>>& members, bool stored) {
  Bytes out;
  // Declared after the output vector so that it is destroyed first: freeing the archive may still
  // call the write callback, which needs the vector alive.
  std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
  archive_write_set_format_zip(a.get());
  archive_write_set_options(a.get(), stored ? "zip:compression=store" : "zip:compression=deflate");
  // A last block size of 1 turns off padding, so the output ends where the ZIP data ends.
  archive_write_set_bytes_in_last_block(a.get(), 1);
  if (archive_write_open(a.get(), &out, nullptr, append_to_vector, nullptr) != ARCHIVE_OK)
    throw std::runtime_error("zip writer");
  for (const auto& [name, content] : members) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), name.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    // The size has to be known before the header is written, since libarchive accepts no more
    // member data than was declared.
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(content.size()));
    archive_write_header(a.get(), e.get());
    archive_write_data(a.get(), content.data(), content.size());
  }
  // Closing writes the central directory, so it must come before the bytes are returned.
  archive_write_close(a.get());
  return out;
}

// The rows are inserted without escaping, which lets tests pass broken markup on purpose.
std::string worksheet_xml(std::string_view rows_xml) {
  return std::string(
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
             R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
         std::string(rows_xml) + "</sheetData></worksheet>";
}

// The one-based sheet number ties three places together: the relationship id in the workbook, the
// target in the relationships part and the member name. The second sheet, for example, uses rId2
// and sheet2.xml in all of them, so a change to one needs the same change in the others.
Bytes make_xlsx(const std::vector<XlsxSheet>& sheets, const std::vector<std::string>& shared_strings) {
  std::string workbook =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  std::vector<std::pair<std::string, std::string>> members;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    workbook +=
        "<sheet name=\"" + xml_escape(sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            n + ".xml\"/>";
  }
  workbook += "</sheets></workbook>";
  rels += "</Relationships>";
  members.push_back({"[Content_Types].xml", R"(<?xml version="1.0"?><Types/>)"});
  members.push_back({"xl/workbook.xml", workbook});
  members.push_back({"xl/_rels/workbook.xml.rels", rels});
  // With no shared strings the part is left out altogether, so readers also meet packages that
  // lack it.
  if (!shared_strings.empty()) {
    std::string sst = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst count=")" +
                      std::to_string(shared_strings.size()) + "\">";
    for (const auto& s : shared_strings)
      sst += "<si><t xml:space=\"preserve\">" + xml_escape(s) + "</t></si>";
    sst += "</sst>";
    members.push_back({"xl/sharedStrings.xml", sst});
  }
  for (std::size_t i = 0; i < sheets.size(); ++i)
    members.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].xml});
  return make_zip(members);
}

// Each paragraph becomes one run with one text element. The space attribute keeps leading and
// trailing blanks significant.
std::string docx_body(const std::vector<std::string>& paragraphs) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  for (const auto& p : paragraphs)
    xml += "<w:p><w:r><w:t xml:space=\"preserve\">" + xml_escape(p) + "</w:t></w:r></w:p>";
  return xml + "</w:body></w:document>";
}

Bytes make_docx(std::string_view document_xml) {
  return make_zip({{"[Content_Types].xml", R"(<?xml version="1.0"?><Types/>)"},
                   {"word/document.xml", std::string(document_xml)}});
}

// A record is its id, a 16-bit length and the data. The length field limits the data to 65535
// bytes; longer content has to be split by the caller.
Biff& Biff::record(std::uint16_t id, const Bytes& data) {
  add_u16(out_, id);
  add_u16(out_, static_cast<std::uint16_t>(data.size()));
  out_.insert(out_.end(), data.begin(), data.end());
  return *this;
}

// Differs from bof_worksheet just in the third byte, 0x05 against 0x10, which tells the workbook
// globals from a worksheet.
Biff& Biff::bof_globals() {
  return record(0x0809, {0x00, 0x06, 0x05, 0x00, 0, 0, 0, 0});
}
Biff& Biff::bof_worksheet() {
  return record(0x0809, {0x00, 0x06, 0x10, 0x00, 0, 0, 0, 0});
}
Biff& Biff::eof() {
  return record(0x000A, {});
}

// The first six bytes stay zero, so the record gives no position for its sheet. The length takes
// one byte, which limits names to 255 characters.
Biff& Biff::bound_sheet(std::u16string_view name) {
  const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
  Bytes d(6, 0);
  d.push_back(static_cast<std::uint8_t>(name.size()));
  d.push_back(wide ? 1 : 0);
  for (char16_t c : name) {
    if (wide)
      add_u16(d, c);
    else
      d.push_back(static_cast<std::uint8_t>(c));
  }
  return record(0x0085, d);
}

// Both counts in the header are the number of strings. Take "abcd" with split_after 2 and
// widen_rest: the first record ends with length 4, flag 0, 'a', 'b', and the next holds flag 1
// followed by 'c' and 'd' in two bytes each. A string is split at most once, and the following
// string starts in whichever record is then open.
Biff& Biff::sst(const std::vector<std::u16string>& strings, std::size_t split_after, bool widen_rest) {
  Bytes data;
  add_u32(data, static_cast<std::uint32_t>(strings.size()));
  add_u32(data, static_cast<std::uint32_t>(strings.size()));
  std::vector<Bytes> records;
  for (const auto& s : strings) {
    const bool wide = std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
    add_u16(data, static_cast<std::uint16_t>(s.size()));
    data.push_back(wide ? 1 : 0);
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (k == split_after) {
        records.push_back(std::move(data));
        // A moved-from vector has an unspecified value, so it is cleared before reuse.
        data.clear();
        data.push_back(widen_rest || wide ? 1 : 0);
        // Shares k with the outer loop and writes the rest of the string, after which the break
        // leaves that loop.
        for (; k < s.size(); ++k) {
          if (widen_rest || wide)
            add_u16(data, s[k]);
          else
            data.push_back(static_cast<std::uint8_t>(s[k]));
        }
        break;
      }
      if (wide)
        add_u16(data, s[k]);
      else
        data.push_back(static_cast<std::uint8_t>(s[k]));
    }
  }
  records.push_back(std::move(data));
  // The first piece carries the table's own id and the later ones the CONTINUE id.
  for (std::size_t i = 0; i < records.size(); ++i) record(i == 0 ? 0x00FC : 0x003C, records[i]);
  return *this;
}

// The index is not checked against the table, so tests can point a cell outside it.
Biff& Biff::label_sst(std::uint16_t row, std::uint16_t col, std::int32_t index) {
  Bytes d;
  add_u16(d, row);
  add_u16(d, col);
  add_u16(d, 0);
  add_u32(d, static_cast<std::uint32_t>(index));
  return record(0x00FD, d);
}

// The caller picks the width here. With 8-bit output a character above 0xFF would lose its high
// byte.
Biff& Biff::label(std::uint16_t row, std::uint16_t col, std::u16string_view text, bool wide) {
  Bytes d;
  add_u16(d, row);
  add_u16(d, col);
  add_u16(d, 0);
  add_u16(d, static_cast<std::uint16_t>(text.size()));
  d.push_back(wide ? 1 : 0);
  for (char16_t c : text) {
    if (wide)
      add_u16(d, c);
    else
      d.push_back(static_cast<std::uint8_t>(c));
  }
  return record(0x0204, d);
}

Biff& Biff::number(std::uint16_t row, std::uint16_t col, double value) {
  Bytes d;
  add_u16(d, row);
  add_u16(d, col);
  add_u16(d, 0);
  // The double is copied bit by bit and its low half written first: 1.0 becomes six zero bytes,
  // then F0 3F.
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  add_u32(d, static_cast<std::uint32_t>(bits));
  add_u32(d, static_cast<std::uint32_t>(bits >> 32));
  return record(0x0203, d);
}

Biff& Biff::rk(std::uint16_t row, std::uint16_t col, std::uint32_t rk) {
  Bytes d;
  add_u16(d, row);
  add_u16(d, col);
  add_u16(d, 0);
  add_u32(d, rk);
  return record(0x027E, d);
}

// Lays the file out as header, FAT sectors, directory, then the streams in the given order, each
// in consecutive sectors. All sizes are worked out first so that the buffer is allocated once and
// filled by offset.
Bytes make_ole(const std::vector<std::pair<std::u16string, Bytes>>& streams, int sector_shift) {
  const std::size_t ss = std::size_t{1} << sector_shift;
  const std::size_t per_fat = ss / 4;
  // Rounds up, with a minimum of one: 513 bytes take two sectors of 512, and an empty stream still
  // owns one.
  const auto sectors_for = [&](std::size_t n) { return std::max<std::size_t>(1, (n + ss - 1) / ss); };
  // The extra entry is the root. With 512-byte sectors four entries fit, so four streams already
  // need a second directory sector.
  const std::size_t dir_sectors = sectors_for((streams.size() + 1) * 128);
  std::size_t data_sectors = dir_sectors;
  for (const auto& [name, data] : streams) data_sectors += sectors_for(data.size());
  // The FAT has to describe its own sectors too, so its size depends on itself. With 128 entries
  // per sector, 127 other sectors fit in one FAT sector and 128 need two.
  std::size_t fat_sectors = 1;
  while (fat_sectors * per_fat < fat_sectors + data_sectors) ++fat_sectors;
  // The header has 109 slots for FAT sector numbers, and no further list is written.
  if (fat_sectors > 109) throw std::runtime_error("compound file fixture too large");

  // Sectors start as free (0xFFFFFFFF). FAT sectors get their own marker, and 0xFFFFFFFE ends a
  // chain.
  std::vector<std::uint32_t> fat(fat_sectors * per_fat, 0xFFFFFFFF);
  for (std::size_t i = 0; i < fat_sectors; ++i) fat[i] = 0xFFFFFFFD;
  std::size_t next = fat_sectors;
  // Chains consecutive sectors: three sectors starting at 2 give fat[2] = 3, fat[3] = 4 and fat[4]
  // = end.
  const auto allocate = [&](std::size_t count) {
    const std::size_t first = next;
    for (std::size_t k = 0; k < count; ++k) fat[first + k] = k + 1 < count ? first + k + 1 : 0xFFFFFFFE;
    next += count;
    return static_cast<std::uint32_t>(first);
  };
  // Allocated before the streams, so a small file has the FAT in sector 0, the directory in sector
  // 1 and the first stream in sector 2. The damage tests patch bytes by that layout.
  const std::uint32_t dir_start = allocate(dir_sectors);
  std::vector<std::uint32_t> starts;
  for (const auto& [name, data] : streams) starts.push_back(allocate(sectors_for(data.size())));

  // The added sector is the header. Zero filling also supplies the name terminators and the
  // padding behind each stream.
  Bytes file(ss * (1 + next), 0);
  const std::array<std::uint8_t, 8> magic{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(magic.begin(), magic.end(), file.begin());
  put_u16(file, 24, 0x3E);
  put_u16(file, 26, sector_shift == 12 ? 4 : 3);
  put_u16(file, 28, 0xFFFE);
  put_u16(file, 30, static_cast<std::uint16_t>(sector_shift));
  put_u16(file, 32, 6);
  put_u32(file, 44, static_cast<std::uint32_t>(fat_sectors));
  put_u32(file, 48, dir_start);
  put_u32(file, 56, 4096);
  // These end-of-chain values at 60 and 68 declare that there is no mini FAT and no further FAT
  // sector list.
  put_u32(file, 60, 0xFFFFFFFE);
  put_u32(file, 68, 0xFFFFFFFE);
  for (std::size_t i = 0; i < 109; ++i) put_u32(file, 76 + 4 * i, i < fat_sectors ? i : 0xFFFFFFFF);
  // Sector numbers start after the header: with 512-byte sectors, sector 2 begins at byte 1536.
  const auto sector_at = [&](std::size_t s) { return ss * (s + 1); };
  for (std::size_t i = 0; i < fat.size(); ++i)
    put_u32(file, sector_at(i / per_fat) + 4 * (i % per_fat), fat[i]);

  // The name field holds 64 bytes with its terminator, so names may have up to 31 characters. The
  // stored length counts bytes including the terminator: "Workbook" gives 18.
  const auto write_entry = [&](std::size_t index, std::u16string_view name, std::uint8_t type,
                               std::uint32_t start, std::uint32_t size) {
    // An entry may lie in a later directory sector: entry 5 with 512-byte sectors is at byte 640,
    // thus one sector on at offset 128.
    const std::size_t at = sector_at(dir_start + index * 128 / ss) + (index * 128) % ss;
    for (std::size_t k = 0; k < name.size(); ++k) put_u16(file, at + 2 * k, name[k]);
    put_u16(file, at + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
    file[at + 66] = type;
    file[at + 67] = 1;
    // Entries have no siblings and the root points at entry 1, so later streams are found by going
    // through the directory in order.
    put_u32(file, at + 68, 0xFFFFFFFF);
    put_u32(file, at + 72, 0xFFFFFFFF);
    put_u32(file, at + 76, type == 5 && !streams.empty() ? 1 : 0xFFFFFFFF);
    put_u32(file, at + 116, start);
    put_u32(file, at + 120, size);
  };
  write_entry(0, u"Root Entry", 5, 0xFFFFFFFE, 0);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto& [name, data] = streams[i];
    write_entry(i + 1, name, 2, starts[i], static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(sector_at(starts[i])));
  }
  return file;
}

Bytes utf16le(std::u16string_view s) {
  Bytes out;
  for (char16_t c : s) add_u16(out, c);
  return out;
}

// The letters from U+0410 to U+044F map to 0xC0 to 0xFF in order, so U+0416 becomes 0xC6. The two
// letters outside that run are handled apart, and other characters keep just their low byte, which
// suits ASCII.
Bytes cp1251(std::u16string_view s) {
  Bytes out;
  for (char16_t c : s) {
    if (c >= 0x0410 && c <= 0x044F)
      out.push_back(static_cast<std::uint8_t>(0xC0 + (c - 0x0410)));
    else if (c == 0x0401)
      out.push_back(0xA8);
    else if (c == 0x0451)
      out.push_back(0xB8);
    else
      out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

Bytes make_image(const char* type, int width, int height, bool alpha) {
  std::unique_ptr<GdkPixbuf, void (*)(gpointer)> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height), g_object_unref);
  // Channel count and row stride come from the pixbuf, because rows may be padded beyond width
  // times channels.
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guint8* px = gdk_pixbuf_get_pixels(pixbuf.get());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      guint8* p = px + y * stride + x * channels;
      // The divisor is at least 1, so a picture one pixel wide or high does not divide by zero. At
      // width 8 the ramp runs from 0 at x = 0 to 255 at x = 7.
      p[0] = static_cast<guint8>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<guint8>(y * 255 / std::max(1, height - 1));
      p[2] = 128;
      if (alpha) p[3] = static_cast<guint8>((x + y) % 256);
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, &error, nullptr)) {
    // The message is copied before the error that owns it is freed.
    const std::string why = error ? error->message : "save failed";
    g_clear_error(&error);
    throw std::runtime_error(why);
  }
  Bytes out(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}

// Data that cannot be decoded yields the default values, zero width and height, instead of an
// exception.
ImageInfo image_info(const Bytes& bytes) {
  ImageInfo info;
  std::unique_ptr<GdkPixbufLoader, void (*)(gpointer)> loader(gdk_pixbuf_loader_new(), g_object_unref);
  const bool ok = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr);
  // The loader must be closed before it is released, even after a failed write. The pixbuf fetched
  // next belongs to the loader and is not released separately.
  gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* p = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!p) return info;
  info.width = gdk_pixbuf_get_width(p);
  info.height = gdk_pixbuf_get_height(p);
  info.alpha = gdk_pixbuf_get_has_alpha(p);
  if (GdkPixbufFormat* f = gdk_pixbuf_loader_get_format(loader.get())) {
    gchar* name = gdk_pixbuf_format_get_name(f);
    info.format = name;
    g_free(name);
  }
  return info;
}

Bytes huge_png() {
  Bytes b = make_image("png", 4, 4);
  for (std::size_t at : {16u, 20u}) {                                    // IHDR width and height, big-endian
    b[at] = 0x00, b[at + 1] = 0x00, b[at + 2] = 0xEA, b[at + 3] = 0x60;  // 60000
  }
  // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12. It is
  // recomputed so that a decoder gets as far as the declared size instead of stopping at a
  // checksum error.
  const std::uint32_t crc = crc32(b.data() + 12, 17);
  for (int k = 0; k < 4; ++k) b[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
  return b;
}

Bytes huge_jpeg() {
  Bytes b = make_image("jpeg", 8, 8);
  // Looks for the first baseline or progressive frame header, whose position varies with the
  // tables before it. After the marker come two length bytes and one precision byte, which puts
  // the height at i + 5 and the width at i + 7.
  for (std::size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
      b[i + 5] = 0xEA, b[i + 6] = 0x60;  // height 60000
      b[i + 7] = 0xEA, b[i + 8] = 0x60;  // width 60000
      break;
    }
  }
  return b;
}

// Written by hand, with 65535 as both screen and image size, a two-colour palette and a few bytes
// of compressed data.
Bytes huge_gif() {
  Bytes b = bytes_of("GIF89a");
  add_u16(b, 0xFFFF);
  add_u16(b, 0xFFFF);
  b.insert(b.end(), {0x80, 0x00, 0x00, 0, 0, 0, 255, 255, 255});
  b.push_back(0x2C);
  add_u16(b, 0);
  add_u16(b, 0);
  add_u16(b, 0xFFFF);
  add_u16(b, 0xFFFF);
  b.insert(b.end(), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  return b;
}

Bytes huge_bmp() {
  Bytes b = make_image("bmp", 4, 4);
  put_u32(b, 18, 60000);
  put_u32(b, 22, 60000);
  return b;
}

Bytes huge_webp() {
  // The encoder's choice of chunk decides which size fields are patched; with another chunk type
  // the picture is returned as encoded.
  Bytes b = make_image("webp", 16, 16);
  // Simple lossy layout: RIFF header, "VP8 " chunk, frame tag, start code,
  // then 14-bit width and height.
  if (b.size() > 30 && std::memcmp(b.data() + 12, "VP8 ", 4) == 0) {
    put_u16(b, 26, 0x3FFF);
    put_u16(b, 28, 0x3FFF);
  } else if (b.size() > 25 && std::memcmp(b.data() + 12, "VP8L", 4) == 0) {
    // Lossless: 14-bit width-1 and height-1 after the signature byte.
    const std::uint32_t bits = 0x3FFFu | (0x3FFFu << 14);
    // The top four bits are kept, since they hold flags and not size. Both fields store the size
    // minus one, so 0x3FFF declares 16384.
    put_u32(b, 21, ((b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24)) & 0xF0000000u) | bits);
  }
  return b;
}

}  // namespace fixtures
