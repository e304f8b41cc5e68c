// The promo code dialog: creates a promo code or edits one (its code stays
// as it is). It calls no server: Save hands the checked values to the
// caller's callback and closes when it answers true; on false it stays
// open with its input (the caller has shown the failure). The dates are
// picked as days; the end it hands over is the exclusive one, local
// midnight after the last valid day.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/promo_code.h"

namespace Gtk {
class Widget;
}

namespace app {

struct PromoDialogValues {
  std::string code;  // trimmed; not used when editing
  std::string source;
  int discount_percent = 0;
  DateTime valid_from;
  DateTime valid_until;  // exclusive
};

// Completes when the dialog has closed.
Task<void> show_promo_edit_dialog(Gtk::Widget& context, std::function<Task<bool>(PromoDialogValues)> on_save,
                                  std::optional<PromoCode> promo = std::nullopt);

}  // namespace app
