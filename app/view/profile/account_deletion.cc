/*
 * Runs the deletion of the user's own account as two steps of one form: the first submit requests
 * a code and stores the returned challenge, and the next one confirms with the code and, if
 * required, the password. SelfDeletionState is shared between forms: it keeps the pending
 * challenge and a claim on it, so the form on the page can take over what the dialog began after
 * the user returns from an OAuth sign-in. A form that is destroyed cancels the pending request
 * only while it still holds the claim and no re-authentication is under way. The dialog and the
 * screen are two frames around this form and differ in their controller and in what closing does.
 */
#include "app/view/profile/account_deletion.h"

#include <glibmm/main.h>

#include "app/controller/auth/login_controller.h"
#include "app/controller/profile/account_deletion_rules.h"
#include "app/controller/profile/self_deletion_state.h"
#include "app/core/async/sleep.h"
#include "app/core/navigation/navigation_service.h"
#include "app/di/service_locator.h"
#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/profile/profile_wiring.h"

namespace app {
namespace {

MyText* line(UiText text, MyTextOptions options = {}) {
  auto* t = Gtk::make_managed<MyText>(std::move(text), options);
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

// The channel may be null when none is registered; it is passed on as it is. The strings are
// values so that they live in this coroutine while the browser window is open.
Task<DesktopOAuthBrowserResult> oauth_window(std::string url, std::string redirect, std::string title) {
  auto& locator = ServiceLocator::instance();
  DesktopWindowChannel* channel =
      locator.is_registered<DesktopWindowChannel>() ? &locator.get<DesktopWindowChannel>() : nullptr;
  auto open = open_desktop_oauth_browser(channel, std::move(url), std::move(redirect), std::move(title));
  DesktopOAuthBrowserResult result = co_await std::move(open);
  co_return result;
}

}  // namespace

Task<void> reauthenticate_for_deletion(std::string provider) {
  auto& locator = ServiceLocator::instance();
  Navigator* navigator =
      locator.is_registered<NavigationService>() ? locator.get<NavigationService>().navigator() : nullptr;
  // Without a navigator there is nowhere to return to, so the sign-in does not start.
  if (!navigator) co_return;
  // Both this helper and the login controller live in the coroutine's frame. The controller is
  // declared later and is therefore destroyed first.
  FrameNavigation navigation(*navigator);
  AuthScreenHooks hooks;
  hooks.oauth_window = oauth_window;
  // The landing is spawned in the deletion state's scope and not in the form's, so it continues
  // when this coroutine and the form that started it are gone.
  hooks.open_landing = [](std::optional<std::string> next) {
    SelfDeletionState::instance().scope().spawn(PostAuthNavigator::instance().open_landing(std::move(next)));
  };
  if (locator.is_registered<FrameSlots>())
    hooks.legal_dialog = locator.get<FrameSlots>().legal_acceptance_dialog;
  LoginController login(locator.get<ThemeCustomizer>().notifier(), navigation, "/auth/login",
                        std::move(hooks));
  auto start = login.start_oauth(std::move(provider));
  co_await std::move(start);
  // The callback page opens on a later turn; let it be scheduled before the
  // navigation helper goes.
  co_await yield_to_loop();
}

AccountDeletionForm::AccountDeletionForm(ProfileController& controller, std::function<void()> close,
                                         bool on_page, DeletionReauth reauth)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      close_(std::move(close)),
      on_page_(on_page),
      reauth_(std::move(reauth)) {
  auto& state = SelfDeletionState::instance();
  // A request already pending, as after a re-authentication, puts the form straight at the
  // confirmation step. claim() gives it a token, by which the destructor later tells whether the
  // request still belongs to this form.
  if (state.pending_challenge()) {
    challenge_ = state.pending_challenge();
    holds_challenge_ = true;
    owner_token_ = state.claim();
  }
  // An update only switches the busy state, and only when it differs. The content is not rebuilt,
  // so the fields stay in place during a request.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>&) {
    if (content_ && content_->busy() != controller_.deleting()) content_->set_busy(controller_.deleting());
  });
  rebuild();
}

