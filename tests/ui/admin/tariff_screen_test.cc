// The tariff plans screen inside the running application, its list and
// policy over the stand-in gRPC server and its dated terms over the HTTPS
// side channel: a plan is created (a member limit that cannot be read is
// refused on its field first), a plan gets a new change, the plan card
// makes another plan the default, and a plan unfolds its changes as rows
// under its own (one deleted from its row) beside the default and beta
// marks, which the counter leaves out. Pictures go to the test's build
// directory.
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/broadcast_form_look.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/apps/admin/tariff_list_screen.h"
#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/root.pb.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using json = nlohmann::json;

using test::billing_plan;

class TariffsInApp : public test::AppRoadTest {
 protected:
  TariffsInApp() : AppRoadTest(std::int64_t{1} << 1) {}  // the role "root"

  // Puts the given plans on a single page and makes the total equal their number. Calling it again
  // during a test changes what the next list read gets, which is how the created plan turns up in
  // the table.
  void list(std::vector<quenlo::BillingPlan> plans) {
    quenlo::ListPlansResponse reply;
    for (auto& p : plans) *reply.add_plans() = p;
    reply.set_total(static_cast<std::int64_t>(plans.size()));
    reply.set_page(1);
    reply.set_limit(20);
    reply.set_total_pages(1);
    server.reply("/quenlo.BillingService/ListPlans", reply);
  }
  // Reading and saving share one reply, so a save is answered with the default set here and not
  // with the one the dialog sent. A test that changes the default has to call this with the new id
  // before it presses save.
  void policy(const std::string& default_id) {
    quenlo::BillingPolicyResponse reply;
    reply.mutable_policy()->set_default_plan_id(default_id);
    server.reply("/quenlo.BillingService/GetBillingPolicy", reply);
    server.reply("/quenlo.BillingService/SaveBillingPolicy", reply);
  }
  // Collects the fields from the top card afresh on each call, and gives an empty list while no
  // dialog is open. Tests poll the size to learn that a form is built, then address fields by
  // position, so adding or moving a text field in a form shifts the indexes used below.
  std::vector<app::QuenloTextField*> fields() {
    if (layer().empty()) return {};
    return test::find_all<app::QuenloTextField>(*layer().card(layer().top()));
  }
  // Finds a button of the top card by its translated caption and retries until it can be clicked,
  // so it can be called while the dialog is still opening. A fatal failure in here leaves only
  // this helper; the calling test runs on.
  void press(const std::string& key) {
    const std::string caption = app::tr(app::TrKey(key));
    app::FormButtonBase* found = nullptr;
    ASSERT_TRUE(test::run_until([&] {
      if (layer().empty()) return false;
      // A button may have no label, hence the null test before its text is read. The loop does not
      // stop at a match, so with two equal captions the last one is pressed.
      for (auto* b : test::find_all<app::FormButtonBase>(*layer().card(layer().top()))) {
        if (b->label() && b->label()->get_text() == caption && test::clickable(*b)) found = b;
      }
      return found != nullptr;
    })) << key;
    test::click_button(*found);
  }
  // Looks a column up by field name so that tests do not depend on column order. An unknown field
  // gives the number of columns, one past the last valid index.
  std::size_t column(app::GenericTable& table, const std::string& field) {
    const auto& columns = table.model().columns();
    return static_cast<std::size_t>(
        std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.field == field; }) -
        columns.begin());
  }
  // Row keys from top to bottom, with an empty string for a row that has none, so one comparison
  // checks both which rows are shown and their order.
  std::vector<std::string> keys(app::GenericTable& table) {
    std::vector<std::string> out;
    const auto& grid = table.model().grid();
    for (std::size_t i = 0; i < grid.row_count(); ++i) out.push_back(grid.row(i).key.value_or(""));
    return out;
  }
  // Searches from the newest request back, so a repeated call yields its latest body. Null means
  // no such request was made, which tests also use to prove that nothing was sent. The result
  // points into the recorded requests and owns nothing.
  const test::CapturedHttpRequest* last_https(const std::string& method, const std::string& path) const {
    for (auto it = https.requests().rbegin(); it != https.requests().rend(); ++it) {
      if (it->method == method && it->path == path) return &*it;
    }
    return nullptr;
  }
};

