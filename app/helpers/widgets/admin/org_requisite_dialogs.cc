/*
 * Shows one organisation's bank accounts or branches as a searchable, paged list, with a second
 * dialog to create, edit or delete a record. One pair of class templates serves both kinds: a
 * table of texts and a set of small overloads supply what differs. The list owns the steps that
 * call the server callbacks and hands them to the form as functions; the form checks the input,
 * runs them and answers true on success. The list then reads itself again under the same search.
 * Each change in the page list's state comes back through render(), which draws the rows, the
 * counter and the spinner.
 */
#include "app/helpers/widgets/admin/org_requisite_dialogs.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cmath>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/apps/admin/requisite_list.h"
#include "app/core/async/clock.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/russian_org_validators.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/one_line_entry.h"

namespace app {
namespace {

// The height in pixels counted for one row when render_counter() turns a scroll position into a
// number of rows. It has to follow the real height of a row, or the counter drifts.
constexpr int kRowPitch = 72;

// Apart from the kind and the icon name, the members are translation keys. The tables below are
// filled by position, so a new member must go into the same place in both. The dialogs keep only a
// reference, so a table must outlive them, as these constants do.
struct KindTexts {
  RequisiteKind kind;
  const char* list_title;
  const char* empty;
  const char* icon;
  const char* create_title;
  const char* edit_title;
  const char* created;
  const char* updated;
  const char* deleted;
  const char* delete_title;
  const char* delete_warning;
};

const KindTexts kBankTexts{
    RequisiteKind::bank_account,       "admin_org_bank_accounts",          "admin_org_no_bank_accounts",
    "accessories-calculator-symbolic", "admin_create_bank_account_title",  "admin_edit_bank_account_title",
    "admin_org_bank_account_created",  "admin_org_bank_account_updated",   "admin_org_bank_account_deleted",
    "admin_delete_bank_account_title", "admin_delete_bank_account_warning"};
const KindTexts kBranchTexts{
    RequisiteKind::branch,       "admin_org_branches",         "admin_org_no_branches",
    "go-home-symbolic",          "admin_create_branch_title",  "admin_edit_branch_title",
    "admin_org_branch_created",  "admin_org_branch_updated",   "admin_org_branch_deleted",
    "admin_delete_branch_title", "admin_delete_branch_warning"};

// What differs between the two records.
std::string field_value(const OrgBankAccount& a, const std::string& name) {
  // Finds the value to prefill by the form field's name. A value the record lacks and a name not
  // listed here both give an empty text, so a new form field needs its line here to show up when
  // editing.
  if (name == "settlement_account") return a.settlement_account.value_or("");
  if (name == "bank_name") return a.bank_name.value_or("");
  if (name == "bik") return a.bik.value_or("");
  if (name == "correspondent_account") return a.correspondent_account.value_or("");
  if (name == "kpp") return a.kpp.value_or("");
  return {};
}
// The same lookup for a branch, which has just these two fields.
std::string field_value(const OrgBranch& b, const std::string& name) {
  if (name == "kpp") return b.kpp.value_or("");
  if (name == "address_full") return b.address_full.value_or("");
  return {};
}
// The value a deletion names the record by. An account without one gets no delete button, see
// open_form().
std::optional<std::string> record_key(const OrgBankAccount& a) {
  return a.settlement_account;
}
// Branches are named by their KPP in a deletion.
std::optional<std::string> record_key(const OrgBranch& b) {
  return b.kpp;
}
// The result goes through a parameter because overloads cannot differ by return type alone; this
// lets the form's save call one name for either record.
void build_record(const std::vector<std::pair<std::string, std::string>>& values, OrgBankAccount& out) {
  out = bank_account_from(values);
}
void build_record(const std::vector<std::pair<std::string, std::string>>& values, OrgBranch& out) {
  out = branch_from(values);
}
// The bank's name, else the settlement account, else a dash. An empty string counts as missing, so
// a row is never left without a title.
std::string row_title(const OrgBankAccount& a) {
  if (a.bank_name && !a.bank_name->empty()) return *a.bank_name;
  if (a.settlement_account && !a.settlement_account->empty()) return *a.settlement_account;
  return "—";
}
std::string row_title(const OrgBranch& b) {
  return b.address_full && !b.address_full->empty() ? *b.address_full : "—";
}
// Puts each filled value on its own line as "caption: value". The line break is added only before
// a further line, so an account with just a BIK gives one line with no break, and one with nothing
// gives an empty text.
std::string row_subtitle(const OrgBankAccount& a) {
  std::string out;
  auto line = [&out](const char* key, const std::optional<std::string>& value) {
    if (!value || value->empty()) return;
    if (!out.empty()) out += '\n';
    out += tr(TrKey(key)) + ": " + *value;
  };
  line("admin_org_settlement_account", a.settlement_account);
  line("admin_org_bik", a.bik);
  line("admin_org_correspondent_account", a.correspondent_account);
  return out;
}
std::string row_subtitle(const OrgBranch& b) {
  return b.kpp && !b.kpp->empty() ? tr("admin_org_kpp") + ": " + *b.kpp : std::string();
}

// Chooses the check by the field's name. Names not listed, such as the bank's name, get an empty
// validator.
FieldValidation validator_for(const RequisiteField& field) {
  if (field.name == "settlement_account")
    return [](std::optional<std::string_view> t) {
      return RussianOrgValidators::validate_settlement_account(t);
    };
  if (field.name == "bik")
    return [](std::optional<std::string_view> t) { return RussianOrgValidators::validate_bik(t); };
  if (field.name == "correspondent_account")
    return [](std::optional<std::string_view> t) {
      return RussianOrgValidators::validate_correspondent_account(t);
    };
  // Must stand before the plain KPP case below, which matches the same name and would drop the
  // check for a missing value.
  if (field.name == "kpp" && field.required) {
    return RussianOrgValidators::combine(
        {RussianOrgValidators::required(tr("admin_org_kpp")),
         [](std::optional<std::string_view> t) { return RussianOrgValidators::validate_kpp(t); }});
  }
  if (field.name == "kpp")
    return [](std::optional<std::string_view> t) { return RussianOrgValidators::validate_kpp(t); };
  return {};
}

// Marks a required field, so a KPP caption reads "KPP *" if that is its translation. Only the
// row's caption uses this; the text field itself gets the caption without the star.
std::string caption(const RequisiteField& field) {
  return tr(TrKey(field.caption_key)) + (field.required ? " *" : "");
}

// The form of one record. Its save (`on_save`) and deletion (`on_delete`)
// run over the list, so their notices still show when the form closed
// first; the form answers true once one went through while it was open,
// and the list then reads itself again.
template <typename T>
class RequisiteFormContent : public FormSubmitScope {
 public:
  // The presence of a record decides between editing and creating, and with it the fields, the
  // title and the delete button. The submit scope is given no action here; saving starts from the
  // button or press_save().
  RequisiteFormContent(DialogHandle<bool> dialog, const KindTexts& texts, std::optional<T> existing,
                       std::function<Task<bool>(T)> on_save, std::function<Task<bool>()> on_delete)
      : FormSubmitScope(std::function<void()>{}),
        dialog_(std::move(dialog)),
        texts_(texts),
        existing_(std::move(existing)),
        on_save_(std::move(on_save)),
        on_delete_(std::move(on_delete)) {
    const bool editing = existing_.has_value();
    fields_ = requisite_form_fields(texts_.kind, editing);
    for (const auto& def : fields_) {
      QuenloTextFieldOptions options;
      options.validator = validator_for(def);
      if (def.digits_only) {
        options.keyboard_type = KeyboardType::number;
        options.input_formatters.push_back(std::make_shared<DigitsOnlyFormatter>());
      }
      if (def.max_length > 0)
        options.input_formatters.push_back(std::make_shared<LengthLimitingFormatter>(def.max_length));
      auto* field = catalog_text_field(UiText::plain(tr(TrKey(def.caption_key))), std::move(options));
      // The text is set before the change handler is connected, so a prefilled form does not open
      // with that handler already run.
      if (existing_) field->controller()->set_text(field_value(*existing_, def.name));
      field->entry().signal_changed().connect([field] { field->validate(); });
      auto* row = catalog_field(UiText::plain(caption(def)), *field, def.read_only);
      row->set_margin_bottom(12);
      body_.pack_start(*row, Gtk::PACK_SHRINK);
      // Exactly one input for each definition, in the same order: values() pairs the two lists by
      // index.
      inputs_.push_back(field);
    }
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { scope_.spawn(save(this)); },
                                                    [this] { dialog_.dismiss(); });
    buttons_->set_margin_top(20);
    body_.pack_start(*buttons_, Gtk::PACK_SHRINK);
    // A new record has nothing to delete, and an existing one may come without a deletion. delete_
    // then stays null, which set_saving() allows for.
    if (editing && on_delete_) {
      delete_ = catalog_delete_button([this] { scope_.spawn(remove(this)); });
      body_.pack_start(*delete_, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    FormModalOptions frame;
    frame.title = UiText::key(editing ? texts_.edit_title : texts_.create_title);
    frame.sizing = FormModalSizing{.max_width = 520, .min_width = 420, .min_height = 460};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
  }

  // The index is the field's place in the form for this kind; one past the end throws
  // std::out_of_range.
  QuenloTextField& input(std::size_t index) { return *inputs_.at(index); }
  void press_save() { scope_.spawn(save(this)); }

 private:
  // Pairs each field's name with its current text, in form order; both the entry check and
  // build_record() work from this list.
  std::vector<std::pair<std::string, std::string>> values() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < fields_.size(); ++i) out.emplace_back(fields_[i].name, inputs_[i]->text());
    return out;
  }

