// The issues family against the stand-in server, through the use cases, the
// repository and the refreshing client: every operation's method path,
// bearer, deadline (180 s for calls carrying files), request fields and
// mapped reply; the downloads' names and their refusal of empty files; the
// batch results.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/issues_repository_impl.h"
#include "app/data/tokens/session_state_error.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "tests/integration/account/account_fixture.h"

namespace {

using namespace std::chrono_literals;
using test::CapturedCall;

// Gives the full gRPC method name, so "GetIssue" becomes "/quenlo.IssuesService/GetIssue".
// Scripted replies and expected calls both go through it, which keeps the two sides on the same
// key.
std::string path(const char* method) {
  return std::string("/quenlo.IssuesService/") + method;
}

// The co_return is what makes this a coroutine. Without it the function would have to build and
// return a Task itself.
app::Task<void> no_expiry() {
  co_return;
}

// Copies a repeated protobuf field into a vector, so that one EXPECT_EQ compares length, order and
// content and prints both sides when they differ.
template <typename T>
std::vector<std::string> texts(const T& repeated) {
  return {repeated.begin(), repeated.end()};
}

// (filename, data) of each upload.
template <typename T>
std::vector<std::pair<std::string, std::string>> uploads(const T& files) {
  // Keeps the order of the request, so a comparison also fails when files arrive swapped. The
  // content type is not part of the pair.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& f : files) out.emplace_back(f.filename(), f.data());
  return out;
}

// One row of the table. The same method may have several rows, for instance with and without
// files, because the expected deadline belongs to the row and not to the method.
struct Operation {
  const char* method;
  std::chrono::seconds deadline;
  std::function<void()> run;  // calls the use case and checks what it answers
  // Receives the call captured while run was executing and checks the request fields in it.
  std::function<void(const CapturedCall&)> sent;
};

class IssuesFamily : public test::AccountFixture {
 protected:
  // The constructor body runs after the member initialisers below, so access already holds its
  // token here.
  IssuesFamily() { sign_in({access, "refresh-1"}); }

  // Called while authorized is still being initialised, so it may only touch inherited members or
  // ones declared above authorized. It uses just the two inherited token stores.
  app::RefreshingApiClient::Callbacks callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    // Replaces the expiry handler with one that does nothing, so an expired session shows up in
    // these tests only through the exception and the calls made.
    c.on_session_expired = [] { return no_expiry(); };
    return c;
  }

  // Runs the rows in order against one server. Each row must cause one call with the given path,
  // bearer and deadline, and that call is then handed to the row's own field checks.
  void run_table(const std::vector<Operation>& operations) {
    for (const auto& op : operations) {
      // Adds the method name to each failure inside the row. Rows for the same method share this
      // label, so the failing line tells them apart.
      SCOPED_TRACE(op.method);
      op.sent(expect_one_call(op.run, path(op.method), "Bearer " + access, op.deadline));
    }
  }

  // run_table expects exactly this token in each row, so its lifetime has to outlast the table: a
  // refresh in the middle would change the bearer.
  std::string access = token_expiring_in(3600);
  // Members are initialised in declaration order and each of the next ones is built from the one
  // before it, so these three lines must keep their order.
  app::RefreshingApiClient authorized{api.client(), log, callbacks(), clock};
  app::IssuesRepositoryImpl repository{authorized, tokens};
  app::IssuesUseCases use_cases{repository};
};

// The values are read back by several rows: the id by the "i1" checks, the status by is_open() on
// the created issue, and the comment's author kind by the ListMyIssues row.
quenlo::IssueResponse issue_reply(const std::string& id) {
  quenlo::IssueResponse reply;
  reply.mutable_issue()->set_id(id);
  reply.mutable_issue()->set_status("open");
  auto* c = reply.mutable_issue()->add_comments();
  c->set_id("c1");
  c->set_author_user_id("u9");
  c->set_author_kind("admin");
  return reply;
}

