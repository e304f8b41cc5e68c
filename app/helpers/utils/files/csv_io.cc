/*
 * Reads, checks and writes CSV text without regard to what the columns mean. An import is decoded
 * to UTF-8, brought to LF line ends, matched by its header and written again with commas; an
 * export goes the other way, from rows to text to marked bytes. The record reader knows only LF as
 * a line end, so line ends are normalised before it runs. The functions that look for separators
 * or record ends share one quote rule and must change together. No state is kept between calls.
 */
#include "app/helpers/utils/files/csv_io.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view s) {
  // Lead bytes C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so
  // the ranges below leave them out.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // At least `extra` bytes must follow the lead byte, which keeps the loop below inside the text
    // when it ends in the middle of a character.
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The remaining bad forms show only in the finished code point: E0 80 80 gives 0, which is
    // overlong, and ED A0 80 gives D800, a surrogate.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Every byte has a character in Latin-1, so this cannot fail. A byte from 80 up becomes two: E9
// gives C3 (C0 | 3) and A9 (80 | 29).
std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Both the keys of the alias map and the header fields looked up in it pass through here; a change
// made for one side alone would stop them matching.
std::string normalize_header_token(std::string_view text) {
  return text::to_utf8(text::to_lower(text::to_unicode(text::trim(text))));
}

bool is_blank(std::string_view line) {
  return text::trim(line).empty();
}

// The end of the record that starts at `from`: the LF outside quotes, or npos.
std::size_t record_end(std::string_view text, std::size_t from) {
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == '\n' && !quoted) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

namespace csv {

// A quote may open or close anywhere in a field, so with ";" the text ab"c;d"e is the single field
// abc;de.
std::vector<CsvRecord> read_records(std::string_view text, char delimiter) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Only inside quotes is a doubled quote a character. Four quotes in a row therefore open the
      // field, add one quote and close it.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == delimiter && !quoted) {
      record.push_back(std::move(field));
      // A moved-from string has no guaranteed content, so it is cleared before the next field is
      // collected.
      field.clear();
    } else if (c == '\n' && !quoted) {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field.push_back(c);
    }
  }
  // The last record has no LF to close it and is added here, so the result is never empty.
  record.push_back(std::move(field));
  records.push_back(std::move(record));
  return records;
}

std::string escape_field(std::string_view field, char delimiter) {
  if (field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
    return std::string(field);
  }
  std::string out = "\"";
  for (char c : field) {
    // With its quotes doubled, say "hi" is written as "say ""hi""", which read_records turns back
    // into the same field.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string write_row(const CsvRecord& fields, char delimiter) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(delimiter);
    out += escape_field(fields[i], delimiter);
  }
  return out;
}

// Line breaks inside quoted fields are changed too. The LF after a CR is skipped, so CR LF CR
// gives two line ends and not three.
std::string normalize_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::size_t count_outside_quotes(std::string_view line, char c) {
  std::size_t count = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (line[i] == c && !quoted) {
      ++count;
    }
  }
  return count;
}

}  // namespace csv

std::vector<std::uint8_t> CsvIo::encode_for_download(std::string_view text) {
  // Bringing everything to LF first keeps an existing CR LF from becoming CR CR LF below.
  const std::string lf = csv::normalize_line_ends(text);
  std::vector<std::uint8_t> out(kBom.begin(), kBom.end());
  out.reserve(lf.size() + lf.size() / 16 + 3);
  for (char c : lf) {
    if (c == '\n') out.push_back('\r');
    out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

std::string CsvIo::build_export_text(const std::vector<std::string>& headers,
                                     const std::vector<CsvRecord>& rows) {
  std::string out;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) out.push_back(';');
    out += headers[i];
  }
  out.push_back('\n');
  for (const auto& row : rows) {
    out += csv::write_row(row, ';');
    out.push_back('\n');
  }
  return out;
}

std::string CsvIo::decode_bytes(std::span<const std::uint8_t> bytes) {
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (raw.starts_with(kBom)) raw.remove_prefix(kBom.size());
  // The choice is made for the whole file: a single invalid byte makes all of it Latin-1.
  if (is_valid_utf8(raw)) return std::string(raw);
  return latin1_to_utf8(raw);
}

CsvHeaderAliases CsvIo::build_header_aliases(const std::vector<std::string>& canonical,
                                             const std::vector<std::string>& names) {
  CsvHeaderAliases aliases;
  if (canonical.size() != names.size()) return aliases;
  for (std::size_t i = 0; i < canonical.size(); ++i) {
    aliases[normalize_header_token(canonical[i])] = canonical[i];
    // Later entries replace earlier ones, so when two positions share a token the last position
    // wins.
    aliases[normalize_header_token(names[i])] = canonical[i];
  }
  return aliases;
}

