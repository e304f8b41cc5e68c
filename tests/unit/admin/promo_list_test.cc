// The promo code list over scripted operations: a second page that repeats
// rows, select-all of the loaded rows, single and batch operations that
// fail, and the validity days across a daylight-saving change.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/controller/apps/admin/promo_days.h"
#include "app/controller/apps/admin/promo_form.h"
#include "app/controller/apps/admin/promo_list_controller.h"
#include "app/core/async/sleep.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/time_zone.h"
#include "tests/unit/admin/scripted_calls.h"

namespace app {
namespace {

using test_calls::give;
using test_calls::Recorder;
using test_calls::refuse;

// Checks how promo codes are paged, selected, changed and validated. The list tests drive a
// controller through scripted operations: the lambdas write down each call and answer or refuse,
// bound notices land in the same recorder, and the assertions compare that record with the
// controller's rows, selection and busy state. The slow-page tests start work, change the search
// and only then advance the fake clock, since that order makes an answer stale. The day tests run
// with a fixed time zone, because a day's start in UTC depends on it. Ids are row numbers as text,
// so an expected row can be computed.
PromoCode promo(std::string id) {
  PromoCode p;
  p.id = id;
  p.code = "CODE" + id;
  return p;
}

// Pages of 20 over `total` promo codes; page 2 starts two rows early, as a
// list that shifted between the requests.
PromoOperations scripted(Recorder& r, int total) {
  // The lambdas hold the recorder by reference, so it must outlive these operations and the
  // controller that keeps them.
  PromoOperations o;
  o.list = [&r, total](std::int64_t page, std::optional<std::string> search) {
    // The lambda is a plain function that returns a task, so the call is recorded when it is made,
    // not when the answer is awaited.
    r.calls.push_back("list " + std::to_string(page) + " " + search.value_or("-"));
    PaginatedPromoCodes out;
    out.page = page;
    out.total = total;
    out.total_pages = (total + 19) / 20;
    // With 45 codes, page 2 starts at 20 - 2 = 18 and runs to 39, which is 22 rows. Page 3 runs
    // from 38 to 44, and total_pages is (45 + 19) / 20 = 3.
    const int first = page == 1 ? 0 : static_cast<int>(page - 1) * 20 - 2;
    for (int i = first; i < total && i < page * 20; ++i) out.items.push_back(promo(std::to_string(i)));
    return give(out);
  };
  o.remove = [&r](std::string id) {
    r.calls.push_back("delete " + id);
    return refuse<std::string>();
  };
  o.activate = [&r](std::string id) {
    r.calls.push_back("activate " + id);
    return give(std::string("ok"));
  };
  o.deactivate_batch = [&r](std::vector<std::string> ids) {
    r.calls.push_back("deactivate " + std::to_string(ids.size()));
    // Two ids give 0 in the first field beside two error texts. The subtraction assumes at least
    // two ids; one id would give -1.
    return give(BatchResult{static_cast<std::int64_t>(ids.size()) - 2, {"first failed", "second failed"}});
  };
  o.activate_batch = [&r](std::vector<std::string> ids) {
    r.calls.push_back("activate " + std::to_string(ids.size()));
    return refuse<BatchResult>();
  };
  return o;
}

class PromoList : public ::testing::Test {
 protected:
  Recorder recorder;
  AppearanceNotifier appearance;
  // Declared last because its initialiser uses the two members above; members are built in
  // declaration order and destroyed in reverse, so the recorder is still there while the
  // controller goes away.
  PromoListController controller{appearance, scripted(recorder, 45), recorder.bind()};
};

TEST_F(PromoList, ARepeatedRowOfTheNextPageIsNotAddedTwice) {
  auto first = test::run_task(controller.fetch_page_for_scroll(true));
  auto second = test::run_task(controller.fetch_page_for_scroll(false));
  EXPECT_EQ(first.items.size(), 20u);
  // The server's 22 rows, 18 to 39, lose the two already held, so the grid gets exactly the 20 new
  // ones and the controller holds 20 + 20 = 40 of 45.
  ASSERT_EQ(second.items.size(), 20u) << "rows 18 and 19 came again";
  EXPECT_EQ(second.items.front().id, "20");
  EXPECT_EQ(controller.rows().size(), 40u);
  EXPECT_FALSE(second.is_last);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"list 1 -", "list 2 -"}));
}

