/*
 * Turns the outcomes of catalogue operations into notices for the user. `catalog_notices()` builds
 * the callbacks, and each of them looks the notifier up when it is called. `report_catalog_batch`
 * works only through the callbacks it is given, so a caller can pass its own set. It drops blank
 * error texts first, and what remains decides between the refusal notice, the done notice, or one
 * after the other.
 */
#include "app/controller/apps/admin/catalog_notices.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"

namespace app {
namespace {

// Asked again on every notice, so callbacks built before the notifier is registered start to work
// once it is. Null means the notice is dropped silently.
AppTooltipNotifier* notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

// The separator depends on the text so far, not on the position: leading empty items add none,
// while {"a", "", "b"} with ", " gives "a, , b".
std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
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
  n.warning = [](std::string text) {
    if (auto* t = notifier())
      t->show_resolved(ResolvedAppMessage{AppMessageStatus::warn, std::move(text), std::nullopt});
  };
  n.error_after = [](std::exception_ptr error, std::string fallback_key, std::string done) {
    if (auto* t = notifier()) t->show_error_from_exception(error, fallback_key, done);
  };
  return n;
}

std::string join_lines(const std::vector<std::string>& lines) {
  return joined(lines, "\n");
}

// Drops only texts made wholly of spaces, tabs and line breaks. The others are kept in order and
// untrimmed, so the size of the answer is the number of refusals told to the user.
std::vector<std::string> batch_failures(const BatchResult& result) {
  std::vector<std::string> out;
  for (const auto& error : result.errors)
    if (error.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(error);
  return out;
}

std::string batch_outcome_text(const std::string& done, const BatchResult& result) {
  std::string text = tr("catalog_batch_count", {{"done", done}, {"count", std::to_string(result.count)}});
  const std::vector<std::string> refused = batch_failures(result);
  if (refused.empty()) return text;
  return text + ' ' + tr("catalog_batch_refused", {{"count", std::to_string(refused.size())}}) + '\n' +
         join_lines(refused);
}

void report_catalog_batch(const CatalogNotices& notices, const BatchResult& result,
                          const std::string& done_key, std::size_t sent, BatchTelling how) {
  const std::vector<std::string> refused = batch_failures(result);
  if (!refused.empty()) {
    switch (how.refusals) {
      case BatchRefusalNotice::counted: {
        std::string text = batch_outcome_text(tr(TrKey(done_key)), result);
        // A partly done batch is a warning, and falls back to the error text when no warning
        // callback is set. With a count of 0 it goes to the error text even if a warning callback
        // exists.
        const auto& tell = result.count > 0 && notices.warning ? notices.warning : notices.error_text;
        if (tell) tell(std::move(text));
        return;
      }
      case BatchRefusalNotice::first:
        if (notices.error_text) notices.error_text(refused.front());
        return;
      case BatchRefusalNotice::joined:
        if (notices.error_text) notices.error_text(joined(refused, ", "));
        // Unlike the other two cases this one does not return: the done notice below follows, so
        // the user gets two notices.
        break;
    }
  }
  if (!notices.info) return;
  switch (how.done) {
    case BatchDoneNotice::keys_sent:
      notices.info(tr(TrKey(done_key)) + " (" + std::to_string(sent) + ")");
      break;
    case BatchDoneNotice::server_count:
      // A count of 3 adds " (3)" to the done text; a count of 0 leaves the text bare instead of
      // showing " (0)".
      notices.info(result.count > 0 ? tr(TrKey(done_key)) + " (" + std::to_string(result.count) + ")"
                                    : tr(TrKey(done_key)));
      break;
    case BatchDoneNotice::plain:
      notices.info(tr(TrKey(done_key)));
      break;
    case BatchDoneNotice::none:
      break;
  }
}

}  // namespace app
