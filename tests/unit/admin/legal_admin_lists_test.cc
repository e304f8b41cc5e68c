// The legal documents and the anonymous cookie consents over a scripted
// repository: grouping and row rules, reloads after actions, failures that
// keep the list, the source's text check, the signing refusal, and the
// consents' local search and descriptions.
#include <gtest/gtest.h>

#include "app/controller/apps/admin/anonymous_cookie_list_controller.h"
#include "app/controller/apps/admin/legal_bundle_list_controller.h"
#include "app/core/async/sleep.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/admin/recorded_notices.h"
#include "tests/unit/admin/scripted_calls.h"
#include "tests/unit/legal/scripted_legal_repository.h"

namespace {

using app::AnonymousCookieConsent;
using app::LegalDocument;

// Shorthand for a document: file and signature default to absent, so a row meant to be opened or
// downloaded has to ask for them. The version is fixed at "1.0", which the meta test expects back
// as its second text.
LegalDocument doc(std::string id, std::string kind, std::string status, bool file = false, bool sig = false,
                  std::string title = "") {
  return LegalDocument{.id = std::move(id),
                       .kind = std::move(kind),
                       .version = "1.0",
                       .title = std::move(title),
                       .status = std::move(status),
                       .has_file = file,
                       .has_signature = sig};
}

// No time is set, so texts built from this consent show an empty place for it. The browser string
// holds a tag, which lets the history test see that the text comes through unchanged.
AnonymousCookieConsent consent(std::string id, std::string action, std::optional<std::string> ip = {},
                               std::optional<std::string> page = {}) {
  return AnonymousCookieConsent{.consent_id = std::move(id),
                                .action = std::move(action),
                                .ip = std::move(ip),
                                .user_agent = "Mozilla/5.0 <script>",
                                .page_url = std::move(page)};
}

// Every change of the list region, with the two flags as they were then.
struct Flags {
  std::vector<std::pair<bool, bool>> seen;  // loading, busy
};

class LegalAdminLists : public ::testing::Test {
 protected:
  // Both flags are read inside the signal handler, so each pair is what a view would see at that
  // update. Tests call it after the first load, which keeps that load's updates out of the record.
  // The handler refers to the controller and the fixture, so both must outlive the connection.
  template <typename C>
  void watch(C& controller) {
    controller.signal_update().connect([this, &controller](const std::vector<std::string>&) {
      flags.seen.emplace_back(controller.loading(), controller.busy());
    });
  }

  // Declared before the use cases that are built over it. The controllers are locals of the test
  // bodies, so they are gone before these members are destroyed.
  test::ScriptedLegalRepository repo;
  app::LegalUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  test::RecordedNotices notices;
  Flags flags;
};

TEST_F(LegalAdminLists, DocumentsAreGroupedRegistrationKindsFirst) {
  // The input order is tariffs, cookie, offer, tariffs, faq. Offer and tariffs move to the front,
  // the two tariffs share one group in input order ("1", then "4"), and faq, a kind without a
  // label, ends up last.
  const auto groups = app::legal_documents_by_kind(
      {doc("1", "tariffs", "current"), doc("2", "cookie", "draft"), doc("3", "offer", "archived"),
       doc("4", "tariffs", "draft"), doc("5", "faq", "draft")});
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].kind, "offer");
  EXPECT_EQ(groups[1].kind, "tariffs");
  ASSERT_EQ(groups[1].documents.size(), 2u);
  EXPECT_EQ(groups[1].documents[1].id, "4");
  EXPECT_EQ(groups[2].kind, "cookie");
  EXPECT_EQ(groups[3].kind, "faq");
  // A kind without a label is headed by its text; no title: the kind label.
  EXPECT_EQ(app::legal_kind_label("faq"), "faq");
  EXPECT_EQ(app::legal_document_heading(doc("6", "offer", "draft")), app::legal_kind_label("offer"));
  EXPECT_EQ(app::legal_document_heading(doc("7", "offer", "draft", false, false, "Offer 2027")),
            "Offer 2027");
}

