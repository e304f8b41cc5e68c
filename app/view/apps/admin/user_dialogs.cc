/*
 * Builds and runs the account dialogs, where one form serves both creating and editing a member
 * and a smaller one sets a password. The show functions hand a builder to show_modal and wait for
 * the close, while the content closes itself through its DialogHandle. Button handlers first ask
 * busy(), then spawn a coroutine in scope_ that calls the controller and acts on the answer. The
 * controller's update signal leads back to follow_controller(), which puts the busy state on the
 * buttons. Avatar changes pass through avatar_, then rebuild_avatar(), then follow_controller(),
 * in that order.
 */
#include "app/view/apps/admin/user_dialogs.h"

#include <gtkmm/spinner.h>

#include <cstdio>

#include "app/controller/profile/image_picker.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/round_icon_chip.h"
#include "app/view/legal/legal_consents_dialog.h"
#include "app/view/profile/profile_screen.h"

namespace app {
namespace {

// Radius of the picture in the edit dialog: 64 gives a disc 128 across, inside the 168 that
// arrange() requests for the column when wide.
constexpr int kAvatarRadius = 64;

MyText* caption(const char* key, int weight = 600) {
  auto* t = Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = weight});
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

// Null when no localizer is registered. The pointer is borrowed from the service locator, so the
// caller must not delete it.
const AclPermissionLocalizer* role_texts() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AclPermissionLocalizer>() ? &l.get<AclPermissionLocalizer>() : nullptr;
}

}  // namespace

