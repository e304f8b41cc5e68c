/*
 * Draws the manufacturer and unit boxes of the product form and runs the dialog that picks or
 * makes a unit. The add and edit buttons start a coroutine in the section's scope; it waits for a
 * dialog and hands the result to `set_value`, which stores it, redraws the box through
 * `show_value` and reports it only if it differs. In create mode a unit edit stays local, while in
 * edit mode the new units are kept once `update_units` answers true. The coroutines hold a bare
 * pointer to their section, so each section cancels its scope in its destructor.
 */
#include "app/helpers/widgets/product/product_form_sections.h"

#include <gtkmm/frame.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/admin/unit_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

// `tooltip` is a translation key and `color` a CSS colour value. The button is managed, so the box
// it is packed into owns it.
Gtk::Button* icon_button(const char* icon, const char* tooltip, const char* color,
                         std::function<void()> press) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(tr(TrKey(tooltip)));
  set_widget_css(*button, std::string("color: ") + color + ";");
  button->signal_clicked().connect(std::move(press));
  return button;
}

}  // namespace

std::string org_title(const Org& org) {
  // A short name that is present but empty counts as missing, so the title is not left blank when
  // there is a full name.
  if (org.short_name && !org.short_name->empty()) return *org.short_name;
  return org.full_name;
}

// A unit "Box" with the base "pc" ("piece"), precision 3 and two additional units gives four
// lines: "Box", "piece", the precision label with 3 and the count label with 2. The mode changes
// only the label of the count. The result always has at least two lines, which matters because
// `show_value` takes an empty list to mean that no value is set.
std::vector<std::string> unit_section_lines(const Unit& unit, ProductFormMode mode) {
  std::vector<std::string> lines;
  lines.push_back(unit.name.empty() ? unit.units.base.name : unit.name);
  if (!unit.units.base.full_name.empty()) lines.push_back(unit.units.base.full_name);
  lines.push_back(tr("admin_unit_precision") + ": " + std::to_string(unit.units.precision));
  if (!unit.units.additional.empty()) {
    const char* key = mode == ProductFormMode::edit ? "admin_product_edit_unit" : "admin_unit_additional";
    lines.push_back(tr(TrKey(key)) + ": " + std::to_string(unit.units.additional.size()));
  }
  return lines;
}

std::string edited_unit_name(const Unit& unit) {
  const std::string name = unit.name.empty() ? unit.units.base.name : unit.name;
  const std::string prefix = tr("admin_product_unit_edited_prefix") + " ";
  // Only a match at the very start counts, so repeated edits do not stack prefixes. If the prefix
  // read "Edited", "Box" would become "Edited Box" and stay that way at the next edit.
  if (name.rfind(prefix, 0) == 0) return name;
  return prefix + name;
}

// --- section frame -------------------------------------------------------------

ProductFormSection::ProductFormSection(ProductFormMode mode, std::function<void()> on_changed)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), mode_(mode), on_changed_(std::move(on_changed)) {}

// An empty `lines` stands for no value: create mode then offers add, edit mode no button. With a
// value, both modes offer edit and only create mode offers remove.
void ProductFormSection::show_value(const std::vector<std::string>& lines, const char* empty_key) {
  for (auto* child : get_children()) Gtk::Box::remove(*child);
  // The old buttons have just been taken out of the box, so the pointers are cleared; a button the
  // new state lacks then reads as null.
  add_ = edit_ = remove_ = nullptr;
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_border_width(12);
  if (lines.empty()) {
    texts->pack_start(*Gtk::make_managed<MyText>(UiText::key(empty_key), MyTextOptions{.muted = true}),
                      Gtk::PACK_SHRINK);
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      MyTextOptions style;
      if (i == 0) style.font_weight = 600;
      if (i > 0) style.type = MyTextType::bodySmall;
      texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(lines[i]), style), Gtk::PACK_SHRINK);
    }
  }
  frame->add(*texts);
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  buttons->set_valign(Gtk::ALIGN_CENTER);
  if (lines.empty()) {
    if (mode_ == ProductFormMode::create) {
      add_ = icon_button("list-add-symbolic", "add", "#1E88E5", [this] { add_value(); });
      buttons->pack_start(*add_, Gtk::PACK_SHRINK);
    }
  } else {
    edit_ = icon_button("document-edit-symbolic", "edit", "#1E88E5", [this] { edit_value(); });
    buttons->pack_start(*edit_, Gtk::PACK_SHRINK);
    if (mode_ == ProductFormMode::create) {
      remove_ = icon_button("user-trash-symbolic", "delete", "#E53935", [this] { remove_value(); });
      buttons->pack_start(*remove_, Gtk::PACK_SHRINK);
    }
  }
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
}

// --- manufacturer ---------------------------------------------------------------

