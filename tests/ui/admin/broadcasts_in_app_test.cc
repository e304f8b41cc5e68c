// The administrators' broadcasts inside the running application against the
// stand-in server: a root administrator schedules a broadcast from a
// template for a picked user, views it and cancels it, purges a sent
// broadcast from a chosen recipient's inbox; the inbox of the signed-in user
// shows a sent broadcast with its Markdown body.
#include <gtest/gtest.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>

#include <mutex>
#include <set>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_date_picker.h"
#include "app/helpers/widgets/app_time_picker.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "app/routes.h"
#include "app/view/apps/admin/broadcast_create_dialog.h"
#include "app/view/apps/admin/broadcast_list_screen.h"
#include "app/view/apps/admin/broadcast_view_dialog.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_notification_dialog.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "app/view/notifications/notifications_list_screen.h"
#include "quenlo/consent.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/select_field_choice.h"
#include "tests/ui/widgets/table_cell_click.h"
#include "tests/ui/window_sizes.h"

namespace {

using namespace std::chrono_literals;
using test::ok;

// The one broadcast the server starts with. Its id "b-sent" is also the entity id of the inbox
// notification, the row the tests look up and the id expected in the purge request, so a change
// here has to follow in those places. The title and the author's address hold characters that
// markup would consume; the tests compare the shown text with these exact strings.
quenlo::Broadcast sent_broadcast() {
  quenlo::Broadcast b;
  b.set_id("b-sent");
  // Server texts are shown as they are, never as markup.
  (*b.mutable_title())["en"] = "Release <b>2.4</b> & notes";
  (*b.mutable_body())["en"] = "**New** reports";
  b.set_target("all");
  // The status decides both visibility and actions: the list reply matches it against the
  // requested status, and the view of a "sent" broadcast is expected to offer purging but no
  // cancelling.
  b.set_status("sent");
  b.set_created_by_email("r&d@example.org");
  // The grid's "recipients" column is expected to read "2" from this field. It is independent of
  // the recipient list served below, which names a single person.
  b.set_recipient_count(2);
  b.mutable_send_at()->set_seconds(1'760'000'000);
  return b;
}

// The broadcasts as the server holds them; the responders run on the
// server's threads.
struct ServerBroadcasts {
  // Guards the three vectors below. The responders hold it while they read or change them, and a
  // test takes it before looking at what was recorded.
  std::mutex mutex;
  // Creation inserts at the front, so after one the order is b-new, b-sent. The tests find rows by
  // id and do not rely on that order.
  std::vector<quenlo::Broadcast> broadcasts{sent_broadcast()};
  // Requests are kept whole because the broadcast built from them drops some fields, such as the
  // template id, which the test still wants to check.
  std::vector<quenlo::CreateBroadcastRequest> created;
  std::vector<quenlo::PurgeBroadcastRecipientsBatchRequest> purges;
};

// Registers all replies in the constructor, so they are in place before a test signs in and the
// first list is loaded. Calls whose answer depends on earlier ones go through responders over the
// shared state; the others get one fixed reply.
class BroadcastsInTheApp : public test::AdminInAppTest {
 protected:
  BroadcastsInTheApp() {
    // An empty status returns everything, any other value only exact matches. With b-new "pending"
    // and b-sent "sent", a request for "pending" gets b-new alone; once b-new is "canceled"
    // neither "pending" nor "sent" brings it back.
    server.respond("/quenlo.NotificationsService/ListBroadcasts", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::ListBroadcastsRequest>();
      std::lock_guard lock(state->mutex);
      quenlo::BroadcastsListResponse answer;
      for (const auto& b : state->broadcasts)
        if (request.status().empty() || b.status() == request.status()) *answer.add_broadcasts() = b;
      // The total is counted after filtering, so it agrees with the single page that is returned.
      answer.set_total(answer.broadcasts_size());
      answer.set_page(1);
      answer.set_total_pages(1);
      return ok(answer);
    });
    quenlo::BroadcastTemplate t;
    t.set_id("t1");
    t.set_name("Maintenance");
    (*t.mutable_title())["en"] = "Maintenance window";
    (*t.mutable_title())["ru"] = "Технические работы";
    (*t.mutable_body())["en"] = "**Planned** maintenance";
    // The test first sees this target in the form and then replaces it with "ids"; finding "ids"
    // in the created request therefore proves that a later choice wins over the template.
    t.set_target("users");
    t.add_platforms("linux");
    t.set_version("2.0.0");
    quenlo::BroadcastTemplatesListResponse templates;
    *templates.add_templates() = t;
    templates.set_total(1);
    templates.set_page(1);
    templates.set_total_pages(1);
    // The template list and the lookup of one template answer with the same message whatever is
    // asked, so the text filled into the form is the same on each choice of "t1".
    server.reply("/quenlo.NotificationsService/ListBroadcastTemplates", templates);
    quenlo::BroadcastTemplateResponse one;
    *one.mutable_template_() = t;
    server.reply("/quenlo.NotificationsService/GetBroadcastTemplate", one);

    // The user list and the recipient list below both hold u7 alone. That is why the test can wait
    // for one row in either picker, tap the first and expect u7 in the request.
    quenlo::UsersListResponse users;
    auto* boris = users.add_users();
    boris->set_id("u7");
    boris->set_email("boris@example.org");
    boris->set_name("Boris");
    users.set_total(1);
    users.set_page(1);
    users.set_total_pages(1);
    server.reply("/quenlo.RootService/ListUsers", users);
    quenlo::BroadcastRecipientsListResponse recipients;
    auto* r = recipients.add_users();
    r->set_user_id("u7");
    r->set_email("boris@example.org");
    recipients.set_total(1);
    recipients.set_total_pages(1);
    server.reply("/quenlo.NotificationsService/ListBroadcastRecipients", recipients);

    // Builds the stored broadcast from the request, so what the list shows afterwards is what the
    // dialog really sent. The id is fixed, which suits one creation per test.
    server.respond("/quenlo.NotificationsService/CreateBroadcast", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::CreateBroadcastRequest>();
      std::lock_guard lock(state->mutex);
      state->created.push_back(request);
      quenlo::Broadcast b;
      b.set_id("b-new");
      *b.mutable_title() = request.title();
      *b.mutable_body() = request.body();
      b.set_target(request.target());
      *b.mutable_user_ids() = request.user_ids();
      *b.mutable_platforms() = request.platforms();
      b.set_version(request.version());
      *b.mutable_send_at() = request.send_at();
      // The status is set here and not taken from the request. "pending" is what makes the new row
      // appear in the list and gives its view a cancel button.
      b.set_status("pending");
      b.set_created_by_email("anna@mail.ru");
      state->broadcasts.insert(state->broadcasts.begin(), b);
      quenlo::BroadcastResponse answer;
      *answer.mutable_broadcast() = b;
      return ok(answer);
    });
    // Changes the status in place and keeps the record; the row leaves the grid only because the
    // next list request no longer matches it. An id that matches nothing gets a successful but
    // empty answer.
    server.respond("/quenlo.NotificationsService/CancelBroadcast", [this](const test::CapturedCall& call) {
      const auto id = call.request<quenlo::GetBroadcastRequest>().id();
      std::lock_guard lock(state->mutex);
      quenlo::BroadcastResponse answer;
      for (auto& b : state->broadcasts)
        if (b.id() == id) {
          b.set_status("canceled");
          *answer.mutable_broadcast() = b;
        }
      return ok(answer);
    });
    // Only records the request. The broadcast itself stays in the list, and the answer reports one
    // deletion however many users were named, which fits the single recipient the test picks.
    server.respond("/quenlo.NotificationsService/PurgeBroadcastRecipientsBatch",
                   [this](const test::CapturedCall& call) {
                     std::lock_guard lock(state->mutex);
                     state->purges.push_back(call.request<quenlo::PurgeBroadcastRecipientsBatchRequest>());
                     quenlo::BroadcastBatchDeletedResponse answer;
                     answer.set_deleted(1);
                     return ok(answer);
                   });

    // The signed-in user's own inbox holds the sent broadcast.
    quenlo::NotificationsListResponse inbox;
    auto* n = inbox.add_notifications();
    n->set_id("n1");
    n->set_type("admin_broadcast");
    n->set_entity_type("notification_broadcast");
    n->set_entity_id("b-sent");
    // This title differs from the broadcast's own, so the inbox dialog showing "Release 2.4"
    // proves that its text comes from the notification.
    n->set_title("Release 2.4");
    n->set_body("**New** reports");
    n->set_is_active(true);
    n->mutable_created_at()->set_seconds(1'760'000'000);
    reply_inbox(std::move(inbox));
    server.reply("/quenlo.NotificationsService/MarkNotificationRead", quenlo::MessageResponse());
  }

  std::shared_ptr<ServerBroadcasts> state = std::make_shared<ServerBroadcasts>();
};

// Every rule of the route table has its screen: a rule without one would
// end every navigation to it on the not-found page.
TEST_F(BroadcastsInTheApp, EveryRouteOfTheTableHasAPage) {
  start();
  // A fatal assertion inside a helper ends only that helper, so the test has to ask for it here or
  // it would go on with an application that did not start.
  ASSERT_FALSE(HasFatalFailure());
  std::set<std::string> paged;
  // Collecting the names in a set turns the check below into plain membership: the count is 1 for
  // a path that has a page, however often it is listed, and 0 for one without.
  for (const auto& page : app::get_page_route(root().frame())) paged.insert(page.name);
  // Without this an empty rule table would let the loop below pass without checking anything.
  ASSERT_FALSE(app::route_rules().empty());
  for (const auto& rule : app::route_rules()) EXPECT_EQ(paged.count(rule.path), 1u) << rule.path;
}

// One continuous road in which each stage uses what the one before left: the created broadcast is
// the one viewed and cancelled, and the sent one remains to be purged and then read in the inbox.
TEST_F(BroadcastsInTheApp, ScheduleFromATemplateViewCancelAndPurge) {
  auto* screen = sign_in_and_open<app::AdminBroadcastListScreen>("/app/admin/broadcasts");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  // Counts afresh on each call, since the grid is filled again after each change on the server.
  const auto rows = [&] { return table.model().grid().row_count(); };
  // Only scheduled broadcasts at first; ticking "sent" shows the sent one.
  ASSERT_TRUE(test::run_until([&] { return !screen->controller().loading() && table.get_mapped(); }));
  // The server already holds b-sent at this point, so an empty grid shows that the opening filter
  // leaves sent broadcasts out.
  EXPECT_EQ(rows(), 0u);
  page.status_chip(1).tap();
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u && !screen->controller().any_flag(); }));
  EXPECT_EQ(table.model().grid().row(0).text("title"), "Release <b>2.4</b> & notes");
  EXPECT_EQ(table.model().grid().row(0).text("recipients"), "2");

  // Create: a template, then one picked user, scheduled for the suggested time.
  painted_twice();
  test::click_button(page.add_button());
  auto* create = top_dialog<app::BroadcastCreateDialogContent>();
  ASSERT_NE(create, nullptr);
  ASSERT_TRUE(test::choose(create->template_field(), "t1"));
  // The template's text is filled in after the choice, so the test waits for it where an immediate
  // comparison could come too early.
  ASSERT_TRUE(test::run_until([&] { return create->title_en().text() == "Maintenance window"; }));
  // Choosing the same template again applies it again over an edit.
  create->title_en().set_text("Edited");
  ASSERT_TRUE(test::choose(create->template_field(), "t1"));
  // The field read "Edited" a moment ago, so this wait can succeed only if the second choice of
  // the same entry filled it again.
  ASSERT_TRUE(test::run_until([&] { return create->title_en().text() == "Maintenance window"; }));
  EXPECT_EQ(create->form().target, "users");
  EXPECT_EQ(create->version().text(), "2.0.0");
  // The button for picking users is shown only for this target, hence the wait for it to be mapped
  // before it is clicked.
  ASSERT_TRUE(test::choose(create->target_field(), "ids"));
  ASSERT_TRUE(test::run_until([&] { return create->users_button().get_mapped(); }));
  painted_twice();
  test::click_button(create->users_button());
  auto* picker = top_dialog<app::BroadcastUserPickerContent>();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(test::run_until([&] { return picker->rows().size() == 1u; }));
  picker->rows()[0]->tap();
  test::click_button(picker->ok_button());
  ASSERT_TRUE(test::run_until([&] { return create->form().picked.size() == 1u; }));
  create->schedule_box().tap();
  ASSERT_TRUE(test::run_until([&] { return create->send_at_button().get_mapped(); }));
  painted_twice();
  // Accepting the date opens the time picker by itself, and the send time is set only after both
  // are accepted. The test takes the suggested value in each.
  test::click_button(create->send_at_button());
  ASSERT_NE(top_dialog<app::AppDatePicker>(), nullptr);
  auto* ok_date = top_action(app::tr("OK"));
  ASSERT_NE(ok_date, nullptr);
  test::click_button(*ok_date);
  ASSERT_NE(top_dialog<app::AppTimePicker>(), nullptr);
  // Looked up anew because the earlier OK button belonged to the date picker, which is no longer
  // the dialog on top.
  auto* ok_time = top_action(app::tr("OK"));
  ASSERT_NE(ok_time, nullptr);
  test::click_button(*ok_time);
  ASSERT_TRUE(test::run_until([&] { return create->form().send_at.has_value(); }));
  // The pickers were stacked above the creation dialog; it has to be on top again, and the pointer
  // taken at the start is used on to save.
  ASSERT_NE(top_dialog<app::BroadcastCreateDialogContent>(), nullptr);
  test::save_png(window, "broadcast_create_dialog");
  test::click_button(create->save_button());
  ASSERT_TRUE(dialog_closed());
  // Two rows, because the "sent" chip is still ticked and the new pending broadcast joins the sent
  // one.
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u; }));
  {
    // The inner block releases the lock before the test goes on. Held any longer, it would block
    // the responders for listing and cancelling while the test waits for their answers.
    std::lock_guard lock(state->mutex);
    ASSERT_EQ(state->created.size(), 1u);
    const auto& sent = state->created[0];
    EXPECT_EQ(sent.template_id(), "t1");
    EXPECT_EQ(sent.target(), "ids");
    EXPECT_EQ(std::vector<std::string>(sent.user_ids().begin(), sent.user_ids().end()),
              std::vector<std::string>{"u7"});
    EXPECT_EQ(std::vector<std::string>(sent.platforms().begin(), sent.platforms().end()),
              std::vector<std::string>{"linux"});
    // Only presence is checked: the test accepted a suggested time and does not know its value.
    EXPECT_TRUE(sent.has_send_at());
    EXPECT_EQ(sent.title().at("en"), "Maintenance window");
  }
  painted_twice();
  test::save_png(window, "broadcast_list");

  // View the new one and cancel it.
  const std::size_t fresh = row_of(table, "b-new");
  // row_of gives the row count when the id is absent, as the later wait for the row to leave also
  // shows, so "less than the row count" means found.
  ASSERT_LT(fresh, rows());
  test::click_table_cell(table, fresh, 1);
  auto* view = top_dialog<app::BroadcastViewDialogContent>();
  ASSERT_NE(view, nullptr);
  // A pending broadcast can be cancelled but not purged; the view of the sent one further down is
  // checked for the reverse.
  ASSERT_NE(view->cancel_button(), nullptr);
  EXPECT_EQ(view->purge_button(), nullptr);
  test::save_png(window, "broadcast_view_dialog");
  test::click_button(*view->cancel_button());
  auto* confirm = top_action(app::tr("admin_broadcast_cancel"), view->cancel_button());
  ASSERT_NE(confirm, nullptr);
  // The first press only asks. The cancel call goes out after this second one, and the count below
  // makes sure it went out once.
  test::click_button(*confirm);
  ASSERT_TRUE(dialog_closed());
  ASSERT_EQ(calls_to("/quenlo.NotificationsService/CancelBroadcast"), 1u);
  // Canceled broadcasts are not among the ticked statuses: the row leaves.
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u && row_of(table, "b-new") == rows(); }));

  // Purge the sent one from the recipient's inbox.
  painted_twice();
  test::click_table_cell(table, row_of(table, "b-sent"), 1);
  // The pointer is reused for a new dialog; the one it held before belonged to the view that has
  // closed.
  view = top_dialog<app::BroadcastViewDialogContent>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->cancel_button(), nullptr);
  ASSERT_NE(view->purge_button(), nullptr);
  EXPECT_EQ(view->locale_fields().title_en().get_text(), "Release <b>2.4</b> & notes");
  EXPECT_TRUE(test::shows_text(*view, app::tr("admin_broadcast_col_author") + ": r&d@example.org"));
  test::click_button(*view->purge_button());
  picker = top_dialog<app::BroadcastUserPickerContent>();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(test::run_until([&] { return picker->rows().size() == 1u; }));
  picker->rows()[0]->tap();
  test::click_button(picker->ok_button());
  auto* purge = top_action(app::tr("delete"));
  ASSERT_NE(purge, nullptr);
  test::click_button(*purge);
  ASSERT_TRUE(dialog_closed());
  {
    std::lock_guard lock(state->mutex);
    ASSERT_EQ(state->purges.size(), 1u);
    EXPECT_EQ(state->purges[0].id(), "b-sent");
    EXPECT_EQ(state->purges[0].user_ids(0), "u7");
  }

  // The inbox shows the sent broadcast with its Markdown body.
  ASSERT_TRUE(root().navigator().to("/app/notifications"));
  // Filled inside the wait. The screen may not exist in the first rounds, so the null test has to
  // stand before the page is read.
  app::NotificationsListScreen* inbox = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    inbox = screen_as<app::NotificationsListScreen>();
    return inbox && inbox->page().table_box().table().model().grid().row_count() == 1u &&
           inbox->page().table_box().table().get_mapped();
  }));
  painted_twice();
  test::click_table_cell(inbox->page().table_box().table(), 0, 1);
  auto* shown = top_dialog<app::BroadcastNotificationDialog>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->shown_title(), "Release 2.4");
  // Finding exactly one Markdown widget shows that the body is rendered and not put on screen as
  // raw text with its asterisks.
  EXPECT_EQ(test::find_all<app::BroadcastMarkdownBody>(shown->region()).size(), 1u);
  test::save_png(window, "broadcast_in_inbox");
  expect_no_not_found();
}

