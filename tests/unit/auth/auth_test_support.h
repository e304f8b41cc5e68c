// The sign-in screens' controllers over the session fixture: a legal
// repository with a scripted current set, the auth routes as bare pages, a
// form view that stands in for the screen, and the notices as shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/controller/layout/frame_navigation.h"
#include "app/domain/repositories/legal_repository.h"
#include "app/helpers/utils/validators/my_form_validator.h"
#include "tests/unit/session/session_fixture.h"

namespace test {

class FakeLegalRepository final : public app::LegalRepository {
 public:
  app::LegalCurrentSet current;
  bool current_fails = false;
  int current_reads = 0;
  // The signed-in user's consents; none by default (nothing accepted).
  std::vector<app::UserLegalConsent> consents;

  app::Task<app::LegalCurrentSet> get_current_documents() override;
  app::Task<std::vector<app::LegalDocument>> list_upcoming_documents() override;
  app::Task<app::LegalUserStatus> get_status() override;
  app::Task<app::LegalUserStatus> accept(app::LegalAcceptance) override;
  app::Task<std::vector<app::UserLegalConsent>> list_my_consents() override;
  app::Task<void> record_cookie_consent(std::string, bool, std::string, std::string) override;
  app::Task<app::LegalFile> download_by_id(std::string, bool) override;
  app::Task<app::LegalFile> download_archive(std::string) override;
  app::Task<app::LegalFile> download_source(std::string) override;
  app::Task<std::vector<app::LegalDocument>> list_documents() override;
  app::Task<app::LegalDocument> save_source(std::string, std::string) override;
  app::Task<app::LegalDocument> fork_document(std::string, std::string) override;
  app::Task<void> delete_document(std::string) override;
  app::Task<std::vector<app::AnonymousCookieConsent>> list_anonymous_cookie_consents() override;
  app::Task<std::vector<app::AnonymousCookieConsent>> anonymous_cookie_consent_history(std::string) override;
  app::Task<void> withdraw_anonymous_cookie_consent(std::string) override;
  app::Task<void> delete_withdrawn_anonymous_cookie_consent(std::string) override;
};

// Stands in for the screen's fields: the form validates only while a view
// is attached.
class RecordingFormView final : public app::FormView {
 public:
  void show_field_errors() override { ++shown; }
  void reset_fields() override {}
  int shown = 0;
};

// A complete current set (the four registration kinds).
app::LegalCurrentSet complete_legal_set(bool registration_enabled = true);

class AuthScreenTest : public SessionTest {
 protected:
  AuthScreenTest();
  ~AuthScreenTest() override;

  // Every notice shown, as its message text.
  std::vector<std::string> notices;
  std::shared_ptr<FakeLegalRepository> legal_repo = std::make_shared<FakeLegalRepository>();
  std::unique_ptr<app::FrameNavigation> navigation;
  RecordingFormView form_view;

 private:
  sigc::connection notices_changed_;
};

}  // namespace test
