/*
 * Shows the user's profile in a dialog and lets them edit the name, picture, email verification
 * and password, or delete the account. ProfileView puts a ProfileController of its own into the
 * registry and draws that controller's state into region_; controller updates, session changes and
 * a crossing of the width limit schedule a full rebuild on an idle turn. Buttons start coroutines
 * in the view's scope, which await the controller and close the dialog through dialog_ when the
 * result calls for it. The email code and password dialogs borrow the same controller but run
 * their confirmation in a scope of their own. When the view goes, the controller is handed to
 * keep_until_done so that work already started can finish.
 */
#include "app/view/profile/profile_screen.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>
#include <glibmm/main.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

#include "app/controller/profile/image_picker.h"
#include "app/di/keep_work.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/profile/account_deletion.h"

namespace app {
namespace {

// From this width on the avatar stands beside the form: 560 gives two columns, 559 a single one.
constexpr int kWideBody = 560;
// Below this width Save and Cancel are stacked: 359 stacks them, 360 keeps them side by side.
constexpr int kNarrowButtons = 360;

MyText* line(UiText text, MyTextOptions options = {}) {
  auto* t = Gtk::make_managed<MyText>(std::move(text), options);
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

Gtk::Image* icon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  return image;
}

// The window's width, or 0 before the view is in one.
int window_width(Gtk::Widget& widget) {
  auto* top = widget.get_toplevel();
  // For a widget outside any window GTK answers with the topmost ancestor, or the widget itself,
  // so a non-null result alone does not prove that there is a window.
  return top && top->get_is_toplevel() ? top->get_allocated_width() : 0;
}

// The nested dialogs close themselves only on success.
Task<void> confirm_code_then_close(ProfileController* controller, std::string code,
                                   DialogHandle<bool> dialog) {
  auto run = controller->confirm_email_code(std::move(code));
  const bool ok = co_await std::move(run);
  if (ok) dialog.complete(true);
}

// Mind the order of the strings: confirmation, new password, current password. They share one
// type, so a swapped pair would still compile.
Task<void> change_password_then_close(ProfileController* controller, std::string confirmation,
                                      std::string new_password, std::string current,
                                      DialogHandle<bool> dialog) {
  auto run =
      controller->change_password(std::move(confirmation), std::move(new_password), std::move(current));
  const bool ok = co_await std::move(run);
  if (ok) dialog.complete(true);
}

}  // namespace

// --- avatar ------------------------------------------------------------------

QuenloTextField* password_field(const char* hint_key, std::shared_ptr<TextController> text) {
  // Builds a field whose text starts hidden, with an eye button as its suffix that toggles it.
  auto* eye = Gtk::make_managed<Gtk::Button>();
  eye->set_relief(Gtk::RELIEF_NONE);
  eye->set_image(*icon("view-conceal-symbolic"));
  auto* field = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{
      .hint = UiText::key(hint_key), .controller = std::move(text), .suffix = eye, .obscure_text = true});
  field->set_size_request(260, -1);
  eye->signal_clicked().connect([field, eye] {
    // get_visibility tells whether the text is readable now, which makes it the next hidden state.
    // On the first click the text is hidden, so `hidden` is false: the text is revealed and the
    // icon changes to the reveal one.
    const bool hidden = field->entry().get_visibility();
    field->set_obscure_text(hidden);
    eye->set_image(*icon(hidden ? "view-conceal-symbolic" : "view-reveal-symbolic"));
  });
  return field;
}

// A user without picture bytes yields an empty vector, for which the next constructor sets no
// picture.
ProfileAvatar::ProfileAvatar(int radius)
    : ProfileAvatar(
          radius, AuthService::instance().current_user_avatar_bytes().value_or(std::vector<std::uint8_t>{})) {
}

ProfileAvatar::ProfileAvatar(int radius, const std::vector<std::uint8_t>& picture) : RoundAvatar(radius) {
  if (!picture.empty()) set_picture(picture);
}

// Takes a kept picture object from outside. ProfileView passes the same one to every avatar it
// builds, so it lasts across rebuilds while the avatar widgets come and go.
ProfileAvatar::ProfileAvatar(int radius, std::shared_ptr<KeptRoundPicture> kept) : RoundAvatar(radius) {
  std::vector<std::uint8_t> picture =
      AuthService::instance().current_user_avatar_bytes().value_or(std::vector<std::uint8_t>{});
  if (!picture.empty()) set_picture(std::move(picture), std::move(kept));
}

