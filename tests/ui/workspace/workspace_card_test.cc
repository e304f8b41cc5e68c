// Managing workspaces against the stand-in server: the owner renames a
// workspace in its card, adds a member, creates an invitation, changes the
// plan and pays the invoice; pays an invoice from the card's invoice list
// and filters its payments, subscriptions and activity journal; an
// administrator blocks a workspace after the refund statement and restores
// it. A refused rename changes no plan; a member's roles change and the
// member is removed; an invitation is deactivated; a locked plan explains
// itself; the owner hands the workspace over after the refund statement.
// And the member search typed while a load runs is searched after that
// load.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/image.h>

#include <atomic>

#include "app/controller/layout/frame_actions.h"
#include "app/core/async/sleep.h"
#include "app/data/errors/api_exception.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/widgets/dialog_parts.h"
#include "app/view/apps/workspace/workspace_billing_dialogs.h"
#include "app/view/apps/workspace/workspace_card_dialog.h"
#include "app/view/apps/workspace/workspace_list_screen.h"
#include "app/view/apps/workspace/workspace_people_dialogs.h"
#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/support/destroy_watch.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace {

using namespace std::chrono_literals;
using test::find_widget;

// Builds an active, purchasable plan with a 30-day period; callers vary just the id, the name and
// the price. The price is decimal text, so "990.00" keeps its two digits after the point wherever
// it is compared.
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
  // Bit 3 is the bit GetAclWsInfo calls "owner", so the mask is 8. The cast makes the shift 64
  // bits wide, like the other ACL masks here.
  d.set_caller_acl(std::int64_t{1} << 3);
  *d.mutable_plan() = plan("p1", "Start", "0.00");
  return d;
}

// Wraps a message as the raw bytes a call returns. The status code stays at the default of
// ScriptedReply; refused() is the counterpart that sets one and sends no bytes.
test::ScriptedReply ok(const google::protobuf::Message& message) {
  test::ScriptedReply reply;
  reply.reply_bytes = message.SerializeAsString();
  return reply;
}

// The answer behind the refuse_ flags. Handlers return it before they touch their own flag, so a
// refused call leaves the scripted state as it was and a later listing still shows the old data.
test::ScriptedReply refused() {
  test::ScriptedReply reply;
  reply.code = grpc::StatusCode::FAILED_PRECONDITION;
  reply.message = "Refused by the server";
  return reply;
}

// Derives the number from the id by dropping its first three characters: "inv1" gives "INV-1",
// "inv0" gives "INV-0". An id shorter than three characters would make substr throw. The status is
// passed through as spelt, which lets a caller mix "Issued" and "paid".
quenlo::Invoice invoice(const std::string& id, const std::string& plan, const std::string& amount,
                        const std::string& status) {
  quenlo::Invoice i;
  i.set_id(id);
  i.set_number("INV-" + id.substr(3));
  i.set_plan_name(plan);
  i.set_amount(amount);
  i.set_status(status);
  return i;
}

// A row of a filtered list as shown: its icon and its texts, title first.
struct ShownRow {
  // Empty when the row holds no image.
  std::string icon;
  std::vector<std::string> texts;
};

// Reads the widgets and not the list's data, so the result is what a user sees at this moment. It
// is a copy: after a filter or a reload it has to be taken again. A template, because it serves
// both ServerSearchList and LocalFilterList, which need nothing in common but area().rows().
template <typename List>
std::vector<ShownRow> shown_rows(List& list) {
  std::vector<ShownRow> out;
  for (auto* row : list.area().rows().get_children()) {
    ShownRow shown;
    // Each image overwrites the one before, so with several images in a row the last one counts.
    for (auto* image : test::find_all<Gtk::Image>(*row)) shown.icon = image->property_icon_name().get_value();
    for (auto* label : test::find_all<Gtk::Label>(*row)) shown.texts.push_back(label->get_text());
    out.push_back(std::move(shown));
  }
  return out;
}

// The last subtitle line of row `index` while the list shows `rows` rows.
std::string last_subtitle_line(app::ServerSearchList& list, std::size_t rows, std::size_t index) {
  // The row count is checked before indexing because callers poll this while the list reloads.
  // With rows = 2 and index = 1, a moment with no rows yields "", which simply fails the
  // comparison, where indexing would read past the end.
  const auto shown = shown_rows(list);
  if (shown.size() != rows) return "";
  const std::string& subtitle = shown[index].texts.back();
  // Without a line break rfind gives npos, and npos + 1 wraps to 0, so a one-line subtitle comes
  // back whole. For "a\nb" the break is at 1 and the result starts at 2: "b".
  return subtitle.substr(subtitle.rfind('\n') + 1);
}

// Leaves out buttons that exist but are not on screen, such as the clear button of a list whose
// filter is empty. Tests that count buttons depend on this.
std::vector<Gtk::Button*> mapped_buttons(Gtk::Widget& root) {
  std::vector<Gtk::Button*> out;
  for (auto* button : test::find_all<Gtk::Button>(root)) {
    if (button->get_mapped()) out.push_back(button);
  }
  return out;
}

// Takes the first label of each row. A row without labels gives "" and is not skipped, so
// positions still match those of shown_rows().
std::vector<std::string> titles(app::LocalFilterList& list) {
  std::vector<std::string> out;
  for (const auto& row : shown_rows(list)) out.push_back(row.texts.empty() ? "" : row.texts.front());
  return out;
}

