// The workspace card's operations over a scripted service: members, rename,
// plan change and the payment that follows it, ownership, invitations, the
// administrators' activity switch, plan assignment and billing hold, and
// the texts and checks of the card's dialogs.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>

#include "app/controller/apps/workspace/workspace_card_texts.h"
#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/sleep.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work_origin.h"
#include "app/data/errors/api_exception.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

using app::Task;

// Defaults a patch could lose: rights 8, a locked plan change, the owner's address and plan p-old.
// Tests that rename or switch the row read them back to see that they survived.
app::WorkspaceDetail row(std::string id, std::int64_t acl = 8, bool locked = true) {
  app::WorkspaceDetail d;
  d.workspace.id = std::move(id);
  d.workspace.name = "Site";
  d.workspace.owner_id = "u1";
  d.workspace.is_active = true;
  d.owner_email = "owner@quenlo.test";
  d.caller_acl = acl;
  d.plan_change_locked = locked;
  app::BillingPlan old;
  old.id = "p-old";
  old.name = "Old";
  d.plan = old;
  return d;
}

// The status is kept as written, so tests can mix spellings such as "Issued", "PENDING" and
// "paid".
app::BillingInvoice invoice(std::string id, std::string status) {
  app::BillingInvoice i;
  i.id = std::move(id);
  i.status = std::move(status);
  return i;
}

// What the scripted service was asked, and the failures it is told to give
// (by operation name).
struct Service {
  // Entries read "op:args" in the order recorded. make() empties the list after the first load, so
  // a test can compare the whole vector with what it did itself.
  std::vector<std::string> calls;
  // Presence of the key is what counts: record() asks count(), so an entry set to false still
  // refuses. To let an operation succeed again, remove its entry.
  std::map<std::string, bool> fails;
  app::PlanChangeResult plan_change;
  std::vector<app::BillingInvoice> invoices;
  // While set, the activity switch answers only when this clock moves on.
  test::FakeClock* clock = nullptr;

  // The call is stored before the refusal is thrown, so a refused operation still appears in
  // calls.
  void record(const std::string& op, const std::string& args) {
    calls.push_back(op + ":" + args);
    if (fails.count(op)) throw app::ApiException(409, 1, 9, "refused");
  }
};

// The arguments are taken by value because the coroutine's frame must own them after the lambda
// that made them has returned. record() runs inside the body, so a scripted refusal comes out of
// the awaited task.
template <typename T>
Task<T> answer(Service* s, std::string op, std::string args, T value) {
  s->record(op, args);
  co_return value;
}

// Records first and waits afterwards. A test holding the clock can therefore see the request in
// calls while its answer is still pending, and a scripted refusal does not wait for the clock.
Task<void> done(Service* s, std::string op, std::string args) {
  s->record(op, args);
  if (s->clock) co_await app::sleep_for(*s->clock, std::chrono::seconds(1));
}

// The billing hold's card, answered once the clock (when set) moves on.
Task<app::AdminBillingCard> card_answer(Service* s, std::string op, std::string id, std::string comment) {
  // Waits before recording, the reverse of done(). A scripted refusal arises after the clock has
  // moved, which gives a test time to close the dialog first.
  if (s->clock) co_await app::sleep_for(*s->clock, std::chrono::seconds(1));
  s->record(op, id + "|" + comment);
  app::AdminBillingCard card;
  // id and comment are moved out here, which is possible because record() has already built its
  // text from them.
  card.workspace_id = std::move(id);
  card.block_reason = std::move(comment);
  co_return card;
}

// Awaits `run` as a dialog does, keeping its failure to itself.
Task<void> caught(Task<app::AdminBillingCard> run, bool* failed) {
  // Whatever is thrown stops here and leaves the flag as its trace. If the task is destroyed while
  // it waits, the handler does not run and the flag keeps its value.
  try {
    co_await std::move(run);
  } catch (...) {
    *failed = true;
  }
}

// The result is written when run completes, so the bool must live at least as long as the spawned
// task may run.
Task<void> finish(Task<bool> run, bool* answer) {
  *answer = co_await std::move(run);
}

// Members are destroyed in reverse order, so the controller goes before the service, the notifier
// and the vectors that its callbacks point into. Keep controller declared last.
struct CardOperationsTest : ::testing::Test {
  Service service;
  app::AppearanceNotifier appearance;
  std::vector<std::string> errors;
  std::vector<std::string> infos;
  // The change each error was told under ("-": none).
  std::vector<std::string> told_changes;
  std::unique_ptr<app::WorkspaceListController> controller;

