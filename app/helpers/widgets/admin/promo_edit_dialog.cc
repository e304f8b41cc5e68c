/*
 * Shows a form for a promo code and passes its values to a save callback. The text fields hold
 * their own input, while the two days live in `from_` and `until_` and are copied onto their
 * buttons by show_days(). Saving reads all of them into one value, checks it as a whole, locks the
 * form while the callback runs and unlocks it afterwards. Both the picker and the save run as
 * tasks of `scope_`, and `saving_` keeps either from starting during a save.
 */
#include "app/helpers/widgets/admin/promo_edit_dialog.h"

#include <gtkmm/button.h>

#include <chrono>

#include "app/controller/apps/admin/promo_form.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/picker_dialogs.h"

namespace app {
namespace {

PromoDay today() {
  return promo_day_of(DateTime::from_time_point(std::chrono::system_clock::now()));
}

class PromoFormContent : public FormSubmitScope {
 public:
  // The base class receives the submit action before this class's members exist, so the action
  // must not run until construction is over.
  PromoFormContent(DialogHandle<bool> dialog, std::function<Task<bool>(PromoDialogValues)> on_save,
                   std::optional<PromoCode> promo)
      : FormSubmitScope([this] { press_save(); }), dialog_(std::move(dialog)), on_save_(std::move(on_save)) {
    const bool editing = promo.has_value();
    if (editing) {
      from_ = promo_day_of(promo->valid_from);
      // The form works with the last valid day, while the record holds an exclusive end. save()
      // converts back: a last day of 31 May is handed over as midnight at the start of 1 June.
      until_ = promo_last_day(promo->valid_until);
    } else {
      from_ = today();
      // A new code starting on 1 March gets 31 March as its last day. That day counts too, so the
      // default spans 31 days.
      until_ = add_promo_days(from_, 30);
    }
    QuenloTextFieldOptions code_options;
    code_options.input_formatters.push_back(std::make_shared<PromoCodeFormatter>());
    // The code is locked when editing, and an insensitive field cannot take the focus, so the
    // focus then starts in the source field.
    code_ = field("admin_promo_code", editing ? promo->code : "", editing, std::move(code_options));
    source_ = field("admin_promo_source", editing ? promo->source : "", false, {});
    QuenloTextFieldOptions percent_options;
    percent_options.keyboard_type = KeyboardType::number;
    percent_options.input_formatters.push_back(std::make_shared<DigitsOnlyFormatter>());
    percent_ = field("admin_promo_percent", editing ? std::to_string(promo->discount_percent) : "", false,
                     std::move(percent_options));
    auto* days = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    days->set_homogeneous(true);
    days->pack_start(*day_column("admin_promo_valid_from", from_button_, true), Gtk::PACK_EXPAND_WIDGET);
    days->pack_start(*day_column("admin_promo_valid_until", until_button_, false), Gtk::PACK_EXPAND_WIDGET);
    days->set_margin_bottom(12);
    body_.pack_start(*days, Gtk::PACK_SHRINK);
    // Kept out of show_all(), so the message stays hidden until show_error() shows it.
    error_.set_no_show_all(true);
    set_widget_css(error_, "color: #DC3545;");
    error_.set_margin_bottom(8);
    body_.pack_start(error_, Gtk::PACK_SHRINK);
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { press_save(); }, [this] { dialog_.dismiss(); });
    body_.pack_start(*buttons_, Gtk::PACK_SHRINK);
    // The buttons have no labels until this call.
    show_days();
    body_.show_all();
    FormModalOptions frame;
    frame.title = UiText::key(editing ? "admin_promo_edit" : "admin_promo_create");
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 520, .min_height = 360};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
    (editing ? source_ : code_)->entry().grab_focus();
  }

  // Reached from the save button and from the form's submit action; save() itself turns away a
  // second press.
  void press_save() { scope_.spawn(save(this)); }

 private:
  // Adds a labelled field to the body and returns it. The order of the calls is the order on
  // screen.
  QuenloTextField* field(const char* key, const std::string& value, bool read_only,
                         QuenloTextFieldOptions options) {
    auto* f = catalog_text_field(UiText::key(key), std::move(options));
    f->controller()->set_text(value);
    f->set_sensitive(!read_only);
    // Keeps the earlier value when this field is editable; otherwise the fields added after the
    // code would reset it to null.
    read_only_ = read_only ? f : read_only_;
    auto* row = catalog_field(UiText::key(key), *f, read_only);
    row->set_margin_bottom(10);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
    return f;
  }

