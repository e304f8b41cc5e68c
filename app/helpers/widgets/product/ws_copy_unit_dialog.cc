/*
 * Opens a modal for picking one unit. The show function passes a builder rather than a finished
 * widget, because the picker needs the closer that comes with the dialog handle; a picked row goes
 * to the caller's callback with that closer.
 */
#include "app/helpers/widgets/product/ws_copy_unit_dialog.h"

#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/product/product_form_sections.h"

namespace app {

WsCopyUnitPicker::WsCopyUnitPicker(DialogCloser dialog, WsCopyUnitOptions options)
    : PagedListPicker<Unit>(std::move(dialog), options.clock, std::move(options.list_units), nullptr),
      on_selected_(std::move(options.on_selected)) {
  // Called here, not in the base constructor, where virtual calls would not yet reach this class's
  // overrides.
  start();
}

WsCopyUnitPicker::~WsCopyUnitPicker() {
  stop();
}

Gtk::Widget* WsCopyUnitPicker::build_row(std::size_t index) {
  const Unit& unit = items()[index];
  return paged_picker_row("accessories-calculator-symbolic", unit.name, unit_picker_subtitle(unit));
}

void WsCopyUnitPicker::picked(std::size_t index) {
  if (on_selected_) on_selected_(dialog(), items()[index]);
}

Task<void> show_ws_copy_unit_dialog(Gtk::Widget& context, WsCopyUnitOptions options) {
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    // The captured options are const in this lambda, so the title is copied before it is moved
    // into the frame.
    UiText title = options.title;
    auto* content = Gtk::make_managed<WsCopyUnitPicker>(dialog.closer(), options);
    FormModalOptions frame;
    frame.title = std::move(title);
    frame.sizing = FormModalSizing{.max_width = 440, .min_width = 440, .width = 440, .min_height = 500};
    return std::make_unique<FormDialog>(*content, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