TEST_F(TariffsInApp, APlanIsCreatedChangedAndMadeTheDefault) {
  list({billing_plan("p1", "Basic", "490.00"), billing_plan("p2", "Pro", "990.00")});
  policy("p1");
  auto* screen = sign_in_and_open<app::AdminTariffListScreen>("/app/admin/tariffs");
  ASSERT_NE(screen, nullptr);
  app::GenericTable& table = screen->page().table_box().table();
  // The rows and the policy come from separate reads, so both are awaited before anything is
  // clicked.
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 2u && screen->page().controller().policy().has_value();
  }));

  // A new plan; an unreadable member limit is refused with an error notice.
  test::click_button(screen->page().create_button());
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 5u; }));
  fields()[0]->entry().set_text("Team");
  fields()[2]->entry().set_text("1990.50");
  fields()[3]->entry().set_text("30");
  // Twenty nines, about 1e20, exceed even an unsigned 64-bit integer (about 1.8e19), so the text
  // is all digits and still cannot be read as a number.
  fields()[4]->entry().set_text("99999999999999999999");
  // Clears older notices so that the one awaited below comes from this save.
  notices().clear();
  press("save");
  ASSERT_TRUE(test::run_until([&] {
    return notices().current() && notices().current()->message == app::tr("admin_tariff_max_members_invalid");
  }));
  EXPECT_FALSE(fields()[4]->error().has_value()) << "the refusal went under the field";
  // The refusal comes before any request: no create call has reached the server.
  EXPECT_EQ(last_https("POST", "/api/v1/billing/plans/create"), nullptr);
  // The dialog stayed open with its other values, so only the limit is typed again before the
  // second save.
  fields()[4]->entry().set_text("10");
  https.reply_json("POST", "/api/v1/billing/plans/create", 200, {{"message", "created"}});
  list({billing_plan("p1", "Basic", "490.00"), billing_plan("p2", "Pro", "990.00"),
        billing_plan("p3", "Team", "1990.50")});
  press("save");
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && table.model().grid().row_count() == 3u; }));
  const json created = json::parse(last_https("POST", "/api/v1/billing/plans/create")->body);
  // The price travels as the text that was typed, keeping its trailing zero, while the limit and
  // the period are sent as numbers.
  EXPECT_EQ(created["price"], "1990.50");
  EXPECT_EQ(created["max_members"], 10);
  EXPECT_EQ(created["period_days"], 30);
  // The test enters no date, yet the request has to carry one; only its presence is checked.
  EXPECT_TRUE(created.contains("effective_at"));

  // A new change of "Pro": its latest change is in effect, so one is added.
  const json revisions = {{"items",
                           {{{"id", "r1"},
                             {"price", "990.00"},
                             {"period_days", 30},
                             {"effective_at", "2026-01-01T00:00:00Z"},
                             {"created_at", "2026-01-01T00:00:00Z"}}}}};
  // The plan's changes are read before the change dialog opens, so this reply must be in place
  // before the click on the row's button.
  https.reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200, revisions);
  const std::size_t actions = column(table, "action");
  // A cell has no width until the table is laid out, and a click needs a real area to aim at.
  ASSERT_TRUE(test::run_until(
      [&] { return table.get_mapped() && test::cell_area(table, 1, actions).get_width() > 0; }));
  painted_twice();
  ASSERT_TRUE(test::click_cell_button(table, 1, actions, app::tr("admin_tariff_create_change")));
  // Three fields tell this form from the five of the creation form. The price is now field 0,
  // where the creation form had the name.
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 3u; }));
  EXPECT_EQ(fields()[0]->text(), "990.00");
  fields()[0]->entry().set_text("1290.00");
  https.reply_json("PUT", "/api/v1/billing/plans/update/p2", 200, {{"message", "updated"}});
  quenlo::PlanResponse changed;
  *changed.mutable_plan() = billing_plan("p2", "Pro", "1290.00");
  // The scripted list still gives "Pro" at 990.00, so the 1290.00 awaited in its row cannot come
  // from reading the list again.
  server.reply("/quenlo.BillingService/GetPlan", changed);
  press("save");
  ASSERT_TRUE(test::run_until([&] {
    return layer().empty() && last_https("PUT", "/api/v1/billing/plans/update/p2") &&
           table.model().grid().row(1).text("price") == "1290.00";
  }));
  const json terms = json::parse(last_https("PUT", "/api/v1/billing/plans/update/p2")->body);
  EXPECT_EQ(terms["price"], "1290.00");
  // The name was not edited here, but the update sends it along with the new terms.
  EXPECT_EQ(terms["name"], "Pro");

  // The card of "Pro" makes it the default plan.
  const json two = {{"items",
                     {{{"id", "r1"},
                       {"price", "990.00"},
                       {"effective_at", "2026-01-01T00:00:00Z"},
                       {"created_at", "2026-01-01T00:00:00Z"}},
                      {{"id", "r2"},
                       {"price", "1290.00"},
                       {"period_days", 30},
                       {"effective_at", "2099-01-01T00:00:00Z"},
                       {"created_at", "2026-02-01T00:00:00Z"}}}}};
  // Adds r2, dated 2099, so that the card has a change still to come and shows the scheduled
  // caption awaited below.
  https.reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200, two);
  painted_twice();
  test::click_table_cell(table, 1, column(table, "name"));
  ASSERT_TRUE(test::run_until([&] { return !layer().empty(); })) << "the card opens on a row click";
  app::BroadcastLabeledCheckbox* as_default = nullptr;
  const std::string default_caption = app::tr("admin_tariff_role_default");
  // Waits for the checkbox and for the scheduled caption together, so the box is ticked only after
  // the card has shown the plan's changes.
  ASSERT_TRUE(test::run_until([&] {
    if (layer().empty()) return false;
    for (auto* box : test::find_all<app::BroadcastLabeledCheckbox>(*layer().card(layer().top()))) {
      if (box->label_text() == default_caption && box->get_visible()) as_default = box;
    }
    return as_default &&
           test::shows_text(*layer().card(layer().top()), app::tr("admin_tariff_revision_scheduled"));
  }));
  ASSERT_FALSE(as_default->value());
  as_default->tap();
  EXPECT_TRUE(as_default->value()) << "the row's tap ticks the box";
  // Scripted between opening the card and saving: the card had to open with "p1" as the default,
  // and the save has to be answered with "p2".
  policy("p2");
  painted_twice();
  test::save_png(window, "tariff_card_light_en");
  press("save");
  ASSERT_TRUE(
      test::run_until([&] { return layer().empty() && screen->page().controller().is_default_plan("p2"); }));
  EXPECT_EQ(last_request<quenlo::SaveBillingPolicyRequest>("/quenlo.BillingService/SaveBillingPolicy")
                .default_plan_id(),
            "p2");
  painted_twice();
  test::save_png(window, "tariff_list_light_en");
}