  Gtk::Widget* day_column(const char* key, Gtk::Button& button, bool first) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    column->pack_start(*Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = 600}),
                       Gtk::PACK_SHRINK);
    set_widget_css(button, "border: 1px solid #1E88E5; border-radius: 8px; background: none;");
    button.signal_clicked().connect([this, first] { scope_.spawn(pick(this, first)); });
    column->pack_start(button, Gtk::PACK_SHRINK);
    return column;
  }

  void show_days() {
    from_button_.set_label(promo_day_text(from_));
    until_button_.set_label(promo_day_text(until_));
  }

  // Locks or unlocks the whole form. The code of an edited promo is left out when unlocking: after
  // a refused save the source and percent can be changed again, the code cannot. For a new promo
  // `read_only_` is null, so all three fields come back.
  void set_saving(bool saving) {
    saving_ = saving;
    buttons_->set_saving(saving);
    for (auto* f : {code_, source_, percent_}) f->set_sensitive(!saving && f != read_only_);
    from_button_.set_sensitive(!saving);
    until_button_.set_sensitive(!saving);
  }

  void show_error(bool shown) {
    error_.set_text(shown ? tr("admin_promo_invalid") : "");
    error_.set_visible(shown);
  }

  // Lets the user choose one of the two days; closing the picker without a choice leaves the day
  // as it was. The new day is not compared with the other one here, as the form is checked only in
  // save().
  static Task<void> pick(PromoFormContent* self, bool first) {
    if (self->saving_) co_return;
    // This reference is used again after the wait. It stays valid because `scope_`, which runs
    // this task, is destroyed before the days.
    PromoDay& day = first ? self->from_ : self->until_;
    const CalendarLimits limits{CalendarDate{2020, 1, 1}, CalendarDate{2100, 1, 1}};
    auto picker = show_app_date_picker(*self, CalendarDate{day.year, day.month, day.day}, limits);
    std::optional<CalendarDate> picked = co_await std::move(picker);
    if (!picked) co_return;
    day = PromoDay{picked->year, picked->month, picked->day};
    self->show_days();
    // The message was about the former values, so it goes until the next save checks the new ones.
    self->show_error(false);
  }

  // Checks the input and runs the callback once per accepted press. `saving_` is set before the
  // wait, so a second press meanwhile returns at once.
  static Task<void> save(PromoFormContent* self) {
    if (self->saving_ || !self->on_save_) co_return;
    const PromoFormValues v{self->code_->text(), self->source_->text(), self->percent_->text(), self->from_,
                            self->until_};
    if (!v.valid()) {
      self->show_error(true);
      co_return;
    }
    self->show_error(false);
    self->set_saving(true);
    // The percent is optional and is read without a test, so this must stay below the valid()
    // check. Code and source are trimmed only here; the fields keep what was typed.
    PromoDialogValues values{text::trim(v.code), text::trim(v.source), *v.discount_percent(),
                             promo_day_start(v.from), promo_valid_until(v.until)};
    auto run = self->on_save_(std::move(values));
    const bool saved = co_await std::move(run);
    // Unlocked whatever the answer, so that a refused save leaves a form that can be corrected and
    // sent again.
    self->set_saving(false);
    if (saved) self->dialog_.complete(true);
  }

  DialogHandle<bool> dialog_;
  std::function<Task<bool>(PromoDialogValues)> on_save_;
  // Both days are inclusive.
  PromoDay from_;
  PromoDay until_;
  bool saving_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  QuenloTextField *code_ = nullptr, *source_ = nullptr, *percent_ = nullptr;
  // The locked code field of an edited promo, null for a new one.
  QuenloTextField* read_only_ = nullptr;
  Gtk::Button from_button_;
  Gtk::Button until_button_;
  Gtk::Label error_;
  SaveCancelButtons* buttons_ = nullptr;
  // Declared after `body_`, so the frame is destroyed before the box it shows.
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

}  // namespace

Task<void> show_promo_edit_dialog(Gtk::Widget& context, std::function<Task<bool>(PromoDialogValues)> on_save,
                                  std::optional<PromoCode> promo) {
  // Callback and promo are copied into the content, not moved.
  auto dialog = show_modal<bool>(context, [on_save = std::move(on_save), promo](DialogHandle<bool> d) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<PromoFormContent>(d, on_save, promo));
  });
  // The result is not needed: by the time the dialog closes with true, the callback has already
  // done the saving.
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

}  // namespace app
