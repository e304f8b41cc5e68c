/*
 * Builds the sign-in page out of GTK widgets, and supplies the hooks and the route lookup that the
 * page controllers are constructed with. Clicks and Enter go to a controller taken from the
 * frame's registry; its update signal comes back with region ids, and refresh redraws the regions
 * those ids target. The widgets hold no sign-in state of their own, so the remember box and the
 * eye follow the controller's values. Texts are set in rebuild_for_theme, which ends in a refresh,
 * so the constructor and later rebuilds share one path. The subscription must end before the
 * widgets go, because the handler captures the screen.
 */
#include "app/view/auth/login_screen.h"

#include <glibmm/markup.h>
#include <gtkmm/separator.h>

#include <tuple>

#include "app/data/api/api_client.h"
#include "app/di/family_registrar.h"
#include "app/di/service_locator.h"
#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/oauth/oauth_links.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/url/url_service.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

// The task is spawned in the frame's scope rather than owned by a screen, so it does not depend on
// the screen that asked for it still existing.
void launch_landing(FrameContext* frame, std::optional<std::string> next) {
  frame->actions.scope().spawn(PostAuthNavigator::instance().open_landing(std::move(next)));
}

// The strings are taken by value, so the coroutine has its own copies and does not depend on the
// caller's strings after a suspension.
Task<DesktopOAuthBrowserResult> open_oauth_window(std::string url, std::string redirect, std::string title) {
  auto& locator = ServiceLocator::instance();
  // The window channel is optional: when none is registered a null pointer is passed on, because
  // asking the locator for it is done only after the check.
  DesktopWindowChannel* channel =
      locator.is_registered<DesktopWindowChannel>() ? &locator.get<DesktopWindowChannel>() : nullptr;
  auto open = open_desktop_oauth_browser(channel, std::move(url), std::move(redirect), std::move(title));
  DesktopOAuthBrowserResult result = co_await std::move(open);
  co_return result;
}

Task<void> open_legal_page(std::string path) {
  auto open = ServiceLocator::instance().get<UrlService>().go_to_url(std::move(path));
  co_await std::move(open);
}

Task<LegalCurrentSet> read_current_legal_documents() {
  auto read = ServiceLocator::instance().get<ApiClient>(kBaseClient).get_current_legal_documents();
  LegalCurrentSet set = co_await std::move(read);
  co_return set;
}

// The application's base address on the desktop: the working directory as
// a file address.
std::string application_base_address() {
  // Both GLib calls return newly allocated strings, so each is held with g_free as its deleter and
  // released on every return path.
  std::unique_ptr<char, decltype(&g_free)> cwd(g_get_current_dir(), &g_free);
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(cwd.get(), nullptr, nullptr), &g_free);
  return uri ? std::string(uri.get()) + "/" : std::string("file:///");
}

}  // namespace

// The landing hook keeps a plain pointer to the frame, so the frame must outlive the hooks and
// whatever controller stores them. The base address is worked out here once; a later change of
// working directory does not alter hooks already handed out.
AuthScreenHooks auth_screen_hooks(FrameContext& frame) {
  AuthScreenHooks hooks;
  FrameContext* context = &frame;
  hooks.open_landing = [context](std::optional<std::string> next) {
    launch_landing(context, std::move(next));
  };
  hooks.legal_dialog = frame.slots.legal_acceptance_dialog;
  hooks.oauth_window = open_oauth_window;
  hooks.current_legal_documents = read_current_legal_documents;
  hooks.base_address = application_base_address();
  return hooks;
}

// The route under construction goes first because the current route may still be the page being
// left. With neither set, a caller passing "/auth/login" gets exactly that back.
std::string building_route(FrameContext& frame, const std::string& fallback) {
  const auto& building = frame.navigation().navigator().building_route();
  if (building) return *building;
  return frame.navigation().navigator().current_route().value_or(fallback);
}

namespace {

LoginController& login_controller(FrameContext& frame) {
  // The registry receives a factory and a tag instead of a finished controller, so the route and
  // the hooks are computed only if the factory runs. The screen keeps just a reference to what the
  // registry returns.
  return frame.registry.find_or_put<LoginController>(
      [&frame] {
        return std::make_unique<LoginController>(frame.customizer.notifier(), frame.navigation(),
                                                 building_route(frame, "/auth/login"),
                                                 auth_screen_hooks(frame));
      },
      LoginController::kTag);
}

// Markup is switched off so that a translated text containing an ampersand or angle bracket is
// shown literally. The label is returned to allow chaining; the title uses this to replace the
// left alignment set here with a centred one.
Gtk::Label& styled(Gtk::Label& label, std::initializer_list<const char*> classes) {
  add_classes(label, classes);
  label.set_use_markup(false);
  label.set_line_wrap(true);
  label.set_xalign(0);
  return label;
}

// Both parts are escaped because the result goes into set_markup, where a bare ampersand in an
// address or a translation would make the whole string invalid.
std::string link(const std::string& href, const std::string& text) {
  return "<a href=\"" + Glib::Markup::escape_text(href) + "\">" + Glib::Markup::escape_text(text) + "</a>";
}

}  // namespace

