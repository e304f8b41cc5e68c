// The support issues in the whole application against the stand-in server:
// a user's list shows the own issues, a clicked row opens the card and a
// comment sent there appears in the thread; an administrator resolves the
// selected issues from the administrators' list and sees the server's
// per-item errors; an administrator notifies users picked from the user
// list about an issue; a notification row of an issue opens its card; an
// issue's stored files are saved one by one and as an archive and previewed.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <mutex>

#include "app/app_startup.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/helpers/widgets/width_share_row.h"
#include "app/my_app.h"
#include "app/view/apps/support/issues/create_issue_dialog.h"
#include "app/view/apps/support/issues/issue_card_dialog.h"
#include "app/view/apps/support/issues/issue_compose_dialog.h"
#include "app/view/apps/support/issues/issue_files_dialog.h"
#include "app/view/apps/support/issues/issue_list_screen.h"
#include "app/view/apps/support/issues/issue_notification_dialog.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/layouts/layout.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "app/view/notifications/notifications_list_screen.h"
#include "app/view/widget_route_content.h"
#include "quenlo/check.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/user.pb.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/select_field_choice.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;
using app::Application;

using test::ok;

// The issues as the server holds them; the responders run on the server's
// threads.
struct ServerIssues {
  // Guards the fields below. find() and page() take no lock themselves, so a responder locks
  // before calling them and holds the lock until the answer is built. The tests write these fields
  // before start(), when no call is running yet.
  std::mutex mutex;
  std::vector<quenlo::Issue> issues;
  // Number of the next stored comment: the first one sent gets the id "c1", which does not clash
  // with the "c0" a test may put in beforehand.
  int next_comment = 1;
  // Refusals for ResolveIssuesBatch. An entry has to begin with the id it refuses, as in "b2: the
  // issue is locked", because the responder matches ids against the start of the text and sends
  // the entries back unchanged.
  std::vector<std::string> batch_errors;

  // The pointer leads into the vector itself, so a change through it is seen by later calls. It
  // holds only while the lock is held and the vector keeps its size; an unknown id gives null.
  quenlo::Issue* find(const std::string& id) {
    for (auto& i : issues)
      if (i.id() == id) return &i;
    return nullptr;
  }
  // An empty status lets all issues through; otherwise the status must be equal as a whole string.
  // There is a single page: a requested page number plays no part.
  quenlo::IssuesListResponse page(const std::string& status, int limit) {
    quenlo::IssuesListResponse answer;
    for (const auto& i : issues) {
      if (!status.empty() && i.status() != status) continue;
      if (answer.issues_size() < limit) *answer.add_issues() = i;
      // Counted past the limit as well: with limit 1 and two matching issues the answer carries
      // one issue and a total of 2.
      answer.set_total(answer.total() + 1);
    }
    answer.set_page(1);
    answer.set_limit(limit);
    answer.set_total_pages(1);
    return answer;
  }
};

