// Managing workspaces against the stand-in server: the owner renames a
// workspace in its card, adds a member, creates an invitation, changes the
// plan and pays the invoice; an administrator blocks a workspace after the
// refund statement and restores it. And the member search typed while a
// load runs is searched after that load.
#include <gtest/gtest.h>

#include <atomic>

#include "app/core/async/sleep.h"
#include "app/data/errors/api_exception.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/apps/workspace/workspace_card_dialog.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "app/view/apps/workspace/workspace_people_dialogs.h"
#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace {

using namespace std::chrono_literals;
using test::find_widget;

quenlo::BillingPlan plan(const std::string& id, const std::string& name, const std::string& price) {
  quenlo::BillingPlan p;
  p.set_id(id);
  p.set_name(name);
  p.set_price(price);
  p.set_period_days(30);
  p.set_is_active(true);
  p.set_purchasable(true);
  return p;
}

quenlo::WorkspaceDetail workspace(const std::string& id, const std::string& name, bool deleted) {
  quenlo::WorkspaceDetail d;
  d.mutable_workspace()->set_id(id);
  d.mutable_workspace()->set_name(name);
  d.mutable_workspace()->set_owner_id("u1");
  d.mutable_workspace()->set_is_active(true);
  d.mutable_workspace()->set_is_delete(deleted);
  d.set_owner_email("anna@mail.ru");
  d.set_members_total(1);
  d.set_caller_acl(std::int64_t{1} << 3);
  *d.mutable_plan() = plan("p1", "Start", "0.00");
  return d;
}

test::ScriptedReply ok(const google::protobuf::Message& message) {
  test::ScriptedReply reply;
  reply.reply_bytes = message.SerializeAsString();
  return reply;
}