// An empty `user` makes this the create form, and that choice is fixed for the dialog's life. The
// widgets are built first, then the frame around them, and the controller is followed last,
// because follow_controller() uses save_ and cancel_ without a null check.
UserFormContent::UserFormContent(MemberListController& controller, DialogHandle<bool> dialog,
                                 std::optional<User> user, Glib::RefPtr<Gtk::Adjustment> roles_scroll)
    : FormSubmitScope([this] { submit_form(); }),
      controller_(&controller),
      dialog_(std::move(dialog)),
      user_(std::move(user)) {
  const bool editing = user_.has_value();
  if (editing) {
    // An existing account starts with the bits the controller lists for its acl, so the selector
    // opens on the current roles.
    ticked_ = controller.listed_bits(user_->acl);
  } else {
    // A new account starts with role bit 0 ticked, but only if the controller offers that role.
    // With no such role, nothing is ticked.
    for (const auto& role : controller.acl_roles()) {
      if (role.bit == 0) ticked_.insert(0);
    }
  }
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  name_ = catalog_text_field(UiText::key("name"));
  email_ = catalog_text_field(UiText::key("email_address"), {.keyboard_type = KeyboardType::email});
  if (editing) {
    name_->controller()->set_text(user_->name);
    email_->controller()->set_text(user_->email);
  }
  form->pack_start(*catalog_field(UiText::key("name"), *name_), Gtk::PACK_SHRINK);
  auto* email_row = catalog_field(UiText::key("email_address"), *email_);
  email_row->set_margin_top(12);
  form->pack_start(*email_row, Gtk::PACK_SHRINK);
  auto* role_title = caption("admin_role");
  role_title->set_margin_top(12);
  role_title->set_margin_bottom(8);
  form->pack_start(*role_title, Gtk::PACK_SHRINK);
  AclRolesSelectorOptions roles;
  roles.roles = controller.acl_roles();
  roles.selected_bits = ticked_;
  roles.scroll_adjustment = std::move(roles_scroll);
  roles.localizer = role_texts();
  // The selector passes the whole new set, not a difference. It is kept in ticked_, which save()
  // reads, and handed back so the boxes match it. roles_ is read when the lambda runs, so it may
  // still be null here.
  roles.on_changed = [this](std::set<int> bits) {
    ticked_ = std::move(bits);
    roles_->set_selected_bits(ticked_);
  };
  roles_ = Gtk::make_managed<AclRolesSelectorBox>(std::move(roles));
  form->pack_start(*roles_, Gtk::PACK_SHRINK);
  // The dates, consents and password buttons need an existing account. In the create form
  // consents_ and password_ stay null, which is why follow_controller() tests password_ before
  // using it.
  if (editing) {
    auto* dates = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    dates->set_margin_top(16);
    dates->pack_start(*catalog_time_row("admin_created", user_->created_at), Gtk::PACK_SHRINK);
    dates->pack_start(*catalog_time_row("admin_verified", user_->vemail_at), Gtk::PACK_SHRINK);
    dates->pack_start(*catalog_time_row("admin_updated", user_->updated_at), Gtk::PACK_SHRINK);
    dates->pack_start(*catalog_time_row("admin_status_blocked", user_->blocked_at), Gtk::PACK_SHRINK);
    form->pack_start(*dates, Gtk::PACK_SHRINK);
    consents_ = Gtk::make_managed<FormTextActionButton>(FormButtonOptions{
        .on_pressed = [this] { open_consents(); }, .label = UiText::key("profile_legal_title")});
    consents_->set_halign(Gtk::ALIGN_START);
    consents_->set_margin_top(16);
    form->pack_start(*consents_, Gtk::PACK_SHRINK);
    password_ = Gtk::make_managed<FormTextActionButton>(
        FormButtonOptions{.on_pressed = [this] { open_password_dialog(); },
                          .label = UiText::key("admin_change_password_title")});
    password_->set_halign(Gtk::ALIGN_START);
    password_->set_margin_top(8);
    form->pack_start(*password_, Gtk::PACK_SHRINK);
  }
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_homogeneous(true);
  buttons->set_margin_top(editing ? 10 : 20);
  save_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { submit_form(); }, .label = UiText::key("save")});
  cancel_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = [this] { dialog_.dismiss(); }, .label = UiText::key("cancel")});
  buttons->pack_start(*save_, Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(*cancel_, Gtk::PACK_EXPAND_WIDGET);
  form->pack_start(*buttons, Gtk::PACK_SHRINK);
  // Set before the WidthSwitch is built, because its callback goes through this pointer.
  buttons_ = buttons;
  // One row from a form width of 360, stacked when narrower.
  buttons_layout_ = std::make_unique<WidthSwitch>(*form, kButtonsInARowFrom, [this](bool wide) {
    buttons_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  });

  // The avatar column is packed before the form, so it comes first in columns_. The create form
  // skips this block and layout_ stays null.
  if (editing) {
    columns_.pack_start(avatar_box_, Gtk::PACK_SHRINK);
    arrange(true);
    // Beside the form from a content width of 560, above it when narrower.
    layout_ = std::make_unique<WidthSwitch>(body_, kWideFrom, [this](bool wide) { arrange(wide); });
    if (user_->has_avatar()) {
      // The ticket is taken before the download is spawned. load_avatar() gives it back with the
      // bytes, which lets avatar_ refuse a result that has been overtaken. Starting first also
      // lets rebuild_avatar() below draw the loading state.
      const Generation::Ticket version = avatar_.start_download();
      scope_.spawn(load_avatar(user_->id, *user_->avatar_id, version));
    }
    rebuild_avatar();
  }
  columns_.pack_start(*form, Gtk::PACK_EXPAND_WIDGET);
  body_.pack_start(columns_, Gtk::PACK_SHRINK);
  body_.show_all();

  FormModalOptions frame;
  frame.title = UiText::key(editing ? "admin_edit_user_title" : "admin_create_user_title");
  frame.sizing = editing ? FormModalSizing{.max_width = 760, .min_width = 720, .min_height = 520}
                         : FormModalSizing{.max_width = 500, .min_width = 420, .min_height = 420};
  // frame_ wraps body_, which is a member and not a managed widget. frame_ is declared after
  // body_, so it is destroyed before the box it shows; keep that order.
  frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
  set_child(*frame_);
  // Updates aimed at other regions are ignored, so a change elsewhere in the member list does not
  // touch this form.
  updates_ = controller.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, MemberListController::kDialogsRegion)) follow_controller();
  });
  // The signal reports only later changes, so the present busy state is applied once by hand.
  follow_controller();
  name_->entry().grab_focus();
}

// Without a layout_ (the create form) the answer is true, though there is no avatar column.
bool UserFormContent::side_by_side() const {
  return !layout_ || layout_->wide();
}

// Called once by the constructor and then by the width switch. Wide gives a column of at least 168
// and a gap of 24; narrow drops the fixed width (-1 means natural size), centres the avatar above
// the form and uses a gap of 20.
void UserFormContent::arrange(bool wide) {
  columns_.set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  columns_.set_spacing(wide ? 24 : 20);
  avatar_box_.set_size_request(wide ? 168 : -1, -1);
  avatar_box_.set_halign(wide ? Gtk::ALIGN_FILL : Gtk::ALIGN_CENTER);
}