  // Brings the controller to a common start: two listed rows, w1 and w2, and an empty call log.
  // admin chooses between the user's list and the administrators' one.
  void make(bool admin = false) {
    Service* s = &service;
    app::WorkspaceListEnvironment env;
    // The flag and the search are ignored and the same two rows come back for whatever page is
    // asked, so a reload would undo local patches. Tests that check a patched row depend on no
    // reload happening in between.
    env.list_page = [s](bool, std::int64_t page, std::optional<std::string>) {
      app::PaginatedWorkspaceDetails out;
      out.items = {row("w1"), row("w2")};
      out.total = 2;
      return answer(s, "list", std::to_string(page), out);
    };
    env.add_member = [s](std::int64_t acl, std::string email, std::string id) {
      return done(s, "add", id + "|" + email + "|" + std::to_string(acl));
    };
    env.update_member_acl = [s](std::string member, std::int64_t acl, std::string id) {
      return done(s, "acl", id + "|" + member + "|" + std::to_string(acl));
    };
    env.remove_member = [s](std::string member, std::string id) {
      return done(s, "remove", id + "|" + member);
    };
    env.list_members = [s](std::string id, std::optional<std::string> search) {
      return answer(s, "members", id + "|" + search.value_or("<none>"),
                    std::vector<app::WorkspaceMember>{{}});
    };
    env.update_workspace = [s](std::string description, std::string name, std::string id) {
      return done(s, "update", id + "|" + name + "|" + description);
    };
    // The accepted flag is logged as a trailing "+" or "-", so an expected call also checks that
    // the consent was passed on.
    env.transfer_ownership = [s](std::string email, bool accepted, std::string id) {
      return done(s, "transfer", id + "|" + email + (accepted ? "+" : "-"));
    };
    // s->invoices is copied when the listing is asked for, not when the environment is built, so a
    // test may fill it after make().
    env.list_invoices = [s](std::string id) { return answer(s, "invoices", id, s->invoices); };
    env.pay_invoice = [s](std::string id) { return done(s, "pay", id); };
    env.change_plan = [s](std::string plan, bool accepted, std::string id) {
      return answer(s, "change", id + "|" + plan + (accepted ? "+" : "-"), s->plan_change);
    };
    // Whatever id is asked for, the plan is named "New" while the listed one is "Old". A row
    // showing "New" therefore got its plan from this call.
    env.get_plan = [s](std::string plan) {
      app::BillingPlan p;
      p.id = plan;
      p.name = "New";
      return answer(s, "plan", plan, p);
    };
    env.list_invites = [s](std::string id, std::optional<std::string> search) {
      return answer(s, "invites", id + "|" + search.value_or("<none>"), std::vector<app::WorkspaceInvite>{});
    };
    // Absent limits are logged as "-", so rights 0 without expiry or uses gives "invite:w1|0|-|-",
    // distinct from a limit of zero uses.
    env.create_invite = [s](std::int64_t acl, std::optional<std::string> expires, std::optional<int> uses,
                            std::string id) {
      return done(s, "invite",
                  id + "|" + std::to_string(acl) + "|" + expires.value_or("-") + "|" +
                      (uses ? std::to_string(*uses) : "-"));
    };
    // One callback is logged under two names, so a test can refuse "activate" while "deactivate"
    // still succeeds.
    env.set_active = [s](bool active, std::string reason, std::string id) {
      return done(s, active ? "activate" : "deactivate", id + "|" + reason);
    };
    env.admin_set_plan = [s](std::string plan, std::string mode, std::string id) {
      return done(s, "admin_plan", id + "|" + plan + "|" + mode);
    };
    env.hold_billing = [s](std::string comment, std::string id) {
      return card_answer(s, "hold", std::move(id), std::move(comment));
    };
    env.refund_billing = [s](std::string id) { return card_answer(s, "refund", std::move(id), ""); };
    env.release_billing = [s](std::string id) { return card_answer(s, "release", std::move(id), ""); };
    // Absent ids are logged as 0: a lookup by workspace 42 alone reads "lookup:0|42". The log
    // cannot tell an absent id from a given 0.
    env.lookup_billing = [s](std::optional<std::int64_t> user, std::optional<std::int64_t> ws) {
      return answer(s, "lookup", std::to_string(user.value_or(0)) + "|" + std::to_string(ws.value_or(0)),
                    std::vector<app::AdminBillingCard>(2));
    };
    // Logged, and refused through fails, under "block" rather than the callback's own name.
    // un_delete is likewise "unblock" and hard_delete is "delete".
    env.set_delete = [s](bool accepted, std::string id) {
      return done(s, "block", id + (accepted ? "+" : "-"));
    };
    env.un_delete = [s](std::string reason, std::string id) { return done(s, "unblock", id + "|" + reason); };
    env.hard_delete = [s](std::string id) { return done(s, "delete", id); };
    env.preview_refund = [s](app::RefundStatementAction action, std::optional<std::string> email,
                             std::optional<std::string> plan, std::string id) {
      app::RefundStatementPreview preview;
      preview.required = true;
      preview.text = "statement";
      return answer(s, "preview",
                    id + "|" + std::string(app::refund_statement_action_wire_text(action)) + "|" +
                        email.value_or("-") + "|" + plan.value_or("-"),
                    preview);
    };
    // The change's name has to be read during the call, because it belongs to the work running at
    // that moment. Read later from the test body, it would no longer describe the error.
    env.show_error = [this](std::exception_ptr, std::string key) {
      errors.push_back(key);
      const char* change = app::WorkOrigin::current_change();
      told_changes.push_back(change ? change : "-");
    };
    // Shares the errors list with show_error but adds nothing to told_changes, so the two lists
    // match by position only while no plain key is shown.
    env.show_error_key = [this](std::string key) { errors.push_back(key); };
    env.show_info_key = [this](std::string key) { infos.push_back(key); };
    controller = std::make_unique<app::WorkspaceListController>(appearance, std::move(env), admin);
    controller->on_init();
    test::run_task(controller->load_workspaces());
    // Drops the first list read, so that expected call lists begin with the test's own operation.
    service.calls.clear();
  }
  // Dereferences without a check, so the id must be listed. Where a row is expected to be gone,
  // call find_detail and compare with null instead.
  const app::WorkspaceDetail& listed(const std::string& id) { return *controller->find_detail(id); }
};