// The reporter is the same user that start() signs in, "u1", so these issues count as the user's
// own. The log name and size are only a description here; a test that downloads the log must
// register the answer with its content.
quenlo::Issue make_issue(const std::string& id, const std::string& summary,
                         const std::string& status = "open") {
  quenlo::Issue issue;
  issue.set_id(id);
  issue.set_reporter_id("u1");
  issue.set_reporter_email("anna@example.org");
  issue.set_summary(summary);
  issue.set_description("It happens every morning.");
  issue.set_status(status);
  issue.set_log_filename("logs.zip");
  issue.set_log_size(2048);
  issue.mutable_created_at()->set_seconds(1'760'000'000);
  return issue;
}

// The constructor registers the server's answers, a test fills state and notifications, and
// start() then runs the application. That order matters because the application may ask for them
// as soon as it is signed in.
class IssuesInApp : public test::AppRoadTest {
 protected:
  IssuesInApp() {
    quenlo::AclInfoResponse roles;
    auto* root_role = roles.add_roles();
    root_role->set_name("root");
    // Bits are positions in the user's acl value: root is 1 << 1 = 2 and admin is 1 << 2 = 4. A
    // test that starts with 1 << 7 or 1 << 3 matches neither role and so gets an ordinary user.
    root_role->set_bit(1);
    auto* admin = roles.add_roles();
    admin->set_name("admin");
    admin->set_bit(2);
    server.reply("/quenlo.InfoService/GetAclInfo", roles);
    quenlo::LegalCurrentResponse legal;
    legal.set_registration_enabled(true);
    legal.add_documents()->set_kind("offer");
    server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
    // Both list calls answer from the same stored issues at the time of the call, so a status
    // changed by the batch call shows in the next listing. The reporter is not checked here; a
    // test wanting a foreign issue left out would need a filter of its own.
    server.respond("/quenlo.IssuesService/ListMyIssues", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::ListMyIssuesRequest>();
      std::lock_guard lock(state->mutex);
      return ok(state->page(request.status(), request.limit()));
    });
    server.respond("/quenlo.IssuesService/ListIssues", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::ListIssuesRequest>();
      std::lock_guard lock(state->mutex);
      return ok(state->page(request.status(), request.limit()));
    });
    // An unknown id is answered with success and an answer without an issue, not with an error
    // status.
    server.respond("/quenlo.IssuesService/GetIssue", [this](const test::CapturedCall& call) {
      std::lock_guard lock(state->mutex);
      quenlo::IssueResponse answer;
      if (auto* issue = state->find(call.request<quenlo::GetIssueRequest>().id()))
        *answer.mutable_issue() = *issue;
      return ok(answer);
    });
    // Polling reports the status and no comments. A sent comment can therefore reach the card
    // through the answer of CreateIssueComment or a new GetIssue, but not through a poll.
    server.respond("/quenlo.IssuesService/PollIssueComments", [this](const test::CapturedCall& call) {
      std::lock_guard lock(state->mutex);
      quenlo::PollIssueCommentsResponse answer;
      if (auto* issue = state->find(call.request<quenlo::PollIssueCommentsRequest>().id()))
        answer.set_status(issue->status());
      return ok(answer);
    });
    // The comment is stored first and the whole issue copied afterwards, so the answer already
    // contains the new comment, and a later GetIssue does too. The author is the signed-in user,
    // which puts the comment on the viewer's own side of the thread.
    server.respond("/quenlo.IssuesService/CreateIssueComment", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::CreateIssueCommentRequest>();
      std::lock_guard lock(state->mutex);
      quenlo::IssueResponse answer;
      if (auto* issue = state->find(request.id())) {
        auto* comment = issue->add_comments();
        comment->set_id("c" + std::to_string(state->next_comment++));
        comment->set_author_kind("user");
        comment->set_author_email("anna@example.org");
        comment->set_body(request.body());
        *answer.mutable_issue() = *issue;
      }
      return ok(answer);
    });
    // Answers with a partial success. For the ids a1 and b2 and the error "b2: the issue is
    // locked", a1 becomes resolved, b2 keeps its status, and the answer says resolved = 1 with
    // that one error.
    server.respond("/quenlo.IssuesService/ResolveIssuesBatch", [this](const test::CapturedCall& call) {
      const auto request = call.request<quenlo::ResolveIssuesBatchRequest>();
      std::lock_guard lock(state->mutex);
      quenlo::ResolveIssuesBatchResponse answer;
      for (const auto& id : request.ids()) {
        // rfind with position 0 asks whether the error starts with the id. As this compares a
        // prefix, an id used in a test must not be the beginning of another one: an error for
        // "a10" would refuse "a1" as well.
        const bool refused = std::any_of(state->batch_errors.begin(), state->batch_errors.end(),
                                         [&](const std::string& e) { return e.rfind(id, 0) == 0; });
        if (refused) continue;
        if (auto* issue = state->find(id)) issue->set_status("resolved");
        answer.set_resolved(answer.resolved() + 1);
      }
      for (const auto& e : state->batch_errors) answer.add_errors(e);
      return ok(answer);
    });
    // Reads the fixture's own list, under the same mutex as the issues.
    server.respond("/quenlo.NotificationsService/ListNotifications", [this](const test::CapturedCall&) {
      std::lock_guard lock(state->mutex);
      quenlo::NotificationsListResponse answer;
      for (const auto& n : notifications) *answer.add_notifications() = n;
      answer.set_total(static_cast<std::int64_t>(notifications.size()));
      answer.set_page(1);
      answer.set_total_pages(1);
      return ok(answer);
    });
    // Nothing is unread, which agrees with the notification test, whose single item carries a read
    // time.
    quenlo::UnreadCountResponse unread;
    unread.set_count(0);
    server.reply("/quenlo.NotificationsService/GetUnreadCount", unread);
    server.reply("/quenlo.NotificationsService/MarkNotificationRead", quenlo::MessageResponse());
  }
  // Starts signed in with the given role bits and waits for the home screen.
  void start(std::int64_t acl) {
    // Registered here and not in the constructor because the acl differs from test to test. It has
    // to stand before start_signed_in(), which brings up the application that asks for the user.
    server.respond("/quenlo.UserService/GetCurrentUser", [acl](const test::CapturedCall&) {
      quenlo::UserResponse user;
      user.mutable_user()->set_id("u1");
      user.mutable_user()->set_name("Anna Petrova");
      user.mutable_user()->set_email("anna@example.org");
      user.mutable_user()->set_vemail(true);
      user.mutable_user()->set_acl(acl);
      return ok(user);
    });
    start_signed_in();
  }
  Gtk::Widget* screen() { return screen_as<Gtk::Widget>(); }
  // Goes to the route and waits up to 20 seconds for a list screen with exactly the given number
  // of rows and a mapped grid. The screen is looked up again in each round, since the previous one
  // may still be showing at first. The checks are EXPECT_TRUE because googletest's ASSERT macros
  // cannot be used in a function that returns a value.
  app::IssueListScreen& open_list(const std::string& route, std::size_t rows) {
    root().navigator().to(route);
    app::IssueListScreen* list = nullptr;
    EXPECT_TRUE(test::run_until(
        [&] {
          list = dynamic_cast<app::IssueListScreen*>(screen());
          return list && list->page().table_box().table().model().grid().row_count() == rows &&
                 list->page().table_box().table().grid_view().get_mapped();
        },
        20s))
        << "the list of " << route << " did not show " << rows << " rows";
    return *list;
  }
  // Waits until the card on top has its issue, has finished loading and is mapped. Checking the
  // widget alone would let a test read the controller before the answer of GetIssue has arrived.
  app::IssueCardView& wait_card() {
    app::IssueCardView* card = nullptr;
    EXPECT_TRUE(test::run_until(
        [&] {
          card = on_top<app::IssueCardView>();
          return card && card->controller().issue() && !card->controller().loading() && card->get_mapped();
        },
        20s))
        << "the issue card did not open";
    return *card;
  }
  // What the issue responders read and change. A test assigns the issues before start(), and
  // afterwards the server's threads share them.
  std::shared_ptr<ServerIssues> state = std::make_shared<ServerIssues>();
  // The rows of the notification list, to be filled before start() for the same reason.
  std::vector<quenlo::Notification> notifications;
};

