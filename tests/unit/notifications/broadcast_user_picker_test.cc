// The user picker: one page of the source per settled search, ticks kept
// across searches, select-all on the visible users, "everyone", and what a
// purge makes of the answer.
#include <gtest/gtest.h>

#include <map>

#include "app/controller/notifications/broadcast_user_picker_model.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

using app::BroadcastPickedUser;
using app::BroadcastUserPickerModel;
using app::BroadcastUserPickerPage;

// Runs the picker model over an in-memory user source and a fake clock. Each load reaches the
// source through its loader, which logs the request and builds the answer from the fields as they
// stand, so a test can change them between loads. Direct loads finish inside run_task; a typed
// search needs the clock moved past its delay and then the main loop run until loading() clears.
// The loader keeps the source's address, so the source has to outlive the model.
struct Call {
  std::int32_t page;
  std::int32_t limit;
  std::optional<std::string> search;
};

// A source of `count` users u1..uN; a search keeps the ids containing it.
struct ScriptedSource {
  int count = 0;
  std::vector<Call> calls;
  bool fail = false;

  app::BroadcastUserPageLoader loader() {
    return [this](std::int32_t page, std::int32_t limit, std::optional<std::string> search) {
      return answer(this, page, limit, std::move(search));
    };
  }
  // The coroutine is a static function with by-value parameters, so its frame owns what it needs.
  // Had the lambda itself been the coroutine, its captures would live in the closure, which may be
  // gone when the body runs.
  static app::Task<BroadcastUserPickerPage> answer(ScriptedSource* self, std::int32_t page,
                                                   std::int32_t limit, std::optional<std::string> search) {
    // Logged before the failure check, so a failed request is counted too.
    self->calls.push_back({page, limit, search});
    if (self->fail) throw std::runtime_error("offline");
    BroadcastUserPickerPage result;
    for (int i = 1; i <= self->count; ++i) {
      const std::string id = "u" + std::to_string(i);
      if (search && id.find(*search) == std::string::npos) continue;
      // The total counts each match while the rows stop at the limit: 120 users with a limit of 50
      // give total 120 and 50 rows. The page number is only logged and never shifts the rows.
      ++result.total;
      if (static_cast<int>(result.users.size()) < limit)
        result.users.push_back({id, id + "@example.org", ""});
    }
    // Rounds up: 120 users at 50 a page give 169 / 50 = 3 pages, and no users give 0.
    result.total_pages = (result.total + limit - 1) / limit;
    co_return result;
  }
};

std::vector<std::string> ids(const std::vector<BroadcastPickedUser>& users) {
  std::vector<std::string> out;
  for (const auto& u : users) out.push_back(u.id);
  return out;
}