class WorkspaceCardTest : public test::AppRoadTest {
 protected:
  explicit WorkspaceCardTest(std::int64_t acl = std::int64_t{1} << 3) : test::AppRoadTest(acl) {
    quenlo::AclInfoResponse roles;
    auto* owner = roles.add_roles();
    owner->set_name("owner");
    owner->set_bit(3);
    auto* editor = roles.add_roles();
    editor->set_name("editor");
    editor->set_bit(1);
    server.reply("/quenlo.InfoService/GetAclWsInfo", roles);
    auto list = [this](const test::CapturedCall&) {
      quenlo::ListWorkspacesDetailResponse out;
      *out.add_workspaces() = workspace("w1", renamed ? "Site 8" : "Site 7", deleted);
      out.set_total(1);
      out.set_page(1);
      out.set_total_pages(1);
      return ok(out);
    };
    server.respond("/quenlo.WorkspaceService/ListPaginated", list);
    server.respond("/quenlo.WorkspaceService/ListPaginatedRoot", list);
    quenlo::MyBillingNumbersResponse numbers;
    auto* number = numbers.add_workspaces();
    number->set_id("w1");
    number->set_public_no(101);
    server.reply("/quenlo.BillingService/MyBillingNumbers", numbers);
    quenlo::ListPlansResponse plans;
    *plans.add_plans() = plan("p1", "Start", "0.00");
    *plans.add_plans() = plan("p2", "Pro", "990.00");
    plans.set_total(2);
    plans.set_page(1);
    plans.set_total_pages(1);
    server.reply("/quenlo.BillingService/ListPlans", plans);
    quenlo::TokenPairResponse ws_pair;
    ws_pair.set_access_token("ws-access");
    ws_pair.set_refresh_token("ws-refresh");
    server.reply("/quenlo.WorkspaceService/Connect", ws_pair);
    server.respond("/quenlo.WorkspaceService/Update", [this](const test::CapturedCall&) {
      renamed = true;
      return ok(quenlo::MessageResponse());
    });
    server.respond("/quenlo.WorkspaceService/ListMembers", [this](const test::CapturedCall&) {
      quenlo::ListMembersResponse out;
      auto* me = out.add_members();
      me->set_user_id("u1");
      me->set_email("anna@mail.ru");
      me->set_acl(std::int64_t{1} << 3);
      if (member_added) {
        auto* added = out.add_members();
        added->set_user_id("u2");
        added->set_email("boris@mail.ru");
        added->set_acl(std::int64_t{1} << 1);
      }
      out.set_total(out.members_size());
      out.set_page(1);
      out.set_total_pages(1);
      return ok(out);
    });
    server.respond("/quenlo.WorkspaceService/AddMemberByEmail", [this](const test::CapturedCall&) {
      member_added = true;
      return ok(quenlo::MessageResponse());
    });
    server.respond("/quenlo.WorkspaceService/ListInvites", [this](const test::CapturedCall&) {
      quenlo::ListInvitesResponse out;
      if (invited) {
        auto* invite = out.add_invites();
        invite->set_id("i1");
        invite->set_token("tok-0123456789abcdefghij");
        invite->set_max_uses(5);
        invite->set_is_active(true);
      }
      return ok(out);
    });
    server.respond("/quenlo.WorkspaceService/CreateInvite", [this](const test::CapturedCall&) {
      invited = true;
      return ok(quenlo::MessageResponse());
    });
    quenlo::RefundStatementPreviewResponse preview;
    preview.set_required(statement_required);
    preview.set_text("The unused 12 days are returned to the payer.");
    preview.set_expected_amount("396.00");
    server.reply("/quenlo.BillingService/PreviewRefundStatement", preview);
    quenlo::PlanChangeResponse change;
    change.mutable_invoice()->set_id("inv1");
    change.mutable_invoice()->set_number("INV-1");
    change.mutable_invoice()->set_status("issued");
    change.mutable_invoice()->set_plan_name("Pro");
    change.mutable_invoice()->set_amount("990.00");
    change.mutable_invoice()->set_kind("change");
    server.reply("/quenlo.BillingService/ChangePlan", change);
    quenlo::InvoiceResponse paid;
    paid.mutable_invoice()->set_id("inv1");
    paid.mutable_invoice()->set_status("paid");
    server.reply("/quenlo.BillingService/PayInvoice", paid);
    server.respond("/quenlo.WorkspaceService/SetDelete", [this](const test::CapturedCall&) {
      deleted = true;
      return ok(quenlo::MessageResponse());
    });
    server.respond("/quenlo.WorkspaceService/UnDelete", [this](const test::CapturedCall&) {
      deleted = false;
      return ok(quenlo::MessageResponse());
    });
  }

  // The dialog on top of the window.
  Gtk::Widget* top_dialog() { return layer().empty() ? nullptr : layer().card(layer().top()); }
  // The first `T` of the top dialog once it is on screen.
  template <typename T>
  T* on_top() {
    T* found = test::AppRoadTest::on_top<T>();
    return found && found->get_mapped() ? found : nullptr;
  }
  // A mapped button of the top dialog showing `text`.
  Gtk::Button* top_button(const std::string& text) {
    Gtk::Widget* top = top_dialog();
    if (!top) return nullptr;
    for (auto* button : test::find_all<Gtk::Button>(*top)) {
      if (button->get_mapped() && button->is_sensitive() && test::shows_text(*button, text)) return button;
    }
    return nullptr;
  }
  void press(const std::string& text) {
    Gtk::Button* button = nullptr;
    ASSERT_TRUE(test::run_until([&] { return (button = top_button(text)) != nullptr; })) << text;
    painted_twice();
    test::click_button(*button);
  }
  std::size_t action_column(app::GenericTable& table) {
    const auto& columns = table.model().columns();
    return static_cast<std::size_t>(
        std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.field == "action"; }) -
        columns.begin());
  }

  std::atomic<bool> renamed{false};
  std::atomic<bool> member_added{false};
  std::atomic<bool> invited{false};
  std::atomic<bool> deleted{false};
  bool statement_required = false;
};

