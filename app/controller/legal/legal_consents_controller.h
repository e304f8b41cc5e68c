// LegalConsentsController: the state of the legal consents dialog. For the
// own account it lists the accepted documents and the cookie consent's
// history and gives or withdraws the cookie consent; for another user (an
// administrator's view, from the audit) it only lists. One archive download
// and one cookie change at a time. Once the dialog is gone (detach()),
// running work finishes but changes no state.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/navigation/controller.h"
#include "app/domain/entities/legal_status.h"
#include "app/helpers/services/legal/legal_documents.h"

namespace app {

struct LegalConsentsEnvironment {
  // The own consents, or the other user's.
  std::function<Task<std::vector<UserLegalConsent>>()> load;
  std::function<Task<void>(std::string consent_id, bool granted)> record_cookie;
  // Downloads the document's archive and saves it; never fails.
  std::function<Task<void>(std::string document_id)> download_archive;
  std::function<Task<void>()> refresh_banner;
  // The document's file (not its signature), for the preview.
  std::function<Task<std::vector<std::uint8_t>>(std::string document_id)> load_document;
  std::function<void(std::exception_ptr)> show_error;
  std::function<std::string()> new_id;
};

class LegalConsentsController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kRegion = "legal_consents_dialog";

  LegalConsentsController(LegalConsentsEnvironment env, bool own) : env_(std::move(env)), own_(own) {}
  // The own consents (userId absent) or another user's from the audit.
  static LegalConsentsEnvironment default_environment(std::optional<std::string> user_id);

  Work<void> load(bool silent = false);
  // Gives the cookie consent when it is not in force, else withdraws it.
  // Only for the own consents.
  Work<void> toggle_cookie_consent();
  Work<void> download(UserLegalConsent consent);
  // What a tap on a consent's card previews: the file name (the kind's label
  // and ".pdf") and the loader of its bytes; nothing when it cannot be opened
  // now.
  struct Preview {
    std::string file_name;
    std::function<Task<std::vector<std::uint8_t>>()> load;
  };
  std::optional<Preview> preview_of(const UserLegalConsent& consent) const;
  // The dialog has closed.
  void detach() { detached_ = true; }

  bool own() const noexcept { return own_; }
  bool loading() const noexcept { return loading_; }
  bool saving() const noexcept { return saving_; }
  const std::optional<std::string>& downloading_id() const noexcept { return downloading_id_; }
  const std::vector<UserLegalConsent>& consents() const noexcept { return consents_; }
  const std::vector<UserLegalConsent>& accepted() const noexcept { return accepted_; }
  std::vector<CookieConsentPeriod> cookie_periods() const { return cookie_consent_periods(consents_); }
  bool cookie_granted() const { return cookie_consent_in_force(cookie_periods()); }
  // A consent's document can be downloaded or previewed now.
  bool can_open(const UserLegalConsent& consent) const;

 private:
  void changed() {
    if (!detached_) update({kRegion});
  }

  LegalConsentsEnvironment env_;
  bool own_;
  bool detached_ = false;
  bool loading_ = true;
  bool saving_ = false;
  std::optional<std::string> downloading_id_;
  std::vector<UserLegalConsent> consents_;
  std::vector<UserLegalConsent> accepted_;
  UiScope scope_;  // last: dies first
};

// One consent line of the card: the kind label and the trimmed version
// joined by " · " (no version: the label alone).
std::string legal_consent_subtitle(const UserLegalConsent& consent);

}  // namespace app