// Changes that cannot be read keep the change dialog closed, and the screen
// tells nothing of its own.
TEST_F(TariffsInApp, UnreadableChangesOpenNothingAndTellNothing) {
  list({billing_plan("p1", "Basic", "490.00"), billing_plan("p2", "Pro", "990.00")});
  policy("p1");
  // The users' list read on the way in answers, so it tells nothing either.
  server.reply("/quenlo.RootService/ListUsers", quenlo::UsersListResponse());
  auto* screen = sign_in_and_open<app::AdminTariffListScreen>("/app/admin/tariffs");
  ASSERT_NE(screen, nullptr);
  app::GenericTable& table = screen->page().table_box().table();
  const std::size_t actions = column(table, "action");
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 2u && table.get_mapped() &&
           test::cell_area(table, 1, actions).get_width() > 0;
  }));
  https.reply_json("GET", "/api/v1/billing/plans/p2/revisions", 500, {{"message", "storage is down"}});
  // The row waits for the read while it runs (a band over it).
  const auto waiting = [&] {
    for (auto* box : test::find_all<Gtk::EventBox>(window))
      if (box->get_style_context()->has_class("fetch-busy-row")) return true;
    return false;
  };
  std::vector<std::string> told;
  // Records each notice as it appears, so one that is gone again before the final checks still
  // counts. A change that leaves no current notice is skipped.
  sigc::connection watch = notices().signal_changed().connect([&] {
    if (notices().current()) told.push_back(notices().current()->message);
  });
  painted_twice();
  ASSERT_TRUE(test::click_cell_button(table, 1, actions, app::tr("admin_tariff_create_change")));
  // The request is awaited first because the row is also not busy before the read starts; checking
  // only for the missing band could pass too early.
  ASSERT_TRUE(test::run_until([&] { return last_https("GET", "/api/v1/billing/plans/p2/revisions"); }));
  ASSERT_TRUE(test::run_until([&] { return !waiting(); })) << "the read never ended";
  // The handler holds a reference to the local list, so it is disconnected before that list goes
  // out of scope.
  watch.disconnect();
  EXPECT_TRUE(layer().empty()) << "a dialog opened";
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
}

