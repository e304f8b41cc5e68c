/*
 * Supplies the sign-in screen tests with a legal repository that answers from memory and a fixture
 * that wires it up. The fixture's constructor registers the fake behind the real use cases, gives
 * the navigator a set of blank pages and starts recording snack bar messages; its destructor stops
 * the recording. Repository calls that these screens have no use for throw, so an unexpected one
 * shows up as an error instead of an invented answer.
 */
#include "tests/unit/auth/auth_test_support.h"

#include <stdexcept>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/domain/usecases/legal_use_cases.h"

namespace test {
namespace {

// The methods that call this contain no co_await or co_return, so they are plain functions and not
// coroutines: the exception leaves the call itself, before any task exists to be awaited. Being
// noreturn, it also lets them end without returning a task.
[[noreturn]] void not_for_sign_in() {
  throw std::logic_error("not used by the sign-in screens");
}

app::LegalDocument document(std::string id, std::string kind) {
  app::LegalDocument d;
  d.id = std::move(id);
  d.kind = std::move(kind);
  d.version = "1";
  d.title = d.kind;
  d.status = "current";
  return d;
}

}  // namespace

app::Task<app::LegalCurrentSet> FakeLegalRepository::get_current_documents() {
  // Counted before the failure check, so failed reads are included in the number.
  ++current_reads;
  // Unlike the unused methods this one is a coroutine, so the error is raised inside its body and
  // reaches whoever awaits the task.
  if (current_fails) throw unreachable();
  co_return current;
}
app::Task<std::vector<app::LegalDocument>> FakeLegalRepository::list_upcoming_documents() {
  not_for_sign_in();
}
app::Task<app::LegalUserStatus> FakeLegalRepository::get_status() {
  not_for_sign_in();
}
app::Task<app::LegalUserStatus> FakeLegalRepository::accept(app::LegalAcceptance) {
  not_for_sign_in();
}
app::Task<std::vector<app::UserLegalConsent>> FakeLegalRepository::list_my_consents() {
  co_return consents;
}
app::Task<void> FakeLegalRepository::record_cookie_consent(std::string, bool, std::string, std::string) {
  not_for_sign_in();
}
app::Task<app::LegalFile> FakeLegalRepository::download_by_id(std::string, bool) {
  not_for_sign_in();
}
app::Task<app::LegalFile> FakeLegalRepository::download_archive(std::string) {
  not_for_sign_in();
}
app::Task<app::LegalFile> FakeLegalRepository::download_source(std::string) {
  not_for_sign_in();
}
app::Task<std::vector<app::LegalDocument>> FakeLegalRepository::list_documents() {
  not_for_sign_in();
}
app::Task<app::LegalDocument> FakeLegalRepository::save_source(std::string, std::string) {
  not_for_sign_in();
}
app::Task<app::LegalDocument> FakeLegalRepository::fork_document(std::string, std::string) {
  not_for_sign_in();
}
app::Task<void> FakeLegalRepository::delete_document(std::string) {
  not_for_sign_in();
}
app::Task<std::vector<app::AnonymousCookieConsent>> FakeLegalRepository::list_anonymous_cookie_consents() {
  not_for_sign_in();
}
app::Task<std::vector<app::AnonymousCookieConsent>> FakeLegalRepository::anonymous_cookie_consent_history(
    std::string) {
  not_for_sign_in();
}
app::Task<void> FakeLegalRepository::withdraw_anonymous_cookie_consent(std::string) {
  not_for_sign_in();
}
app::Task<void> FakeLegalRepository::delete_withdrawn_anonymous_cookie_consent(std::string) {
  not_for_sign_in();
}

// Builds one current document of each of four kinds; whether registration is open is set
// separately, so a test can close it while the documents stay complete.
app::LegalCurrentSet complete_legal_set(bool registration_enabled) {
  app::LegalCurrentSet set;
  set.documents = {document("d1", "offer"), document("d2", "privacy"), document("d3", "pdn"),
                   document("d4", "tariffs")};
  set.registration_enabled = registration_enabled;
  return set;
}

AuthScreenTest::AuthScreenTest() {
  auto& l = locator();
  l.register_instance<app::LegalRepository>(legal_repo);
  // The factory looks up the repository when it runs, so the fake must be registered under
  // app::LegalRepository by then. It holds the locator by reference.
  l.register_lazy<app::LegalUseCases>(
      [&l] { return std::make_shared<app::LegalUseCases>(l.get<app::LegalRepository>()); });

  std::vector<app::RoutePage> pages;
  for (const char* name :
       {"/", "/auth/login", "/auth/verify_email", "/auth/forgot_password", "/auth/register_account",
        "/auth/oauth/yandex", "/auth/oauth/vk", "/error/404", "/app/workspace/list", "/app/issues/mine"}) {
    // Every route gets an empty content object, so a test can follow where navigation goes without
    // building real screens.
    pages.push_back({name, [] { return std::make_unique<app::RouteContent>(); }, {}});
  }
  navigator->set_pages(std::move(pages));
  navigation = std::make_unique<app::FrameNavigation>(*navigator);

  auto& queue = l.get<app::SnackBarQueue>();
  notices_changed_ = queue.signal_changed().connect([this, &queue] {
    // The signal may come with no current message, or again with the one last noted; both are
    // skipped. Messages A, A, B, A are thus recorded as A, B, A, and a repeat in direct succession
    // counts once.
    if (queue.current() && (notices.empty() || notices.back() != queue.current()->message))
      notices.push_back(queue.current()->message);
  });
}

AuthScreenTest::~AuthScreenTest() {
  // The handler captures this and writes to notices, so it is disconnected here, while the members
  // still exist; a later change of the queue would otherwise reach a destroyed fixture.
  notices_changed_.disconnect();
}

}  // namespace test