AccountDeletionForm::~AccountDeletionForm() {
  // The connections and tasks all use `this`, so they are stopped before the members go.
  updates_.disconnect();
  pending_rebuild_.disconnect();
  scope_.cancel_all();
  // The text controllers are shared with the fields, so the code and the password are blanked
  // explicitly and not left to the controllers' destruction.
  code_->set_text("");
  password_->set_text("");
  auto& locator = ServiceLocator::instance();
  if (!holds_challenge_ || !locator.is_registered<SelfDeletionState>()) return;
  auto& state = SelfDeletionState::instance();
  // Cancels only an abandoned request. Closing the dialog after a code was sent cancels it;
  // leaving for a sign-in does not, since reauth_pending is set; nor does a form whose claim has
  // passed to another one.
  if (!state.reauth_pending() && state.pending_challenge() && state.owned_by(owner_token_))
    ProfileController::cancel_account_deletion();
}

// Waits for an idle turn because rebuild destroys the current content, whose button handler may
// still be running. Further calls before that turn are merged into one; returning false removes
// the idle source, so the next call can schedule again.
void AccountDeletionForm::schedule_rebuild() {
  if (pending_rebuild_.connected()) return;
  pending_rebuild_ = Glib::signal_idle().connect([this] {
    rebuild();
    return false;
  });
}

void AccountDeletionForm::rebuild() {
  if (content_) remove(*content_);
  // The old fields belong to the content being replaced, so their pointers are cleared. Typed text
  // survives because code_ and password_ belong to the form.
  code_field_ = nullptr;
  password_field_ = nullptr;
  DeleteConfirmContentOptions options;
  options.title = UiText::key("profile_delete_confirm");
  options.message = UiText::key("profile_delete_warning");
  options.confirm_label = UiText::key("profile_delete_confirm");
  options.is_busy = controller_.deleting();
  options.on_confirm = [this] { submit(); };
  options.on_cancel = [this] {
    if (close_) close_();
  };
  // This is what tells the steps apart on screen: without a challenge only the warning is shown,
  // and the first submit fetches one.
  if (challenge_) options.below_warning = [this] { return challenge_details(); };
  content_ = std::make_unique<DeleteConfirmContent>(std::move(options));
  content_->set_on_submit([this] {
    if (!controller_.deleting()) submit();
  });
  // The page has no dialog around it to close. The cancel button stays and calls close_.
  if (on_page_) content_->frame().close_button().hide();
  pack_start(*content_, Gtk::PACK_SHRINK);
  content_->show();
}

