/*
 * Turns fixed lists of translation keys into the header texts of CSV files and checks imported
 * files against them. Each list is looked up in the canonical, interface, English and Russian
 * forms, and the aliases join these by column position, so a file in any of them maps to the
 * canonical header. The import methods pass both to CsvIo, either directly or through a worker
 * job.
 */
#include "app/helpers/utils/files/csv_header_controller.h"

#include <functional>
#include <memory>

#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"

namespace app {
namespace {

// A translator passed in wins over the process's current one. The result can still be null, so the
// loops that use it test it and fall back to the text of the key.
const Translator* chosen(const Translator* translator) {
  return translator ? translator : CurrentTranslator::get();
}

}  // namespace

const CsvHeaderController& CsvHeaderController::nine_columns() {
  // Built once, on the first call, and holding only keys, so a change of language never makes it
  // stale. The views point at string literals, which live as long as the program. The order of the
  // keys is the column order an import must have.
  static const CsvHeaderController kNine({"csv_header_name", "csv_header_full_name", "csv_header_model",
                                          "csv_header_article", "csv_header_description",
                                          "csv_header_inn_manufacturer", "csv_header_unit",
                                          "csv_header_planned_qty", "csv_header_note"});
  return kNine;
}

const CsvHeaderController& CsvHeaderController::seven_columns() {
  static const CsvHeaderController kSeven({"csv_header_name", "csv_header_full_name", "csv_header_model",
                                           "csv_header_article", "csv_header_description",
                                           "csv_header_inn_manufacturer", "csv_header_unit"});
  return kSeven;
}

std::vector<std::string> CsvHeaderController::variant(std::string_view code,
                                                      const Translator* translator) const {
  std::vector<std::string> out;
  const Translator* t = chosen(translator);
  for (auto key : header_keys_) out.push_back(t ? t->translate_variant(key, code) : std::string(key));
  return out;
}

std::vector<std::string> CsvHeaderController::canonical_headers(const Translator* translator) const {
  return variant("csv", translator);
}

std::vector<std::string> CsvHeaderController::english_headers(const Translator* translator) const {
  return variant("en", translator);
}

std::vector<std::string> CsvHeaderController::russian_headers(const Translator* translator) const {
  return variant("ru", translator);
}

std::vector<std::string> CsvHeaderController::localized_headers(const Translator* translator) const {
  std::vector<std::string> out;
  const Translator* t = chosen(translator);
  for (auto key : header_keys_) out.push_back(t ? t->translate(key) : std::string(key));
  return out;
}

CsvHeaderAliases CsvHeaderController::all_aliases(const Translator* translator) const {
  const auto canonical = canonical_headers(translator);
  CsvHeaderAliases aliases;
  for (const auto& names :
       {localized_headers(translator), english_headers(translator), russian_headers(translator)}) {
    // Names are paired with the canonical texts by position: the seventh name of each language
    // leads to canonical[6].
    for (auto& [token, text] : CsvIo::build_header_aliases(canonical, names)) aliases[token] = text;
  }
  return aliases;
}

CsvImportResult CsvHeaderController::normalize_import_for_upload(std::span<const std::uint8_t> bytes,
                                                                 const Translator* translator) const {
  return CsvIo::normalize_import(canonical_headers(translator), all_aliases(translator), bytes);
}

// The job owns its headers and aliases, so the worker touches neither this object nor a
// translator. std::function needs a copyable callable, and the shared pointer keeps a copy of the
// job from copying the whole file.
Task<CsvImportResult> CsvHeaderController::normalize_import_off_loop(std::vector<std::uint8_t> bytes) const {
  // The header names come from the translations here, on the UI thread.
  std::function<CsvImportResult()> job = [canonical = canonical_headers(), aliases = all_aliases(),
                                          file =
                                              std::make_shared<std::vector<std::uint8_t>>(std::move(bytes))] {
    return CsvIo::normalize_import(canonical, aliases, *file);
  };
  auto normalising = run_blocking<CsvImportResult>(std::move(job));
  CsvImportResult result = co_await std::move(normalising);
  co_return result;
}

}  // namespace app
