/*
 * Runs two list dialogs, for members and for invitations, each with smaller form dialogs opened on
 * top. The caller's action set is put in a shared pointer, which the load, add and row-click
 * callbacks hold together. open_list shows the searched list; a row click or "add" goes through
 * open_form, which builds a form body and returns true if it reported a change. A form keeps the
 * chosen role bits as a set, turns them into a 64-bit mask when saving, and awaits the action in
 * its own scope. Success completes the dialog with true; failure leaves the form open and usable
 * again.
 */
#include "app/view/apps/workspace/workspace_people_dialogs.h"

#include <gtkmm/clipboard.h>

#include "app/controller/apps/workspace/workspace_card_texts.h"
#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/picker_dialogs.h"
#include "app/utils/acl/acl.h"

namespace app {
namespace {

// Null when no localizer is registered. ws_role_bit_name and ws_role_texts test for this and fall
// back to the bit number or the server's name, so role lists still work without it.
const WsPermissionLocalizer* localizer() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<WsPermissionLocalizer>() ? &l.get<WsPermissionLocalizer>() : nullptr;
}

AppTooltipNotifier* notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

// Passes both the translated text and the untranslated key to the notifier; without a registered
// notifier it does nothing.
void info(const char* key) {
  if (auto* n = notifier()) n->show_resolved({AppMessageStatus::info, tr(TrKey(key)), key});
}

// Packs the selected role bits into the mask the actions take. bits_of goes the other way, so a
// card opened and saved without a change sends back the roles it was opened with.
std::int64_t acl_of(const std::set<int>& bits) {
  return Acl::from_bits(std::vector<int>(bits.begin(), bits.end())).to_int64();
}

std::set<int> bits_of(std::int64_t acl) {
  const auto bits = Acl::from_int64(acl).bits();
  return {bits.begin(), bits.end()};
}

// The box reports a click through `changed` with the whole new set, not just the toggled bit. The
// forms store that set and hand it back with set_selected_bits, so the form's own copy is what
// gets saved and the box follows it.
AclRolesSelectorBox* roles_box(const std::vector<AclRole>& roles, std::set<int> selected,
                               std::function<void(std::set<int>)> changed) {
  AclRolesSelectorOptions options;
  options.roles = roles;
  options.selected_bits = std::move(selected);
  options.on_changed = std::move(changed);
  options.max_height = 220;
  options.texts = ws_role_texts;
  return Gtk::make_managed<AclRolesSelectorBox>(std::move(options));
}

Gtk::Widget* caption(const char* key) {
  auto* text = Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = 600});
  text->set_halign(Gtk::ALIGN_START);
  return text;
}

// One to three lines: the name if there is one, the roles, and the joining time if known. The
// e-mail is left out because member_rows uses it as the row's title.
std::string member_subtitle(const WorkspaceMember& member) {
  std::string out;
  if (!member.name.empty()) out = member.name + "\n";
  out += tr("workspace_member_acl") + ": " + acl_label(member.acl, ws_role_bit_name);
  if (member.joined_at)
    out += "\n" + tr("workspace_member_joined") + ": " + format_workspace_time(member.joined_at);
  return out;
}

// Three lines, or four when the invitation has an expiry. The use count is written with a tight
// "/" here, while the card passes " / " to the same helper.
std::string invite_subtitle(const WorkspaceInvite& invite) {
  std::string out = tr("workspace_member_acl") + ": " + acl_label(invite.acl, ws_role_bit_name);
  out += "\n" + tr("workspace_invite_used_count") + ": " + invite_uses(invite, "/");
  if (invite.expires_at)
    out += "\n" + tr("workspace_invite_expires") + ": " + format_workspace_time(invite.expires_at);
  out += "\n" + tr("workspace_invite_is_active") + ": " + (invite.is_active ? "✓" : "✗");
  return out;
}

