// Enter in a plain delete confirmation deletes nothing: the ones of the
// administrators' and the workspace's screens, each on its route, at the
// window's opening size in English and Russian. The confirmation stays, no
// deletion reaches the server, and once cancelled the list read again from
// the left menu still holds what was offered for deletion.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"
#include "tests/ui/lifetimes/admin_sweep.h"
#include "tests/ui/lifetimes/billing_sweep_parts.h"
#include "tests/ui/lifetimes/dialog_sweep.h"
#include "tests/ui/lifetimes/documents_sweep_parts.h"
#include "tests/ui/lifetimes/goods_sweep_parts.h"
#include "tests/ui/lifetimes/issue_sweep_parts.h"
#include "tests/ui/lifetimes/stock_tree_sweep_parts.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/ui/window_sizes.h"

namespace {

using test::DialogSweep;
using namespace test::admin_sweep;
using namespace test::billing_sweep;
namespace documents_sweep = test::documents_sweep;
namespace goods_sweep = test::goods_sweep;
namespace issue_sweep = test::issue_sweep;
namespace stock_tree_sweep = test::stock_tree_sweep;

struct DeleteCase {
  const char* name;
  const char* route;
  // The stand-in servers' replies the route needs.
  std::function<void(DialogSweep&)> script;
  // Opens the confirmation on the shown screen; false when it cannot.
  std::function<bool(DialogSweep&, Gtk::Widget& screen)> open;
  // The title begins with this key's text (a stock's name follows it).
  const char* title_key;
  // The call a deletion sends, as the sweep holds it ("METHOD /path" on the
  // plain HTTPS side).
  std::string deletes;
  // What was offered for deletion is still listed ("" when it is); unset
  // where the list shows it in no way the test reads.
  std::function<std::string(Gtk::Widget& screen)> kept;
};

constexpr const char* kIssue = "e5eeeeee-0005";

void admin(DialogSweep& t) {
  script_admin(t);
}

void goods(DialogSweep& t) {
  goods_sweep::script_goods(t);
}

std::vector<DeleteCase> cases() {
  return {
      {"a promo code from its row's bin", "/app/admin/promo", admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_promo(s) && press_row(promo_page(s).table_box().table(), "p1", "delete");
       },
       "admin_promo_delete_title", rest("DELETE", std::string(kPromo) + "/delete/p1"),
       [](Gtk::Widget& s) { return listed_promo(s) ? "" : "promo code p1 gone"; }},
      {"the selected promo codes", "/app/admin/promo", admin,
       [](DialogSweep&, Gtk::Widget& s) { return promo_selection_action(s, "p1", 2); },
       "admin_promo_delete_title", rest("DELETE", std::string(kPromo) + "/delete/batch"),
       [](Gtk::Widget& s) { return listed_promo(s) ? "" : "promo code p1 gone"; }},
      {"a tariff plan from its row", "/app/admin/tariffs", admin,
       [](DialogSweep&, Gtk::Widget& s) {
         return listed_plan(s, "p2") && press_row(tariff_page(s).table_box().table(), "p2", "delete");
       },
       "admin_tariff_delete_title", billing("DeletePlan"),
       [](Gtk::Widget& s) { return listed_plan(s, "p2") ? "" : "plan p2 gone"; }},
      {"the selected tariff plans", "/app/admin/tariffs", admin,
       [](DialogSweep&, Gtk::Widget& s) { return tariff_selection_action(s, "p2", 3); },
       "admin_tariff_delete_title", billing("DeletePlanBatch"),
       [](Gtk::Widget& s) { return listed_plan(s, "p2") ? "" : "plan p2 gone"; }},
      {"the selected broadcasts", "/app/admin/broadcasts", admin,
       [](DialogSweep&, Gtk::Widget& s) { return delete_sent_broadcast(s); }, "admin_broadcast_delete_title",
       notices("DeleteBroadcastsBatch"),
       [](Gtk::Widget& s) { return listed_broadcast(s, "b-sent") ? "" : "broadcast b-sent gone"; }},
      {"the selected broadcast templates", "/app/admin/broadcast-templates", admin,
       [](DialogSweep&, Gtk::Widget& s) { return delete_template(s); },
       "admin_broadcast_template_delete_title", notices("DeleteBroadcastTemplatesBatch"),
       [](Gtk::Widget& s) { return templates_listed(s) ? "" : "template t1 gone"; }},
      {"the selected inbox entries", "/app/admin/inbox", admin,
       [](DialogSweep&, Gtk::Widget& s) { return purge_inbox_entry(s); }, "admin_inbox_purge_title",
       notices("AdminPurgeRecipientsBatch"),
       [](Gtk::Widget& s) {
         return fed_listed(inbox_screen(s).controller(), "n1|u7", "inbox entry") ? "" : "inbox entry gone";
       }},
      {"a legal draft from its card", "/app/admin/legal-bundles", admin,
       [](DialogSweep&, Gtk::Widget& s) {
         auto* card = listed_card(s, "offer-draft");
         if (!card) return false;
         test::click_button(card->delete_chip());
         return true;
       },
       "delete", legal("DeleteLegalDocument"),
       [](Gtk::Widget& s) { return listed_document(s, "offer-draft") ? "" : "draft offer-draft gone"; }},
      {"a withdrawn cookie consent", "/app/admin/site-cookies", admin,
       [](DialogSweep&, Gtk::Widget& s) { return confirm_cookie(s, "visitor-cd-2", false); }, "delete",
       rest("DELETE", std::string(kCookies) + "/visitor-cd-2"),
       [](Gtk::Widget& s) {
         for (const app::AnonymousCookieConsent& c : cookie_page(s).shown())
           if (c.consent_id == "visitor-cd-2") return "";
         return "consent visitor-cd-2 gone";
       }},
      {"a stock", "/app/ws/warehouses", goods,
       [](DialogSweep&, Gtk::Widget& s) {
         return goods_sweep::select_and_press(s, "s2", &app::StockTreePage::delete_button);
       },
       "ws_stock_delete", goods_sweep::stocks("DeleteStock"),
       [](Gtk::Widget& s) {
         std::optional<stock_tree_sweep::ShownStock> shown;
         test::run_until([&] { return (shown = stock_tree_sweep::shown_stock(s, "s2")).has_value(); },
                         test::kComesWithin);
         if (!shown) return stock_tree_sweep::kNotLoaded;
         return std::string(shown->node ? "" : "stock s2 gone");
       }},
      {"the ticked supply plan positions", "/app/ws/supply-plans", goods,
       [](DialogSweep&, Gtk::Widget& s) {
         auto& page = dynamic_cast<app::WsSupplyPlanListScreen&>(s).page();
         return goods_sweep::select(s, "s1") && goods_sweep::tick_first_row(page, page.plans()) &&
                goods_sweep::press_when_enabled(page.plans().delete_button());
       },
       "ws_supply_plan_delete_product", goods_sweep::plans("DeleteBatch"), nullptr},
      {"a journal entry's document", "/app/ws/journal", documents_sweep::script_documents,
       [](DialogSweep& t, Gtk::Widget& s) {
         return documents_sweep::press_tile(t, s, &app::DocumentTileButtons::remove);
       },
       "ws_document_delete_title", test::reference_sweep::documents("Delete"), nullptr},
      {"the ticked support issues", "/app/admin/issues", issue_sweep::script_issues,
       [](DialogSweep& t, Gtk::Widget& s) { return issue_sweep::bulk(t, s, kIssue, "issue_bulk_delete"); },
       "issue_bulk_delete_title", issue_sweep::issues("DeleteIssuesBatch"),
       [](Gtk::Widget& s) {
         app::IssueListScreen* list = issue_sweep::issue_list(s);
         const bool listed =
             list && test::run_until([&] { return issue_sweep::issue_row(*list, kIssue).has_value(); },
                                     test::kComesWithin);
         return std::string(listed ? "" : "issue e5eeeeee-0005 gone");
       }},
  };
}