// The signal goes first so that no update reaches a form being torn down. Then the coroutines are
// cancelled, since they use `this` and its members.
UserFormContent::~UserFormContent() {
  updates_.disconnect();
  scope_.cancel_all();
}

// A controller that has gone counts as busy, so the actions guarded by this method refuse to
// start. An existing account uses the controller's busy mark for its id, which other work on that
// account shares. A new one has no id yet, so saving_ stands in.
bool UserFormContent::busy() const {
  MemberListController* c = controller_.get();
  if (!c) return true;
  return user_ ? c->is_busy(user_->id) : saving_;
}

void UserFormContent::follow_controller() {
  const bool b = busy();
  save_->set_loading(b);
  save_->set_sensitive(!b);
  cancel_->set_sensitive(!b);
  // These three may be null: the create form has none of them, and the delete chip exists only
  // while there is a picture to delete.
  if (password_) password_->set_sensitive(!b);
  if (avatar_upload_) avatar_upload_->set_busy(b);
  if (avatar_delete_) avatar_delete_->set_busy(b);
  // A patched avatar id shows at once.
  if (user_ && controller_) {
    // Only the avatar id is taken over, so a name or address being typed is not overwritten. If
    // the controller does not find the user, the id held here stays.
    if (const User* now = controller_->find(user_->id)) user_->avatar_id = now->avatar_id;
  }
}

// Draws the avatar column anew from avatar_ and user_. The chips are managed by the box that is
// emptied here, so their pointers are cleared before new ones are made. New chips know nothing of
// the busy state, hence the follow_controller() call after each rebuild.
void UserFormContent::rebuild_avatar() {
  for (auto* child : avatar_box_.get_children()) avatar_box_.remove(*child);
  avatar_upload_ = nullptr;
  avatar_delete_ = nullptr;
  // While the picture loads, its disc shows a ring.
  auto* picture = Gtk::make_managed<ProfileAvatar>(kAvatarRadius, avatar_.bytes());
  picture->set_ring_size(28);
  picture->set_loading(avatar_.loading());
  avatar_box_.pack_start(*picture, Gtk::PACK_SHRINK);
  // Without bytes, an account with an avatar id still counts as having a picture once loading is
  // over, so one that could not be fetched can be replaced or deleted. While it loads without
  // bytes, only the upload chip shows.
  const bool has_avatar = !avatar_.bytes().empty() || (!avatar_.loading() && user_ && user_->has_avatar());
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  chips->set_halign(Gtk::ALIGN_CENTER);
  avatar_upload_ = Gtk::make_managed<RoundIconChip>(RoundIconChipOptions{
      .icon = has_avatar ? "document-edit-symbolic" : "document-send-symbolic",
      .color = "#1E88E5",
      .tooltip = UiText::key(has_avatar ? "profile_avatar_change" : "profile_avatar_upload"),
      .on_pressed = [this] { pick_avatar(); }});
  chips->pack_start(*avatar_upload_, Gtk::PACK_SHRINK);
  if (has_avatar) {
    avatar_delete_ =
        Gtk::make_managed<RoundIconChip>(RoundIconChipOptions{.icon = "user-trash-symbolic",
                                                              .color = "#DC3545",
                                                              .tooltip = UiText::key("profile_avatar_delete"),
                                                              .on_pressed = [this] { delete_avatar(); }});
    chips->pack_start(*avatar_delete_, Gtk::PACK_SHRINK);
  }
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*chips, Gtk::PACK_SHRINK);
  avatar_box_.pack_start(*column, Gtk::PACK_SHRINK);
  avatar_box_.show_all();
}

// The first download answers for the picture shown when it started: an
// upload or a delete since then keeps its own picture.
Task<void> UserFormContent::load_avatar(std::string user_id, std::string avatar_id,
                                        Generation::Ticket version) {
  if (!controller_) co_return;
  auto load = controller_->load_user_avatar_bytes(std::move(user_id), std::move(avatar_id));
  std::optional<std::vector<std::uint8_t>> bytes = co_await std::move(load);
  // A refused result ends here without a redraw, so the picture and chips now on screen stay as
  // they are.
  if (!avatar_.downloaded(version, std::move(bytes))) co_return;
  rebuild_avatar();
  follow_controller();
}

