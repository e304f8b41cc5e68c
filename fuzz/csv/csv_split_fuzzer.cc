// Cutting an import into upload pieces: every piece starts with the header,
// stays within the piece size unless it holds one record only, and the
// pieces' records, joined, are the input's non-blank records: no record is
// split, inside quotes or elsewhere. The first byte picks the piece size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/helpers/utils/files/csv_io.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece_bytes = 1 + data[0];
  const std::vector<std::uint8_t> csv(data + 1, data + size);
  const auto pieces = app::split_csv_for_upload(csv, piece_bytes);

  const std::string text = app::csv::normalize_line_ends(app::CsvIo::decode_bytes(csv));
  const auto records = app::csv::read_records(text, ',');
  const std::string header = app::csv::write_row(records.front(), ',');
  if (app::text::trim(header).empty()) {
    FUZZ_CHECK(pieces.size() == 1 && pieces.front() == csv);
    return 0;
  }
  std::vector<app::CsvRecord> expected;
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (!app::text::trim(app::csv::write_row(records[i], ',')).empty()) expected.push_back(records[i]);
  }

  std::vector<app::CsvRecord> joined;
  for (const auto& piece : pieces) {
    const std::string body(piece.begin(), piece.end());
    FUZZ_CHECK(body.starts_with(header + "\n"));
    FUZZ_CHECK(body.ends_with("\n"));
    auto piece_records = app::csv::read_records(body, ',');
    // The header first; the final line feed leaves an empty last record.
    FUZZ_CHECK(piece_records.size() >= 2);
    FUZZ_CHECK(piece_records.front() == records.front());
    FUZZ_CHECK(piece_records.back() == app::CsvRecord{""});
    const std::size_t count = piece_records.size() - 2;
    FUZZ_CHECK(body.size() <= piece_bytes || count <= 1);
    joined.insert(joined.end(), piece_records.begin() + 1, piece_records.end() - 1);
  }
  FUZZ_CHECK(joined == expected);
  return 0;
}