TEST_F(WorkspaceCardTest, TheOwnerRenamesAddsAMemberInvitesChangesThePlanAndPays) {
  auto* list = sign_in_and_open<app::WorkspaceListScreen>("/app/workspace/list");
  ASSERT_NE(list, nullptr);
  auto* shown = &list->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return shown->model().grid().row_count() == 1 && shown->grid_view().get_mapped(); }));
  // Members are added with the workspace's own session: the owner enters
  // the workspace first and comes back to the list.
  painted_twice();
  test::click_table_cell(*shown, 0, 1);
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/ws/warehouses"; }, 20s));
  ASSERT_TRUE(root().navigator().to("/app/workspace/list"));
  ASSERT_TRUE(
      test::run_until([&] { return (list = screen_as<app::WorkspaceListScreen>()) != nullptr; }, 20s));
  auto& table = list->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 1 && table.grid_view().get_mapped(); }));
  painted_twice();
  ASSERT_TRUE(test::click_cell_button(table, 0, action_column(table), app::tr("workspace_edit_title")));
  app::WorkspaceEditCard* card = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (card = on_top<app::WorkspaceEditCard>()) != nullptr; }));
  EXPECT_EQ(card->plan_name_shown(), "Start");
  ASSERT_NE(card->owner_edit_button(), nullptr) << "the owner may transfer the workspace";
  card->name_field().entry().set_text("Site 8");
  painted_twice();
  test::save_png(window, "workspace_card");

  // A member is added by e-mail with a role.
  test::click_button(*card->action_button("workspace_members_btn"));
  app::WorkspacePeopleList* members = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    members = on_top<app::WorkspacePeopleList>();
    return members && members->list().loaded() && members->list().row_count() == 1;
  }));
  press(app::tr("add"));
  app::MemberAddForm* add = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (add = on_top<app::MemberAddForm>()) != nullptr; }));
  add->email_field().entry().set_text("  boris@mail.ru ");
  ASSERT_NE(add->roles().check_of(1), nullptr);
  add->roles().check_of(1)->set_active(true);
  painted_twice();
  test::click_button(add->save_button());
  ASSERT_TRUE(test::run_until([&] { return members->list().row_count() == 2; }))
      << calls_to("/quenlo.WorkspaceService/AddMemberByEmail") << " adds, "
      << calls_to("/quenlo.WorkspaceService/ListMembers") << " listings, form on top "
      << (on_top<app::MemberAddForm>() != nullptr);
  const auto added =
      last_request<quenlo::AddMemberByEmailRequest>("/quenlo.WorkspaceService/AddMemberByEmail");
  EXPECT_EQ(added.email(), "boris@mail.ru");
  EXPECT_EQ(added.acl(), std::int64_t{1} << 1);
  EXPECT_EQ(added.workspace_id(), "w1");
  EXPECT_EQ(members->list().counter_text(), "2 / 2");
  painted_twice();
  test::save_png(window, "workspace_members");
  press(app::tr("cancel"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));

  // An invitation: a maximum that is not a whole number is refused in place.
  test::click_button(*card->action_button("workspace_invitations_btn"));
  app::WorkspacePeopleList* invites = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    invites = on_top<app::WorkspacePeopleList>();
    return invites && invites->list().loaded();
  }));
  press(app::tr("add"));
  app::InviteCreateForm* create = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (create = on_top<app::InviteCreateForm>()) != nullptr; }));
  create->max_uses_field().entry().set_text("5x");
  painted_twice();
  test::click_button(create->save_button());
  ASSERT_TRUE(test::run_until([&] { return create->max_uses_field().error().has_value(); }));
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/CreateInvite"), 0u) << "not sent as unlimited";
  create->max_uses_field().entry().set_text("5");
  test::click_button(create->save_button());
  ASSERT_TRUE(test::run_until([&] { return invites->list().row_count() == 1; }));
  const auto invite = last_request<quenlo::CreateInviteRequest>("/quenlo.WorkspaceService/CreateInvite");
  EXPECT_TRUE(invite.has_max_uses());
  EXPECT_EQ(invite.max_uses(), 5);
  EXPECT_TRUE(test::shows_text(*invites, "tok-0123456789abcdef…"));
  press(app::tr("cancel"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));

  // Another plan, then save: the rename, the plan change and the payment.
  ASSERT_NE(card->plan_edit_button(), nullptr);
  painted_twice();
  test::click_button(*card->plan_edit_button());
  press("Pro");
  ASSERT_TRUE(test::run_until(
      [&] { return on_top<app::WorkspaceEditCard>() == card && card->plan_name_shown() == "Pro"; }));
  EXPECT_FALSE(card->refund_section_shown()) << "only administrators choose a refund mode";
  painted_twice();
  test::click_button(card->save_button());
  app::InvoicePayBody* pay = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (pay = on_top<app::InvoicePayBody>()) != nullptr; }));
  EXPECT_EQ(last_request<quenlo::UpdateWorkspaceRequest>("/quenlo.WorkspaceService/Update").name(), "Site 8");
  const auto change = last_request<quenlo::ChangePlanRequest>("/quenlo.BillingService/ChangePlan");
  EXPECT_EQ(change.plan_id(), "p2");
  EXPECT_FALSE(change.refund_statement_accepted()) << "no statement was required";
  painted_twice();
  test::save_png(window, "workspace_invoice_pay");
  test::click_button(pay->pay_button());
  app::PaymentStubBody* stub = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (stub = on_top<app::PaymentStubBody>()) != nullptr; }));
  painted_twice();
  test::click_button(stub->ok_button());
  ASSERT_TRUE(test::run_until([&] { return top_dialog() == nullptr; })) << "the payment and the card close";
  EXPECT_EQ(last_request<quenlo::InvoiceIdRequest>("/quenlo.BillingService/PayInvoice").id(), "inv1");
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 1 &&
           table.model().grid().row(0).text("name").starts_with("Site 8");
  }));
  expect_no_not_found();
}

