/*
 * Builds three single-form screens (password reset, e-mail verification, registration) from
 * labels, kit text fields and kit buttons, and keeps them in step with a controller that the
 * frame's registry holds. Each constructor fills a column, wraps it in an AuthLayout, subscribes
 * to the controller's update signal, shows the widgets and then runs rebuild_for_theme. That
 * method sets the translated texts and ends in a refresh, which arms the buttons from the
 * controller's state. Later updates go straight to the refresh, while presses, Enter and links
 * call back into the controller. Destructors cut the update signal before the widgets go.
 */
#include "app/view/auth/auth_form_screens.h"

#include <glibmm/markup.h>
#include <gtkmm/popover.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/auth/auth_screen_support.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

// Returns the label it was given so that styling and pack_start fit in one expression. Markup is
// off, so a translation containing & or < is shown as it is written.
Gtk::Label& title_label(Gtk::Label& label, const char* css) {
  add_classes(label, {css});
  label.set_use_markup(false);
  label.set_line_wrap(true);
  label.set_justify(Gtk::JUSTIFY_CENTER);
  return label;
}

Gtk::Label& field_label(Gtk::Label& label) {
  add_classes(label, {"auth-field-label"});
  label.set_use_markup(false);
  label.set_xalign(0);
  return label;
}

// Styles a member button as flat link text. The caller still sets the label, in rebuild_for_theme,
// and connects the click.
void link_button(Gtk::Button& button) {
  button.set_relief(Gtk::RELIEF_NONE);
  add_classes(button, {"auth-link"});
  use_hand_cursor(button);
}

// The key gives the button its first label; rebuild_for_theme later sets the text again through
// label(), because the button itself isn't recreated there.
std::unique_ptr<FormPrimaryButton> primary(const char* key) {
  FormButtonOptions options;
  options.label = UiText::key(key);
  options.height = 44;
  return std::make_unique<FormPrimaryButton>(std::move(options));
}

// The kit's button whose press is `action` unless `busy`.
template <typename Button>
void bind_press(Button& button, bool busy, std::function<void()> action) {
  // While busy the button shows its loading state and gets an empty handler, so a second press
  // starts nothing. The handler is replaced on each call, so every refresh must pass the action
  // again to make the button live after the work ends.
  button.set_loading(busy);
  button.set_on_pressed(busy ? std::function<void()>() : std::move(action));
}

// A circular "?" badge; a tap shows `markup` above it.
Gtk::Button* hint_button(std::string markup) {
  // The button is managed, so the container it is packed into owns it. A caller that doesn't pack
  // the result has to dispose of it.
  auto* button = Gtk::make_managed<Gtk::Button>("?");
  add_classes(*button, {"auth-hint-badge"});
  button->set_relief(Gtk::RELIEF_NONE);
  // Keeps the badge out of the Tab order, so the keyboard moves from one input to the next.
  button->set_can_focus(false);
  button->set_valign(Gtk::ALIGN_CENTER);
  use_hand_cursor(*button);
  auto* popover = Gtk::make_managed<Gtk::Popover>(*button);
  popover->set_position(Gtk::POS_TOP);
  auto* text = Gtk::make_managed<Gtk::Label>();
  // The string is parsed as Pango markup. Plain text in it must already be escaped, as email_hint
  // and password_hint do through escaped().
  text->set_markup(markup);
  text->set_line_wrap(true);
  text->set_max_width_chars(40);
  text->set_margin_start(12);
  text->set_margin_end(12);
  text->set_margin_top(8);
  text->set_margin_bottom(8);
  popover->add(*text);
  // popup() shows the popover but not its children, so the label needs its own show().
  text->show();
  button->signal_clicked().connect([popover] { popover->popup(); });
  return button;
}

// Translates first and escapes afterwards: a translation with "A & B" becomes "A &amp; B" and
// cannot break the markup around it.
std::string escaped(const std::string& key) {
  return Glib::Markup::escape_text(tr_lookup(key, {}));
}

// The last line starts with two spaces instead of a bullet, so the domains read as a continuation
// of the point above them.
std::string email_hint() {
  return "<b>" + escaped("email_hint_title") + "</b>\n\n• " + escaped("email_hint_format") + "\n• " +
         escaped("email_hint_ru_domain") + "\n  " + escaped("email_hint_domains");
}

