// The tariff plans list over scripted operations: plan and change requests
// as a table, a batch with per-item errors, the policy roles, the changes
// unfolded under a plan (read once, kept, read again after a row sync), the
// row statuses, and the terms the dialogs accept (exact prices, member
// limits that cannot be read, Moscow time).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/controller/apps/admin/tariff_list_controller.h"
#include "app/controller/apps/admin/tariff_terms.h"
#include "app/core/async/sleep.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/main_loop.h"
#include "tests/unit/admin/scripted_calls.h"

namespace app {
namespace {

using test_calls::give;
using test_calls::Recorder;
using test_calls::refuse;

// Builds one row with the price 990.00, which `get` below replaces with 1490.00, so a test can
// tell a row read again from a listed one. `expandable` keeps its default here; `scripted` turns
// it on for the rows that have changes.
BillingPlan plan(std::string id, bool active = true, bool purchasable = true) {
  BillingPlan p;
  p.id = id;
  p.name = "Plan " + id;
  p.price = "990.00";
  p.is_active = active;
  p.purchasable = purchasable;
  return p;
}

// Prints a missing value as "-" and a zero as "0", so "30/0" (a limit of zero was sent) and "30/-"
// (no limit was sent) stay different in the expected calls.
std::string terms_text(std::optional<std::int64_t> period, std::optional<std::int64_t> members) {
  return (period ? std::to_string(*period) : "-") + "/" + (members ? std::to_string(*members) : "-");
}

// A coroutine that takes `id` by value, so the text lives in its frame across the pause; the
// recorder behind `r` has to outlive the task. The call is logged before anything can fail, so a
// refused read counts as a read too.
Task<std::vector<PlanRevision>> revisions_of(Recorder* r, std::string id) {
  r->calls.push_back("revisions " + id);
  if (id == "3") {
    // The 20 ms keep the read of plan 3 unfinished long enough for a test to click a second time
    // while it runs.
    auto pause = sleep_for(std::chrono::milliseconds(20));
    co_await std::move(pause);
    throw std::runtime_error("refused");
  }
  co_return std::vector<PlanRevision>{PlanRevision{.id = "r1"}, PlanRevision{.id = "r2"}};
}

// Plans 1..4 (4 inactive), policy: default 1, beta 2 (not on sale).
// Calls whose id is "bad" fail.
TariffOperations scripted(Recorder& r) {
  // The lambdas hold the recorder by reference, so it has to outlive every controller built on
  // these operations. Each operation logs its call before it answers, which keeps the refused ones
  // in the log as well.
  TariffOperations o;
  o.list = [&r](std::int64_t size, std::int64_t page, std::optional<std::string> search) {
    r.calls.push_back("list " + std::to_string(size) + " " + search.value_or("-"));
    PaginatedBillingPlans out;
    // The asked page number is echoed back, and the same four rows come whatever the size, page or
    // search text is.
    out.page = page;
    out.total = 4;
    out.total_pages = 1;
    out.items = {plan("1"), plan("2", true, false), plan("3"), plan("4", false)};
    // Only plans 1 and 3 are marked as having changes, so a click on plan 2 should not ask for
    // any.
    out.items[0].expandable = out.items[2].expandable = true;
    return give(out);
  };
  // Plan 1 has two changes; reading those of plan 3 fails after a moment.
  o.revisions = [&r](std::string id) { return revisions_of(&r, std::move(id)); };
  // Answers with another price than the list does: finding 1490.00 in a row proves that the row
  // was replaced by this answer.
  o.get = [&r](std::string id) {
    r.calls.push_back("get " + id);
    BillingPlan p = plan(id);
    p.price = "1490.00";
    return give(p);
  };
  o.create = [&r](PlanDraft d) {
    r.calls.push_back("create " + d.name + " " + d.price + " " + terms_text(d.period_days, d.max_members));
    // The name decides the refusal here, since a draft has no id yet; the other requests that can
    // be refused go by the plan id.
    return d.name == "bad" ? refuse<std::string>() : give(std::string("ok"));
  };
  o.update = [&r](std::string id, PlanTerms t) {
    r.calls.push_back("update " + id + " " + t.price + " " + terms_text(t.period_days, t.max_members));
    return id == "bad" ? refuse<std::string>() : give(std::string("ok"));
  };
  o.update_revision = [&r](PlanRevisionChange c) {
    r.calls.push_back("revision " + c.plan_id + ":" + c.revision_id + " " + c.price);
    return c.plan_id == "bad" ? refuse<std::string>() : give(std::string("ok"));
  };
  o.delete_revision = [&r](std::string id, std::string revision) {
    r.calls.push_back("drop " + id + ":" + revision);
    return id == "bad" ? refuse<std::string>() : give(std::string("ok"));
  };
  o.activate = [&r](std::string id) {
    r.calls.push_back("activate " + id);
    return give(std::string("ok"));
  };
  o.deactivate = [&r](std::string id) {
    r.calls.push_back("deactivate " + id);
    return give(std::string("ok"));
  };
  o.activate_batch = [&r](std::vector<std::string> ids) {
    r.calls.push_back("activate " + std::to_string(ids.size()));
    // One fewer than asked is reported as done, always with the same two errors: for two ids the
    // answer is 1 done. The size is made signed before the subtraction.
    return give(BatchResult{static_cast<std::int64_t>(ids.size()) - 1, {"plan 3 is archived", "second"}});
  };
  o.remove_batch = [&r](std::vector<std::string> ids) {
    r.calls.push_back("delete " + std::to_string(ids.size()));
    // Refuses whatever the ids are, unlike the activation above, which answers with a partial
    // result.
    return refuse<BatchResult>();
  };
  o.get_policy = [&r] {
    r.calls.push_back("policy");
    // Gives the same answer however often a policy was saved, so reading it again takes a
    // controller back to default 1, beta 2, 14 days.
    return give(BillingPolicy{"1", true, std::string("2"), 14});
  };
  o.save_policy = [&r](BillingPolicy p) {
    // The log entry reads "save default 1 beta on 2 14": default plan, beta switch, beta plan,
    // beta days, with "-" for a missing plan or number of days.
    r.calls.push_back("save default " + p.default_plan_id + " beta " + (p.beta_enabled ? "on " : "off ") +
                      p.beta_plan_id.value_or("-") + " " +
                      (p.beta_period_days ? std::to_string(*p.beta_period_days) : "-"));
    return give(p);
  };
  o.set_purchasable = [&r](std::string id, bool on) {
    r.calls.push_back("sale " + id + (on ? " on" : " off"));
    return give(std::string("ok"));
  };
  return o;
}

// Every test starts with the four rows and the policy loaded. The loading calls are then cleared,
// so the expected lists hold only what the test itself caused.
class TariffList : public ::testing::Test {
 protected:
  void SetUp() override {
    test::run_task(controller.fetch_page_for_scroll(true));
    test::run_task(controller.load_policy());
    recorder.calls.clear();
  }
  // The order of the members matters: the controller is built from the recorder and the
  // appearance, so it is declared last, which makes it the last one built and the first one
  // destroyed.
  Recorder recorder;
  AppearanceNotifier appearance;
  TariffListController controller{appearance, scripted(recorder), recorder.bind()};
};

// The cases run one after another on the same controller. An accepted change to plan 3 is followed
// by "get 3", while a refused one stops after its own request, answers false and reports one
// fallback key. A creation reads no row afterwards.
TEST_F(TariffList, PlanAndChangeRequests) {
  struct Case {
    const char* name;
    std::function<Task<bool>(TariffListController&)> run;
    bool ok;
    std::vector<std::string> calls;
    std::vector<std::string> fallbacks;
  };
  // Microseconds since 1970: 21:30:00 UTC on 1 March 2026. The scripted operations do not log the
  // time, so it never shows up in the expected calls.
  const DateTime at = DateTime::in_utc(1'772'400'600'000'000);
  const std::vector<Case> cases{
      {"create",
       [](TariffListController& c) {
         // The limit of 0 has to arrive as a number: the expected call ends in "30/0", not in
         // "30/-".
         return c.create(PlanDraft{"Pro", "", "990.00", 30, 0, {}});
       },
       true,
       {"create Pro 990.00 30/0"},
       {}},
      {"create refused",
       [](TariffListController& c) {
         return c.create(PlanDraft{"bad", "", "1", {}, {}, {}});
       },
       false,
       {"create bad 1 -/-"},
       {"root.tariff.create_failed"}},
      {"new change reads the row again",
       [at](TariffListController& c) {
         return c.update_plan("3", PlanTerms{"Plan 3", "", "1490.00", 30, 5, at});
       },
       true,
       {"update 3 1490.00 30/5", "get 3"},
       {}},
      {"change refused",
       [at](TariffListController& c) {
         return c.update_plan("bad", PlanTerms{"x", "", "1", {}, {}, at});
       },
       false,
       {"update bad 1 -/-"},
       {"root.tariff.update_failed"}},
      {"scheduled change edited",
       [at](TariffListController& c) {
         return c.update_revision(PlanRevisionChange{"3", "r2", "1590.00", {}, {}, at});
       },
       true,
       {"revision 3:r2 1590.00", "get 3"},
       {}},
      {"change deleted",
       [](TariffListController& c) { return c.delete_revision("3", "r2"); },
       true,
       {"drop 3:r2", "get 3"},
       {}},
      {"change deletion refused",
       [](TariffListController& c) { return c.delete_revision("bad", "r1"); },
       false,
       {"drop bad:r1"},
       {"root.tariff.delete_failed"}},
  };
  for (const auto& c : cases) {
    // Both logs are emptied for each case, otherwise the calls and fallbacks of earlier cases
    // would fail the exact comparisons below.
    recorder.calls.clear();
    recorder.fallbacks.clear();
    EXPECT_EQ(test::run_task(c.run(controller)), c.ok) << c.name;
    EXPECT_EQ(recorder.calls, c.calls) << c.name;
    EXPECT_EQ(recorder.fallbacks, c.fallbacks) << c.name;
    // Checked after refused requests as well, so a failure must not leave a row or the list marked
    // as busy.
    EXPECT_FALSE(controller.any_busy()) << c.name;
  }
  EXPECT_EQ(controller.find("3")->price, "1490.00") << "the changed row is read again in place";
}

// Two outcomes are told apart: a batch that ran with errors clears the selection and asks for a
// grid reset, although it answers false, while a batch refused as a whole leaves the selection
// alone.
TEST_F(TariffList, ABatchWithErrorsTellsTheCountDoneAndEveryErrorAndAnswersFalse) {
  controller.set_selected("3", true);
  controller.set_selected("4", true);
  EXPECT_FALSE(test::run_task(controller.activate_batch({"3", "4"})));
  // Two ids give 1 done and two errors. The expected text is put together by `batch_outcome_text`
  // itself, so this checks what is passed to the warning, not its wording.
  EXPECT_EQ(recorder.warnings, (std::vector<std::string>{batch_outcome_text(
                                   tr("catalog_batch_done"), {1, {"plan 3 is archived", "second"}})}));
  EXPECT_EQ(controller.selected_count(), 0u);
  EXPECT_TRUE(controller.take_grid_reset_request());
  EXPECT_FALSE(controller.any_busy());

  // Plan 4 has to be selected again, because the batch above emptied the selection.
  controller.set_selected("4", true);
  EXPECT_FALSE(test::run_task(controller.remove_batch({"4"})));
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::string>{"4"}))
      << "a refused batch keeps the selection";
  EXPECT_EQ(recorder.fallbacks, (std::vector<std::string>{"root.tariff.delete_batch_failed"}));
}

// Relies on the scripted policy: plan 1 is the default, plan 2 is the beta plan and is not on
// sale, plan 3 has no role.
TEST_F(TariffList, RolesAndDisplayNames) {
  EXPECT_TRUE(controller.is_default_plan("1"));
  EXPECT_TRUE(controller.is_beta_plan("2"));
  EXPECT_FALSE(controller.can_deactivate_plan("2"));
  EXPECT_TRUE(controller.can_deactivate_plan("3"));
  // Plans 1, 2 and 3: the beta plan counts as active although it is not on sale, and plan 4 is
  // inactive.
  EXPECT_EQ(controller.active_plans().size(), 3u);
  EXPECT_NE(controller.plan_display_name(*controller.find("2")), "Plan 2") << "not on sale: granted only";
  EXPECT_EQ(controller.plan_display_name(*controller.find("3")), "Plan 3");
}

// Plan 2 starts as the beta plan and off sale. Since one plan does not hold both roles, the saved
// policy has beta off with neither a plan nor days ("- -"), and only after that is the plan put on
// sale.
TEST_F(TariffList, MakingTheBetaPlanTheDefaultSwitchesBetaOffAndPutsItOnSale) {
  EXPECT_TRUE(test::run_task(controller.set_default_plan("2")));
  EXPECT_EQ(recorder.calls[0], "save default 2 beta off - -");
  EXPECT_EQ(recorder.calls[1], "sale 2 on");
  EXPECT_TRUE(controller.find("2")->purchasable);
}

// The policy is saved, but putting the old beta plan back on sale fails:
// the failure is told and answers false; nothing is read again, and what
// went through before it stays as answered.
TEST_F(TariffList, APartlySavedPolicyIsToldAndNotReadAgain) {
  // Stands for what the server holds. These two variables are captured by reference in the
  // operations below, so they are declared before the controller that calls them.
  BillingPolicy held{"1", true, std::string("2"), 14};
  // The map is ordered by id, so the rows come out as 1 to 4 on each read.
  std::map<std::string, bool> on_sale{{"1", true}, {"2", false}, {"3", true}, {"4", true}};
  // Starts from the common script and replaces four operations with ones that remember what was
  // saved; the others still log to the same recorder.
  TariffOperations ops = scripted(recorder);
  ops.get_policy = [&] { return give(held); };
  ops.save_policy = [&](BillingPolicy p) {
    held = p;
    return give(p);
  };
  ops.list = [&](std::int64_t, std::int64_t page, std::optional<std::string>) {
    recorder.calls.push_back("list");
    PaginatedBillingPlans out;
    out.page = page;
    out.total = 4;
    for (const auto& [id, sale] : on_sale) out.items.push_back(plan(id, id != "4", sale));
    return give(out);
  };
  ops.set_purchasable = [&](std::string id, bool on) {
    // The flag changes before the refusal. After the failed request this map says that plan 2 is
    // on sale while the loaded row still says it is not, so a list read again would show up in the
    // last check of the test.
    on_sale[id] = on;
    return id == "2" ? refuse<std::string>() : give(std::string("ok"));
  };
  TariffListController c{appearance, ops, recorder.bind()};
  test::run_task(c.fetch_page_for_scroll(true));
  test::run_task(c.load_policy());
  ASSERT_FALSE(c.find("2")->purchasable);
  // The baseline is taken after the first load, which logs a "list" of its own.
  const auto lists_before = std::count(recorder.calls.begin(), recorder.calls.end(), "list");

  // Moves beta from plan 2 to plan 3. The policy is stored and plan 3 goes off sale, then putting
  // plan 2 on sale is refused, which makes the whole answer false.
  EXPECT_FALSE(test::run_task(c.save_policy(BillingPolicy{"1", true, std::string("3"), 7}, true)));
  EXPECT_EQ(recorder.fallbacks, (std::vector<std::string>{"root.tariff.update_failed"}));
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "list"), lists_before)
      << "the policy or the plans were read again";
  // The saved part holds: the controller already works with the new policy although the call as a
  // whole failed.
  EXPECT_TRUE(c.is_beta_plan("3"));
  EXPECT_FALSE(c.find("3")->purchasable);
  EXPECT_FALSE(c.find("2")->purchasable);
}

