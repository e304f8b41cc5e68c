/*
 * Shows the units catalogue in a paged picker inside a modal form. For each page the picker asks
 * the caller's list function, and unit_row() turns the units into rows whose pick passes the
 * closer and the unit to the caller. The modal's own result is not used.
 */
#include "app/helpers/widgets/admin/ws_copy_unit_dialog.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/paged_picker_content.h"

namespace app {
namespace {

// A catalogue unit as a picker row; a pick hands it on.
PagedPickerRow unit_row(const Unit& unit, const std::function<void(DialogCloser, Unit)>& on_selected) {
  PagedPickerRow row;
  row.icon = "accessories-calculator-symbolic";
  row.title = unit.name;
  row.subtitle = ws_copy_unit_subtitle(unit);
  // The callback and the unit are captured by value, so the row does not depend on the references
  // passed in here.
  row.pick = [on_selected, unit](DialogCloser dialog) {
    if (on_selected) on_selected(std::move(dialog), unit);
  };
  return row;
}

}  // namespace

// With an empty full name the brackets are left out too: base "kg" and precision 3 give "kg", the
// dot, then the translated label and ": 3".
std::string ws_copy_unit_subtitle(const Unit& unit) {
  std::string out = unit.units.base.name;
  if (!unit.units.base.full_name.empty()) out += " (" + unit.units.base.full_name + ")";
  return out + " · " + tr("admin_unit_precision") + ": " + std::to_string(unit.units.precision);
}

Task<void> show_ws_copy_unit_dialog(Gtk::Widget& context, WsCopyUnitOptions options) {
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    PagedPickerOptions picker;
    // Copies both callbacks, so loading further pages does not lean on the builder's captured
    // options.
    picker.load = [list = options.list_units, on_selected = options.on_selected](
                      int page, int limit, std::optional<std::string> search) {
      auto call = list(page, limit, std::move(search));
      auto row = [on_selected](const Unit& unit) { return unit_row(unit, on_selected); };
      return picker_rows(std::move(call), std::move(row));
    };
    picker.list_height = 340;
    picker.clock = options.clock;
    auto* content = Gtk::make_managed<PagedPickerContent>(dialog.closer(), std::move(picker));
    FormModalOptions frame;
    frame.title = options.title;
    frame.sizing = FormModalSizing{.max_width = 440, .min_width = 440, .width = 440, .min_height = 500};
    return std::make_unique<FormDialog>(*content, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