TEST_F(IssuesInApp, AUserOpensAnIssueFromTheOwnListAndComments) {
  state->issues = {make_issue("11111111-aaaa", "Printer jams"), make_issue("22222222-bbbb", "Login is slow")};
  // Twelve short notes make the thread taller than its view, so there is something to scroll.
  // Together with the long answer below they give the 13 rows awaited later.
  for (int i = 1; i <= 12; ++i) {
    auto* note = state->issues[0].add_comments();
    note->set_id("n" + std::to_string(i));
    note->set_author_kind("admin");
    note->set_body("Noted " + std::to_string(i));
  }
  auto* answer = state->issues[0].add_comments();
  answer->set_id("c0");
  answer->set_author_kind("admin");
  // Long enough to wrap, so that the bubble reaches its width limit. A short text would stay
  // narrow and fail the 70 % check.
  answer->set_body(
      "Please open the front cover, take out the toner cartridge, look for any torn paper in the rollers and "
      "tell us whether the light on the panel still blinks orange after you close the cover again.");
  start(std::int64_t{1} << 7);
  app::IssueListScreen& list = open_list("/app/issues/mine", 2);
  EXPECT_NE(list.create_button(), nullptr);
  // A null button means that the bulk action does not exist for this user, as opposed to being
  // present but insensitive as in the administrator's list.
  EXPECT_EQ(list.page().bulk_button("issue_bulk_resolve"), nullptr);
  EXPECT_EQ(list.page().table_box().counter_text(), "2 / 2");
  auto& table = list.page().table_box().table();
  EXPECT_EQ(table.model().grid().row(0).text("summary"), "Printer jams");
  test::save_png(window, "issues_my_list");

  test::click_table_cell(table, 0, 1);
  app::IssueCardView& card = wait_card();
  EXPECT_EQ(card.controller().issue_id(), "11111111-aaaa");
  ASSERT_NE(card.composer(), nullptr);
  EXPECT_TRUE(card.controller().show_withdraw());
  EXPECT_FALSE(card.controller().show_resolve());
  // A comment takes at most 76 % of the thread's width, on its side: the
  // other side's at the left, the viewer's own at the right.
  const auto comment_place = [](app::WidthShareRow& row) {
    // Returns the row's width, the bubble's distance from the row's left edge and the bubble's
    // width. Both allocations are measured from the same origin, so the row's own x has to be
    // subtracted.
    const Gtk::Allocation outer = row.get_allocation();
    const Gtk::Allocation inner = row.get_child()->get_allocation();
    return std::tuple{outer.get_width(), inner.get_x() - outer.get_x(), inner.get_width()};
  };
  std::vector<app::WidthShareRow*> rows;
  ASSERT_TRUE(test::run_until([&] {
    rows = test::find_all<app::WidthShareRow>(card);
    // The rows exist before they are laid out, and GTK gives a widget without an allocation a
    // width of 1. Waiting for more than 100 pixels keeps the measurements below from running on
    // such a row.
    return rows.size() == 13 && rows[12]->get_allocated_width() > 100;
  }));
  {
    const auto [width, left, wide] = comment_place(*rows[12]);
    EXPECT_EQ(left, 0) << "the administrator's answer stands at the left";
    // In a row 1000 pixels wide the bubble must be between 700 and 760 pixels wide.
    EXPECT_LE(wide, static_cast<int>(width * 0.76));
    EXPECT_GE(wide, static_cast<int>(width * 0.7)) << "a long answer fills its share";
  }

  // Read from the top, the thread is brought to its end by the sending.
  auto adjustment = card.thread().get_vadjustment();
  // Without at least 100 pixels to scroll, the top and the end would be nearly the same position
  // and the check after sending would prove nothing.
  ASSERT_GT(adjustment->get_upper(), adjustment->get_page_size() + 100) << "the thread does not scroll";
  adjustment->set_value(0);
  card.composer()->controller()->set_text("The tray is empty");
  // The button turns sensitive in reaction to the text, so it is awaited before the click.
  ASSERT_TRUE(test::run_until([&] { return card.send_button().get_sensitive(); }));
  card.send_button().clicked();
  ASSERT_TRUE(test::run_until([&] {
    const auto texts = card.bubble_texts();
    return std::find(texts.begin(), texts.end(), "The tray is empty") != texts.end();
  }));
  EXPECT_EQ(calls_to("/quenlo.IssuesService/CreateIssueComment"), 1u);
  EXPECT_TRUE(card.controller().composer().empty());
  // The rows are collected again because sending may rebuild the thread and leave the old pointers
  // stale. The count of 14 is the 13 earlier comments and the new one, and a width above 1 shows
  // that the new bubble has been laid out.
  ASSERT_TRUE(test::run_until([&] {
    rows = test::find_all<app::WidthShareRow>(card);
    return rows.size() == 14 && rows[13]->get_child()->get_allocated_width() > 1;
  }));
  {
    const auto [width, left, wide] = comment_place(*rows[13]);
    // The bubble's right edge meets the row's: in a row of 1000 pixels, a bubble 200 wide has to
    // start at 800.
    EXPECT_EQ(left + wide, width) << "the own comment stands at the right";
    EXPECT_LT(wide, static_cast<int>(width * 0.76)) << "a short comment keeps its own width";
  }
  // The largest value an adjustment can take is its upper bound less the page size, and one pixel
  // is allowed for rounding. The position is awaited because the bounds change only once the new
  // row has its height.
  EXPECT_TRUE(test::run_until([&] {
    return adjustment->get_value() >= adjustment->get_upper() - adjustment->get_page_size() - 1;
  })) << adjustment->get_value()
      << " of " << adjustment->get_upper() - adjustment->get_page_size();
  // At least one and not an exact number, as the count of polls depends on how long the test runs.
  EXPECT_GE(calls_to("/quenlo.IssuesService/PollIssueComments"), 1u);
  test::save_png(window, "issue_card_with_comment");
}