// Signs in against a scripted server whose answers depend on the flags at the end of the class. A
// test sets flags to prepare a situation, and calls such as AddMemberByEmail or SetDelete set them
// too, so the next listing shows the effect. Helpers that return a pointer give nullptr on
// failure, and the test asserts on it. Set a flag before the step that loads the data, since an
// open dialog does not notice it.
class WorkspaceCardTest : public test::AppRoadTest {
 protected:
  // The ACL goes to the base fixture for the session; the default has bit 3 and AdminWorkspaceTest
  // passes bit 2. The flags have their initial values before this body runs, so the handlers
  // registered here never read them uninitialised.
  explicit WorkspaceCardTest(std::int64_t acl = std::int64_t{1} << 3) : test::AppRoadTest(acl) {
    window.set_default_size(1280, 720);
    // These bits are how the tests address roles: check_of(1) and check_of(3) find the checkboxes,
    // while requests carry masks, 1 << 1 = 2 for the editor and 1 << 3 = 8 for the owner.
    quenlo::AclInfoResponse roles;
    auto* owner = roles.add_roles();
    owner->set_name("owner");
    owner->set_bit(3);
    auto* editor = roles.add_roles();
    editor->set_name("editor");
    editor->set_bit(1);
    server.reply("/quenlo.InfoService/GetAclWsInfo", roles);
    // Built anew on each call from the flags, so a reload after a rename, a block or a restore
    // shows the new state. The same function answers the owner's listing and the administrator's,
    // which keeps the two screens in step.
    auto list = [this](const test::CapturedCall&) {
      quenlo::ListWorkspacesDetailResponse out;
      auto* row = out.add_workspaces();
      *row = workspace("w1", renamed ? "Site 8" : "Site 7", deleted);
      row->set_plan_change_locked(plan_locked);
      out.set_total(1);
      out.set_page(1);
      out.set_total_pages(1);
      return ok(out);
    };
    server.respond("/quenlo.WorkspaceService/ListPaginated", list);
    server.respond("/quenlo.WorkspaceService/ListPaginatedRoot", list);
    // Ties "w1" to the public number 101, which the administrator's test later expects to find
    // filled in on the billing card.
    quenlo::MyBillingNumbersResponse numbers;
    auto* number = numbers.add_workspaces();
    number->set_id("w1");
    number->set_public_no(101);
    server.reply("/quenlo.BillingService/MyBillingNumbers", numbers);
    // The two plans of the picker. The subscriptions test also relies on them: "p2" and "p1" read
    // "Pro" and "Start" there, while an id missing from this list is shown as it is.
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
    // The name in the request is not looked at: any accepted rename turns "Site 7" into "Site 8"
    // in the listing. A test that saves another name must check the request and not the table.
    server.respond("/quenlo.WorkspaceService/Update", [this](const test::CapturedCall&) {
      if (refuse_update) return refused();
      renamed = true;
      return ok(quenlo::MessageResponse());
    });
    // The owner comes first and the added member second. Tests use that order, for example when
    // they read the roles line of row 1.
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
        added->set_acl(member_acl);
      }
      // The total follows the rows just added, so the counter reads "1 / 1" or "2 / 2" without a
      // second place to keep in step.
      out.set_total(out.members_size());
      out.set_page(1);
      out.set_total_pages(1);
      return ok(out);
    });
    server.respond("/quenlo.WorkspaceService/AddMemberByEmail", [this](const test::CapturedCall&) {
      member_added = true;
      return ok(quenlo::MessageResponse());
    });
    // Stores the mask from the request, so the roles line after the reload proves that the new
    // value made the round trip. The refusal is tested first and leaves the old mask in place.
    server.respond("/quenlo.WorkspaceService/UpdateMemberACL", [this](const test::CapturedCall& call) {
      if (refuse_people) return refused();
      member_acl = call.request<quenlo::UpdateMemberACLRequest>().new_acl();
      return ok(quenlo::MessageResponse());
    });
    server.respond("/quenlo.WorkspaceService/RemoveMember", [this](const test::CapturedCall&) {
      member_added = false;
      return ok(quenlo::MessageResponse());
    });
    server.respond("/quenlo.WorkspaceService/ListInvites", [this](const test::CapturedCall&) {
      quenlo::ListInvitesResponse out;
      if (invited) {
        auto* invite = out.add_invites();
        invite->set_id("i1");
        // The token has 24 characters. The list shows the first 20 and an ellipsis,
        // "tok-0123456789abcdef…", and tests look for exactly that text.
        invite->set_token("tok-0123456789abcdefghij");
        invite->set_max_uses(5);
        invite->set_is_active(!invite_deactivated);
      }
      return ok(out);
    });
    server.respond("/quenlo.WorkspaceService/DeactivateInvite", [this](const test::CapturedCall&) {
      if (refuse_people) return refused();
      invite_deactivated = true;
      return ok(quenlo::MessageResponse());
    });
    // A fixed answer that changes no flag: the listing goes on naming the old owner. A test must
    // therefore look for the new owner in the open card and in the request.
    server.reply("/quenlo.WorkspaceService/TransferOwnership", quenlo::MessageResponse());
    server.respond("/quenlo.WorkspaceService/CreateInvite", [this](const test::CapturedCall&) {
      invited = true;
      return ok(quenlo::MessageResponse());
    });
    // The field "required" decides whether the client asks for consent. With statement_required
    // false a plan change goes straight on; with it true, blocking and handing over first stop at
    // the statement dialog.
    server.respond("/quenlo.BillingService/PreviewRefundStatement", [this](const test::CapturedCall&) {
      quenlo::RefundStatementPreviewResponse preview;
      preview.set_required(statement_required);
      preview.set_text("The unused 12 days are returned to the payer.");
      preview.set_expected_amount("396.00");
      return ok(preview);
    });
    // Built once and copied into the handler, so each accepted plan change answers with the same
    // invoice "inv1". That id must match the one in the PayInvoice answer below.
    quenlo::PlanChangeResponse change;
    change.mutable_invoice()->set_id("inv1");
    change.mutable_invoice()->set_number("INV-1");
    change.mutable_invoice()->set_status("issued");
    change.mutable_invoice()->set_plan_name("Pro");
    change.mutable_invoice()->set_amount("990.00");
    change.mutable_invoice()->set_kind("change");
    server.respond("/quenlo.BillingService/ChangePlan", [this, change](const test::CapturedCall&) {
      return refuse_plan ? refused() : ok(change);
    });
    // Carries just the id and the status. The amount is left out, yet the invoice list still has
    // to show "990.00 · paid" after a payment, so the row must keep the amount it already had.
    quenlo::InvoiceResponse paid;
    paid.mutable_invoice()->set_id("inv1");
    paid.mutable_invoice()->set_status("paid");
    server.reply("/quenlo.BillingService/PayInvoice", paid);
    // Always answers "Issued" for inv1, even after PayInvoice. The capital letter differs from the
    // "issued" of the plan change, and the pay link is expected for this spelling as well.
    server.respond("/quenlo.BillingService/ListInvoices", [this](const test::CapturedCall&) {
      quenlo::ListInvoicesResponse out;
      if (!no_invoices) {
        *out.add_invoices() = invoice("inv1", "Pro", "990.00", "Issued");
        *out.add_invoices() = invoice("inv0", "Start", "0.00", "paid");
      }
      return ok(out);
    });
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
    // Hides the base fixture's function of the same name. The qualified call is needed, since a
    // plain on_top<T>() would call this function again without end.
    T* found = test::AppRoadTest::on_top<T>();
    // A dialog that is built but not yet mapped counts as absent, so polling on this waits until
    // it can be clicked.
    return found && found->get_mapped() ? found : nullptr;
  }
  // A mapped button of the top dialog showing `text`.
  Gtk::Button* top_button(const std::string& text) {
    // Gives the first match in the dialog. Disabled buttons are passed over, so a non-null result
    // also tells that a dialog has enabled its controls again; the tests of refused changes wait
    // on exactly that.
    Gtk::Widget* top = top_dialog();
    if (!top) return nullptr;
    for (auto* button : test::find_all<Gtk::Button>(*top)) {
      if (button->get_mapped() && button->is_sensitive() && test::shows_text(*button, text)) return button;
    }
    return nullptr;
  }
  // Waits for the button, then clicks it. The function returns void because ASSERT_TRUE leaves it
  // with a plain return. A failure therefore ends press() and not the test that called it, and the
  // calling test carries on with its next step.
  void press(const std::string& text) {
    Gtk::Button* button = nullptr;
    ASSERT_TRUE(test::run_until([&] { return (button = top_button(text)) != nullptr; })) << text;
    painted_twice();
    test::click_button(*button);
  }
  // Finds the column by its field name, so reordering the table breaks no test. Without an
  // "action" column the result equals the number of columns, an index past the last one.
  std::size_t action_column(app::GenericTable& table) {
    const auto& columns = table.model().columns();
    return static_cast<std::size_t>(
        std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.field == "action"; }) -
        columns.begin());
  }

  // Clicks the workspace's edit button in `table` and waits for its card.
  app::WorkspaceEditCard* open_card(app::GenericTable& table) {
    app::WorkspaceEditCard* card = nullptr;
    if (!test::click_cell_button(table, 0, action_column(table), app::tr("workspace_edit_title")))
      return nullptr;
    // The result of the wait is ignored on purpose: when time runs out, the last poll has stored
    // nullptr in card, and the caller sees that.
    test::run_until([&] { return (card = on_top<app::WorkspaceEditCard>()) != nullptr; });
    return card;
  }
  // Signed in, the workspace list shown in `language`, the card of the
  // workspace open.
  app::WorkspaceEditCard* signed_in_card(const std::string& language = "en") {
    if (!sign_in_and_open<app::WorkspaceListScreen>("/app/workspace/list")) return nullptr;
    // The language is switched after signing in and before the list is looked up, so the rows and
    // the card are read in the new language. The wait ends once the customizer reports the new
    // code.
    if (language != "en") {
      root().frame().actions.change_language(app::Language::from_code(language));
      if (!test::run_until([&] { return root().frame().customizer.current_language().code == language; }))
        return nullptr;
    }
    app::WorkspaceListScreen* list = nullptr;
    // The screen is looked up again on each poll, so no pointer to a replaced one is kept. Both
    // conditions matter: the row must have arrived, and the grid must be on screen before its cell
    // can be clicked.
    if (!test::run_until([&] {
          list = screen_as<app::WorkspaceListScreen>();
          if (!list) return false;
          auto& table = list->page().table_box().table();
          return table.model().grid().row_count() == 1 && table.grid_view().get_mapped();
        }))
      return nullptr;
    painted_twice();
    return open_card(list->page().table_box().table());
  }
  // The card, the plan "Pro" picked in it and shown, nothing saved yet.
  app::WorkspaceEditCard* card_with_pro_picked() {
    // Leaves the choice as a draft in the card: no request for the plan has gone out when this
    // returns, so tests can count ChangePlan calls from zero.
    app::WorkspaceEditCard* card = signed_in_card();
    if (!card) return nullptr;
    painted_twice();
    test::click_button(*card->plan_edit_button());
    press("Pro");
    // Comparing with the same pointer shows that the picker has closed and that the card was kept,
    // not built again. The name alone could match too early, while the picker is still on top.
    if (!test::run_until(
            [&] { return on_top<app::WorkspaceEditCard>() == card && card->plan_name_shown() == "Pro"; }))
      return nullptr;
    return card;
  }
  // Presses the card's button `key` and waits for the `T` of the dialog it
  // opens.
  template <typename T>
  T* open_from(app::WorkspaceEditCard& card, const char* key) {
    // A missing button gives nullptr, the same result as a dialog that never appears, so one
    // ASSERT_NE in the test covers both.
    Gtk::Button* button = card.action_button(key);
    if (!button) return nullptr;
    painted_twice();
    test::click_button(*button);
    T* found = nullptr;
    test::run_until([&] { return (found = on_top<T>()) != nullptr; });
    if (found) painted_twice();
    return found;
  }
  // Signed in, the card's list `key` of members or invitations open with
  // its `rows` rows loaded.
  app::WorkspacePeopleList* people_list(const char* key, std::size_t rows) {
    app::WorkspaceEditCard* card = signed_in_card();
    if (!card) return nullptr;
    auto* people = open_from<app::WorkspacePeopleList>(*card, key);
    if (!people) return nullptr;
    auto& list = people->list();
    // Asks for both conditions, because a list can be loaded and still hold another number of rows
    // than the test prepared. The count also guards the later reads by row index.
    return test::run_until([&] { return list.loaded() && list.row_count() == rows; }) ? people : nullptr;
  }
  // The workspace the last call to `path` was about.
  std::string asked_about(const std::string& path) const {
    // Reads the request as a WorkspaceScopedRequest whatever the path. Protobuf bytes do not name
    // their type, so a path with another request message could parse without an error and give a
    // wrong id; use it for ListInvoices, ListPayments and the like.
    return last_request<quenlo::WorkspaceScopedRequest>(path).workspace_id();
  }
  // Puts `text` into the list's filter field.
  void filter(app::LocalFilterList& list, const std::string& text) {
    // One turn of the main loop with no waiting is enough, since this list filters rows it already
    // holds. ServerSearchList is different: it waits for kSearchDelay and asks its loader.
    list.field().entry().set_text(text);
    test::pump_for(0ms);
  }

  // From here on stands the state the handlers share with the tests. The fields are atomic, so a
  // handler may read one on another thread while a test writes it.
  std::atomic<bool> renamed{false};
  std::atomic<bool> member_added{false};
  std::atomic<bool> invited{false};
  std::atomic<bool> deleted{false};
  std::atomic<bool> no_invoices{false};
  std::atomic<bool> statement_required{false};
  std::atomic<bool> plan_locked{false};
  // The roles listed for u2. The start value 2 is the editor's bit, the same one the first test
  // ticks in the add form, so the listing agrees with what was sent.
  std::atomic<std::int64_t> member_acl{std::int64_t{1} << 1};
  std::atomic<bool> invite_deactivated{false};
  // The server refuses the rename, the plan change, or a change of a
  // member or an invitation.
  std::atomic<bool> refuse_update{false};
  std::atomic<bool> refuse_plan{false};
  std::atomic<bool> refuse_people{false};
};