ManufacturerSection::ManufacturerSection(ProductFormMode mode, ManufacturerCallbacks callbacks,
                                         std::optional<Org> initial, std::function<void()> on_changed)
    : ProductFormSection(mode, std::move(on_changed)), callbacks_(std::move(callbacks)) {
  // Storing the value first makes `set_value` find no difference, so the box is drawn without
  // calling `on_changed` during construction.
  value_ = std::move(initial);
  set_value(value_);
}

ManufacturerSection::~ManufacturerSection() {
  // This cannot be left to the base class: `scope_` outlives `callbacks_` and `value_`, which
  // running coroutines reach through `self`.
  scope_.cancel_all();
}

void ManufacturerSection::set_value(std::optional<Org> org) {
  // Compared before the move overwrites the old value. An equal value still redraws the box, and
  // `changed` runs last so that a listener already reads the new value through `value()`.
  const bool differs = !(org == value_);
  value_ = std::move(org);
  std::vector<std::string> lines;
  if (value_) {
    lines.push_back(org_title(*value_));
    lines.push_back(tr("admin_product_inn_manufacturer") + ": " + value_->inn);
  }
  show_value(lines, "admin_product_manufacturer_not_selected");
  if (differs) changed();
}

void ManufacturerSection::add_value() {
  scope_.spawn(search(this));
}

void ManufacturerSection::edit_value() {
  if (value_) scope_.spawn(open_edit(this, *value_));
}

Task<void> ManufacturerSection::search(ManufacturerSection* self) {
  OrgSearchDialogOptions options;
  options.title = UiText::key("admin_product_select_manufacturer");
  options.allow_existing = true;
  options.on_search = self->callbacks_.search_orgs;
  auto dialog = show_org_search_dialog(*self, std::move(options));
  std::optional<Org> picked = co_await std::move(dialog);
  if (picked) self->set_value(std::move(*picked));
}

Task<void> ManufacturerSection::open_edit(ManufacturerSection* self, Org org) {
  // Only `save` is replaced, and in a copy of the bundle: `callbacks_` keeps the caller's own, so
  // a second edit does not wrap the wrapper.
  OrgEditCallbacks callbacks = self->callbacks_.edit;
  auto save = callbacks.save;
  // The saved organisation becomes the form's manufacturer.
  callbacks.save = [self, save](Org edited) -> Task<bool> {
    // The lambda only returns the task of a static coroutine, which holds its parameters in its
    // own frame. If the lambda were a coroutine itself, its captures would go away with the lambda
    // object, even with the task still unfinished.
    return save_and_keep(self, save, std::move(edited));
  };
  auto dialog = show_org_edit_dialog(*self, std::move(org), std::move(callbacks));
  co_await std::move(dialog);
}

Task<bool> ManufacturerSection::save_and_keep(ManufacturerSection* self, std::function<Task<bool>(Org)> save,
                                              Org org) {
  if (!save) co_return false;
  // `save` gets a copy because the same organisation becomes the section's value on success. A
  // false answer leaves the old value in place.
  auto run = save(org);
  const bool saved = co_await std::move(run);
  if (saved) self->set_value(std::move(org));
  co_return saved;
}

// --- unit -------------------------------------------------------------------------

UnitSection::UnitSection(ProductFormMode mode, UnitCallbacks callbacks, std::optional<Unit> initial,
                         std::function<void()> on_changed)
    : ProductFormSection(mode, std::move(on_changed)), callbacks_(std::move(callbacks)) {
  // Stored first for the same reason as in the manufacturer section: the first drawing must not
  // count as a change.
  value_ = std::move(initial);
  set_value(value_);
}

UnitSection::~UnitSection() {
  scope_.cancel_all();
}

void UnitSection::set_value(std::optional<Unit> unit) {
  const bool differs = !(unit == value_);
  value_ = std::move(unit);
  show_value(value_ ? unit_section_lines(*value_, mode_) : std::vector<std::string>{},
             "admin_product_unit_not_selected");
  if (differs) changed();
}

void UnitSection::add_value() {
  scope_.spawn(pick(this));
}

void UnitSection::edit_value() {
  if (value_) scope_.spawn(open_edit(this, *value_));
}

Task<void> UnitSection::pick(UnitSection* self) {
  auto dialog = show_unit_picker_dialog(*self, self->callbacks_);
  std::optional<Unit> picked = co_await std::move(dialog);
  if (picked) self->set_value(std::move(*picked));
}

Task<void> UnitSection::open_edit(UnitSection* self, Unit unit) {
  UnitDialogOptions options;
  options.name_read_only = true;
  if (self->mode_ == ProductFormMode::create) {
    // A local change: nothing reaches the server; the unit is marked edited.
    options.initial = UnitFormValues::from_unit(unit);
    // The name passed by the dialog is ignored; the new one is derived from the unit as it was
    // when the dialog opened.
    options.on_save = [self, unit](std::string, UnitData data) {
      Unit edited{0, edited_unit_name(unit), std::move(data), std::nullopt, std::nullopt};
      return keep_local(self, std::move(edited));
    };
  } else {
    // Only further additional units can be added; they are saved at once.
    options.initial = UnitFormValues::from_unit(unit, true);
    options.base_read_only = true;
    options.on_save = [self](std::string name, UnitData data) {
      return save_units(self, std::move(name), std::move(data));
    };
  }
  auto dialog = show_unit_edit_dialog(*self, std::move(options));
  co_await std::move(dialog);
}