// --- profile view ------------------------------------------------------------

ProfileView::ProfileView(ControllerRegistry& registry, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
      registry_(registry),
      dialog_(std::move(dialog)),
      tag_(std::string(ProfileController::kProfileTag) + "#" +
           std::to_string(reinterpret_cast<std::uintptr_t>(this))) {
  // Kept apart from the page's controllers: a navigation under the dialog
  // does not take it away.
  controller_ = &registry_.put(
      std::make_unique<ProfileController>(ServiceLocator::instance().get<ThemeCustomizer>().notifier()), tag_,
      /*permanent=*/true);
  pack_start(*line(UiText::key("account_detail"), {.type = MyTextType::titleLarge}), Gtk::PACK_SHRINK);
  pack_start(region_, Gtk::PACK_EXPAND_WIDGET);
  // The handlers only schedule a rebuild. An update may be caused by a button inside region_, and
  // rebuilding on the spot would destroy that button during its own click.
  updates_ =
      controller_->signal_update().connect([this](const std::vector<std::string>&) { schedule_rebuild(); });
  // The avatar bytes come from AuthService and not from the controller, so changes of the user
  // info need a subscription of their own.
  session_changed_ =
      AuthService::instance().user_info_version().signal_changed().connect([this] { schedule_rebuild(); });
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // Only a crossing of the limit counts. Going from 700 to 540 flips wide_ and schedules one
    // rebuild; going on to 500 does nothing. The rebuild is deferred because replacing children
    // during size allocation would disturb the layout in progress.
    const bool wide = allocation.get_width() >= kWideBody;
    if (wide != wide_) {
      wide_ = wide;
      schedule_rebuild();
    }
  });
  // The first build is direct and not scheduled, so the view has its content by the time it is
  // shown.
  rebuild();
  show_all();
}

ProfileView::~ProfileView() {
  // The card's content goes on a later turn; by then the window's root may
  // have taken the registry and the controller with it.
  const bool alive = controller_alive();
  // The idle source and both signal handlers capture `this`, so they are cut before the members
  // are destroyed.
  pending_rebuild_.disconnect();
  updates_.disconnect();
  session_changed_.disconnect();
  // Ends the view's own coroutines, which would otherwise resume on a destroyed view. The
  // controller's work is dealt with separately below.
  scope_.cancel_all();
  // The save, upload or password change the user started still runs: the
  // controller is kept until it ends (its reloads and notices included).
  if (alive) keep_until_done(registry_.take<ProfileController>(tag_));
}

void ProfileView::schedule_rebuild() {
  // Several signals before the idle turn lead to one rebuild, because the connection stays
  // connected until the callback has run and returned false.
  if (pending_rebuild_.connected() || !controller_alive()) return;
  pending_rebuild_ = Glib::signal_idle().connect([this] {
    rebuild();
    return false;
  });
}

void ProfileView::rebuild() {
  // The idle turn may come after the registry has dropped the controller, so this is checked again
  // and not only when scheduling.
  if (!controller_alive()) return;
  // get_children returns a separate list, so removing while walking it is fine. The children are
  // managed widgets and are destroyed once removed.
  for (Gtk::Widget* child : region_.get_children()) region_.remove(*child);
  // These pointers named widgets that have just been destroyed. They are set again only for what
  // the new build contains, so a null one means that the widget is not shown.
  name_field_ = nullptr;
  save_ = nullptr;
  password_ = nullptr;
  verify_ = nullptr;
  delete_account_ = nullptr;
  avatar_upload_ = nullptr;
  avatar_delete_ = nullptr;
  avatar_ = nullptr;
  verified_pill_ = false;
  // While the profile loads only a spinner is shown, and the pointers above stay null. The
  // controller's next update brings the real content.
  loading_shown_ = controller_->loading();
  if (loading_shown_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(32, 32);
    spinner->start();
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    region_.pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
    region_.show_all();
    return;
  }
  if (wide_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
    auto* side = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The column is 168 wide. An avatar of radius 64 takes 128 of it, and the two buttons 36 + 8 +
    // 36 = 80.
    side->set_size_request(168, -1);
    side->pack_start(*avatar_block(64), Gtk::PACK_SHRINK);
    row->pack_start(*side, Gtk::PACK_SHRINK);
    row->pack_start(*form_column(), Gtk::PACK_EXPAND_WIDGET);
    region_.pack_start(*row, Gtk::PACK_SHRINK);
  } else {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
    column->pack_start(*avatar_block(56), Gtk::PACK_SHRINK);
    column->pack_start(*form_column(), Gtk::PACK_SHRINK);
    region_.pack_start(*column, Gtk::PACK_SHRINK);
  }
  region_.show_all();
}

