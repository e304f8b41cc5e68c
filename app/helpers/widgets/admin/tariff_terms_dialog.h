// The tariff terms dialog: creates a plan (name, description and terms) or
// schedules a change of one (its terms only). Prices, periods and member
// limits are checked here (a field that cannot be read shows its error and
// nothing is sent); the effective time is picked and shown in Moscow time.
// It calls no server: Save hands the values to the callback and closes when
// it answers true, else stays open with its input.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/controller/apps/admin/tariff_terms.h"
#include "app/core/async/task.h"
#include "app/helpers/widgets/ui_text.h"

namespace Gtk {
class Widget;
}

namespace app {

struct TariffTermsDialogSetup {
  UiText title;
  // A change: the plan's name above the fields, no name or description.
  std::optional<std::string> plan_name;
  TariffTermsText initial;
  DateTime effective_at;
};

struct TariffTermsValues {
  TariffTerms terms;
  DateTime effective_at;
};

// Completes when the dialog has closed.
Task<void> show_tariff_terms_dialog(Gtk::Widget& context, TariffTermsDialogSetup setup,
                                    std::function<Task<bool>(TariffTermsValues)> on_save);

}  // namespace app