  // Saving and deleting share this one flag, so neither can start while the other runs.
  void set_saving(bool saving) {
    saving_ = saving;
    buttons_->set_saving(saving);
    if (delete_) delete_->set_sensitive(!saving);
  }

  static Task<void> save(RequisiteFormContent* self) {
    auto typed = self->values();
    auto notices = catalog_notices();
    // The entry is checked before anything is sent. A refusal comes back as a translation key, is
    // shown as a notice, and leaves the form open and unlocked.
    if (auto refusal = check_requisite_entry(self->texts_.kind, self->existing_.has_value(), typed)) {
      notices.error_text(tr(TrKey(*refusal)));
      co_return;
    }
    if (self->saving_) co_return;
    self->set_saving(true);
    T record{};
    build_record(typed, record);
    auto run = self->on_save_(std::move(record));
    const bool saved = co_await std::move(run);
    // Only a failure unlocks the form. After a success it stays locked while it closes, so a
    // second press cannot send the record twice.
    if (!saved) {
      self->set_saving(false);
      co_return;
    }
    self->dialog_.complete(true);
  }

  // Asks first, then runs the deletion it was given. The button that leads here exists only when
  // on_delete_ is set, so it is called without a check.
  static Task<void> remove(RequisiteFormContent* self) {
    auto ask = show_delete_confirm_dialog(*self, UiText::key(self->texts_.delete_title),
                                          UiText::key(self->texts_.delete_warning));
    std::optional<bool> confirmed = co_await std::move(ask);
    // Closing the question without an answer counts as no. The flag is looked at after the wait
    // because a save may have begun while the question stood open.
    if (!confirmed.value_or(false) || self->saving_) co_return;
    self->set_saving(true);
    auto run = self->on_delete_();
    const bool deleted = co_await std::move(run);
    if (!deleted) {
      self->set_saving(false);
      co_return;
    }
    self->dialog_.complete(true);
  }

