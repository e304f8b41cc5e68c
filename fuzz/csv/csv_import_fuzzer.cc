// The import of CSV files: the header check and the rewrite for the server of
// the stock, supply-plan (nine columns) and product (seven columns) imports,
// and of a header given by the input itself. What passes is UTF-8 without a
// byte-order mark or CR, starts with the canonical header and reads back
// with it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/csv_io.h"
#include "fuzz/fuzz_check.h"

namespace {

// The real translation tables in Russian, so the English and Russian header
// names are accepted as in the application.
const app::Translator& translator() {
  static const std::unique_ptr<app::Translator> loaded = [] {
    const std::filesystem::path dir = QUENLO_LANG_DIR;
    auto t = std::make_unique<app::Translator>(dir);
    std::vector<std::optional<std::string>> files;
    for (const auto& name : app::Translator::file_names()) {
      std::ifstream in(dir / name);
      std::ostringstream text;
      text << in.rdbuf();
      files.push_back(in ? std::optional<std::string>(text.str()) : std::nullopt);
    }
    t->load(app::Language::from_code("ru"), files);
    return t;
  }();
  return *loaded;
}

void check_rewrite(const std::vector<std::string>& canonical, const app::CsvImportResult& result) {
  const std::string out(result.bytes.begin(), result.bytes.end());
  FUZZ_CHECK(fuzz::is_utf8(out));
  // No byte-order mark unless the expected header itself begins with one.
  FUZZ_CHECK(!out.starts_with("\xEF\xBB\xBF") || canonical.front().starts_with("\xEF\xBB\xBF"));
  FUZZ_CHECK(out.find('\r') == std::string::npos);
  const auto records = app::csv::read_records(out, ',');
  FUZZ_CHECK(!records.empty());
  FUZZ_CHECK(records.front() == canonical);
  FUZZ_CHECK(out.starts_with(app::csv::write_row(canonical, ',')));
}

void import_with(const std::vector<std::string>& canonical, const app::CsvHeaderAliases& aliases,
                 std::span<const std::uint8_t> bytes) {
  try {
    check_rewrite(canonical, app::CsvIo::normalize_import(canonical, aliases, bytes));
  } catch (const app::CsvFormatError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(what == app::kCsvEmpty || what == app::kCsvInvalidHeader);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const auto& kind =
      (data[0] & 1) ? app::CsvHeaderController::nine_columns() : app::CsvHeaderController::seven_columns();
  if (data[0] & 2) {
    // The input's own first line is the expected header, its names the aliases.
    const std::string text = app::csv::normalize_line_ends(app::CsvIo::decode_bytes(bytes));
    const auto records = app::csv::read_records(text.substr(0, text.find('\n')), ';');
    const auto& canonical = records.front();
    import_with(canonical, app::CsvIo::build_header_aliases(canonical, canonical), bytes);
    return 0;
  }
  const auto canonical = kind.canonical_headers(&translator());
  try {
    check_rewrite(canonical, kind.normalize_import_for_upload(bytes, &translator()));
  } catch (const app::CsvFormatError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(what == app::kCsvEmpty || what == app::kCsvInvalidHeader);
  }
  return 0;
}