TEST_F(CardOperationsTest, MemberOperationsTellTheirOutcomeOnce) {
  make();
  struct Case {
    // Has to equal the name the scripted service records, because the loop uses it as the key into
    // fails.
    const char* op;
    std::function<Task<bool>()> run;
    const char* info;
    const char* fallback;
    bool reloads;  // the list's owner or member count changed: read again
  };
  auto* c = controller.get();
  const std::vector<Case> cases = {
      {"add", [c] { return c->add_member_to_workspace("w1", "a@b.c", 6); }, "workspace_member_added",
       "root.add_workspace_member.failed", true},
      {"acl", [c] { return c->update_member_acl_for_workspace("w1", "u9", 2); },
       "workspace_member_acl_updated", "root.update_member_acl.failed", false},
      {"remove", [c] { return c->remove_member_from_workspace("w1", "u9"); }, "workspace_member_removed",
       "root.remove_workspace_member.failed", true},
  };
  for (const auto& k : cases) {
    infos.clear();
    errors.clear();
    // Without this the previous case's refusal would stay scripted. Clearing infos and errors as
    // well lets each round compare whole vectors.
    service.fails.clear();
    EXPECT_TRUE(test::run_task(k.run())) << k.op;
    EXPECT_EQ(infos, std::vector<std::string>{k.info}) << k.op;
    // Taking the request also resets it. For "add" it is true here, and after the refused run
    // below it must read false, so a leftover request would show up there.
    EXPECT_EQ(controller->take_reload_requested(), k.reloads) << k.op;
    service.fails[k.op] = true;
    EXPECT_FALSE(test::run_task(k.run())) << k.op;
    EXPECT_FALSE(controller->take_reload_requested()) << k.op << ": refused, nothing to read again";
    EXPECT_EQ(errors, std::vector<std::string>{k.fallback}) << k.op;
    EXPECT_FALSE(controller->has_busy()) << "member operations mark nothing busy";
  }
  // calls is not cleared between the cases, so its front is still the first run of "add".
  EXPECT_EQ(service.calls.front(), "add:w1|a@b.c|6");
}

TEST_F(CardOperationsTest, ChangesAnsweredWithTheCardOpenWaitForItsClosingRead) {
  make();
  auto* c = controller.get();
  const std::vector<std::pair<const char*, std::function<Task<bool>()>>> changes = {
      {"add", [c] { return c->add_member_to_workspace("w1", "a@b.c", 6); }},
      {"remove", [c] { return c->remove_member_from_workspace("w1", "u9"); }},
      {"transfer", [c] { return c->transfer_ownership_for_workspace("w1", "new@quenlo.test", true); }},
      {"pay", [c] { return c->pay_workspace_invoice("inv1"); }},
  };
  for (const auto& [op, run] : changes) {
    // Held in an optional so the card can be closed in the middle of a round. The same change then
    // runs once with the card open and once after reset(), and the answers must differ only in the
    // reload request.
    std::optional<app::WorkspaceListController::OpenCard> card(controller->card_opened());
    EXPECT_TRUE(test::run_task(run())) << op;
    EXPECT_FALSE(controller->take_reload_requested()) << op << ": the card's closing reads the list";
    card.reset();
    EXPECT_TRUE(test::run_task(run())) << op;
    EXPECT_TRUE(controller->take_reload_requested()) << op << ": answered after the card closed";
  }
  EXPECT_FALSE(controller->has_busy());
}