TEST(BroadcastUserPicker, SearchesOnePageAndKeepsTicksAcrossSearches) {
  ScriptedSource source{.count = 120};
  test::FakeClock clock;
  // An initial pick outside the first page stays picked.
  BroadcastUserPickerModel model({{"u99", "u99@example.org", "Ann"}, {"u99", "u99@example.org", "Anna"}},
                                 source.loader(), false, false, clock);
  // The same id twice is one pick, and the later entry's name wins.
  EXPECT_EQ(model.selected().size(), 1u);
  EXPECT_EQ(model.selected()[0].name, "Anna");
  test::run_task(model.load());
  ASSERT_EQ(source.calls.size(), 1u);
  EXPECT_EQ(source.calls[0].page, 1);
  EXPECT_EQ(source.calls[0].limit, 50);
  EXPECT_EQ(source.calls[0].search, std::nullopt);
  EXPECT_EQ(model.users().size(), 50u);

  model.toggle(model.users()[1], true);  // u2

  // Quick typing settles into one load of the trimmed text.
  model.set_search("1");
  model.set_search(" 11 ");
  // The delay is 320 ms from the last keystroke: nothing is asked at 319, and the next millisecond
  // starts the load.
  clock.advance(std::chrono::milliseconds(319));
  EXPECT_EQ(source.calls.size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(test::run_until([&] { return !model.loading(); }));
  ASSERT_EQ(source.calls.size(), 2u);
  EXPECT_EQ(source.calls[1].search, "11");
  EXPECT_EQ(ids(model.users()), (std::vector<std::string>{"u11", "u110", "u111", "u112", "u113", "u114",
                                                          "u115", "u116", "u117", "u118", "u119"}));
  EXPECT_EQ(model.empty_key(), "no_data");

  // Select-all ticks the rest of the visible list, again unticks only them.
  model.toggle(model.users()[0], true);
  model.toggle_all_visible();
  EXPECT_TRUE(model.all_visible_selected());
  // Eleven visible users plus u99 and u2; u11, ticked by hand just before, is not counted twice.
  EXPECT_EQ(model.selected().size(), 13u);
  model.toggle_all_visible();
  EXPECT_EQ(ids(model.selected()), (std::vector<std::string>{"u99", "u2"}));
  model.toggle(model.users()[2], true);  // u111

  // The clock is not advanced here, so clearing the search has to load without the typing delay.
  model.clear_search();
  ASSERT_TRUE(test::run_until([&] { return !model.loading(); }));
  EXPECT_EQ(source.calls.back().search, std::nullopt);
  EXPECT_TRUE(model.is_selected("u2"));
  auto answer = model.confirm();
  ASSERT_TRUE(answer);
  // The answer follows the order of ticking, not the order of the list.
  EXPECT_EQ(ids(*answer), (std::vector<std::string>{"u99", "u2", "u111"}));
  EXPECT_EQ(model.confirm(), std::nullopt);  // the answer is given once
}

TEST(BroadcastUserPicker, EveryoneOnlyWhenTheWholeSourceIsTicked) {
  struct Case {
    int count;
    std::string search;
    std::size_t answered;
  };
  // One page all ticked: everyone (empty answer); with a search text, the
  // ticks; 50 of 120 ticked: not everyone.
  for (const Case& c : {Case{3, "", 0}, Case{3, "u", 3}, Case{120, "", 50}}) {
    ScriptedSource source{.count = c.count};
    test::FakeClock clock;
    BroadcastUserPickerModel model({}, source.loader(), true, true, clock);
    test::run_task(model.load());
    // Ticks are made on the unfiltered page, before any search. The text "u" then matches all
    // three ids, so the same rows stay ticked and only the text turns "everyone" into three named
    // users.
    model.toggle_all_visible();
    if (!c.search.empty()) {
      model.set_search(c.search);
      clock.advance(std::chrono::milliseconds(320));
      ASSERT_TRUE(test::run_until([&] { return !model.loading(); }));
    }
    auto answer = model.confirm();
    // An empty list and no answer are different results: the first means everyone, so presence is
    // checked before size.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), c.answered) << c.count << " '" << c.search << "'";
  }
}

TEST(BroadcastUserPicker, FailedLoadKeepsListAndEmptySourceSaysNoRecipients) {
  ScriptedSource source{.count = 0};
  test::FakeClock clock;
  BroadcastUserPickerModel model({}, source.loader(), true, false, clock);
  std::exception_ptr shown;
  model.on_error = [&](std::exception_ptr e) { shown = e; };
  test::run_task(model.load());
  EXPECT_EQ(model.empty_key(), "admin_broadcast_no_recipients");
  model.toggle_all_visible();  // nothing on screen: nothing happens
  EXPECT_TRUE(model.selected().empty());

  source.count = 2;
  test::run_task(model.load());
  source.fail = true;
  // The model hands the failure to on_error instead of letting it leave the task, otherwise
  // run_task would end the test here.
  test::run_task(model.load());
  EXPECT_TRUE(shown);
  EXPECT_FALSE(model.loading());
  EXPECT_EQ(model.users().size(), 2u);
}

TEST(BroadcastUserPicker, PurgeTakesIdsAndRefusesAnEmptyChoice) {
  // No answer gives neither ids nor an error, while an answer with nobody in it is a mistake to
  // report.
  EXPECT_EQ(app::purge_user_choice(std::nullopt).ids, std::nullopt);
  EXPECT_EQ(app::purge_user_choice(std::nullopt).error_key, std::nullopt);
  const auto empty = app::purge_user_choice(std::vector<BroadcastPickedUser>{});
  EXPECT_EQ(empty.ids, std::nullopt);
  EXPECT_EQ(empty.error_key, "admin_broadcast_users_required");
  const auto two =
      app::purge_user_choice(std::vector<BroadcastPickedUser>{{"u3", "c@x", ""}, {"u1", "a@x", ""}});
  EXPECT_EQ(two.ids, (std::vector<std::string>{"u3", "u1"}));
  EXPECT_EQ(two.error_key, std::nullopt);
  // The name is trimmed before it is joined with the address.
  EXPECT_EQ((BroadcastPickedUser{"u1", "a@x", " Ann "}).label(), "Ann (a@x)");
}

}  // namespace