TEST_F(PromoList, SelectAllTakesOnlyTheLoadedRows) {
  test::run_task(controller.fetch_page_for_scroll(true));
  // Counted after the first page is loaded, so a request made by the select-all itself would show
  // as a difference.
  const std::size_t calls = recorder.calls.size();
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_count(), 20u);
  EXPECT_EQ(recorder.calls.size(), calls) << "the server is not asked";
}

TEST_F(PromoList, AFailingDeleteKeepsTheListAndDropsTheBusyMark) {
  test::run_task(controller.fetch_page_for_scroll(true));
  // The scripted delete throws. The failure has to come back as false with a fallback notice, and
  // no grid reset may be asked for, as nothing changed on the server.
  EXPECT_FALSE(test::run_task(controller.remove("3")));
  EXPECT_EQ(controller.rows().size(), 20u);
  EXPECT_FALSE(controller.any_busy());
  EXPECT_EQ(recorder.fallbacks, (std::vector<std::string>{"root.promo.update_failed"}));
  EXPECT_FALSE(controller.take_grid_reset_request());
}

TEST_F(PromoList, ASucceededActionFetchesTheListAgainWithoutANotice) {
  // No page was loaded before, so the action works on an id that is not among the rows.
  EXPECT_TRUE(test::run_task(controller.activate("3")));
  EXPECT_TRUE(controller.take_grid_reset_request());
  EXPECT_TRUE(recorder.infos.empty());
  EXPECT_TRUE(recorder.fallbacks.empty());
}

TEST_F(PromoList, ABatchWithErrorsShowsOnlyTheFirstErrorAndAnswersFalse) {
  test::run_task(controller.fetch_page_for_scroll(true));
  controller.set_selected("1", true);
  controller.set_selected("2", true);
  controller.set_selected("5", true);
  // Only the ids sent leave the selection, even though the result carries errors; 5 was selected
  // but not sent and stays. The grid reset is still expected, because a batch with errors may have
  // changed some rows.
  EXPECT_FALSE(test::run_task(controller.deactivate_batch({"1", "2"})));
  EXPECT_EQ(recorder.error_texts, (std::vector<std::string>{"first failed"})) << "no count, no second error";
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::string>{"5"}));
  EXPECT_TRUE(controller.take_grid_reset_request());
  EXPECT_FALSE(controller.any_busy());

  // A batch the server refused as a whole keeps the selection.
  EXPECT_FALSE(test::run_task(controller.activate_batch({"5"})));
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::string>{"5"}));
  EXPECT_EQ(recorder.fallbacks, (std::vector<std::string>{"root.promo.update_failed"}));
  EXPECT_FALSE(controller.any_busy());
}

// A page answered after `delay` on the test's clock.
Task<PaginatedPromoCodes> later(::test::FakeClock* clock, std::chrono::milliseconds delay,
                                PaginatedPromoCodes page) {
  // The page is a by-value parameter and lives in the coroutine's frame through the wait. The
  // clock is only pointed to and must outlive the task.
  co_await sleep_for(*clock, delay);
  co_return page;
}

// The catalogue base over the same pages, as the lists whose select-all
// asks the server (a search's pages read through) have it.
class AskingCatalog : public PagedCatalogController<PromoCode, std::string> {
 public:
  AskingCatalog(AppearanceNotifier& appearance, PromoOperations operations, CatalogNotices notices)
      : PagedCatalogController(appearance, CatalogSetup{}, std::move(notices)),
        operations_(std::move(operations)) {}

 protected:
  std::string key_of(const PromoCode& promo) const override { return promo.id; }
  // Adapts the repository-style answer to the base's page type. The items are moved out of the
  // local answer, which is not used afterwards.
  Task<CatalogPage<PromoCode>> list_page(int page, std::optional<std::string> search) override {
    auto list = operations_.list(page, std::move(search));
    PaginatedPromoCodes answer = co_await std::move(list);
    co_return CatalogPage<PromoCode>{std::move(answer.items), answer.page, answer.total, answer.total_pages};
  }
  // Answers no keys, so keys selected in a test can only come from pages that were read.
  Task<std::vector<std::string>> list_all_keys() override { co_return std::vector<std::string>{}; }
  Task<void> delete_single(std::string) override { co_return; }
  Task<BatchResult> delete_batch(std::vector<std::string>) override { co_return BatchResult{}; }

