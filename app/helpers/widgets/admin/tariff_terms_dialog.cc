/*
 * Shows one form in two modes, chosen by whether the setup carries a plan name: without one it
 * creates a plan, with one it schedules a change. The text fields are kept by name in fields_ and
 * the effective time in effective_at_, which pick() alters through the date and time pickers.
 * save() gathers both, has check_tariff_terms() judge the text and passes the result to on_save_.
 * A refused check or a false answer leaves the dialog open with its input.
 */
#include "app/helpers/widgets/admin/tariff_terms_dialog.h"

#include <gtkmm/button.h>

#include <map>
#include <tuple>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/picker_dialogs.h"

namespace app {
namespace {

class TariffTermsContent : public FormSubmitScope {
 public:
  // The setup fills the fields once; later edits live in the widgets and in effective_at_. Rows
  // appear in the order of the add() calls.
  TariffTermsContent(DialogHandle<bool> dialog, TariffTermsDialogSetup setup,
                     std::function<Task<bool>(TariffTermsValues)> on_save)
      : FormSubmitScope([this] { press_save(); }),
        dialog_(std::move(dialog)),
        on_save_(std::move(on_save)),
        creating_(!setup.plan_name),
        effective_at_(setup.effective_at) {
    // A change has no name or description field, so text() returns an empty string for both and
    // creating_ tells the check which mode applies.
    if (setup.plan_name) {
      auto* name =
          Gtk::make_managed<MyText>(UiText::plain(*setup.plan_name), MyTextOptions{.font_weight = 700});
      name->set_margin_bottom(10);
      body_.pack_start(*name, Gtk::PACK_SHRINK);
    } else {
      add("name", "name", UiText::key("admin_tariff_name"), setup.initial.name, {});
      QuenloTextFieldOptions lines;
      lines.keyboard_type = KeyboardType::multiline;
      add("description", "admin_tariff_description", UiText::key("admin_tariff_description"),
          setup.initial.description, std::move(lines));
    }
    // The change dialog's fields have no hint.
    const auto hint = [creating = creating_](UiText text) { return creating ? text : UiText::plain(""); };
    QuenloTextFieldOptions price;
    price.keyboard_type = KeyboardType::number;
    add("price", "admin_tariff_price", hint(UiText::plain("0.00")), setup.initial.price, std::move(price));
    for (auto [field, key, hint_key] :
         {std::tuple{"period", "admin_tariff_period", "admin_tariff_period_hint"},
          {"max_members", "admin_tariff_max_members", "admin_tariff_max_members_hint"}}) {
      QuenloTextFieldOptions digits;
      digits.keyboard_type = KeyboardType::number;
      digits.input_formatters.push_back(std::make_shared<DigitsOnlyFormatter>());
      // The field name is a C string, so one side is made a std::string to compare the characters
      // and not the pointers.
      add(field, key, hint(UiText::key(hint_key)),
          field == std::string("period") ? setup.initial.period : setup.initial.max_members,
          std::move(digits));
    }
    auto* when =
        Gtk::make_managed<MyText>(UiText::key("admin_tariff_effective"), MyTextOptions{.font_weight = 600});
    body_.pack_start(*when, Gtk::PACK_SHRINK);
    effective_.set_size_request(260, -1);
    effective_.set_halign(Gtk::ALIGN_START);
    effective_.set_margin_top(6);
    effective_.set_margin_bottom(12);
    set_widget_css(effective_,
                   "border: 1px solid #1E88E5; border-radius: 8px; background: none; color: #1E88E5;");
    effective_.signal_clicked().connect([this] { scope_.spawn(pick(this)); });
    body_.pack_start(effective_, Gtk::PACK_SHRINK);
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { press_save(); }, [this] { dialog_.dismiss(); });
    body_.pack_start(*buttons_, Gtk::PACK_SHRINK);
    show_effective();
    body_.show_all();
    FormModalOptions frame;
    frame.title = std::move(setup.title);
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 520, .min_height = 360};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
    fields_.begin()->second->entry().grab_focus();
  }

  void press_save() { scope_.spawn(save(this)); }