// Body needs a save() method, which FormDialog's submit callback calls directly. `make` returns a
// managed widget that the dialog takes in, so the raw `body` pointer is meant for use only while
// that dialog exists. `title` is captured as a bare pointer and must outlive the call; the callers
// pass string literals.
template <typename Body>
Task<bool> open_form(Gtk::Widget& over, const char* title, double min_height,
                     std::function<Body*(DialogHandle<bool>)> make) {
  ModalBuilder<bool> build = [make, title,
                              min_height](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    Body* body = make(dialog);
    return std::make_unique<FormDialog>(*body, card_dialog_options(UiText::key(title), 420, 520, min_height),
                                        [body] { body->save(); });
  };
  auto shown = show_modal<bool>(over, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  // A dialog closed without a result, as by dismiss(), gives an empty optional. It counts as
  // "nothing changed", so callers see true only after a form completed with true.
  co_return done.value_or(false);
}

// The submit callback runs the body's add(), so submitting the list dialog opens the add form
// instead of closing the list. The list body never completes its dialog with a value, it only
// dismisses it, which is why the result is dropped here.
Task<void> open_list(Gtk::Widget& context, const char* title, ServerSearchList::Load load,
                     std::function<Task<bool>(Gtk::Widget&)> add) {
  ModalBuilder<bool> build = [title, load, add](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<WorkspacePeopleList>(load, add, dialog);
    return std::make_unique<FormDialog>(*body, card_dialog_options(UiText::key(title), 440, 600, 460),
                                        [body] { body->add(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// --- the member card ----------------------------------------------------------------

class MemberCardForm : public Gtk::Box {
 public:
  // bits_ is read from member_.acl, not from the parameter, which has already been moved from.
  // This works because member_ is declared before bits_, and fields are initialized in the order
  // of declaration; keep that order.
  MemberCardForm(WorkspaceMember member, WorkspaceMemberActions actions, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        member_(std::move(member)),
        actions_(std::move(actions)),
        dialog_(dialog),
        bits_(bits_of(member_.acl)),
        scope_([](std::exception_ptr) {}) {
    pack_start(*card_readonly_field(UiText::plain("Email"), member_.email), Gtk::PACK_SHRINK);
    if (!member_.name.empty())
      pack_start(*card_readonly_field(UiText::key("name"), member_.name), Gtk::PACK_SHRINK);
    pack_start(*caption("workspace_member_acl"), Gtk::PACK_SHRINK);
    // roles_ is still null while roles_box runs and is set by this assignment. The callback reads
    // it through `this` when the user changes a role, by which time it points to the box.
    roles_ = roles_box(actions_.roles, bits_, [this](std::set<int> bits) {
      bits_ = std::move(bits);
      roles_->set_selected_bits(bits_);
    });
    pack_start(*roles_, Gtk::PACK_SHRINK);
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { save(); }, [this] { dialog_.dismiss(); });
    buttons_->set_margin_top(12);
    pack_start(*buttons_, Gtk::PACK_SHRINK);
    remove_ = catalog_delete_button([this] { scope_.spawn(run_remove(this)); },
                                    UiText::key("workspace_member_remove"));
    pack_start(*remove_, Gtk::PACK_SHRINK);
    show_all();
  }

  // The dialog's submit callback calls this directly, past the button, so emptying the button's
  // handler in set_busy is not enough. The busy_ test is what stops a second request while one is
  // running.
  void save() {
    if (busy_) return;
    set_busy(true);
    scope_.spawn(run_save(this));
  }

 private:
  // Locks or frees both ways to change the member at once, so saving and removing are not offered
  // while a request runs. The save handler is taken away while busy and put back afterwards.
  void set_busy(bool busy) {
    busy_ = busy;
    buttons_->set_saving(busy);
    buttons_->save().set_on_pressed(busy ? std::function<void()>{} : [this] { save(); });
    remove_->set_sensitive(!busy);
  }

  // Works through `self` across the await, so the form has to outlive the task. It is spawned in
  // scope_, which is destroyed before the fields used here. The mask is read from bits_ at the
  // start; the user id goes along unchanged.
  static Task<void> run_save(MemberCardForm* self) {
    auto call = self->actions_.update_acl(self->member_.user_id, acl_of(self->bits_));
    const bool done = co_await std::move(call);
    // The operation behind the action shows the notice once.
    if (done) {
      self->dialog_.complete(true);
      co_return;
    }
    // The action returned false: the dialog stays open with the chosen roles kept, so the user can
    // try again.
    self->set_busy(false);
  }

  // Asks first, and the form turns busy only after a yes. Closing the question without an answer
  // gives an empty optional, which counts as no and leaves the member alone.
  static Task<void> run_remove(MemberCardForm* self) {
    if (self->busy_) co_return;
    auto ask = show_action_confirm_dialog(*self, UiText::key("workspace_member_remove"),
                                          UiText::key("workspace_member_remove_confirm"));
    std::optional<bool> yes = co_await std::move(ask);
    if (!yes.value_or(false)) co_return;
    self->set_busy(true);
    auto call = self->actions_.remove(self->member_.user_id);
    const bool done = co_await std::move(call);
    if (done) {
      self->dialog_.complete(true);
      co_return;
    }
    self->set_busy(false);
  }

  WorkspaceMember member_;
  WorkspaceMemberActions actions_;
  DialogHandle<bool> dialog_;
  // The current selection, not the stored roles: it starts from the member's mask, follows the
  // role box and is what run_save sends.
  std::set<int> bits_;
  bool busy_ = false;
  AclRolesSelectorBox* roles_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  FormTextActionButton* remove_ = nullptr;
  UiScope scope_;  // last: dies first
};

// --- the invitation card ------------------------------------------------------------

class InviteCardForm : public Gtk::Box {
 public:
  // The card works on its own copy of the invitation, taken when the row was loaded. Roles, uses
  // and dates are shown read-only; deactivation is the one change offered.
  InviteCardForm(WorkspaceInvite invite, WorkspaceInviteActions actions, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        invite_(std::move(invite)),
        actions_(std::move(actions)),
        dialog_(dialog),
        scope_([](std::exception_ptr) {}) {
    pack_start(*caption("workspace_invite_token"), Gtk::PACK_SHRINK);
    auto* copy = Gtk::make_managed<Gtk::Button>();
    copy->set_image_from_icon_name("edit-copy-symbolic");
    copy->set_relief(Gtk::RELIEF_NONE);
    copy->set_tooltip_text(tr("copy_to_clipboard"));
    set_widget_css(*copy, "color: #1E88E5;");
    // The handler holds its own copy of the token, so copying does not depend on the form's fields
    // or on the text in the entry.
    copy->signal_clicked().connect([token = invite_.token] {
      Gtk::Clipboard::get()->set_text(token);
      info("copied");
    });
    auto* token = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{.suffix = copy});
    token->entry().set_text(invite_.token);
    token->entry().set_editable(false);
    pack_start(*token, Gtk::PACK_SHRINK);
    pack_start(*caption("workspace_invite_status"), Gtk::PACK_SHRINK);
    // The state is worked out once, from the time at which the card is built. A card left open
    // past the expiry keeps the badge it started with.
    const InviteState state =
        invite_state(invite_, DateTime::from_time_point(std::chrono::system_clock::now()));
    // Indexed by the numeric value of InviteState, so the colors must stand in the order of the
    // enum's values. A state with the value 4 or more would read past the end; a new state needs a
    // color here too.
    static const char* const kColors[] = {"#4A6078", "#FFB74D", "#DC3545", "#2E7D32"};
    pack_start(*card_badge(UiText::key(invite_state_key(state)), kColors[static_cast<int>(state)]),
               Gtk::PACK_SHRINK);
    pack_start(
        *card_readonly_field(UiText::key("workspace_member_acl"), acl_label(invite_.acl, ws_role_bit_name)),
        Gtk::PACK_SHRINK);
    pack_start(*card_readonly_field(UiText::key("workspace_invite_used_count"), invite_uses(invite_, " / ")),
               Gtk::PACK_SHRINK);
    if (invite_.expires_at)
      pack_start(*card_readonly_field(UiText::key("workspace_invite_expires"),
                                      format_workspace_time(invite_.expires_at)),
                 Gtk::PACK_SHRINK);
    if (invite_.created_at)
      pack_start(*card_readonly_field(UiText::key("workspace_invite_created_by"),
                                      format_workspace_time(invite_.created_at)),
                 Gtk::PACK_SHRINK);
    // Labeled "cancel" but wired to save(), because closing must report whether the invitation was
    // deactivated; a plain dismiss would lose that.
    close_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = [this] { save(); }, .label = UiText::key("cancel"), .width = 260});
    close_->set_halign(Gtk::ALIGN_CENTER);
    close_->set_margin_top(12);
    pack_start(*close_, Gtk::PACK_SHRINK);
    // For an inactive invitation the button is not built and deactivate_ stays null, hence the
    // test in set_busy.
    if (invite_.is_active) {
      deactivate_ = catalog_delete_button([this] { scope_.spawn(run_deactivate(this)); },
                                          UiText::key("workspace_invite_deactivate"));
      pack_start(*deactivate_, Gtk::PACK_SHRINK);
    }
    show_all();
  }

  // Enter and the close button: closes once, never while busy.
  void save() {
    if (busy_ || closing_) return;
    closing_ = true;
    // True only after a successful deactivation, so an invitation that was merely looked at is
    // reported as unchanged.
    dialog_.complete(deactivated_);
  }

 private:
  void set_busy(bool busy) {
    busy_ = busy;
    close_->set_sensitive(!busy);
    if (deactivate_) deactivate_->set_sensitive(!busy);
  }

  // Unlike the member card, success does not complete the dialog directly: it sets deactivated_
  // and then closes through save(), which keeps one way out of the card and one place that reports
  // the result.
  static Task<void> run_deactivate(InviteCardForm* self) {
    if (self->busy_) co_return;
    auto ask = show_action_confirm_dialog(*self, UiText::key("workspace_invite_deactivate"),
                                          UiText::key("workspace_invite_deactivate_confirm"));
    std::optional<bool> yes = co_await std::move(ask);
    if (!yes.value_or(false)) co_return;
    self->set_busy(true);
    auto call = self->actions_.deactivate(self->invite_.id);
    const bool done = co_await std::move(call);
    // Must come before save() below, which returns at once while busy_ is set; otherwise the card
    // would stay open after a successful deactivation.
    self->set_busy(false);
    if (done) {
      self->deactivated_ = true;
      self->save();
    }
  }

  WorkspaceInvite invite_;
  WorkspaceInviteActions actions_;
  DialogHandle<bool> dialog_;
  bool busy_ = false;
  // Set by the first close and never reset, so the dialog is completed at most once even when the
  // button and Enter arrive together.
  bool closing_ = false;
  bool deactivated_ = false;
  FormPrimaryButton* close_ = nullptr;
  FormTextActionButton* deactivate_ = nullptr;
  UiScope scope_;  // last: dies first
};

}  // namespace

// Without a localizer the bit's number stands for the name: bit 3 becomes "3".
std::string ws_role_bit_name(int bit) {
  if (const auto* l = localizer()) return l->resolve_bit_name(bit);
  return std::to_string(bit);
}

// Without a localizer the server's name is used with an empty description. A role with no name
// shows its number, so bit 5 with an empty name gives "5" and the row is never blank.
PermText ws_role_texts(const AclRole& role) {
  if (const auto* l = localizer()) return {l->resolve_role_name(role), l->resolve_role_description(role)};
  return {role.name.empty() ? std::to_string(role.bit) : role.name, ""};
}

// --- the list body ------------------------------------------------------------------

WorkspacePeopleList::WorkspacePeopleList(ServerSearchList::Load load,
                                         std::function<Task<bool>(Gtk::Widget& over)> add,
                                         DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      add_action_(std::move(add)),
      scope_([](std::exception_ptr) {}) {
  // The list takes over `load` and calls it for its rows. The cancel handler below keeps its own
  // copy of the dialog handle, so the body needs no field for it.
  list_ = Gtk::make_managed<ServerSearchList>(std::move(load));
  pack_start(*list_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  add_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { this->add(); }, .label = UiText::key("add"), .width = 260});
  buttons->pack_start(*add_, Gtk::PACK_SHRINK);
  buttons->pack_start(
      *Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
          .on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("cancel"), .width = 260}),
      Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
}

void WorkspacePeopleList::add() {
  scope_.spawn(run_add(this));
}

// The list body itself is the widget the add dialog opens over. The rows are loaded again only
// when that dialog reports a change, so a cancelled add costs no request and leaves the list as it
// was.
Task<void> WorkspacePeopleList::run_add(WorkspacePeopleList* self) {
  auto open = self->add_action_(*self);
  const bool changed = co_await std::move(open);
  if (changed) self->list_->reload();
}

// --- adding a member ------------------------------------------------------------------

MemberAddForm::MemberAddForm(WorkspaceMemberActions actions, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      actions_(std::move(actions)),
      dialog_(dialog),
      scope_([](std::exception_ptr) {}) {
  email_ =
      catalog_text_field(UiText::plain("Email"), {.autofocus = true, .keyboard_type = KeyboardType::email});
  pack_start(*catalog_field(UiText::plain("Email"), *email_), Gtk::PACK_SHRINK);
  pack_start(*caption("workspace_member_acl"), Gtk::PACK_SHRINK);
  // bits_ starts empty, so no role is preselected for a new member. The callback stores the new
  // set first and then shows it in the box.
  roles_ = roles_box(actions_.roles, bits_, [this](std::set<int> bits) {
    bits_ = std::move(bits);
    roles_->set_selected_bits(bits_);
  });
  pack_start(*roles_, Gtk::PACK_SHRINK);
  buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { save(); }, [this] { dialog_.dismiss(); });
  buttons_->set_margin_top(12);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  show_all();
}

FormPrimaryButton& MemberAddForm::save_button() {
  return buttons_->save();
}

// The address is trimmed before the check, so spaces around it do not make it invalid, and the
// trimmed text is what gets sent. A bad address stops here without a request. Choosing no role is
// not an error: the mask of the empty set is sent.
void MemberAddForm::save() {
  const std::string email = text::trim(email_->text());
  if (!looks_like_member_email(email)) {
    if (auto* n = notifier()) n->show_error_text(tr("invalid_email"));
    return;
  }
  if (saving_) return;
  // The flag is set before the task starts, so a submit from the dialog is turned away at once;
  // the button is covered separately by removing its handler.
  saving_ = true;
  buttons_->set_saving(true);
  buttons_->save().set_on_pressed({});
  scope_.spawn(run(this, email, acl_of(bits_)));
}

// The e-mail is taken by value, so it lives in the coroutine's own frame and stays valid after
// save() has returned.
Task<void> MemberAddForm::run(MemberAddForm* self, std::string email, std::int64_t acl) {
  auto call = self->actions_.add(std::move(email), acl);
  const bool added = co_await std::move(call);
  // The operation behind the action has shown "workspace_member_added".
  if (added) {
    self->dialog_.complete(true);
    co_return;
  }
  // After a failure the flag, the button's look and its handler all have to be restored. Leaving
  // out the flag would make save() return early for the rest of the form's life. The typed address
  // and roles are kept.
  self->saving_ = false;
  self->buttons_->set_saving(false);
  self->buttons_->save().set_on_pressed([self] { self->save(); });
}

// --- creating an invitation -----------------------------------------------------------

InviteCreateForm::InviteCreateForm(WorkspaceInviteActions actions, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      actions_(std::move(actions)),
      dialog_(dialog),
      scope_([](std::exception_ptr) {}) {
  pack_start(*caption("workspace_member_acl"), Gtk::PACK_SHRINK);
  roles_ = roles_box(actions_.roles, bits_, [this](std::set<int> bits) {
    bits_ = std::move(bits);
    roles_->set_selected_bits(bits_);
  });
  pack_start(*roles_, Gtk::PACK_SHRINK);
  max_uses_ =
      catalog_text_field(UiText::key("workspace_invite_max_uses"), {.keyboard_type = KeyboardType::number});
  pack_start(*catalog_field(UiText::key("workspace_invite_max_uses"), *max_uses_), Gtk::PACK_SHRINK);

  auto* suffix = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  clear_expiry_ = Gtk::make_managed<Gtk::Button>();
  clear_expiry_->set_image_from_icon_name("edit-clear-symbolic");
  clear_expiry_->set_relief(Gtk::RELIEF_NONE);
  clear_expiry_->set_tooltip_text(tr("cancel"));
  // Keeps show_all() at the end of the constructor from revealing the clear button while no date
  // is set. From then on set_expiry alone shows and hides it.
  clear_expiry_->set_no_show_all(true);
  clear_expiry_->signal_clicked().connect([this] { set_expiry(std::nullopt); });
  auto* calendar = Gtk::make_managed<Gtk::Button>();
  calendar->set_image_from_icon_name("x-office-calendar-symbolic");
  calendar->set_relief(Gtk::RELIEF_NONE);
  calendar->set_tooltip_text(tr("workspace_invite_expires"));
  calendar->signal_clicked().connect([this] { scope_.spawn(pick_date(this)); });
  suffix->pack_start(*clear_expiry_, Gtk::PACK_SHRINK);
  suffix->pack_start(*calendar, Gtk::PACK_SHRINK);
  expiry_ = Gtk::make_managed<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("ws_date_hint"), .suffix = suffix});
  // Typing is blocked so that the visible text cannot drift from expiry_day_, which is what save()
  // sends. The date changes through the calendar and clear buttons, both by way of set_expiry.
  expiry_->entry().set_editable(false);
  pack_start(*caption("workspace_invite_expires"), Gtk::PACK_SHRINK);
  pack_start(*expiry_, Gtk::PACK_SHRINK);
  buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { save(); }, [this] { dialog_.dismiss(); });
  buttons_->set_margin_top(12);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  show_all();
}