// There is nothing to wait for here; it is a coroutine because its result has to be a
// `Task<bool>`, as in `save_units`.
Task<bool> UnitSection::keep_local(UnitSection* self, Unit unit) {
  self->set_value(std::move(unit));
  co_return true;
}

Task<bool> UnitSection::save_units(UnitSection* self, std::string name, UnitData units) {
  if (!self->callbacks_.update_units) co_return false;
  // `name` and `units` go out as copies, since both are needed for the new value afterwards. On
  // false the section keeps its old unit.
  auto run = self->callbacks_.update_units(*self, name, units);
  const bool saved = co_await std::move(run);
  if (saved) self->set_value(Unit{0, std::move(name), std::move(units), std::nullopt, std::nullopt});
  co_return saved;
}

// --- unit picker ------------------------------------------------------------------

std::string unit_picker_subtitle(const Unit& unit) {
  // A base unit "pc" with the full name "piece" and precision 3 reads "pc (piece) · ", then the
  // precision label and ": 3".
  std::string out = unit.units.base.name;
  if (!unit.units.base.full_name.empty()) out += " (" + unit.units.base.full_name + ")";
  return out + " · " + tr("admin_unit_precision") + ": " + std::to_string(unit.units.precision);
}

// The base class is initialised before `handle_`, so the closer and the "add" callback take what
// they need from `dialog` before it is moved away.
UnitPickerContent::UnitPickerContent(DialogHandle<std::optional<Unit>> dialog,
                                     PagedListPicker<Unit>::Listing listing, Clock* clock)
    : PagedListPicker<Unit>(dialog.closer(), clock, std::move(listing),
                            [dialog] { dialog.complete(std::nullopt); }),
      handle_(std::move(dialog)) {
  // Started here because virtual calls made during the base constructor would not reach
  // `build_row` and `picked`.
  start();
}

UnitPickerContent::~UnitPickerContent() {
  // Stopped while `handle_` and the overrides still exist; by the time the base destructor runs,
  // both are gone.
  stop();
}

Gtk::Widget* UnitPickerContent::build_row(std::size_t index) {
  const Unit& unit = items()[index];
  return paged_picker_row("accessories-calculator-symbolic", unit.name, unit_picker_subtitle(unit));
}

void UnitPickerContent::picked(std::size_t index) {
  handle_.complete(items()[index]);
}

namespace {

Task<bool> hand_local_unit(std::shared_ptr<std::optional<Unit>> out, std::string name, UnitData data) {
  *out = Unit{0, std::move(name), std::move(data), std::nullopt, std::nullopt};
  co_return true;
}

}  // namespace

Task<std::optional<Unit>> show_unit_picker_dialog(Gtk::Widget& context, UnitCallbacks callbacks) {
  // Only the listing is used; `update_units` is not called, so picking a unit saves nothing.
  auto listing = callbacks.list_units;
  ModalBuilder<std::optional<Unit>> build =
      [listing](DialogHandle<std::optional<Unit>> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* content = Gtk::make_managed<UnitPickerContent>(dialog, listing);
    FormModalOptions frame;
    frame.title = UiText::key("admin_product_select_unit");
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 440, .width = 520, .min_height = 560};
    return std::make_unique<FormDialog>(*content, std::move(frame));
  };
  auto shown = show_modal<std::optional<Unit>>(context, std::move(build));
  std::optional<std::optional<Unit>> answer = co_await std::move(shown);
  // The two optionals tell three outcomes apart: an empty outer one means closed without an
  // answer, a filled inner one is the picked unit, and an empty inner one means "add" was pressed.
  if (!answer) co_return std::nullopt;
  if (*answer) co_return **answer;
  // "add": a unit made here, under the fixed manual name; nothing is sent.
  auto made = std::make_shared<std::optional<Unit>>();
  // The result is shared between the save callback and this coroutine, so neither depends on the
  // other's lifetime.
  UnitDialogOptions options;
  options.initial.name = tr("admin_product_unit_manual_name");
  options.name_read_only = true;
  options.on_save = [made](std::string name, UnitData data) {
    return hand_local_unit(made, std::move(name), std::move(data));
  };
  // `context` is used a second time here, so it must still exist after the picker has closed.
  auto create = show_unit_create_dialog(context, std::move(options));
  co_await std::move(create);
  // Still empty if the create dialog closed without saving, which the caller sees as a cancel.
  co_return *made;
}

}  // namespace app
