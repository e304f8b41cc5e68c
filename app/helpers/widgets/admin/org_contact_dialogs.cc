/*
 * Shows the phones or e-mails of an organisation in a modal list and changes one entry at a time
 * through a small form. The form checks the text and completes with a ContactEditResult; the
 * list's coroutines wait for it, run the matching callback under the busy flag and patch entries_
 * only after a true answer. Deletion takes another path: the form asks for confirmation and runs
 * the list's delete_step() itself, before it closes. Both contents spawn their coroutines in their
 * own scope_ and pass themselves as self.
 */
#include "app/helpers/widgets/admin/org_contact_dialogs.h"

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/utils/validators/russian_org_validators.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {
namespace {

// The texts of one kind.
struct KindTexts {
  // These are translation keys, except icon, which is an icon name and goes to the row
  // untranslated.
  const char* list_title;
  const char* empty;
  const char* icon;
  const char* added;
  const char* updated;
  const char* deleted;
  const char* add_title;
  const char* edit_title;
  const char* delete_title;
  const char* delete_warning;
};

const KindTexts& texts(OrgContactKind kind) {
  // The initialisers go by position and the fields all have one type, so a swapped pair would
  // still compile; keep the order of KindTexts. Being static, the two tables stay valid behind the
  // returned reference.
  static const KindTexts phones{"admin_org_contacts",       "admin_org_no_phones",
                                "call-start-symbolic",      "admin_org_phone_added",
                                "admin_org_phone_updated",  "admin_org_phone_deleted",
                                "admin_add_phone_title",    "admin_edit_phone_title",
                                "admin_delete_phone_title", "admin_delete_phone_warning"};
  static const KindTexts emails{"admin_org_emails",         "admin_org_no_emails",
                                "mail-unread-symbolic",     "admin_org_email_added",
                                "admin_org_email_updated",  "admin_org_email_deleted",
                                "admin_add_email_title",    "admin_edit_email_title",
                                "admin_delete_email_title", "admin_delete_email_warning"};
  return kind == OrgContactKind::phone ? phones : emails;
}

// For display only: entries_ and the callbacks keep the value as it is stored, and just the row
// text and the form's starting text pass through here.
std::string shown(OrgContactKind kind, const std::string& value) {
  return kind == OrgContactKind::phone ? PhoneUtils::to_display_format(value) : value;
}

void info(const char* key) {
  // The info hook may be unset, and then the notice is dropped.
  auto notices = catalog_notices();
  if (notices.info) notices.info(tr(TrKey(key)));
}

// The form: one field, Save and Cancel, and Delete when editing.
class ContactFormContent : public FormSubmitScope {
 public:
  // A value in initial makes this the edit form: other title, filled field, taller frame. The
  // delete button needs both initial and on_delete.
  ContactFormContent(DialogHandle<ContactEditResult> dialog, OrgContactKind kind,
                     std::optional<std::string> initial, std::function<Task<bool>()> on_delete)
      : FormSubmitScope([this] { save(); }),
        dialog_(std::move(dialog)),
        kind_(kind),
        on_delete_(std::move(on_delete)) {
    const bool phone = kind == OrgContactKind::phone;
    QuenloTextFieldOptions options;
    options.keyboard_type = phone ? KeyboardType::phone : KeyboardType::email;
    options.autofocus = true;
    if (phone) {
      options.input_formatters.push_back(std::make_shared<PhoneInputFormatter>());
      options.validator = [](std::optional<std::string_view> t) {
        return RussianOrgValidators::validate_phone(t);
      };
    } else {
      options.validator = [](std::optional<std::string_view> t) {
        return RussianOrgValidators::validate_email(t);
      };
    }
    // The handler reads field_ when it runs, not when it is made. The pointer is assigned just
    // below and set_text() comes after that, so a change caused by the starting text finds the
    // field in place.
    options.on_changed = [this](const std::string&) { field_->validate(); };
    field_ = catalog_text_field(UiText::plain(phone ? "8 (999) 123-45-67" : "name@example.ru"),
                                std::move(options));
    if (initial) field_->controller()->set_text(shown(kind, *initial));
    body_.pack_start(*catalog_field(UiText::key(phone ? "admin_org_contacts" : "admin_org_emails"), *field_),
                     Gtk::PACK_SHRINK);
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { save(); }, [this] { dialog_.dismiss(); });
    buttons_->set_margin_top(20);
    body_.pack_start(*buttons_, Gtk::PACK_SHRINK);
    // Tests the member, because the parameter on_delete has already been moved from.
    if (initial && on_delete_) {
      delete_ = catalog_delete_button([this] { scope_.spawn(remove(this)); });
      body_.pack_start(*delete_, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    FormModalOptions frame;
    frame.title = UiText::key(initial ? texts(kind).edit_title : texts(kind).add_title);
    // Edit mode starts at 280 instead of 220, which leaves room for the delete button under Save
    // and Cancel.
    frame.sizing = FormModalSizing{.max_width = 420, .min_width = 360, .min_height = initial ? 280.0 : 220.0};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
  }

  QuenloTextField& field() { return *field_; }
  // Reached from both the Save button and the submit scope. The text is checked here again,
  // whatever the field's own validator showed; on an error the form stays open with the text
  // untouched.
  void save() {
    ContactCheck check = check_contact_entry(kind_, field_->text());
    if (check.error) {
      auto notices = catalog_notices();
      if (notices.error_text) notices.error_text(*check.error);
      return;
    }
    dialog_.complete(ContactEditResult{std::move(check.value), false});
  }

 private:
  // Asks first, then waits for the deletion callback. The form completes only when that answers
  // true, with no value and deleted set, so edit() knows the entry is already gone; after a false
  // answer the form stays open.
  static Task<void> remove(ContactFormContent* self) {
    const KindTexts& t = texts(self->kind_);
    auto ask = show_delete_confirm_dialog(*self, UiText::key(t.delete_title), UiText::key(t.delete_warning));
    std::optional<bool> confirmed = co_await std::move(ask);
    // A confirmation closed without an answer has no value and counts as a no.
    if (!confirmed.value_or(false)) co_return;
    auto run = self->on_delete_();
    const bool deleted = co_await std::move(run);
    if (deleted) self->dialog_.complete(ContactEditResult{std::nullopt, true});
  }

  DialogHandle<ContactEditResult> dialog_;
  OrgContactKind kind_;
  std::function<Task<bool>()> on_delete_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  QuenloTextField* field_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  FormTextActionButton* delete_ = nullptr;
  // The frame was given body_ by reference, so it is declared after it and destroyed first.
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

// The list: the entries as the organisation brought them until the load
// answers; one change at a time.
class ContactsContent : public FormSubmitScope {
 public:
  ContactsContent(OrgContactKind kind, Org org, OrgContactCallbacks callbacks)
      : FormSubmitScope([this] { start_add(); }),
        kind_(kind),
        org_(std::move(org)),
        callbacks_(std::move(callbacks)),
        area_(340),
        add_(FormButtonOptions{
            .on_pressed = [this] { start_add(); }, .label = UiText::key("add"), .width = 260}),
        cancel_(FormButtonOptions{.on_pressed = [this] { enclosing_dialog(*this).close(); },
                                  .label = UiText::key("cancel"),
                                  .width = 260}) {
    const auto& held = kind == OrgContactKind::phone ? org_.phones : org_.emails;
    // These entries are the fallback for a load that fails or is not provided. While loading_ is
    // true render() shows the loading state instead of them.
    if (held) entries_ = *held;
    body_.pack_start(area_, Gtk::PACK_SHRINK);
    frame_ = finish_catalog_list(body_, add_, cancel_, UiText::key(texts(kind).list_title));
    set_child(*frame_);
    render();
    scope_.spawn(load(this));
  }

  const std::vector<std::string>& entries() const { return entries_; }
  bool loading() const { return loading_; }
  // True only while a change callback is running, not while the form is merely open.
  bool busy() const { return busy_; }
  // The deletion runs here, not in the form that asks for it: the form may
  // close first, and the list's busy mark and rows must still follow the
  // answer.
  UiScope& work_scope() noexcept { return scope_; }
  void start_add() {
    if (!busy_) scope_.spawn(add(this));
  }
  // The index comes from a row drawn earlier, so it is checked against the present list. The
  // coroutine gets its own copy of the entry, which stays the old value even if entries_ is
  // replaced.
  void start_edit(std::size_t index) {
    if (!busy_ && index < entries_.size()) scope_.spawn(edit(this, index, entries_[index]));
  }

 private:
  static Task<void> load(ContactsContent* self) {
    if (self->callbacks_.load) {
      // The call itself is inside the try as well, so a callback that throws before returning its
      // task is handled like a failed load.
      try {
        auto run = self->callbacks_.load(self->org_.inn);
        std::vector<std::string> loaded = co_await std::move(run);
        self->entries_ = std::move(loaded);
      } catch (...) {
        // The organisation's own entries stay on display.
      }
    }
    // Reached with or without a load callback and after a failure too; otherwise the list would
    // stay in its loading state.
    self->loading_ = false;
    self->render();
  }

  static Task<void> add(ContactsContent* self) {
    // The empty last argument means no deletion, so the form has no delete button.
    auto form = show_contact_form_dialog(*self, self->kind_, std::nullopt, {});
    std::optional<ContactEditResult> answer = co_await std::move(form);
    // busy_ is looked at again because time has passed since start_add() tested it. A cancelled
    // form gives no answer at all.
    if (!answer || !answer->value || self->busy_ || !self->callbacks_.create) co_return;
    self->set_busy(true);
    auto run = self->callbacks_.create(self->org_.inn, *answer->value);
    const bool ok = co_await std::move(run);
    // Released before the answer is examined, so a failed change also makes the list usable again.
    self->set_busy(false);
    if (!ok) co_return;
    std::vector<std::string> next = self->entries_;
    // The value goes to the end just as it was sent; the list is not loaded again.
    next.push_back(*answer->value);
    self->entries_ = std::move(next);
    self->render();
    info(texts(self->kind_).added);
  }

  // Given to the form as its on_delete. False, also when the list is busy or has no remove
  // callback, keeps the form open. On success the entry is erased by position: index 1 of A, B, C
  // leaves A, C.
  static Work<bool> delete_step(ContactsContent* self, std::size_t index, std::string value) {
    if (self->busy_ || !self->callbacks_.remove) co_return false;
    self->set_busy(true);
    auto run = self->callbacks_.remove(self->org_.inn, value);
    const bool ok = co_await std::move(run);
    self->set_busy(false);
    // The list may have been replaced by a finished load during the wait, so the index is tested
    // again before the erase. The answer is passed on either way.
    if (ok && index < self->entries_.size()) {
      std::vector<std::string> next = self->entries_;
      next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
      self->entries_ = std::move(next);
      self->render();
    }
    co_return ok;
  }

  static Task<void> edit(ContactsContent* self, std::size_t index, std::string value) {
    auto form = show_contact_form_dialog(*self, self->kind_, value,
                                         [self, index, value] { return delete_step(self, index, value); });
    std::optional<ContactEditResult> answer = co_await std::move(form);
    if (!answer) co_return;
    // delete_step() has already erased the row and drawn the list, so only the notice is left to
    // show.
    if (answer->deleted) {
      info(texts(self->kind_).deleted);
      co_return;
    }
    if (!answer->value || self->busy_ || !self->callbacks_.update) co_return;
    self->set_busy(true);
    // The copy taken when the form was opened goes out as the old value, the form's answer as the
    // new one.
    auto run = self->callbacks_.update(self->org_.inn, value, *answer->value);
    const bool ok = co_await std::move(run);
    self->set_busy(false);
    if (!ok || index >= self->entries_.size()) co_return;
    std::vector<std::string> next = self->entries_;
    // Replaced in place, so the entry keeps its position in the list.
    next[index] = *answer->value;
    self->entries_ = std::move(next);
    self->render();
    info(texts(self->kind_).updated);
  }

  // Closes or reopens every way into a change together: the add button, the submit action and the
  // rows. The handlers are removed while busy and put back afterwards; start_add() and
  // start_edit() test busy_ as well.
  void set_busy(bool busy) {
    busy_ = busy;
    add_.set_on_pressed(busy ? std::function<void()>{} : std::function<void()>([this] { start_add(); }));
    set_on_submit(busy ? std::function<void()>{} : std::function<void()>([this] { start_add(); }));
    area_.rows().set_sensitive(!busy);
  }

  void render() {
    // Tested before the empty case, or a list that starts empty would claim there are no entries
    // before the load has answered.
    if (loading_) {
      area_.show_loading();
      return;
    }
    if (entries_.empty()) {
      area_.show_empty(UiText::key(texts(kind_).empty));
      return;
    }
    std::vector<Gtk::Widget*> rows;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Each row remembers its index, so the rows must be drawn again after every change of
      // entries_. If entry 0 of three were erased without that, the old second row would open the
      // former third entry, and the old third row would ask for index 2 of a list of two.
      rows.push_back(
          catalog_list_row(texts(kind_).icon, shown(kind_, entries_[i]), "", [this, i] { start_edit(i); }));
    }
    area_.show_rows(rows);
  }

  OrgContactKind kind_;
  Org org_;
  OrgContactCallbacks callbacks_;
  std::vector<std::string> entries_;
  bool loading_ = true;
  bool busy_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  CatalogListArea area_;
  FormPrimaryButton add_;
  FormOutlinedButton cancel_;
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

}  // namespace

Task<void> show_org_contacts_dialog(Gtk::Widget& context, OrgContactKind kind, Org org,
                                    OrgContactCallbacks callbacks) {
  // The bool carries no meaning; awaiting the modal only tells that it has closed.
  auto dialog = show_modal<bool>(
      context, [kind, org = std::move(org), callbacks = std::move(callbacks)](DialogHandle<bool>) {
        // The builder is not mutable, so its captures are const and the content receives its own
        // copies of org and callbacks.
        return std::unique_ptr<Gtk::Widget>(std::make_unique<ContactsContent>(kind, org, callbacks));
      });
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

Task<std::optional<ContactEditResult>> show_contact_form_dialog(Gtk::Widget& context, OrgContactKind kind,
                                                                std::optional<std::string> initial,
                                                                std::function<Task<bool>()> on_delete) {
  return show_modal<ContactEditResult>(
      context, [kind, initial = std::move(initial),
                on_delete = std::move(on_delete)](DialogHandle<ContactEditResult> dialog) {
        return std::unique_ptr<Gtk::Widget>(
            std::make_unique<ContactFormContent>(dialog, kind, initial, on_delete));
      });
}

}  // namespace app