// One bullet for the length, then a complexity line with four indented bullets under it. The tags
// are added outside the escaped() calls, otherwise they would be shown as text.
std::string password_hint() {
  return "<b>" + escaped("password_hint_title") + "</b>\n\n• " + escaped("password_hint_length") + "\n\n" +
         escaped("password_hint_complexity") + "\n  • " + escaped("password_hint_lowercase") + "\n  • " +
         escaped("password_hint_mixed_case") + "\n  • " + escaped("password_hint_alphanumeric") + "\n  • " +
         escaped("password_hint_with_special");
}

// Creates the image on the first call and swaps just its icon on later ones. The button must have
// no other child, since a Gtk::Button holds a single one. The icon shows what a click will do:
// hidden text gets the reveal icon, visible text the conceal icon.
void set_eye(Gtk::Button& eye, bool hidden) {
  auto* image = dynamic_cast<Gtk::Image*>(eye.get_child());
  if (!image) {
    image = Gtk::make_managed<Gtk::Image>();
    eye.add(*image);
    // The first call comes from refresh_form, after the constructor's show_all, so the new image
    // has to be shown here.
    image->show();
  }
  image->set_from_icon_name(hidden ? "view-reveal-symbolic" : "view-conceal-symbolic", Gtk::ICON_SIZE_BUTTON);
}

}  // namespace

// --- password reset ----------------------------------------------------------

