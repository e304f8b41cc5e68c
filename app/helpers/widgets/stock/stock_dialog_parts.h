// Building blocks shared by the stock dialogs (pickers, create and edit,
// and the product operations' dialogs): the labelled filled field, the
// centred save-and-cancel pair, and the end of a save that answers whether
// the dialog may close.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

// The label (weight 600), a gap of 8 and a filled field over `controller`,
// with the keyboard and input formatters given.
Gtk::Box* build_styled_field(std::shared_ptr<TextController> controller, UiText hint, UiText label,
                             bool autofocus = false, KeyboardType keyboard = KeyboardType::text,
                             std::vector<std::shared_ptr<const InputFormatter>> formatters = {});

// Save (default label "save") above cancel, both without an action until
// the owner sets its state; managed.
SaveCancelButtons* build_save_cancel_buttons(std::optional<UiText> save_label = std::nullopt);

// After a save callback answered: true closes the dialog; false clears the
// busy state (through `clear_busy`) so the form can be saved again. Nothing
// when the dialog has gone meanwhile.
void finish_submit_dialog(const DialogCloser& dialog, bool saved, const std::function<void()>& clear_busy);

}  // namespace app
