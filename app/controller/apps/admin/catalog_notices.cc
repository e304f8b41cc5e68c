#include "app/controller/apps/admin/catalog_notices.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"

namespace app {
namespace {

AppTooltipNotifier* notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

}  // namespace

CatalogNotices catalog_notices() {
  CatalogNotices n;
  n.info = [](std::string text) {
    if (auto* t = notifier())
      t->show_resolved(ResolvedAppMessage{AppMessageStatus::info, std::move(text), std::nullopt});
  };
  n.error_text = [](std::string text) {
    if (auto* t = notifier()) t->show_error_text(std::move(text));
  };
  n.error = [](std::exception_ptr error, std::string fallback_key) {
    if (auto* t = notifier()) t->show_error_from_exception(error, fallback_key);
  };
  n.event = [](std::string key) {
    if (auto* t = notifier()) t->show_event(key);
  };
  return n;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::vector<std::string> batch_failures(const BatchResult& result) {
  std::vector<std::string> out;
  for (const auto& error : result.errors)
    if (error.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(error);
  return out;
}

std::string batch_failure_text(const BatchResult& result) {
  return tr("catalog_batch_done") + " (" + std::to_string(result.count) + ")\n" +
         join_lines(batch_failures(result));
}

std::string batch_done_text(const std::string& done, const BatchResult& result) {
  return result.count > 0 ? done + " (" + std::to_string(result.count) + ")" : done;
}

void report_catalog_batch(const CatalogNotices& notices, const BatchResult& result,
                          const std::string& done_key) {
  if (!batch_failures(result).empty()) {
    if (notices.error_text) notices.error_text(batch_failure_text(result));
  } else if (notices.info) {
    notices.info(batch_done_text(tr(TrKey(done_key)), result));
  }
}

}  // namespace app