// Saves the card of one plan and compares the requests up to the point where the policy is read
// again. In `PlanCard` the first three flags are active, default and beta, and the last value is
// the beta days. The cases show that the policy goes out first and the sale switches follow.
TEST_F(TariffList, PlanCards) {
  struct Case {
    const char* name;
    std::string id;
    PlanCard card;
    std::vector<std::string> calls;  // before the policy is read again
  };
  // In the first case plan 1 is the default and its card ticks beta with 7 days: the default moves
  // to plan 2, plan 1 becomes the beta plan and goes off sale, and plan 2 goes on sale. In the
  // last three cases the policy keeps its values and is still sent, together with "sale 2 off" for
  // the beta plan.
  const std::vector<Case> cases{
      {"beta ticked on the default moves the default",
       "1",
       PlanCard{true, false, true, true, 7},
       {"save default 2 beta on 1 7", "sale 1 off", "sale 2 on"}},
      {"beta unticked on the beta plan",
       "2",
       PlanCard{true, false, false, false, {}},
       {"save default 1 beta off - -", "sale 2 on"}},
      {"default unticked on the default keeps it",
       "1",
       PlanCard{true, false, false, false, {}},
       {"save default 1 beta on 2 14", "sale 2 off"}},
      {"deactivating the default is skipped",
       "1",
       PlanCard{false, true, false, false, {}},
       {"save default 1 beta on 2 14", "sale 2 off"}},
      {"an ordinary plan deactivated",
       "3",
       PlanCard{false, false, false, false, {}},
       {"save default 1 beta on 2 14", "sale 2 off"}},
  };
  for (const auto& c : cases) {
    // Puts the policy back to default 1 and beta 2 before each case, since the case before may
    // have moved the roles. The rows are not loaded again.
    test::run_task(controller.load_policy());
    recorder.calls.clear();
    EXPECT_TRUE(test::run_task(controller.save_plan_card(c.id, c.card))) << c.name;
    // Takes the calls before the first "policy". A deactivation is sent later than that, so it is
    // not part of the expected lists and is looked up after the loop.
    std::vector<std::string> before_reload(recorder.calls.begin(),
                                           std::find(recorder.calls.begin(), recorder.calls.end(), "policy"));
    EXPECT_EQ(before_reload, c.calls) << c.name;
  }
  // The log was last emptied at the start of the last case, so these two checks concern plan 3
  // alone: it is deactivated, and reading its row is the final call.
  EXPECT_EQ(recorder.calls.back(), "get 3");
  EXPECT_NE(std::find(recorder.calls.begin(), recorder.calls.end(), "deactivate 3"), recorder.calls.end());
}