// Reached from the save button and from the callback given to FormSubmitScope. The second path
// does not depend on the button being sensitive, so the busy check has to be made here.
void UserFormContent::submit_form() {
  if (busy()) return;
  scope_.spawn(save());
}

// Creating and editing end differently. A create closes the dialog without waiting for the result,
// and saving_ blocks a second submit meanwhile. An edit waits, and a false answer leaves the
// dialog open with the input intact.
Task<void> UserFormContent::save() {
  MemberListController* c = controller_.get();
  if (!c) co_return;
  const std::string name = name_->text();
  const std::string email = email_->text();
  if (!user_) {
    // The create dialog closes first; the controller reports what follows.
    saving_ = true;
    const std::int64_t acl = MemberListController::acl_from_bits(ticked_);
    // The create runs detached on the controller and not in scope_, because closing the dialog
    // destroys this form and would cancel the request. None is started while another create is
    // being submitted.
    if (!c->is_create_submitting()) run_detached(*c, c->create_user(acl, email, name));
    dialog_.complete(true);
    co_return;
  }
  auto update = c->update_user_data(ticked_, email, name, *user_);
  const bool saved = co_await std::move(update);
  if (saved) dialog_.complete(true);
}

// Does nothing in the create form. The password dialog opens over this one and runs in scope_, so
// it is tied to this form's life. Its result does not close the form.
void UserFormContent::open_password_dialog() {
  if (!user_ || busy() || !controller_) return;
  scope_.spawn(show_admin_password_dialog(*this, *controller_.get(), user_->id));
}

// Does not ask busy(), unlike the other actions: it passes only the account id and makes no use of
// the controller.
void UserFormContent::open_consents() {
  if (!user_) return;
  scope_.spawn(show_legal_consents_dialog(*this, user_->id));
}

void UserFormContent::pick_avatar() {
  if (!user_ || busy()) return;
  scope_.spawn(upload_picked());
}

Task<void> UserFormContent::upload_picked() {
  auto pick = pick_avatar_image();
  std::optional<PickedImage> picked = co_await std::move(pick);
  // Fetched after the picker closes, not before, because the controller may go away while the
  // administrator is choosing a file.
  MemberListController* c = controller_.get();
  if (!picked || !c) co_return;
  // The upload consumes the picked bytes, so a copy is kept to show the new picture without
  // downloading it again.
  std::vector<std::uint8_t> bytes = picked->bytes;
  auto upload = c->upload_user_avatar(std::move(picked->bytes), std::move(picked->name), user_->id);
  const bool uploaded = co_await std::move(upload);
  // A failed upload leaves the former picture in place.
  if (!uploaded) co_return;
  avatar_.uploaded(std::move(bytes));
  rebuild_avatar();
  follow_controller();
}

void UserFormContent::delete_avatar() {
  if (!user_ || busy()) return;
  scope_.spawn(remove_avatar());
}

Task<void> UserFormContent::remove_avatar() {
  MemberListController* c = controller_.get();
  if (!c) co_return;
  auto remove = c->delete_user_avatar(user_->id);
  const bool removed = co_await std::move(remove);
  if (!removed) co_return;
  avatar_.deleted();
  // The id must go before the redraw. With no bytes, no loading and an id still set,
  // rebuild_avatar() would count the picture as present and offer the delete chip again.
  user_->avatar_id.reset();
  rebuild_avatar();
  follow_controller();
}