class AdminWorkspaceTest : public WorkspaceCardTest {
 protected:
  AdminWorkspaceTest() : WorkspaceCardTest(std::int64_t{1} << 2) {
    statement_required = true;
    server.reply("/quenlo.BillingService/AdminSetPlan", quenlo::AdminPlanChangeResponse());
    quenlo::PlanResponse pro;
    *pro.mutable_plan() = plan("p2", "Pro", "990.00");
    server.reply("/quenlo.BillingService/GetPlan", pro);
    quenlo::RefundStatementPreviewResponse preview;
    preview.set_required(true);
    preview.set_text("The unused 12 days are returned to the payer.");
    preview.set_expected_amount("396.00");
    server.reply("/quenlo.BillingService/PreviewRefundStatement", preview);
  }
};

TEST_F(AdminWorkspaceTest, AnAdministratorBlocksAfterTheStatementAndRestores) {
  auto* screen = sign_in_and_open<app::AdminWorkspaceListScreen>("/app/admin/workspace_list");
  ASSERT_NE(screen, nullptr);
  seen.clear();  // where administrators land first is not this screen's
  auto& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 1 && table.grid_view().get_mapped(); }));
  EXPECT_TRUE(test::shows_text(*screen, app::tr("admin_workspaces")));
  painted_twice();
  test::save_png(window, "admin_workspace_list");

  ASSERT_TRUE(test::click_cell_button(table, 0, action_column(table), app::tr("workspace_block_title")));
  press(app::tr("delete"));
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("refund_statement_confirm")) != nullptr; }));
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/SetDelete"), 0u) << "nothing before the statement";
  painted_twice();
  test::save_png(window, "admin_refund_statement");
  press(app::tr("refund_statement_confirm"));
  ASSERT_TRUE(test::run_until(
      [&] { return calls_to("/quenlo.WorkspaceService/SetDelete") == 1u && top_dialog() == nullptr; }));
  EXPECT_TRUE(last_request<quenlo::SetDeleteWorkspaceRequest>("/quenlo.WorkspaceService/SetDelete")
                  .refund_statement_accepted());
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row(0).text("status").find("deleted") != std::string::npos; }));

  painted_twice();
  ASSERT_TRUE(test::click_cell_button(table, 0, action_column(table), app::tr("workspace_unblock_title")));
  app::WorkspaceTextDialog* reason = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (reason = on_top<app::WorkspaceTextDialog>()) != nullptr; }));
  reason->field().entry().set_text("Paid up");
  painted_twice();
  test::click_button(reason->submit_button());
  ASSERT_TRUE(test::run_until(
      [&] { return calls_to("/quenlo.WorkspaceService/UnDelete") == 1u && top_dialog() == nullptr; }));
  EXPECT_EQ(last_request<quenlo::UnDeleteWorkspaceRequest>("/quenlo.WorkspaceService/UnDelete").reason(),
            "Paid up");
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row(0).text("status") == "active"; }));
  painted_twice();
  test::save_png(window, "admin_workspace_restored");

  // The card: another plan with a refund mode, and the billing card of the
  // workspace's public number.
  ASSERT_TRUE(test::click_cell_button(table, 0, action_column(table), app::tr("workspace_edit_title")));
  app::WorkspaceEditCard* card = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (card = on_top<app::WorkspaceEditCard>()) != nullptr; }));
  ASSERT_NE(card->action_button("workspace_admin_billing_btn"), nullptr);
  ASSERT_NE(card->owner_edit_button(), nullptr) << "administrators may always transfer";
  painted_twice();
  test::click_button(*card->action_button("workspace_admin_billing_btn"));
  app::BillingHoldBody* hold = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (hold = on_top<app::BillingHoldBody>()) != nullptr; }));
  EXPECT_EQ(hold->workspace_field().text(), "101");
  painted_twice();
  test::save_png(window, "admin_billing_hold_in_card");
  test::click_button(find_widget<app::FormModalTemplate>(*top_dialog())->close_button());
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));
  painted_twice();
  test::click_button(*card->plan_edit_button());
  press("Pro");
  ASSERT_TRUE(test::run_until(
      [&] { return on_top<app::WorkspaceEditCard>() == card && card->refund_section_shown(); }));
  EXPECT_EQ(card->refund_mode(), "none");
  Gtk::Button* partial = nullptr;
  ASSERT_TRUE(
      test::run_until([&] { return (partial = top_button(app::tr("refund_mode_partial"))) != nullptr; }));
  painted_twice();
  test::click_button(*partial);
  ASSERT_TRUE(test::run_until([&] { return card->refund_mode() == "partial"; }));
  test::click_button(card->save_button());
  ASSERT_TRUE(test::run_until([&] { return top_dialog() == nullptr; }));
  const auto assigned = last_request<quenlo::AdminSetPlanRequest>("/quenlo.BillingService/AdminSetPlan");
  EXPECT_EQ(assigned.plan_id(), "p2");
  EXPECT_EQ(assigned.refund_mode(), "partial");
  EXPECT_EQ(calls_to("/quenlo.BillingService/ChangePlan"), 0u) << "administrators assign, they do not buy";
  expect_no_not_found();
}

