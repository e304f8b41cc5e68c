/*
 * Puts a unit's fields into a modal form and turns what was typed back into values for the
 * caller's callbacks. Create and edit share one coroutine that waits for the modal to close; they
 * differ in the editing flag and in create dropping the copy callback. The initial values seed the
 * widgets once, and from then on the widgets hold the state: saving and copying read them afresh.
 * Saving checks the values, awaits the callback and closes only on true, while copying closes
 * first and then hands the values over.
 */
#include "app/helpers/widgets/admin/unit_dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/separator.h>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/input_formatters.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {
namespace {

class UnitFormContent : public FormSubmitScope {
 public:
  // Parts are packed in the order of the calls here, so moving a call moves its part on the
  // screen. The submit callback handed to the base uses members that are not built yet at that
  // point, so it must not run before the constructor has finished.
  UnitFormContent(DialogHandle<bool> dialog, UnitDialogOptions options, bool editing)
      : FormSubmitScope([this] { press_save(); }), dialog_(std::move(dialog)), options_(std::move(options)) {
    const auto& v = options_.initial;
    name_ = field("admin_unit_name", v.name, options_.name_read_only);
    body_.pack_start(*catalog_section_header(UiText::key("admin_unit_base")), Gtk::PACK_SHRINK);
    base_name_ = field("admin_unit_base_name", v.base_name, options_.base_read_only);
    base_full_ = field("admin_unit_base_full_name", v.base_full_name, options_.base_read_only);
    precision_ = field("admin_unit_precision", v.precision, options_.base_read_only, true);
    body_.pack_start(*catalog_section_header(UiText::key("admin_unit_additional")), Gtk::PACK_SHRINK);
    // The additional rows get a box of their own, so a row added later still lands above the add
    // button and not at the end of the form.
    body_.pack_start(rows_box_, Gtk::PACK_SHRINK);
    for (const auto& entry : v.additional) add_row(entry);
    auto* add = Gtk::make_managed<Gtk::Button>();
    add->set_image_from_icon_name("list-add-symbolic");
    add->set_relief(Gtk::RELIEF_NONE);
    add->set_tooltip_text(tr("admin_unit_add_additional"));
    add->set_halign(Gtk::ALIGN_END);
    set_widget_css(*add, "color: #1E88E5;");
    add->signal_clicked().connect([this] { add_row(AdditionalUnitEntry{}); });
    body_.pack_start(*add, Gtk::PACK_SHRINK);
    auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    divider->set_margin_top(16);
    divider->set_margin_bottom(16);
    body_.pack_start(*divider, Gtk::PACK_SHRINK);
    if (editing && options_.on_copy) {
      copy_ = Gtk::make_managed<FormTextActionButton>(
          FormButtonOptions{.on_pressed = [this] { copy(); }, .label = UiText::key("admin_unit_copy")});
      copy_->set_halign(Gtk::ALIGN_END);
      body_.pack_start(*copy_, Gtk::PACK_SHRINK);
    }
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { press_save(); }, [this] { dialog_.dismiss(); });
    body_.pack_start(*buttons_, Gtk::PACK_SHRINK);
    body_.show_all();
    FormModalOptions frame;
    frame.title = UiText::key(editing ? "admin_edit_unit_title" : "admin_create_unit_title");
    frame.sizing = FormModalSizing{.max_width = 480, .min_width = 480, .min_height = 460};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
    // Focus goes to the first field that can be edited: the name, else the base name, else it is
    // left alone.
    if (!options_.name_read_only) {
      name_->entry().grab_focus();
    } else if (!options_.base_read_only) {
      base_name_->entry().grab_focus();
    }
  }

  void press_save() { scope_.spawn(save(this)); }

 private:
  // One additional unit's widgets. The pointers are borrowed, as the containers own the widgets,
  // so an entry has to leave rows_ together with its frame.
  struct Row {
    Gtk::Widget* frame = nullptr;
    QuenloTextField* name = nullptr;
    QuenloTextField* full_name = nullptr;
    QuenloTextField* factor = nullptr;
    bool read_only = false;
  };

  // Packs the field at the end of body_ and returns it for reading later. The text goes in through
  // the controller, and a read-only field is insensitive but keeps its text.
  QuenloTextField* field(const char* key, const std::string& value, bool read_only, bool digits = false) {
    QuenloTextFieldOptions options;
    if (digits) {
      options.keyboard_type = KeyboardType::number;
      options.input_formatters.push_back(std::make_shared<DigitsOnlyFormatter>());
    }
    auto* f = catalog_text_field(UiText::key(key), std::move(options));
    f->controller()->set_text(value);
    f->set_sensitive(!read_only);
    auto* row = catalog_field(UiText::key(key), *f, read_only);
    row->set_margin_bottom(10);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
    return f;
  }