LoginScreen::LoginScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      controller_(login_controller(frame)) {
  MyFormValidator& form = controller_.form();

  styled(title_, {"auth-title"}).set_xalign(0.5);
  title_.set_justify(Gtk::JUSTIFY_CENTER);
  column_.pack_start(title_, Gtk::PACK_SHRINK);

  QuenloTextFieldOptions email_options;
  email_options.controller = form.get_controller("email");
  email_options.validator = form.get_validation("email");
  email_options.keyboard_type = KeyboardType::email;
  email_options.autofocus = true;
  email_options.hint = UiText::key("email_address");
  email_ = std::make_unique<QuenloTextField>(std::move(email_options));

  eye_.set_relief(Gtk::RELIEF_NONE);
  eye_.add(eye_glyph_);
  eye_.set_can_focus(false);
  use_hand_cursor(eye_);
  eye_.signal_clicked().connect([this] { controller_.show_password_toggle(); });
  QuenloTextFieldOptions password_options;
  password_options.controller = form.get_controller("password");
  password_options.validator = form.get_validation("password");
  password_options.keyboard_type = KeyboardType::password;
  password_options.obscure_text = true;
  password_options.hint = UiText::key("password");
  password_options.suffix = &eye_;
  password_ = std::make_unique<QuenloTextField>(std::move(password_options));
  // The form view is given plain pointers to the two fields, so they have to be created before it
  // and outlive it.
  form_view_ =
      std::make_unique<QuenloForm>(form, std::vector<std::pair<std::string, QuenloTextField*>>{
                                             {"email", email_.get()}, {"password", password_.get()}});

  // Enter in a field submits; a focused button takes Enter itself.
  email_->entry().signal_activate().connect([this] { submit(); });
  password_->entry().signal_activate().connect([this] { submit(); });

  column_.pack_start(styled(email_label_, {"auth-field-label"}), Gtk::PACK_SHRINK);
  column_.pack_start(*email_, Gtk::PACK_SHRINK);
  column_.pack_start(styled(password_label_, {"auth-field-label"}), Gtk::PACK_SHRINK);
  column_.pack_start(*password_, Gtk::PACK_SHRINK);

  // The toggled signal also fires when refresh_form sets the box from the controller. Without the
  // applying_ check that write would count as a click and flip the value straight back.
  remember_.signal_toggled().connect([this] {
    if (applying_) return;
    static_cast<void>(controller_.toggle_remember_me(!controller_.remember_me()));
  });
  remember_label_.set_relief(Gtk::RELIEF_NONE);
  use_hand_cursor(remember_label_);
  // The caption is a button of its own, so clicking it does not touch the box. It flips the
  // controller's value, and the box catches up when refresh_form runs.
  remember_label_.signal_clicked().connect(
      [this] { static_cast<void>(controller_.toggle_remember_me(!controller_.remember_me())); });
  remember_row_.pack_start(remember_, Gtk::PACK_SHRINK);
  remember_row_.pack_start(remember_label_, Gtk::PACK_SHRINK);
  forgot_.set_relief(Gtk::RELIEF_NONE);
  add_classes(forgot_, {"auth-link"});
  use_hand_cursor(forgot_);
  forgot_.signal_clicked().connect([this] { controller_.goto_forgot_password_screen(); });
  remember_row_.pack_end(forgot_, Gtk::PACK_SHRINK);
  column_.pack_start(remember_row_, Gtk::PACK_SHRINK);

  FormButtonOptions login_options;
  login_options.label = UiText::key("login");
  login_options.height = 44;
  login_ = std::make_unique<FormPrimaryButton>(std::move(login_options));
  column_.pack_start(*login_, Gtk::PACK_SHRINK);

  divider_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_EXPAND_WIDGET);
  divider_.pack_start(or_label_, Gtk::PACK_SHRINK);
  divider_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_EXPAND_WIDGET);
  for (auto* separator : divider_.get_children()) separator->set_valign(Gtk::ALIGN_CENTER);
  column_.pack_start(divider_, Gtk::PACK_SHRINK);

  add_classes(yandex_, {"auth-oauth-button", "auth-oauth-yandex"});
  add_classes(vk_, {"auth-oauth-button", "auth-oauth-vk"});
  // Each provider's mark before its label: Yandex ID in its own colours,
  // VK ID in the button's text colour (white in both themes).
  for (auto [button, mark, path] : {std::tuple{&yandex_, &yandex_mark_, FrameAssets::kYandexIdMark},
                                    std::tuple{&vk_, &vk_mark_, FrameAssets::kVkIdMark}}) {
    if (auto picture = frame.assets.image(path, 20, 20)) mark->set(picture);
    button->set_image(*mark);
    // GTK can hide button images according to the desktop settings; this keeps the mark visible
    // beside the label regardless.
    button->set_always_show_image(true);
    button->set_image_position(Gtk::POS_LEFT);
  }
  for (Gtk::Button* button : {&yandex_, &vk_}) {
    button->set_size_request(-1, 44);
    use_hand_cursor(*button);
    column_.pack_start(*button, Gtk::PACK_SHRINK);
  }
  yandex_.signal_clicked().connect(
      [this] { static_cast<void>(controller_.start_oauth(kOAuthProviderYandex)); });
  vk_.signal_clicked().connect([this] { static_cast<void>(controller_.start_oauth(kOAuthProviderVk)); });

  register_.set_relief(Gtk::RELIEF_NONE);
  add_classes(register_, {"auth-link"});
  use_hand_cursor(register_);
  register_.signal_clicked().connect([this] { controller_.go_to_register_screen(); });
  column_.pack_start(register_, Gtk::PACK_SHRINK);

  legal_line_.set_use_markup(true);
  legal_line_.set_line_wrap(true);
  legal_line_.set_justify(Gtk::JUSTIFY_CENTER);
  // A bounded natural width keeps its wrapped height in the card's size.
  legal_line_.set_max_width_chars(60);
  add_classes(legal_line_, {"auth-legal-line"});
  // The links are site paths such as "/privacy.html", which GTK's default handler could not open
  // usefully. The handler is connected ahead of the default one, and returning true stops the
  // signal there.
  legal_line_.signal_activate_link().connect(
      [this](const Glib::ustring& uri) {
        frame_.actions.scope().spawn(open_legal_page(uri));
        return true;
      },
      false);
  column_.pack_start(legal_line_, Gtk::PACK_SHRINK);

  layout_ = std::make_unique<AuthLayout>(frame, column_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);

  updated_ =
      controller_.signal_update().connect([this](const std::vector<std::string>& ids) { refresh(ids); });
  // The order matters: show_all also shows widgets that the state wants hidden, such as the eye
  // while remember-me is on or the register link while registration is closed. The refresh after
  // it hides them again.
  rebuild_for_theme();
  show_all();
  refresh({});
}