// A text the card shows begins with `text`.
bool shows_beginning(Gtk::Widget& card, const std::string& text) {
  for (Gtk::Label* label : test::find_all<Gtk::Label>(card))
    if (label->get_mapped() && label->get_text().raw().rfind(text, 0) == 0) return true;
  return false;
}

class DeleteConfirmations : public DialogSweep, public ::testing::WithParamInterface<const char*> {
 protected:
  DeleteConfirmations() { window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height); }

  // The calls of `deletes` the servers have seen.
  std::size_t sent(const std::string& deletes) {
    const std::size_t space = deletes.find(' ');
    if (space != std::string::npos)
      return rest().requests_to(deletes.substr(0, space), deletes.substr(space + 1));
    std::size_t n = 0;
    for (const auto& call : grpc().calls()) n += call.path == deletes ? 1 : 0;
    return n;
  }
};

TEST_P(DeleteConfirmations, EnterDeletesNothing) {
  arrive();
  ASSERT_TRUE(speak(GetParam()));
  for (const DeleteCase& c : cases()) {
    SCOPED_TRACE(c.name);
    c.script(*this);
    // Shown by its route: the left menu lists only the area shown.
    Gtk::Widget* screen = show(c.route);
    ASSERT_NE(screen, nullptr) << c.route;
    settled(*screen);
    ASSERT_TRUE(c.open(*this, *screen)) << "the confirmation could not be opened";
    Gtk::Widget* card = dialog_card();
    ASSERT_NE(card, nullptr) << "no confirmation";
    EXPECT_TRUE(shows_beginning(*card, DialogSweep::text(c.title_key))) << top_shown();
    const std::size_t before = sent(c.deletes);
    test::press_key(window, GDK_KEY_Return);
    idle_turns();
    EXPECT_EQ(dialog_card(), card) << "Enter closed the confirmation";
    const std::size_t open = dialogs().size();
    ASSERT_TRUE(press(DialogSweep::text("cancel")));
    ASSERT_TRUE(test::run_until([&] { return dialogs().size() < open; }, test::kComesWithin)) << top_shown();
    // A dialog the confirmation stood over (the documents) closed as well.
    while (!dialogs().empty()) {
      const std::size_t left = dialogs().size();
      test::press_key(window, GDK_KEY_Escape);
      ASSERT_TRUE(test::run_until([&] { return dialogs().size() < left; }, test::kComesWithin))
          << top_shown();
    }
    // The list read again, as the user sees it after the cancel.
    screen = open_from_menu(c.route);
    ASSERT_NE(screen, nullptr) << c.route;
    EXPECT_EQ(sent(c.deletes), before) << "Enter sent the deletion";
    if (c.kept) EXPECT_EQ(c.kept(*screen), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DeleteConfirmations, ::testing::Values("en", "ru"));

}  // namespace
