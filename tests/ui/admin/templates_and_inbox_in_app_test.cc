// The administrators' broadcast templates and inbox inside the running
// application against the stand-in server: a root administrator creates a
// template and edits another one; finds a user's delivery in the inbox and
// opens its delivery dialog with the recipient's devices.
#include <gtest/gtest.h>

#include <mutex>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "app/view/apps/admin/admin_inbox_delivery_dialog.h"
#include "app/view/apps/admin/admin_inbox_list_screen.h"
#include "app/view/apps/admin/broadcast_content_fields.h"
#include "app/view/apps/admin/broadcast_template_edit_dialog.h"
#include "app/view/apps/admin/broadcast_template_list_screen.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "quenlo/notifications.pb.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/widgets/select_field_choice.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using test::ok;

class TemplatesAndInboxInTheApp : public test::AdminInAppTest {
 protected:
  TemplatesAndInboxInTheApp() {
    // Answers with the store as it is at the moment of the call and takes the total from its size,
    // so after one create the same path gives two templates instead of one.
    server.respond("/quenlo.NotificationsService/ListBroadcastTemplates", [this](const test::CapturedCall&) {
      std::lock_guard lock(*mutex);
      quenlo::BroadcastTemplatesListResponse answer;
      for (const auto& t : *templates) *answer.add_templates() = t;
      answer.set_total(answer.templates_size());
      answer.set_page(1);
      answer.set_total_pages(1);
      return ok(answer);
    });
    server.respond("/quenlo.NotificationsService/GetBroadcastTemplate",
                   [this](const test::CapturedCall& call) {
                     const auto id = call.request<quenlo::GetBroadcastTemplateRequest>().id();
                     std::lock_guard lock(*mutex);
                     quenlo::BroadcastTemplateResponse answer;
                     // An id that matches nothing leaves the template field unset, and the answer
                     // is still ok, not an error.
                     for (const auto& t : *templates)
                       if (t.id() == id) *answer.mutable_template_() = t;
                     return ok(answer);
                   });
    server.respond("/quenlo.NotificationsService/CreateBroadcastTemplate",
                   [this](const test::CapturedCall& call) {
                     const auto request = call.request<quenlo::CreateBroadcastTemplateRequest>();
                     std::lock_guard lock(*mutex);
                     quenlo::BroadcastTemplate t;
                     // The id is fixed, so a test can create one template before ids repeat; a
                     // second one would also match every later lookup of "t-new".
                     t.set_id("t-new");
                     // The name is stored exactly as received. Any trimming seen in the list or in
                     // the captured request was therefore done by the application.
                     t.set_name(request.name());
                     *t.mutable_title() = request.title();
                     *t.mutable_body() = request.body();
                     t.set_target(request.target());
                     *t.mutable_platforms() = request.platforms();
                     t.set_version(request.version());
                     templates->push_back(t);
                     quenlo::BroadcastTemplateResponse answer;
                     *answer.mutable_template_() = t;
                     return ok(answer);
                   });
    server.respond("/quenlo.NotificationsService/UpdateBroadcastTemplate",
                   [this](const test::CapturedCall& call) {
                     const auto request = call.request<quenlo::UpdateBroadcastTemplateRequest>();
                     std::lock_guard lock(*mutex);
                     quenlo::BroadcastTemplateResponse answer;
                     // Only name, title and target are taken over; body, platforms and version
                     // keep their stored values. The answer is copied after the changes, so it
                     // carries the new ones.
                     for (auto& t : *templates)
                       if (t.id() == request.id()) {
                         t.set_name(request.name());
                         *t.mutable_title() = request.title();
                         t.set_target(request.target());
                         *answer.mutable_template_() = t;
                       }
                     return ok(answer);
                   });

    // The inbox of every recipient: a broadcast delivered to Boris and to
    // Vera, and an issue entry without a recipient e-mail.
    quenlo::NotificationsListResponse all;
    // Both entries get the notification id "n1", so the id alone can't tell rows apart. The
    // table's row keys join it with the user, as in "n1|u7" and "n1|u8".
    for (const auto& [user, email] :
         {std::pair{"u7", "boris@example.org"}, std::pair{"u8", "vera@example.org"}}) {
      auto* n = all.add_notifications();
      n->set_id("n1");
      n->set_type("admin_broadcast");
      n->set_entity_type("notification_broadcast");
      n->set_entity_id("b1");
      n->set_title("Release <i>2.4</i>");
      n->set_recipient_user_id(user);
      n->set_recipient_email(email);
      // No read time is set on these two entries, so the inbox has them as unread. The report
      // below gives Boris one, 500 seconds after this creation time.
      n->mutable_created_at()->set_seconds(1'760'000'000);
    }
    auto* issue = all.add_notifications();
    issue->set_id("n2");
    issue->set_type("user_issue");
    issue->set_entity_type("user_issue");
    issue->set_entity_id("i1");
    issue->set_title("New request");
    issue->set_recipient_user_id("u9");
    issue->mutable_read_at()->set_seconds(1'760'000'100);
    all.set_total(3);
    all.set_page(1);
    all.set_total_pages(1);
    // One prepared reply serves this path, so narrowing the rows by filter text has to happen in
    // the application.
    server.reply("/quenlo.NotificationsService/AdminListNotifications", all);
    quenlo::BroadcastReportResponse report;
    auto* boris = report.add_users();
    boris->set_user_id("u7");
    boris->set_email("boris@example.org");
    boris->mutable_read_at()->set_seconds(1'760'000'500);
    boris->set_push_status("sent");
    // The device gets no time of any kind, which is why its "updated" cell is later expected to
    // show a dash.
    auto* device = boris->add_devices();
    device->set_platform("linux");
    device->set_app_version("2.4.0");
    device->set_language("ru");
    device->set_push_eligible(true);
    report.set_total(1);
    report.set_page(1);
    report.set_total_pages(1);
    server.reply("/quenlo.NotificationsService/GetBroadcastReport", report);
    quenlo::BroadcastBatchDeletedResponse purged;
    // Matches the two entries the inbox test selects before it purges.
    purged.set_deleted(2);
    server.reply("/quenlo.NotificationsService/AdminPurgeRecipientsBatch", purged);
  }

  // The responders run on the server's threads.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  // The default initialisers run before the constructor's body, so the store already holds its one
  // template when the responders are registered.
  std::shared_ptr<std::vector<quenlo::BroadcastTemplate>> templates =
      std::make_shared<std::vector<quenlo::BroadcastTemplate>>(std::vector{test::maintenance_template()});
};

TEST_F(TemplatesAndInboxInTheApp, CreateATemplateAndEditAnother) {
  // A null result means sign-in or navigation stopped early; the route printed with the failure
  // tells where.
  auto* screen = sign_in_and_open<app::AdminBroadcastTemplateListScreen>("/app/admin/broadcast-templates");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  const auto rows = [&] { return table.model().grid().row_count(); };
  // Rows alone are not enough: the controller must have no work under way and the table must be
  // mapped, because the clicks below need cells with a real place on screen.
  ASSERT_TRUE(test::run_until(
      [&] { return rows() == 1u && !screen->controller().any_flag() && table.get_mapped(); }));
  // The tags are part of the name and must come through as plain characters, not as formatting.
  EXPECT_EQ(table.model().grid().row(0).text("name"), "Maintenance <b>night</b>");
  EXPECT_EQ(table.model().grid().row(0).text("target"), app::broadcast_target_label("users"));

  // Create: a blank name is refused in place; then it saves and closes.
  painted_twice();
  test::click_button(page.add_button());
  auto* create = top_dialog<app::BroadcastTemplateEditDialogContent>();
  ASSERT_NE(create, nullptr);
  // Title and body are filled in and the name is left blank, so only the name can be what holds
  // back the first save.
  create->fields().title_en().set_text("Welcome");
  create->fields().body_en().set_text("Hello **there**");
  test::click_button(create->save_button());
  // Zero calls together with the dialog still open shows that the refusal came from the form and
  // not from the server.
  EXPECT_EQ(calls_to("/quenlo.NotificationsService/CreateBroadcastTemplate"), 0u);
  EXPECT_FALSE(layer().empty());
  // The spaces are deliberate: the request is expected to carry "Greeting" without them.
  create->name().set_text("  Greeting ");
  ASSERT_TRUE(test::choose(create->fields().target_field(), "admins"));
  create->fields().platforms_field().chip(3).tap();  // linux
  create->fields().version().set_text("1.6.0");
  // Waits until the choice has reached the form's state; saving sooner could send the previous
  // target.
  ASSERT_TRUE(test::run_until([&] { return create->form().target == "admins"; }));
  painted_twice();
  test::save_png(window, "broadcast_template_create_dialog");
  test::click_button(create->save_button());
  ASSERT_TRUE(dialog_closed());
  // One template at the start plus the created one.
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u; }));
  {
    const auto sent = last_request<quenlo::CreateBroadcastTemplateRequest>(
        "/quenlo.NotificationsService/CreateBroadcastTemplate");
    EXPECT_EQ(sent.name(), "Greeting");
    EXPECT_EQ(sent.title().at("en"), "Welcome");
    // The test never picks a body format, so this value is supplied by the dialog itself.
    EXPECT_EQ(sent.body_format(), "markdown");
    EXPECT_EQ(sent.target(), "admins");
    EXPECT_EQ(std::vector<std::string>(sent.platforms().begin(), sent.platforms().end()),
              std::vector<std::string>{"linux"});
    EXPECT_EQ(sent.version(), "1.6.0");
  }