// One long session, and its order matters: the new name is typed first but saved last, after the
// member and invitation dialogs have been opened and closed above the card. That "Site 8" still
// reaches the server shows that the draft survives those visits.
TEST_F(WorkspaceCardTest, TheOwnerRenamesAddsAMemberInvitesChangesThePlanAndPays) {
  auto* list = sign_in_and_open<app::WorkspaceListScreen>("/app/workspace/list");
  ASSERT_NE(list, nullptr);
  auto* shown = &list->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return shown->model().grid().row_count() == 1 && shown->grid_view().get_mapped(); }));
  // Members are added with the workspace's own session: the owner enters
  // the workspace first and comes back to the list.
  painted_twice();
  // A click on an ordinary cell of the row enters the workspace, unlike the buttons in the action
  // column. Connect answers with the workspace's tokens on the way.
  test::click_table_cell(*shown, 0, 1);
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/ws/warehouses"; }, 20s));
  ASSERT_TRUE(root().navigator().to("/app/workspace/list"));
  // The screen is looked up again after the return. The pointer "shown" belongs to the visit
  // before, and from here on the test uses just the new table.
  ASSERT_TRUE(
      test::run_until([&] { return (list = screen_as<app::WorkspaceListScreen>()) != nullptr; }, 20s));
  auto& table = list->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 1 && table.grid_view().get_mapped(); }));
  painted_twice();
  app::WorkspaceEditCard* card = open_card(table);
  ASSERT_NE(card, nullptr);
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
  // Two rows can appear only after the add was accepted and the list loaded again. The counts in
  // the message tell a missing call from a missing reload.
  ASSERT_TRUE(test::run_until([&] { return members->list().row_count() == 2; }))
      << calls_to("/quenlo.WorkspaceService/AddMemberByEmail") << " adds, "
      << calls_to("/quenlo.WorkspaceService/ListMembers") << " listings, form on top "
      << (on_top<app::MemberAddForm>() != nullptr);
  const auto added =
      last_request<quenlo::AddMemberByEmailRequest>("/quenlo.WorkspaceService/AddMemberByEmail");
  EXPECT_EQ(added.email(), "boris@mail.ru");
  // Ticking the box of bit 1 must give the mask 2, not the bit number 1.
  EXPECT_EQ(added.acl(), std::int64_t{1} << 1);
  EXPECT_EQ(added.workspace_id(), "w1");
  EXPECT_EQ(members->list().counter_text(), "2 / 2");
  painted_twice();
  test::save_png(window, "workspace_members");
  press(app::tr("cancel"));
  // The same pointer shows that cancel returned to the card left open and did not make another.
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
  // A lenient parser would read "5x" as 5 or as no limit. The form must show an error in its field
  // instead, and the call count after it proves that nothing was sent.
  create->max_uses_field().entry().set_text("5x");
  painted_twice();
  test::click_button(create->save_button());
  ASSERT_TRUE(test::run_until([&] { return create->max_uses_field().error().has_value(); }));
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/CreateInvite"), 0u) << "not sent as unlimited";
  create->max_uses_field().entry().set_text("5");
  test::click_button(create->save_button());
  ASSERT_TRUE(test::run_until([&] { return invites->list().row_count() == 1; }));
  const auto invite = last_request<quenlo::CreateInviteRequest>("/quenlo.WorkspaceService/CreateInvite");
  // Presence is checked apart from the value, because an unset maximum means an unlimited
  // invitation.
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
  // One click sends the rename, then the plan change, and then opens the payment dialog. Once that
  // dialog is on top both requests have been recorded, so they can be read below without another
  // wait.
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
  // The dialogs close before the reloaded list has to be there, so the name is polled. starts_with
  // leaves room for further text in the cell.
  ASSERT_TRUE(test::run_until([&] {
    return table.model().grid().row_count() == 1 &&
           table.model().grid().row(0).text("name").starts_with("Site 8");
  }));
  expect_no_not_found();
}

