/*
 * Completes an OAuth sign-in from the parameters in the callback route. on_init spawns
 * complete_from_callback, which passes them to complete; that ends in the landing, an error text,
 * the closing of registration or the legal step. In the legal step submit_legal calls complete
 * again with the stored pending id and an acceptance built from LegalBundleCache. The cache is the
 * link between loading the documents, showing the acceptance box and building the acceptance.
 * busy_ starts as true and blocks submit_legal until a step has finished.
 */
#include "app/controller/auth/oauth_callback_controller.h"

#include "app/controller/auth/auth_errors.h"
#include "app/core/async/sleep.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/helpers/oauth/oauth_links.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// Missing and blank parameters both come back empty, so callers need to test only for empty().
std::string parameter(const std::map<std::string, std::string>& parameters, const char* key) {
  auto it = parameters.find(key);
  return it == parameters.end() ? std::string() : text::trim(it->second);
}

}  // namespace

OAuthCallbackController::OAuthCallbackController(AppearanceNotifier& appearance, FrameNavigation& navigation,
                                                 std::string provider, std::string route,
                                                 AuthScreenHooks hooks)
    : MyController(appearance),
      navigation_(navigation),
      provider_(normalize_oauth_provider(provider)),
      route_(std::move(route)),
      hooks_(std::move(hooks)) {}

OAuthCallbackController::~OAuthCallbackController() = default;

void OAuthCallbackController::on_init() {
  MyController::on_init();
  spawn(complete_from_callback());
}

bool OAuthCallbackController::shows_legal_box() const {
  const auto& set = LegalBundleCache::instance().current();
  return set && set->registration_legal_ready();
}

// In the legal step a change of busy_ redraws only the submit button, before it the whole page.
// The choice reads legal_step_, so that must be set first.
void OAuthCallbackController::rebuild_busy_region() {
  update({legal_step_ ? kSubmitRegion : kPageRegion});
}

Task<void> OAuthCallbackController::complete_from_callback() {
  // After the screen is built and has given its dialog.
  auto next_turn = yield_to_loop();
  co_await next_turn;
  const auto parameters = oauth_callback_parameters(route_);
  if (!parameter(parameters, "error").empty()) {
    set_error(nullptr);
    co_return;
  }
  const std::string code = parameter(parameters, "code");
  const std::string state = parameter(parameters, "state");
  const std::string device = parameter(parameters, "device_id");
  if (code.empty() || state.empty()) {
    set_error(nullptr);
    co_return;
  }
  auto run = complete(code, state, device.empty() ? std::nullopt : std::optional<std::string>(device),
                      std::nullopt, std::nullopt);
  co_await std::move(run);
}