CsvImportResult CsvIo::normalize_import(const std::vector<std::string>& canonical,
                                        const CsvHeaderAliases& aliases,
                                        std::span<const std::uint8_t> bytes) {
  std::string decoded = decode_bytes(bytes);
  std::string_view without_mark = decoded;
  // decode_bytes has already dropped one mark; this drops the second of a file that was marked
  // twice.
  if (without_mark.starts_with(kBom)) without_mark.remove_prefix(kBom.size());
  const std::string text = csv::normalize_line_ends(without_mark);

  // A first line "sep=X" names the separator and is no data.
  std::size_t pos = 0;
  std::optional<char> hint;
  {
    const std::size_t eol = text.find('\n');
    const std::string first = text::trim(std::string_view(text).substr(0, eol));
    // Five characters are at least five bytes, so first[4] below exists. A fifth character other
    // than ";" or "," still drops the line but leaves the separator to be worked out from the
    // header.
    if (text::length(first) >= 5 && normalize_header_token(first.substr(0, 4)) == "sep=") {
      const char c = first[4];
      if (c == ';' || c == ',') hint = c;
      pos = eol == std::string::npos ? text.size() : eol + 1;
    }
  }

  // The header is the first line that is not blank.
  std::string_view rest(text);
  rest.remove_prefix(pos);
  while (true) {
    if (rest.empty()) throw CsvFormatError(kCsvEmpty);
    const std::size_t eol = rest.find('\n');
    if (!is_blank(rest.substr(0, eol))) break;
    if (eol == std::string_view::npos) throw CsvFormatError(kCsvEmpty);
    rest.remove_prefix(eol + 1);
  }
  // The header is cut as a record and not as a line, since a quoted column name may hold a line
  // break.
  const std::size_t header_end = record_end(rest, 0);
  const std::string header = text::trim(rest.substr(0, header_end));

  char delimiter = ',';
  // A hint decides alone. Otherwise ";" needs strictly more hits than ",": two against one choose
  // ";", while a tie or a header of one column stays with ",".
  if (hint) {
    delimiter = *hint;
  } else if (csv::count_outside_quotes(header, ';') > csv::count_outside_quotes(header, ',')) {
    delimiter = ';';
  }

  const auto header_records = csv::read_records(header, delimiter);
  std::vector<std::string> mapped;
  for (const auto& record : header_records) {
    for (const auto& field : record) {
      const auto hit = aliases.find(normalize_header_token(field));
      mapped.push_back(hit != aliases.end() ? hit->second : text::trim(field));
    }
  }
  // An unknown name stays as written and so fails here. The comparison covers order and number as
  // well: swapped columns or seven where nine are expected are refused.
  if (header_records.size() != 1 || mapped != canonical) throw CsvFormatError(kCsvInvalidHeader);

  std::string out = csv::write_row(canonical, ',');
  // A file of only a header gives the canonical header without a line end. Data rows are rewritten
  // field by field, with no check of their field count. A last LF survives, since it yields an
  // empty record that is written as a bare line end.
  if (header_end != std::string_view::npos) {
    for (const auto& record : csv::read_records(rest.substr(header_end + 1), delimiter)) {
      out.push_back('\n');
      out += csv::write_row(record, ',');
    }
  }
  return CsvImportResult{std::vector<std::uint8_t>(out.begin(), out.end())};
}

std::vector<std::vector<std::uint8_t>> split_csv_for_upload(const std::vector<std::uint8_t>& csv,
                                                            std::size_t piece_bytes) {
  const auto bytes_of = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  const std::string text = csv::normalize_line_ends(CsvIo::decode_bytes(csv));
  std::vector<CsvRecord> records = csv::read_records(text, ',');
  const std::string header = records.empty() ? std::string() : csv::write_row(records.front(), ',');
  // Without a header there is nothing to repeat in each piece, so the input goes back whole and
  // unchanged.
  if (text::trim(header).empty()) return {csv};
  const std::string head = header + "\n";
  std::vector<std::vector<std::uint8_t>> pieces;
  std::string piece = head;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::string line = csv::write_row(records[i], ',');
    if (text::trim(line).empty()) continue;
    const std::size_t size = line.size() + 1;
    // The first test lets a piece take its first record whatever the size, so no piece is cut with
    // a header alone. With a limit of 100, a header of 20 and records of 40, line ends included,
    // two records fill a piece exactly and the third starts a new one.
    if (piece.size() > head.size() && piece.size() + size > piece_bytes) {
      pieces.push_back(bytes_of(piece));
      piece = head;
    }
    piece += line;
    piece += '\n';
  }
  // The header is not blank here, so a file without data rows still gives one piece.
  if (!text::trim(piece).empty()) pieces.push_back(bytes_of(piece));
  return pieces;
}

}  // namespace app
