// The anonymous cookie consents of the public web site
// ("/app/admin/site-cookies"): read whole, narrowed locally by consent id,
// one consent's history read on demand, a granted consent withdrawn and a
// withdrawn one deleted (the screen offers deletion to root only). The
// visitor's address, browser and page are the visitor's own texts: the
// screen shows them as plain text. No GTK.
#pragma once

#include <string>
#include <vector>

#include "app/controller/apps/admin/whole_list_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/cookie_consent.h"

namespace app {

class LegalUseCases;

// The consents whose id contains `query` in any case (all for an empty
// query), in list order; addresses and pages never match.
std::vector<AnonymousCookieConsent> consents_matching(const std::vector<AnonymousCookieConsent>& consents,
                                                      const std::string& query);
// "Granted" for the action "granted", "Withdrawn" for any other.
std::string consent_state_label(const AnonymousCookieConsent& consent);
// The row's description: state, time (kept, empty, when there is none), then
// the address and the page when present; joined by " · ".
std::string consent_summary(const AnonymousCookieConsent& consent);
// One history entry's lines: time, address, browser and page, each when
// present and not empty; joined by line breaks.
std::string consent_history_lines(const AnonymousCookieConsent& consent);

// The row's one action: "withdraw" for a granted consent, "delete" for any
// other when the account holds root, else none ("").
std::string consent_row_action(const AnonymousCookieConsent& consent, bool root);

class AnonymousCookieListController : public WholeListController<AnonymousCookieConsent> {
 public:
  static constexpr const char* kTag = "admin_anonymous_cookies";
  static constexpr const char* kListRegion = "anonymous_cookie_list";

  // Without `use_cases` they are taken from the service locator at on_init.
  explicit AnonymousCookieListController(AppearanceNotifier& appearance, LegalUseCases* use_cases = nullptr,
                                         CatalogNotices notices = catalog_notices());

  void on_init() override;

  const std::vector<AnonymousCookieConsent>& consents() const noexcept { return items(); }
  // The trimmed search text; only the view's rows change.
  void set_search(const std::string& text);
  const std::string& search() const noexcept { return search_; }
  std::vector<AnonymousCookieConsent> visible() const { return consents_matching(consents(), search_); }

  Work<bool> withdraw(std::string consent_id);
  Work<bool> delete_withdrawn(std::string consent_id);
  // The consent's events; failures reach the caller.
  Work<std::vector<AnonymousCookieConsent>> history(std::string consent_id);

 protected:
  Task<std::vector<AnonymousCookieConsent>> fetch_all() override;

 private:
  LegalUseCases& use_cases();

  LegalUseCases* use_cases_;
  std::string search_;
};

}  // namespace app