// Pays from the list and checks the row in place, then opens the list a second time with nothing
// to show. Both halves use one card, so the second opening also shows that the dialog asks the
// server afresh.
TEST_F(WorkspaceCardTest, APaidInvoiceReadsPaidWithoutItsPayLinkAndNoInvoicesReadNoData) {
  app::WorkspaceEditCard* card = signed_in_card();
  ASSERT_NE(card, nullptr);
  auto* invoices = open_from<app::InvoiceListBody>(*card, "workspace_invoices_btn");
  ASSERT_NE(invoices, nullptr);
  EXPECT_EQ(asked_about("/quenlo.BillingService/ListInvoices"), "w1");
  // Of the two scripted invoices, inv1 is "Issued" and inv0 is "paid", so one line remains to pay.
  ASSERT_EQ(invoices->pay_lines().size(), 1u) << "only the issued invoice awaits payment";
  EXPECT_TRUE(test::shows_text(*invoices, app::tr("invoice_pay_button")));
  EXPECT_TRUE(test::shows_text(*invoices, "990.00 · Issued"));
  test::save_png(window, "workspace_invoices");

  test::click_button(*invoices->pay_lines().front());
  app::InvoicePayBody* pay = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (pay = on_top<app::InvoicePayBody>()) != nullptr; }));
  painted_twice();
  test::click_button(pay->pay_button());
  app::PaymentStubBody* stub = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (stub = on_top<app::PaymentStubBody>()) != nullptr; }));
  painted_twice();
  test::click_button(stub->ok_button());
  ASSERT_TRUE(test::run_until([&] { return on_top<app::InvoiceListBody>() == invoices; }))
      << "the confirmation and the payment dialog close, the list stays";
  EXPECT_EQ(last_request<quenlo::InvoiceIdRequest>("/quenlo.BillingService/PayInvoice").id(), "inv1");
  // ListInvoices would still say "Issued", so the new status can only come from the payment. A
  // reload of the list at this point would bring the pay link back and fail the checks below.
  ASSERT_TRUE(test::run_until([&] { return invoices->pay_lines().empty(); }));
  EXPECT_EQ(invoices->invoices().front().status, "paid");
  EXPECT_TRUE(test::shows_text(*invoices, "990.00 · paid"));
  EXPECT_FALSE(test::shows_text(*invoices, app::tr("invoice_pay_button")));
  painted_twice();
  test::save_png(window, "workspace_invoice_paid");
  press(app::tr("cancel"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));

  // Must be set before the dialog is opened again, because the handler reads it while the list
  // loads.
  no_invoices = true;
  invoices = open_from<app::InvoiceListBody>(*card, "workspace_invoices_btn");
  ASSERT_NE(invoices, nullptr);
  EXPECT_TRUE(test::shows_text(*invoices, app::tr("no_data")));
  // The dialog's buttons stand below its body, in view; the header's × aside.
  ASSERT_NE(top_dialog(), nullptr);
  // Collects the dialog's buttons without those of its header, so the count below speaks for the
  // footer and the body alone. An empty list must offer no pay button.
  std::vector<Gtk::Button*> buttons;
  for (Gtk::Button* b : mapped_buttons(*top_dialog()))
    if (!dynamic_cast<app::HeaderIconButton*>(b)) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 1u) << "only cancel";
  EXPECT_TRUE(test::shows_text(*buttons.front(), app::tr("cancel")));
  expect_no_not_found();
}

// The subscriptions and the activity journal filter what they were given,
// in either language.
class WorkspaceHistoryTest : public WorkspaceCardTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Runs after the base constructor, so it adds to a server already scripted there. It prepares
  // both histories before any test opens them.
  WorkspaceHistoryTest() {
    quenlo::ListSubscriptionsResponse subscriptions;
    // The rows differ in one respect at a time: "active" against "Active" for the status icon, an
    // e-mail in the first row only for the filter, and a plan id the plan list does not know.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"p2", "active", "boris@mail.ru"}, {"p1", "Active", ""}, {"legacy-9", "expired", ""}};
    for (const auto& [plan_id, status, email] : rows) {
      auto* s = subscriptions.add_subscriptions();
      s->set_plan_id(plan_id);
      s->set_status(status);
      if (*email) s->set_created_by_email(email);
    }
    // An expiry in the year 9999 reads as unlimited.
    subscriptions.mutable_subscriptions(0)->mutable_expires_at()->set_seconds(253402214400);
    server.reply("/quenlo.BillingService/ListSubscriptions", subscriptions);
    // The events cover three shapes of the second line: a user alone, a user with a reason, and a
    // reason alone. The last two actions have no translated title and must appear as the code
    // itself.
    quenlo::ListActivityJournalResponse journal;
    auto* login = journal.add_events();
    login->set_action("user_login");
    login->set_user_email("anna@mail.ru");
    auto* deleted = journal.add_events();
    deleted->set_action("Setdelete");  // not the known code: shown as it came
    deleted->set_user_name("Boris");
    deleted->set_reason("overdue");
    auto* custom = journal.add_events();
    custom->set_action("custom_thing");
    custom->set_reason("manual");
    server.reply("/quenlo.WorkspaceService/ListActivityJournal", journal);
  }
};

// Each filter case is checked by its counter and by its titles, since a right count could still
// hide the wrong rows. Running it in two languages shows which texts depend on the translation and
// which do not.
TEST_P(WorkspaceHistoryTest, SubscriptionsAndTheJournalFilterByTheirOwnTexts) {
  const std::string language = GetParam();
  app::WorkspaceEditCard* card = signed_in_card(language);
  ASSERT_NE(card, nullptr);

  auto* subscriptions = open_from<app::LocalFilterList>(*card, "workspace_subscriptions_btn");
  ASSERT_NE(subscriptions, nullptr);
  EXPECT_EQ(subscriptions->counter_text(), "3 / 3");
  const auto rows = shown_rows(*subscriptions);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(titles(*subscriptions), (std::vector<std::string>{"Pro", "Start", "legacy-9"}));
  // The icons are compared with each other and not with names, so they can be redrawn without
  // touching the test. "Active" must share its icon with "expired".
  EXPECT_NE(rows[0].icon, rows[1].icon) << "only the exact status \"active\" is active";
  EXPECT_EQ(rows[1].icon, rows[2].icon);
  ASSERT_EQ(rows[0].texts.size(), 2u);
  EXPECT_NE(rows[0].texts[1].find(app::tr("workspace_tariff_unlimited")), std::string::npos)
      << rows[0].texts[1];
  // The language is part of the name, so the second run does not overwrite the picture of the
  // first.
  test::save_png(window, "workspace_subscriptions_" + language);
  // The counter reads as rows shown out of rows held, such as "1 / 3". With no match it is a bare
  // "0", not "0 / 3".
  struct Case {
    const char* typed;
    const char* counter;
    std::vector<std::string> titles;
  };
  // Case is ignored, and more is searched than is shown: "P1" finds the row titled "Start" by its
  // plan id, "boris" finds the creator. "active" matches both "active" and "Active", hence two
  // rows, though just one has the active icon. A filter of blanks counts as none and shows all
  // three.
  const Case by_plan[] = {{"pro", "1 / 3", {"Pro"}},
                          {"P1", "1 / 3", {"Start"}},
                          {"LEGACY", "1 / 3", {"legacy-9"}},
                          {"active", "2 / 3", {"Pro", "Start"}},
                          {"boris", "1 / 3", {"Pro"}},
                          {"zzz", "0", {}},
                          {"   ", "3 / 3", {"Pro", "Start", "legacy-9"}}};
  for (const auto& c : by_plan) {
    filter(*subscriptions, c.typed);
    EXPECT_EQ(subscriptions->counter_text(), c.counter) << c.typed;
    EXPECT_EQ(titles(*subscriptions), c.titles) << c.typed;
  }
  // The last case showed the whole list again, so the filter is set once more to reach the empty
  // state.
  filter(*subscriptions, "zzz");
  EXPECT_TRUE(test::shows_text(*subscriptions, app::tr("no_data")));
  press(app::tr("cancel"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));

  auto* journal = open_from<app::LocalFilterList>(*card, "workspace_events_btn");
  ASSERT_NE(journal, nullptr);
  const auto asked =
      last_request<quenlo::ListActivityJournalRequest>("/quenlo.WorkspaceService/ListActivityJournal");
  EXPECT_EQ(asked.workspace_id(), "w1");
  // The client asks for at most 100 events; this pins the limit it sends.
  EXPECT_EQ(asked.limit(), 100);
  const std::string entered = app::tr("workspace_event_action_user_login");
  // If title and code were the same text, the filter cases below could not tell which of the two
  // is searched.
  ASSERT_NE(entered, "user_login");
  EXPECT_EQ(titles(*journal), (std::vector<std::string>{entered, "Setdelete", "custom_thing"}));
  const auto events = shown_rows(*journal);
  ASSERT_EQ(events.size(), 3u);
  // User and reason are joined by " · ". The next event has no user, so neither the label nor the
  // separator may remain and the line is just "manual".
  EXPECT_EQ(events[1].texts.back(), app::tr("workspace_event_user") + ": Boris · overdue");
  EXPECT_EQ(events[2].texts.back(), "manual");
  painted_twice();
  test::save_png(window, "workspace_journal_" + language);
  // A word of the translated title finds nothing; the code finds the event.
  const std::string word = entered.substr(0, entered.find(' '));
  // "LOGIN" finds "user_login" through the code in both languages. "boris" and "Overdue" find the
  // second event by its user and by its reason. The empty text ends the filter and brings the
  // three events back.
  const Case by_code[] = {{word.c_str(), "0", {}},
                          {"LOGIN", "1 / 3", {entered}},
                          {"boris", "1 / 3", {"Setdelete"}},
                          {"Overdue", "1 / 3", {"Setdelete"}},
                          {"", "3 / 3", {entered, "Setdelete", "custom_thing"}}};
  for (const auto& c : by_code) {
    filter(*journal, c.typed);
    EXPECT_EQ(journal->counter_text(), c.counter) << c.typed;
    EXPECT_EQ(titles(*journal), c.titles) << c.typed;
  }
  expect_no_not_found();
}