  DialogHandle<bool> dialog_;
  // A reference to one of the constant tables above, not a copy.
  const KindTexts& texts_;
  std::optional<T> existing_;
  std::function<Task<bool>(T)> on_save_;
  std::function<Task<bool>()> on_delete_;
  std::vector<RequisiteField> fields_;
  std::vector<QuenloTextField*> inputs_;
  bool saving_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  SaveCancelButtons* buttons_ = nullptr;
  FormTextActionButton* delete_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

// Not a coroutine itself: it hands on the modal's task. The texts are captured by reference and
// the rest by value, so only the texts must outlive the call.
template <typename T>
Task<std::optional<bool>> show_requisite_form(Gtk::Widget& context, const KindTexts& texts,
                                              std::optional<T> existing, std::function<Task<bool>(T)> on_save,
                                              std::function<Task<bool>()> on_delete) {
  return show_modal<bool>(context, [&texts, existing = std::move(existing), on_save = std::move(on_save),
                                    on_delete = std::move(on_delete)](DialogHandle<bool> dialog) {
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<RequisiteFormContent<T>>(dialog, texts, existing, on_save, on_delete));
  });
}

// The list of one organisation's records.
template <typename T>
class RequisiteListContent : public FormSubmitScope {
 public:
  // How long the filter must rest before its text is searched for.
  static constexpr Clock::Duration kQuiet = std::chrono::milliseconds(400);

