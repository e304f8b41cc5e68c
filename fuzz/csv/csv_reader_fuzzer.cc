// The CSV reader on any text: records end only at line feeds outside quotes,
// written records read back unchanged, and the export encoding keeps the text.
// The first byte picks the separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/helpers/utils/files/csv_io.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char delimiter = (data[0] & 1) ? ';' : ',';
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  const std::string decoded = app::CsvIo::decode_bytes(bytes);
  FUZZ_CHECK(fuzz::is_utf8(decoded));
  const std::string text = app::csv::normalize_line_ends(decoded);
  FUZZ_CHECK(text.find('\r') == std::string::npos);
  FUZZ_CHECK(text.size() <= decoded.size());

  const auto records = app::csv::read_records(text, delimiter);
  // n line feeds outside quotes give n + 1 records: no record ends inside quotes.
  FUZZ_CHECK(records.size() == app::csv::count_outside_quotes(text, '\n') + 1);
  for (const auto& record : records) FUZZ_CHECK(!record.empty());

  // Written back, the records read as the same records.
  std::string written;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) written += '\n';
    written += app::csv::write_row(records[i], delimiter);
  }
  FUZZ_CHECK(app::csv::read_records(written, delimiter) == records);

  // The export encoding: a byte-order mark, CR LF line ends, the same text.
  const auto encoded = app::CsvIo::encode_for_download(text);
  const std::string again = app::csv::normalize_line_ends(app::CsvIo::decode_bytes(encoded));
  FUZZ_CHECK(again == text);
  return 0;
}
