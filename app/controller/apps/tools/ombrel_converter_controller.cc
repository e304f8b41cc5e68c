/*
 * Runs the conversion tool: it keeps the chosen file, sends it for conversion, and loads, renames
 * and deletes history rows through use cases built over the environment's repository. Operations
 * are coroutines that change the state, then call update with the region to redraw. Failures of
 * the server calls go to the environment's show_error and come back as an empty optional or false
 * where there is a result. The history version rises whenever the rows are replaced or edited, so
 * a view can tell that its copy is stale.
 */
#include "app/controller/apps/tools/ombrel_converter_controller.h"

#include <algorithm>

#include "app/di/service_locator.h"
#include "app/domain/usecases/ombrel_use_cases.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"

namespace app {

OmbrelConverterEnvironment ombrel_converter_environment() {
  OmbrelConverterEnvironment env;
  env.repository = []() -> OmbrelRepository& { return ServiceLocator::instance().get<OmbrelRepository>(); };
  env.show_error = [](std::exception_ptr error, std::string fallback) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_error_from_exception(error, fallback);
  };
  return env;
}

std::string strip_last_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot in last place is no extension: in "report." the dot is at 6 and the size is 7, so the
  // name is kept whole. "a.tar.json" loses only ".json".
  if (dot == std::string_view::npos || dot + 1 == name.size()) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string xlsx_name_from_source(std::string_view source_name) {
  if (source_name.empty()) return "result.xlsx";
  const auto dot = source_name.rfind('.');
  // Here too a name without a real extension comes back as it is, with no ".xlsx" added.
  if (dot == std::string_view::npos || dot + 1 == source_name.size()) return std::string(source_name);
  return std::string(source_name.substr(0, dot)) + ".xlsx";
}

std::string converted_result_name(std::string_view result_name, std::string_view source_name) {
  // "result.xlsx" is treated like an empty name: with "report.json" uploaded, the result is saved
  // as "report.xlsx".
  if (result_name.empty() || result_name == "result.xlsx") return xlsx_name_from_source(source_name);
  return std::string(result_name);
}

std::string conversion_display_name(const OmbrelConversion& conversion) {
  return conversion.name.empty() ? conversion.source_filename : conversion.name;
}

OmbrelConverterController::OmbrelConverterController(AppearanceNotifier& appearance,
                                                     OmbrelConverterEnvironment env)
    : MyController(appearance), env_(std::move(env)) {}

OmbrelConverterController::~OmbrelConverterController() = default;

OmbrelUseCases& OmbrelConverterController::use_cases() {
  // Built on first use and kept, so the repository is asked for once, not in the constructor.
  if (!use_cases_) use_cases_ = std::make_unique<OmbrelUseCases>(env_.repository());
  return *use_cases_;
}

void OmbrelConverterController::on_init() {
  MyController::on_init();
  start_load_history();
}

void OmbrelConverterController::start_load_history() {
  // The scope owns the running load, so the caller need not wait for it.
  scope_.spawn(load_history());
}

// The pointer leads into history_: a reload or a deletion can invalidate it, so don't hold it
// across a co_await.
const OmbrelConversion* OmbrelConverterController::find(const std::string& id) const {
  for (const auto& c : history_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

Work<void> OmbrelConverterController::load_history() {
  history_loading_ = true;
  history_failed_ = false;
  update({kHistoryRegion});
  try {
    auto list = use_cases().list_conversions();
    PaginatedOmbrelConversions page = co_await std::move(list);
    history_ = std::move(page.items);
    history_total_ = page.total;
    // Raised only on success; a failed load leaves rows, total and version as they were.
    ++history_version_;
  } catch (...) {
    // The table keeps its rows; without any it says the load failed, with
    // a retry, never that there is nothing.
    history_failed_ = true;
    if (env_.show_error) env_.show_error(std::current_exception(), "ombrel.list.failed");
  }
  history_loading_ = false;
  update({kHistoryRegion});
}

// Name and bytes are set and cleared together, because convert() needs both.
void OmbrelConverterController::set_file(std::string name, std::vector<std::uint8_t> bytes) {
  file_name_ = std::move(name);
  file_bytes_ = std::move(bytes);
  update({kUploadRegion});
}

void OmbrelConverterController::clear_file() {
  file_name_.reset();
  file_bytes_.reset();
  update({kUploadRegion});
}

Work<std::optional<OmbrelConvertResult>> OmbrelConverterController::convert() {
  co_await changes("change_conversion_convert");
  // Checked after the await above, so it judges the selection as it stands once the coroutine goes
  // on. With no file it ends before converting_ is set.
  if (!file_name_ || !file_bytes_) co_return std::nullopt;
  converting_ = true;
  update({kUploadRegion});
  std::optional<OmbrelConvertResult> result;
  try {
    // The request shares the picked bytes; nothing is copied here.
    auto run = use_cases().convert(*file_bytes_, *file_name_);
    result = co_await std::move(run);
  } catch (...) {
    env_.show_error(std::current_exception(), "ombrel.convert.failed");
  }
  // Reached after success and failure alike, so the busy flag can't stay set when the request
  // throws.
  converting_ = false;
  update({kUploadRegion});
  // The history is reloaded even after a failed conversion, and the result is returned without
  // waiting for it.
  start_load_history();
  co_return result;
}

Task<std::optional<OmbrelFileData>> OmbrelConverterController::download(std::string id, bool source) {
  try {
    if (source) {
      auto run = use_cases().download_source(std::move(id));
      OmbrelFileData data = co_await std::move(run);
      co_return data;
    }
    auto run = use_cases().download_result(std::move(id));
    OmbrelFileData data = co_await std::move(run);
    co_return data;
  } catch (...) {
    env_.show_error(std::current_exception(), "ombrel.download.failed");
  }
  co_return std::nullopt;
}

Work<std::optional<OmbrelFileData>> OmbrelConverterController::download_source(std::string id) {
  return as_work(this, download(std::move(id), true));
}

Work<std::optional<OmbrelFileData>> OmbrelConverterController::download_result(std::string id) {
  return as_work(this, download(std::move(id), false));
}

Work<bool> OmbrelConverterController::update_conversion_name(std::string id, std::string name) {
  co_await changes("change_conversion_rename");
  try {
    auto run = use_cases().update_conversion_name(id, std::move(name));
    OmbrelConversion updated = co_await std::move(run);
    // The row is looked up only after the answer, since a reload may have replaced history_ during
    // the wait. If the id is no longer listed, the rename still counts as done and the version
    // stays.
    for (auto& c : history_) {
      if (c.id == id) {
        c = updated;
        ++history_version_;
        update({kHistoryRegion});
        break;
      }
    }
    co_return true;
  } catch (...) {
    env_.show_error(std::current_exception(), "ombrel.update.failed");
  }
  co_return false;
}

Work<void> OmbrelConverterController::delete_conversion(std::string id) {
  co_await changes("change_conversion_delete");
  try {
    auto run = use_cases().delete_conversion(id);
    std::string message = co_await std::move(run);
    (void)message;
    std::erase_if(history_, [&](const OmbrelConversion& c) { return c.id == id; });
    // Lowers the total by one but never below zero: 21 becomes 20, and 0 stays 0. The inner max
    // keeps the upper bound from falling under the lower one, which std::clamp requires.
    history_total_ =
        std::clamp<std::int64_t>(history_total_ - 1, 0, std::max<std::int64_t>(history_total_, 0));
    ++history_version_;
    update({kHistoryRegion});
  } catch (...) {
    env_.show_error(std::current_exception(), "ombrel.delete.failed");
  }
}

}  // namespace app