// All replies are scripted before the table runs. A method is scripted once even if several rows
// call it, as with CreateIssue, so a reply has to serve repeated calls.
TEST_F(IssuesFamily, Operations) {
  quenlo::IssuesListResponse list;
  *list.add_issues() = issue_reply("i1").issue();
  // The numbers fit the first row's limit of 20: 41 issues fill two pages and leave one for page
  // 3. Since only one issue is in the list, a total of 41 can come only from this field.
  list.set_total(41);
  list.set_page(3);
  list.set_total_pages(3);
  server.reply(path("ListMyIssues"), list);
  server.reply(path("ListIssues"), list);
  // These three share one reply type, so adding a comment answers with the whole issue. That is
  // why the add_comment row expects the id "i1" and not a comment's id.
  for (const char* m : {"GetIssue", "CreateIssue", "CreateIssueComment"})
    server.reply(path(m), issue_reply("i1"));
  quenlo::PollIssueCommentsResponse poll;
  poll.set_status("in_progress");
  poll.set_peer_open(true);
  poll.add_comments()->set_id("c2");
  server.reply(path("PollIssueComments"), poll);
  // These operations answer nothing the rows could compare. Their rows show that the call
  // completes without an exception and that the request was filled correctly.
  for (const char* m :
       {"ResolveIssue", "WithdrawIssue", "DeleteIssue", "DeleteIssueResolution", "DeleteIssueComment"})
    server.reply(path(m), quenlo::MessageResponse{});
  quenlo::ResolveIssuesBatchResponse resolved;
  resolved.set_resolved(2);
  server.reply(path("ResolveIssuesBatch"), resolved);
  quenlo::CreateIssueCommentsBatchResponse commented;
  // A partly successful batch: one comment was added and one issue refused. The row expects both
  // in the result, so an error of this kind must not become an exception.
  commented.set_commented(1);
  commented.add_errors("i2: closed");
  server.reply(path("CreateIssueCommentsBatch"), commented);
  quenlo::DeleteIssuesBatchResponse deleted;
  deleted.set_deleted(2);
  server.reply(path("DeleteIssuesBatch"), deleted);
  quenlo::DeleteIssueResolutionsBatchResponse reopened;
  // Deliberately unequal to the single id that the row sends, so the expected 3 cannot be a count
  // of the ids.
  reopened.set_deleted(3);
  server.reply(path("DeleteIssueResolutionsBatch"), reopened);
  quenlo::IssueLogContentResponse log_file;
  // Only the data is set. The name "logs.zip" and the type "application/zip" that the row expects
  // are therefore supplied on the client side.
  log_file.set_data("PK");
  server.reply(path("DownloadIssueLog"), log_file);
  quenlo::IssueFileContentResponse file;
  // The spaces around the name must be gone in the result, where the row expects "shot.png".
  file.set_filename(" shot.png ");
  file.set_content_type("image/png");
  file.set_data("png");
  server.reply(path("DownloadIssueFile"), file);

  // One file has a content type and one has none. The second holds a zero byte, which would expose
  // code that treats the data as a C string.
  const std::vector<app::IssueAttachment> files = {{"a.txt", {'a'}, "text/plain"},
                                                   {"b.bin", {0, 1}, std::nullopt}};
  // The explicit length 2 is needed because a string built from the bare literal would stop at the
  // leading zero byte and be empty.
  const std::vector<std::pair<std::string, std::string>> sent_files = {{"a.txt", "a"},
                                                                       {"b.bin", std::string("\0\1", 2)}};

  // An ASSERT inside a row's lambda leaves only that lambda, so the remaining rows still run after
  // a failure.
  run_table({
      {"ListMyIssues", 20s,
       [&] {
         // The limit comes first and the page second. The different values 20 and 3 let the
         // request check below notice if they are swapped.
         const auto page = test::run_task(use_cases.list_mine(20, 3, "open"));
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].comments[0].author_kind, "admin");
         EXPECT_EQ(page.total, 41);
         EXPECT_EQ(page.page, 3);
         EXPECT_EQ(page.total_pages, 3);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListMyIssuesRequest>();
         EXPECT_EQ(r.page(), 3);
         EXPECT_EQ(r.limit(), 20);
         EXPECT_EQ(r.status(), "open");
       }},
      {"ListIssues", 20s, [&] { EXPECT_EQ(test::run_task(use_cases.list_all(1, 1)).total, 41); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListIssuesRequest>();
         EXPECT_EQ(r.limit(), 1);
         EXPECT_EQ(r.status(), "");
       }},
      {"GetIssue", 20s, [&] { EXPECT_EQ(test::run_task(use_cases.get_issue("i1")).id, "i1"); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetIssueRequest>().id(), "i1"); }},
      {"CreateIssue", 180s,
       [&] {
         const auto created =
             test::run_task(use_cases.create(std::nullopt, "S", "D", "logs.zip", {'z'}, files));
         EXPECT_TRUE(created.is_open());
       },
       [&](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateIssueRequest>();
         // A missing workspace is sent as an empty string, and the next CreateIssue row shows a
         // given one passing through.
         EXPECT_EQ(r.workspace_id(), "");
         EXPECT_EQ(r.summary(), "S");
         EXPECT_EQ(r.description(), "D");
         EXPECT_EQ(r.filename(), "logs.zip");
         EXPECT_EQ(r.data(), "z");
         EXPECT_EQ(uploads(r.files()), sent_files);
       }},
      {"CreateIssue", 180s, [&] { test::run_task(use_cases.create("w1", "S", "D", "logs.zip", {'z'})); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateIssueRequest>();
         EXPECT_EQ(r.workspace_id(), "w1");
         // No attachments here, yet the deadline stays at 180 s, because the log archive itself
         // travels in this request.
         EXPECT_EQ(r.files_size(), 0);
       }},
      {"DownloadIssueLog", 180s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.download_log("i1")),
                   (app::IssueLogFile{"logs.zip", {'P', 'K'}, "application/zip"}));
       },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetIssueRequest>().id(), "i1"); }},
      {"DownloadIssueFile", 180s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.download_file("i1", "f1")),
                   (app::IssueLogFile{"shot.png", {'p', 'n', 'g'}, "image/png"}));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::DownloadIssueFileRequest>();
         EXPECT_EQ(r.issue_id(), "i1");
         EXPECT_EQ(r.file_id(), "f1");
       }},
      {"CreateIssueComment", 20s,
       [&] { EXPECT_EQ(test::run_task(use_cases.add_comment("i1", "hi")).id, "i1"); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateIssueCommentRequest>();
         EXPECT_EQ(r.id(), "i1");
         EXPECT_EQ(r.body(), "hi");
         EXPECT_EQ(r.files_size(), 0);
       }},
      {"CreateIssueComment", 180s, [&] { test::run_task(use_cases.add_comment("i1", "", {files[0]})); },
       [](const CapturedCall& c) {
         // An empty text is accepted together with a file, and the file alone moves the call from
         // the 20 s to the 180 s deadline.
         EXPECT_EQ(uploads(c.request<quenlo::CreateIssueCommentRequest>().files()),
                   (std::vector<std::pair<std::string, std::string>>{{"a.txt", "a"}}));
       }},
      {"PollIssueComments", 20s,
       [&] {
         const auto polled = test::run_task(use_cases.poll_comments("i1", "i1"));
         EXPECT_EQ(polled.status, "in_progress");
         EXPECT_TRUE(polled.peer_open);
         ASSERT_EQ(polled.comments.size(), 1u);
         EXPECT_EQ(polled.comments[0].id, "c2");
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::PollIssueCommentsRequest>();
         EXPECT_EQ(r.id(), "i1");
         EXPECT_EQ(r.after(), "i1");
       }},
      {"ResolveIssue", 20s, [&] { test::run_task(use_cases.resolve("i1", std::nullopt)); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ResolveIssueRequest>();
         EXPECT_EQ(r.id(), "i1");
         // A note of std::nullopt arrives as an empty string, so the server sees no difference
         // between the two.
         EXPECT_EQ(r.note(), "");
       }},
      {"ResolveIssue", 180s, [&] { test::run_task(use_cases.resolve("i1", "fixed", files)); },
       [&](const CapturedCall& c) {
         const auto r = c.request<quenlo::ResolveIssueRequest>();
         EXPECT_EQ(r.note(), "fixed");
         EXPECT_EQ(uploads(r.files()), sent_files);
       }},
      {"ResolveIssuesBatch", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.resolve_batch({"i1", "i2"}, std::nullopt)),
                   (app::ResolveIssuesBatchResult{2, {}}));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ResolveIssuesBatchRequest>();
         EXPECT_EQ(texts(r.ids()), (std::vector<std::string>{"i1", "i2"}));
         EXPECT_EQ(r.note(), "");
       }},
      {"ResolveIssuesBatch", 180s, [&] { test::run_task(use_cases.resolve_batch({"i1"}, "n", files)); },
       [&](const CapturedCall& c) {
         // The files are sent once beside the list of ids and not once per issue.
         EXPECT_EQ(uploads(c.request<quenlo::ResolveIssuesBatchRequest>().files()), sent_files);
       }},
      {"CreateIssueCommentsBatch", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.add_comments_batch({"i1", "i2"}, "note")),
                   (app::CreateIssueCommentsBatchResult{1, {"i2: closed"}}));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateIssueCommentsBatchRequest>();
         EXPECT_EQ(texts(r.ids()), (std::vector<std::string>{"i1", "i2"}));
         EXPECT_EQ(r.body(), "note");
       }},
      {"CreateIssueCommentsBatch", 180s,
       [&] { test::run_task(use_cases.add_comments_batch({"i1"}, "", files)); },
       [&](const CapturedCall& c) {
         EXPECT_EQ(uploads(c.request<quenlo::CreateIssueCommentsBatchRequest>().files()), sent_files);
       }},
      {"WithdrawIssue", 20s, [&] { test::run_task(use_cases.withdraw("i1")); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::WithdrawIssueRequest>();
         EXPECT_EQ(r.id(), "i1");
         // Leaving the reason out sends an empty string; the next row passes one explicitly.
         EXPECT_EQ(r.reason(), "");
       }},
      {"WithdrawIssue", 20s, [&] { test::run_task(use_cases.withdraw("i1", "duplicate")); },
       [](const CapturedCall& c) {
         EXPECT_EQ(c.request<quenlo::WithdrawIssueRequest>().reason(), "duplicate");
       }},
      {"DeleteIssue", 20s, [&] { test::run_task(use_cases.delete_issue("i1")); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetIssueRequest>().id(), "i1"); }},
      {"DeleteIssuesBatch", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.delete_batch({"i1", "i2"})),
                   (app::DeleteIssuesBatchResult{2, {}}));
       },
       [](const CapturedCall& c) {
         EXPECT_EQ(texts(c.request<quenlo::DeleteIssuesBatchRequest>().ids()),
                   (std::vector<std::string>{"i1", "i2"}));
       }},
      {"DeleteIssueResolution", 20s, [&] { test::run_task(use_cases.unresolve("i1")); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetIssueRequest>().id(), "i1"); }},
      {"DeleteIssueResolutionsBatch", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.unresolve_batch({"i3"})), (app::DeleteIssuesBatchResult{3, {}}));
       },
       [](const CapturedCall& c) {
         EXPECT_EQ(texts(c.request<quenlo::DeleteIssueResolutionsBatchRequest>().ids()),
                   (std::vector<std::string>{"i3"}));
       }},
      {"DeleteIssueComment", 20s, [&] { test::run_task(use_cases.delete_comment("i1", "c1")); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::DeleteIssueCommentRequest>();
         EXPECT_EQ(r.id(), "i1");
         EXPECT_EQ(r.comment_id(), "c1");
       }},
  });

  // The network log summarises the bytes of uploads and downloads.
  const std::string text = api.log_text();
  // The count is the length of the data. Both the downloaded "PK" and the uploaded b.bin are two
  // bytes long, so either can supply this match.
  EXPECT_NE(text.find("\"data\": \"<bytes: 2>\""), std::string::npos);
  EXPECT_EQ(text.find("UEs="), std::string::npos);  // "PK" in base64
}