  // The page list reads through callbacks_.list for this INN and calls render() when its state
  // changes. The starting total is handed to it before anything is read. The submit action and the
  // add button both open an empty form.
  RequisiteListContent(const KindTexts& texts, std::string inn, std::int64_t initial_total,
                       RequisiteCallbacks<T> callbacks)
      : FormSubmitScope([this] { start_form(std::nullopt); }),
        texts_(texts),
        inn_(std::move(inn)),
        callbacks_(std::move(callbacks)),
        list_([this](PageQuery query) { return callbacks_.list(inn_, std::move(query)); }, initial_total,
              [this] { render(); }),
        area_(340),
        add_(FormButtonOptions{
            .on_pressed = [this] { start_form(std::nullopt); }, .label = UiText::key("add"), .width = 260}),
        cancel_(FormButtonOptions{.on_pressed = [this] { enclosing_dialog(*this).close(); },
                                  .label = UiText::key("cancel"),
                                  .width = 260}) {
    filter_.set_placeholder_text(tr("filter"));
    filter_.set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    filter_.set_hexpand(true);
    keep_one_line(filter_);
    filter_.signal_changed().connect([this] { on_filter(); });
    spinner_.set_size_request(16, 16);
    // Keeps any show_all() from revealing the spinner; render() decides when it shows.
    spinner_.set_no_show_all(true);
    filter_row_.pack_start(filter_, Gtk::PACK_EXPAND_WIDGET);
    filter_row_.pack_start(spinner_, Gtk::PACK_SHRINK);
    filter_row_.pack_start(counter_, Gtk::PACK_SHRINK);
    body_.pack_start(filter_row_, Gtk::PACK_SHRINK);
    body_.pack_start(area_, Gtk::PACK_SHRINK);
    // GTK puts a viewport between a scrolled window and a child that cannot scroll by itself, so
    // the grandparent is tried first and the parent second. If neither fits, scroller_ stays null:
    // the counter then shows 0 visible rows and scrolling loads no further page.
    if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(area_.rows().get_parent()->get_parent())) {
      scroller_ = scroller;
    } else if (auto* direct = dynamic_cast<Gtk::ScrolledWindow*>(area_.rows().get_parent())) {
      scroller_ = direct;
    }
    if (scroller_) {
      scroller_->get_vadjustment()->signal_value_changed().connect([this] { on_scroll(); });
    }
    frame_ = finish_catalog_list(body_, add_, cancel_, UiText::key(texts_.list_title));
    set_child(*frame_);
    // Draws the state before the first read, then starts that read with an empty search.
    render();
    scope_.spawn(list_.reload(""));
    filter_.grab_focus();
  }
  // Runs before any member is destroyed, so the timer is gone before scope_, which its callback
  // spawns into.
  ~RequisiteListContent() override { timer_.reset(); }

  // The deletion runs here, not in the form that asks for it: the form may
  // close first, and the rows must still follow the answer.
  UiScope& work_scope() noexcept { return scope_; }

