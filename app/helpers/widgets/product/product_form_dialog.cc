/*
 * Builds the product form for creating and editing, and hands its trimmed content to the caller's
 * on_submit. Text fields live in shared controllers, while the manufacturer and unit sections keep
 * their own values; collect_data() joins them into one ProductFormData. A submit checks the name,
 * locks the form and awaits the handler, and only a true answer closes the dialog with the data.
 * Copying takes another way out: it dismisses the form first and then passes the data on.
 */
#include "app/helpers/widgets/product/product_form_dialog.h"

#include <gtkmm/separator.h>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/shift_enter_text_field.h"

namespace app {

// Agrees without sending anything. ProductCreator uses it because its product does not exist yet:
// the chosen units travel with the create itself.
Task<bool> accept_units(Gtk::Widget&, std::string, UnitData) {
  co_return true;
}

Unit unit_of_product(const UnitData& units) {
  return Unit{0, units.base.name, units, std::nullopt, std::nullopt};
}

// Stands in when the form ends without a chosen unit, so that a new product still carries units.
UnitData default_product_units() {
  UnitData units;
  units.base = UnitItem{"", "", "1"};
  units.precision = 3;
  return units;
}

ProductFormContent::ProductFormContent(DialogHandle<ProductFormData> dialog, ProductFormOptions options)
    : FormSubmitScope([this] { submit(); }), dialog_(std::move(dialog)), options_(std::move(options)) {
  const auto& initial = options_.initial;
  auto make = [](const std::string& text) {
    auto controller = std::make_shared<TextController>();
    controller->set_text(text);
    return controller;
  };
  name_ = make(initial.name);
  full_name_ = make(initial.full_name);
  model_ = make(initial.model);
  article_ = make(initial.article);
  description_ = make(initial.description);

  // The name must be the first single-line field built: text_field() keeps the first one as
  // name_field_, which takes the focus at the end of the constructor.
  body_.pack_start(*text_field("admin_product_name", name_, false), Gtk::PACK_SHRINK);
  body_.pack_start(*text_field("admin_product_full_name", full_name_, true), Gtk::PACK_SHRINK);
  body_.pack_start(*text_field("admin_product_model", model_, false), Gtk::PACK_SHRINK);
  body_.pack_start(*text_field("admin_product_article", article_, false), Gtk::PACK_SHRINK);
  body_.pack_start(*text_field("admin_product_description", description_, true), Gtk::PACK_SHRINK);

  body_.pack_start(*catalog_section_header(UiText::key("admin_product_manufacturer")), Gtk::PACK_SHRINK);
  manufacturer_ = Gtk::make_managed<ManufacturerSection>(options_.mode, options_.manufacturers,
                                                         initial.manufacturer, [] {});
  body_.pack_start(*manufacturer_, Gtk::PACK_SHRINK);
  body_.pack_start(*catalog_section_header(UiText::key("admin_product_units_section")), Gtk::PACK_SHRINK);
  unit_ = Gtk::make_managed<UnitSection>(options_.mode, options_.units, initial.unit, [] {});
  body_.pack_start(*unit_, Gtk::PACK_SHRINK);

  // The actions stay in view under the fields however far these scroll.
  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  footer->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  // Offered only when editing and only with a handler; otherwise copy_ stays null, which
  // set_busy() allows for.
  if (options_.mode == ProductFormMode::edit && options_.on_copy) {
    copy_ = Gtk::make_managed<FormTextActionButton>(
        FormButtonOptions{.on_pressed = [this] { copy(); }, .label = UiText::key("admin_product_copy")});
    copy_->set_halign(Gtk::ALIGN_END);
    footer->pack_start(*copy_, Gtk::PACK_SHRINK);
  }
  buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { submit(); }, [this] { dialog_.dismiss(); });
  footer->pack_start(*buttons_, Gtk::PACK_SHRINK);
  body_.show_all();
  footer->show_all();

  FormModalOptions frame;
  frame.title = UiText::key(options_.mode == ProductFormMode::edit ? "admin_edit_product_title"
                                                                   : "admin_create_product_title");
  frame.sizing = FormModalSizing{.max_width = 560, .min_width = 440, .width = 520, .min_height = 560};
  frame.footer = footer;
  frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
  set_child(*frame_);
  name_field_->entry().grab_focus();
}

