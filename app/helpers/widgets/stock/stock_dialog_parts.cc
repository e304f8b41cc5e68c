/*
 * Packs the labelled field and the save and cancel pair as managed widgets that their containers
 * own, and decides after a save whether a dialog closes or becomes usable again.
 */
#include "app/helpers/widgets/stock/stock_dialog_parts.h"

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
Gtk::Box* build_styled_field(std::shared_ptr<TextController> controller, UiText hint, UiText label,
                             bool autofocus, KeyboardType keyboard,
                             std::vector<std::shared_ptr<const InputFormatter>> formatters) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*Gtk::make_managed<MyText>(std::move(label), MyTextOptions{.font_weight = 600}),
                     Gtk::PACK_SHRINK);
  auto* field =
      Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{.hint = std::move(hint),
                                                                .controller = std::move(controller),
                                                                .autofocus = autofocus,
                                                                .keyboard_type = keyboard,
                                                                .input_formatters = std::move(formatters)});
  column->pack_start(*field, Gtk::PACK_SHRINK);
  return column;
}

SaveCancelButtons* build_save_cancel_buttons(std::optional<UiText> save_label) {
  // Both actions start null; show_stock_form and StockPickerBody supply them through set_state
  // once they can judge whether confirming is allowed.
  return Gtk::make_managed<SaveCancelButtons>(nullptr, nullptr, std::move(save_label));
}

void finish_submit_dialog(const DialogCloser& dialog, bool saved, const std::function<void()>& clear_busy) {
  // Checked first: the dialog may have closed during the save, and clear_busy would then refresh a
  // form that is gone.
  if (!dialog.is_open()) return;
  if (saved) {
    dialog.close();
    return;
  }
  // Calling an empty std::function throws, so a caller without a busy state may pass none.
  if (clear_busy) clear_busy();
}

}  // namespace app