// The files stored with an issue, from the clip of its opening message: the
// client log comes through the log download and the other file through the
// file download, each offered to the save dialog under a safe name; all of
// them go out as one archive; the text file opens in the preview.
TEST_F(IssuesInApp, AnIssuesStoredFilesAreSavedArchivedAndPreviewed) {
  auto issue = make_issue("11111111-aaaa", "Printer jams");
  auto* stored = issue.add_files();
  stored->set_id("f1");
  // A name that climbs out of its folder. The dialog is to show it as it is, while the name
  // offered for saving and the entry in the archive must not contain the path.
  stored->set_filename("../../notes.txt");
  stored->set_content_type("text/plain");
  // The length of "hello", the content the download below returns.
  stored->set_size(5);
  stored->mutable_created_at()->set_seconds(1'760'000'100);
  state->issues = {issue};
  // Answers the same content for whatever file is asked for; that the right one was asked for is
  // checked on the captured request further down.
  server.respond("/quenlo.IssuesService/DownloadIssueFile", [](const test::CapturedCall&) {
    quenlo::IssueFileContentResponse answer;
    answer.set_filename("notes.txt");
    answer.set_content_type("text/plain");
    answer.set_data("hello");
    return ok(answer);
  });
  server.respond("/quenlo.IssuesService/DownloadIssueLog", [](const test::CapturedCall&) {
    quenlo::IssueLogContentResponse answer;
    answer.set_filename("logs.zip");
    answer.set_data("LOG");
    return ok(answer);
  });
  window.set_default_size(1280, 720);
  start(std::int64_t{1} << 7);
  auto& table = open_list("/app/issues/mine", 1).page().table_box().table();
  painted_twice();
  test::click_table_cell(table, 0, 1);
  app::IssueCardView& card = wait_card();
  Gtk::Button* clip = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // The button is recognised by its translated tooltip and accepted once it can be clicked, so
    // clip stays null until the card is ready for it.
    for (auto* b : test::find_all<Gtk::Button>(card))
      if (b->get_tooltip_text() == app::tr("issue_files_title") && test::clickable(*b)) clip = b;
    return clip != nullptr;
  })) << "no files on the opening message";
  test::click_button(*clip);
  app::IssueFilesDialogContent* files = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    files = on_top<app::IssueFilesDialogContent>();
    return files && files->get_mapped() && files->tiles().size() == 2u;
  })) << "the files dialog did not open";
  // The client log first, then the file, its name shown as the server gave it.
  ASSERT_TRUE(test::shows_text(*files->tiles()[1], "../../notes.txt"));
  // Tile 0 is the client log and tile 1 the stored file. The button is looked up on each use, and
  // a null result, given while the two tiles are not there, lets the waits below try again.
  const auto row_button = [&](std::size_t row, const std::string& key) {
    return files->tiles().size() == 2u ? files->tiles()[row]->button(key) : nullptr;
  };
  test::pump_for(100ms);
  test::save_png(window, "issue_remote_files");
  // A reference to the fake's own list, which grows with each save: entry 0 is the stored file, 1
  // the log and 2 the archive. The order of the clicks below fixes these positions.
  auto& saves = plugins.files->save_requests;
  const auto saved = [&](std::size_t i) {
    return std::string(saves.at(i).bytes.begin(), saves.at(i).bytes.end());
  };

  // One by one: each through its own download, under a safe name.
  ASSERT_NE(row_button(1, "ws_document_download"), nullptr);
  test::click_button(*row_button(1, "ws_document_download"));
  ASSERT_TRUE(test::run_until([&] { return saves.size() == 1u; })) << "nothing offered to save";
  EXPECT_EQ(saves[0].options.suggested_name, "notes.txt");
  EXPECT_EQ(saved(0), "hello");
  const auto fetched =
      last_request<quenlo::DownloadIssueFileRequest>("/quenlo.IssuesService/DownloadIssueFile");
  EXPECT_EQ(fetched.file_id(), "f1");
  EXPECT_EQ(fetched.issue_id(), "11111111-aaaa");
  ASSERT_TRUE(test::run_until([&] { return row_button(0, "ws_document_download") != nullptr; }));
  test::click_button(*row_button(0, "ws_document_download"));
  ASSERT_TRUE(test::run_until([&] { return saves.size() == 2u; }));
  // Only the beginning is compared, since the client gives the log a name of its own instead of
  // the server's "logs.zip".
  EXPECT_EQ(saves[1].options.suggested_name.rfind("quenlo-logs-", 0), 0u) << saves[1].options.suggested_name;
  EXPECT_EQ(saved(1), "LOG");
  // The log download is asked for with a GetIssueRequest, which names the issue and no file, so
  // the captured call is parsed as that type.
  EXPECT_EQ(last_request<quenlo::GetIssueRequest>("/quenlo.IssuesService/DownloadIssueLog").id(),
            "11111111-aaaa");

  // All together: one archive holding both, no entry reaching out of it.
  ASSERT_TRUE(test::run_until([&] { return test::clickable(files->download_all_button()); }));
  test::click_button(files->download_all_button());
  ASSERT_TRUE(test::run_until([&] { return saves.size() == 3u; }));
  EXPECT_EQ(saves[2].options.suggested_name, app::tr("issue_files_archive_filename"));
  // A ZIP archive starts with the letters PK and keeps its entry names uncompressed, so the names
  // can be searched for directly in the bytes.
  const std::string archive = saved(2);
  EXPECT_EQ(archive.rfind("PK", 0), 0u);
  EXPECT_NE(archive.find("notes.txt"), std::string::npos);
  EXPECT_NE(archive.find("quenlo-logs-"), std::string::npos);
  // Had the stored name "../../notes.txt" been used for the entry, this sequence would be found.
  EXPECT_EQ(archive.find("../"), std::string::npos);

  // The text file in the preview.
  ASSERT_TRUE(test::run_until([&] { return row_button(1, "ws_document_preview") != nullptr; }));
  test::click_button(*row_button(1, "ws_document_preview"));
  // The dialog can be on top before its content has arrived, so the wait goes on until a mapped
  // text view holds exactly the downloaded text.
  ASSERT_TRUE(test::run_until([&] {
    auto* preview = on_top<app::DocumentPreviewDialogContent>();
    if (!preview) return false;
    for (auto* view : test::find_all<Gtk::TextView>(*preview))
      if (view->get_mapped() && view->get_buffer()->get_text() == "hello") return true;
    return false;
  })) << "the preview did not show the file's text";
  // One call for the single save, one for the archive and one for the preview: the content is
  // fetched anew each time.
  EXPECT_EQ(calls_to("/quenlo.IssuesService/DownloadIssueFile"), 3u);
  test::save_png(window, "issue_remote_file_preview");
}