// Builds the picture with its buttons. Having a picture decides the upload button's icon and
// tooltip, and whether there is a delete button at all.
Gtk::Widget* ProfileView::avatar_block(int radius) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  avatar_ = Gtk::make_managed<ProfileAvatar>(radius, kept_avatar_);
  box->pack_start(*avatar_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  // One flag covers upload and deletion, so both buttons show loading whichever of the two is
  // running.
  const bool busy = controller_->avatar_busy();
  const bool has = controller_->has_avatar();
  avatar_upload_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = [this] { pick_avatar(); },
                        .child = icon(has ? "document-edit-symbolic" : "document-send-symbolic"),
                        .is_loading = busy,
                        .width = 36,
                        .height = 36,
                        .color = CssColor(kit_color::blue)});
  avatar_upload_->set_tooltip_text(tr(TrKey(has ? "profile_avatar_change" : "profile_avatar_upload")));
  buttons->pack_start(*avatar_upload_, Gtk::PACK_SHRINK);
  if (has) {
    avatar_delete_ = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.on_pressed = [this] { scope_.spawn(delete_avatar()); },
                          .child = icon("user-trash-symbolic"),
                          .is_loading = busy,
                          .width = 36,
                          .height = 36,
                          .color = CssColor(kit_color::red)});
    avatar_delete_->set_tooltip_text(tr("profile_avatar_delete"));
    buttons->pack_start(*avatar_delete_, Gtk::PACK_SHRINK);
  }
  box->pack_start(*buttons, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* ProfileView::email_block() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*line(UiText::key("email_address"), {.type = MyTextType::labelLarge}), Gtk::PACK_SHRINK);
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_border_width(8);
  row->pack_start(*line(UiText::plain(controller_->email())), Gtk::PACK_EXPAND_WIDGET);
  // A verified address gets the pill and no button, which leaves verify_ null; otherwise the
  // button shows loading while a code is being sent.
  if (controller_->email_verified()) {
    verified_pill_ = true;
    auto* pill = line(UiText::key("profile_email_verified"),
                      {.type = MyTextType::labelMedium, .color = CssColor("#2E7D32")});
    pill->get_style_context()->add_class("profile-verified-pill");
    row->pack_end(*pill, Gtk::PACK_SHRINK);
  } else {
    auto* verify = Gtk::make_managed<FormTextActionButton>(
        FormButtonOptions{.on_pressed = [this] { open_verification(); },
                          .label = UiText::key("profile_verify"),
                          .is_loading = controller_->sending_code()});
    verify_ = verify;
    row->pack_end(*verify, Gtk::PACK_SHRINK);
  }
  frame->add(*row);
  box->pack_start(*frame, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* ProfileView::access_rights_block() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*line(UiText::key("profile_access_rights"), {.type = MyTextType::labelLarge}),
                  Gtk::PACK_SHRINK);
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  const auto& rights = controller_->access_rights();
  if (rights.empty()) {
    auto* empty = line(UiText::key("profile_access_rights_empty"), {.muted = true});
    empty->set_margin_start(8);
    empty->set_margin_top(8);
    empty->set_margin_bottom(8);
    frame->add(*empty);
  } else {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
    // The list is 140 high in a window at least 600 wide and 90 in a narrower one. A width of 0
    // means there is no window yet, as in the build from the constructor, and counts as wide.
    scroller->set_size_request(-1, window_width(*this) >= 600 || window_width(*this) == 0 ? 140 : 90);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    list->set_border_width(8);
    // Puts separators between the items only: three rights get two lines, and none stands above
    // the first.
    bool first = true;
    for (const auto& item : rights) {
      if (!first) list->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      list->pack_start(*line(UiText::plain(item.name), {.font_weight = 600}), Gtk::PACK_SHRINK);
      // A description made only of blanks is trimmed to nothing and shown as "-", so each right
      // keeps two lines of text.
      const std::string description = text::trim(item.description);
      list->pack_start(
          *line(UiText::plain(description.empty() ? "-" : description), {.type = MyTextType::bodySmall}),
          Gtk::PACK_SHRINK);
    }
    scroller->add(*list);
    frame->add(*scroller);
  }
  box->pack_start(*frame, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* ProfileView::form_column() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*line(UiText::key("name"), {.type = MyTextType::labelLarge}), Gtk::PACK_SHRINK);
  // The text belongs to the controller and not to the field, so a name being typed is not lost
  // when a rebuild replaces the field.
  name_field_ = Gtk::make_managed<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("name"), .controller = controller_->name_text()});
  column->pack_start(*name_field_, Gtk::PACK_SHRINK);
  auto* email = email_block();
  email->set_margin_top(12);
  column->pack_start(*email, Gtk::PACK_SHRINK);
  auto* rights = access_rights_block();
  rights->set_margin_top(20);
  column->pack_start(*rights, Gtk::PACK_SHRINK);

  // The two actions keep their natural width, so their labels need room
  // inside the outline.
  constexpr EdgeInsets kActionPadding{16, 14, 16, 14};
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_margin_top(16);
  // An account without a password gets the label for setting one; the dialog behind the button
  // leaves out the old password in the same case.
  password_ = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
      .on_pressed = [this] { open_password_dialog(); },
      .label = UiText::key(controller_->has_password() ? "profile_change_password" : "profile_set_password"),
      .is_loading = controller_->changing_password(),
      .padding = kActionPadding});
  actions->pack_start(*password_, Gtk::PACK_SHRINK);
  delete_account_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = [this] { open_account_deletion(); },
                        .label = UiText::key("profile_delete_title"),
                        .is_loading = controller_->deleting(),
                        .padding = kActionPadding,
                        .color = CssColor(kit_color::red)});
  actions->pack_end(*delete_account_, Gtk::PACK_SHRINK);
  column->pack_start(*actions, Gtk::PACK_SHRINK);

  const bool saving = controller_->saving();
  save_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
      .on_pressed = [this] { submit(); }, .label = UiText::key("save"), .is_loading = saving});
  auto* cancel = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.label = UiText::key("cancel")});
  // The handler is attached only when no save is running, so pressing Cancel during a save does
  // not dismiss the dialog. The rebuild after the save creates a button that has it.
  if (!saving) cancel->set_on_pressed([this] { dialog_.dismiss(); });
  // GTK reports a width of 1 before the first allocation, so unknown sizes are excluded and the
  // first build puts the buttons side by side. With a window present, an allocated width of 340
  // stacks them. The choice is made when the column is built.
  const bool stacked =
      window_width(*this) > 0 && get_allocated_width() > 1 && get_allocated_width() < kNarrowButtons;
  auto* buttons =
      Gtk::make_managed<Gtk::Box>(stacked ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_homogeneous(true);
  buttons->set_margin_top(10);
  buttons->pack_start(*save_, Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(*cancel, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*buttons, Gtk::PACK_SHRINK);
  return column;
}

// Reached from the Save button and from the dialog's own submit. The latter does not go through
// the button, so the loading and saving states are checked here and not left to the button's look.
void ProfileView::submit() {
  if (!controller_alive() || controller_->loading() || controller_->saving()) return;
  scope_.spawn(save());
}

Task<void> ProfileView::save() {
  auto run = controller_->save_profile_and_close_dialog_on_result();
  const bool close = co_await std::move(run);
  // The controller's answer says whether to close. On false the dialog stays open with the typed
  // values for another try.
  if (close) dialog_.complete(true);
}

// Checks the busy flag before opening the picker, so a second picture cannot be chosen while an
// upload or deletion is running.
void ProfileView::pick_avatar() {
  if (!controller_alive() || controller_->avatar_busy()) return;
  scope_.spawn(upload_picked());
}

Task<void> ProfileView::upload_picked() {
  auto pick = pick_avatar_image();
  std::optional<PickedImage> picked = co_await std::move(pick);
  // Closing the picker without a choice ends the flow, and the present picture stays.
  if (!picked) co_return;
  auto upload = controller_->upload_avatar(std::move(picked->bytes), std::move(picked->name));
  // The result is not used here: the view follows the controller through its update signal.
  const bool uploaded = co_await std::move(upload);
  (void)uploaded;
}

Task<void> ProfileView::delete_avatar() {
  // The delete button spawns this coroutine directly, without a guarding method like pick_avatar,
  // so the busy check is made here.
  if (controller_->avatar_busy()) co_return;
  auto run = controller_->delete_avatar();
  const bool deleted = co_await std::move(run);
  (void)deleted;
}

void ProfileView::open_verification() {
  if (!controller_alive() || controller_->sending_code()) return;
  scope_.spawn(verify_email());
}

Task<void> ProfileView::verify_email() {
  auto request = controller_->request_email_verification_code();
  const bool sent = co_await std::move(request);
  // No dialog opens if the code was not sent, or if the address is already verified by the time
  // the request returns.
  if (!sent || controller_->email_verified()) co_return;
  // The builder captures the controller and not `this`, so the dialog's handlers do not depend on
  // the view.
  ProfileController* controller = controller_;
  ModalBuilder<bool> build = [controller](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto code = std::make_shared<TextController>();
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    body->pack_start(*line(UiText::key("profile_verify_email_title"), {.type = MyTextType::titleMedium}),
                     Gtk::PACK_SHRINK);
    body->pack_start(*line(UiText::key("profile_verify_email_code_sent")), Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<QuenloTextField>(
        QuenloTextFieldOptions{.hint = UiText::key("profile_enter_verification_code"),
                               .controller = code,
                               .autofocus = true,
                               .keyboard_type = KeyboardType::number,
                               .input_formatters = {std::make_shared<DigitsOnlyFormatter>(),
                                                    std::make_shared<LengthLimitingFormatter>(6)}});
    field->set_size_request(260, -1);
    field->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*field, Gtk::PACK_SHRINK);
    // Shared by the submit closure and the unrealize handler, so a running confirmation belongs to
    // this dialog and not to the profile view beneath it.
    auto scope = std::make_shared<UiScope>();
    auto* ok =
        Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{.label = UiText::key("ok"), .width = 260});
    auto* cancel = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.label = UiText::key("cancel"), .width = 260});
    // The OK button and the dialog's own submit use the same closure. The check stops a second
    // confirmation while the first is still running.
    auto submit = [controller, code, dialog, scope] {
      if (controller->confirming_code()) return;
      scope->spawn(confirm_code_then_close(controller, code->text(), dialog));
    };
    ok->set_on_pressed(submit);
    cancel->set_on_pressed([dialog] { dialog.dismiss(); });
    ok->set_halign(Gtk::ALIGN_CENTER);
    cancel->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*ok, Gtk::PACK_SHRINK);
    body->pack_start(*cancel, Gtk::PACK_SHRINK);
    // Unlike the profile view, this dialog is built once and not rebuilt, so the handler carries
    // the busy state over to the two buttons. Cancel is disabled while the code is being checked.
    auto follow = std::make_shared<sigc::connection>(
        controller->signal_update().connect([controller, ok, cancel](const std::vector<std::string>&) {
          ok->set_loading(controller->confirming_code());
          cancel->set_sensitive(!controller->confirming_code());
        }));
    // The controller outlives the dialog. Without this disconnect its next update would call the
    // handler with pointers to destroyed buttons.
    body->signal_unrealize().connect([follow, scope] { follow->disconnect(); });
    FormModalOptions options;
    options.sizing = FormModalSizing{.max_width = 360, .min_width = 320, .width = 320, .min_height = 300};
    return std::make_unique<FormDialog>(*body, std::move(options), submit);
  };
  auto shown = show_modal<bool>(*this, std::move(build));
  // The coroutine stays suspended here until the dialog closes. The answer is not needed, as a
  // verified address shows in the controller's state.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// The guard keeps a second password dialog from opening while a change is still running.