// A card whose task never ends (its screen went while it was open, the
// controller stayed): it counts closed once its task is gone, so changes
// answered from then on read the list again.
app::Task<void> card_open_for_an_hour(app::WorkspaceListController& c, test::FakeClock& clock) {
  // The guard lives in the coroutine's frame. Destroying the unfinished task destroys the guard
  // too, so the card is closed without the hour passing.
  const app::WorkspaceListController::OpenCard open = c.card_opened();
  co_await app::sleep_for(clock, std::chrono::hours(1));
}

TEST_F(CardOperationsTest, ACardWhoseTaskIsCutShortCountsClosed) {
  make();
  // This clock is not advanced, so the card's task cannot end by itself; only the end of its scope
  // can close the card.
  test::FakeClock clock;
  {
    // Leaving this block destroys the scope and cuts the task short while the controller lives on.
    // The same payment is made on both sides of that point.
    app::UiScope screen;
    screen.spawn(card_open_for_an_hour(*controller, clock));
    EXPECT_TRUE(test::run_task(controller->pay_workspace_invoice("inv1")));
    EXPECT_FALSE(controller->take_reload_requested()) << "the card's closing reads the list";
  }
  EXPECT_TRUE(test::run_task(controller->pay_workspace_invoice("inv1")));
  EXPECT_TRUE(controller->take_reload_requested()) << "the card gone with its screen still counts open";
}

TEST_F(CardOperationsTest, ListingsSendNoEmptySearchAndAnswerEmptyOnFailure) {
  make();
  EXPECT_EQ(test::run_task(controller->fetch_workspace_members("w1", "")).size(), 1u);
  test::run_task(controller->fetch_workspace_invites("w1", "ab"));
  EXPECT_EQ(service.calls, (std::vector<std::string>{"members:w1|<none>", "invites:w1|ab"}));
  service.fails["members"] = true;
  // A failed listing is turned into an empty result plus an error key, so the caller gets no
  // exception to handle.
  EXPECT_TRUE(test::run_task(controller->fetch_workspace_members("w1", "x")).empty());
  EXPECT_EQ(errors, std::vector<std::string>{"root.list_members.failed"});
}

TEST_F(CardOperationsTest, RenameTrimsPatchesTheRowAndKeepsItsRightsAndLock) {
  make();
  // The description comes before the name in this call, so it is the name that is blank here.
  // After trimming nothing is left, and the refusal comes before a request is sent.
  EXPECT_FALSE(test::run_task(controller->edit_workspace("d", "   ", listed("w1").workspace)));
  EXPECT_EQ(errors, std::vector<std::string>{"workspace_name_required"});
  EXPECT_TRUE(service.calls.empty());

  ASSERT_TRUE(test::run_task(controller->edit_workspace(" About ", " Bridge ", listed("w1").workspace)));
  EXPECT_EQ(service.calls, std::vector<std::string>{"update:w1|Bridge|About"});
  const auto& w1 = listed("w1");
  EXPECT_EQ(w1.workspace.name, "Bridge");
  EXPECT_EQ(w1.workspace.description, "About");
  // row() sets no update time and the scripted update returns no data, so the value must come from
  // the controller's own patch.
  EXPECT_TRUE(w1.workspace.updated_at.has_value());
  // The update's answer carries none of these three values. They survive only if the patch keeps
  // what the row already had around the new name and description.
  EXPECT_EQ(w1.caller_acl, 8);
  EXPECT_TRUE(w1.plan_change_locked);
  EXPECT_EQ(w1.owner_email, "owner@quenlo.test");
  EXPECT_TRUE(controller->take_rows_changed());
  EXPECT_EQ(infos, std::vector<std::string>{"workspace_updated"});

  // A refused rename must leave the earlier name in place, so the row may not keep "Other" from an
  // attempt that failed.
  service.fails["update"] = true;
  EXPECT_FALSE(test::run_task(controller->edit_workspace("", "Other", listed("w1").workspace)));
  EXPECT_EQ(listed("w1").workspace.name, "Bridge");
  EXPECT_EQ(errors.back(), "root.update_workspace.failed");
  EXPECT_FALSE(controller->has_busy());
}