namespace {

// The administrator's new password for one account.
class AdminPasswordContent : public FormSubmitScope {
 public:
  // text_ is shared with the field, so save() reads the typed password from there. The buttons
  // must exist before follow_controller() runs at the end.
  AdminPasswordContent(MemberListController& controller, DialogHandle<bool> dialog, std::string user_id)
      : FormSubmitScope([this] { submit_form(); }),
        controller_(&controller),
        dialog_(std::move(dialog)),
        user_id_(std::move(user_id)) {
    body_.pack_start(*caption("admin_new_password"), Gtk::PACK_SHRINK);
    field_ = password_field("admin_new_password", text_);
    field_->set_halign(Gtk::ALIGN_CENTER);
    field_->set_margin_top(8);
    body_.pack_start(*field_, Gtk::PACK_SHRINK);
    ok_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = [this] { submit_form(); }, .label = UiText::key("ok"), .width = 260});
    ok_->set_halign(Gtk::ALIGN_CENTER);
    ok_->set_margin_top(20);
    cancel_ = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
        .on_pressed = [this] { dialog_.dismiss(); }, .label = UiText::key("cancel"), .width = 260});
    cancel_->set_halign(Gtk::ALIGN_CENTER);
    cancel_->set_margin_top(10);
    body_.pack_start(*ok_, Gtk::PACK_SHRINK);
    body_.pack_start(*cancel_, Gtk::PACK_SHRINK);
    body_.show_all();
    FormModalOptions frame;
    frame.title = UiText::key("admin_change_password_title");
    frame.sizing = FormModalSizing{.max_width = 360, .min_width = 320, .min_height = 300};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
    updates_ = controller.signal_update().connect([this](const std::vector<std::string>& ids) {
      if (Controller::targets(ids, MemberListController::kDialogsRegion)) follow_controller();
    });
    follow_controller();
    field_->entry().grab_focus();
  }
  // The password text is emptied explicitly because text_ is shared, so the end of this object
  // need not be the end of the text. This comes after the cancel, when save() can no longer go on.
  ~AdminPasswordContent() override {
    updates_.disconnect();
    scope_.cancel_all();
    text_->set_text("");
  }

 private:
  // Asks for the same account mark as the edit form, so work on the account started in either
  // dialog makes both busy.
  bool busy() const { return !controller_ || controller_->is_busy(user_id_); }
  void follow_controller() {
    ok_->set_loading(busy());
    ok_->set_sensitive(!busy());
    cancel_->set_sensitive(!busy());
  }
  void submit_form() {
    if (!busy()) scope_.spawn(save());
  }
  Task<void> save() {
    MemberListController* c = controller_.get();
    auto change = c->change_password_admin(text_->text(), user_id_);
    const bool changed = co_await std::move(change);
    // On a false answer the dialog stays open and the typed password remains for another try.
    if (changed) dialog_.complete(true);
  }

  Tracked<MemberListController> controller_;
  DialogHandle<bool> dialog_;
  std::string user_id_;
  // Declared before field_ is filled by the constructor, which hands this object to the field.
  std::shared_ptr<TextController> text_ = std::make_shared<TextController>();
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  QuenloTextField* field_ = nullptr;
  FormPrimaryButton* ok_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// Shared by create and edit. The builder holds the controller as a plain pointer, so the
// controller must be alive when the content is built; after that the content tracks it. The result
// is dropped, because saving has been handled inside the form and callers only wait for the close.
Task<void> show_user_form(Gtk::Widget& context, MemberListController& controller, std::optional<User> user,
                          Glib::RefPtr<Gtk::Adjustment> scroll) {
  MemberListController* c = &controller;
  auto shown = show_modal<bool>(context, [c, user = std::move(user), scroll](DialogHandle<bool> d) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<UserFormContent>(*c, d, user, scroll));
  });
  std::optional<bool> closed = co_await std::move(shown);
  (void)closed;
}

}  // namespace

// The missing user is what selects the create form.
Task<void> show_user_create_dialog(Gtk::Widget& context, MemberListController& controller,
                                   Glib::RefPtr<Gtk::Adjustment> roles_scroll) {
  return show_user_form(context, controller, std::nullopt, std::move(roles_scroll));
}

// The user is taken by value, so the form edits its own copy and not the entry in the list.
Task<void> show_user_edit_dialog(Gtk::Widget& context, MemberListController& controller, User user,
                                 Glib::RefPtr<Gtk::Adjustment> roles_scroll) {
  return show_user_form(context, controller, std::move(user), std::move(roles_scroll));
}

// Used by the edit form and open to other callers. As with the user form, the controller must live
// until the content is built, and the caller learns only that the dialog closed.
Task<void> show_admin_password_dialog(Gtk::Widget& context, MemberListController& controller,
                                      std::string user_id) {
  MemberListController* c = &controller;
  auto shown = show_modal<bool>(context, [c, user_id = std::move(user_id)](DialogHandle<bool> d) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<AdminPasswordContent>(*c, d, user_id));
  });
  std::optional<bool> closed = co_await std::move(shown);
  (void)closed;
}

}  // namespace app