TEST_F(IssuesInApp, AnAdministratorResolvesSelectedIssuesAndSeesTheServersErrors) {
  // Three issues, of which the resolved one does not appear in the list; hence the two rows
  // expected below.
  state->issues = {make_issue("a1", "Printer jams"), make_issue("b2", "Login is slow"),
                   make_issue("c3", "Old report", "resolved")};
  state->batch_errors = {"b2: the issue is locked"};
  start(std::int64_t{1} << 1);                                     // root
  app::IssueListScreen& list = open_list("/app/admin/issues", 2);  // open and in progress only
  auto& table = list.page().table_box().table();
  Gtk::Button* resolve = list.page().bulk_button("issue_bulk_resolve");
  ASSERT_NE(resolve, nullptr);
  EXPECT_NE(list.page().bulk_button("issue_bulk_delete"), nullptr);
  // With nothing selected the button is there but cannot be used; it becomes sensitive through the
  // selection made below.
  EXPECT_FALSE(resolve->get_sensitive());

  test::save_png(window, "issues_admin_list");  // drawn: the rows have their places
  test::click_table_cell(table, 0, 0);
  ASSERT_TRUE(test::run_until([&] { return list.controller().selected_ids().size() == 1; }));
  test::pump_for(400ms);  // not a double click
  test::click_table_cell(table, 1, 0);
  ASSERT_TRUE(test::run_until([&] { return list.controller().selected_ids().size() == 2; }));
  EXPECT_TRUE(layer().empty());  // a click in the check column opens no card
  ASSERT_TRUE(resolve->get_sensitive());
  resolve->clicked();
  app::IssueComposeDialogContent* compose = nullptr;
  ASSERT_TRUE(
      test::run_until([&] { return (compose = on_top<app::IssueComposeDialogContent>()) != nullptr; }));
  // No text is entered before this, so the issues are resolved without a comment.
  compose->submit();
  // The server's text is shown unchanged. There may be no current notice yet, so that is tested
  // before the message is read.
  ASSERT_TRUE(test::run_until(
      [&] { return notices().current() && notices().current()->message == "b2: the issue is locked"; }));
  // The reloaded list has lost a1, now resolved, and keeps the refused b2. The row count is tested
  // before row 0 is read, because the list may be empty in between.
  ASSERT_TRUE(test::run_until([&] {
    return !list.controller().busy() && table.model().grid().row_count() == 1 &&
           *table.model().grid().row(0).key == "b2";
  }));
  // The selection is dropped completely, including b2, which is still in the list.
  EXPECT_TRUE(list.controller().selected_ids().empty());
  // Both selected issues went out in one request, not in one call per issue.
  EXPECT_EQ(calls_to("/quenlo.IssuesService/ResolveIssuesBatch"), 1u);
  test::save_png(window, "issues_admin_list_after_resolve");
}

