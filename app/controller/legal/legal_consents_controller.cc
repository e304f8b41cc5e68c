/*
 * Loads a list of legal consents, derives the accepted ones from it, and runs the cookie change,
 * the archive download and the preview on that state. The environment hides where the list comes
 * from: the account's own consents or the audit of another user, the latter converted to the same
 * type. After a cookie change the list is loaded again and then the banner is refreshed, so both
 * follow the server's answer. Each operation looks at detached_ after its awaits before it touches
 * the state again.
 */
#include "app/controller/legal/legal_consents_controller.h"

#include "app/controller/legal/cookie_consent_banner_controller.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

Task<std::vector<UserLegalConsent>> own_consents() {
  auto read = ServiceLocator::instance().get<LegalUseCases>().list_my_consents();
  std::vector<UserLegalConsent> consents = co_await std::move(read);
  co_return consents;
}

// Turns audit items into the type the dialog lists. Only the five fields below are carried over;
// the rest of a consent keeps its defaults. The id is taken by value, so the coroutine owns it
// across the await.
Task<std::vector<UserLegalConsent>> audited_consents(std::string user_id) {
  auto read = ServiceLocator::instance().get<RootUseCases>().get_user_consents_root(std::move(user_id));
  std::vector<UserConsentAuditItem> items = co_await std::move(read);
  std::vector<UserLegalConsent> out;
  out.reserve(items.size());
  for (auto& item : items) {
    UserLegalConsent c;
    c.kind = std::move(item.kind);
    c.action = std::move(item.action);
    c.policy_version = std::move(item.policy_version);
    c.document_id = std::move(item.document_id);
    c.created_at = item.created_at;
    out.push_back(std::move(c));
  }
  co_return out;
}

Task<std::vector<std::uint8_t>> download_legal_document_bytes(std::string id) {
  auto download = ServiceLocator::instance().get<LegalUseCases>().download_by_id(std::move(id));
  LegalFile file = co_await std::move(download);
  co_return std::move(file.data);
}

Task<void> record_own_cookie(std::string id, bool granted) {
  auto record = ServiceLocator::instance().get<LegalUseCases>().record_cookie_consent(std::move(id), granted);
  co_await std::move(record);
}

}  // namespace

LegalConsentsEnvironment LegalConsentsController::default_environment(std::optional<std::string> user_id) {
  LegalConsentsEnvironment env;
  if (user_id) {
    // The lambda holds its own copy of the id, since the parameter is gone by the time the loader
    // runs.
    env.load = [id = *user_id] { return audited_consents(id); };
  } else {
    env.load = [] { return own_consents(); };
  }
  env.record_cookie = [](std::string id, bool granted) { return record_own_cookie(std::move(id), granted); };
  env.download_archive = [](std::string id) { return download_and_save_legal_archive(std::move(id)); };
  env.refresh_banner = [] { return refresh_cookie_consent_banner(); };
  env.load_document = [](std::string id) { return download_legal_document_bytes(std::move(id)); };
  env.show_error = [](std::exception_ptr error) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_error_from_exception(error);
  };
  env.new_id = [] { return new_consent_id(); };
  return env;
}

std::optional<LegalConsentsController::Preview> LegalConsentsController::preview_of(
    const UserLegalConsent& consent) const {
  if (!can_open(consent) || !env_.load_document) return std::nullopt;
  // The loader and the trimmed id are copied into the preview, which therefore needs neither this
  // controller nor the consent once it has been handed out.
  auto load = env_.load_document;
  const std::string id = text::trim(*consent.document_id);
  return Preview{legal_kind_label(consent.kind) + ".pdf", [load, id] { return load(id); }};
}

bool LegalConsentsController::can_open(const UserLegalConsent& consent) const {
  // A running download blocks every consent, not only the one being downloaded.
  if (consent.kind == "cookie" || downloading_id_) return false;
  return consent.document_id && !text::trim(*consent.document_id).empty();
}

Work<void> LegalConsentsController::load(bool silent) {
  // A silent load leaves loading_ as it is, so the list on screen is not replaced by a loading
  // state while it runs.
  if (!silent) {
    loading_ = true;
    changed();
  }
  std::exception_ptr failure;
  std::vector<UserLegalConsent> consents;
  try {
    auto read = env_.load();
    consents = co_await std::move(read);
  } catch (...) {
    failure = std::current_exception();
  }
  // The error is shown even after the dialog has closed; the earlier consents are kept.
  if (failure) {
    if (env_.show_error) env_.show_error(failure);
    if (detached_) co_return;
    loading_ = false;
    changed();
    co_return;
  }
  if (detached_) co_return;
  // accepted_ is derived from consents_, so the two are replaced together.
  consents_ = std::move(consents);
  accepted_ = accepted_legal_consents(consents_);
  loading_ = false;
  changed();
}

Work<void> LegalConsentsController::toggle_cookie_consent() {
  co_await changes("change_cookie_consent");
  // Tested after the await above, because another change may have begun while this one was
  // suspended.
  if (!own_ || saving_) co_return;
  // Fixed before anything is sent: with a consent in force wanted is false and the record
  // withdraws it, otherwise it is true and gives it.
  const bool wanted = !cookie_granted();
  saving_ = true;
  changed();
  try {
    // Giving and withdrawing reuse the id of the first cookie consent; a new id is made only when
    // the history has none.
    std::string id = first_cookie_consent_id(consents_);
    if (id.empty()) id = env_.new_id();
    auto record = env_.record_cookie(std::move(id), wanted);
    co_await std::move(record);
    // load() reports its own failure instead of throwing, so the banner is refreshed even when the
    // list could not be read again. A failed record skips both steps.
    auto reload = load(true);
    co_await std::move(reload);
    auto refresh = env_.refresh_banner();
    co_await std::move(refresh);
  } catch (...) {
    if (env_.show_error) env_.show_error(std::current_exception());
  }
  if (detached_) co_return;
  saving_ = false;
  changed();
}

Work<void> LegalConsentsController::download(UserLegalConsent consent) {
  const std::string id = consent.document_id ? text::trim(*consent.document_id) : std::string();
  if (id.empty() || downloading_id_) co_return;
  downloading_id_ = id;
  changed();
  // Nothing is caught here: download_archive must not throw, or downloading_id_ would stay set and
  // block further downloads and previews.
  auto work = env_.download_archive(id);
  co_await std::move(work);
  if (detached_) co_return;
  downloading_id_.reset();
  changed();
}

std::string legal_consent_subtitle(const UserLegalConsent& consent) {
  std::string out = legal_kind_label(consent.kind);
  // A version of blanks alone counts as none, so no dangling separator appears.
  const std::string version = consent.policy_version ? text::trim(*consent.policy_version) : std::string();
  if (!version.empty()) out += " · " + version;
  return out;
}

}  // namespace app