TEST_F(LegalAdminLists, RowActionsFollowTheState) {
  struct Case {
    LegalDocument document;
    bool open, copy, download;
  };
  // The rows separate the conditions. A draft opens with or without a file (b, c), while a
  // scheduled document without one does not (d). Copying is refused to drafts alone. Download
  // needs file and signature together: c and e have the file but no signature, so they get none.
  const Case cases[] = {
      {doc("a", "offer", "current", true, true), true, true, true},
      {doc("b", "offer", "draft"), true, false, false},
      {doc("c", "offer", "draft", true), true, false, false},
      {doc("d", "offer", "scheduled"), false, true, false},
      {doc("e", "offer", "archived", true, false), true, true, false},
  };
  for (const auto& c : cases) {
    const auto a = app::legal_document_actions(c.document);
    EXPECT_EQ(a.open, c.open) << c.document.id;
    EXPECT_EQ(a.copy, c.copy) << c.document.id;
    EXPECT_EQ(a.download, c.download) << c.document.id;
  }
  // Passing false leaves the state text out, so the kind label and the version remain. With the
  // default argument the state comes last, which is why the next check looks at back().
  const auto meta = app::legal_document_meta(doc("f", "offer", "scheduled"), false);
  EXPECT_EQ(meta, (std::vector<std::string>{app::legal_kind_label("offer"), "1.0"}));
  EXPECT_EQ(app::legal_document_meta(doc("f", "offer", "scheduled")).back(),
            app::tr("admin_legal_scheduled"));
  // Only the state of the document in force is marked.
  std::vector<std::string> marked;
  // Every meta item of the four states is looked at, so a mark on the kind label or the version
  // would add a text here and fail the comparison as well.
  for (const char* status : {"current", "scheduled", "draft", "archived"})
    for (const auto& m : app::legal_document_meta_items(doc("g", "offer", status)))
      if (m.current) marked.push_back(m.text);
  EXPECT_EQ(marked, std::vector<std::string>{app::tr("admin_legal_current")});
}

TEST_F(LegalAdminLists, AFailedLoadKeepsTheDocumentsShown) {
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  repo.documents = {doc("1", "offer", "current")};
  test::run_task(c.refresh_list());
  // Turned on after a good load, so there is a list to lose. The failed read must leave the one
  // document in place, clear the loading mark and give a single notice.
  repo.fail_documents = true;
  test::run_task(c.refresh_list());
  ASSERT_EQ(c.documents().size(), 1u);
  EXPECT_FALSE(c.loading());
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"common.unknown_error"});
}

TEST_F(LegalAdminLists, AForkAnswersAfterTheReloadedList) {
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  repo.documents = {doc("1", "offer", "current", true, true)};
  test::run_task(c.refresh_list());
  watch(c);
  EXPECT_TRUE(test::run_task(c.fork_document("1", "offer")));
  EXPECT_EQ(repo.forks, (std::vector<std::pair<std::string, std::string>>{{"1", "offer"}}));
  // Checked with no further refresh: when the fork's task ends, the list read after it has already
  // been taken over, so a caller can look up "1-next" at once.
  ASSERT_EQ(c.documents().size(), 2u);
  EXPECT_EQ(c.documents()[1].id, "1-next");
  // Busy from the start, through the reload, until the answer.
  ASSERT_FALSE(flags.seen.empty());
  // Each pair is loading, then busy. The first update already shows busy before any load has
  // begun, and the last one shows both flags down.
  EXPECT_EQ(flags.seen.front(), std::make_pair(false, true));
  EXPECT_EQ(flags.seen.back(), std::make_pair(false, false));
  EXPECT_TRUE(notices.fallbacks.empty());
}

// The pointer is copied into the coroutine's own frame, so a suspended wait does not depend on the
// lambda that started it. The clock itself must outlive the wait.
app::Task<void> one_second_on(test::FakeClock* clock) {
  co_await app::sleep_for(*clock, std::chrono::seconds(1));
}

