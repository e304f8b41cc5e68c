// The create-issue dialog's state against a scripted repository: the
// archive and the server version, when sending is allowed, what a send
// carries and announces, what a failure keeps, and the attachment limits.
#include <gtest/gtest.h>

#include "app/controller/apps/support/issues/create_issue_controller.h"
#include "app/controller/apps/support/issues/issue_attachments.h"
#include "app/data/errors/api_exception.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "tests/support/main_loop.h"
#include "tests/unit/support_issues/scripted_issues_repository.h"

namespace {

// Turns an error into a short word for the log: the client key of an ApiException, a question mark
// if it has none, and "other" for anything else. An exception_ptr can be examined only by throwing
// it again, and it must not be null.
std::string client_key(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const app::ApiException& e) {
    return e.client_key.value_or("?");
  } catch (...) {
    return "other";
  }
}

// Replaces everything the dialog reaches outside itself with members that a test can set or read.
// The callbacks write to one log, so a test checks their order as well as their presence. They all
// point back at the fixture, which outlives the controllers created in the test bodies.
class CreateIssue : public ::testing::Test {
 protected:
  app::CreateIssueEnvironment env() {
    app::CreateIssueEnvironment e;
    e.server_version = [this]() -> app::Task<std::string> { return version_task(); };
    e.build_archive = [this](std::string v) { return archive_task(std::move(v)); };
    // The return type is spelled out because a lambda would otherwise deduce a value and copy the
    // use cases.
    e.use_cases = [this]() -> app::IssuesUseCases& { return use_cases; };
    e.workspace_id = [this] { return workspace; };
    e.notify_changed = [this] { log.push_back("changed"); };
    e.refresh_inbox = [this] { return refresh_task(); };
    e.show_error = [this](std::exception_ptr error, const std::string& fallback) {
      log.push_back("error:" + client_key(error) + ":" + fallback);
    };
    e.show_event = [this](const std::string& key) { log.push_back("event:" + key); };
    return e;
  }
  app::Task<std::string> version_task() {
    // The body contains co_return, so this is a coroutine and the throw reaches whoever awaits the
    // task, not the caller that creates it.
    if (version_fails) throw std::runtime_error("offline");
    co_return version;
  }
  app::Task<app::SupportLogArchive> archive_task(std::string v) {
    // Recorded before the possible failure, so the version asked for is known even when the
    // archive cannot be built.
    asked_version = v;
    if (archive_fails) throw std::runtime_error("zip failed");
    co_return app::SupportLogArchive{"quenlo-logs-20240101.zip", std::vector<std::uint8_t>(archive_size, 7)};
  }
  app::Task<void> refresh_task() {
    log.push_back("inbox");
    if (refresh_fails) throw std::runtime_error("inbox down");
    co_return;
  }
  // The picked files with the sizes their file system reports (or none);
  // reading one is recorded, and gives no more than the limit asked and one
  // byte.
  std::vector<app::PickedIssueFile> pick(const std::vector<app::IssueAttachment>& picked,
                                         bool sizes_known = true) {
    std::vector<app::PickedIssueFile> files;
    for (const auto& f : picked) {
      std::optional<std::int64_t> size;
      if (sizes_known) size = static_cast<std::int64_t>(f.data.size());
      // The reader holds its own copy of the file, since the picked list may be a temporary that
      // is gone when the file is read.
      files.push_back(app::PickedIssueFile{f.filename, size,
                                           [this, f](std::size_t limit) { return read_task(f, limit); }});
    }
    return files;
  }
  app::Task<std::vector<std::uint8_t>> read_task(app::IssueAttachment file, std::size_t limit) {
    read.push_back(file.filename);
    read_limits.push_back(limit);
    std::vector<std::uint8_t> bytes = file.data.to_vector();
    // The one extra byte tells a file over the limit from one exactly at it: with a limit of 10, a
    // file of 15 bytes comes back as 11 and one of 10 as 10.
    if (bytes.size() > limit) bytes.resize(limit + 1);
    co_return bytes;
  }
  // Builds a controller that may send: archive prepared, summary filled, consent given. Settings
  // such as archive_size must be changed before this call, because prepare() builds the archive
  // here.
  std::unique_ptr<app::CreateIssueController> ready(std::string summary = "Stock is wrong") {
    auto c = std::make_unique<app::CreateIssueController>(env());
    test::run_task(c->prepare());
    c->set_summary(std::move(summary));
    c->set_consent(true);
    return c;
  }
  static app::IssueAttachment file(std::string name, std::size_t size) {
    return {std::move(name), std::vector<std::uint8_t>(size, 1), std::nullopt};
  }