// A broadcast's view at the opening size in both languages: the send time
// under its own name, the text fields' marks drawn from the icon theme, and
// a title longer than its field shown with nothing over its ends (as in the
// new broadcast's dialog).
TEST_F(BroadcastsInTheApp, TheViewShowsItsSendTimeIconsAndLongTitlesBare) {
  // The expected beginnings are written out and not taken from the translator, so a missing or
  // wrong translation fails the test and does not agree with itself.
  struct Look {
    const char* language;
    const char* send_time;  // how the send time's line begins
  };
  const Look looks[] = {{"en", "Send time: "}, {"ru", "Время отправки: "}};
  // GTK uses the default size when a window is first shown, so it is set before the application
  // opens it.
  window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
  auto* screen = sign_in_and_open<app::AdminBroadcastListScreen>("/app/admin/broadcasts");
  ASSERT_NE(screen, nullptr) << route();
  auto& page = screen->page();
  auto& table = page.table_box().table();
  ASSERT_TRUE(test::run_until([&] { return !screen->controller().loading() && table.get_mapped(); }));
  page.status_chip(1).tap();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 1u && !screen->controller().any_flag(); }));
  const std::string long_title(120, 'W');
  // Each round closes both dialogs again, so the next language starts from the same list with
  // nothing open above it.
  for (const Look& look : looks) {
    SCOPED_TRACE(look.language);
    ASSERT_TRUE(switch_language(look.language));
    painted_twice();
    test::click_table_cell(table, row_of(table, "b-sent"), 1);
    auto* view = top_dialog<app::BroadcastViewDialogContent>();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> send_time;
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. Matches are collected and not just noted, so that a line shown twice fails as well as
    // a missing one.
    for (auto* text : test::find_all<app::MyText>(*view))
      if (text->get_text().rfind(look.send_time, 0) == 0) send_time.push_back(text->get_text());
    EXPECT_EQ(send_time.size(), 1u) << "a line beginning \"" << look.send_time << "\"";
    const auto marks = test::find_all<app::BroadcastMarkdownField>(*view);
    ASSERT_EQ(marks.size(), 2u);
    for (auto* field : marks) {
      for (auto* text : test::find_all<app::MyText>(*field))
        EXPECT_EQ(text->get_text().find("\U0001F441"), std::string::npos)
            << "a pictograph needs an emoji font";
      const auto images = test::find_all<Gtk::Image>(*field);
      ASSERT_EQ(images.size(), 1u) << "the field's mark";
      // The name is empty when an image was not set from a named icon, and a name the theme lacks
      // would be drawn as a placeholder; the check below refuses both.
      const Glib::ustring icon = images.front()->property_icon_name();
      EXPECT_TRUE(!icon.empty() && Gtk::IconTheme::get_default()->has_icon(icon))
          << "icon \"" << icon << "\"";
    }
    view->locale_fields().title_en().set_text(long_title);
    // Position -1 puts the cursor after the last character, which scrolls the entry to its end and
    // leaves the beginning of the long title cut off.
    view->locale_fields().title_en().set_position(-1);
    painted_twice();
    // Failures are added without stopping, so one run reports each fault in both dialogs and both
    // languages.
    for (const std::string& fault : test::blocks_over_long_text(*view)) ADD_FAILURE() << fault;
    test::save_png(window, std::string("broadcast_view_") + look.language);
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(dialog_closed());

    test::click_button(page.add_button());
    auto* create = top_dialog<app::BroadcastCreateDialogContent>();
    ASSERT_NE(create, nullptr);
    create->title_en().set_text(long_title);
    painted_twice();
    for (const std::string& fault : test::blocks_over_long_text(*create)) ADD_FAILURE() << fault;
    create->title_en().set_text("");  // nothing to keep: Escape closes it at once
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(dialog_closed());
  }
}

}  // namespace