TEST_F(TariffsInApp, APlanUnfoldsItsChangesBesideTheRoleMarks) {
  quenlo::BillingPlan team = billing_plan("p3", "Team", "1990.00");
  // This flag is what takes the chevron away from "Team", checked further down against "Pro",
  // which has one.
  team.set_expandable(false);
  list({billing_plan("p1", "Basic", "490.00"), billing_plan("p2", "Pro", "990.00"), team});
  // Built by hand because the policy helper sets only the default plan, and this test needs a beta
  // plan as well.
  quenlo::BillingPolicyResponse roles;
  roles.mutable_policy()->set_default_plan_id("p1");
  roles.mutable_policy()->set_beta_enabled(true);
  roles.mutable_policy()->set_beta_plan_id("p3");
  server.reply("/quenlo.BillingService/GetBillingPolicy", roles);
  auto* screen = sign_in_and_open<app::AdminTariffListScreen>("/app/admin/tariffs");
  ASSERT_NE(screen, nullptr);
  app::GenericTable& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 3u && screen->page().controller().policy().has_value();
  }));
  // Flattens a cell's marks to strings, each an icon name or a letter. A cell without an image
  // gives an empty list, the same as one without marks.
  auto marks = [&](std::size_t row, const char* field = "name") {
    std::vector<std::string> out;
    for (const auto& mark : test::cell_image(table, row, field).value_or(app::TableImage{}).marks)
      out.push_back(mark.icon + mark.letter);
    return out;
  };
  // A resize may fetch the first page again: the rows are read once it is in.
  ASSERT_TRUE(test::run_until([&] { return !table.model().fetching() && !marks(0).empty(); }));
  EXPECT_EQ(marks(0), (std::vector<std::string>{"emblem-default-symbolic"})) << "the default plan";
  EXPECT_TRUE(marks(1).empty());
  EXPECT_EQ(marks(2), (std::vector<std::string>{"B"})) << "the beta plan";

  // "Pro" unfolds from its chevron: the change in effect, then the one to come.
  const json changes = {{"items",
                         {{{"id", "r1"},
                           {"price", "990.00"},
                           {"period_days", 30},
                           {"effective_at", "2026-01-01T00:00:00Z"},
                           {"created_at", "2026-01-01T00:00:00Z"}},
                          {{"id", "r2"},
                           {"price", "1290.00"},
                           {"effective_at", "2099-03-01T21:30:00Z"},
                           {"created_at", "2026-02-01T00:00:00Z"}}}}};
  https.reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200, changes);
  const std::size_t expand = column(table, "expand");
  ASSERT_TRUE(test::run_until(
      [&] { return table.get_mapped() && test::cell_area(table, 1, expand).get_width() > 0; }));
  painted_twice();
  ASSERT_TRUE(test::run_until([&] { return !table.model().fetching() && !marks(1, "expand").empty(); }));
  EXPECT_EQ(marks(1, "expand"), (std::vector<std::string>{"pan-end-symbolic"}));
  EXPECT_TRUE(marks(2, "expand").empty()) << "a plan without changes has no chevron";
  test::click_table_cell(table, 1, expand);
  // Three plans and two changes make five rows; the loading flag must also have dropped before the
  // rows are read.
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 5u && !screen->page().controller().revisions_loading("p2");
  }));
  EXPECT_TRUE(layer().empty()) << "the chevron opens no card";
  // A change's key joins "rev", the plan id and the change id. The changes sit directly under
  // their plan, which pushes "p3" from row 2 to row 4.
  EXPECT_EQ(keys(table), (std::vector<std::string>{"p1", "p2", "rev:p2:r1", "rev:p2:r2", "p3"}));
  const auto& grid = table.model().grid();
  EXPECT_EQ(grid.row(2).text("name"), app::tr("admin_tariff_change", {{"n", "1"}}));
  EXPECT_EQ(grid.row(2).text("status"), "active");
  EXPECT_EQ(grid.row(3).text("status"), "revision_scheduled");
  EXPECT_EQ(grid.row(3).text("price"), "1290.00");
  // r2 was scripted without a period, and the missing value shows as a dash.
  EXPECT_EQ(grid.row(3).text("period"), "-");
  // Shown three hours ahead of UTC: 21:30 on 1 March becomes 00:30 on 2 March, so the expected
  // date moves as well as the hour.
  EXPECT_EQ(grid.row(3).text("effective_at"), "02.03.2099 00:30");
  EXPECT_EQ(marks(1, "expand"), (std::vector<std::string>{"pan-down-symbolic"}));
  EXPECT_EQ(test::cell_image(table, 3, "name")->indent, 18);

  // A change's tick selects nothing.
  const std::size_t check = column(table, "check");
  painted_twice();
  test::click_table_cell(table, 2, check);
  // Row 2 is r1. Its check must be off and the selection count zero, so a change is not counted as
  // a selected plan.
  ASSERT_TRUE(test::run_until([&] { return !grid.row_checked(2); }));
  EXPECT_EQ(screen->page().controller().selected_count(), 0u);
  test::save_png(window, "tariff_changes_light_en");

  // The change to come is deleted from its row; "Pro" is read again and its
  // remaining change replaces the rows under it.
  quenlo::MessageResponse deleted;
  deleted.set_message("deleted");
  server.reply("/quenlo.BillingService/DeletePlanRevision", deleted);
  quenlo::PlanResponse reread;
  *reread.mutable_plan() = billing_plan("p2", "Pro", "990.00");
  server.reply("/quenlo.BillingService/GetPlan", reread);
  // Keeps only the first change, r1, so the read that follows the deletion no longer contains r2.
  const json one = {{"items", {changes["items"][0]}}};
  https.reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200, one);
  const std::size_t actions = column(table, "action");
  // Row 3 is r2 while "Pro" is unfolded. The click opens a confirmation, and the deletion waits
  // for its button.
  ASSERT_TRUE(test::click_cell_button(table, 3, actions, app::tr("admin_tariff_delete_change")));
  press("delete");
  ASSERT_TRUE(test::run_until([&] {
    return layer().empty() && keys(table) == std::vector<std::string>{"p1", "p2", "rev:p2:r1", "p3"};
  }));
  const auto request =
      last_request<quenlo::DeletePlanRevisionRequest>("/quenlo.BillingService/DeletePlanRevision");
  // The request names the plan and the change by their own ids, not by the joined row key.
  EXPECT_EQ(request.plan_id(), "p2");
  EXPECT_EQ(request.revision_id(), "r2");

  // Folded again, without asking the server.
  const std::size_t reads = https.requests().size();
  painted_twice();
  test::click_table_cell(table, 1, expand);
  ASSERT_TRUE(test::run_until([&] { return keys(table) == std::vector<std::string>{"p1", "p2", "p3"}; }));
  // Changes are read over HTTPS, so an unchanged request count shows that folding did not fetch
  // them again.
  EXPECT_EQ(https.requests().size(), reads);
}