// Runs the test once in each of the two languages; the value reaches it through GetParam().
INSTANTIATE_TEST_SUITE_P(Languages, WorkspaceHistoryTest, ::testing::Values("en", "ru"));

TEST_F(WorkspaceCardTest, PaymentsAreColouredByDirectionAndFilteredByTheirTexts) {
  quenlo::ListPaymentsResponse payments;
  // Each row has a reason to be there: an ordinary payment, a refund by its type (with a capital
  // letter) although its direction is 1, and a payment whose direction is -1. The second has no
  // status, so that line must vanish.
  const std::tuple<const char*, int, const char*, const char*, const char*> rows[] = {
      {"payment", 1, "990.00", "INV-1", "succeeded"},
      {"Refund", 1, "396.00", "INV-0", ""},
      {"payment", -1, "120.00", "INV-2", "done"}};
  for (const auto& [type, direction, amount, number, status] : rows) {
    auto* p = payments.add_payments();
    p->set_id(std::string("pm-") + number);
    p->set_type(type);
    p->set_direction(direction);
    p->set_amount(amount);
    p->set_invoice_number(number);
    p->set_status(status);
  }
  // Only the first payment gets a date and only the third a description, so a filter by either
  // must find exactly one row.
  payments.mutable_payments(0)->mutable_created_at()->set_seconds(1741338300);  // 7 March 2025
  payments.mutable_payments(2)->set_description("Correction");
  // Scripted before the card opens the list, since the answer is read on opening.
  server.reply("/quenlo.BillingService/ListPayments", payments);
  app::WorkspaceEditCard* card = signed_in_card();
  ASSERT_NE(card, nullptr);
  auto* list = open_from<app::LocalFilterList>(*card, "workspace_transactions_btn");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(asked_about("/quenlo.BillingService/ListPayments"), "w1");
  EXPECT_EQ(list->counter_text(), "3 / 3");
  const auto shown = shown_rows(*list);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].icon, shown[1].icon) << "a refund is drawn apart from a payment";
  EXPECT_EQ(shown[1].icon, shown[2].icon) << "so is a payment going out";
  // Compares the whole subtitle, so an empty status or date line left behind would fail here.
  EXPECT_EQ(shown[1].texts.back(),
            app::tr("invoice_pay_number") + ": INV-0\n" + app::tr("invoice_pay_amount") + ": 396.00")
      << "no status and no date line";
  test::save_png(window, "workspace_payments");
  struct Case {
    const char* typed;
    const char* counter;
  };
  // "-1" is found in the number "INV-1" of the first row. The third row has the direction -1; if
  // the direction were searched as well, the counter would read "2 / 3". The date is matched in
  // the form 2025-03-07.
  const Case cases[] = {{"inv-0", "1 / 3"},      {"SUCCEEDED", "1 / 3"}, {"2025-03-07", "1 / 3"},
                        {"correction", "1 / 3"}, {"-1", "1 / 3"},        {"zzz", "0"}};
  for (const auto& c : cases) {
    filter(*list, c.typed);
    EXPECT_EQ(list->counter_text(), c.counter) << c.typed;
  }
  // The clear button empties the filter and hides.
  const auto clear = mapped_buttons(*list);
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_TRUE(test::shows_text(*list, app::tr("no_data")));
  painted_twice();
  test::click_button(*clear.front());
  ASSERT_TRUE(test::run_until([&] { return list->counter_text() == "3 / 3"; }));
  EXPECT_EQ(list->field().text(), "");
  EXPECT_FALSE(clear.front()->get_visible());
  expect_no_not_found();
}

// Saves the same draft four times under different refusals, without reopening the card. The call
// counts show how far each save went.
TEST_F(WorkspaceCardTest, AFailedNameSaveChangesNoPlanAndTheCardKeepsWhatWasEntered) {
  app::WorkspaceEditCard* card = card_with_pro_picked();
  ASSERT_NE(card, nullptr);
  struct Case {
    const char* name;
    bool refuse_update;
    bool refuse_plan;
    // The counts are running totals of the whole test, refused calls included. They must be
    // adjusted for the later cases when one is inserted.
    std::size_t updates;  // so far
    std::size_t plan_changes;
    app::SnackBarStyle notice;
    std::string notice_text;  // "": the server's refusal as the client words it
  };
  // A blank name stops before any call: 0 and 0. A refused rename adds one update and no plan
  // change: 1 and 0. Then the rename passes and the plan is refused: 2 and 1, and again 3 and 2.
  // In the last two the notice still reports the update, since the name was saved.
  const Case cases[] = {
      {"   ", false, false, 0, 0, app::SnackBarStyle::error, app::tr("workspace_name_required")},
      {" Site 9", true, false, 1, 0, app::SnackBarStyle::error, ""},
      // The plan change refused: the next save renames again first.
      {"Site 9", false, true, 2, 1, app::SnackBarStyle::info, app::tr("workspace_updated")},
      {"Site 10", false, true, 3, 2, app::SnackBarStyle::info, app::tr("workspace_updated")},
  };
  for (const auto& c : cases) {
    refuse_update = c.refuse_update;
    refuse_plan = c.refuse_plan;
    // Cleared before the click, so that the notice found below belongs to this save and not to the
    // one before.
    notices().clear();
    card->name_field().entry().set_text(c.name);
    painted_twice();
    test::click_button(card->save_button());
    // The server counts a call before the client has its answer, so the test also waits until the
    // card is no longer saving. For the blank name the counts match at once, and the wait for a
    // notice below does the work.
    ASSERT_TRUE(test::run_until([&] {
      return calls_to("/quenlo.WorkspaceService/Update") == c.updates &&
             calls_to("/quenlo.BillingService/ChangePlan") == c.plan_changes && !card->saving();
    })) << c.name;
    ASSERT_TRUE(test::run_until([&] { return notices().current().has_value(); })) << c.name;
    EXPECT_EQ(notices().current()->style, c.notice) << c.name;
    if (!c.notice_text.empty()) {
      EXPECT_EQ(notices().current()->message, c.notice_text) << c.name;
    }
    EXPECT_EQ(on_top<app::WorkspaceEditCard>(), card) << c.name;
    // Even the leading blank of " Site 9" must stay in the field.
    EXPECT_EQ(card->name_field().text(), c.name) << "kept as typed";
    EXPECT_EQ(card->plan_name_shown(), "Pro") << c.name;
    EXPECT_NE(card->plan_edit_button(), nullptr) << c.name;
  }
  EXPECT_EQ(last_request<quenlo::UpdateWorkspaceRequest>("/quenlo.WorkspaceService/Update").name(),
            "Site 10");
  EXPECT_EQ(last_request<quenlo::ChangePlanRequest>("/quenlo.BillingService/ChangePlan").plan_id(), "p2");
  painted_twice();
  test::save_png(window, "workspace_card_save_refused");
  expect_no_not_found();
}

