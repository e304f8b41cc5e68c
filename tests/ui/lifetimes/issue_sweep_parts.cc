/*
 * Scripts a fake issues service for a dialog sweep and supplies the steps and checks the sweep
 * runs on the issue list. The scripted answers share one set of kept issues, so a change sent from
 * a dialog shows up in the next list the screen loads. The bulk step works on the screen itself:
 * it widens the status filter, ticks a row, presses the action and waits for a dialog. The checks
 * return an empty string when the screen is as expected and otherwise a text saying what is not.
 */
#include "tests/ui/lifetimes/issue_sweep_parts.h"

#include <functional>
#include <memory>
#include <mutex>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "quenlo/common.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/notifications.pb.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace test::issue_sweep {

using namespace std::chrono_literals;

// Builds the full gRPC method path, so "ListIssues" becomes "/quenlo.IssuesService/ListIssues".
// Methods of another service need their path written out.
std::string issues(const char* name) {
  return std::string("/quenlo.IssuesService/") + name;
}

namespace {

quenlo::Issue sweep_issue(const char* id, const char* summary, const char* status) {
  quenlo::Issue issue;
  issue.set_id(id);
  issue.set_reporter_id("u1");
  issue.set_reporter_email("anna@example.org");
  issue.set_summary(summary);
  issue.set_description("It happens every morning.");
  issue.set_status(status);
  issue.mutable_created_at()->set_seconds(1'760'000'000);
  return issue;
}

// "a1": the user's own open issue with a support comment; "c3": a resolved
// one; "d4" and "e5": open ones to delete (a deletion answered keeps them out
// of the lists for the rest of the run).
std::vector<quenlo::Issue> sweep_issues() {
  quenlo::Issue open = sweep_issue("a1aaaaaa-0001", "Printer jams", "open");
  auto* comment = open.add_comments();
  comment->set_id("k1");
  comment->set_author_kind("support");
  comment->set_author_email("help@quenlo.test");
  comment->set_body("Which printer?");
  // 100 seconds after the issue itself was created, so the comment never predates its issue.
  comment->mutable_created_at()->set_seconds(1'760'000'100);
  return {open, sweep_issue("c3cccccc-0003", "Old report", "resolved"),
          sweep_issue("d4dddddd-0004", "Scanner offline", "open"),
          sweep_issue("e5eeeeee-0005", "Label printer", "open")};
}

// The issues as the stand-in keeps them through one case: each change
// answered applies to them when its answer is made (a refused one never
// does), so a list read after the answer shows it and one read before it
// does not.
class KeptIssues {
 public:
  // Returns a copy made under the lock, so callers can loop over it while another answer changes
  // the kept issues.
  std::vector<quenlo::Issue> all() {
    std::lock_guard lock(mutex_);
    return issues_;
  }
  // An id that is not kept changes nothing, for instance one already dropped.
  void set_status(const std::string& id, const char* status) {
    std::lock_guard lock(mutex_);
    for (quenlo::Issue& issue : issues_)
      if (issue.id() == id) issue.set_status(status);
  }
  // Dropping an id twice is harmless, and the remaining issues keep their order.
  void drop(const std::string& id) {
    std::lock_guard lock(mutex_);
    std::erase_if(issues_, [&id](const quenlo::Issue& issue) { return issue.id() == id; });
  }

 private:
  // Guards issues_. Each method takes it for its whole body, and it is not recursive, so no method
  // may call another while holding it.
  std::mutex mutex_;
  std::vector<quenlo::Issue> issues_ = sweep_issues();
};

// Answers `method` with an empty `Reply` once `apply` made the change of its
// request to the kept issues.
template <typename Request, typename Reply>
void apply_then_reply(DialogSweep& t, const char* method, std::function<void(const Request&)> apply) {
  // Request must be the message type the screen sends for this method, as the captured call is
  // read back as that type. The change runs before the reply is built, which is what lets a list
  // loaded after the reply show it.
  t.grpc().respond(issues(method), [apply = std::move(apply)](const test::CapturedCall& call) {
    apply(call.request<Request>());
    return test::ok(Reply());
  });
}

}  // namespace

void script_issues(DialogSweep& t) {
  // Each handler holds its own reference, so the issues outlive this function and last as long as
  // any handler. Every call of script_issues starts again from the full set.
  auto kept = std::make_shared<KeptIssues>();
  // The request is ignored: no status or page is applied here. All issues go on one page, total 4
  // at first and 3 after one deletion, well under the limit of 20.
  const auto list = [kept](const test::CapturedCall&) {
    quenlo::IssuesListResponse out;
    for (const auto& issue : kept->all()) *out.add_issues() = issue;
    out.set_total(out.issues_size());
    out.set_page(1);
    out.set_limit(20);
    out.set_total_pages(1);
    return test::ok(out);
  };
  t.grpc().respond(issues("ListIssues"), list);
  t.grpc().respond(issues("ListMyIssues"), list);
  // An id that is not kept still gets an ok answer, only with no issue set in it.
  t.grpc().respond(issues("GetIssue"), [kept](const test::CapturedCall& call) {
    quenlo::IssueResponse out;
    for (const auto& issue : kept->all())
      if (issue.id() == call.request<quenlo::GetIssueRequest>().id()) *out.mutable_issue() = issue;
    return test::ok(out);
  });
  // Reports the current status alone and never any comments; for a dropped issue the status stays
  // unset.
  t.grpc().respond(issues("PollIssueComments"), [kept](const test::CapturedCall& call) {
    quenlo::PollIssueCommentsResponse out;
    for (const auto& issue : kept->all())
      if (issue.id() == call.request<quenlo::PollIssueCommentsRequest>().id()) out.set_status(issue.status());
    return test::ok(out);
  });
  // A fixed answer: creating an issue returns a copy of the first sample and adds nothing to the
  // kept ones, so the list does not grow.
  quenlo::IssueResponse created;
  *created.mutable_issue() = sweep_issues().front();
  for (const char* m : {"CreateIssueComment", "CreateIssue"}) t.grpc().reply(issues(m), created);
  t.grpc().reply(issues("DeleteIssueComment"), quenlo::MessageResponse());
  t.grpc().reply(issues("CreateIssueCommentsBatch"), quenlo::CreateIssueCommentsBatchResponse());
  using Message = quenlo::MessageResponse;
  apply_then_reply<quenlo::ResolveIssueRequest, Message>(
      t, "ResolveIssue", [kept](const auto& r) { kept->set_status(r.id(), "resolved"); });
  apply_then_reply<quenlo::WithdrawIssueRequest, Message>(
      t, "WithdrawIssue", [kept](const auto& r) { kept->set_status(r.id(), "withdrawn"); });
  // This method and DeleteIssue are read as GetIssueRequest, of which only the id is used. The
  // status becomes "open" whatever it was before.
  apply_then_reply<quenlo::GetIssueRequest, Message>(
      t, "DeleteIssueResolution", [kept](const auto& r) { kept->set_status(r.id(), "open"); });
  apply_then_reply<quenlo::GetIssueRequest, Message>(t, "DeleteIssue",
                                                     [kept](const auto& r) { kept->drop(r.id()); });
  // The batch handlers apply the same change id by id, skip unknown ids and reply with an empty
  // message, without a result per id.
  apply_then_reply<quenlo::ResolveIssuesBatchRequest, quenlo::ResolveIssuesBatchResponse>(
      t, "ResolveIssuesBatch", [kept](const auto& r) {
        for (const std::string& id : r.ids()) kept->set_status(id, "resolved");
      });
  apply_then_reply<quenlo::DeleteIssueResolutionsBatchRequest, quenlo::DeleteIssueResolutionsBatchResponse>(
      t, "DeleteIssueResolutionsBatch", [kept](const auto& r) {
        for (const std::string& id : r.ids()) kept->set_status(id, "open");
      });
  apply_then_reply<quenlo::DeleteIssuesBatchRequest, quenlo::DeleteIssuesBatchResponse>(
      t, "DeleteIssuesBatch", [kept](const auto& r) {
        for (const std::string& id : r.ids()) kept->drop(id);
      });
  t.grpc().reply("/quenlo.NotificationsService/CreateBroadcast", quenlo::BroadcastResponse());
  t.grpc().reply("/quenlo.NotificationsService/MarkNotificationRead", quenlo::MessageResponse());
}

// ADD_FAILURE records the failure but does not stop the test, so callers have to handle the null
// result.
app::IssueListScreen* issue_list(Gtk::Widget& screen) {
  auto* list = dynamic_cast<app::IssueListScreen*>(&screen);
  if (!list) ADD_FAILURE() << "not an issue list";
  return list;
}

// The row of `id` once the list shows it, or none.
std::optional<std::size_t> issue_row(app::IssueListScreen& list, const std::string& id) {
  app::GenericTable& table = list.page().table_box().table();
  std::optional<std::size_t> row;
  test::run_until(
      [&] {
        row.reset();
        // Rows are looked up only when no load is running and the grid is on screen, since the
        // index is meant for a click. It holds only until the list changes again.
        if (list.controller().any_flag() || !table.grid_view().get_mapped()) return false;
        const auto& grid = table.model().grid();
        for (std::size_t i = 0; i < grid.row_count(); ++i)
          if (grid.row(i).key == id) row = i;
        return row.has_value();
      },
      test::kComesWithin);
  if (!row) ADD_FAILURE() << "no issue " << id << " in the list";
  return row;
}

// Every status shown, so that resolved issues are listed too.
void show_every_status(app::IssueListScreen& list) {
  for (std::size_t i = 0; i < app::issue_statuses().size(); ++i) {
    Gtk::CheckButton& box = list.page().status_box(i);
    // A click toggles the box, so one already active must be left alone or its status would be
    // hidden.
    if (box.get_active()) continue;
    test::run_until([&] { return box.get_sensitive(); }, test::kComesWithin);
    test::click_button(box);
    // Waits out the reload that the click may start before going on to the next box.
    test::run_until([&] { return box.get_active() && !list.controller().any_flag(); }, test::kComesWithin);
  }
}

// Ticks the row of `id` (unless ticked) and presses a bulk action.
bool bulk(DialogSweep& t, Gtk::Widget& screen, const std::string& id, const char* key) {
  app::IssueListScreen* list = issue_list(screen);
  if (!list) return false;
  // The filter comes before the row lookup, because showing more statuses can shift the row
  // indexes.
  show_every_status(*list);
  const auto row = issue_row(*list, id);
  if (!row) return false;
  // Clicking a ticked row would untick it, so the click is made only when the id is not selected
  // yet.
  if (!list->controller().is_selected(id)) {
    test::click_table_cell(list->page().table_box().table(), *row, 0);
    if (!test::run_until([&] { return list->controller().is_selected(id); }, test::kComesWithin)) {
      ADD_FAILURE() << "the row of " << id << " was not ticked";
      return false;
    }
  }
  Gtk::Button* button = list->page().bulk_button(key);
  // The button may turn on only some time after the tick, hence the wait; a key without a button
  // fails at once.
  if (!button || !test::run_until([&] { return button->get_sensitive(); }, test::kComesWithin)) {
    ADD_FAILURE() << "the bulk action " << key << " stays off";
    return false;
  }
  test::click_button(*button);
  // True once a dialog is open. Unlike the earlier steps, a timeout here only returns false and
  // records no failure.
  return test::run_until([&] { return !t.dialogs().empty(); }, test::kComesWithin);
}

std::string issues_busy(DialogSweep&, Gtk::Widget& screen) {
  auto* list = dynamic_cast<app::IssueListScreen*>(&screen);
  if (!list) return "not the issue list; ";
  // Collects every reason rather than stopping at the first; an empty result means the screen is
  // idle.
  std::string out;
  if (list->controller().any_flag()) out += "the issue list is busy; ";
  if (!list->page().refresh_button().get_sensitive()) out += "refresh is off; ";
  for (std::size_t i = 0; i < app::issue_statuses().size(); ++i)
    if (!list->page().status_box(i).get_sensitive()) out += "a status filter is off; ";
  if (list->create_button() && !list->create_button()->get_sensitive())
    out += "the new issue button is off; ";
  return out;
}

ShownIssues issue_shows_status(std::string id, std::string status) {
  // Captures by value, because the check runs after this function has returned.
  return [id, status](DialogSweep&, Gtk::Widget& screen) -> std::string {
    auto* list = dynamic_cast<app::IssueListScreen*>(&screen);
    if (!list) return "not an issue list";
    if (list->controller().any_flag()) return "the issue list is loading";
    // A status the filter hides takes the issue off the list.
    const auto& filter = list->controller().statuses();
    // With only "open" in the filter and "resolved" wanted, listed is false: the issue must then
    // be absent, and finding its row is the error.
    const bool listed = filter.size() == app::issue_statuses().size() || filter.count(status) > 0;
    const auto& grid = list->page().table_box().table().model().grid();
    for (std::size_t i = 0; i < grid.row_count(); ++i) {
      if (grid.row(i).key != id) continue;
      const std::string shown(grid.row(i).text("status"));
      if (!listed) return id + " is still listed as " + shown;
      // The table cell holds the display label, so the raw status is turned into its label before
      // comparing.
      const std::string wanted = app::issue_status_label(status);
      return shown == wanted ? std::string() : id + " is listed as " + shown + ", not " + wanted;
    }
    return listed ? id + " is not listed" : std::string();
  };
}

ShownIssues issue_gone(std::string id) {
  return [id](DialogSweep&, Gtk::Widget& screen) -> std::string {
    auto* list = dynamic_cast<app::IssueListScreen*>(&screen);
    if (!list) return "not an issue list";
    // Has to come before the search, as a list still loading could lack the row for that reason
    // alone. The filter is not consulted, so an issue it hides counts as gone too.
    if (list->controller().any_flag()) return "the list is loading";
    const auto& grid = list->page().table_box().table().model().grid();
    for (std::size_t i = 0; i < grid.row_count(); ++i)
      if (grid.row(i).key == id) return "issue " + id + " still listed";
    return "";
  };
}

}  // namespace test::issue_sweep