FormPrimaryButton& InviteCreateForm::save_button() {
  return buttons_->save();
}

// The tuple is year, month, day, while the text runs day first: (2030, 4, 9) is shown as
// "09.04.2030". An empty value clears the text and hides the clear button. The field, the stored
// day and the button change together here, so set the expiry through this method.
void InviteCreateForm::set_expiry(std::optional<std::tuple<int, int, int>> day) {
  expiry_day_ = day;
  if (!day) {
    expiry_->entry().set_text("");
    clear_expiry_->hide();
    return;
  }
  // The usual text takes 10 characters and the terminator, 11 of the 16 bytes; snprintf cuts off
  // anything longer instead of overrunning.
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", std::get<2>(*day), std::get<1>(*day), std::get<0>(*day));
  expiry_->entry().set_text(text);
  clear_expiry_->show();
}

// Opens on the date already chosen, or else 30 days ahead (2,592,000 s / 86,400). The choice is
// limited to the span from today to 3,650 days ahead (315,360,000 s), about ten years. Closing the
// picker without a date keeps the earlier expiry; removing it is the clear button's job.
Task<void> InviteCreateForm::pick_date(InviteCreateForm* self) {
  const auto now = std::chrono::system_clock::now();
  auto day_of = [](std::chrono::system_clock::time_point t) {
    const CivilTime c = civil_time(DateTime::from_time_point(t));
    return CalendarDate{static_cast<int>(c.year), c.month, c.day};
  };
  std::optional<CalendarDate> initial = day_of(now + std::chrono::seconds(2'592'000));
  if (self->expiry_day_) {
    initial = CalendarDate{std::get<0>(*self->expiry_day_), std::get<1>(*self->expiry_day_),
                           std::get<2>(*self->expiry_day_)};
  }
  CalendarLimits limits{day_of(now), day_of(now + std::chrono::seconds(315'360'000))};
  auto pick = show_app_date_picker(*self, initial, limits);
  std::optional<CalendarDate> picked = co_await std::move(pick);
  if (picked) self->set_expiry(std::make_tuple(picked->year, picked->month, picked->day));
}

