// The confirmations of deleting a selection, on every list that has one, at
// the window's opening size in English and Russian: each gives its warning
// alone, under its title.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/org_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/goods_sweep_parts.h"
#include "tests/ui/lifetimes/reference_sweep_parts.h"
#include "tests/ui/window_sizes.h"

namespace {

using namespace std::chrono_literals;
using test::DialogSweep;
namespace admin = test::admin_sweep;
namespace goods = test::goods_sweep;
namespace reference = test::reference_sweep;

// One list's confirmation to check. The test runs `script`, then shows `route`, then calls `open`,
// and compares the dialog's labels with the texts of the two keys.
struct BulkCase {
  // Names the case in failure traces and in its screenshot, so two cases sharing it would also
  // share a screenshot name.
  const char* list;
  const char* route;
  // Runs before the route is shown, so the replies are in place when the screen asks for its rows.
  std::function<void(DialogSweep&)> script;
  // Selects a row and opens the selection's delete; false when it cannot.
  std::function<bool(Gtk::Widget& screen)> open;
  // A key, not a text: it is looked up at the comparison, after the test has set the language.
  const char* title_key;
  const char* warning_key;
};

// Leaves `key` as the only selected row. Waits up to 20 s for loading to end and the row to be
// found, and returns false without touching the selection if that does not happen. `Key` is
// deduced from the argument, which is why callers spell out std::string or std::int32_t.
template <typename Controller, typename Key>
bool selected(Controller& c, const Key& key) {
  if (!test::run_until([&] { return !c.loading() && c.find(key); }, 20s)) return false;
  c.clear_selection();
  c.set_selected(key, true);
  return true;
}

// The cast is to a reference, so a screen of another type throws std::bad_cast instead of giving
// null.
app::UnitListPage& unit_page(Gtk::Widget& screen) {
  return dynamic_cast<app::UnitListScreen&>(screen).page();
}

std::vector<BulkCase> cases() {
  return {
      {"organisations", "/app/contact/org_list", admin::script_admin,
       [](Gtk::Widget& s) {
         auto& page = admin::org_page(s);
         if (!selected(page.controller(), std::string("7736050003"))) return false;
         page.start_delete_selected();
         return true;
       },
       "admin_bulk_delete", "admin_delete_org_warning"},
      {"units", "/app/admin/unit_list", admin::script_admin,
       [](Gtk::Widget& s) {
         auto& page = unit_page(s);
         if (!selected(page.controller(), std::int32_t{1})) return false;
         page.start_delete_selected();
         return true;
       },
       "admin_bulk_delete", "admin_delete_unit_warning"},
      {"users", "/app/contact/member_list", admin::script_admin,
       [](Gtk::Widget& s) {
         auto& page = admin::member_page(s);
         if (!selected(page.controller(), std::string("a1"))) return false;
         // Users go through an erase call rather than a delete one, and their confirmation has a
         // title and warning of its own.
         page.start_erase_selected();
         return true;
       },
       "admin_cleanup", "admin_erase_warning"},
      {"stock journal", "/app/ws/journal", [](DialogSweep& t) { goods::script_goods(t); },
       [](Gtk::Widget& s) {
         auto& page = goods::journal(s);
         if (!selected(page.controller(), std::string("j1"))) return false;
         page.start_delete_selected();
         return true;
       },
       "admin_journal_delete_batch_title", "admin_journal_delete_batch_warning"},
      {"workspace products", "/app/ws/products", [](DialogSweep& t) { goods::script_goods(t); },
       [](Gtk::Widget& s) {
         auto& page = goods::catalogue(s);
         if (!selected(page.controller(), std::string("p1"))) return false;
         page.start_delete_selected();
         return true;
       },
       "admin_bulk_delete", "ws_delete_product_warning"},
      {"workspace units", "/app/ws/units", [](DialogSweep& t) { reference::script_reference(t); },
       [](Gtk::Widget& s) {
         auto& page = reference::units_page(s);
         auto& c = page.controller();
         // Calling front() on an empty list is undefined, so the rows must have arrived before the
         // first one is read.
         if (!test::run_until([&] { return !c.loading() && !c.rows().empty(); }, 20s)) return false;
         const std::int32_t id = c.rows().front().id;
         if (!selected(c, id)) return false;
         page.start_delete_selected();
         return true;
       },
       "admin_bulk_delete", "admin_delete_unit_warning"},
      {"workspace organisations", "/app/ws/orgs", [](DialogSweep& t) { reference::script_reference(t); },
       [](Gtk::Widget& s) {
         auto& page = reference::orgs_page(s);
         auto& c = page.controller();
         if (!test::run_until([&] { return !c.loading() && !c.rows().empty(); }, 20s)) return false;
         // Copied rather than referenced, since selected() waits again and the rows may be
         // replaced meanwhile.
         const std::string inn = c.rows().front().inn;
         if (!selected(c, inn)) return false;
         page.start_delete_selected();
         return true;
       },
       "admin_bulk_delete", "ws_delete_org_warning"},
  };
}

class BulkConfirmations : public DialogSweep, public ::testing::WithParamInterface<const char*> {
 protected:
  BulkConfirmations() { window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height); }
};

// The texts the topmost dialog shows.
std::vector<std::string> shown_texts(Gtk::Widget& card) {
  std::vector<std::string> out;
  // Unmapped labels are left out because they are not on screen, though they are still in the
  // widget tree.
  for (Gtk::Label* label : test::find_all<Gtk::Label>(card))
    if (label->get_mapped() && !label->get_text().empty()) out.push_back(label->get_text());
  return out;
}

// One window serves all seven cases of a language, so each must leave no dialog behind for the
// next. A failed ASSERT ends that language's run, while a failed EXPECT still lets the remaining
// cases go on.
TEST_P(BulkConfirmations, EachGivesItsWarningAlone) {
  arrive();
  const std::string language = GetParam();
  ASSERT_TRUE(speak(language));
  for (const BulkCase& c : cases()) {
    SCOPED_TRACE(c.list);
    c.script(*this);
    Gtk::Widget* screen = show(c.route);
    ASSERT_NE(screen, nullptr) << c.route;
    settled(*screen);
    ASSERT_TRUE(c.open(*screen)) << "no row to select";
    Gtk::Widget* card = dialog_card();
    ASSERT_NE(card, nullptr) << "no confirmation";
    const std::vector<std::string> texts = shown_texts(*card);
    // Compares whole labels: a warning run together with other text in one label, such as a count
    // or a name, does not match.
    const auto shows = [&texts](const std::string& text) {
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(shows(DialogSweep::text(c.title_key))) << top_shown();
    EXPECT_TRUE(shows(DialogSweep::text(c.warning_key))) << "the warning alone; " << top_shown();
    test::save_png(window, std::string("bulk_confirmation_") + c.list + "_" + language);
    ASSERT_TRUE(press(DialogSweep::text("cancel")));
    // Waits until the dialog is gone, otherwise the next case's dialog_card() could pick up this
    // one.
    ASSERT_TRUE(test::run_until([&] { return dialogs().empty(); })) << top_shown();
  }
}

// Two languages over seven lists give fourteen confirmations, reported as two tests.
INSTANTIATE_TEST_SUITE_P(Languages, BulkConfirmations, ::testing::Values("en", "ru"));

}  // namespace