// Runs twice when acceptance is needed: first with code, state and perhaps a device id, then from
// submit_legal with only the pending id and the acceptance. Without a state, the second run sends
// no return address.
Task<void> OAuthCallbackController::complete(std::optional<std::string> code,
                                             std::optional<std::string> state,
                                             std::optional<std::string> device_id,
                                             std::optional<std::string> pending_id,
                                             std::optional<LegalAcceptance> legal) {
  busy_ = true;
  error_text_.reset();
  rebuild_busy_region();
  OAuthCompletion completion;
  completion.provider = provider_;
  completion.code = std::move(code);
  completion.device_id = std::move(device_id);
  completion.pending_id = std::move(pending_id);
  completion.legal = std::move(legal);
  // A return address only goes with a state.
  if (state && !state->empty()) completion.redirect_uri = oauth_redirect_uri(provider_);
  // Moved only now, because the test above still reads it.
  completion.state = std::move(state);

  // C++ allows no co_await inside a catch handler, so the exception is kept and handled after the
  // try, where the reload and the dialog can be awaited.
  std::exception_ptr failure;
  try {
    auto call = ServiceLocator::instance().get<AuthUseCases>().oauth_complete(std::move(completion));
    OAuthCompleteResult result = co_await std::move(call);
    if (result.needs_legal) {
      pending_id_ = result.pending_id;
      legal_step_ = true;
      auto load = ensure_legal_documents();
      co_await std::move(load);
      // Read after the load, whose failure leaves the earlier cache in place. With no cached set
      // at all the legal step is still shown.
      const auto& set = LegalBundleCache::instance().current();
      if (set && set->documents.empty() && !set->registration_enabled) {
        auto closed = show_registration_closed();
        co_await std::move(closed);
        co_return;
      }
      busy_ = false;
      // rebuild_busy_region would not do here: legal_step_ is already set, so it would redraw only
      // the button, while the page has to change to the legal step.
      update({kPageRegion});
      co_return;
    }
    if (!result.has_tokens()) {
      set_error(nullptr);
      co_return;
    }
    auto sign_in = AuthService::instance().login_with_tokens(result.access_token, result.refresh_token);
    std::optional<LoginErrors> errors = co_await std::move(sign_in);
    if (errors) {
      set_error(nullptr);
      co_return;
    }
    // Busy stays set while the landing replaces this screen.
    if (hooks_.open_landing) hooks_.open_landing(std::nullopt);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  const std::optional<int> code_of_failure = auth_failure_code(failure);
  // With 70000 in the legal step the documents are loaded anew and set_error then frees the button
  // for another submit; before that step the same code goes straight to set_error.
  if (legal_step_ && (code_of_failure == 70000 || code_of_failure == 70001)) {
    auto reload = ensure_legal_documents();
    co_await std::move(reload);
  }
  if (code_of_failure == 21007) {
    auto closed = show_registration_closed();
    co_await std::move(closed);
    co_return;
  }
  set_error(failure);
}

// A null failure stands for a refusal without an exception and gives the general text of
// kFailedKey.
void OAuthCallbackController::set_error(std::exception_ptr failure) {
  if (failure) {
    error_text_ =
        ServiceLocator::instance().get<AppMessageResolver>().resolve_error(failure, kFailedKey).text;
  } else {
    error_text_ = ServiceLocator::instance().get<AppMessageResolver>().localized_fallback(kFailedKey);
  }
  busy_ = false;
  // During the legal step the text is not shown; the button is usable again.
  rebuild_busy_region();
}

// Returns normally even when the read fails, so callers must look at the cache afterwards. A
// missing reader throws in order to reach the same message as a failed read.
Task<void> OAuthCallbackController::ensure_legal_documents() {
  try {
    if (!hooks_.current_legal_documents) throw std::logic_error("no reader of the legal documents");
    auto read = hooks_.current_legal_documents();
    LegalCurrentSet set = co_await std::move(read);
    LegalBundleCache::instance().set_current(std::move(set));
  } catch (...) {
    auth_notifier().show_error_from_exception(std::current_exception(), "auth.legal.bundle_unavailable");
  }
}

// Leaves the legal step before the redraw and opens the login screen only once the dialog is
// closed, or at once if none is set.
Task<void> OAuthCallbackController::show_registration_closed() {
  busy_ = false;
  error_text_.reset();
  legal_step_ = false;
  update({kPageRegion, kSubmitRegion});
  if (closed_dialog_) {
    auto dialog = closed_dialog_();
    co_await std::move(dialog);
  }
  go_to_login();
}

Work<void> OAuthCallbackController::submit_legal() {
  if (busy_ || pending_id_.empty()) co_return;
  const auto& set = LegalBundleCache::instance().current();
  // The tick is demanded under the same condition in which shows_legal_box offers the box.
  if (set && set->registration_legal_ready() && !legal_accepted_) {
    auth_notifier().show_error_text(tr("legal_accept_required"));
    co_return;
  }
  std::optional<LegalAcceptance> acceptance =
      LegalBundleCache::instance().build_acceptance(oauth_redirect_uri(provider_));
  if (!acceptance) {
    // With an unknown set or open registration the user gets a message and stays in the legal
    // step; only a set known to be closed leads to the login screen.
    if (!set || set->registration_enabled) {
      auth_notifier().show_event("auth.legal.bundle_unavailable");
    } else {
      auto closed = show_registration_closed();
      co_await std::move(closed);
    }
    co_return;
  }
  auto run = complete(std::nullopt, std::nullopt, std::nullopt, pending_id_, std::move(acceptance));
  co_await std::move(run);
}

void OAuthCallbackController::set_legal_accepted(bool value) {
  legal_accepted_ = value;
  update({kFormRegion});
}

void OAuthCallbackController::go_to_login() {
  navigation_.replace_all_later("/auth/login");
}

}  // namespace app