// Only a plan among the loaded rows is switched: one off the rows keeps
// its state, the policy saved.
TEST(TariffCard, APlanOffTheRowsIsNotSwitched) {
  Recorder recorder;
  AppearanceNotifier appearance;
  TariffListController c{appearance, scripted(recorder), recorder.bind()};
  test::run_task(c.load_policy());
  ASSERT_EQ(c.find("3"), nullptr);
  EXPECT_TRUE(test::run_task(c.save_plan_card("3", PlanCard{false, false, false, false, {}})));
  EXPECT_EQ(std::find(recorder.calls.begin(), recorder.calls.end(), "deactivate 3"), recorder.calls.end());
}

TEST_F(TariffList, ChangesAreReadOnceAndKeptPerPlan) {
  auto toggle = [&](const char* id) { test::run_task(controller.toggle_revisions(id)); };
  // Three answers: -1 when nothing is kept for the plan, 0 when an empty list is kept, otherwise
  // the number of changes. The first two must stay apart, because an empty list counts as read and
  // is not asked for again.
  auto kept = [&](const char* id) {
    const auto* list = controller.cached_revisions(id);
    return list ? static_cast<int>(list->size()) : -1;
  };
  toggle("2");
  EXPECT_FALSE(controller.is_expanded("2")) << "a plan without changes does not unfold";
  toggle("1");
  EXPECT_TRUE(controller.is_expanded("1"));
  EXPECT_EQ(kept("1"), 2);
  toggle("1");
  EXPECT_FALSE(controller.is_expanded("1"));
  toggle("1");
  EXPECT_TRUE(controller.is_expanded("1")) << "unfolded again from what was kept";
  // Three clicks on plan 1 and one on plan 2 made a single request.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"revisions 1"}));

  // A failed read unfolds nothing and reports nothing; a second click while
  // it runs is ignored, and the failure is not asked again.
  app::run_detached(controller, controller.toggle_revisions("3"));
  EXPECT_TRUE(controller.revisions_loading("3"));
  toggle("3");
  // Keeps the main loop turning until the pause is over and the failure has been handled; nothing
  // below holds before that.
  ASSERT_TRUE(test::run_until([&] { return !controller.revisions_loading("3"); }));
  EXPECT_TRUE(controller.is_expanded("3"));
  // The failure is kept as an empty list, so folding and unfolding plan 3 below sends no second
  // request.
  EXPECT_EQ(kept("3"), 0);
  toggle("3");
  toggle("3");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"revisions 1", "revisions 3"}));
  EXPECT_TRUE(recorder.fallbacks.empty());

  // A row sync drops only what unfolded plans keep, then reads it again.
  toggle("3");
  controller.drop_expanded_revisions();
  EXPECT_EQ(kept("1"), -1);
  EXPECT_EQ(kept("3"), 0) << "a folded plan keeps its changes";
  // Plan 1 is still unfolded although its changes were dropped, so it is read again; plan 3 is
  // folded and is not asked for.
  test::run_task(controller.reload_expanded());
  EXPECT_EQ(kept("1"), 2);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"revisions 1", "revisions 3", "revisions 1"}));
}