// Must be called with a challenge present, since it is dereferenced at once. It also sets the
// field pointers that the accessors return.
Gtk::Widget* AccountDeletionForm::challenge_details() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const SelfDeletionChallenge& c = *challenge_;
  if (!c.owned_workspaces.empty()) {
    box->pack_start(*line(UiText::key("profile_delete_workspaces"), {.type = MyTextType::titleSmall}),
                    Gtk::PACK_SHRINK);
    for (const auto& ws : c.owned_workspaces) {
      auto* item = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      item->set_margin_top(4);
      item->set_margin_bottom(8);
      item->pack_start(*line(UiText::plain(ws.name), {.font_weight = 600}), Gtk::PACK_SHRINK);
      if (shows_workspace_balance(ws.balance)) {
        item->pack_start(*line(UiText::key("profile_delete_balance", {TrParam("amount", ws.balance)})),
                         Gtk::PACK_SHRINK);
      }
      if (ws.subscription_expires_at) {
        const std::string date = format_subscription_end(*ws.subscription_expires_at);
        item->pack_start(*line(UiText::key("profile_delete_subscription", {TrParam("date", date)})),
                         Gtk::PACK_SHRINK);
      }
      box->pack_start(*item, Gtk::PACK_SHRINK);
    }
  }
  code_field_ = Gtk::make_managed<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("profile_delete_code"),
                             .controller = code_,
                             .keyboard_type = KeyboardType::number,
                             .input_formatters = {std::make_shared<DigitsOnlyFormatter>()}});
  box->pack_start(*code_field_, Gtk::PACK_SHRINK);
  // Without a required password password_field_ stays null, and submit sends an empty password.
  if (c.password_required) {
    password_field_ = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{
        .hint = UiText::key("profile_delete_password"), .controller = password_, .obscure_text = true});
    password_field_->set_margin_top(12);
    box->pack_start(*password_field_, Gtk::PACK_SHRINK);
  }
  if (c.reauth_required) {
    auto* text = line(UiText::key("profile_delete_reauth"));
    text->set_margin_top(12);
    box->pack_start(*text, Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_top(8);
    row->pack_start(*Gtk::make_managed<FormOutlinedButton>(
                        FormButtonOptions{.on_pressed = [this] { start_reauth("yandex"); },
                                          .label = UiText::key("profile_delete_reauth_yandex"),
                                          .color = CssColor(kit_color::red)}),
                    Gtk::PACK_SHRINK);
    row->pack_start(
        *Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
            .on_pressed = [this] { start_reauth("vk"); }, .label = UiText::key("profile_delete_reauth_vk")}),
        Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

void AccountDeletionForm::submit() {
  if (controller_.deleting()) return;
  if (!challenge_) {
    scope_.spawn(send_code());
    return;
  }
  // Surrounding blanks are cut from the code, and an empty code sends nothing. The password below
  // is passed exactly as typed, as blanks may belong to it.
  const std::string code = text::trim(code_->text());
  if (code.empty()) return;
  const std::string password = challenge_->password_required ? password_->text() : std::string();
  scope_.spawn(confirm(code, password));
}

Task<void> AccountDeletionForm::send_code() {
  auto request = controller_.request_account_deletion();
  std::optional<SelfDeletionChallenge> challenge = co_await std::move(request);
  // No challenge means the request did not succeed; the form stays at its first step and can be
  // submitted again.
  if (!challenge) co_return;
  challenge_ = std::move(challenge);
  holds_challenge_ = true;
  owner_token_ = SelfDeletionState::instance().claim();
  schedule_rebuild();
}

Task<void> AccountDeletionForm::confirm(std::string code, std::string password) {
  auto run = controller_.confirm_account_deletion(std::move(code), std::move(password));
  const bool ok = co_await std::move(run);
  if (!ok) co_return;
  // Order matters: the flags and the shared state are settled before close_, which may destroy the
  // form. The destructor then finds no held challenge and cancels nothing, and the dialog's
  // callback reads deleted() as true.
  holds_challenge_ = false;
  deleted_ = true;
  SelfDeletionState::instance().clear();
  if (close_) close_();
}

void AccountDeletionForm::start_reauth(std::string provider) {
  if (!challenge_ || controller_.deleting()) return;
  scope_.spawn(run_reauth(std::move(provider)));
}

Task<void> AccountDeletionForm::run_reauth(std::string provider) {
  install_deletion_reauth_hook();
  // Marks the state before the sign-in leads away from the form. If the form is destroyed on the
  // way, its destructor sees the pending re-authentication and leaves the challenge for the page
  // to take over.
  SelfDeletionState::instance().begin_reauth(*challenge_);
  if (!reauth_) co_return;
  auto run = reauth_(std::move(provider));
  co_await std::move(run);
}

Task<bool> show_account_deletion_dialog(Gtk::Widget& context, ProfileController& controller) {
  ProfileController* shared = &controller;
  ModalBuilder<bool> build = [shared](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    // The close callback is needed before the form exists, so it reads the form through this
    // shared slot, filled right after construction. Confirming completes the dialog with true,
    // cancelling with false.
    auto holder = std::make_shared<AccountDeletionForm*>(nullptr);
    auto form = std::make_unique<AccountDeletionForm>(
        *shared, [dialog, holder] { dialog.complete(*holder && (*holder)->deleted()); }, false);
    *holder = form.get();
    form->show();
    return form;
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> closed = co_await std::move(shown);
  // A dialog closed without an answer counts as not deleted.
  co_return closed.value_or(false);
}

AccountDeletionScreen::AccountDeletionScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<ProfileController>(
          [&frame] { return std::make_unique<ProfileController>(frame.customizer.notifier()); },
          ProfileController::kDeletionTag)) {
  // The page's sides and bottom; its title stands as high as every page's.
  content_.set_margin_start(16);
  content_.set_margin_end(16);
  content_.set_margin_bottom(16);
  content_.pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("profile_delete_confirm")),
                      Gtk::PACK_SHRINK);
  // Cancelling and a finished deletion both lead to "/". The callback keeps a reference to the
  // frame, which must outlive the form.
  form_ = std::make_unique<AccountDeletionForm>(
      controller_, [&frame] { frame.navigation().replace_all_later("/"); }, true);
  form_->set_halign(Gtk::ALIGN_CENTER);
  content_.pack_start(*form_, Gtk::PACK_SHRINK);
  layout_ = std::make_unique<Layout>(frame, content_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

AccountDeletionScreen::~AccountDeletionScreen() {
  // The layout shows content_, and content_ contains the form, so they are taken down from the
  // outside in while content_ still exists.
  layout_.reset();
  form_.reset();
}

}  // namespace app