// The card closed with Escape while the name is being saved: the save and
// the plan picked are one operation of the list's controller, so the plan
// is still sent once the name is saved.
TEST_F(WorkspaceCardTest, ACardClosedWhileItsNameIsSavedStillSendsThePlan) {
  app::WorkspaceEditCard* card = card_with_pro_picked();
  ASSERT_NE(card, nullptr);
  // Must come before the click, or the answer could arrive before the card is closed.
  server.hold("/quenlo.WorkspaceService/Update");
  card->name_field().entry().set_text("Site 9");
  painted_twice();
  test::click_button(card->save_button());
  // Makes sure the request has reached the server. Closing the card earlier would test a save that
  // never started.
  ASSERT_TRUE(test::run_until([&] { return server.held("/quenlo.WorkspaceService/Update") == 1u; }));
  // Set up while the card still exists. After Escape the pointer must not be used again, and the
  // watch alone tells that the widget is gone.
  const test::DestroyWatch closed(*card);
  test::press_key(window, GDK_KEY_Escape);
  // The card and its own tasks are gone before the answer comes.
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && closed.gone(); }));
  server.release("/quenlo.WorkspaceService/Update");
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.BillingService/ChangePlan") == 1u; }))
      << "the plan was never sent";
  EXPECT_EQ(last_request<quenlo::ChangePlanRequest>("/quenlo.BillingService/ChangePlan").plan_id(), "p2");
  expect_no_not_found();
}

// Members, then back: the card stands as it was left, scrolled where the
// user had scrolled it, the focus on the button that opened Members.
TEST_F(WorkspaceCardTest, BackFromMembersTheCardKeepsItsPlaceAndItsFocus) {
  app::WorkspaceEditCard* card = signed_in_card();
  ASSERT_NE(card, nullptr);
  Gtk::ScrolledWindow* scroller = nullptr;
  // Walks up from the card to the nearest scrolling ancestor. The loop ends at the top of the
  // widget tree, where the parent is null.
  for (Gtk::Widget* w = card->get_parent(); w && !scroller; w = w->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(w);
  ASSERT_NE(scroller, nullptr) << "the card does not scroll";
  auto v = scroller->get_vadjustment();
  // upper minus page size is the largest scroll position. At least 100 pixels are asked for, so
  // that a card jumping back to its top would be plainly visible in the comparison.
  ASSERT_TRUE(test::run_until([&] { return v->get_upper() - v->get_page_size() > 100; }))
      << "the card at 1280x720 has nothing to scroll";
  v->set_value(v->get_upper() - v->get_page_size());
  painted_twice();
  Gtk::Button* members = card->action_button("workspace_members_btn");
  ASSERT_NE(members, nullptr);
  // The y position of the button in the window, which moves with the scrolling. Measuring the
  // button and not the adjustment also catches a change in the layout above it.
  const auto place = [&] {
    int x = 0;
    int y = 0;
    members->translate_coordinates(window, 0, 0, x, y);
    return y;
  };
  const int left_at = place();
  // Opened from the keyboard: the focus on Members, Space.
  members->grab_focus();
  test::press_key(window, GDK_KEY_space);
  ASSERT_TRUE(test::run_until([&] {
    auto* people = on_top<app::WorkspacePeopleList>();
    return people && people->list().loaded();
  }));
  painted_twice();
  press(app::tr("cancel"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));
  // Gives a late scroll or focus change time to show itself before the position is compared.
  for (int i = 0; i < 3; ++i) painted_twice();
  EXPECT_EQ(place(), left_at) << "the card stands " << place() - left_at << " px higher up than it was left";
  Gtk::Widget* focus = window.get_focus();
  EXPECT_EQ(focus, members) << "the focus is on " << (focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "nothing")
                            << ", not on the button that opened Members";
}

TEST_F(WorkspaceCardTest, AMembersRolesChangeAndTheMemberIsRemovedOnceConfirmed) {
  // Set before signing in, so the first listing already has two members and people_list can wait
  // for both.
  member_added = true;
  auto* members = people_list("workspace_members_btn", 2);
  ASSERT_NE(members, nullptr);
  auto& list = members->list();
  // Row 1 is the added member, and an unfinished reload yields "", so this can be polled directly.
  auto roles_shown = [&] { return last_subtitle_line(list, 2, 1); };
  const std::string roles_line = app::tr("workspace_member_acl") + ": ";
  EXPECT_EQ(roles_shown(), roles_line + app::ws_role_bit_name(1));

  // The row itself is a button, found here by the e-mail it shows.
  press("boris@mail.ru");
  app::AclRolesSelectorBox* roles = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (roles = on_top<app::AclRolesSelectorBox>()) != nullptr; }));
  ASSERT_NE(roles->check_of(3), nullptr);
  EXPECT_TRUE(roles->check_of(1)->get_active()) << "the card starts from the member's roles";
  EXPECT_FALSE(roles->check_of(3)->get_active());
  // Manager becomes Owner: each click shows and adds to the one before.
  for (int bit : {3, 1}) {
    painted_twice();
    test::click_button(*roles->check_of(bit));
  }
  EXPECT_TRUE(roles->check_of(3)->get_active());
  EXPECT_FALSE(roles->check_of(1)->get_active());
  painted_twice();
  test::save_png(window, "workspace_member_card");
  // Refused: the card stays, its controls enabled again.
  refuse_people = true;
  press(app::tr("save"));
  // The count alone would be reached while the answer is still under way. top_button ignores
  // disabled buttons, so finding the remove button means the refusal has been handled.
  ASSERT_TRUE(test::run_until([&] {
    return calls_to("/quenlo.WorkspaceService/UpdateMemberACL") == 1u &&
           top_button(app::tr("workspace_member_remove")) != nullptr;
  }));
  EXPECT_EQ(on_top<app::AclRolesSelectorBox>(), roles);
  refuse_people = false;
  press(app::tr("save"));
  // Waits for the member's card to close and for the list to show the new role. The listing takes
  // its mask from the accepted request, so the line proves that the list was loaded again.
  ASSERT_TRUE(test::run_until([&] {
    return on_top<app::WorkspacePeopleList>() == members &&
           roles_shown() == roles_line + app::ws_role_bit_name(3);
  })) << roles_shown();
  const auto changed =
      last_request<quenlo::UpdateMemberACLRequest>("/quenlo.WorkspaceService/UpdateMemberACL");
  EXPECT_EQ(changed.workspace_id(), "w1");
  EXPECT_EQ(changed.member_id(), "u2");
  EXPECT_EQ(changed.new_acl(), std::int64_t{1} << 3);

  // Removing: cancelling the confirmation keeps the member and the card.
  press("boris@mail.ru");
  press(app::tr("workspace_member_remove"));
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("OK")) != nullptr; }));
  painted_twice();
  test::save_png(window, "workspace_member_remove_confirm");
  press(app::tr("cancel"));
  // The remove button is found again only once the confirmation on top of it has gone, so the
  // count of zero below is read after the cancel took effect.
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("workspace_member_remove")) != nullptr; }));
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/RemoveMember"), 0u);
  press(app::tr("workspace_member_remove"));
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("OK")) != nullptr; }));
  press(app::tr("OK"));
  ASSERT_TRUE(test::run_until(
      [&] { return on_top<app::WorkspacePeopleList>() == members && list.row_count() == 1u; }));
  const auto removed = last_request<quenlo::RemoveMemberRequest>("/quenlo.WorkspaceService/RemoveMember");
  EXPECT_EQ(removed.workspace_id(), "w1");
  EXPECT_EQ(removed.member_id(), "u2");
  EXPECT_EQ(list.counter_text(), "1 / 1");
  expect_no_not_found();
}