  // Edit: the row reads the template again; the dialog shows it as stored.
  painted_twice();
  // The row is looked up by its key because the new template may have changed the order of the
  // rows.
  test::click_table_cell(table, row_of(table, "t1"), 1);
  auto* edit = top_dialog<app::BroadcastTemplateEditDialogContent>();
  ASSERT_NE(edit, nullptr);
  // The create step made no such call, so a count of one belongs to this click.
  EXPECT_EQ(calls_to("/quenlo.NotificationsService/GetBroadcastTemplate"), 1u);
  EXPECT_EQ(edit->name().text(), "Maintenance <b>night</b>");
  EXPECT_EQ(edit->fields().target_field().value(), "users");
  edit->name().set_text("Maintenance at night");
  ASSERT_TRUE(test::choose(edit->fields().target_field(), ""));  // no audience
  ASSERT_TRUE(test::run_until([&] { return edit->form().target.empty(); }));
  painted_twice();
  test::save_png(window, "broadcast_template_edit_dialog");
  test::click_button(edit->save_button());
  ASSERT_TRUE(dialog_closed());
  {
    const auto sent = last_request<quenlo::UpdateBroadcastTemplateRequest>(
        "/quenlo.NotificationsService/UpdateBroadcastTemplate");
    EXPECT_EQ(sent.id(), "t1");
    EXPECT_EQ(sent.name(), "Maintenance at night");
    EXPECT_EQ(sent.target(), "");
    // The title was not touched in the dialog, yet the update carries it: the request is filled
    // from the whole loaded template, not just from the edited fields.
    EXPECT_EQ(sent.title().at("en"), "Maintenance window");
  }
  // Finds the row by id again on each poll, so the check holds even if the new name sorts to
  // another place.
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row(row_of(table, "t1")).text("name") == "Maintenance at night"; }));
  painted_twice();
  test::save_png(window, "broadcast_template_list");
  expect_no_not_found();
}