 private:
  // Each change replaces the timer, so only the last text is searched. With "a" typed at 0 ms and
  // "ab" at 100 ms, one search for "ab" starts at about 500 ms. The text is taken now and trimmed
  // when the timer fires.
  void on_filter() {
    const std::string text = filter_.get_text();
    timer_ =
        Clock::system().start_timer(kQuiet, [this, text] { scope_.spawn(list_.reload(text::trim(text))); });
  }

  // Updates the counter and loads the next page shortly before the end is reached. With a content
  // height of 1000, a position of 560 and a view of 350, 90 pixels remain, which is under 100, so
  // the next page is asked for.
  void on_scroll() {
    if (!scroller_) return;
    auto adjustment = scroller_->get_vadjustment();
    render_counter();
    const double remaining =
        adjustment->get_upper() - (adjustment->get_value() + adjustment->get_page_size());
    // Scrolling sends many of these signals; without the loading check each one near the end would
    // ask for a page again. The page check stops at the last page.
    if (remaining < 100 && !list_.loading() && list_.page() < list_.total_pages())
      scope_.spawn(list_.next_page());
  }

  // No record opens the form for a new one; a record opens it for editing.
  void start_form(std::optional<T> existing) { scope_.spawn(open_form(this, std::move(existing))); }

  // A refused deletion answers false, told by nobody: the form only leaves
  // its busy state.
  static Work<bool> delete_step(RequisiteListContent* self, std::string key) {
    try {
      auto call = self->callbacks_.remove(self->inn_, std::move(key));
      co_await std::move(call);
    } catch (...) {
      co_return false;
    }
    catalog_notices().info(tr(TrKey(self->texts_.deleted)));
    co_return true;
  }

  // A refused save is told with the server's message and answers false;
  // the form stays open with what was typed.
  static Work<bool> save_step(RequisiteListContent* self, bool editing, T record) {
    try {
      auto call =
          editing ? self->callbacks_.update(self->inn_, record) : self->callbacks_.create(self->inn_, record);
      // The call and the wait both lie inside the try, so a failure in either ends in the same
      // notice.
      co_await std::move(call);
    } catch (...) {
      catalog_notices().error(std::current_exception(), kUnknownErrorKey);
      co_return false;
    }
    catalog_notices().info(tr(TrKey(editing ? self->texts_.updated : self->texts_.created)));
    co_return true;
  }

  // Opens the form over the list and waits for its answer. The mode and the record's key are taken
  // out first, because the record is moved into the form further down.
  static Task<void> open_form(RequisiteListContent* self, std::optional<T> existing) {
    const bool editing = existing.has_value();
    std::function<Task<bool>(T)> on_save = [self, editing](T record) {
      return save_step(self, editing, std::move(record));
    };
    std::function<Task<bool>()> on_delete;
    if (existing) {
      std::optional<std::string> key = record_key(*existing);
      // on_delete stays empty for a new record, for a caller without a remove callback and for a
      // record without a key; the form then shows no delete button.
      if (self->callbacks_.remove && key) on_delete = [self, key = *key] { return delete_step(self, key); };
    }
    auto form = show_requisite_form<T>(*self, self->texts_, std::move(existing), std::move(on_save),
                                       std::move(on_delete));
    std::optional<bool> done = co_await std::move(form);
    // Only a change the open form saw through reads the list again.
    if (done.value_or(false)) {
      // Reads again under the search now in force, so a change does not throw away the user's
      // filter.
      auto reload = self->list_.reload(self->list_.search());
      co_await std::move(reload);
    }
  }

  // Shows how far down the user has scrolled, as the rows above the view's lower edge out of the
  // total. At position 144 with a view of 340, 484 / 72 is 6.7, so 6 rows count; with a total of
  // 30 the text is "6 / 30".
  void render_counter() {
    std::size_t visible = 0;
    if (scroller_ && !list_.rows().empty()) {
      auto adjustment = scroller_->get_vadjustment();
      visible = static_cast<std::size_t>(
          std::max(1.0, std::floor((adjustment->get_value() + adjustment->get_page_size()) / kRowPitch)));
      // The view may be taller than the rows it holds: room for 6 with 4 loaded counts as 4.
      // Together with the lower bound of 1, any loaded list shows at least one row.
      visible = std::min(visible, list_.rows().size());
    }
    counter_.set_text(std::to_string(visible) + " / " + std::to_string(list_.total()));
  }