ForgotPasswordScreen::ForgotPasswordScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      controller_(frame.registry.find_or_put<ForgotPasswordController>(
          [&frame] {
            // The screen keeps a reference to the controller and does not own it. The factory
            // captures the frame by reference and is meant to run within the registry call.
            return std::make_unique<ForgotPasswordController>(frame.customizer.notifier(), frame.navigation(),
                                                              building_route(frame, "/auth/forgot_password"));
          },
          ForgotPasswordController::kTag)) {
  column_.pack_start(title_label(title_, "auth-title"), Gtk::PACK_SHRINK);
  column_.pack_start(title_label(subtitle_, "auth-subtitle"), Gtk::PACK_SHRINK);
  column_.pack_start(field_label(email_label_), Gtk::PACK_SHRINK);
  QuenloTextFieldOptions options;
  // The name "email" links three things: the text controller, the validator and the pair handed to
  // QuenloForm below. All three must use the same name.
  options.controller = controller_.form().get_controller("email");
  options.validator = controller_.form().get_validation("email");
  options.keyboard_type = KeyboardType::email;
  options.autofocus = true;
  options.hint = UiText::key("email_address");
  email_ = std::make_unique<QuenloTextField>(std::move(options));
  form_view_ = std::make_unique<QuenloForm>(
      controller_.form(), std::vector<std::pair<std::string, QuenloTextField*>>{{"email", email_.get()}});
  // Enter in the field starts the same controller action as the send button. The result of
  // on_login is dropped on purpose; progress comes back through the update signal.
  email_->entry().signal_activate().connect([this] { static_cast<void>(controller_.on_login()); });
  column_.pack_start(*email_, Gtk::PACK_SHRINK);
  send_ = primary("send");
  column_.pack_start(*send_, Gtk::PACK_SHRINK);
  link_button(back_);
  back_.set_halign(Gtk::ALIGN_CENTER);
  back_.signal_clicked().connect([this] { controller_.goto_log_in(); });
  column_.pack_start(back_, Gtk::PACK_SHRINK);

  layout_ = std::make_unique<AuthLayout>(frame, column_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  // The ids of the update are ignored because the send button is the one part of this screen that
  // follows the controller's state.
  updated_ =
      controller_.signal_update().connect([this](const std::vector<std::string>&) { refresh_submit(); });
  show_all();
  // The labels have no text until this call, and the send button has no press handler. It must
  // come after the fields and buttons exist, since it dereferences them.
  rebuild_for_theme();
}

// The controller is not owned by the screen and its signal may outlive it, and a sigc::connection
// does not disconnect by itself. The form view goes next, while the field it points to still
// exists.
ForgotPasswordScreen::~ForgotPasswordScreen() {
  updated_.disconnect();
  form_view_.reset();
}

void ForgotPasswordScreen::rebuild_for_theme() {
  title_.set_text(tr("quenlo_reset_password_title"));
  subtitle_.set_text(tr("quenlo_reset_password_subtitle"));
  email_label_.set_text(tr("email_address"));
  email_->entry().set_placeholder_text(tr("email_address"));
  back_.set_label(tr("back_to_log_in"));
  // label() returns a pointer that may be null; the button then keeps what it shows.
  if (send_->label()) send_->label()->set_text(tr("send"));
  refresh_submit();
}

void ForgotPasswordScreen::refresh_submit() {
  bind_press(*send_, controller_.submitting(), [this] { static_cast<void>(controller_.on_login()); });
}

// --- e-mail verification -----------------------------------------------------

VerifyEmailScreen::VerifyEmailScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      controller_(frame.registry.find_or_put<VerifyEmailController>(
          [&frame] {
            return std::make_unique<VerifyEmailController>(frame.customizer.notifier(), frame.navigation(),
                                                           building_route(frame, "/auth/verify_email"));
          },
          VerifyEmailController::kTag)) {
  column_.pack_start(title_label(title_, "auth-title"), Gtk::PACK_SHRINK);
  column_.pack_start(title_label(subtitle_, "auth-subtitle"), Gtk::PACK_SHRINK);
  column_.pack_start(field_label(sent_to_), Gtk::PACK_SHRINK);
  add_classes(address_, {"auth-address"});
  address_.set_use_markup(false);
  address_.set_xalign(0);
  column_.pack_start(address_, Gtk::PACK_SHRINK);
  column_.pack_start(field_label(code_label_), Gtk::PACK_SHRINK);
  QuenloTextFieldOptions options;
  options.controller = controller_.form().get_controller("code");
  options.validator = controller_.form().get_validation("code");
  options.keyboard_type = KeyboardType::number;
  options.autofocus = true;
  options.hint = UiText::plain("123456");
  // The digit filter stands before the limit. Taken in this order a pasted 12-34-567 becomes
  // 1234567 and then 123456; with the limit first it would be cut to 12-34- and end as 1234.
  options.input_formatters = {std::make_shared<DigitsOnlyFormatter>(),
                              std::make_shared<LengthLimitingFormatter>(6)};
  code_ = std::make_unique<QuenloTextField>(std::move(options));
  form_view_ = std::make_unique<QuenloForm>(
      controller_.form(), std::vector<std::pair<std::string, QuenloTextField*>>{{"code", code_.get()}});
  code_->entry().signal_activate().connect([this] { static_cast<void>(controller_.on_verify()); });
  column_.pack_start(*code_, Gtk::PACK_SHRINK);
  FormButtonOptions resend;
  resend.label = UiText::key("quenlo_resend_code");
  resend_ = std::make_unique<FormTextActionButton>(std::move(resend));
  resend_->set_halign(Gtk::ALIGN_END);
  column_.pack_start(*resend_, Gtk::PACK_SHRINK);
  verify_ = primary("quenlo_verify_email");
  column_.pack_start(*verify_, Gtk::PACK_SHRINK);

  layout_ = std::make_unique<AuthLayout>(frame, column_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  updated_ =
      controller_.signal_update().connect([this](const std::vector<std::string>& ids) { refresh(ids); });
  show_all();
  rebuild_for_theme();
}

// Same order as in the reset screen: first no more updates into this object, then the form view,
// then the field it refers to.
VerifyEmailScreen::~VerifyEmailScreen() {
  updated_.disconnect();
  form_view_.reset();
}

void VerifyEmailScreen::rebuild_for_theme() {
  title_.set_text(tr("quenlo_email_verification_title"));
  subtitle_.set_text(tr("quenlo_email_verification_subtitle"));
  sent_to_.set_text(tr("quenlo_code_will_be_sent_to_email"));
  // An unknown address is shown as a dash. The address is read here and not in refresh(), so a
  // plain controller update leaves the label unchanged.
  address_.set_text(controller_.email().empty() ? "-" : controller_.email());
  code_label_.set_text(tr("code"));
  if (resend_->label()) resend_->label()->set_text(tr("quenlo_resend_code"));
  if (verify_->label()) verify_->label()->set_text(tr("quenlo_verify_email"));
  // The empty id list is meant to address both regions and relies on Controller::targets accepting
  // it. Without this call neither button would have a press handler after construction.
  refresh({});
}

// Verifying and resending have separate busy flags and regions, so one button can show its loading
// state while the other stays usable.
void VerifyEmailScreen::refresh(const std::vector<std::string>& ids) {
  if (Controller::targets(ids, VerifyEmailController::kVerifyRegion)) {
    bind_press(*verify_, controller_.submitting(), [this] { static_cast<void>(controller_.on_verify()); });
  }
  if (Controller::targets(ids, VerifyEmailController::kResendRegion)) {
    bind_press(*resend_, controller_.resending(),
               [this] { static_cast<void>(controller_.on_resend_code()); });
  }
}

// --- registration ------------------------------------------------------------

SignUpScreen::SignUpScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      controller_(frame.registry.find_or_put<SignUpController>(
          [&frame] {
            return std::make_unique<SignUpController>(frame.navigation(), auth_screen_hooks(frame));
          },
          SignUpController::kTag)) {
  column_.pack_start(title_label(title_, "auth-title"), Gtk::PACK_SHRINK);
  // The notice shown in place of the fields while registration is closed. It shares the subtitle
  // style and is packed separately because title_label has a different job for title_.
  title_label(closed_, "auth-subtitle");
  column_.pack_start(closed_, Gtk::PACK_SHRINK);

  struct FieldRow {
    const char* name;
    const char* label;
    bool secret;
    Gtk::Button* hint;
    Gtk::Button* eye;
  };
  // One entry per input, in display order. This order also fixes the indexes of labels_ and
  // inputs_, which rebuild_for_theme walks in parallel. The name identifies the form field and the
  // label is a translation key: "name" is shown with the text of "full_name".
  const FieldRow rows[] = {{"name", "full_name", false, nullptr, nullptr},
                           {"email", "email_address", false, hint_button(email_hint()), nullptr},
                           {"password", "password", true, hint_button(password_hint()), &eye_},
                           {"confirm_password", "confirm_password", true, nullptr, &confirm_eye_}};
  std::vector<std::pair<std::string, QuenloTextField*>> bound;
  for (const FieldRow& field : rows) {
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* label = Gtk::make_managed<Gtk::Label>();
    field_label(*label);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    if (field.hint) {
      row->pack_start(*field.hint, Gtk::PACK_SHRINK);
      hints_.push_back(field.hint);
    }
    labels_.emplace_back(field.label, label);
    fields_.pack_start(*row, Gtk::PACK_SHRINK);
    // The row is already packed by reference. Moving the unique_ptr changes its owner, not the
    // widget's address, so the packed box stays valid as long as parts_ keeps it.
    parts_.push_back(std::move(row));

    QuenloTextFieldOptions options;
    options.controller = controller_.form().get_controller(field.name);
    options.validator = controller_.form().get_validation(field.name);
    options.hint = UiText::key(field.label);
    options.obscure_text = field.secret;
    options.keyboard_type = field.secret ? KeyboardType::password : KeyboardType::text;
    options.autofocus = std::string(field.name) == "name";
    if (field.eye) {
      field.eye->set_relief(Gtk::RELIEF_NONE);
      field.eye->set_can_focus(false);
      use_hand_cursor(*field.eye);
      // Both eye buttons flip the same controller flag, so the password and its confirmation are
      // revealed and hidden together.
      field.eye->signal_clicked().connect([this] { controller_.show_password_toggle(); });
      options.suffix = field.eye;
    }
    auto input = std::make_unique<QuenloTextField>(std::move(options));
    input->entry().signal_activate().connect([this] { static_cast<void>(controller_.on_login()); });
    fields_.pack_start(*input, Gtk::PACK_SHRINK);
    // The raw pointer is taken before the next line moves the unique_ptr away; it stays valid
    // because inputs_ then owns the same object.
    bound.emplace_back(field.name, input.get());
    inputs_.emplace_back(field.name, std::move(input));
  }
  form_view_ = std::make_unique<QuenloForm>(controller_.form(), bound);
  // The legal box's place is inside fields_, so it disappears with the inputs when registration is
  // closed.
  fields_.pack_start(legal_holder_, Gtk::PACK_SHRINK);
  column_.pack_start(fields_, Gtk::PACK_SHRINK);
  submit_ = primary("register_account");
  column_.pack_start(*submit_, Gtk::PACK_SHRINK);
  link_button(login_link_);
  login_link_.signal_clicked().connect([this] { controller_.goto_login(); });
  column_.pack_start(login_link_, Gtk::PACK_SHRINK);

  layout_ = std::make_unique<AuthLayout>(frame, column_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  updated_ =
      controller_.signal_update().connect([this](const std::vector<std::string>& ids) { refresh(ids); });
  // show_all must precede rebuild_for_theme. The refresh in the latter hides either the closed
  // notice or the fields, and a show_all after it would show both.
  show_all();
  rebuild_for_theme();
}

SignUpScreen::~SignUpScreen() {
  updated_.disconnect();
  form_view_.reset();
}

// Linear search by form field name, not by label key: "name" is found, "full_name" throws
// std::out_of_range. The reference stays good for the life of the screen, since inputs_ is filled
// in the constructor alone.
QuenloTextField& SignUpScreen::field(const std::string& name) {
  for (auto& [key, input] : inputs_) {
    if (key == name) return *input;
  }
  throw std::out_of_range("no field " + name);
}

void SignUpScreen::rebuild_for_theme() {
  title_.set_text(tr("quenlo_registration_title"));
  closed_.set_text(tr("registration_closed"));
  // Labels and inputs are in the same order; each hint is its label.
  for (std::size_t i = 0; i < labels_.size() && i < inputs_.size(); ++i) {
    const std::string text = tr_lookup(labels_[i].first, {});
    labels_[i].second->set_text(text);
    inputs_[i].second->entry().set_placeholder_text(text);
  }
  if (submit_->label()) submit_->label()->set_text(tr("register_account"));
  login_link_.set_label(tr("already_have_an_account"));
  refresh({});
}

// Both parts read registration_closed(), so a change of that state has to be announced for both
// regions, or the fields and the register button would disagree.
void SignUpScreen::refresh(const std::vector<std::string>& ids) {
  if (Controller::targets(ids, SignUpController::kFormRegion)) refresh_form();
  if (Controller::targets(ids, SignUpController::kSubmitRegion)) refresh_submit();
}

// Shows either the notice or the fields, applies the shared password visibility, then brings the
// legal box in line with the current documents.
void SignUpScreen::refresh_form() {
  const bool closed = controller_.registration_closed();
  closed_.set_visible(closed);
  fields_.set_visible(!closed);
  field("password").set_obscure_text(controller_.obscure_password());
  field("confirm_password").set_obscure_text(controller_.obscure_password());
  set_eye(eye_, controller_.obscure_password());
  set_eye(confirm_eye_, controller_.obscure_password());

  const auto& set = LegalBundleCache::instance().current();
  const bool wanted = !closed && controller_.requires_legal();
  // The bundle is dereferenced only when the box is wanted, so requires_legal() must not be true
  // while no bundle is present.
  const std::vector<LegalDocument> documents = wanted ? set->documents : std::vector<LegalDocument>{};
  // The box keeps its own tick; it is rebuilt only for other documents
  // (never from inside its own change handler).
  if (legal_box_ && wanted && documents == legal_documents_) return;
  if (legal_box_) {
    legal_holder_.remove(*legal_box_);
    // Ownership is handed on instead of deleting at once, because this refresh can be reached from
    // a signal the box itself is still emitting.
    delete_later(std::move(legal_box_));
  }
  // Also emptied when no box is wanted. Closing registration thus drops the box and its documents,
  // and reopening builds a new one whose tick is restored from legal_accepted().
  legal_documents_ = documents;
  if (!wanted) return;
  auto on_changed = [this](bool value) { controller_.set_legal_accepted(value); };
  // The slot is optional and may return null; in both cases legal_box_ stays empty and the next
  // refresh tries again.
  if (frame_.slots.legal_acceptance_checkbox) {
    legal_box_ =
        frame_.slots.legal_acceptance_checkbox(set->documents, controller_.legal_accepted(), on_changed);
  }
  if (legal_box_) {
    legal_holder_.pack_start(*legal_box_, Gtk::PACK_SHRINK);
    // The box is added after the constructor's show_all, so it has to be shown here.
    legal_box_->show_all();
  }
}

void SignUpScreen::refresh_submit() {
  submit_->set_visible(!controller_.registration_closed());
  bind_press(*submit_, controller_.submitting(), [this] { static_cast<void>(controller_.on_login()); });
}

}  // namespace app