// The checks run before the form is locked, so a rejected number leaves the button working and
// nothing has to be restored.
void InviteCreateForm::save() {
  if (saving_) return;
  const MaxUsesInput uses = parse_max_uses(max_uses_->text());
  if (!uses.valid) {
    // Not sent as unlimited: the user corrects the number.
    max_uses_->set_error(tr("workspace_invite_max_uses_invalid"));
    return;
  }
  // Removes the message left by an earlier failed attempt once the number is valid.
  max_uses_->set_error(std::nullopt);
  // Stays empty when no day was chosen, and the action then receives no expiry. The text comes
  // from the stored year, month and day, not from the day-first text in the field.
  std::optional<std::string> expires;
  if (expiry_day_) {
    expires =
        invite_expiry_text(std::get<0>(*expiry_day_), std::get<1>(*expiry_day_), std::get<2>(*expiry_day_));
  }
  saving_ = true;
  buttons_->set_saving(true);
  buttons_->save().set_on_pressed({});
  scope_.spawn(run(this, acl_of(bits_), uses.value, std::move(expires)));
}

// Takes over copies of the values read in save(), so later edits in the form do not affect the
// request under way. On failure the roles, the number and the date stay in place for another try.
Task<void> InviteCreateForm::run(InviteCreateForm* self, std::int64_t acl, std::optional<int> max_uses,
                                 std::optional<std::string> expires_at) {
  auto call = self->actions_.create(acl, max_uses, std::move(expires_at));
  const bool created = co_await std::move(call);
  if (created) {
    self->dialog_.complete(true);
    co_return;
  }
  self->saving_ = false;
  self->buttons_->set_saving(false);
  self->buttons_->save().set_on_pressed([self] { self->save(); });
}

