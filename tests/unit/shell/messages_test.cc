/*
 * Follows a failure or event from its raw form to the notice on screen: a catalogue holds texts by
 * key and language, a resolver turns an exception or event key into status, text and key, and a
 * notifier titles the result and queues it as a snack bar. The fixture loads small inline
 * catalogues and teaches the resolver one exception type of the tests' own, so a test mostly
 * builds an error and compares the outcome. Time passes only when a test advances its fake clock.
 * The work origin is static state, so the tests that set it clear it again before they end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/sleep.h"
#include "app/core/async/work.h"
#include "app/core/async/work_origin.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_errors.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using app::AppMessageCatalog;
using app::AppMessageStatus;
using app::ResolvedAppMessage;

const app::Language kEnglish = app::Language::from_code("en");
const app::Language kRussian = app::Language::from_code("ru");

const char* kErrors = R"({
  "common.unknown_error": {"en": "Unknown", "ru": "Неизвестно"},
  "common.file_access_error": {"en": "File access"},
  "common.platform_error": {"en": "Platform"},
  "auth.unauthorized": {"en": "Sign in again"},
  "auth.oauth.email_required": {"en": "E-mail required"},
  "documents.picker.failed": {"en": "Picker failed"},
  "root.journal_list.failed": {"en": "Journal failed", "ru": null},
  "not_an_object": "skipped"
})";

const char* kEvents = R"({
  "issues.created": {"en": "Created", "view": true, "stat": "Warning"},
  "issues.hidden": {"en": "Hidden", "view": "true"},
  "issues.plain": {"en": "Plain", "view": true, "stat": "oops"}
})";

// The data layer's own exception, unknown to the shell.
struct FakeApiException : std::runtime_error {
  app::ApiErrorFacts facts;
  // what() is the fixed text "api", so a server message that turns up in a result must have come
  // from the facts.
  explicit FakeApiException(app::ApiErrorFacts f) : std::runtime_error("api"), facts(std::move(f)) {}
};

// The pointer holds the static type E, so each call has to pass the concrete exception; handing
// over a base reference would slice it and the classifier's catch would no longer match.
template <typename E>
std::exception_ptr as_error(E e) {
  return std::make_exception_ptr(std::move(e));
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texts are passed as pairs of file name and content, errors first and events second, so
    // the fixture does not depend on the wording of the shipped files.
    catalog.load(kEnglish, {{"assets/errors/a_err.json", kErrors}}, {{"assets/event/a_event.json", kEvents}});
    // Returning nullopt means "not mine" and leaves the error to the resolver's own rules, which
    // the platform, file and plain exception rows rely on.
    resolver.add_classifier([](const std::exception_ptr& error) -> std::optional<app::ErrorFacts> {
      // The type inside an exception_ptr can only be learned by rethrowing it. The catch-all is
      // needed because the pointer may hold something that is not a std::exception, such as the
      // int 42 in the rows below, and that must not escape from here.
      try {
        std::rethrow_exception(error);
      } catch (const FakeApiException& e) {
        return e.facts;
      } catch (...) {
      }
      return std::nullopt;
    });
  }

  // Arguments left out stay at "nothing given": no message, http 0 and no client key. A row
  // therefore names just the facts that its rule looks at.
  static std::exception_ptr api(std::optional<int> code, std::string message = {}, int http = 0,
                                std::string client_key = {}) {
    app::ApiErrorFacts facts;
    facts.code = code;
    facts.message = std::move(message);
    facts.http_status = http;
    facts.client_key = std::move(client_key);
    return as_error(FakeApiException(facts));
  }

  // Declared ahead of the resolver, which is constructed from it and whose callback appends to the
  // log; members are built in this order and destroyed in reverse.
  AppMessageCatalog catalog{test::source_dir() / "assets"};
  std::vector<std::string> log;
  app::AppMessageResolver resolver{
      catalog, [this](std::string_view kind, std::string_view headline, std::string_view detail) {
        // The three parts are joined with '|', so one entry can be compared as a single string.
        log.push_back(std::string(kind) + "|" + std::string(headline) + "|" + std::string(detail));
      }};
};

TEST_F(Messages, CatalogueTextsAndEvents) {
  EXPECT_EQ(catalog.text_by_error_key("root.journal_list.failed"), "Journal failed");
  EXPECT_EQ(catalog.text_by_error_key("not_an_object"), std::nullopt);
  // Loading again replaces what SetUp loaded. This load passes no events, which is why both
  // catalogues are loaded once more before the event checks.
  catalog.load(kRussian, {{"x", kErrors}}, {});
  EXPECT_EQ(catalog.text_by_error_key("common.unknown_error"), "Неизвестно");
  EXPECT_EQ(catalog.text_by_error_key("root.journal_list.failed"), "Journal failed")
      << "null falls back to en";
  catalog.load(kEnglish, {{"x", kErrors}}, {{"y", kEvents}});

  EXPECT_EQ(resolver.resolve_event("issues.created"),
            (ResolvedAppMessage{AppMessageStatus::warn, "Created", "issues.created"}));
  EXPECT_EQ(resolver.resolve_event("issues.hidden"), std::nullopt) << "\"true\" as text is not a set flag";
  EXPECT_EQ(resolver.resolve_event("issues.plain")->status, AppMessageStatus::info);
  EXPECT_EQ(resolver.resolve_event("issues.unknown"), std::nullopt);
}

TEST_F(Messages, BrokenCatalogueFileIsSkippedNotFatal) {
  // The first file is not valid JSON, yet the texts of the second must still arrive. The event
  // file parses but is an array where an object is needed, so it adds nothing, and the count of 0
  // also shows that the events from SetUp are gone.
  catalog.load(kEnglish, {{"assets/errors/a_err.json", "{oops"}, {"assets/errors/b_err.json", kErrors}},
               {{"assets/event/c_event.json", "[]"}});
  EXPECT_EQ(catalog.text_by_error_key("auth.unauthorized"), "Sign in again");
  EXPECT_EQ(catalog.event_count(), 0u);
}

// Pins the precedence of the rules. A server message that is not blank wins; otherwise the text
// comes from the code, the client key, the caller's fallback or the exception's kind. A server
// code always gives the key "server.<code>", even when the text was taken from the fallback.
TEST_F(Messages, ErrorResolutionRows) {
  struct Row {
    const char* what;
    std::exception_ptr error;
    // The key the caller passes for its own operation. With kUnknownErrorKey the caller has
    // nothing specific to say, and the general platform and file texts are used; a specific key
    // beats them, so the same "weird" error reads "Platform" in one row and "Journal failed" in
    // the next.
    const char* fallback;
    AppMessageStatus status;
    const char* text;
    // The key can differ from the entry that supplied the text: root.missing.failed is not in the
    // catalogue, so the text becomes "Unknown", while the key still names the operation that
    // failed.
    const char* key;
  };
  // Status follows the code or the HTTP status: with code 30000, 429 and 402 give warn and 500
  // gives error, while code 40001 gives warn with no HTTP status at all. In the blank row the
  // message is two spaces, which counts as no message, so the fallback's "Journal failed" is used.
  const Row rows[] = {
      {"20013 without message", api(20013), app::kUnknownErrorKey, AppMessageStatus::error, "E-mail required",
       "server.20013"},
      {"20013 with message", api(20013, "Server says"), app::kUnknownErrorKey, AppMessageStatus::error,
       "Server says", "server.20013"},
      {"blank message", api(30000, "  "), "root.journal_list.failed", AppMessageStatus::error,
       "Journal failed", "server.30000"},
      {"warn code", api(40001, "Busy"), app::kUnknownErrorKey, AppMessageStatus::warn, "Busy",
       "server.40001"},
      {"429", api(30000, "Slow down", 429), app::kUnknownErrorKey, AppMessageStatus::warn, "Slow down",
       "server.30000"},
      {"402", api(30000, "Pay", 402), app::kUnknownErrorKey, AppMessageStatus::warn, "Pay", "server.30000"},
      {"500", api(30000, "Broken", 500), app::kUnknownErrorKey, AppMessageStatus::error, "Broken",
       "server.30000"},
      {"client key", api(std::nullopt, "", 401, "auth.unauthorized"), app::kUnknownErrorKey,
       AppMessageStatus::error, "Sign in again", "auth.unauthorized"},
      {"no code no key", api(std::nullopt, "", 503), "root.journal_list.failed", AppMessageStatus::error,
       "Journal failed", "root.journal_list.failed"},
      {"picker", as_error(app::PlatformException("already_active", "busy")), app::kUnknownErrorKey,
       AppMessageStatus::error, "Picker failed", "documents.picker.failed"},
      {"platform other", as_error(app::PlatformException("weird", "x")), app::kUnknownErrorKey,
       AppMessageStatus::error, "Platform", "common.platform_error"},
      {"platform other with fallback", as_error(app::PlatformException("weird", "x")),
       "root.journal_list.failed", AppMessageStatus::error, "Journal failed", "root.journal_list.failed"},
      {"file read", as_error(app::PlatformFileReadException("gone")), app::kUnknownErrorKey,
       AppMessageStatus::error, "File access", "common.file_access_error"},
      {"file read with fallback", as_error(app::PlatformFileReadException("gone")), "auth.unauthorized",
       AppMessageStatus::error, "Sign in again", "auth.unauthorized"},
      {"plain with fallback", as_error(std::runtime_error("x")), "root.journal_list.failed",
       AppMessageStatus::error, "Journal failed", "root.journal_list.failed"},
      {"plain, fallback not catalogued", as_error(std::runtime_error("x")), "root.missing.failed",
       AppMessageStatus::error, "Unknown", "root.missing.failed"},
      {"not even an exception", std::make_exception_ptr(42), app::kUnknownErrorKey, AppMessageStatus::error,
       "Unknown", app::kUnknownErrorKey},
  };
  for (const auto& row : rows) {
    const ResolvedAppMessage got = resolver.resolve_error(row.error, row.fallback);
    EXPECT_EQ(got, (ResolvedAppMessage{row.status, row.text, std::string(row.key)})) << row.what;
  }
}

TEST_F(Messages, EmptyCatalogueEndsInTheBuiltInSentence) {
  // Never loaded, so even common.unknown_error has no text and the resolver must end in its
  // compiled-in sentence instead of an empty notice.
  AppMessageCatalog empty{"unused"};
  app::AppMessageResolver bare(empty);
  EXPECT_EQ(bare.resolve_error(as_error(std::runtime_error("x")), "root.journal_list.failed").text,
            app::kLastResortText);
  EXPECT_EQ(bare.localized_fallback("anything"), app::kLastResortText);
}

TEST_F(Messages, ResolutionsReachTheSupportLog) {
  resolver.resolve_error(api(40001, "Busy", 409), "x.y");
  resolver.resolve_error(as_error(std::runtime_error("disk on fire")), "root.journal_list.failed");
  ASSERT_EQ(log.size(), 2u);
  // The detail runs over several lines, so the comparison stops at the first line break; what is
  // left holds the kind, the headline and the rule that decided.
  EXPECT_EQ(log[0].substr(0, log[0].find('\n')),
            "resolveError|[SERVER] server.40001|rule:      server.40001  [SERVER]");
  EXPECT_NE(log[0].find("\ncode:      40001\nhttp:      409\n"), std::string::npos) << log[0];
  // The user would read "Journal failed" here; the exception's own words are kept for the log.
  EXPECT_NE(log[1].find("\nraw:       disk on fire"), std::string::npos) << log[1];
}

TEST_F(Messages, FilesAreFoundByNameOrByTheFallbackList) {
  test::TempDir dir;
  const auto assets = dir.path() / "assets";
  std::filesystem::create_directories(assets / "errors");
  std::filesystem::create_directories(assets / "event");
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // search. b is created before a on purpose: the result has to be sorted by name, not by
  // creation.
  std::ofstream(assets / "errors/b_err.json") << "{}";
  std::ofstream(assets / "errors/a_err.json") << "{}";
  std::ofstream(assets / "errors/notes.txt") << "";
  EXPECT_EQ(AppMessageCatalog::find_files(assets, "errors", "_err.json", {}),
            (std::vector<std::string>{"assets/errors/a_err.json", "assets/errors/b_err.json"}));
  std::ofstream(assets / "event/auth_event.json") << "{}";
  // The suffix must end the name, so this backup copy is not picked up although it contains
  // "_event.json".
  std::ofstream(assets / "event/auth_event.json.bak") << "{}";
  EXPECT_EQ(AppMessageCatalog::find_files(assets, "event", "_event.json", {}),
            std::vector<std::string>{"assets/event/auth_event.json"});
  // When the directory does not exist the fallback list is used, and its entries are checked too:
  // none.json is not on disk and drops out.
  EXPECT_EQ(AppMessageCatalog::find_files(assets, "missing", "_x.json",
                                          {"assets/event/auth_event.json", "assets/event/none.json"}),
            std::vector<std::string>{"assets/event/auth_event.json"});
}

TEST_F(Messages, ShippedCataloguesLoad) {
  AppMessageCatalog shipped(test::source_dir() / "assets");
  ASSERT_TRUE(test::run_task(shipped.change_language(kRussian)));
  // Ties the built-in sentence to the shipped Russian text; changing one without the other fails
  // here.
  EXPECT_EQ(shipped.text_by_error_key(app::kUnknownErrorKey), app::kLastResortText);
  EXPECT_TRUE(shipped.text_by_error_key("documents.picker.failed"));
  EXPECT_TRUE(shipped.event_by_key("issues.created"));
}

TEST_F(Messages, NotifierQueuesOneNoticeAtATime) {
  test::FakeClock clock;
  app::SnackBarQueue queue(clock);
  app::Translator translator("unused");
  ASSERT_TRUE(
      translator.load(kEnglish, {std::string(R"({"msg_error": ["Error"], "msg_warning": ["Warning"]})")}));
  std::vector<std::string> support;
  app::AppTooltipNotifier notifier(resolver, translator, queue,
                                   [&](std::string_view kind, std::string_view headline, std::string_view) {
                                     support.push_back(std::string(kind) + "|" + std::string(headline));
                                   });

  notifier.show_error_from_exception(as_error(std::runtime_error("x")), "root.journal_list.failed");
  notifier.show_event("issues.created");
  notifier.show_event("issues.hidden");
  notifier.show_error_text("<b>plain</b>");
  notifier.show_error_from_exception(nullptr);

  // Five calls give four lines, because issues.hidden produces no notice. Bare text has no key and
  // is logged as no_key, markup is passed on as it is, and a null exception resolves to the
  // unknown error. The lines are written at once, while the notices still wait for their turn.
  EXPECT_EQ(support, (std::vector<std::string>{"snackbar|[ERROR] root.journal_list.failed: Journal failed",
                                               "snackbar|[WARN] issues.created: Created",
                                               "snackbar|[ERROR] no_key: <b>plain</b>",
                                               "snackbar|[ERROR] common.unknown_error: Unknown"}));
  // One at a time, in the order they came: a later error neither takes the
  // shown one's place nor drops those waiting.
  ASSERT_TRUE(queue.current());
  EXPECT_EQ(queue.current()->title, "Error");
  EXPECT_EQ(queue.current()->message, "Journal failed");
  EXPECT_EQ(queue.current()->style, app::SnackBarStyle::error);
  EXPECT_EQ(queue.waiting(), 3u);

  // A notice stands for 4000 ms and then takes 1000 ms to leave before the next one appears, so a
  // full turn is 5000 ms, the step used further down.
  clock.advance(std::chrono::milliseconds(3999));
  EXPECT_FALSE(queue.leaving());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(queue.leaving());
  clock.advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(queue.current());
  EXPECT_EQ(queue.current()->title, "Warning");
  EXPECT_EQ(queue.current()->style, app::SnackBarStyle::warn);

  // Dismissing skips the rest of the 4000 ms but not the 1000 ms of leaving.
  queue.dismiss_current();
  EXPECT_TRUE(queue.leaving());
  clock.advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(queue.current());
  EXPECT_EQ(queue.current()->message, "<b>plain</b>");
  clock.advance(std::chrono::milliseconds(5000));
  ASSERT_TRUE(queue.current());
  EXPECT_EQ(queue.current()->message, "Unknown");
  clock.advance(std::chrono::milliseconds(5000));
  EXPECT_FALSE(queue.current());
  // A timer left over after the last notice would mean the queue keeps waking for nothing.
  EXPECT_EQ(clock.pending_timers(), 0u);
}

// Every notice is told in turn, errors too, whichever screen is shown when
// it comes or while it waits.
TEST_F(Messages, EveryNoticeIsToldInTurnWhereverTheUserIs) {
  test::FakeClock clock;
  app::SnackBarQueue queue(clock);
  const std::string started_on = "/app/ws/warehouses";
  // The origin is given as a pointer to a local, so it is set for the first notice only and
  // cleared before the others are queued.
  app::WorkOrigin::set_current(&started_on);
  queue.show({"Error", "The stock was not renamed", app::SnackBarStyle::error});
  app::WorkOrigin::set_current(nullptr);
  queue.show({"Error", "Promo codes failed", app::SnackBarStyle::error});
  queue.show({"Info", "Signed in", app::SnackBarStyle::info});
  std::vector<std::string> told;
  while (queue.current()) {
    told.push_back(queue.current()->message);
    // One full turn of 4000 ms shown and 1000 ms leaving, so each pass sees exactly one notice and
    // a skipped one would be missing from the list.
    clock.advance(std::chrono::milliseconds(5000));
  }
  EXPECT_EQ(told, (std::vector<std::string>{"The stock was not renamed", "Promo codes failed", "Signed in"}));
}

}  // namespace

namespace {

// An owner with one change and one read, each failing after a while.
class FailingOwner {
 public:
  FailingOwner(test::FakeClock& clock, app::AppTooltipNotifier& notifier)
      : clock_(clock), notifier_(notifier) {}
  app::Work<void> save() {
    // Declares the work to be a change before the first real wait; load() lacks this step and is
    // otherwise the same.
    co_await app::changes("change_profile_save");
    auto answer = fail_later();
    co_await std::move(answer);
  }
  app::Work<void> load() {
    auto answer = fail_later();
    co_await std::move(answer);
  }
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  // The error is told from inside a task the operation awaits.
  app::Task<void> fail_later() {
    co_await app::sleep_for(clock_, std::chrono::milliseconds(10));
    // The failure is told and not thrown, so the awaiting save() or load() ends normally and this
    // notice is the only trace of it.
    notifier_.show_error_text("The server refused");
  }
  test::FakeClock& clock_;
  app::AppTooltipNotifier& notifier_;
  app::UiScope scope_;
};

}  // namespace

// A change's failure and a read's are told alike: at once, under the error
// status's title, whether or not the screen that asked is still shown.
TEST_F(Messages, AFailureIsToldUnderItsStatusTitleWhereverTheUserIs) {
  test::FakeClock clock;
  app::SnackBarQueue queue(clock);
  app::Translator translator("unused");
  // The texts for naming a failed change are loaded as well, so the expected title "Error" proves
  // that the status title was chosen and not that the others were missing.
  ASSERT_TRUE(translator.load(kEnglish, {std::string(R"({"msg_error": ["Error"],
      "change_failed": ["{what} failed"], "change_profile_save": ["Saving the profile"]})")}));
  app::AppTooltipNotifier notifier(resolver, translator, queue, {});
  FailingOwner owner(clock, notifier);
  std::string shown = "/app/profile";
  // The source reads a local by reference, so it has to be removed before the test returns.
  app::WorkOrigin::set_source([&shown] { return shown; });
  for (const bool change : {true, false}) {
    SCOPED_TRACE(change ? "a change" : "a read");
    // Both passes expect the same text, so a notice left from the first would let the second pass
    // without telling anything.
    queue.clear();
    shown = "/app/profile";
    app::Work<void> work = change ? owner.save() : owner.load();
    // The user moves on after the work has started and before its answer, which is due 10 ms
    // later.
    shown = "/app/units";
    clock.advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(queue.current());
    EXPECT_EQ(queue.current()->title, "Error");
    EXPECT_EQ(queue.current()->message, "The server refused");
  }
  app::WorkOrigin::set_source({});
}
