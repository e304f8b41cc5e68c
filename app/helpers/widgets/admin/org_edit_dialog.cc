/*
 * Builds the modal form for one organisation's requisites and runs the caller's callbacks from it.
 * The content widget keeps the organisation it was opened with, turns it into form strings and
 * puts these into text fields. A fetch overwrites the fields; a save reads them back and makes an
 * organisation of them again. Both are coroutines spawned in the widget's scope, each behind its
 * own busy flag. The function at the end shows the widget in a modal and waits for it to close,
 * without passing on how it closed.
 */
#include "app/helpers/widgets/admin/org_edit_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/spinner.h>

#include <cstdio>
#include <map>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/apps/admin/org_form.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/russian_org_validators.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {
namespace {

// The same data lives here in three forms: opened_ as handed in, values_ as form strings, and the
// text in the fields, which is the newest. values_ follows the fields only when read_fields()
// runs, so code that needs what was typed must call that first.
class OrgEditContent : public FormSubmitScope {
 public:
  OrgEditContent(DialogHandle<bool> dialog, Org org, OrgEditCallbacks callbacks)
      : FormSubmitScope([this] { press_save(); }),
        dialog_(std::move(dialog)),
        opened_(std::move(org)),
        callbacks_(std::move(callbacks)),
        values_(OrgFormValues::from_org(opened_)) {
    using V = RussianOrgValidators;
    auto* refresh = Gtk::make_managed<Gtk::Button>();
    refresh->set_image_from_icon_name("view-refresh-symbolic");
    refresh->set_relief(Gtk::RELIEF_NONE);
    refresh->set_tooltip_text(tr("admin_org_refresh"));
    refresh->signal_clicked().connect([this] { scope_.spawn(fetch(this)); });
    fetch_suffix_.pack_start(*refresh, Gtk::PACK_SHRINK);
    fetch_suffix_.pack_start(fetch_spinner_, Gtk::PACK_SHRINK);
    // The spinner is left out of body_.show_all() below; without this it would show from the
    // start. set_refreshing() alone makes it visible, in the place of the button.
    fetch_spinner_.set_no_show_all(true);
    refresh_button_ = refresh;

    // INN and OGRN are read-only rows, yet fill() may still replace their text after a fetch, and
    // read_fields() reads them like the others.
    inn_ = add_field("admin_org_inn", values_.inn, {}, true, &fetch_suffix_);
    ogrn_ = add_field("admin_org_ogrn", values_.ogrn, {}, true);
    // The 9 turns on digit-only input and cuts it at nine characters; the validator then judges
    // what is left as the user types.
    kpp_ = add_field(
        "admin_org_kpp", values_.kpp, [](auto t) { return V::validate_kpp(t); }, false, nullptr, 9);
    full_name_ = add_field("admin_org_full_name", values_.full_name, V::required(tr("admin_org_full_name")));
    short_name_ = add_field("admin_org_short_name", values_.short_name);
    body_.pack_start(*catalog_section_header(UiText::key("admin_org_director_name")), Gtk::PACK_SHRINK);
    post_ = add_field("admin_org_director_position", values_.management_post);
    manager_ = add_field("admin_org_director_name", values_.management_full_name);
    manager_short_ = add_field("admin_org_management_short_name", values_.management_short_name);
    body_.pack_start(*catalog_section_header(UiText::key("admin_org_addresses")), Gtk::PACK_SHRINK);
    address_ = add_field("admin_org_full_address", values_.address_full);
    actual_ = add_field("admin_org_actual_address", values_.actual_address);
    body_.pack_start(*catalog_section_header(UiText::key("admin_org_branch_count")), Gtk::PACK_SHRINK);
    branch_count_ = add_field("admin_org_branch_count", values_.branch_count,
                              [](auto t) { return V::validate_positive_integer(t); });
    body_.pack_start(*catalog_section_header(UiText::key("admin_org_date_reg")), Gtk::PACK_SHRINK);
    // The date fields carry the pattern as their own label while the row's caption stays the
    // translated key. They have no validator, so nothing is checked during typing.
    ogrn_date_ = add_field("admin_org_date_ogrn", values_.ogrn_date, {}, false, nullptr, 0, "YYYY-MM-DD");
    reg_date_ =
        add_field("admin_org_date_reg", values_.registration_date, {}, false, nullptr, 0, "YYYY-MM-DD");

    // The four openers stay visible even when their callback is empty; a press then does nothing.
    // They pass on opened_, which neither a fetch nor typing changes.
    add_opener("admin_org_contacts", "call-start-symbolic", [this] {
      if (callbacks_.phones) scope_.spawn(callbacks_.phones(*this, opened_));
    });
    add_opener("admin_org_emails", "mail-unread-symbolic", [this] {
      if (callbacks_.emails) scope_.spawn(callbacks_.emails(*this, opened_));
    });
    add_opener("admin_org_branches", "go-home-symbolic", [this] {
      // An organisation with no known branch count opens the list with 0 as its starting total.
      if (callbacks_.branches)
        scope_.spawn(callbacks_.branches(*this, opened_.inn, opened_.branch_count.value_or(0)));
    });
    add_opener("admin_org_bank_accounts", "accessories-calculator-symbolic", [this] {
      // The starting total is the number of accounts the organisation came with; no account list
      // at all counts as 0.
      const std::int64_t count =
          opened_.bank_accounts ? static_cast<std::int64_t>(opened_.bank_accounts->size()) : 0;
      if (callbacks_.bank_accounts) scope_.spawn(callbacks_.bank_accounts(*this, opened_.inn, count));
    });
    add_time_row("admin_created", opened_.created_at);
    add_time_row("admin_updated", opened_.updated_at);

    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { press_save(); }, [this] { dialog_.dismiss(); });
    buttons_->set_margin_top(20);
    body_.pack_start(*buttons_, Gtk::PACK_SHRINK);
    body_.show_all();
    FormModalOptions frame;
    frame.title = UiText::key("admin_edit_org_title");
    frame.sizing = FormModalSizing{.max_width = 640, .min_width = 520, .min_height = 460};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
  }