// --- the two list dialogs -------------------------------------------------------------

namespace {

// `shared` is a by-value parameter, so the actions stay alive while the load is awaited. `list` is
// a bare pointer that the click handlers keep, so the rows must not be used after the list is
// gone.
Task<std::vector<CardListRow>> member_rows(std::shared_ptr<WorkspaceMemberActions> shared,
                                           std::optional<std::string> search, ServerSearchList* list) {
  auto call = shared->load(std::move(search));
  std::vector<WorkspaceMember> members = co_await std::move(call);
  std::vector<CardListRow> rows;
  for (const auto& member : members) {
    CardListRow row;
    row.icon = "avatar-default-symbolic";
    row.title = member.email;
    row.subtitle = member_subtitle(member);
    // Each handler copies its member, because `members` ends with this coroutine while the rows
    // live on. A click passes the list a function that opens the card over the widget it is given;
    // the form then gets its own copies of the member and the actions.
    row.on_click = [shared, member, list] {
      list->open_card([shared, member](Gtk::Widget& over) {
        return open_form<MemberCardForm>(over, "workspace_member_edit_acl", 460,
                                         [shared, member](DialogHandle<bool> d) {
                                           return Gtk::make_managed<MemberCardForm>(member, *shared, d);
                                         });
      });
    };
    rows.push_back(std::move(row));
  }
  co_return rows;
}

}  // namespace

