/*
 * Downloads legal files and passes their bytes to the registered save dialog. Both download
 * entries go through download_then_save(), which awaits the use case and then save();
 * save_legal_file() starts at save(). Each entry wraps its work in guarded(), so a failure ends as
 * a notice.
 */
#include "app/helpers/services/legal/legal_files.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/files/safe_file_name.h"

namespace app {
namespace {

// Without a registered notifier the error is dropped, so reporting a failure cannot itself fail on
// the lookup.
void show_failure(std::exception_ptr error) {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<AppTooltipNotifier>()) return;
  locator.get<AppTooltipNotifier>().show_error_from_exception(error, kLegalDownloadFailedKey);
}

Task<void> save(LegalFile file) {
  auto& locator = ServiceLocator::instance();
  // Both the registration and the callable inside it are checked, as calling an empty
  // std::function would throw bad_function_call.
  if (!locator.is_registered<LegalFileSaver>() || !locator.get<LegalFileSaver>().save) {
    throw std::runtime_error("no save dialog");
  }
  // The name comes from the server: only a safe base name is proposed.
  auto saving = locator.get<LegalFileSaver>().save(safe_file_base_name(file.filename, "legal_document"),
                                                   std::move(file.data));
  // The bool result is dropped: a cancelled dialog is no failure and gives no notice.
  co_await std::move(saving);
}

Task<void> guarded(Task<void> work) {
  std::exception_ptr failure;
  try {
    co_await std::move(work);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) show_failure(failure);
}

// `which` is 0 for the archive, 1 for a historical document and 2 for its signature.
Task<void> download_then_save(std::string document_id, int which) {
  auto& use_cases = ServiceLocator::instance().get<LegalUseCases>();
  LegalFile file;
  if (which == 0) {
    auto download = use_cases.download_archive(std::move(document_id));
    file = co_await std::move(download);
  } else {
    auto download = use_cases.download_by_id(std::move(document_id), which == 2);
    file = co_await std::move(download);
  }
  auto saving = save(std::move(file));
  co_await std::move(saving);
}

}  // namespace

Task<void> save_legal_file(LegalFile file) {
  auto work = guarded(save(std::move(file)));
  co_await std::move(work);
}

Task<void> download_and_save_legal_archive(std::string document_id) {
  auto work = guarded(download_then_save(std::move(document_id), 0));
  co_await std::move(work);
}

Task<void> download_and_save_historical_legal(std::string document_id, bool signature) {
  auto work = guarded(download_then_save(std::move(document_id), signature ? 2 : 1));
  co_await std::move(work);
}

}  // namespace app
