// The columns of one kind of CSV file and the header texts derived from them.
// The texts come from the translation tables on every call, so a change of the
// interface language takes effect at once:
//
//   auto result = CsvHeaderController::nine_columns().normalize_import_for_upload(bytes);
//   // result.bytes go to the server's CSV operation unchanged
//
// Exports build their text with CsvIo::build_export_text(localized_headers(), rows)
// and save CsvIo::encode_for_download of it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/helpers/utils/files/csv_io.h"

namespace app {

class Translator;

class CsvHeaderController {
 public:
  // name, full name, model, article, description, manufacturer's INN, unit,
  // quantity, note: the exports and the imports of warehouses and plans.
  static const CsvHeaderController& nine_columns();
  // The first seven of those: the product catalogue's import.
  static const CsvHeaderController& seven_columns();

  explicit CsvHeaderController(std::vector<std::string_view> header_keys)
      : header_keys_(std::move(header_keys)) {}

  const std::vector<std::string_view>& header_keys() const noexcept { return header_keys_; }

  // Without a translator the process's current one; without that, the keys.
  std::vector<std::string> canonical_headers(const Translator* translator = nullptr) const;
  std::vector<std::string> localized_headers(const Translator* translator = nullptr) const;
  std::vector<std::string> english_headers(const Translator* translator = nullptr) const;
  std::vector<std::string> russian_headers(const Translator* translator = nullptr) const;
  // The canonical, interface-language, English and Russian names, later ones
  // replacing earlier ones.
  CsvHeaderAliases all_aliases(const Translator* translator = nullptr) const;

  // CsvIo::normalize_import with this kind's headers; throws CsvFormatError.
  CsvImportResult normalize_import_for_upload(std::span<const std::uint8_t> bytes,
                                              const Translator* translator = nullptr) const;
  // The same with the current translator's headers, the file decoded and
  // rewritten on a worker so that a file of many megabytes never stalls the
  // main loop.
  Task<CsvImportResult> normalize_import_off_loop(std::vector<std::uint8_t> bytes) const;

 private:
  std::vector<std::string> variant(std::string_view code, const Translator* translator) const;

  std::vector<std::string_view> header_keys_;
};

}  // namespace app