 private:
  // Registers the field under `field`, the name save() reads it by; `key` is only the label's
  // translation key.
  void add(const char* field, const char* key, UiText hint, const std::string& value,
           QuenloTextFieldOptions options) {
    auto* f = catalog_text_field(std::move(hint), std::move(options));
    f->controller()->set_text(value);
    auto* row = catalog_field(UiText::key(key), *f);
    row->set_margin_bottom(10);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
    fields_[field] = f;
  }

  // A field this mode does not have reads as empty, so save() can ask for all five in both modes.
  std::string text(const char* field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? std::string() : it->second->text();
  }

  void show_effective() { effective_.set_label(moscow_text(effective_at_)); }

  // Locks the time button as well, so the effective time cannot be changed from the form while its
  // value is being saved.
  void set_saving(bool saving) {
    saving_ = saving;
    buttons_->set_saving(saving);
    for (auto& [name, f] : fields_) f->set_sensitive(!saving);
    effective_.set_sensitive(!saving);
  }

  // A cancelled date changes nothing; a cancelled time keeps the hour and minute.
  static Task<void> pick(TariffTermsContent* self) {
    if (self->saving_) co_return;
    // `now` is the effective time currently shown, in Moscow time, not the clock's.
    const MoscowTime now = moscow_of(self->effective_at_);
    // The range follows that shown date: from 10 March 2025 it runs from 1 January 2024 to 1
    // January 2030.
    const CalendarLimits limits{CalendarDate{now.year - 1, 1, 1}, CalendarDate{now.year + 5, 1, 1}};
    auto date_picker = show_app_date_picker(*self, CalendarDate{now.year, now.month, now.day}, limits);
    std::optional<CalendarDate> date = co_await std::move(date_picker);
    if (!date) co_return;
    auto time_picker = show_app_time_picker(*self, TimeOfDay{now.hour, now.minute});
    std::optional<TimeOfDay> time = co_await std::move(time_picker);
    // With 10 March 14:30 shown, choosing 12 March and cancelling the time gives 12 March 14:30.
    // The Moscow fields are turned back into a DateTime before they are stored.
    MoscowTime picked{date->year, date->month, date->day, time ? time->hour : now.hour,
                      time ? time->minute : now.minute};
    self->effective_at_ = from_moscow(picked);
    self->show_effective();
  }

  // Does nothing while a save is running or when no callback was given. The text is checked before
  // the form is locked, so a refused check needs no release.
  static Task<void> save(TariffTermsContent* self) {
    if (self->saving_ || !self->on_save_) co_return;
    const TariffTermsText typed{self->text("name"), self->text("description"), self->text("price"),
                                self->text("period"), self->text("max_members")};
    const TariffTermsCheck check = check_tariff_terms(typed, self->creating_);
    if (!check.terms) {
      // The first stop for bad input: the check's error is shown as a notice and the callback is
      // not called.
      catalog_notices().error_text(tr(TrKey(check.error_key)));
      co_return;
    }
    self->set_saving(true);
    TariffTermsValues values{*check.terms, self->effective_at_};
    auto run = self->on_save_(std::move(values));
    const bool saved = co_await std::move(run);
    // Releases the form on either answer, then closes only on true, so a failed save can be
    // corrected and sent again.
    self->set_saving(false);
    if (saved) self->dialog_.complete(true);
  }

  DialogHandle<bool> dialog_;
  std::function<Task<bool>(TariffTermsValues)> on_save_;
  // True when the setup had no plan name; fixed for the life of the dialog.
  bool creating_;
  // Kept as a DateTime; Moscow time is used only for the label and the pickers.
  DateTime effective_at_;
  bool saving_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  // Holds only the fields of the current mode, which is why text() has to allow for a missing one.
  std::map<std::string, QuenloTextField*> fields_;
  Gtk::Button effective_;
  SaveCancelButtons* buttons_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

}  // namespace

// Waits for the modal to close and ignores its answer; the caller sees the values only through
// on_save.
Task<void> show_tariff_terms_dialog(Gtk::Widget& context, TariffTermsDialogSetup setup,
                                    std::function<Task<bool>(TariffTermsValues)> on_save) {
  auto dialog = show_modal<bool>(
      context, [setup = std::move(setup), on_save = std::move(on_save)](DialogHandle<bool> d) {
        return std::unique_ptr<Gtk::Widget>(std::make_unique<TariffTermsContent>(d, setup, on_save));
      });
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

}  // namespace app