TEST_F(IssuesInApp, AnAdministratorNotifiesPickedUsersAboutAnIssue) {
  state->issues = {make_issue("a1", "Printer jams")};
  quenlo::UsersListResponse users;
  // The pairs hold plain character pointers, so the id is turned into a std::string before the
  // domain is appended to it.
  for (const auto& [id, name] : {std::pair{"u7", "Boris Ivanov"}, std::pair{"u8", "Vera Orlova"}}) {
    auto* user = users.add_users();
    user->set_id(id);
    user->set_name(name);
    user->set_email(std::string(id) + "@example.org");
  }
  users.set_total(2);
  users.set_page(1);
  users.set_total_pages(1);
  server.reply("/quenlo.RootService/ListUsers", users);
  server.reply("/quenlo.NotificationsService/CreateBroadcast", quenlo::BroadcastResponse());
  start(std::int64_t{1} << 1);  // root
  app::IssueListScreen& list = open_list("/app/admin/issues", 1);
  test::save_png(window, "issues_admin_list_to_notify");  // drawn: the rows have their places
  test::click_table_cell(list.page().table_box().table(), 0, 1);
  app::IssueCardView& card = wait_card();

  Gtk::Button* notify = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // Found by its tooltip, like the clip in the files test, and taken once it can be clicked.
    for (auto* b : test::find_all<Gtk::Button>(card))
      if (b->get_tooltip_text() == app::tr("issue_create_notification_tooltip") && test::clickable(*b))
        notify = b;
    return notify != nullptr;
  }));
  test::click_button(*notify);
  app::IssueNotificationDialogContent* dialog = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    dialog = on_top<app::IssueNotificationDialogContent>();
    return dialog && test::clickable(dialog->save_button());
  }));
  dialog->subject_field().entry().set_text("Printer fixed");
  dialog->body_field().holder()->set_text("The **tray** was replaced.");
  // Choosing "ids" as the target is what makes the button for picking users usable, which is
  // awaited two steps below.
  ASSERT_TRUE(test::choose(dialog->target_field(), "ids"));
  dialog->schedule_box().tap();  // at once, not scheduled
  ASSERT_TRUE(test::run_until([&] { return test::clickable(dialog->users_button()); }));

  // Sending with nobody picked is refused before any call.
  test::click_button(dialog->save_button());
  // A call that must not happen cannot be waited for, so the main loop runs for a moment to let a
  // wrong one reach the server before the count is read.
  test::pump_for(100ms);
  EXPECT_EQ(calls_to("/quenlo.NotificationsService/CreateBroadcast"), 0u);

  test::click_button(dialog->users_button());
  app::BroadcastUserPickerContent* picker = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    picker = on_top<app::BroadcastUserPickerContent>();
    return picker && picker->rows().size() == 2u && test::clickable(picker->ok_button());
  }));
  EXPECT_EQ(calls_to("/quenlo.RootService/ListUsers"), 1u);
  // Row 1 is the second user of the answer, Vera Orlova with the id "u8". Picking the second one
  // shows that the choice follows the row and is not simply the first user.
  auto boxes = test::find_all<Gtk::CheckButton>(*picker->rows()[1]);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_TRUE(test::run_until([&] { return test::clickable(*boxes[0]); }));
  test::click_button(*boxes[0]);
  ASSERT_TRUE(picker->rows()[1]->value());
  test::save_png(window, "issue_notification_user_picker");
  test::click_button(picker->ok_button());

  // The same dialog object must be on top again, so what was typed into it before the picker
  // opened is still there, now with one picked user.
  ASSERT_TRUE(test::run_until([&] {
    return on_top<app::IssueNotificationDialogContent>() == dialog && dialog->form().picked.size() == 1u &&
           test::clickable(dialog->save_button());
  }));
  EXPECT_EQ(dialog->users_button().get_label(),
            app::tr("admin_broadcast_users_selected", {{"count", std::int64_t{1}}}));
  test::save_png(window, "issue_notification_for_picked_users");
  test::click_button(dialog->save_button());
  ASSERT_TRUE(
      test::run_until([&] { return calls_to("/quenlo.NotificationsService/CreateBroadcast") == 1u; }));
  quenlo::CreateBroadcastRequest sent;
  // The server records the calls of all methods, so the one broadcast is selected by its path.
  for (const auto& c : server.calls())
    if (c.path == "/quenlo.NotificationsService/CreateBroadcast")
      sent = c.request<quenlo::CreateBroadcastRequest>();
  EXPECT_EQ(sent.target(), "ids");
  ASSERT_EQ(sent.user_ids_size(), 1);
  // The id of the picked row, not its position or the user's address.
  EXPECT_EQ(sent.user_ids(0), "u8");
  EXPECT_FALSE(sent.has_send_at());
  // The form was filled in once, yet the text is sent under language keys: the subject is checked
  // under "en" and the body under "ru".
  EXPECT_EQ(sent.title().at("en"), "Printer fixed");
  EXPECT_EQ(sent.body().at("ru"), "The **tray** was replaced.");
  EXPECT_EQ(sent.body_format(), "markdown");
  // The dialog closes by itself after the server has accepted the broadcast.
  EXPECT_TRUE(test::run_until([&] { return on_top<app::IssueNotificationDialogContent>() == nullptr; }));
}