  // Draws the whole state anew, and the order of the cases matters: not yet loaded, failed with
  // nothing to show, rows, then empty.
  void render() {
    spinner_.set_visible(list_.loading());
    if (list_.loading())
      spinner_.start();
    else
      spinner_.stop();
    render_counter();
    if (!list_.loaded()) {
      area_.show_loading();
      return;
    }
    // A failure hides the list only when there are no rows; if a later page fails, the rows
    // already read stay on screen.
    if (list_.error() && list_.rows().empty()) {
      // The first page again, with the search the field holds.
      area_.show_failed(UiText::key("admin_org_not_found"),
                        [this] { scope_.spawn(list_.reload(list_.search())); });
      return;
    }
    // While a search runs the old total stands: its rows are gone, but
    // what the answer will say is not known yet.
    if (list_.total() != 0) {
      std::vector<Gtk::Widget*> rows;
      for (const auto& record : list_.rows()) {
        // Each row's button holds its own copy of the record, so it does not depend on the page
        // list keeping its rows.
        rows.push_back(catalog_list_row(texts_.icon, row_title(record), row_subtitle(record),
                                        [this, record] { start_form(record); }));
      }
      area_.show_rows(rows);
      return;
    }
    // An empty list without a search gets the text of its kind; with a search it says that nothing
    // was found.
    area_.show_empty(UiText::key(list_.search().empty() ? texts_.empty : "admin_org_not_found"));
  }

  const KindTexts& texts_;
  std::string inn_;
  RequisiteCallbacks<T> callbacks_;
  RequisitePageList<T> list_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box filter_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Entry filter_;
  Gtk::Spinner spinner_;
  Gtk::Label counter_;
  CatalogListArea area_;
  // Found in the constructor and null when no scrolled window was there, so each use checks it.
  Gtk::ScrolledWindow* scroller_ = nullptr;
  FormPrimaryButton add_;
  FormOutlinedButton cancel_;
  std::unique_ptr<FormModalTemplate> frame_;
  // Null until the filter first changes.
  std::unique_ptr<TimerHandle> timer_;
  // The open forms and reads spawned here use this object by bare pointer, so the scope must end
  // before the other members.
  UiScope scope_;  // last: dies first
};

// Shows the list and waits until it closes. The modal's answer carries nothing, since each change
// was already sent from its own form.
template <typename T>
Task<void> show_requisite_list(Gtk::Widget& context, const KindTexts& texts, std::string inn,
                               std::int64_t initial_total, RequisiteCallbacks<T> callbacks) {
  auto dialog = show_modal<bool>(context, [&texts, inn = std::move(inn), initial_total,
                                           callbacks = std::move(callbacks)](DialogHandle<bool>) {
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<RequisiteListContent<T>>(texts, inn, initial_total, callbacks));
  });
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

}  // namespace

// The record type and the table of texts must belong together: the type decides how values are
// read and built, the table's kind which fields the form shows.
Task<void> show_org_bank_accounts_dialog(Gtk::Widget& context, std::string inn, std::int64_t initial_total,
                                         BankAccountCallbacks callbacks) {
  return show_requisite_list<OrgBankAccount>(context, kBankTexts, std::move(inn), initial_total,
                                             std::move(callbacks));
}

// The same list for branches, with the matching type and table.
Task<void> show_org_branches_dialog(Gtk::Widget& context, std::string inn, std::int64_t initial_total,
                                    BranchCallbacks callbacks) {
  return show_requisite_list<OrgBranch>(context, kBranchTexts, std::move(inn), initial_total,
                                        std::move(callbacks));
}

}  // namespace app