  test::ScriptedIssuesRepository repo;
  // Must stay below repo, which it is built from, since members are initialized in the order they
  // are declared.
  app::IssuesUseCases use_cases{repo};
  // The blanks around the number are deliberate: the archive must be asked for with 2.4.1.
  std::string version = " 2.4.1 ";
  bool version_fails = false;
  std::string asked_version;
  bool archive_fails = false;
  std::size_t archive_size = 100;
  bool refresh_fails = false;
  std::vector<std::string> read;
  std::vector<std::size_t> read_limits;
  std::optional<std::string> workspace;
  std::vector<std::string> log;
};

TEST_F(CreateIssue, ArchiveCarriesTheServerVersionOrUnknown) {
  app::CreateIssueController c(env());
  // A new controller already counts as preparing, before prepare() has been called.
  EXPECT_TRUE(c.preparing());
  EXPECT_FALSE(c.can_submit());
  test::run_task(c.prepare());
  EXPECT_EQ(asked_version, "2.4.1");
  EXPECT_FALSE(c.preparing());
  EXPECT_FALSE(c.shows_log_warning());

  // A blank version must be treated like a missing one, so the archive is still built and labelled
  // unknown.
  for (const std::string v : {"   ", ""}) {
    version = v;
    app::CreateIssueController blank(env());
    test::run_task(blank.prepare());
    EXPECT_EQ(asked_version, "unknown");
  }
  version_fails = true;
  app::CreateIssueController offline(env());
  test::run_task(offline.prepare());
  EXPECT_EQ(asked_version, "unknown");
}

TEST_F(CreateIssue, SendingNeedsArchiveConsentAndSummary) {
  struct Case {
    std::string summary;
    bool consent;
    std::size_t archive;
    bool archive_fails;
    bool allowed;
  };
  // The archive limit is inclusive: 20 * 1024 * 1024 = 20'971'520 bytes may be sent, one byte more
  // may not.
  const std::vector<Case> cases{
      {"Broken", true, 100, false, true},         {"   ", true, 100, false, false},
      {"Broken", false, 100, false, false},       {"Broken", true, 20'971'520, false, true},
      {"Broken", true, 20'971'521, false, false}, {"Broken", true, 100, true, false}};
  for (const auto& k : cases) {
    archive_size = k.archive;
    archive_fails = k.archive_fails;
    app::CreateIssueController c(env());
    test::run_task(c.prepare());
    c.set_summary(k.summary);
    c.set_consent(k.consent);
    EXPECT_EQ(c.can_submit(), k.allowed) << k.summary << k.consent << k.archive << k.archive_fails;
    // The warning depends on the archive alone. A missing summary or consent blocks sending
    // without it.
    EXPECT_EQ(c.shows_log_warning(), k.archive_fails || k.archive > 20'971'520);
  }
}

TEST_F(CreateIssue, RefusalsNameTheirReason) {
  auto c = ready("  ");
  EXPECT_FALSE(test::run_task(c->submit()));
  c->set_summary("x");
  c->set_consent(false);
  EXPECT_FALSE(test::run_task(c->submit()));
  // The controller c has already built its archive, so the new size affects only the one created
  // next.
  archive_size = 20'971'521;
  auto big = ready();
  EXPECT_FALSE(test::run_task(big->submit()));
  // Each entry joins the error's client key and the fallback text. A refusal is shown as an error,
  // and the repository is never called.
  EXPECT_EQ(log, (std::vector<std::string>{"error:issues.summary_required:common.unknown_error",
                                           "error:issues.consent_required:common.unknown_error",
                                           "error:issues.file_too_large:common.unknown_error"}));
  EXPECT_TRUE(repo.created.empty());
}