// The counter counts the rows in view, changes unfolded under a plan too,
// against the server's count of plans.
TEST_F(TariffsInApp, TheCounterCountsTheUnfoldedChangesAsRows) {
  list({billing_plan("p1", "Basic", "490.00"), billing_plan("p2", "Pro", "990.00"),
        billing_plan("p3", "Team", "1990.00")});
  policy("p1");
  auto* screen = sign_in_and_open<app::AdminTariffListScreen>("/app/admin/tariffs");
  ASSERT_NE(screen, nullptr);
  app::TariffsTableBox& box = screen->page().table_box();
  app::GenericTable& table = box.table();
  // The left number is the rows in view, the right one the total the server reported; they agree
  // while nothing is unfolded.
  ASSERT_TRUE(test::run_until([&] { return box.counter().get_text() == "3 / 3"; }));

  const json changes = {{"items",
                         {{{"id", "r1"}, {"price", "990.00"}, {"effective_at", "2026-01-01T00:00:00Z"}},
                          {{"id", "r2"}, {"price", "1290.00"}, {"effective_at", "2099-01-01T00:00:00Z"}}}}};
  https.reply_json("GET", "/api/v1/billing/plans/p2/revisions", 200, changes);
  const std::size_t expand = column(table, "expand");
  ASSERT_TRUE(test::run_until([&] {
    return table.get_mapped() && !table.model().fetching() &&
           test::cell_area(table, 1, expand).get_width() > 0;
  }));
  painted_twice();
  test::click_table_cell(table, 1, expand);
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 5u && !screen->page().controller().revisions_loading("p2");
  }));
  painted_twice();
  // Unfolding adds two rows to the three plans, giving 5, while the server's total stays 3, so the
  // left number may exceed the right.
  EXPECT_EQ(std::string(box.counter().get_text()), "5 / 3");
}

}  // namespace