TEST_F(IssuesInApp, ANotificationRowOfAnIssueOpensItsCard) {
  state->issues = {make_issue("33333333-cccc", "Printer jams")};
  quenlo::Notification n;
  n.set_id("n1");
  n.set_type("user_issue_comment");
  // The entity type and id tell which object the row is about; the id is that of the stored issue,
  // so the card has something to load.
  n.set_entity_type("user_issue");
  n.set_entity_id("33333333-cccc");
  n.set_title("Support answered");
  n.set_is_active(true);
  n.mutable_created_at()->set_seconds(1'760'000'000);
  // The item is already read, in keeping with the unread count of 0 from the constructor.
  n.mutable_read_at()->set_seconds(1'760'000'100);
  notifications = {n};
  start(std::int64_t{1} << 7);
  root().navigator().to("/app/notifications");
  app::NotificationsListScreen* page = nullptr;
  // The same wait as in open_list(), written out here because that helper accepts an
  // IssueListScreen and nothing else.
  ASSERT_TRUE(test::run_until(
      [&] {
        page = dynamic_cast<app::NotificationsListScreen*>(screen());
        return page && page->page().table_box().table().model().grid().row_count() == 1 &&
               page->page().table_box().table().grid_view().get_mapped();
      },
      20s));
  test::save_png(window, "notifications_with_an_issue_item");  // drawn: the rows have their places
  test::click_table_cell(page->page().table_box().table(), 0, 1);
  app::IssueCardView& card = wait_card();
  EXPECT_EQ(card.controller().issue_id(), "33333333-cccc");
  EXPECT_EQ(card.controller().issue()->summary, "Printer jams");
  EXPECT_FALSE(card.controller().reviewer_view());  // a user's comment item: the reporter's side
  test::save_png(window, "issue_card_from_notification");
}

}  // namespace

namespace {

// A summary pasted with line breaks into the support form, as a user pastes
// it: the form's one-line field drops the breaks, and the form's summary is
// one line.
TEST_F(IssuesInApp, ASummaryPastedWithLineBreaksStaysOnOneLine) {
  quenlo::HealthResponse health;
  health.set_status("ok");
  health.set_version("2.4.1");
  // Registered in this test alone, before start(), as the others do without a health answer.
  server.reply("/quenlo.CheckService/Health", health);
  start(std::int64_t{1} << 3);
  // A failed ASSERT inside a helper leaves only the helper. This check ends the test as well,
  // before it uses a screen that may not exist.
  ASSERT_FALSE(HasFatalFailure());

  auto layouts = test::find_all<app::Layout>(*screen());
  ASSERT_FALSE(layouts.empty());
  app::Layout& layout = *layouts.front();
  ASSERT_TRUE(test::run_until([&] { return test::clickable(layout.top_bar().account_button()); }));
  test::click_button(layout.top_bar().account_button());
  // The position of the support request in the account panel, counted from 0. Reordering the
  // entries means changing this number; the size check below keeps the access within range.
  const std::size_t support_request = 2;
  ASSERT_TRUE(test::run_until([&] {
    return layout.account_panel() && layout.account_panel_entries().size() > support_request &&
           test::clickable(*layout.account_panel_entries()[support_request]);
  }));
  test::click_button(*layout.account_panel_entries()[support_request]);
  app::CreateIssueDialogContent* form = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    form = on_top<app::CreateIssueDialogContent>();
    return form && test::clickable(form->summary_field().entry());
  }));
  painted_twice();

  // The key press below is sent to the window, which passes it to the focused widget, so the field
  // must have the focus first.
  test::click_center(form->summary_field().entry());
  ASSERT_TRUE(test::run_until([&] { return form->summary_field().entry().has_focus(); }));
  // Without an argument this is the clipboard that Ctrl+V pastes from, not the primary selection
  // of the middle mouse button.
  auto clipboard = Gtk::Clipboard::get();
  clipboard->set_text("Totals are wrong\r\nafter the import\n");
  test::press_key(window, GDK_KEY_v, GDK_CONTROL_MASK);
  // GTK delivers the pasted text through a callback from the main loop, so the field is still
  // empty right after the key press.
  ASSERT_TRUE(test::run_until([&] { return !form->summary_field().text().empty(); }));
  // The breaks go without a space in their place, which joins "wrong" and "after", and the text
  // behind the first break is kept. The final break vanishes too.
  EXPECT_EQ(form->summary_field().text(), "Totals are wrongafter the import");
  // The controller must hold the same cleaned text as the field, since a break left there would
  // not be visible on the screen.
  EXPECT_EQ(form->controller().summary(), "Totals are wrongafter the import");
}

}  // namespace