ProductFormContent::~ProductFormContent() {
  // run_submit() holds a raw pointer to this form and must not resume once it is destroyed.
  scope_.cancel_all();
}

Gtk::Widget* ProductFormContent::text_field(const char* key,
                                            const std::shared_ptr<TextController>& controller,
                                            bool multi_line) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->set_margin_bottom(10);
  box->pack_start(*Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = 600}),
                  Gtk::PACK_SHRINK);
  if (multi_line) {
    auto* field =
        Gtk::make_managed<ShiftEnterTextField>(ShiftEnterTextFieldOptions{.controller = controller,
                                                                          .min_lines = 2,
                                                                          .max_lines = 5,
                                                                          .enter_breaks_line = true,
                                                                          .hint = UiText::key(key)});
    box->pack_start(*field, Gtk::PACK_SHRINK);
    inputs_.push_back(field);
  } else {
    auto* field = catalog_text_field(UiText::key(key), QuenloTextFieldOptions{.controller = controller});
    box->pack_start(*field, Gtk::PACK_SHRINK);
    inputs_.push_back(field);
    if (!name_field_) name_field_ = field;
  }
  return box;
}

// The texts are trimmed here, so the handler and the dialog's result both get them without outer
// spaces. The fields themselves are left as typed.
ProductFormData ProductFormContent::collect_data() const {
  ProductFormData data;
  data.name = text::trim(name_->text());
  data.full_name = text::trim(full_name_->text());
  data.model = text::trim(model_->text());
  data.article = text::trim(article_->text());
  data.description = text::trim(description_->text());
  data.manufacturer = manufacturer_->value();
  data.unit = unit_->value();
  return data;
}

// busy_ is what submit() and copy() test; the buttons' state only shows it. Setting it here keeps
// the two in step.
void ProductFormContent::set_busy(bool busy) {
  busy_ = busy;
  buttons_->set_saving(busy);
  if (copy_) copy_->set_sensitive(!busy);
}

void ProductFormContent::submit() {
  if (busy_) return;
  // A name of spaces alone trims to nothing and is refused. This comes before the form is locked,
  // so the user can go on typing.
  if (text::trim(name_->text()).empty()) {
    catalog_notices().error_text(tr("admin_product_name_required"));
    return;
  }
  // Locked before the coroutine starts, so a second press or submit key cannot send the product
  // twice.
  set_busy(true);
  scope_.spawn(run_submit(this));
}

Task<void> ProductFormContent::run_submit(ProductFormContent* self) {
  // A snapshot taken once: the handler gets a copy, and the same data completes the dialog, even
  // if a field was changed during the wait.
  ProductFormData data = self->collect_data();
  bool saved = false;
  // Without a handler `saved` stays false, so the form unlocks and stays open.
  if (self->options_.on_submit) {
    auto run = self->options_.on_submit(data);
    saved = co_await std::move(run);
  }
  // The dialog may have been dismissed while the handler ran; then there is nothing left to unlock
  // or complete.
  if (!self->dialog_.is_open()) co_return;
  self->set_busy(false);
  if (saved) self->dialog_.complete(std::move(data));
}

void ProductFormContent::copy() {
  if (busy_ || !options_.on_copy) return;
  ProductFormData data = collect_data();
  // The data and the handler are both copied out before the dismissal, which may destroy this form
  // together with options_. Nothing after it may touch a member.
  auto on_copy = options_.on_copy;
  dialog_.dismiss();
  on_copy(std::move(data));
}

Task<std::optional<ProductFormData>> show_product_form_dialog(Gtk::Widget& context,
                                                              ProductFormOptions options) {
  ModalBuilder<ProductFormData> build =
      [options = std::move(options)](DialogHandle<ProductFormData> dialog) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<ProductFormContent>(std::move(dialog), options);
  };
  auto shown = show_modal<ProductFormData>(context, std::move(build));
  // None when the form was dismissed, which includes leaving it through copy.
  std::optional<ProductFormData> saved = co_await std::move(shown);
  co_return saved;
}

}  // namespace app