// The controller belongs to the registry and can outlive the screen, so the update handler has to
// be cut off first. The form view then goes while the two fields it was given still exist.
LoginScreen::~LoginScreen() {
  updated_.disconnect();
  form_view_.reset();
}

void LoginScreen::submit() {
  static_cast<void>(controller_.on_login());
}

void LoginScreen::rebuild_for_theme() {
  title_.set_text(tr("quenlo_login_title"));
  email_label_.set_text(tr("email_address"));
  password_label_.set_text(tr("password"));
  remember_label_.set_label(tr("remember_me"));
  forgot_.set_label(tr("forgot_password"));
  or_label_.set_text(tr("oauth_or"));
  yandex_.set_label(tr("login_with_yandex"));
  vk_.set_label(tr("login_with_vk"));
  register_.set_label(tr("i_haven_t_account"));
  // The line is assembled as markup, so the translated pieces between the links are escaped here
  // while link escapes its own. Only the comma and the full stop go in as they are.
  legal_line_.set_markup(
      Glib::Markup::escape_text(tr("legal_view_prefix")) + link("/public_offer.html", tr("legal_terms")) +
      ", " + link("/privacy.html", tr("legal_privacy")) + Glib::Markup::escape_text(tr("legal_and_also")) +
      link("/consent.html", tr("legal_consent")) + ".");
  email_->entry().set_placeholder_text(tr("email_address"));
  password_->entry().set_placeholder_text(tr("password"));
  if (login_->label()) login_->label()->set_text(tr("login"));
  refresh({});
}

// The ids come from the controller's update signal and select what to redraw. The screen itself
// passes an empty list when it wants the whole page brought up to date.
void LoginScreen::refresh(const std::vector<std::string>& ids) {
  if (Controller::targets(ids, LoginController::kFormRegion)) refresh_form();
  if (Controller::targets(ids, LoginController::kLoginButtonRegion)) refresh_button();
}

void LoginScreen::refresh_form() {
  // set_active emits toggled synchronously when the value changes, so raising the flag around this
  // one call is enough to tell a programmatic change from a user's click.
  applying_ = true;
  remember_.set_active(controller_.remember_me());
  applying_ = false;
  password_->set_obscure_text(controller_.password_hidden());
  // With remember-me on a remembered password can never be revealed.
  eye_.set_visible(!controller_.remember_me());
  eye_glyph_.set_from_icon_name(
      controller_.password_hidden() ? "view-reveal-symbolic" : "view-conceal-symbolic",
      Gtk::ICON_SIZE_BUTTON);
  register_.set_visible(controller_.registration_open());
}

// The login button is created without a press handler and gets one here, so at least one refresh
// must run before it works. While the controller is loading the handler is emptied, so a press
// cannot start a second sign-in.
void LoginScreen::refresh_button() {
  login_->set_loading(controller_.loading());
  if (controller_.loading()) {
    login_->set_on_pressed({});
  } else {
    login_->set_on_pressed([this] { submit(); });
  }
}

}  // namespace app
