// The account panel of the frame as the sweep's cases reach it
// (tests/ui/lifetimes/dialog_sweep.h).
#pragma once

#include <gtest/gtest.h>

#include "app/view/layouts/layout.h"
#include "tests/ui/lifetimes/dialog_sweep.h"

namespace test::account_sweep {

// The account panel's entries, in order.
enum class AccountEntry : std::size_t { profile, legal_consents, support_request, my_issues };

// Chooses an entry of the account panel of the shown screen's frame.
inline bool choose_account_entry(DialogSweep& t, AccountEntry entry) {
  Gtk::Widget* screen = t.current_screen();
  auto layouts = screen ? test::find_all<app::Layout>(*screen) : std::vector<app::Layout*>{};
  if (layouts.empty()) {
    ADD_FAILURE() << "no frame on the shown screen";
    return false;
  }
  app::Layout& layout = *layouts.front();
  if (!test::run_until([&] { return test::clickable(layout.top_bar().account_button()); },
                       test::kComesWithin)) {
    ADD_FAILURE() << "the account button cannot be clicked";
    return false;
  }
  test::click_button(layout.top_bar().account_button());
  const auto index = static_cast<std::size_t>(entry);
  if (!test::run_until(
          [&] {
            return layout.account_panel() && layout.account_panel_entries().size() > index &&
                   test::clickable(*layout.account_panel_entries()[index]);
          },
          test::kComesWithin)) {
    ADD_FAILURE() << "the account panel did not open";
    return false;
  }
  test::click_button(*layout.account_panel_entries()[index]);
  return true;
}

}  // namespace test::account_sweep