// A search typed while a load runs is searched once that load is done.
app::Task<std::vector<app::CardListRow>> slow_rows(test::FakeClock* clock,
                                                   std::optional<std::string> search) {
  co_await app::sleep_for(*clock, 1s);
  std::vector<app::CardListRow> rows(search ? 1 : 3);
  co_return rows;
}

TEST(ServerSearchListTest, ASearchTypedDuringALoadRunsAfterIt) {
  test::FakeClock clock;
  Gtk::Window window;
  auto* list = Gtk::make_managed<app::ServerSearchList>(
      [&clock](std::optional<std::string> search, app::ServerSearchList*) {
        return slow_rows(&clock, search);
      },
      clock);
  window.add(*list);
  test::show_window(window, 500, 600);
  ASSERT_TRUE(test::run_until([&] { return list->loading(); }));
  list->field().entry().set_text("bor");
  clock.advance(app::ServerSearchList::kSearchDelay);
  test::pump_for(0ms);
  EXPECT_EQ(list->searches_sent().size(), 1u) << "one load at a time";
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return list->searches_sent().size() == 2u; }));
  EXPECT_EQ(list->searches_sent().back(), std::optional<std::string>("bor"));
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return !list->loading() && list->row_count() == 1u; }));
  EXPECT_EQ(list->counter_text(), "1 / 1");
}

}  // namespace

