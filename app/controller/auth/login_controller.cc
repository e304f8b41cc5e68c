/*
 * Signs the user in with e-mail and password or starts an OAuth sign-in, and leads on to
 * registration and password reset. on_init fills the form from the route and the storage. on_login
 * sends it and, when the server asks for legal acceptance, prompts through prompt_legal_acceptance
 * and sends it again. The last answer decides between the landing, the verification screen and
 * errors in the form. on_login and start_oauth share busy_, so neither starts while the other
 * runs.
 */
#include "app/controller/auth/login_controller.h"

#include <map>

#include "app/controller/auth/auth_errors.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/navigation/route_query.h"
#include "app/helpers/oauth/oauth_links.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/validators/my_string_utils.h"

namespace app {
namespace {

LocalStorage& storage() {
  return ServiceLocator::instance().get<LocalStorage>();
}

bool has_marker(const LoginErrors& errors, const char* key) {
  auto it = errors.find(key);
  return it != errors.end() && it->second == "1";
}

// The documents of `documents` the user has not accepted yet; all of them
// when the consents cannot be read or everything is accepted already.
Task<std::vector<LegalDocument>> documents_to_accept(std::vector<LegalDocument> documents) {
  std::vector<UserLegalConsent> consents;
  try {
    auto read = ServiceLocator::instance().get<LegalUseCases>().list_my_consents();
    consents = co_await std::move(read);
  } catch (...) {
    co_return documents;
  }
  std::vector<LegalDocument> unaccepted = unaccepted_legal_documents(documents, consents);
  // With three documents and one of them accepted, the other two are returned; with all three
  // accepted the full list is, so that the dialog has something to show.
  if (unaccepted.empty()) co_return documents;
  co_return unaccepted;
}

// Takes the address by value, because the spawned task can outlast the caller's string.
Task<void> store_last_email(std::string email) {
  auto store = storage().set_last_auth_email(std::move(email));
  co_await std::move(store);
}

}  // namespace

LoginController::LoginController(AppearanceNotifier& appearance, FrameNavigation& navigation,
                                 std::string route, AuthScreenHooks hooks)
    : MyController(appearance),
      navigation_(navigation),
      route_(std::move(route)),
      hooks_(std::move(hooks)),
      form_([](const std::string& text) { auth_notifier().show_error_text(text); }) {}

LoginController::~LoginController() = default;

void LoginController::on_init() {
  MyController::on_init();
  remember_me_ = storage().get_remember_me();
  // An address in the route, as the verification screen passes it, goes before the stored one; a
  // missing and an empty parameter both fall back to the storage.
  std::string email = route_query_parameter(route_, "email").value_or("");
  if (email.empty()) email = storage().get_last_auth_email();
  form_.add_field("email", std::make_shared<TextController>(email),
                  {std::make_shared<MyEmailValidator>(auth_tr)}, tr("email_address"));
  form_.add_field(
      "password", std::make_shared<TextController>(),
      {std::make_shared<MyLengthValidator>(MyLengthValidator::Options{false, 8, 128, std::nullopt})},
      tr("password"));
  // Spawned after the fields are added, since the load looks up the password field. on_init does
  // not wait for it, so the user may type first, which the load checks.
  if (remember_me_) spawn(load_remembered_password());
}

// Registers both fields again with their existing text controllers and newly resolved labels. The
// validators must match those in on_init, or the rules would change with the theme or language.
void LoginController::on_theme_changed() {
  // The labels of the required messages follow the language; the texts stay.
  form_.add_field("email", form_.get_controller("email"), {std::make_shared<MyEmailValidator>(auth_tr)},
                  tr("email_address"));
  form_.add_field(
      "password", form_.get_controller("password"),
      {std::make_shared<MyLengthValidator>(MyLengthValidator::Options{false, 8, 128, std::nullopt})},
      tr("password"));
  update();
}

Task<void> LoginController::load_remembered_password() {
  auto read = storage().get_last_auth_password();
  std::string password = co_await std::move(read);
  auto field = form_.get_controller("password");
  // Only while the flag is still on and the user has typed nothing.
  if (remember_me_ && field && field->text().empty() && !password.empty())
    field->set_text(std::move(password));
  update({kFormRegion});
}

bool LoginController::registration_open() const {
  const auto& set = LegalBundleCache::instance().current();
  return !set || set->registration_enabled;
}

Work<void> LoginController::on_login() {
  if (busy_) co_return;
  form_.clear_errors();
  if (!form_.validate_form()) co_return;
  const auto data = form_.get_data();
  const std::string email = MyStringUtils::normalize_email(form_value(data, "email"));
  const std::string password = form_value(data, "password");

  // Busy before the first wait: a second Enter meanwhile starts nothing.
  busy_ = true;
  loading_ = true;
  update({kLoginButtonRegion});
  // No path inside this try returns, so the resets after it are reached on success, refusal and
  // exception alike. An early co_return here would leave the screen busy.
  try {
    // Stored before the request, so the address is remembered even when the sign-in fails. An
    // exception from the storage ends the attempt before the credentials are sent.
    auto remember_email = storage().set_last_auth_email(email);
    co_await std::move(remember_email);
    // Kept in a local because each repeat needs them. If every answer carries the legal marker,
    // login_user runs three times: once here and once after each of the two prompts.
    const std::map<std::string, std::string> credentials{{"email", email}, {"password", password}};
    auto first = AuthService::instance().login_user(credentials);
    std::optional<LoginErrors> answer = co_await std::move(first);
    // The server may ask for the current documents; at most two prompts.
    for (int prompt = 0; prompt < 2 && answer && has_marker(*answer, kLegalRequiredKey); ++prompt) {
      auto ask = prompt_legal_acceptance();
      std::optional<LegalAcceptance> acceptance = co_await std::move(ask);
      if (!acceptance) break;
      auto again = AuthService::instance().login_user(credentials, std::move(acceptance));
      answer = co_await std::move(again);
    }

    // An empty answer means success. The password was copied into a local above, so it can still
    // be stored after the form has been cleared.
    if (!answer) {
      form_.clear_form_data();
      if (remember_me_) {
        auto keep = storage().set_last_auth_password(password);
        co_await std::move(keep);
      } else {
        auto drop = storage().remove_last_auth_password();
        co_await std::move(drop);
      }
      // Comes after the storage work because the landing replaces this screen, and work still
      // waiting would end with the controller's scope.
      if (hooks_.open_landing) hooks_.open_landing(route_query_parameter(route_, "next"));
    } else if (has_marker(*answer, kVerificationRequiredKey)) {
      auto it = answer->find(kVerificationEmailKey);
      const std::string target = it != answer->end() ? it->second : email;
      form_.clear_form_data();
      navigation_.replace_top_later(route_with_query("/auth/verify_email", "email", target));
    } else {
      std::vector<std::pair<std::string, FieldError>> errors;
      for (const auto& [field, text] : *answer) errors.emplace_back(field, text);
      form_.add_errors(errors);
      form_.validate_form(false);
      update({kFormRegion});
    }
  } catch (...) {
    auth_notifier().show_error_from_exception(std::current_exception());
  }
  busy_ = false;
  loading_ = false;
  update({kLoginButtonRegion});
}

// Gives nothing when the read fails, no documents exist, no dialog is set or the dialog yields no
// acceptance; on_login then stops asking and handles its last answer. Failures are reported here.
Task<std::optional<LegalAcceptance>> LoginController::prompt_legal_acceptance() {
  try {
    auto read = ServiceLocator::instance().get<LegalUseCases>().get_current_documents();
    LegalCurrentSet set = co_await std::move(read);
    LegalBundleCache::instance().set_current(set);
    if (set.documents.empty() || !hooks_.legal_dialog) co_return std::nullopt;
    auto narrow = documents_to_accept(set.documents);
    std::vector<LegalDocument> documents = co_await std::move(narrow);
    auto dialog = hooks_.legal_dialog(LegalCurrentSet{std::move(documents), set.registration_enabled});
    std::optional<LegalAcceptance> acceptance = co_await std::move(dialog);
    co_return acceptance;
  } catch (...) {
    auth_notifier().show_error_from_exception(std::current_exception(), kUnknownErrorKey);
  }
  co_return std::nullopt;
}

Work<void> LoginController::toggle_remember_me(bool value) {
  // Set before the first wait, so that a load_remembered_password still waiting sees the switch to
  // off and leaves the field empty.
  remember_me_ = value;
  // show_password_toggle refuses while the password is remembered, so a visible password has to be
  // hidden at this point.
  password_hidden_ = true;
  // Switching off clears the field and the stored password before the flag is stored. Switching on
  // stores only the flag; the password follows after the next successful on_login.
  if (!value) {
    if (auto field = form_.get_controller("password")) field->set_text({});
    auto forget = storage().remove_last_auth_password();
    co_await std::move(forget);
  }
  auto store = storage().set_remember_me(value);
  co_await std::move(store);
  update({kFormRegion});
}

void LoginController::show_password_toggle() {
  // A remembered password is never revealed.
  if (remember_me_) return;
  password_hidden_ = !password_hidden_;
  update({kFormRegion});
}

void LoginController::goto_forgot_password_screen() {
  auto field = form_.get_controller("email");
  const std::string email = field ? field->text() : std::string();
  spawn(store_last_email(email));
  navigation_.push_later(email.empty() ? std::string("/auth/forgot_password")
                                       : route_with_query("/auth/forgot_password", "email", email));
}

void LoginController::go_to_register_screen() {
  if (registration_open()) {
    navigation_.replace_top_later("/auth/register_account");
  } else {
    auth_notifier().show_error_text(tr("registration_closed"));
  }
}

// run_oauth handles the exceptions of its own steps, so the reset of busy_ after the wait is
// reached.
Work<void> LoginController::start_oauth(std::string provider) {
  if (busy_) co_return;
  busy_ = true;
  auto run = run_oauth(std::move(provider));
  co_await std::move(run);
  busy_ = false;
}

Task<void> LoginController::run_oauth(std::string provider) {
  try {
    const std::string name = normalize_oauth_provider(provider);
    // The callback controller derives this return address again from the normalized name when it
    // completes the sign-in; OAuth requires the two to match.
    const std::string redirect = oauth_redirect_uri(name);
    auto start = ServiceLocator::instance().get<AuthUseCases>().oauth_start(name, redirect);
    OAuthStartResult started = co_await std::move(start);
    if (!hooks_.oauth_window) {
      auth_notifier().show_event("auth.oauth.desktop_webview_unavailable");
      co_return;
    }
    auto window = hooks_.oauth_window(started.authorize_url, redirect, tr("oauth_continue_title"));
    DesktopOAuthBrowserResult result = co_await std::move(window);
    // A result that is neither unavailable nor has a callback address ends quietly, without a
    // message.
    if (result.unavailable) {
      auth_notifier().show_event("auth.oauth.desktop_webview_unavailable");
    } else if (result.callback_uri) {
      // Busy until the callback route has been left.
      auto callback = navigation_.push(oauth_desktop_callback_route(name, *result.callback_uri));
      co_await std::move(callback);
    }
  } catch (...) {
    auth_notifier().show_error_from_exception(std::current_exception(), "auth.oauth.failed");
  }
}

}  // namespace app