TEST_F(CardOperationsTest, APlanChangeWithAnInvoiceLeavesTheRowUntilTheInvoiceIsPaid) {
  make();
  // An invoice still awaiting payment holds the change back. The capital letter in "Issued" also
  // checks that the status is matched regardless of case.
  service.plan_change.invoice = invoice("inv1", "Issued");
  auto result = test::run_task(controller->change_workspace_plan(listed("w1").workspace, "p-new", true));
  ASSERT_TRUE(result);
  // The whole log is compared: a "plan:p-new" entry would mean the new plan was fetched, and
  // perhaps shown, before it was paid for.
  EXPECT_EQ(service.calls, std::vector<std::string>{"change:w1|p-new+"});
  EXPECT_TRUE(infos.empty()) << "no plan notice before the payment";
  EXPECT_EQ(listed("w1").plan->id, "p-old");

  EXPECT_TRUE(test::run_task(controller->pay_workspace_invoice(result->invoice->id)));
  EXPECT_EQ(service.calls.back(), "pay:inv1");
  EXPECT_EQ(infos, std::vector<std::string>{"invoice_pay_success"});
  EXPECT_TRUE(controller->take_reload_requested()) << "the list is read again with the plan paid for";
  service.fails["pay"] = true;
  EXPECT_FALSE(test::run_task(controller->pay_workspace_invoice("inv1")));
  EXPECT_EQ(errors, std::vector<std::string>{"billing.pay_invoice.failed"});
  EXPECT_FALSE(controller->take_reload_requested());
}

TEST_F(CardOperationsTest, APlanChangeWithoutInvoicePatchesPlanAndSubscriptionOnly) {
  make();
  app::BillingSubscription sub;
  sub.status = "active";
  service.plan_change.subscription = sub;
  // The result does carry an invoice, but a paid one. What holds the row back is an invoice
  // awaiting payment, not the mere presence of one.
  service.plan_change.invoice = invoice("inv0", "paid");
  ASSERT_TRUE(test::run_task(controller->change_workspace_plan(listed("w1").workspace, "p-new", false)));
  const auto& w1 = listed("w1");
  EXPECT_EQ(w1.plan->name, "New");
  EXPECT_EQ(w1.subscription, sub);
  EXPECT_EQ(w1.caller_acl, 8) << "rights kept";
  EXPECT_TRUE(w1.plan_change_locked) << "lock kept";
  EXPECT_EQ(infos, std::vector<std::string>{"workspace_plan_assigned"});

  // The open invoice of the listing is the first one awaiting payment.
  service.invoices = {invoice("a", "paid"), invoice("", "unpaid"), invoice("b", "PENDING"),
                      invoice("c", "issued")};
  // Of the four, "a" is paid and the second has no id to pay by, although it is unpaid. "b" is the
  // first usable one, and "c" comes after it.
  auto open = test::run_task(controller->latest_open_invoice("w1"));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id, "b");

  service.fails["change"] = true;
  EXPECT_FALSE(test::run_task(controller->change_workspace_plan(listed("w1").workspace, "p-x", false)));
  EXPECT_EQ(errors, std::vector<std::string>{"root.set_workspace_plan.failed"});
  EXPECT_FALSE(controller->has_busy());
}

TEST_F(CardOperationsTest, OwnershipAndInvitationsReachTheServerAsGiven) {
  make();
  EXPECT_TRUE(test::run_task(controller->transfer_ownership_for_workspace("w1", "new@quenlo.test", true)));
  EXPECT_TRUE(controller->take_reload_requested()) << "the list is read again with its new owner";
  EXPECT_TRUE(test::run_task(controller->create_workspace_invite(10, "2026-03-07T00:00:00.000", 5, "w1")));
  // Absent expiry and uses must stay absent on their way to the service instead of turning into an
  // empty text or zero.
  EXPECT_TRUE(test::run_task(controller->create_workspace_invite(0, std::nullopt, std::nullopt, "w1")));
  EXPECT_EQ(service.calls,
            (std::vector<std::string>{"transfer:w1|new@quenlo.test+",
                                      "invite:w1|10|2026-03-07T00:00:00.000|5", "invite:w1|0|-|-"}));
  EXPECT_EQ(infos, (std::vector<std::string>{"workspace_transfer_owner_success", "workspace_invite_created",
                                             "workspace_invite_created"}));
}