// Refresh, then a delete while the refresh is out: the refresh answers
// last, with the list as it was before the delete. Only the latest read
// sets the list, and the loading mark waits for it.
TEST_F(LegalAdminLists, AnEarlierReadAnsweringLastChangesNothing) {
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  repo.documents = {doc("1", "offer", "current"), doc("2", "offer", "draft")};
  test::run_task(c.refresh_list());
  test::FakeClock clock;
  // The wait holds back one read: the delete's reload further down ends while the clock stands
  // still. That is why it is set again for the second half of the test.
  repo.documents_wait = [&clock] { return one_second_on(&clock); };
  // Kept in a variable instead of being run to its end, so this read is still waiting on the clock
  // while the delete and its reload go through.
  auto refresh = c.refresh_list();
  EXPECT_TRUE(test::run_task(c.delete_document("2")));
  ASSERT_EQ(c.documents().size(), 1u);
  // The older refresh is still out here, yet the mark is down: it follows the latest read, and
  // that one has answered.
  EXPECT_FALSE(c.loading());
  clock.advance(std::chrono::seconds(1));
  test::run_task(std::move(refresh));
  ASSERT_EQ(c.documents().size(), 1u) << "the deleted draft came back";
  EXPECT_EQ(c.documents()[0].id, "1");
  EXPECT_FALSE(c.loading());

  // A later read still out keeps the mark when an earlier one answers.
  repo.documents_wait = [&clock] { return one_second_on(&clock); };
  auto late = c.refresh_list();
  repo.fail_documents = true;
  // This read starts after `late` and fails at once. Being the latest, it clears the loading mark
  // and sets the failure although `late` still waits on the clock.
  test::run_task(c.refresh_list());
  EXPECT_FALSE(c.loading());
  EXPECT_TRUE(c.load_failed());
  // Switched off before the clock moves, so the failure seen afterwards can come from the latest
  // read alone. The one notice at the end confirms that `late` reported nothing.
  repo.fail_documents = false;
  clock.advance(std::chrono::seconds(1));
  test::run_task(std::move(late));
  EXPECT_TRUE(c.load_failed()) << "an earlier read's answer replaced the latest one's failure";
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"common.unknown_error"});
}

TEST_F(LegalAdminLists, AFailedDeleteKeepsTheDocumentAndReloadsNothing) {
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  repo.documents = {doc("1", "offer", "draft")};
  test::run_task(c.refresh_list());
  repo.fail_actions = true;
  EXPECT_FALSE(test::run_task(c.delete_document("1")));
  EXPECT_FALSE(test::run_task(c.save_source("offer", "# Offer")));
  // The one read is the first load: neither the failed delete nor the failed save fetched the list
  // again. Each of them gave its own notice, hence two below.
  EXPECT_EQ(repo.document_reads, 1);
  EXPECT_EQ(c.documents().size(), 1u);
  EXPECT_FALSE(c.busy());
  EXPECT_EQ(notices.fallbacks.size(), 2u);

  repo.fail_actions = false;
  // Text beyond ASCII has to reach the repository byte for byte, without trimming or conversion.
  EXPECT_TRUE(test::run_task(c.save_source("offer", "# Оферта")));
  EXPECT_EQ(repo.saved_sources.back(), std::make_pair(std::string("offer"), std::string("# Оферта")));
  // The same delete now succeeds, and the reload behind it leaves the list empty, so the earlier
  // failure left nothing behind that blocks a retry.
  EXPECT_TRUE(test::run_task(c.delete_document("1")));
  EXPECT_TRUE(c.documents().empty());
}

TEST_F(LegalAdminLists, ASourceThatIsNotUtf8GivesNoText) {
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  // In UTF-8 the byte 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF after it.
  // 0x28 is a plain "(", so the data is not valid text.
  repo.source.data = {'#', ' ', 0xC3, 0x28};
  EXPECT_EQ(test::run_task(c.load_source("d1")), std::nullopt);
  EXPECT_EQ(notices.fallbacks.size(), 1u);
  const std::string text = "# Политика\n";
  // Valid text is returned as it is, its final line break included. The count of notices stays at
  // one until the read itself fails.
  repo.source.data.assign(text.begin(), text.end());
  EXPECT_EQ(test::run_task(c.load_source("d1")), text);
  repo.fail_source = true;
  EXPECT_EQ(test::run_task(c.load_source("d1")), std::nullopt);
  EXPECT_EQ(notices.fallbacks.size(), 2u);
  // Three calls make three reads: a source is not remembered between calls, and the failed read
  // was asked for too.
  EXPECT_EQ(repo.source_reads, (std::vector<std::string>{"d1", "d1", "d1"}));
}