TEST_F(TemplatesAndInboxInTheApp, FindAUsersDeliveryAndOpenIt) {
  auto* screen = sign_in_and_open<app::AdminInboxListScreen>("/app/admin/inbox");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  const auto rows = [&] { return table.model().grid().row_count(); };
  // Two rows share notification "n1" and one belongs to "n2".
  ASSERT_TRUE(test::run_until(
      [&] { return rows() == 3u && !screen->controller().any_flag() && table.get_mapped(); }));
  // One notification for two users is two rows; a missing e-mail shows the id.
  EXPECT_EQ(table.model().grid().row(row_of(table, "n2|u9")).text("recipient"), "u9");
  EXPECT_EQ(table.model().grid().row(0).text("name"), "Release <i>2.4</i>");
  EXPECT_EQ(page.users_label().get_text(), app::tr("admin_inbox_all_users"));

  // A click in the check column ticks the row and opens nothing.
  painted_twice();
  test::click_table_cell(table, row_of(table, "n2|u9"), 0);
  ASSERT_TRUE(test::run_until([&] { return screen->controller().is_selected("n2|u9"); }));
  // The purge button depends on the selection, so one ticked row is enough to enable it.
  EXPECT_TRUE(page.purge_button().get_sensitive());
  EXPECT_TRUE(layer().empty());

  // The filter text finds Boris's delivery.
  table.filter_entry().set_text("boris@");
  // Only Boris's address contains "boris@"; the "n2" row stays selected although the filter hides
  // it.
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u; }));
  EXPECT_EQ(page.table_box().counter_text(), "1 / 3");
  painted_twice();
  test::save_png(window, "admin_inbox_list");
  // With the filter on, row 0 is Boris's. Column 1 lies outside the check column, so this click
  // opens the dialog instead of ticking the row.
  test::click_table_cell(table, 0, 1);
  auto* delivery = top_dialog<app::AdminInboxDeliveryDialogContent>();
  ASSERT_NE(delivery, nullptr);
  // The device row comes from the report reply, which can arrive after the dialog is already open.
  ASSERT_TRUE(test::run_until([&] { return delivery->devices().model().grid().row_count() == 1u; }));
  {
    const auto asked =
        last_request<quenlo::GetBroadcastReportRequest>("/quenlo.NotificationsService/GetBroadcastReport");
    // The report is asked for by the entry's entity id "b1", not by its notification id "n1".
    EXPECT_EQ(asked.id(), "b1");
  }
  EXPECT_EQ(delivery->recipient_text().get_text(), "boris@example.org");
  // Unread in the inbox row, read in the report: the report wins.
  EXPECT_EQ(delivery->chip_texts(), (std::vector<std::string>{app::tr("notifications_status_read"),
                                                              app::broadcast_push_status_label("sent")}));
  const auto& device = delivery->devices().model().grid().row(0);
  EXPECT_EQ(device.text("version"), "2.4.0");
  EXPECT_EQ(device.text("updated"), "\u2014");
  EXPECT_EQ(device.text("eligible"), app::tr("admin_inbox_eligible_yes"));
  EXPECT_TRUE(delivery->view_button().get_sensitive());
  painted_twice();
  test::save_png(window, "admin_inbox_delivery_dialog");

  // Purge Boris's entry and the one the filter now hides, both selected.
  auto* frame = on_top<app::ReportModalTemplate>();
  ASSERT_NE(frame, nullptr);
  // The dialog has to be gone before the table is clicked again, so its closing is awaited first.
  frame->close();
  ASSERT_TRUE(dialog_closed());
  painted_twice();
  test::click_table_cell(table, 0, 0);
  // The tick on "n2|u9" made before filtering plus this one on "n1|u7" gives two.
  ASSERT_TRUE(test::run_until([&] { return screen->controller().selected_count() == 2u; }));
  painted_twice();
  test::click_button(page.purge_button());
  // Purging asks first: the request goes out only after the delete button of the confirmation is
  // clicked.
  auto* confirm = top_action(app::tr("delete"));
  ASSERT_NE(confirm, nullptr);
  test::click_button(*confirm);
  ASSERT_TRUE(dialog_closed());
  // Waits for the call and also for the controller to finish, since the selection is checked right
  // afterwards.
  ASSERT_TRUE(test::run_until([&] {
    return calls_to("/quenlo.NotificationsService/AdminPurgeRecipientsBatch") == 1u &&
           !screen->controller().any_flag();
  }));
  const auto pairs = last_request<quenlo::AdminPurgeRecipientsBatchRequest>(
      "/quenlo.NotificationsService/AdminPurgeRecipientsBatch");
  std::vector<std::string> sent;
  // Rebuilds the row key form, so the sent pairs can be compared with the keys used above.
  for (const auto& item : pairs.items()) sent.push_back(item.notification_id() + "|" + item.user_id());
  // "n2|u9" was ticked first but is sent second, so the order of the pairs is not the order of the
  // clicks. Vera shares "n1" with Boris, and only the user id in the pair keeps her entry out.
  EXPECT_EQ(sent, (std::vector<std::string>{"n1|u7", "n2|u9"}));  // Vera's entry stays
  EXPECT_FALSE(screen->controller().has_selected());
  expect_no_not_found();
}

}  // namespace