TEST_F(CardOperationsTest, TheActivitySwitchPatchesTheRowAndRefusesASecondRequest) {
  make(true);
  test::FakeClock clock;
  // From here done() records a request and then holds its answer, which keeps the first switch in
  // flight while the second is tried.
  service.clock = &clock;
  app::UiScope scope;
  bool first = false;
  scope.spawn(finish(controller->deactivate_billing_workspace(listed("w1").workspace, "debt"), &first));
  ASSERT_TRUE(test::run_until([&] { return controller->is_busy("w1"); }));
  // The clock stands still here, so this can finish only because the second request is turned down
  // at once. If it reached the service, it would wait for the held answer.
  EXPECT_FALSE(test::run_task(controller->deactivate_billing_workspace(listed("w1").workspace, "debt")));
  EXPECT_EQ(service.calls, std::vector<std::string>{"deactivate:w1|debt"}) << "the second sends nothing";
  EXPECT_TRUE(infos.empty() && errors.empty()) << "and shows nothing";
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(test::run_until([&] { return !controller->is_busy("w1"); }));
  EXPECT_TRUE(first);
  // Without this the activations below would wait for a clock that nobody moves any more.
  service.clock = nullptr;
  const auto& w1 = listed("w1");
  EXPECT_FALSE(w1.workspace.is_active);
  EXPECT_EQ(w1.caller_acl, 8);
  EXPECT_TRUE(w1.plan_change_locked);
  EXPECT_EQ(infos.back(), "workspace_billing_blocked");

  // A workspace no longer listed is still switched, and no row changes.
  infos.clear();
  app::Workspace gone;
  gone.id = "w9";
  EXPECT_TRUE(test::run_task(controller->activate_billing_workspace(gone, "paid")));
  EXPECT_EQ(service.calls.back(), "activate:w9|paid");
  EXPECT_EQ(infos, std::vector<std::string>{"workspace_billing_activated"});

  service.fails["activate"] = true;
  // w1 is still inactive from the first half, so the refused activation must leave it that way.
  EXPECT_FALSE(test::run_task(controller->activate_billing_workspace(listed("w1").workspace, "x")));
  EXPECT_FALSE(listed("w1").workspace.is_active);
  EXPECT_EQ(errors, std::vector<std::string>{"root.billing_activate_workspace.failed"});
}

TEST_F(CardOperationsTest, AdministratorsAssignPlansAndHoldBillingThroughTheController) {
  make(true);
  ASSERT_TRUE(
      test::run_task(controller->admin_set_workspace_plan(listed("w2").workspace, "p-new", "partial")));
  // The assignment itself returns nothing, so the controller fetches the plan by its id in a
  // second call and patches the row with it.
  EXPECT_EQ(service.calls, (std::vector<std::string>{"admin_plan:w2|p-new|partial", "plan:p-new"}));
  EXPECT_EQ(listed("w2").plan->name, "New");
  EXPECT_EQ(infos, std::vector<std::string>{"workspace_plan_assigned"});

  auto card = test::run_task(controller->hold_admin_billing("w2", "audit"));
  EXPECT_EQ(card.block_reason, "audit");
  EXPECT_EQ(test::run_task(controller->lookup_admin_billing(std::nullopt, 42)).size(), 2u);
  EXPECT_EQ(service.calls.back(), "lookup:0|42");
  // A failing hold reaches its caller; the list shows nothing of its own.
  service.fails["hold"] = true;
  errors.clear();
  // Unlike the member operations, which answer false and show an error, a hold passes the
  // exception on, so whoever awaits it has to handle it.
  EXPECT_THROW(test::run_task(controller->hold_admin_billing("w2", "")), app::ApiException);
  EXPECT_TRUE(errors.empty());
}

// A hold, refund or release refused while its dialog shows: the dialog
// shows the refusal, nothing else tells it. Refused after the dialog
// closed: told once, under the change's own name.
TEST_F(CardOperationsTest, AHoldRefusedAfterItsDialogClosedIsToldOnceUnderItsName) {
  make(true);
  test::FakeClock clock;
  service.clock = &clock;
  struct Case {
    const char* op;
    const char* change;
    std::function<Task<app::AdminBillingCard>()> run;
  };
  auto* c = controller.get();
  const std::vector<Case> cases = {
      {"hold", "change_billing_hold", [c] { return c->hold_admin_billing("w2", "audit"); }},
      {"refund", "change_billing_refund", [c] { return c->refund_admin_billing("w2"); }},
      {"release", "change_billing_release", [c] { return c->release_admin_billing("w2"); }},
  };
  for (const Case& k : cases) {
    // Earlier refusals remain in the map, which does no harm because each case runs an operation
    // of its own.
    service.fails[k.op] = true;
    errors.clear();
    told_changes.clear();
    bool failed = false;
    {
      app::UiScope dialog;
      // In this first half the dialog stays open until the answer: caught() receives the exception
      // and sets failed, and nothing may be shown elsewhere.
      dialog.spawn(caught(k.run(), &failed));
      clock.advance(std::chrono::seconds(1));
      EXPECT_TRUE(test::run_until([&] { return failed; })) << k.op << ": the open dialog was not answered";
    }
    EXPECT_TRUE(errors.empty()) << k.op << ": told besides the open dialog";
    // Reset so that the second half can show that the closed dialog's handler did not run.
    failed = false;
    {
      app::UiScope dialog;
      dialog.spawn(caught(k.run(), &failed));
    }  // closed before the answer
    clock.advance(std::chrono::seconds(1));
    // The wait's result is not checked here. If no error comes, the comparison of errors below
    // reports it.
    test::run_until([&] { return !errors.empty(); });
    EXPECT_FALSE(failed);
    EXPECT_EQ(errors, std::vector<std::string>{"root.admin_billing.failed"}) << k.op;
    EXPECT_EQ(told_changes, std::vector<std::string>{k.change}) << k.op;
  }
  service.clock = nullptr;
}

