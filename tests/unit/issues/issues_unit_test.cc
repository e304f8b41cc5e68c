// The issues family without a server: short numbers and log archive names,
// the split of an issue's files, status tests, the wire models with the
// download rules, and the mappers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/data/errors/api_exception.h"
#include "app/data/mappers/issue_mappers.h"
#include "quenlo/issues.pb.h"
#include "tests/support/time_zone.h"

namespace {

using app::DateTime;
using app::IssueFile;
using app::UserIssue;

// Fills issues and protobuf replies by hand and compares what the domain methods and mappers make
// of them. A reply passes through from_proto into a DTO and through to_domain into the domain
// type, which is compared as a whole value. Downloads take a similar path, except that a reply
// without data throws an ApiException instead. DateTime counts microseconds, so times written in
// seconds are multiplied by this constant.
constexpr std::int64_t kSecond = 1'000'000;

// Local dates in a fixed zone (+03:00, no daylight saving).
class Issues : public ::testing::Test {
 protected:
  // As a member it covers the whole body of each test. Archive names contain a local calendar day,
  // which would otherwise depend on the machine.
  test::ScopedTimeZone zone_{"Europe/Moscow"};
};

TEST_F(Issues, ShortNumbers) {
  // Unfit characters are dropped first, then the text is cut at the first dash that is not at the
  // start. The order shows in the last case: the Cyrillic letters go, the dash becomes the first
  // character and so "-1" survives. If nothing is left, the word "issue" takes its place.
  for (const auto& [id, fragment] : std::vector<std::pair<std::string, std::string>>{
           {"  3f2a9c1e-77b0-4d2e  ", "3f2a9c1e"},
           {"a b/c", "abc"},
           {"-abc", "-abc"},
           {"abc", "abc"},
           {"a.b_c-d", "a.b_c"},
           {"", "issue"},
           {"   ", "issue"},
           {"/ ?*", "issue"},
           {"идея-1", "-1"},
       }) {
    EXPECT_EQ(app::issue_log_id_fragment(id), fragment) << "[" << id << "]";
  }
  UserIssue issue;
  issue.id = "3f2a9c1e-77b0";
  EXPECT_EQ(issue.short_number(), "3f2a9c1e");
}

TEST_F(Issues, LogArchiveNames) {
  // 5 March 2026, 00:30 in Moscow is still 4 March in UTC.
  const DateTime created = DateTime::in_utc(1772659800LL * kSecond);
  // The moment is given in UTC, yet the name carries the local day, the 5th.
  EXPECT_EQ(app::issue_log_archive_filename(created, "3f2a9c1e-77b0"), "quenlo-logs-20260305-3f2a9c1e.zip");
  const DateTime now = DateTime::local(1797191389LL * kSecond);  // 13 December 2026
  // Without a creation time the name falls back to the third argument, which is fixed here so that
  // the result does not depend on the clock.
  EXPECT_EQ(app::issue_log_archive_filename(std::nullopt, "", now), "quenlo-logs-20261213-issue.zip");
}

// Only the id and the time matter to the split, so the other fields keep their defaults. Without
// micros the file has no creation time at all.
IssueFile file_at(const std::string& id, std::optional<std::int64_t> micros) {
  IssueFile f;
  f.id = id;
  if (micros) f.created_at = DateTime::local(*micros);
  return f;
}

TEST_F(Issues, OpeningAndResolutionFiles) {
  UserIssue issue;
  issue.id = "abc-1";
  issue.created_at = DateTime::local(1772659800LL * kSecond);
  issue.log_size = 2048;
  const std::int64_t resolved = 1772700000LL * kSecond;
  // The files lie on both sides of the border, which is one second before the resolution. They are
  // deliberately out of time order, so the test also shows whether the split sorts them.
  issue.files = {file_at("half-second-before", resolved - kSecond / 2),
                 file_at("two-seconds-before", resolved - 2 * kSecond),
                 file_at("after", resolved + 60 * kSecond), file_at("no-time", std::nullopt),
                 file_at("exactly-one-second-before", resolved - kSecond)};

  // Unresolved: every file is an opening file, the log first.
  auto opening = issue.opening_files();
  // Five files and the log, which is not stored in the files list but built on request.
  ASSERT_EQ(opening.size(), 6u);
  EXPECT_TRUE(app::is_issue_log_attachment(opening[0]));
  // The log entry is put together from the issue: a fixed id, an archive name with "abc" cut from
  // "abc-1", a default type because none was set, and the issue's own log size and creation time.
  EXPECT_EQ(opening[0], (IssueFile{"__issue_log__", "quenlo-logs-20260305-abc.zip", "application/zip", 2048,
                                   issue.created_at}));
  EXPECT_TRUE(issue.resolution_files().empty());
  EXPECT_FALSE(issue.has_resolution());

  // Set in UTC while the files carry local times, so the split must compare moments, not clock
  // readings.
  issue.resolved_at = DateTime::in_utc(resolved);
  issue.log_content_type = "application/x-tar";
  std::vector<std::string> resolution;
  for (const auto& f : issue.resolution_files()) resolution.push_back(f.id);
  // A file made exactly one second before the resolution still belongs to it, one made two seconds
  // before does not. The order of the files list is kept.
  EXPECT_EQ(resolution,
            (std::vector<std::string>{"half-second-before", "after", "exactly-one-second-before"}));
  std::vector<std::string> rest;
  for (const auto& f : issue.opening_files()) rest.push_back(f.id);
  // A file without a time cannot be placed after the resolution, so it stays with the opening
  // files.
  EXPECT_EQ(rest, (std::vector<std::string>{"__issue_log__", "two-seconds-before", "no-time"}));
  EXPECT_EQ(issue.opening_files()[0].content_type, "application/x-tar");
  // The note is still empty here: resolution files are enough on their own.
  EXPECT_TRUE(issue.has_resolution());
  EXPECT_FALSE(app::is_issue_log_attachment(issue.files[0]));
}

TEST_F(Issues, ResolutionNoteAndStatuses) {
  UserIssue issue;
  issue.resolution_note = "x";
  // A note is enough as well, with neither files nor a resolution time. A note of nothing but
  // whitespace counts as none.
  EXPECT_TRUE(issue.has_resolution());
  issue.resolution_note = "  \n ";
  EXPECT_FALSE(issue.has_resolution());

  struct Case {
    std::string status;
    bool open, in_progress, active, resolved;
  };
  // Active means open or in progress. A withdrawn or empty status answers no to all four
  // questions, so "not active" must not be read as "resolved".
  for (const Case& c : std::vector<Case>{{"open", true, false, true, false},
                                         {"in_progress", false, true, true, false},
                                         {"resolved", false, false, false, true},
                                         {"withdrawn", false, false, false, false},
                                         {"", false, false, false, false}}) {
    issue.status = c.status;
    EXPECT_EQ(issue.is_open(), c.open) << c.status;
    EXPECT_EQ(issue.is_in_progress(), c.in_progress) << c.status;
    EXPECT_EQ(issue.is_active(), c.active) << c.status;
    EXPECT_EQ(issue.is_resolved(), c.resolved) << c.status;
  }
}

TEST_F(Issues, CopyWithReplacesCommentsAndMaybeStatus) {
  UserIssue issue;
  issue.id = "i1";
  issue.status = "open";
  issue.comments = {{"c1", "", "", "old", std::nullopt, {}}};
  const std::vector<app::IssueComment> fresh = {{"c2", "a@b.c", "admin", "new", std::nullopt, {}}};
  // Without a second argument the status stays. The new comments replace the old list and are not
  // appended to it.
  UserIssue same_status = issue.copy_with(fresh);
  EXPECT_EQ(same_status.status, "open");
  EXPECT_EQ(same_status.comments, fresh);
  EXPECT_EQ(same_status.id, "i1");
  EXPECT_EQ(issue.copy_with({}, "resolved").status, "resolved");
}

// Sets whole seconds only; the nanoseconds keep the protobuf default of zero.
google::protobuf::Timestamp ts(long long seconds) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  return t;
}

