// The CSV format the system exchanges with its users: exports written for
// them (";" between fields, CR LF line ends, a UTF-8 byte-order mark) and
// imports read from them, checked against the expected header and rewritten
// for the server (UTF-8 without a mark, LF line ends, "," between fields, the
// canonical header texts).
//
// Fields follow the usual CSV quoting: a field between double quotes may hold
// the separator, line breaks and doubled quotes. The reader never splits
// inside quotes, so a quoted field that spans lines stays one field of one
// record.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A file that is not the expected CSV; the message is "empty_csv" (no header
// line) or "invalid_csv_header" (the header does not match).
class CsvFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kCsvEmpty = "empty_csv";
inline constexpr const char* kCsvInvalidHeader = "invalid_csv_header";

using CsvRecord = std::vector<std::string>;
// Normalised header text (trimmed, lower case) to the canonical header text.
using CsvHeaderAliases = std::map<std::string, std::string>;

struct CsvImportResult {
  std::vector<std::uint8_t> bytes;
};

namespace csv {

// The records of `text` (line ends already LF): a record ends at an LF outside
// quotes; n such LFs give n + 1 records, so an empty text is one record with
// one empty field and a trailing LF gives a last empty record. Inside quotes
// a doubled quote is one quote character; any other quote opens or closes the
// quoted part. A quote left open runs to the end of the text.
std::vector<CsvRecord> read_records(std::string_view text, char delimiter);

// The field as written with `delimiter`: between quotes, its quotes doubled,
// when it holds the delimiter, a quote, CR or LF; otherwise as it is.
std::string escape_field(std::string_view field, char delimiter);
// The fields escaped and joined by `delimiter` (no line end).
std::string write_row(const CsvRecord& fields, char delimiter);

// CR LF and lone CR become LF.
std::string normalize_line_ends(std::string_view text);

// How often `c` occurs outside quotes (quotes as in read_records).
std::size_t count_outside_quotes(std::string_view line, char c);

}  // namespace csv

class CsvIo {
 public:
  // The bytes an export saves: every line end CR LF, UTF-8 with EF BB BF in
  // front.
  static std::vector<std::uint8_t> encode_for_download(std::string_view text);

  // An export's text: the header texts joined by ";" (never quoted), then
  // one row per record with its fields escaped for ";"; every row, the last
  // one too, ends with a line end. Hand the result to encode_for_download.
  static std::string build_export_text(const std::vector<std::string>& headers,
                                       const std::vector<CsvRecord>& rows);

  // Checks the header of an imported file against `canonical` (through
  // `aliases`) and rewrites the file for the server. Throws CsvFormatError.
  static CsvImportResult normalize_import(const std::vector<std::string>& canonical,
                                          const CsvHeaderAliases& aliases,
                                          std::span<const std::uint8_t> bytes);

  // For each position, the canonical text and the other name (both trimmed
  // and lower-cased) map to the canonical text; lists of unequal length give
  // an empty map.
  static CsvHeaderAliases build_header_aliases(const std::vector<std::string>& canonical,
                                               const std::vector<std::string>& names);

  // The bytes as text: a leading UTF-8 byte-order mark dropped, then strict
  // UTF-8, else each byte read as one Latin-1 character.
  static std::string decode_bytes(std::span<const std::uint8_t> bytes);
};

// An import (read as CsvIo::decode_bytes does, "," between fields) cut into
// pieces of at most `piece_bytes`, each beginning with the header record;
// records (a quoted field may span lines) are never split, blank ones are
// dropped. A record larger than a piece goes alone.
std::vector<std::vector<std::uint8_t>> split_csv_for_upload(const std::vector<std::uint8_t>& csv,
                                                            std::size_t piece_bytes);

}  // namespace app