// The order of the rules: an inactive plan is "inactive" whatever its other flags say. A
// superseded plan shows "inactive" only while unfolded and stays "active" when folded. A plan
// awaiting its date is "revision_scheduled" either way.
TEST(TariffRows, PlanStatus) {
  struct Case {
    bool active, expanded, superseded, awaiting;
    std::string status;
  };
  const std::vector<Case> cases{
      {false, false, false, false, "inactive"},
      {false, true, false, true, "inactive"},
      {true, true, true, false, "inactive"},
      {true, false, true, false, "active"},
      {true, false, false, true, "revision_scheduled"},
      {true, true, false, true, "revision_scheduled"},
      {true, false, false, false, "active"},
  };
  for (const auto& c : cases) {
    BillingPlan p = plan("1", c.active);
    p.superseded = c.superseded;
    p.awaiting_effective = c.awaiting;
    EXPECT_EQ(tariff_plan_status(p, c.expanded), c.status)
        << c.active << c.expanded << c.superseded << c.awaiting;
  }
}

// A change is judged against its neighbours: of those whose time has come the latest is "active"
// and the earlier ones "inactive", while later ones are "revision_scheduled". In an inactive plan
// all of them are "inactive", future ones included.
TEST(TariffRows, RevisionStatus) {
  const DateTime now = DateTime::in_utc(1'000'000'000);
  // Seconds relative to `now`, turned into microseconds; a negative number lies in the past.
  auto at = [&](std::int64_t seconds) {
    return PlanRevision{.effective_at = DateTime::in_utc(now.micros + seconds * 1'000'000)};
  };
  struct Case {
    const char* name;
    bool active;
    std::vector<PlanRevision> revisions;
    std::vector<std::string> statuses;
  };
  const std::vector<Case> cases{
      {"past, in effect, future",
       true,
       {at(-7200), at(-60), at(3600)},
       {"inactive", "active", "revision_scheduled"}},
      {"the one taking effect now", true, {at(-60), at(0)}, {"inactive", "active"}},
      {"all in the future", true, {at(60), at(120)}, {"revision_scheduled", "revision_scheduled"}},
      {"an inactive plan", false, {at(-60), at(3600)}, {"inactive", "inactive"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> statuses;
    // The whole list goes in with an index, because whether a past change is still in effect
    // depends on the ones after it.
    for (std::size_t i = 0; i < c.revisions.size(); ++i)
      statuses.push_back(tariff_revision_status(plan("1", c.active), c.revisions, i, now));
    EXPECT_EQ(statuses, c.statuses) << c.name;
  }
}

// Which time is shown for a plan: its own, or its creation if it has none, until a first change
// has been read. A first change created 1 second after the plan counts as made with it and gives
// its own time; one created 5 seconds after does not, and the creation is shown.
TEST(TariffRows, EffectiveTime) {
  const DateTime created = DateTime::in_utc(1'000'000'000'000);
  auto later = [&](std::int64_t seconds) { return DateTime::in_utc(created.micros + seconds * 1'000'000); };
  BillingPlan p = plan("1");
  p.created_at = created;
  p.effective_at = later(600);
  BillingPlan bare = plan("2");
  bare.created_at = created;
  const std::vector<PlanRevision> initial{PlanRevision{.effective_at = later(300), .created_at = later(1)}};
  const std::vector<PlanRevision> changes{PlanRevision{.effective_at = later(300), .created_at = later(5)}};
  const std::vector<PlanRevision> none;
  // The cases refer to the plans and lists above instead of copying them, so those have to stay
  // alive until the loop is done. A null list means the changes were not read, an empty one that
  // there are none.
  struct Case {
    const char* name;
    const BillingPlan& plan;
    const std::vector<PlanRevision>* revisions;
    std::optional<DateTime> shown;
  };
  const std::vector<Case> cases{
      {"not read: the plan's own time", p, nullptr, later(600)},
      {"none of its own: its creation", bare, nullptr, created},
      {"read, nothing in them", p, &none, later(600)},
      {"the first change made with the plan", p, &initial, later(300)},
      {"a later first change: the creation", p, &changes, created},
  };
  for (const auto& c : cases) EXPECT_EQ(tariff_plan_effective_at(c.plan, c.revisions), c.shown) << c.name;
}

// Spaces around a price are dropped, but its digits stay as typed: "0990.100" is not turned into a
// number. A period of 0 means no period, while a limit of 0 stays 0, hence "-/0". Twenty nines do
// not fit into 64 bits, and such a field is refused by name.
TEST(TariffTerms, WhatTheDialogsAccept) {
  struct Case {
    TariffTermsText text;
    bool name_required;
    std::string refused_field;  // empty: accepted
    std::string price;
    std::string terms;
  };
  const std::vector<Case> cases{
      {{"Pro", "", " 990.10 ", "30", "5"}, true, "", "990.10", "30/5"},
      {{"Pro", "", "0.1", "0", "0"}, true, "", "0.1", "-/0"},
      {{"", "", "1", "", ""}, true, "name", "", ""},
      {{"", "", "1", "", ""}, false, "", "1", "-/-"},
      {{"Pro", "", "", "", ""}, true, "price", "", ""},
      {{"Pro", "", " abc ", "", ""}, true, "", "abc", "-/-"},  // the server judges the price
      {{"Pro", "", "-5", "", ""}, true, "", "-5", "-/-"},
      {{"Pro", "", "0990.100", "", ""}, true, "", "0990.100", "-/-"},
      {{"Pro", "", "1", "99999999999999999999", ""}, true, "period", "", ""},
      // A limit that cannot be read is not sent as unlimited.
      {{"Pro", "", "1", "", "99999999999999999999"}, true, "max_members", "", ""},
  };
  for (const auto& c : cases) {
    const TariffTermsCheck check = check_tariff_terms(c.text, c.name_required);
    EXPECT_EQ(check.field, c.refused_field) << c.text.price << " " << c.text.max_members;
    // Terms are there exactly when no field is refused. In refused cases the table leaves price
    // and terms empty, and they are not compared.
    EXPECT_EQ(check.terms.has_value(), c.refused_field.empty());
    if (check.terms) {
      EXPECT_EQ(check.terms->price, c.price);
      EXPECT_EQ(terms_text(check.terms->period_days, check.terms->max_members), c.terms);
    }
  }
}

// Three hours later it is 00:30:45 on 1 January 2026, so day, month and year all change with the
// shift.
TEST(TariffTerms, MoscowTimeIsUtcPlusThreeHours) {
  // 21:30:45 UTC on 31 December 2025.
  const DateTime at = DateTime::in_utc(1'767'216'645'000'000);
  // The seconds are cut off, not rounded: 45 seconds would otherwise give 00:31.
  EXPECT_EQ(moscow_text(at), "01.01.2026 00:30");
  EXPECT_EQ(moscow_text(whole_minute(at)), "01.01.2026 00:30");
  EXPECT_EQ(whole_minute(at).micros % 60'000'000, 0);
  // The way back takes the three hours off again: 00:30 in Moscow on 1 January is 21:30:00 UTC on
  // 31 December.
  EXPECT_EQ(from_moscow(MoscowTime{2026, 1, 1, 0, 30}).micros, whole_minute(at).micros);
}

}  // namespace
}  // namespace app