namespace {

app::Task<std::vector<app::AdminBillingCard>> three_cards(std::vector<std::string>* asked,
                                                          std::optional<std::int64_t> user_no,
                                                          std::optional<std::int64_t> workspace_no) {
  asked->push_back(std::to_string(user_no.value_or(0)) + "|" + std::to_string(workspace_no.value_or(0)));
  std::vector<app::AdminBillingCard> cards(3);
  for (int i = 0; i < 3; ++i) {
    cards[i].workspace_id = "w" + std::to_string(i + 1);
    cards[i].workspace_name = "Site " + std::to_string(i + 1);
  }
  co_return cards;
}

app::Task<app::AdminBillingCard> held(std::vector<std::string>* asked, std::string id, std::string comment) {
  asked->push_back("hold " + id + "|" + comment);
  if (comment == "fail") throw app::ApiException(409, 1, 9, "refused");
  app::AdminBillingCard card;
  card.workspace_id = id;
  card.workspace_name = "Held";
  card.block_reason = comment;
  card.frozen_amount = "120.50";
  co_return card;
}

}  // namespace

TEST(BillingHoldDialogTest, LooksUpHoldsOneCardAndShowsFailuresInPlace) {
  std::vector<std::string> asked;
  app::BillingHoldActions actions;
  actions.lookup = [&asked](std::optional<std::int64_t> u, std::optional<std::int64_t> w) {
    return three_cards(&asked, u, w);
  };
  actions.hold = [&asked](std::string id, std::string comment) { return held(&asked, id, comment); };
  Gtk::Window window;
  auto* body = Gtk::make_managed<app::BillingHoldBody>(101, actions);
  window.add(*body);
  test::show_window(window, 640, 900);
  EXPECT_EQ(body->workspace_field().text(), "101");
  EXPECT_EQ(body->user_field().text(), "");
  body->user_field().entry().set_text("0");
  test::click_button(body->ok_button());
  ASSERT_TRUE(test::run_until([&] { return body->cards().size() == 3u && !body->busy(); }));
  EXPECT_EQ(asked.front(), "0|101") << "a user number below 1 is no number";
  body->comment_field().entry().set_text("  audit ");
  body->hold(1);
  ASSERT_TRUE(test::run_until([&] { return body->cards().size() == 1u && !body->busy(); }));
  EXPECT_EQ(asked.back(), "hold w2|audit");
  EXPECT_EQ(app::billing_card_lines(body->cards().front())[4], "Блокировка: audit, заморожено 120.50");
  body->comment_field().entry().set_text("fail");
  body->hold(0);
  ASSERT_TRUE(test::run_until([&] { return !body->error_text().empty() && !body->busy(); }));
  EXPECT_EQ(body->cards().size(), 1u) << "the cards stay";
  app::AdminBillingCard bare;
  bare.workspace_name = "Bare";
  const auto lines = app::billing_card_lines(bare);
  EXPECT_EQ(lines[3], "Тариф: —");
  EXPECT_EQ(lines[4], "Блокировка: нет, заморожено 0");
  test::pump_for(std::chrono::milliseconds(50));
  test::save_png(window, "admin_billing_hold");
}