 private:
  PromoOperations operations_;
};

// The list's pages per search: without one 45 codes, with "7" the 5 codes
// 70 to 74. The second page without a search and the pages of "7" read by a
// select-all come late.
struct SlowPages : ::testing::Test {
  ::test::FakeClock clock;
  Recorder recorder;
  AppearanceNotifier appearance;
  bool slow_search = false;
  // operations() runs while the fixture is still being built and its list lambda captures this, so
  // the clock, recorder and flag it relies on are declared above.
  PromoListController controller{appearance, operations(), recorder.bind()};

  PromoOperations operations() {
    PromoOperations o = scripted(recorder, 45);
    o.list = [this](std::int64_t page, std::optional<std::string> search) {
      PaginatedPromoCodes out;
      out.page = page;
      out.total = search ? 5 : 45;
      out.total_pages = search ? 1 : 3;
      const int first = search ? 70 : static_cast<int>(page - 1) * 20;
      const int count = search ? 5 : 20;
      for (int i = first; i < first + count; ++i) out.items.push_back(promo(std::to_string(i)));
      // The flag is read on each call, so a test can load the first page of a search at once and
      // slow down only the later reads.
      const bool slow = search ? slow_search : page == 2;
      return later(&clock, std::chrono::milliseconds(slow ? 30 : 0), std::move(out));
    };
    return o;
  }
  template <typename T>
  T settle(Work<T> work) {
    // Even a page that is not slow sleeps for 0 ms on the fake clock, so the clock is advanced by
    // 0 before the work is run. The 30 ms pages need the test to advance the clock itself.
    clock.advance(std::chrono::milliseconds(0));
    return ::test::run_task(std::move(work));
  }
};

TEST_F(SlowPages, APageOfAnEarlierSearchNeverJoinsTheRowsOrTheCounters) {
  settle(controller.fetch_page_for_scroll(true));
  auto stale = controller.fetch_page_for_scroll(false);  // page 2, answered late
  // The search changes while page 2 is still waiting; its rows 20 to 39, its total of 45 and its
  // page number now belong to a list the user has left.
  controller.reset_search_state("7");
  auto fresh = settle(controller.fetch_page_for_scroll(true));
  ASSERT_EQ(fresh.items.size(), 5u);
  // The old answer is released only after the new rows are in, the order in which a careless merge
  // would overwrite the counters.
  clock.advance(std::chrono::milliseconds(30));
  auto late = ::test::run_task(std::move(stale));
  EXPECT_TRUE(late.items.empty()) << "the old page reached the grid";
  ASSERT_EQ(controller.rows().size(), 5u) << "the old page merged into the rows";
  EXPECT_EQ(controller.rows().front().id, "70");
  EXPECT_EQ(controller.total(), 5);
  EXPECT_EQ(controller.page(), 1);
  EXPECT_FALSE(controller.more_pages());
}

// The promo codes select their loaded rows at once; a list whose select-all
// reads the search's pages drops the keys of a search the user has left.
TEST_F(SlowPages, ASelectAllOfAnEarlierSearchSelectsNothing) {
  AskingCatalog asking{appearance, operations(), recorder.bind()};
  asking.reset_search_state("7");
  settle(asking.fetch_page_for_scroll(true));
  // Set after the first page has come, so only the pages read by the select-all wait.
  slow_search = true;
  auto select = asking.select_all_filtered();
  // Leaves the search before the clock moves, so the keys 70 to 74 arrive for a search that no
  // longer applies. The select-all must also clear its running mark, not just drop the keys.
  asking.reset_search_state("");
  clock.advance(std::chrono::milliseconds(30));
  ::test::run_task(std::move(select));
  EXPECT_EQ(asking.selected_count(), 0u) << "codes of a search the user left were selected";
  EXPECT_FALSE(asking.all_selected());
  EXPECT_FALSE(asking.selecting_all());
}

// The zone with a change of the clock on 29 March 2026 (02:00 -> 03:00).
class BerlinTime : public ::testing::Test {
 protected:
  test::ScopedTimeZone zone_{"Europe/Berlin"};
};

