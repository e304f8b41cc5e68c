#include "app/helpers/widgets/stock/stock_dialog_parts.h"

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr double kButtonWidth = 260;

}  // namespace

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

StockFormButtons build_save_cancel_buttons(std::optional<UiText> save_label) {
  StockFormButtons buttons;
  buttons.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons.box->set_halign(Gtk::ALIGN_CENTER);
  buttons.save = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.label = save_label.value_or(UiText::key("save")),
                        .width = kButtonWidth,
                        .label_color = CssColor("#FFFFFF")});
  buttons.cancel =
      Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.label = UiText::key("cancel"),
                                                              .width = kButtonWidth,
                                                              .color = CssColor("#1E88E5"),
                                                              .label_color = CssColor("#1E88E5")});
  buttons.box->pack_start(*buttons.save, Gtk::PACK_SHRINK);
  buttons.box->pack_start(*buttons.cancel, Gtk::PACK_SHRINK);
  return buttons;
}

void StockFormButtons::set_state(std::function<void()> on_save, std::function<void()> on_cancel,
                                 bool loading) const {
  save->set_on_pressed(std::move(on_save));
  save->set_loading(loading);
  cancel->set_on_pressed(std::move(on_cancel));
}

void finish_submit_dialog(const DialogCloser& dialog, bool saved, const std::function<void()>& clear_busy) {
  if (!dialog.is_open()) return;
  if (saved) {
    dialog.close();
    return;
  }
  if (clear_busy) clear_busy();
}

}  // namespace app