TEST_F(Issues, IssueFromTheWire) {
  quenlo::IssuesListResponse reply;
  auto* i = reply.add_issues();
  i->set_id("i1");
  i->set_reporter_id("u1");
  i->set_reporter_email("u@b.c");
  i->set_workspace_id("w1");
  i->set_summary("S");
  i->set_description("D");
  i->set_status("resolved");
  i->set_log_filename("logs.zip");
  i->set_log_content_type("application/zip");
  // More than 32 bits can hold, so a narrowing anywhere on the way to the domain type would change
  // the number.
  i->set_log_size(5'000'000'000LL);
  i->set_resolved_by("r1");
  i->set_resolved_email("r@b.c");
  *i->mutable_resolved_at() = ts(200);
  i->set_resolution_note("done");
  *i->mutable_created_at() = ts(100);
  auto* f = i->add_files();
  f->set_id("f1");
  f->set_filename("a.png");
  f->set_content_type("image/png");
  f->set_size(12);
  *f->mutable_created_at() = ts(150);
  // This pointer and the file pointer above belong to the reply and stay valid as long as it
  // lives. Both are copied from again below, the comment for the poll reply.
  auto* c = i->add_comments();
  c->set_id("c1");
  c->set_author_user_id("u9");
  c->set_author_email("adm@b.c");
  c->set_author_kind("admin");
  c->set_body("hello");
  *c->mutable_created_at() = ts(160);
  *c->add_files() = *f;
  reply.set_total(1);
  reply.set_page(1);
  reply.set_limit(20);
  reply.set_total_pages(1);

  const app::IssuesListDto dto = app::IssuesListDto::from_proto(reply);
  EXPECT_EQ(dto.limit, 20);
  // The author's user id ends in the DTO; the expected domain comment below has only the e-mail
  // and the kind.
  EXPECT_EQ(dto.issues[0].comments[0].author_user_id, "u9");
  const app::PaginatedIssues page = app::to_domain(dto);
  ASSERT_EQ(page.items.size(), 1u);
  const IssueFile file{"f1", "a.png", "image/png", 12, DateTime::local(150 * kSecond)};
  // Values are matched to members by position, and many neighbours are strings. Reordering the
  // struct's members would still compile, so this list must be changed together with it.
  const UserIssue expected{"i1",
                           "u1",
                           "u@b.c",
                           "w1",
                           "S",
                           "D",
                           "resolved",
                           "logs.zip",
                           "application/zip",
                           5'000'000'000LL,
                           "r1",
                           "r@b.c",
                           DateTime::local(200 * kSecond),
                           "done",
                           DateTime::local(100 * kSecond),
                           {file},
                           {{"c1", "adm@b.c", "admin", "hello", DateTime::local(160 * kSecond), {file}}}};
  EXPECT_EQ(page.items[0], expected);
  // The three numbers are all 1, while the limit of 20 has no place in the domain page.
  EXPECT_EQ((app::PaginatedIssues{page.items, 1, 1, 1}), page);

  quenlo::PollIssueCommentsResponse poll;
  poll.set_status("in_progress");
  poll.set_peer_open(true);
  *poll.add_comments() = *c;
  const app::IssueCommentPoll mapped = app::to_domain(app::IssueCommentPollDto::from_proto(poll));
  EXPECT_EQ(mapped.status, "in_progress");
  EXPECT_TRUE(mapped.peer_open);
  // The poll carries the same comment as the list reply, so both routes must map it alike.
  EXPECT_EQ(mapped.comments, expected.comments);
}

TEST_F(Issues, DownloadsNameTheirFilesAndRefuseEmptyOnes) {
  struct Case {
    bool log;
    std::string filename, content_type, data;
    std::string expected_name, expected_type;  // "" for a failure
  };
  // Names and types are trimmed, and a blank one gets a default that differs for logs and plain
  // files: " \t" becomes application/zip for a log. Empty data fails even with a good name and
  // type.
  const std::vector<Case> cases = {
      {true, "", "", "z", "logs.zip", "application/zip"},
      {true, "  ", " \t", "z", "logs.zip", "application/zip"},
      {true, " x.zip ", " application/x-zip ", "z", "x.zip", "application/x-zip"},
      {false, "", "", "z", "file", "application/octet-stream"},
      {false, "  report.pdf ", "application/pdf", "z", "report.pdf", "application/pdf"},
      {true, "x.zip", "application/zip", "", "", ""},
      {false, "a.txt", "text/plain", "", "", ""},
  };
  for (const auto& c : cases) {
    const std::string label = (c.log ? "log " : "file ") + c.filename + "|" + c.data;
    try {
      app::IssueLogFileDto dto;
      // Two reply types with the same three fields lead to one DTO, so the source shows only in
      // the defaults and in the failure key.
      if (c.log) {
        quenlo::IssueLogContentResponse r;
        r.set_filename(c.filename);
        r.set_content_type(c.content_type);
        r.set_data(c.data);
        dto = app::IssueLogFileDto::from_log_reply(r);
      } else {
        quenlo::IssueFileContentResponse r;
        r.set_filename(c.filename);
        r.set_content_type(c.content_type);
        r.set_data(c.data);
        dto = app::IssueLogFileDto::from_file_reply(r);
      }
      EXPECT_EQ(dto.filename, c.expected_name) << label;
      EXPECT_EQ(dto.content_type, c.expected_type) << label;
      EXPECT_EQ(dto.data, (std::vector<std::uint8_t>{'z'})) << label;
      EXPECT_EQ(app::to_domain(dto), (app::IssueLogFile{c.expected_name, {'z'}, c.expected_type})) << label;
    } catch (const app::ApiException& e) {
      // A throw is right only for the cases that expect no name.
      EXPECT_TRUE(c.expected_name.empty()) << label;
      // No HTTP status and no message: the refusal is made on the client, and the key alone
      // selects the text, one for logs and one for files.
      EXPECT_EQ(e.http_status, 0) << label;
      EXPECT_EQ(e.message, "") << label;
      EXPECT_EQ(e.client_key, c.log ? "issues.download.failed" : "issues.file_download.failed") << label;
      continue;
    }
    // Reached only when nothing was thrown, because the handler continues with the next case. It
    // catches an empty download that was accepted.
    EXPECT_FALSE(c.expected_name.empty()) << label << ": no failure";
  }
}

}  // namespace