TEST_F(LegalAdminLists, SigningIsRefusedOnThisPlatform) {
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  repo.documents = {doc("1", "offer", "draft")};
  test::run_task(c.refresh_list());
  watch(c);
  EXPECT_FALSE(test::run_task(c.sign_and_publish(app::DateTime::in_utc(0), "1", "offer")));
  // The refusal is a text of its own, shown as an error, and not the general failure notice; that
  // is why the fallbacks must stay empty.
  EXPECT_EQ(notices.error_texts,
            std::vector<std::string>{"КЭП поддерживается в приложении Windows и в веб-версии"});
  EXPECT_TRUE(notices.fallbacks.empty());
  EXPECT_FALSE(c.busy());
  // Even a refused signing goes through the busy state: the first update has busy set, and the
  // flag is down again by the end. The read count of one shows that the list was not reloaded.
  EXPECT_EQ(flags.seen.front(), std::make_pair(false, true));
  EXPECT_EQ(repo.document_reads, 1);
  EXPECT_EQ(c.documents().size(), 1u);
}

app::Task<void> a_tenth_of_a_second(test::FakeClock& clock) {
  co_await app::sleep_for(clock, std::chrono::milliseconds(100));
}

// What a dialog does with an operation it started: waits for it.
app::Task<void> waiting_for(app::Work<bool> work) {
  // The handle is a parameter, so it lives in this coroutine's frame and is dropped with it when
  // the dialog's scope ends. The operation behind it has to go on regardless.
  const bool done = co_await std::move(work);
  (void)done;
}

// Saving the draft and publishing it are one operation: the dialog closed
// while the save runs still gets the publishing step and its word.
TEST_F(LegalAdminLists, PublishingADraftOutlivesItsDialog) {
  test::FakeClock clock;
  app::LegalBundleListController c(appearance, &use_cases, notices.bind());
  repo.documents = {doc("1", "offer", "draft")};
  test::run_task(c.refresh_list());
  // Holds the save for a tenth of a second of fake time, so the dialog's scope can end while the
  // save is still under way.
  repo.save_wait = [&clock] { return a_tenth_of_a_second(clock); };
  {
    // The scope is destroyed at the closing brace, and the waiting coroutine with it. The clock
    // has not moved by then, so the publishing step cannot have begun.
    app::UiScope dialog;
    dialog.spawn(waiting_for(c.save_and_publish(app::DateTime::in_utc(0), "1", "offer", "# Offer")));
  }  // Escape while the save runs
  clock.advance(std::chrono::milliseconds(100));
  // No handle to the operation is left to wait on, so the loop is turned until its message
  // arrives. That message comes from the publishing step, which shows that the step ran after the
  // save.
  ASSERT_TRUE(test::run_until([&] { return !notices.error_texts.empty(); }));
  EXPECT_EQ(repo.saved_sources.size(), 1u);
  EXPECT_EQ(notices.error_texts,
            std::vector<std::string>{"КЭП поддерживается в приложении Windows и в веб-версии"});
  EXPECT_FALSE(c.busy());
}

TEST_F(LegalAdminLists, ConsentsAreFoundByTheirIdOnly) {
  // The second and third consents hold "ab" in the address and in the page, so a search looking
  // beyond the id would find them too. "AB" still finds "xxAbyy": case does not matter.
  const std::vector<AnonymousCookieConsent> all{consent("xxAbyy", "granted"),
                                                consent("cd", "granted", "ab.10"),
                                                consent("EF", "withdrawn", {}, "https://ab.example/")};
  const auto found = app::consents_matching(all, "AB");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].consent_id, "xxAbyy");
  EXPECT_EQ(app::consents_matching(all, "").size(), 3u);

  app::AnonymousCookieListController c(appearance, &use_cases, notices.bind());
  repo.anonymous = all;
  test::run_task(c.refresh_list());
  // The search is stored trimmed, "  ef " becoming "ef", and it filters the loaded consents
  // without another refresh.
  c.set_search("  ef ");
  EXPECT_EQ(c.search(), "ef");
  ASSERT_EQ(c.visible().size(), 1u);
  EXPECT_EQ(c.visible()[0].consent_id, "EF");
}

TEST_F(LegalAdminLists, OnlyRootDeletesAWithdrawnConsent) {
  // The second argument tells whether the user is root. A granted consent can be withdrawn by
  // either, and an empty answer means that the row offers no action.
  EXPECT_EQ(app::consent_row_action(consent("c", "granted"), false), "withdraw");
  EXPECT_EQ(app::consent_row_action(consent("c", "granted"), true), "withdraw");
  EXPECT_EQ(app::consent_row_action(consent("c", "withdrawn"), false), "");
  EXPECT_EQ(app::consent_row_action(consent("c", "withdrawn"), true), "delete");
}