// The load, add and row callbacks outlive the statements that create them, so they share ownership
// of one action set instead of pointing at the parameter.
Task<void> show_workspace_members_dialog(Gtk::Widget& context, WorkspaceMemberActions actions) {
  auto shared = std::make_shared<WorkspaceMemberActions>(std::move(actions));
  ServerSearchList::Load load = [shared](std::optional<std::string> search, ServerSearchList* list) {
    return member_rows(shared, std::move(search), list);
  };
  auto add = [shared](Gtk::Widget& over) {
    return open_form<MemberAddForm>(over, "add", 460, [shared](DialogHandle<bool> dialog) {
      return Gtk::make_managed<MemberAddForm>(*shared, dialog);
    });
  };
  auto shown = open_list(context, "workspace_members_btn", std::move(load), std::move(add));
  co_await std::move(shown);
}

namespace {

Task<std::vector<CardListRow>> invite_rows(std::shared_ptr<WorkspaceInviteActions> shared,
                                           std::optional<std::string> search, ServerSearchList* list) {
  auto call = shared->load(std::move(search));
  std::vector<WorkspaceInvite> invites = co_await std::move(call);
  std::vector<CardListRow> rows;
  for (const auto& invite : invites) {
    CardListRow row;
    // Icon and color follow the is_active flag alone, while the card's badge comes from
    // invite_state, which also takes the current time. The row and the badge can therefore tell
    // different things about one invitation.
    row.icon = invite.is_active ? "mail-send-symbolic" : "mail-unread-symbolic";
    row.icon_color = invite.is_active ? "#1E88E5" : "#4A6078";
    row.title = invite_title(invite.token);
    row.subtitle = invite_subtitle(invite);
    row.on_click = [shared, invite, list] {
      list->open_card([shared, invite](Gtk::Widget& over) {
        return open_form<InviteCardForm>(over, "workspace_invite_edit_title", 340,
                                         [shared, invite](DialogHandle<bool> d) {
                                           return Gtk::make_managed<InviteCardForm>(invite, *shared, d);
                                         });
      });
    };
    rows.push_back(std::move(row));
  }
  co_return rows;
}

}  // namespace

// Same structure as the members dialog, with invitation rows and InviteCreateForm behind "add". A
// change to how the callbacks share the actions usually belongs in both functions.
Task<void> show_workspace_invitations_dialog(Gtk::Widget& context, WorkspaceInviteActions actions) {
  auto shared = std::make_shared<WorkspaceInviteActions>(std::move(actions));
  ServerSearchList::Load load = [shared](std::optional<std::string> search, ServerSearchList* list) {
    return invite_rows(shared, std::move(search), list);
  };
  auto add = [shared](Gtk::Widget& over) {
    return open_form<InviteCreateForm>(over, "add", 460, [shared](DialogHandle<bool> dialog) {
      return Gtk::make_managed<InviteCreateForm>(*shared, dialog);
    });
  };
  auto shown = open_list(context, "workspace_invitations_btn", std::move(load), std::move(add));
  co_await std::move(shown);
}

}  // namespace app
