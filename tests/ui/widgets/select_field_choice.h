// Chooses an entry of a broadcast select field as a user does: a click on
// the field opens its menu, a click on the entry chooses it.
#pragma once

#include <string>

#include "app/view/notifications/broadcast_form_fields.h"
#include "tests/support/main_loop.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

// False when the menu did not open, lacks the entry or stayed open.
inline bool choose(app::BroadcastSelectField& field, const std::string& option) {
  click_center(field.box());
  if (!run_until([&] { return field.entry(option) != nullptr && clickable(*field.entry(option)); }))
    return false;
  click_button(*field.entry(option));
  return run_until([&] { return !field.menu_open(); });
}

}  // namespace test