TEST_F(CardOperationsTest, BlockRestoreAndDeleteAfterTheRefundPreview) {
  make(true);
  // The arguments are action, email, workspace and plan. Both optional ones are absent, which is
  // why the log ends in "-|-".
  auto preview = test::run_task(controller->preview_refund_statement(
      app::RefundStatementAction::workspace_delete, std::nullopt, "w1", std::nullopt));
  ASSERT_TRUE(preview && preview->required);
  ASSERT_TRUE(test::run_task(controller->block_workspace(listed("w1").workspace, true)));
  EXPECT_TRUE(listed("w1").workspace.is_delete) << "administrators still see it";
  ASSERT_TRUE(test::run_task(controller->unblock_workspace(listed("w1").workspace, "paid")));
  EXPECT_FALSE(listed("w1").workspace.is_delete);
  ASSERT_TRUE(test::run_task(controller->hard_delete_workspace(listed("w2").workspace)));
  EXPECT_EQ(controller->find_detail("w2"), nullptr);
  // The listing gave a total of 2 and no list call is logged below, so the controller itself
  // lowered the count when it removed w2.
  EXPECT_EQ(controller->total(), 1);
  EXPECT_EQ(service.calls, (std::vector<std::string>{"preview:w1|workspace_delete|-|-", "block:w1+",
                                                     "unblock:w1|paid", "delete:w2"}));
  EXPECT_EQ(infos,
            (std::vector<std::string>{"workspace_blocked", "workspace_unblocked", "workspace_deleted"}));

  // A failed preview stops the action before anything is sent.
  service.fails["preview"] = true;
  EXPECT_FALSE(test::run_task(controller->preview_refund_statement(app::RefundStatementAction::plan_change,
                                                                   std::nullopt, "w1", std::string("p2"))));
  EXPECT_EQ(errors, std::vector<std::string>{"root.refund_statement_preview.failed"});
}

// --- the dialogs' texts and checks -------------------------------------------------

TEST(CardTexts, MaximumUsesMustBeAWholeNumber) {
  // valid tells a blank field, meaning no limit, from a refused text. Both have no value, so
  // checking value alone would let "5a" pass as unlimited.
  struct Case {
    const char* typed;
    bool valid;
    std::optional<int> value;
  };
  for (const Case& c : std::vector<Case>{{"", true, std::nullopt},
                                         {"   ", true, std::nullopt},
                                         {" 5 ", true, 5},
                                         {"0", true, 0},
                                         {"5a", false, std::nullopt},
                                         {"2.5", false, std::nullopt},
                                         {"-3", false, std::nullopt},
                                         {"99999999999", false, std::nullopt}}) {
    const auto parsed = app::parse_max_uses(c.typed);
    EXPECT_EQ(parsed.valid, c.valid) << c.typed;
    EXPECT_EQ(parsed.value, c.value) << c.typed;
  }
}