std::int64_t utc_seconds(const DateTime& d) {
  return d.micros / 1'000'000;
}

TEST_F(BerlinTime, TheEndIsTheMidnightAfterTheLastDayAcrossTheClockChange) {
  // This day has only 23 hours. Adding 24 hours to its start would give 01:00 on 30 March, so the
  // end has to come from the calendar day.
  const DateTime end = promo_valid_until({2026, 3, 29});
  // 30 March 00:00 in summer time is 29 March 22:00 UTC.
  EXPECT_EQ(utc_seconds(end), 1774821600);
  EXPECT_EQ(promo_last_day(end), (PromoDay{2026, 3, 29}));
  EXPECT_EQ(promo_day_of(promo_day_start({2026, 3, 29})), (PromoDay{2026, 3, 29}));
  // Thirty days after 1 March is 31 March, whatever the clock did.
  EXPECT_EQ(add_promo_days({2026, 3, 1}, 30), (PromoDay{2026, 3, 31}));
  EXPECT_EQ(promo_day_text(add_promo_days({2026, 3, 1}, 30)), "31.03.2026");
}

TEST_F(BerlinTime, AnEndAtMidnightShowsTheDayBefore) {
  struct Case {
    PromoDay end_day;
    PromoDay last;
  };
  // The cases cross a month's end in a common year, in a leap year (2028 has a 29 February) and
  // after a 31-day month.
  for (const Case& c : {Case{{2026, 3, 1}, {2026, 2, 28}}, Case{{2028, 3, 1}, {2028, 2, 29}},
                        Case{{2026, 4, 1}, {2026, 3, 31}}}) {
    const DateTime end = promo_day_start(c.end_day);
    EXPECT_EQ(promo_last_day(end), c.last);
    // Opening and saving a code without edits must not shift its end: 1 March is shown as 28
    // February and turns back into midnight of 1 March.
    EXPECT_EQ(promo_valid_until(promo_last_day(end)), end) << "saved unchanged, the same end";
  }
}

TEST(PromoForm, TheCodeFieldKeepsLatinDigitsAndCyrillicUpperCased) {
  struct Case {
    std::string typed;
    std::string shown;
  };
  // The letter ё lies outside the contiguous а to я range in Unicode, so it needs a case of its
  // own; é is a letter too but is dropped. The last case cuts 40 characters to 32.
  for (const Case& c : {Case{"spring-25 sale!", "SPRING25SALE"}, Case{"весна_ёж", "ВЕСНАЁЖ"},
                        Case{"café", "CAF"}, Case{std::string(40, 'a'), std::string(32, 'A')}}) {
    const TextEditValue out = PromoCodeFormatter{}.format_edit_update({}, {c.typed, 1});
    EXPECT_EQ(out.text, c.shown) << c.typed;
    // The caret goes to the end, although the typed value had it at 1. It counts characters, not
    // bytes: ВЕСНАЁЖ is 7 characters but 14 bytes in UTF-8.
    EXPECT_EQ(out.caret, static_cast<int>(g_utf8_strlen(out.text.c_str(), -1)));
  }
}

TEST(PromoForm, ThePercentLiesBetweenOneAndAHundredAndTheDaysInOrder) {
  struct Case {
    std::string percent;
    PromoDay until;
    bool valid;
  };
  const PromoDay from{2026, 5, 10};
  // Equal first and last days are valid, so the first four cases fail on the percent alone. Spaces
  // around the number are accepted, a fraction is not, and the last case ends one day before it
  // starts.
  for (const Case& c :
       {Case{"0", from, false}, Case{"101", from, false}, Case{"", from, false}, Case{"1.5", from, false},
        Case{"100", from, true}, Case{" 15 ", from, true}, Case{"15", {2026, 5, 9}, false}}) {
    PromoFormValues v{"CODE", "partner", c.percent, from, c.until};
    EXPECT_EQ(v.valid(), c.valid) << c.percent;
  }
  // A code of blanks counts as empty, and the second text is required as well; the other fields
  // are valid here.
  EXPECT_FALSE((PromoFormValues{" ", "partner", "10", from, from}.valid()));
  EXPECT_FALSE((PromoFormValues{"CODE", "", "10", from, from}.valid()));
}

}  // namespace
}  // namespace app