  // Starts the same save as the Save button and the submit action, so the busy check in save()
  // covers all three.
  void press_save() { scope_.spawn(save(this)); }
  // Looks a field up by its translation key, such as "admin_org_kpp". A key that add_field() never
  // got makes at() throw std::out_of_range.
  QuenloTextField& field(const std::string& key) { return *fields_.at(key); }

 private:
  // Builds one captioned row at the end of body_ and returns its field, so the order of the calls
  // is the order on screen. Keys must differ: a second field under the same key would take the
  // first one's place in fields_. A max_digits of 0 leaves the input unrestricted.
  QuenloTextField* add_field(const char* key, const std::string& value, FieldValidation validator = {},
                             bool read_only = false, Gtk::Widget* suffix = nullptr, int max_digits = 0,
                             const char* hint = nullptr) {
    QuenloTextFieldOptions options;
    options.validator = validator;
    options.suffix = suffix;
    if (max_digits > 0) {
      options.keyboard_type = KeyboardType::number;
      options.input_formatters.push_back(std::make_shared<DigitsOnlyFormatter>());
      options.input_formatters.push_back(std::make_shared<LengthLimitingFormatter>(max_digits));
    }
    auto* field = catalog_text_field(hint ? UiText::plain(hint) : UiText::key(key), std::move(options));
    field->controller()->set_text(value);
    // Connected after the text is set, so opening the form does not itself trigger this check. The
    // validator was copied into the options, which is why it can still be tested after they were
    // moved.
    if (validator) field->entry().signal_changed().connect([field] { field->validate(); });
    auto* row = catalog_field(UiText::key(key), *field, read_only);
    row->set_margin_bottom(10);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
    fields_[key] = field;
    return field;
  }

