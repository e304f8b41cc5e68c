// The conversion tool's state: the JSON file chosen for upload, the running
// conversion, and the history of the user's newest 20 conversions with its
// renames and deletions. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/ombrel_conversion.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class OmbrelRepository;
class OmbrelUseCases;

struct OmbrelConverterEnvironment {
  // The conversion repository; the controller builds its own use cases over it.
  std::function<OmbrelRepository&()> repository;
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
};

// Over the conversion repository registered in the service locator.
OmbrelConverterEnvironment ombrel_converter_environment();

// "report.json" -> "report.xlsx"; a name without an extension is kept; an
// empty name gives "result.xlsx".
std::string xlsx_name_from_source(std::string_view source_name);
// The name without its last extension (a "." and one or more other
// characters at its end).
std::string strip_last_extension(std::string_view name);
// The save name of a conversion result: the server's name unless it is
// empty or "result.xlsx", then the one made from the uploaded file's name.
std::string converted_result_name(std::string_view result_name, std::string_view source_name);
// The first column of the history: the name, else the source file's name.
std::string conversion_display_name(const OmbrelConversion& conversion);

class OmbrelConverterController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kUploadRegion = "ombrel_upload";
  static constexpr const char* kHistoryRegion = "ombrel_history";

  OmbrelConverterController(AppearanceNotifier& appearance, OmbrelConverterEnvironment env);
  ~OmbrelConverterController() override;

  // Loads the history once (without waiting).
  void on_init() override;
  // A change kept running after its screen went has ended: the history this
  // screen read meanwhile is read again.
  void reload_after_change() override { start_load_history(); }

  Work<void> load_history();
  void start_load_history();
  void set_file(std::string name, std::vector<std::uint8_t> bytes);
  void clear_file();
  Work<std::optional<OmbrelConvertResult>> convert();
  Work<std::optional<OmbrelFileData>> download_source(std::string id);
  Work<std::optional<OmbrelFileData>> download_result(std::string id);
  Work<bool> update_conversion_name(std::string id, std::string name);
  Work<void> delete_conversion(std::string id);

  const std::optional<std::string>& selected_file_name() const noexcept { return file_name_; }
  // Taken over when set; the conversion sends these same bytes.
  const std::optional<SharedBytes>& selected_file_bytes() const noexcept { return file_bytes_; }
  bool converting() const noexcept { return converting_; }
  const std::vector<OmbrelConversion>& history() const noexcept { return history_; }
  bool history_loading() const noexcept { return history_loading_; }
  // The last load of the history failed.
  bool history_failed() const noexcept { return history_failed_; }
  std::int64_t history_total() const noexcept { return history_total_; }
  std::int64_t history_version() const noexcept { return history_version_; }
  const OmbrelConversion* find(const std::string& id) const;

 private:
  Task<std::optional<OmbrelFileData>> download(std::string id, bool source);
  OmbrelUseCases& use_cases();

  OmbrelConverterEnvironment env_;
  std::unique_ptr<OmbrelUseCases> use_cases_;
  std::optional<std::string> file_name_;
  std::optional<SharedBytes> file_bytes_;
  bool converting_ = false;
  std::vector<OmbrelConversion> history_;
  bool history_loading_ = false;
  bool history_failed_ = false;
  std::int64_t history_total_ = 0;
  std::int64_t history_version_ = 0;
  UiScope scope_;  // last: dies first
};

}  // namespace app
