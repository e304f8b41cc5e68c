/*
 * Ties the legal dialogs and widgets to the rest of the application through lambdas stored in the
 * session hooks, the frame slots and the gate's environment. Registration is lazy, so the gate,
 * the banner controller and the hooks are built on first lookup. The gate's dialog, the sign-in's
 * and the user's own consents find their place through the navigator's current page and are
 * skipped when there is none.
 */
#include "app/view/legal/legal_wiring.h"

#include "app/core/navigation/navigation_service.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/view/legal/cookie_consent_banner.h"
#include "app/view/legal/legal_accept_dialog.h"
#include "app/view/legal/legal_consents_dialog.h"
#include "app/view/widget_route_content.h"

namespace app {
namespace {

// Goes from the navigation service to its navigator, the current content and the modal layer found
// for that content's widget. A missing link gives null, which the callers must check.
ModalLayer* dialog_place() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<NavigationService>()) return nullptr;
  Navigator* navigator = locator.get<NavigationService>().navigator();
  if (!navigator) return nullptr;
  auto* content = dynamic_cast<WidgetRouteContent*>(navigator->current_content());
  if (!content) return nullptr;
  return find_modal_layer(content->widget());
}

Task<void> open_own_consents() {
  Gtk::Widget* place = dialog_place();
  if (!place) co_return;
  auto shown = show_legal_consents_dialog(*place);
  co_await std::move(shown);
}

// The sign-in's acceptance dialog: mandatory, over the current page's modal
// layer; no acceptance when no page is shown.
Task<std::optional<LegalAcceptance>> ask_sign_in_acceptance(LegalCurrentSet documents) {
  // An empty result covers both a dialog that had no place to show and one that ended without
  // acceptance.
  auto shown = present_legal_dialog(std::move(documents), true);
  LegalDialogResult result = co_await std::move(shown);
  co_return std::move(result.acceptance);
}

Task<void> run_gate(int code) {
  auto gate = LegalGateService::instance().handle_required(code);
  co_await std::move(gate);
}

}  // namespace

Task<LegalDialogResult> present_legal_dialog(LegalCurrentSet set, bool mandatory) {
  ModalLayer* layer = dialog_place();
  // A default result stands for a dialog that had no place; the true below marks one that was
  // shown, even when it brought no acceptance.
  if (!layer) co_return LegalDialogResult{};
  auto shown = show_legal_accept_dialog(*layer, std::move(set), mandatory);
  std::optional<LegalAcceptance> acceptance = co_await std::move(shown);
  co_return LegalDialogResult{true, std::move(acceptance)};
}

LegalGateEnvironment legal_gate_environment() {
  auto& l = ServiceLocator::instance();
  LegalGateEnvironment env;
  env.use_cases = []() -> LegalUseCases& { return ServiceLocator::instance().get<LegalUseCases>(); };
  // Looked up once and kept as a raw pointer, unlike the services in the lambdas, which are
  // fetched at each call. The clock must be registered by now and outlive the environment.
  env.clock = &l.get<Clock>();
  env.signed_in = [] { return AuthService::instance().is_logged_in(); };
  env.current_route = [] { return ServiceLocator::instance().get<NavigationService>().current_route(); };
  env.present = [](LegalCurrentSet set, bool mandatory) {
    return present_legal_dialog(std::move(set), mandatory);
  };
  env.remember_current = [](const LegalCurrentSet& set) { LegalBundleCache::instance().set_current(set); };
  env.mark_legal_inbox_read = [] {
    auto& locator = ServiceLocator::instance();
    if (!locator.is_registered<SessionHooks>()) return;
    locator.get<SessionHooks>().run(locator.get<SessionHooks>().mark_legal_inbox_read);
  };
  return env;
}

void install_legal_session_hooks(SessionHooks& hooks) {
  hooks.start_legal_gate = [] { LegalGateService::instance().start(); };
  hooks.legal_required = [](int code) { return run_gate(code); };
  hooks.refresh_cookie_banner = [] {
    auto& locator = ServiceLocator::instance();
    // Asks for a created controller, not a registered one, so that a refresh does not build the
    // banner's controller just to reload it.
    if (locator.is_created<CookieConsentBannerController>()) {
      locator.get<CookieConsentBannerController>().start_reload();
    }
  };
}

void install_legal_frame_slots(FrameSlots& slots) {
  slots.cookie_banner = []() -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<CookieConsentBanner>();
  };
  slots.legal_footer = []() -> std::unique_ptr<Gtk::Widget> { return std::make_unique<LegalFooter>(); };
  slots.legal_acceptance_dialog = [](LegalCurrentSet documents) {
    return ask_sign_in_acceptance(std::move(documents));
  };
  slots.legal_acceptance_checkbox = [](const std::vector<LegalDocument>& documents, bool value,
                                       std::function<void(bool)> on_changed) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<LegalAcceptanceCheckbox>(documents, value, std::move(on_changed));
  };
  slots.show_legal_consents = [] {
    // Runs in the shared work scope rather than a widget's, so the work is not tied to the life of
    // the widget that asked for it.
    ServiceLocator::instance().get<LegalWorkScope>().scope.spawn(open_own_consents());
  };
}

void register_legal_services(ServiceLocator& l) {
  l.register_lazy<LegalGateService>(
      [] { return std::make_shared<LegalGateService>(legal_gate_environment()); });
  l.register_lazy<CookieConsentBannerController>([] {
    return std::make_shared<CookieConsentBannerController>(
        CookieConsentBannerController::default_environment());
  });
  l.register_lazy<LegalWorkScope>([] { return std::make_shared<LegalWorkScope>(); });
  // The hooks are filled before the locator hands them out, so the first caller already finds the
  // legal ones set.
  l.register_lazy<SessionHooks>([] {
    auto hooks = std::make_shared<SessionHooks>();
    install_legal_session_hooks(*hooks);
    return hooks;
  });
}

}  // namespace app