TEST(CardTexts, InvitationLinkTextsAndStates) {
  EXPECT_EQ(app::invite_title(std::string(20, 'a')), std::string(20, 'a'));
  // The limit is 20 characters: 20 stay as they are, while 21 are cut to the first 20 with an
  // ellipsis added.
  EXPECT_EQ(app::invite_title(std::string(21, 'a')), std::string(20, 'a') + "…");
  app::WorkspaceInvite invite;
  invite.is_active = true;
  // Without a maximum the count stands alone and the separator is left out; with 3 of 10 used it
  // joins the two numbers.
  EXPECT_EQ(app::invite_uses(invite, "/"), "0");
  invite.used_count = 3;
  invite.max_uses = 10;
  EXPECT_EQ(app::invite_uses(invite, " / "), "3 / 10");
  const app::DateTime now = app::DateTime::local(1'000'000);
  EXPECT_EQ(app::invite_state(invite, now), app::InviteState::active);
  // 3 uses against a maximum of 0 exhaust the link. The conditions then pile up without being
  // undone, which fixes their precedence: deactivated over expired, expired over exhausted.
  invite.max_uses = 0;
  EXPECT_EQ(app::invite_state(invite, now), app::InviteState::exhausted);
  invite.expires_at = app::DateTime::local(999'999);
  EXPECT_EQ(app::invite_state(invite, now), app::InviteState::expired);
  invite.is_active = false;
  EXPECT_EQ(app::invite_state(invite, now), app::InviteState::deactivated);
  EXPECT_EQ(app::invite_expiry_text(2026, 3, 7), "2026-03-07T00:00:00.000");
}

TEST(CardTexts, MemberEmailsAreCheckedFromTheStart) {
  // The last address passes because the pattern has to match from the start but not up to the end.
  for (const char* good : {"a@b.c", "ivan@site.ru", "a@b.c@whatever"})
    EXPECT_TRUE(app::looks_like_member_email(good));
  // These lack the text before the @, the dot after it, or the text on one side of that dot; the
  // last has no @ at all.
  for (const char* bad : {"", "@b.c", "a@b", "a@.c", "a@b.", "ab.c"})
    EXPECT_FALSE(app::looks_like_member_email(bad));
}

TEST(CardTexts, ARefundPreviewIsAPositiveDecimalAsWritten) {
  struct Case {
    const char* unused;
    std::optional<std::string> shown;
  };
  // A comma counts as the decimal sign, so "0,00" is zero and not shown. " 12,50 " loses its
  // spaces but keeps its comma.
  for (const Case& c : std::vector<Case>{{"", std::nullopt},
                                         {"0", std::nullopt},
                                         {"0,00", std::nullopt},
                                         {"-5", std::nullopt},
                                         {"abc", std::nullopt},
                                         {" 12,50 ", "12,50"},
                                         {"3.1", "3.1"}}) {
    app::BillingInvoice i;
    i.unused_amount = c.unused;
    EXPECT_EQ(app::invoice_refund_preview(i), c.shown) << c.unused;
  }
}

TEST(CardTexts, ThePickerOffersPurchasablePlansAndKeepsTheSelection) {
  auto plan = [](const char* id, bool active, bool purchasable) {
    app::BillingPlan p;
    p.id = id;
    p.name = id;
    p.is_active = active;
    p.purchasable = purchasable;
    return p;
  };
  // One plan for each reason: "a" can be bought, "b" is inactive, and "c" is active but not
  // purchasable.
  const std::vector<app::BillingPlan> plans{plan("a", true, true), plan("b", false, true),
                                            plan("c", true, false)};
  const auto current = plan("old", false, false);
  auto ids = [](const std::vector<app::BillingPlan>& v) {
    std::string out;
    for (const auto& p : v) out += p.id + " ";
    return out;
  };
  // "old" is not among the plans; it comes from the current plan and is added because it is the
  // selected one. With "a" selected it is left out.
  EXPECT_EQ(ids(app::visible_plans_for_picker(plans, current, std::string("old"), true)), "a old ");
  EXPECT_EQ(ids(app::visible_plans_for_picker(plans, current, std::string("a"), true)), "a ");
  // "c" would be filtered out, but the selected plan is kept so that the picker can still show the
  // choice.
  EXPECT_EQ(ids(app::visible_plans_for_picker(plans, current, std::string("c"), true)), "a c ");
  // With the flag off the list passes unfiltered, "b" and "c" included.
  EXPECT_EQ(ids(app::visible_plans_for_picker(plans, current, std::string("a"), false)), "a b c ");
  EXPECT_EQ(ids(app::plans_named(plans, "  B ")), "b ");
}

TEST(CardTexts, RolesJournalCodesAndPaymentSearch) {
  auto name = [](int bit) { return "r" + std::to_string(bit); };
  EXPECT_EQ(app::acl_label(0, name), "r0");
  // Bits 1 and 3 are set, a value of 10, and the names are joined from the lowest bit up. A value
  // without bits takes the name of bit 0 instead.
  EXPECT_EQ(app::acl_label((1 << 1) | (1 << 3), name), "r1, r3");
  EXPECT_EQ(app::event_action_key("user_joined"), "workspace_event_action_user_joined");
  EXPECT_EQ(app::event_action_key("User_Joined"), std::nullopt);
  app::BillingPayment p;
  p.invoice_number = "INV-77";
  p.type = "Refund";
  p.amount = "10.00";
  p.direction = 1;
  EXPECT_TRUE(app::payment_is_refund(p));
  // The index is in lower case and holds number, type and amount in that order, so a search text
  // has to be lowered before it is looked up.
  EXPECT_NE(app::payment_search_index(p).find("inv-77 refund 10.00"), std::string::npos);
  p.type = "payment";
  EXPECT_FALSE(app::payment_is_refund(p));
  // A negative direction alone makes a refund of a plain payment, just as the type did above with
  // a positive direction.
  p.direction = -1;
  EXPECT_TRUE(app::payment_is_refund(p));
}

}  // namespace