TEST_F(WorkspaceCardTest, AnInvitationIsDeactivatedFromItsCardOnceConfirmed) {
  // Set before the list is opened, so people_list finds its one invitation.
  invited = true;
  auto* invites = people_list("workspace_invitations_btn", 1);
  ASSERT_NE(invites, nullptr);
  auto& list = invites->list();
  const std::string active_line = app::tr("workspace_invite_is_active") + ": ";
  auto last_line = [&] { return last_subtitle_line(list, 1, 0); };
  EXPECT_EQ(last_line(), active_line + "✓");
  const std::string title = "tok-0123456789abcdef…";

  press(title);
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("workspace_invite_deactivate")) != nullptr; }));
  EXPECT_TRUE(test::shows_text(*top_dialog(), app::tr("workspace_invite_status_active")));
  painted_twice();
  test::save_png(window, "workspace_invite_card");
  // Refused: the card stays, its controls enabled again.
  refuse_people = true;
  press(app::tr("workspace_invite_deactivate"));
  press(app::tr("OK"));
  // As with a member's roles, the button must be enabled again and not just the call counted.
  ASSERT_TRUE(test::run_until([&] {
    return calls_to("/quenlo.WorkspaceService/DeactivateInvite") == 1u &&
           top_button(app::tr("workspace_invite_deactivate")) != nullptr;
  }));
  refuse_people = false;
  press(app::tr("workspace_invite_deactivate"));
  press(app::tr("OK"));
  // The mark changes from ✓ to ✗ through a new listing, because only the server's flag holds the
  // new state.
  ASSERT_TRUE(test::run_until([&] {
    return on_top<app::WorkspacePeopleList>() == invites && last_line() == active_line + "✗";
  })) << last_line();
  const auto deactivated =
      last_request<quenlo::DeactivateInviteRequest>("/quenlo.WorkspaceService/DeactivateInvite");
  EXPECT_EQ(deactivated.workspace_id(), "w1");
  EXPECT_EQ(deactivated.invite_id(), "i1");

  // The card of the deactivated invitation offers no deactivation.
  press(title);
  // Being no longer the top dialog shows that the list is covered by the invitation's card. Only
  // then is a missing deactivate button a statement about that card.
  ASSERT_TRUE(test::run_until([&] {
    return on_top<app::WorkspacePeopleList>() == nullptr &&
           test::shows_text(*top_dialog(), app::tr("workspace_invite_status_deactivated"));
  }));
  EXPECT_FALSE(test::shows_text(*top_dialog(), app::tr("workspace_invite_deactivate")));
  press(app::tr("cancel"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspacePeopleList>() == invites; }));
  expect_no_not_found();
}

TEST_F(WorkspaceCardTest, ALockedPlanOffersOnlyItsExplanation) {
  // The lock travels with the workspace in the listing, so it must be set before signing in.
  plan_locked = true;
  app::WorkspaceEditCard* card = signed_in_card();
  ASSERT_NE(card, nullptr);
  // The edit button is absent and not merely disabled; the lock button stands in its place.
  EXPECT_EQ(card->plan_edit_button(), nullptr);
  ASSERT_NE(card->plan_lock_button(), nullptr);
  painted_twice();
  test::click_button(*card->plan_lock_button());
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("OK")) != nullptr; }));
  EXPECT_TRUE(test::shows_text(*top_dialog(), app::tr("workspace_plan_locked_title")));
  EXPECT_TRUE(test::shows_text(*top_dialog(), app::tr("workspace_plan_locked_info")));
  painted_twice();
  test::save_png(window, "workspace_plan_locked");
  press(app::tr("OK"));
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));
  EXPECT_EQ(card->plan_name_shown(), "Start");
  expect_no_not_found();
}

TEST_F(WorkspaceCardTest, TheOwnerHandsTheWorkspaceOverOnceTheStatementIsAccepted) {
  statement_required = true;
  app::WorkspaceEditCard* card = signed_in_card();
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->owner_edit_button(), nullptr);
  painted_twice();
  test::click_button(*card->owner_edit_button());
  app::QuenloTextField* email = nullptr;
  // The card has text fields of its own, so the search starts only once it is no longer on top.
  // Fields that cannot be edited are passed over; with several editable ones the last would be
  // taken.
  ASSERT_TRUE(test::run_until([&] {
    if (on_top<app::WorkspaceEditCard>()) return false;
    for (auto* field : test::find_all<app::QuenloTextField>(*top_dialog())) {
      if (field->entry().is_sensitive()) email = field;
    }
    return email != nullptr;
  }));
  EXPECT_TRUE(test::shows_text(*top_dialog(), app::tr("workspace_owner_email")));
  email->entry().set_text("  boris@mail.ru ");
  // Declining the statement transfers nothing and keeps the dialog.
  press(app::tr("save"));
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("refund_statement_confirm")) != nullptr; }));
  const auto preview =
      last_request<quenlo::RefundStatementPreviewRequest>("/quenlo.BillingService/PreviewRefundStatement");
  EXPECT_EQ(preview.workspace_id(), "w1");
  EXPECT_EQ(preview.new_owner_email(), "boris@mail.ru");
  painted_twice();
  test::save_png(window, "workspace_transfer_statement");
  press(app::tr("cancel"));
  // The save button of the transfer dialog is reachable again after the statement closes, so the
  // count of zero is not read too early.
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("save")) != nullptr; }));
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/TransferOwnership"), 0u);
  // The request was sent without the blanks, while the field keeps them: trimming must not alter
  // what the user typed.
  EXPECT_EQ(email->text(), "  boris@mail.ru ");
  press(app::tr("save"));
  press(app::tr("refund_statement_confirm"));
  ASSERT_TRUE(test::run_until(
      [&] { return on_top<app::WorkspaceEditCard>() == card && card->owner_email() == "boris@mail.ru"; }));
  const auto transfer =
      last_request<quenlo::TransferOwnershipRequest>("/quenlo.WorkspaceService/TransferOwnership");
  EXPECT_EQ(calls_to("/quenlo.WorkspaceService/TransferOwnership"), 1u);
  EXPECT_EQ(transfer.workspace_id(), "w1");
  EXPECT_EQ(transfer.new_owner_email(), "boris@mail.ru");
  EXPECT_TRUE(transfer.refund_statement_accepted());
  EXPECT_TRUE(test::shows_text(*card, "boris@mail.ru"));
  expect_no_not_found();
}

// The same server seen with another ACL, bit 2 in place of bit 3. The refund statement is required
// from the start, and the calls for assigning a plan are scripted in addition to those for buying
// one.
class AdminWorkspaceTest : public WorkspaceCardTest {
 protected:
  AdminWorkspaceTest() : WorkspaceCardTest(std::int64_t{1} << 2) {
    statement_required = true;
    server.reply("/quenlo.BillingService/AdminSetPlan", quenlo::AdminPlanChangeResponse());
    // The plan matches "p2" of the picker's list, so both sources agree on its name and price.
    quenlo::PlanResponse pro;
    *pro.mutable_plan() = plan("p2", "Pro", "990.00");
    server.reply("/quenlo.BillingService/GetPlan", pro);
  }
};