  // Serves both the rows of the initial values and the empty ones from the add button. A read-only
  // entry gets no remove button. Box and vector are both appended to, so rows_ keeps the order on
  // screen.
  void add_row(const AdditionalUnitEntry& entry) {
    auto row = std::make_shared<Row>();
    row->read_only = entry.read_only;
    auto* frame = Gtk::make_managed<Gtk::Frame>();
    frame->set_margin_bottom(8);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box->set_border_width(8);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->name = catalog_text_field(UiText::key("admin_unit_base_name"));
    row->full_name = catalog_text_field(UiText::key("admin_unit_base_full_name"));
    row->factor = catalog_text_field(UiText::key("admin_unit_base_to_base"));
    row->name->controller()->set_text(entry.name);
    row->full_name->controller()->set_text(entry.full_name);
    row->factor->controller()->set_text(entry.factor);
    for (auto* f : {row->name, row->full_name, row->factor}) f->set_sensitive(!entry.read_only);
    top->pack_start(*row->name, Gtk::PACK_EXPAND_WIDGET);
    top->pack_start(*row->full_name, Gtk::PACK_EXPAND_WIDGET);
    if (!entry.read_only) {
      auto* remove = Gtk::make_managed<Gtk::Button>();
      remove->set_image_from_icon_name("user-trash-symbolic");
      remove->set_relief(Gtk::RELIEF_NONE);
      remove->set_tooltip_text(tr("admin_unit_remove_additional"));
      set_widget_css(*remove, "color: #DC3545;");
      remove->signal_clicked().connect([this, frame] { remove_row(frame); });
      top->pack_start(*remove, Gtk::PACK_SHRINK);
    }
    box->pack_start(*top, Gtk::PACK_SHRINK);
    box->pack_start(*row->factor, Gtk::PACK_SHRINK);
    frame->add(*box);
    row->frame = frame;
    rows_box_.pack_start(*frame, Gtk::PACK_SHRINK);
    // The constructor's show_all() covers only the rows present then; one added by a click has to
    // be shown here.
    frame->show_all();
    rows_.push_back(*row);
  }

  // The frame pointer identifies the row, since indexes shift as rows go. The loop has to stop
  // after erase(), which invalidates the iterator.
  void remove_row(Gtk::Widget* frame) {
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
      if (it->frame == frame) {
        rows_box_.remove(*frame);
        rows_.erase(it);
        return;
      }
    }
  }

  // Reads insensitive fields as well, so locked rows are handed over with the rest. Their
  // read-only mark is not carried along: each entry comes out with false.
  UnitFormValues values() const {
    UnitFormValues v;
    v.name = name_->text();
    v.base_name = base_name_->text();
    v.base_full_name = base_full_->text();
    v.precision = precision_->text();
    for (const auto& row : rows_) {
      v.additional.push_back(
          AdditionalUnitEntry{row.name->text(), row.full_name->text(), row.factor->text(), false});
    }
    return v;
  }

  // The values and the callback are taken into locals before the dialog is dismissed; after that
  // no member is used, so the hand-over does not depend on this content still existing.
  void copy() {
    UnitFormValues v = values().copied();
    auto on_copy = options_.on_copy;
    dialog_.dismiss();
    if (on_copy) on_copy(std::move(v));
  }

  static Task<void> save(UnitFormContent* self) {
    // Nothing suspends between this test and setting saving_, so a second press during a running
    // save ends here and the callback is not started twice.
    if (self->saving_ || !self->options_.on_save) co_return;
    UnitFormValues v = self->values();
    // A refusal is shown as a notice and leaves the form open with its text; the callback is not
    // called.
    if (auto refusal = v.refusal(self->options_.name_read_only)) {
      catalog_notices().error_text(tr(TrKey(*refusal)));
      co_return;
    }
    self->saving_ = true;
    self->buttons_->set_saving(true);
    // Copy dismisses the dialog, so it is blocked as well while a save is under way.
    if (self->copy_) self->copy_->set_sensitive(false);
    auto run = self->options_.on_save(text::trim(v.name), v.to_data());
    const bool saved = co_await std::move(run);
    self->saving_ = false;
    self->buttons_->set_saving(false);
    if (self->copy_) self->copy_->set_sensitive(true);
    // On false the form stays open with the buttons usable again, ready for another try. Closing
    // comes last, after the final use of the other members.
    if (saved) self->dialog_.complete(true);
  }

  DialogHandle<bool> dialog_;
  UnitDialogOptions options_;
  bool saving_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box rows_box_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Row> rows_;
  QuenloTextField *name_ = nullptr, *base_name_ = nullptr, *base_full_ = nullptr, *precision_ = nullptr;
  FormTextActionButton* copy_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  // Declared after body_, so the frame is destroyed before the box it wraps.
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

Task<void> show_unit_dialog(Gtk::Widget& context, UnitDialogOptions options, bool editing) {
  auto dialog = show_modal<bool>(context, [options = std::move(options), editing](DialogHandle<bool> d) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<UnitFormContent>(d, options, editing));
  });
  // The wait ends however the dialog was closed; the result is dropped because the callbacks have
  // already told the caller what happened.
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

}  // namespace

Task<void> show_unit_create_dialog(Gtk::Widget& context, UnitDialogOptions options) {
  options.on_copy = {};
  return show_unit_dialog(context, std::move(options), false);
}

Task<void> show_unit_edit_dialog(Gtk::Widget& context, UnitDialogOptions options) {
  return show_unit_dialog(context, std::move(options), true);
}

}  // namespace app
