/*
 * Loads the anonymous cookie consents whole through the legal use cases, narrows them in memory
 * and turns each one into display text. fetch_all supplies the list the base class holds, and
 * visible() applies consents_matching to it with the stored search text, so a new search needs no
 * new fetch. Withdrawing and deleting wait for changes() and then hand their server call to
 * run_action, while history goes straight to the use cases. Unless the constructor was given the
 * use cases, on_init has to run first, because use_cases() throws while the pointer is null.
 */
#include "app/controller/apps/admin/anonymous_cookie_list_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

bool present(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

// Both sides are lowercased, so the query "AB" finds the id "x-ab1". The result holds copies,
// independent of the list passed in.
std::vector<AnonymousCookieConsent> consents_matching(const std::vector<AnonymousCookieConsent>& consents,
                                                      const std::string& query) {
  const std::string needle = text::to_lower(query);
  if (needle.empty()) return consents;
  std::vector<AnonymousCookieConsent> out;
  for (const auto& c : consents) {
    if (text::to_lower(c.consent_id).find(needle) != std::string::npos) out.push_back(c);
  }
  return out;
}

std::string consent_state_label(const AnonymousCookieConsent& consent) {
  return consent.action == "granted" ? tr("admin_audit_consent_granted")
                                     : tr("admin_audit_consent_withdrawn");
}

std::string consent_summary(const AnonymousCookieConsent& consent) {
  std::string out = consent_state_label(consent) + " · " + format_legal_date_time(consent.created_at);
  // Each pointer leads to an optional, hence the double dereference, which is valid only once
  // present() has ruled out a missing value. The browser is left out of this summary and appears
  // in the history lines.
  for (const auto* part : {&consent.ip, &consent.page_url}) {
    if (present(*part)) out += " · " + **part;
  }
  return out;
}

std::string consent_history_lines(const AnonymousCookieConsent& consent) {
  std::vector<std::string> lines{format_legal_date_time(consent.created_at)};
  for (const auto* part : {&consent.ip, &consent.user_agent, &consent.page_url}) {
    if (present(*part)) lines.push_back(**part);
  }
  // The time keeps its line even when there is none.
  std::string out = lines.front();
  // Starts at 1 because the time is already in `out`. An empty time with an address and a page
  // gives a blank first line and two filled ones.
  for (std::size_t i = 1; i < lines.size(); ++i) out += '\n' + lines[i];
  return out;
}

std::string consent_row_action(const AnonymousCookieConsent& consent, bool root) {
  if (consent.action == "granted") return "withdraw";
  return root ? "delete" : "";
}

AnonymousCookieListController::AnonymousCookieListController(AppearanceNotifier& appearance,
                                                             LegalUseCases* use_cases, CatalogNotices notices)
    : WholeListController(appearance, kListRegion, std::move(notices)), use_cases_(use_cases) {}

void AnonymousCookieListController::on_init() {
  auto& l = ServiceLocator::instance();
  // Use cases given to the constructor win over the registered ones.
  if (!use_cases_ && l.is_registered<LegalUseCases>()) use_cases_ = &l.get<LegalUseCases>();
  WholeListController::on_init();
}

LegalUseCases& AnonymousCookieListController::use_cases() {
  if (!use_cases_) throw std::logic_error("The legal service is not available.");
  return *use_cases_;
}

void AnonymousCookieListController::set_search(const std::string& text) {
  std::string trimmed = text::trim(text);
  // The comparison follows the trimming: with "ab" stored, typing "ab " updates nothing.
  if (trimmed == search_) return;
  search_ = std::move(trimmed);
  update({kListRegion});
}

Task<std::vector<AnonymousCookieConsent>> AnonymousCookieListController::fetch_all() {
  auto list = use_cases().list_anonymous_cookie_consents();
  co_return co_await std::move(list);
}

Work<bool> AnonymousCookieListController::withdraw(std::string consent_id) {
  co_await changes("change_cookie_withdraw");
  // The lambda captures nothing and takes self and the id as parameters: parameters are kept in
  // the coroutine's frame, while captures would die with this temporary lambda, possibly before
  // the call finishes.
  auto call = [](AnonymousCookieListController* self, std::string id) -> Task<void> {
    auto withdraw = self->use_cases().withdraw_anonymous_cookie_consent(std::move(id));
    co_await std::move(withdraw);
  }(this, std::move(consent_id));
  auto run = run_action(std::move(call));
  co_return co_await std::move(run);
}

Work<bool> AnonymousCookieListController::delete_withdrawn(std::string consent_id) {
  co_await changes("change_cookie_delete");
  auto call = [](AnonymousCookieListController* self, std::string id) -> Task<void> {
    auto remove = self->use_cases().delete_withdrawn_anonymous_cookie_consent(std::move(id));
    co_await std::move(remove);
  }(this, std::move(consent_id));
  auto run = run_action(std::move(call));
  co_return co_await std::move(run);
}

Work<std::vector<AnonymousCookieConsent>> AnonymousCookieListController::history(std::string consent_id) {
  auto read = use_cases().anonymous_cookie_consent_history(std::move(consent_id));
  co_return co_await std::move(read);
}

}  // namespace app