void ProfileView::open_password_dialog() {
  if (!controller_alive() || controller_->changing_password()) return;
  scope_.spawn(password_dialog());
}

Task<void> ProfileView::password_dialog() {
  ProfileController* controller = controller_;
  ModalBuilder<bool> build = [controller](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    // Read once while the dialog is built, so the fields, the title and what is submitted agree
    // with each other even if the controller's state changes meanwhile.
    const bool has_password = controller->has_password();
    // Each text is shared between its field and the submit closure, which reads it at the moment
    // of submitting.
    auto current = std::make_shared<TextController>();
    auto fresh = std::make_shared<TextController>();
    auto confirmation = std::make_shared<TextController>();
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (has_password) {
      body->pack_start(*line(UiText::key("profile_old_password")), Gtk::PACK_SHRINK);
      body->pack_start(*password_field("profile_old_password", current), Gtk::PACK_SHRINK);
    }
    body->pack_start(*line(UiText::key("profile_new_password")), Gtk::PACK_SHRINK);
    body->pack_start(*password_field("profile_new_password", fresh), Gtk::PACK_SHRINK);
    body->pack_start(*line(UiText::key("profile_confirm_password")), Gtk::PACK_SHRINK);
    body->pack_start(*password_field("profile_confirm_password", confirmation), Gtk::PACK_SHRINK);
    auto scope = std::make_shared<UiScope>();
    auto* ok =
        Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{.label = UiText::key("ok"), .width = 260});
    auto* cancel = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.label = UiText::key("cancel"), .width = 260});
    auto submit = [controller, current, fresh, confirmation, dialog, scope, has_password] {
      if (controller->changing_password()) return;
      // When a first password is being set there is no old one to ask for, and an empty string is
      // sent in its place.
      std::string old = has_password ? current->text() : std::string();
      // The new password and its confirmation are not compared here; both go to the controller. If
      // it answers false, the dialog stays open with what was typed.
      scope->spawn(change_password_then_close(controller, confirmation->text(), fresh->text(), std::move(old),
                                              dialog));
    };
    ok->set_on_pressed(submit);
    cancel->set_on_pressed([dialog] { dialog.dismiss(); });
    ok->set_halign(Gtk::ALIGN_CENTER);
    cancel->set_halign(Gtk::ALIGN_CENTER);
    ok->set_margin_top(12);
    body->pack_start(*ok, Gtk::PACK_SHRINK);
    body->pack_start(*cancel, Gtk::PACK_SHRINK);
    // Same pattern as in the email dialog: the buttons follow the controller until the dialog is
    // unrealized, and the connection must be cut there because the controller lives on.
    auto follow = std::make_shared<sigc::connection>(
        controller->signal_update().connect([controller, ok, cancel](const std::vector<std::string>&) {
          ok->set_loading(controller->changing_password());
          cancel->set_sensitive(!controller->changing_password());
        }));
    body->signal_unrealize().connect([follow, scope] { follow->disconnect(); });
    FormModalOptions options;
    options.title = UiText::key(has_password ? "profile_change_password" : "profile_set_password");
    options.sizing = FormModalSizing{.max_width = 360, .min_width = 320, .width = 320, .min_height = 420};
    return std::make_unique<FormDialog>(*body, std::move(options), submit);
  };
  auto shown = show_modal<bool>(*this, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// Does nothing while a deletion is running, so the dialog cannot be opened on top of a request in
// progress.
void ProfileView::open_account_deletion() {
  if (!controller_alive() || controller_->deleting()) return;
  scope_.spawn(deletion_dialog());
}

Task<void> ProfileView::deletion_dialog() {
  // The dialog works on this view's controller, so a running deletion also shows on the profile's
  // delete button after the next rebuild.
  auto shown = show_account_deletion_dialog(*this, *controller_);
  const bool deleted = co_await std::move(shown);
  // A deleted account has no profile left to show, so the profile dialog closes as well. After a
  // cancelled deletion it stays open.
  if (deleted) dialog_.complete(true);
}

// The registry is passed on as a pointer and must outlive the dialog, since the view registers its
// controller there. The coroutine ends when the dialog is closed.
Task<void> show_profile_modal(Gtk::Widget& context, ControllerRegistry& registry) {
  ControllerRegistry* shared = &registry;
  ModalBuilder<bool> build = [shared](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    // The view is a managed widget placed inside the FormDialog, which also holds the submit
    // closure with the raw `view` pointer, so the two belong to the same dialog.
    auto* view = Gtk::make_managed<ProfileView>(*shared, dialog);
    FormModalOptions options;
    options.sizing = FormModalSizing{.max_width = 760, .min_width = 640, .width = 720, .min_height = 520};
    return std::make_unique<FormDialog>(*view, std::move(options), [view] { view->submit(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