TEST_F(LegalAdminLists, ConsentTextsKeepTheirPlaces) {
  const auto granted = consent("c1", "granted", "10.0.0.1", "https://quenlo.example/");
  // No time: its place stays, empty; the browser is only in the history.
  EXPECT_EQ(app::consent_summary(granted),
            app::tr("admin_audit_consent_granted") + " ·  · 10.0.0.1 · https://quenlo.example/");
  // The leading line break is the empty line of the missing time; address, browser and page
  // follow, one to a line.
  EXPECT_EQ(app::consent_history_lines(granted), "\n10.0.0.1\nMozilla/5.0 <script>\nhttps://quenlo.example/");
  // "revoked" is worded like "withdrawn". The empty address and the missing page add no separator,
  // so the text stops after the empty place of the time.
  EXPECT_EQ(app::consent_summary(consent("c2", "revoked", "")),
            app::tr("admin_audit_consent_withdrawn") + " · ");
}

TEST_F(LegalAdminLists, AWithdrawalReloadsAFailedDeletionDoesNot) {
  app::AnonymousCookieListController c(appearance, &use_cases, notices.bind());
  repo.anonymous = {consent("c1", "granted"), consent("c2", "withdrawn")};
  test::run_task(c.refresh_list());
  EXPECT_TRUE(test::run_task(c.withdraw("c1")));
  EXPECT_EQ(c.consents()[0].action, "withdrawn");
  // One read for the first load and one after the withdrawal. The new action is seen through that
  // second read.
  EXPECT_EQ(repo.anonymous_reads, 2);

  // The failed deletion must leave the read count at two and both consents in the list, and give
  // one notice.
  repo.fail_anonymous_actions = true;
  EXPECT_FALSE(test::run_task(c.delete_withdrawn("c2")));
  EXPECT_EQ(repo.anonymous_reads, 2);
  EXPECT_EQ(c.consents().size(), 2u);
  EXPECT_FALSE(c.busy());
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"common.unknown_error"});

  repo.fail_anonymous_actions = false;
  EXPECT_TRUE(test::run_task(c.delete_withdrawn("c2")));
  // A single entry: the attempt that failed earlier was not recorded as a deletion.
  EXPECT_EQ(repo.deleted, std::vector<std::string>{"c2"});
  EXPECT_EQ(c.consents().size(), 1u);

  EXPECT_EQ(test::run_task(c.history("c1")).size(), 1u);
  // The same failure is handled in two ways: history() lets it reach its caller, while
  // refresh_list() catches it and keeps the consents already shown.
  repo.fail_anonymous = true;
  EXPECT_THROW(test::run_task(c.history("c1")), std::runtime_error);
  test::run_task(c.refresh_list());
  EXPECT_EQ(c.consents().size(), 1u);
}

TEST_F(LegalAdminLists, ASavedArchiveIsProposedUnderASafeBaseName) {
  struct Saved {
    std::vector<std::string> names;
  };
  // Shared with the saver's lambda by value, so the list of names stays valid for whichever of the
  // two lives longer.
  auto saved = std::make_shared<Saved>();
  auto& l = app::ServiceLocator::instance();
  // The empty deleter leaves ownership with the fixture; the locator's pointer must not destroy a
  // member of the test.
  l.register_instance<app::LegalUseCases>(std::shared_ptr<app::LegalUseCases>(&use_cases, [](auto*) {}));
  l.register_instance<app::LegalFileSaver>(
      std::make_shared<app::LegalFileSaver>(app::LegalFileSaver{[saved](std::string name, app::SharedBytes) {
        saved->names.push_back(std::move(name));
        return app::test_calls::give(true);
      }}));
  // The folders are cut off, then the direction mark U+202E and the line break are dropped, which
  // leaves "evilfile.zip". The name ".." has nothing usable in it, so "legal_document" takes its
  // place.
  repo.archive = app::LegalFile{"../../.config/autostart/\u202Eevil\nfile.zip", {'P', 'K'}};
  test::run_task(app::download_and_save_legal_archive("d1"));
  repo.archive.filename = "..";
  test::run_task(app::download_and_save_legal_archive("d1"));
  // The registered use cases belong to this fixture, so the locator has to let go of them before
  // the test ends.
  l.reset();
  EXPECT_EQ(saved->names, (std::vector<std::string>{"evilfile.zip", "legal_document"}));
}

}  // namespace