// Blocks, restores and then edits one workspace in a single session. The steps build on each
// other: the unblock button is there only because the block was accepted and the row loaded again.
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
  // Waits for the call and for the dialogs to close, since the table is used again next.
  ASSERT_TRUE(test::run_until(
      [&] { return calls_to("/quenlo.WorkspaceService/SetDelete") == 1u && top_dialog() == nullptr; }));
  EXPECT_TRUE(last_request<quenlo::SetDeleteWorkspaceRequest>("/quenlo.WorkspaceService/SetDelete")
                  .refund_statement_accepted());
  // Looks for a part of the text, as the cell may say more than "deleted". After the restore the
  // status has to be exactly "active".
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
  app::WorkspaceEditCard* card = open_card(table);
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->action_button("workspace_admin_billing_btn"), nullptr);
  ASSERT_NE(card->owner_edit_button(), nullptr) << "administrators may always transfer";
  painted_twice();
  test::click_button(*card->action_button("workspace_admin_billing_btn"));
  app::BillingHoldBody* hold = nullptr;
  ASSERT_TRUE(test::run_until([&] { return (hold = on_top<app::BillingHoldBody>()) != nullptr; }));
  // The number comes from the MyBillingNumbers answer for "w1", not from the workspace's id.
  EXPECT_EQ(hold->workspace_field().text(), "101");
  painted_twice();
  test::save_png(window, "admin_billing_hold_in_card");
  // This dialog is left by the close button of its frame, not by a button of its body, and the
  // card must be underneath unchanged.
  test::click_button(find_widget<app::FormModalTemplate>(*top_dialog())->close_button());
  ASSERT_TRUE(test::run_until([&] { return on_top<app::WorkspaceEditCard>() == card; }));
  painted_twice();
  test::click_button(*card->plan_edit_button());
  press("Pro");
  ASSERT_TRUE(test::run_until(
      [&] { return on_top<app::WorkspaceEditCard>() == card && card->refund_section_shown(); }));
  // No refund is the starting choice, so an administrator who touches nothing grants none.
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
  // Stays suspended until the test moves the clock. The search text is taken by value because the
  // coroutine reads it after the suspension, when a caller's string could be gone; the clock must
  // outlive the task.
  co_await app::sleep_for(*clock, 1s);
  // One row for a search and three without, so the row count tells which of the two loads filled
  // the list.
  std::vector<app::CardListRow> rows(search ? 1 : 3);
  co_return rows;
}

// Drives the list by a clock that moves only when told to, so the overlap is exact: the first load
// starts, the search comes due while it sleeps, the load ends, and the second load begins.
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
  // Makes the typed search due while the first load is still asleep. This works as long as
  // kSearchDelay is shorter than the one second of slow_rows.
  clock.advance(app::ServerSearchList::kSearchDelay);
  test::pump_for(0ms);
  EXPECT_EQ(list->searches_sent().size(), 1u) << "one load at a time";
  // Ends the first load; the search held back must now start by itself, with no further typing.
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return list->searches_sent().size() == 2u; }));
  EXPECT_EQ(list->searches_sent().back(), std::optional<std::string>("bor"));
  // The second load sleeps a full second of its own, counted from its start.
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return !list->loading() && list->row_count() == 1u; }));
  EXPECT_EQ(list->counter_text(), "1 / 1");
}

}  // namespace

namespace {

app::Task<std::vector<app::AdminBillingCard>> three_cards(std::vector<std::string>* asked,
                                                          std::optional<std::int64_t> user_no,
                                                          std::optional<std::int64_t> workspace_no) {
  // Logs the call as "user|workspace", with 0 for a missing number, and answers with three cards
  // w1 to w3 whatever was asked.
  asked->push_back(std::to_string(user_no.value_or(0)) + "|" + std::to_string(workspace_no.value_or(0)));
  std::vector<app::AdminBillingCard> cards(3);
  for (int i = 0; i < 3; ++i) {
    cards[i].workspace_id = "w" + std::to_string(i + 1);
    cards[i].workspace_name = "Site " + std::to_string(i + 1);
  }
  co_return cards;
}

app::Task<app::AdminBillingCard> held(std::vector<std::string>* asked, std::string id, std::string comment) {
  // Logged before the failure below, so a refused hold is recorded too. The comment doubles as the
  // switch: "fail" makes the call throw.
  asked->push_back("hold " + id + "|" + comment);
  if (comment == "fail") throw app::ApiException(409, 1, 9, "refused");
  app::AdminBillingCard card;
  card.workspace_id = id;
  card.workspace_name = "Held";
  // The comment comes back as the reason, so the text on the card shows that the answer has
  // replaced the card looked up before.
  card.block_reason = comment;
  card.frozen_amount = "120.50";
  co_return card;
}

}  // namespace

TEST(BillingHoldDialogTest, LooksUpHoldsOneCardAndShowsFailuresInPlace) {
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code("ru"))));
  app::CurrentTranslator current(translator);
  // Filled by the callbacks through a reference. Declared before the window, it is destroyed after
  // it and so outlives the widget that holds the callbacks.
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
  // The argument is a position in the cards shown and not an id: 1 is the second card, so "w2" is
  // logged. The comment arrives without its blanks.
  body->hold(1);
  // The three cards give way to the single one returned, which is why the next hold uses position
  // 0.
  ASSERT_TRUE(test::run_until([&] { return body->cards().size() == 1u && !body->busy(); }));
  EXPECT_EQ(asked.back(), "hold w2|audit");
  EXPECT_EQ(app::billing_card_lines(body->cards().front())[4], "Блокировка: audit, заморожено 120.50");
  body->comment_field().entry().set_text("fail");
  body->hold(0);
  ASSERT_TRUE(test::run_until([&] { return !body->error_text().empty() && !body->busy(); }));
  EXPECT_EQ(body->cards().size(), 1u) << "the cards stay";
  // A card with nothing but a name, to see the fallbacks: a dash for the missing plan, "нет" for
  // no reason and 0 for no amount.
  app::AdminBillingCard bare;
  bare.workspace_name = "Bare";
  const auto lines = app::billing_card_lines(bare);
  EXPECT_EQ(lines[3], "Тариф: —");
  EXPECT_EQ(lines[4], "Блокировка: нет, заморожено 0");
  // The card's own words are fixed Russian texts in every language; the
  // server's stay as sent.
  bare.user_public_no = 7;
  bare.workspace_public_no = 101;
  bare.owner_email = "анна@почта.рф";
  bare.pending_plan_id = "p1";
  // The reason looks like a placeholder. If it were put into the line before the amount is filled
  // in, "{amount}" would turn into "5.00"; it must come out as written.
  bare.block_reason = "{amount} спор";
  bare.frozen_amount = "5.00";
  bare.frozen_refunded = true;
  ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code("en"))));
  const std::vector<std::string> in_english = app::billing_card_lines(bare);
  // The fields set above add a line ahead of the block line, which moves from index 4 to index 5.
  ASSERT_EQ(in_english.size(), 6u);
  EXPECT_EQ(in_english[0], "Bare");
  EXPECT_NE(in_english[2].find("анна@почта.рф"), std::string::npos) << in_english[2];
  EXPECT_NE(in_english[5].find("{amount} спор"), std::string::npos) << in_english[5];
  ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code("ru"))));
  // Compares the complete lines in both languages, so any single translated word would show up
  // here.
  EXPECT_EQ(app::billing_card_lines(bare), in_english) << "the card's words changed with the language";
  test::pump_for(std::chrono::milliseconds(50));
  test::save_png(window, "admin_billing_hold");
}