// Both calls succeed at the gRPC level but bring no data, and each use case must turn that into an
// ApiException with its own key.
TEST_F(IssuesFamily, EmptyDownloadsFailWithTheirKeys) {
  server.reply(path("DownloadIssueLog"), quenlo::IssueLogContentResponse{});
  quenlo::IssueFileContentResponse named;
  // A file name without data must not be enough for the download to count as successful.
  named.set_filename("a.txt");
  server.reply(path("DownloadIssueFile"), named);
  // The flag named log hides the fixture's member of that name inside the loop.
  for (const auto& [log, key] : std::vector<std::pair<bool, std::string>>{
           {true, "issues.download.failed"}, {false, "issues.file_download.failed"}}) {
    try {
      if (log) {
        test::run_task(use_cases.download_log("i1"));
      } else {
        test::run_task(use_cases.download_file("i1", "f1"));
      }
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the loop, so the other
      // download is still checked.
      ADD_FAILURE() << key << ": no failure";
    } catch (const app::ApiException& e) {
      EXPECT_EQ(e.client_key, key);
      // The status is 0 because no server error lies behind the failure; the client raises it
      // after a successful reply.
      EXPECT_EQ(e.http_status, 0);
    }
  }
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
}

// The refusal comes inside a successful reply, as an error text, and not as a gRPC status. The
// client must still recognise it, refresh the tokens and send the batch again.
TEST_F(IssuesFamily, BatchReportingAnExpiredSignInRefreshesAndRepeatsOnce) {
  reply_refresh({token_expiring_in(3600, "fresh"), "refresh-2"});
  quenlo::DeleteIssuesBatchResponse refused;
  refused.add_errors("Unauthorized");
  server.reply(path("DeleteIssuesBatch"), refused);
  // The repeated call gets the same scripted refusal, so the operation fails in the end. Two batch
  // calls and one refresh show that it does not go on looping.
  EXPECT_ANY_THROW(test::run_task(use_cases.delete_batch({"i1"})));
  EXPECT_EQ(calls_to(path("DeleteIssuesBatch")), 2u);
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
}

TEST_F(IssuesFamily, NoSessionFailsBeforeAnyCall) {
  // Undoes the sign-in made by the fixture's constructor.
  test::run_task(tokens.clear());
  EXPECT_THROW(test::run_task(use_cases.get_issue("i1")), app::SessionStateError);
  // Counts calls to any method, so an attempt to refresh would fail this check as well.
  EXPECT_EQ(server.call_count(), 0u);
}

}  // namespace