  void add_opener(const char* key, const char* icon, std::function<void()> open) {
    auto* button = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.on_pressed = std::move(open), .label = UiText::key(key)});
    (void)icon;
    button->set_margin_top(8);
    body_.pack_start(*button, Gtk::PACK_SHRINK);
  }

  void add_time_row(const char* key, const std::optional<DateTime>& time) {
    auto* row = catalog_time_row(key, time);
    row->set_margin_top(8);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
  }

  // Copies all thirteen fields into values_. A field added to the form needs a line here and one
  // in fill(), or its text is lost on save or stays stale after a fetch.
  void read_fields() {
    values_.inn = inn_->text();
    values_.ogrn = ogrn_->text();
    values_.kpp = kpp_->text();
    values_.full_name = full_name_->text();
    values_.short_name = short_name_->text();
    values_.management_post = post_->text();
    values_.management_full_name = manager_->text();
    values_.management_short_name = manager_short_->text();
    values_.address_full = address_->text();
    values_.actual_address = actual_->text();
    values_.branch_count = branch_count_->text();
    values_.ogrn_date = ogrn_date_->text();
    values_.registration_date = reg_date_->text();
  }

  // Overwrites every field, including text typed but not saved. opened_ is left as it was, so a
  // later save still passes the organisation first opened to to_org().
  void fill(const Org& org) {
    values_ = OrgFormValues::from_org(org);
    inn_->controller()->set_text(values_.inn);
    ogrn_->controller()->set_text(values_.ogrn);
    kpp_->controller()->set_text(values_.kpp);
    full_name_->controller()->set_text(values_.full_name);
    short_name_->controller()->set_text(values_.short_name);
    post_->controller()->set_text(values_.management_post);
    manager_->controller()->set_text(values_.management_full_name);
    manager_short_->controller()->set_text(values_.management_short_name);
    address_->controller()->set_text(values_.address_full);
    actual_->controller()->set_text(values_.actual_address);
    branch_count_->controller()->set_text(values_.branch_count);
    ogrn_date_->controller()->set_text(values_.ogrn_date);
    reg_date_->controller()->set_text(values_.registration_date);
  }

  static Task<void> fetch(OrgEditContent* self) {
    // A second press during a running fetch ends here, as does any press when the caller gave no
    // fetch callback.
    if (self->refreshing_ || !self->callbacks_.fetch) co_return;
    self->set_refreshing(true);
    auto run = self->callbacks_.fetch(self->inn_->text());
    std::optional<Org> found = co_await std::move(run);
    if (found) {
      self->fill(*found);
    } else {
      // No result leaves the fields untouched and only shows the notice.
      catalog_notices().error_text(tr("admin_org_not_found"));
    }
    self->set_refreshing(false);
  }

  // Reads the fields, builds the organisation and hands it to the caller's save. An answer of
  // false releases the buttons and keeps the dialog open with the typed text; true closes it.
  static Task<void> save(OrgEditContent* self) {
    if (self->saving_ || !self->callbacks_.save) co_return;
    self->saving_ = true;
    self->buttons_->set_saving(true);
    self->read_fields();
    // The opened organisation goes in together with the form strings, since the form shows only
    // part of what it holds, for example not the bank accounts.
    Org org = self->values_.to_org(self->opened_);
    auto run = self->callbacks_.save(std::move(org));
    const bool saved = co_await std::move(run);
    self->saving_ = false;
    self->buttons_->set_saving(false);
    if (saved) self->dialog_.complete(true);
  }

  void set_refreshing(bool on) {
    refreshing_ = on;
    refresh_button_->set_visible(!on);
    fetch_spinner_.set_visible(on);
    if (on)
      fetch_spinner_.start();
    else
      fetch_spinner_.stop();
  }

  DialogHandle<bool> dialog_;
  // Must stay above values_: the constructor moves its argument in here and then builds values_
  // from this member.
  Org opened_;
  OrgEditCallbacks callbacks_;
  OrgFormValues values_;
  bool refreshing_ = false;
  bool saving_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box fetch_suffix_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Spinner fetch_spinner_;
  Gtk::Button* refresh_button_ = nullptr;
  std::map<std::string, QuenloTextField*> fields_;
  QuenloTextField *inn_ = nullptr, *ogrn_ = nullptr, *kpp_ = nullptr, *full_name_ = nullptr,
                  *short_name_ = nullptr;
  QuenloTextField *post_ = nullptr, *manager_ = nullptr, *manager_short_ = nullptr;
  QuenloTextField *address_ = nullptr, *actual_ = nullptr, *branch_count_ = nullptr;
  QuenloTextField *ogrn_date_ = nullptr, *reg_date_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  // The spawned coroutines hold a bare pointer to this object, so their scope has to end before
  // the widgets and values they use.
  UiScope scope_;  // last: dies first
};

}  // namespace

Task<void> show_org_edit_dialog(Gtk::Widget& context, Org org, OrgEditCallbacks callbacks) {
  auto dialog = show_modal<bool>(
      context, [org = std::move(org), callbacks = std::move(callbacks)](DialogHandle<bool> d) {
        // The captures are const inside this lambda, so the content gets its own copies of the
        // organisation and the callbacks.
        return std::unique_ptr<Gtk::Widget>(std::make_unique<OrgEditContent>(d, org, callbacks));
      });
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

}  // namespace app