TEST_F(CreateIssue, SendCarriesTheIssueAndAnnouncesIt) {
  // Runs once with a workspace and once without, since an issue may be sent from either state.
  for (const auto& ws : std::vector<std::optional<std::string>>{std::string("ws-7"), std::nullopt}) {
    workspace = ws;
    log.clear();
    repo.created.clear();
    auto c = ready("  Stock is wrong  ");
    c->set_description("  steps\n");
    c->set_attachments({file("a.png", 3)});
    EXPECT_TRUE(test::run_task(c->submit()));
    ASSERT_EQ(repo.created.size(), 1u);
    const auto& call = repo.created[0];
    EXPECT_EQ(call.workspace_id, ws);
    EXPECT_EQ(call.summary, "Stock is wrong");
    EXPECT_EQ(call.description, "steps");
    EXPECT_EQ(call.filename, "quenlo-logs-20240101.zip");
    EXPECT_EQ(call.data.size(), 100u);
    ASSERT_EQ(call.files.size(), 1u);
    EXPECT_EQ(call.files[0].filename, "a.png");
    // The lists are told and the inbox refreshed before the success message appears.
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "inbox", "event:issues.created"}));
  }
  // An inbox that cannot be refreshed does not turn a created issue into a failure.
  refresh_fails = true;
  log.clear();
  auto c = ready();
  EXPECT_TRUE(test::run_task(c->submit()));
  // The same log as after a good refresh: the attempt is recorded, then the failure is swallowed
  // without an error entry.
  EXPECT_EQ(log, (std::vector<std::string>{"changed", "inbox", "event:issues.created"}));
}

TEST_F(CreateIssue, FailedSendKeepsEverything) {
  repo.create_fails = true;
  auto c = ready();
  c->set_description("details");
  c->set_attachments({file("a.txt", 1)});
  EXPECT_FALSE(test::run_task(c->submit()));
  // The scripted failure is not an ApiException, hence "other" in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"error:other:common.unknown_error"}));
  EXPECT_FALSE(c->submitting());
  EXPECT_TRUE(c->can_submit());
  EXPECT_EQ(c->summary(), "Stock is wrong");
  EXPECT_EQ(c->description(), "details");
  EXPECT_EQ(c->attachments().size(), 1u);
}

// The limits the issue files dialog keeps when files are picked.
TEST_F(CreateIssue, AttachmentLimits) {
  // Nine files leave one free place under the limit of ten, so the first of three picked files
  // fits and the other two are refused.
  std::vector<app::IssueAttachment> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(file("f" + std::to_string(i), 1));
  auto merged = test::run_task(
      app::add_picked_issue_files(nine, pick({file("ten", 1), file("eleven", 1), file("twelve", 1)})));
  ASSERT_EQ(merged.attachments.size(), 10u);
  EXPECT_EQ(merged.attachments.back().filename, "ten");
  EXPECT_EQ(merged.error_key, "issues.attachments_limit");
  EXPECT_EQ(read, std::vector<std::string>{"ten"});  // the refused files are never read

  // The empty and the oversized file are skipped while the good ones around them are kept. Both
  // were refused, and the key reported is that of the later one.
  merged = test::run_task(app::add_picked_issue_files(
      {}, pick({file("empty", 0), file("max", 26'214'400), file("big", 26'214'401), file("ok", 2)})));
  ASSERT_EQ(merged.attachments.size(), 2u);
  EXPECT_EQ(merged.attachments[0].filename, "max");
  EXPECT_EQ(merged.attachments[1].filename, "ok");
  EXPECT_EQ(merged.error_key, "issues.attachment_too_large");
  EXPECT_EQ(read, (std::vector<std::string>{"ten", "max", "ok"}));  // neither the empty nor the big one
}

// Sizes the file system could not report: each file is read, never past the
// limit, and one over it is refused like a file of known size.
TEST_F(CreateIssue, FilesOfUnknownSizeAreReadOnlyUpToTheLimit) {
  // With no size to go by, even the empty and the oversized file must be read before they can be
  // refused. The empty one comes last here, so its key is the one reported.
  auto merged = test::run_task(app::add_picked_issue_files(
      {}, pick({file("big", app::kMaxIssueAttachmentBytes + 4096), file("ok", 2), file("empty", 0)}, false)));
  ASSERT_EQ(merged.attachments.size(), 1u);
  EXPECT_EQ(merged.attachments[0].filename, "ok");
  EXPECT_EQ(merged.error_key, "issues.attachment_empty");
  EXPECT_EQ(read, (std::vector<std::string>{"big", "ok", "empty"}));
  EXPECT_EQ(read_limits, std::vector<std::size_t>(3, app::kMaxIssueAttachmentBytes));

  // One byte over the limit, picked alone, so that no later refusal replaces its key.
  merged = test::run_task(
      app::add_picked_issue_files({}, pick({file("big", app::kMaxIssueAttachmentBytes + 1)}, false)));
  EXPECT_TRUE(merged.attachments.empty());
  EXPECT_EQ(merged.error_key, "issues.attachment_too_large");
}

}  // namespace
