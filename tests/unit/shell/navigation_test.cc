/*
 * Exercises the shell's routing from the guards to the life of controllers. Guards decide which
 * page a requested route opens, the navigator builds that page and keeps the history, and the
 * registry owns the controllers, which go when the last route using them goes. A controller that
 * leaves with a change still running passes to a keeper until the change ends. Guards and
 * controllers write to string logs, so the tests compare whole sequences and catch a wrong order
 * as well as a wrong result. Answers arrive only when a test advances the fake clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/core/async/sleep.h"
#include "app/core/async/work.h"
#include "app/core/async/work_keeper.h"
#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route_guards.h"
#include "app/utils/acl/acl_role_bits.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace std::chrono_literals;
using app::Acl;
using app::Navigator;
using app::RoutePage;

// The state that the guards look at, by default signed out with no role value. The table's guards
// keep a reference to it, so it must outlive the navigator that holds them.
struct Session {
  bool signed_in = false;
  std::optional<Acl> acl;
  bool workspace = false;
  app::SystemInfoService roles;
};

// The guards of a part of the route table, reading `session` when asked.
std::vector<RoutePage> table(Session& s, std::vector<std::string>* built = nullptr) {
  // These read the session when a guard runs, not when the table is built, so signing in or
  // changing the role takes effect without a new table.
  auto signed_in = [&s] { return s.signed_in; };
  auto acl = [&s] { return s.acl; };
  auto auth = std::make_shared<app::AuthGuard>(signed_in);
  // The role bits are given as functions for the same reason: the number behind "root" may change
  // after the table is built. This guard fills the first list and the next one the second, each
  // leaving the other list empty.
  auto root_only = std::make_shared<app::AclGuard>(
      signed_in, acl, [&s] { return std::vector<int>{app::AclRoleBits(s.roles).root()}; },
      [] { return std::vector<int>{}; });
  auto privileged = std::make_shared<app::AclGuard>(
      signed_in, acl, [] { return std::vector<int>{}; },
      [&s] { return app::AclRoleBits(s.roles).privileged(); });
  auto workspace = std::make_shared<app::WorkspaceSessionGuard>(signed_in, [&s] { return s.workspace; });
  auto page = [built](std::string name, std::vector<std::shared_ptr<const app::RouteGuard>> guards) {
    // The builder runs long after this helper has returned, so it holds its own copy of the name;
    // a reference to the parameter would dangle.
    return RoutePage{name,
                     [built, name] {
                       if (built) built->push_back(name);
                       return std::make_unique<app::RouteContent>();
                     },
                     std::move(guards)};
  };
  // Guards run from left to right, so auth comes before the role guards. The workspace pages carry
  // a single guard, which has to deal with a signed-out user as well: it sends them to
  // /auth/login, and a signed-in user without a workspace to the workspace list.
  return {page("/auth/login", {}),
          page("/", {auth}),
          page("/error/404", {}),
          page("/app/workspace/list", {auth}),
          page("/app/admin/tariffs", {auth, privileged}),
          page("/app/admin/promo", {auth, root_only}),
          page("/app/ws/journal", {workspace}),
          page("/app/ws/admin/billing", {workspace})};
}

TEST(RouteGuards, Table) {
  struct Row {
    const char* who;
    bool signed_in;
    std::optional<std::int64_t> acl;
    bool workspace;
    const char* requested;
    const char* opened;
  };
  // The acl numbers are bit masks: 2 is bit 1 (root), 4 is bit 2 (admin) and 8 is bit 3 (user). So
  // 4 opens the tariffs page but is turned away from the promo page, which wants root. A missing
  // role value still opens "/", since that page asks only for a signed-in user.
  const Row rows[] = {
      {"signed out", false, std::nullopt, false, "/app/ws/journal", "/auth/login"},
      {"signed out", false, std::nullopt, false, "/", "/auth/login"},
      {"signed out", false, std::nullopt, false, "/error/404", "/error/404"},
      {"signed out", false, std::nullopt, false, "/auth/login", "/auth/login"},
      {"no workspace", true, 8, false, "/app/ws/journal", "/app/workspace/list"},
      {"in a workspace", true, 8, true, "/app/ws/admin/billing", "/app/ws/admin/billing"},
      {"admin", true, 4, false, "/app/admin/tariffs", "/app/admin/tariffs"},
      {"admin", true, 4, false, "/app/admin/promo", "/error/404"},
      {"root", true, 2, false, "/app/admin/promo", "/app/admin/promo"},
      {"user", true, 8, false, "/app/admin/tariffs", "/error/404"},
      {"no role value", true, std::nullopt, false, "/app/admin/tariffs", "/error/404"},
      {"no role value", true, std::nullopt, false, "/", "/"},
      {"anyone", true, 8, false, "/no/such/route", "/error/404"},
  };
  for (const auto& row : rows) {
    Session session;
    session.signed_in = row.signed_in;
    // Left empty when the row has none, because "no role value" is a different case from a value
    // with no bits set.
    if (row.acl) session.acl = Acl::from_int64(*row.acl);
    session.workspace = row.workspace;
    app::ControllerRegistry registry;
    Navigator navigator(registry);
    navigator.set_pages(table(session));
    // Needed for the /no/such/route row: without an unknown route the navigator has no page to
    // offer for a name outside the table.
    navigator.set_unknown_route(app::kNotFoundRoute);
    EXPECT_EQ(navigator.resolve(row.requested), row.opened) << row.who << " " << row.requested;
  }
}

TEST(RouteGuards, RoleBitsAreReadAtNavigationTime) {
  Session session;
  session.signed_in = true;
  // Bit 5 alone, the value 32, which means nothing to the default role numbers, so the first
  // attempt is refused.
  session.acl = Acl::from_bits({5});
  app::ControllerRegistry registry;
  Navigator navigator(registry);
  navigator.set_pages(table(session));
  EXPECT_EQ(navigator.resolve("/app/admin/promo"), "/error/404") << "root is bit 1 by default";
  // Moves root from bit 1 to bit 5. The user's value and the table stay as they were, so the
  // changed answer can only come from reading the roles again.
  session.roles.set_acl_list({{"root", 5}});
  EXPECT_EQ(navigator.resolve("/app/admin/promo"), "/app/admin/promo") << "the table was built before";
}

// Gives a fixed answer and notes who was asked about which route. nullopt lets the navigation
// pass; a route sends it there.
class RecordingGuard : public app::RouteGuard {
 public:
  RecordingGuard(std::string name, std::optional<std::string> answer, std::vector<std::string>& calls)
      : name_(std::move(name)), answer_(std::move(answer)), calls_(calls) {}
  std::optional<std::string> redirect(const std::string& route) const override {
    // Allowed in a const method because calls_ is a reference: the guard itself does not change,
    // only the test's vector, which has to outlive it.
    calls_.push_back(name_ + "@" + route);
    return answer_;
  }

 private:
  std::string name_;
  std::optional<std::string> answer_;
  std::vector<std::string>& calls_;
};

TEST(Navigator, GuardsRunInOrderAndTheFirstRedirectWins) {
  std::vector<std::string> calls;
  auto guard = [&](std::string name, std::optional<std::string> answer) {
    return std::make_shared<RecordingGuard>(std::move(name), std::move(answer), calls);
  };
  auto empty = [] { return std::make_unique<app::RouteContent>(); };
  app::ControllerRegistry registry;
  Navigator navigator(registry);
  // Going to /start asks "pass", then "to-a", which redirects, so "to-b" is never asked. The
  // guards of /a then run in turn, and "a-self" answering with the route it stands on counts as
  // staying, not as another redirect.
  navigator.set_pages({
      {"/start", empty, {guard("pass", std::nullopt), guard("to-a", "/a"), guard("to-b", "/b")}},
      {"/a", empty, {guard("a-pass", std::nullopt), guard("a-self", "/a")}},
      {"/b", empty, {}},
      {"/loop1", empty, {guard("l1", "/loop2")}},
      {"/loop2", empty, {guard("l2", "/loop1")}},
  });
  EXPECT_TRUE(navigator.to("/start"));
  EXPECT_EQ(navigator.current_route(), "/a");
  EXPECT_EQ(calls, (std::vector<std::string>{"pass@/start", "to-a@/start", "a-pass@/a", "a-self@/a"}));

  EXPECT_FALSE(navigator.to("/loop1")) << "guards sending each other round refuse the navigation";
  // Holds /a alone: the requested /start was never entered, and the refused loop left the history
  // as it was.
  EXPECT_EQ(navigator.history(), std::vector<std::string>{"/a"});
  EXPECT_FALSE(navigator.to("/nowhere")) << "no page and no not-found route";
}

// Logs its whole life, with the deletion noted in the destructor, so a test can tell a controller
// that was closed from one that is really gone. The log must be declared before the registry,
// because deletions may still write to it while the registry is torn down.
class CountingController : public app::Controller {
 public:
  explicit CountingController(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~CountingController() override { log_.push_back("delete " + name_); }
  void on_init() override { log_.push_back("init " + name_); }
  void on_close() override { log_.push_back("close " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// Adds nothing but a type of its own. The registry looks controllers up by exact type and tag, so
// this one is never found as a CountingController.
class OtherController : public CountingController {
  using CountingController::CountingController;
};

TEST(Navigator, HistoryAndControllerDeletionOnRouteRemoval) {
  std::vector<std::string> log;
  std::vector<std::optional<std::string>> changes;
  app::ControllerRegistry registry;
  Navigator navigator(registry);
  auto screen_with = [&](std::string tag) {
    // The tag is copied because it is a parameter of the outer lambda and gone when the page is
    // built; the log and the registry are the test's locals and may be referenced.
    return [&, tag] {
      // Registered while the page is being built, which makes it belong to the route being opened.
      registry.put(std::make_unique<CountingController>(log, tag), tag);
      return std::make_unique<app::RouteContent>();
    };
  };
  navigator.set_pages({{"/home", screen_with("home"), {}},
                       {"/list", screen_with("list"), {}},
                       {"/card", screen_with("card"), {}},
                       {"/error/404", [] { return std::make_unique<app::RouteContent>(); }, {}}});
  navigator.set_unknown_route("/error/404");
  navigator.set_on_route_changed([&](const std::optional<std::string>& r) { changes.push_back(r); });

  ASSERT_TRUE(navigator.to("/home"));
  ASSERT_TRUE(navigator.to("/list"));
  // Put while "/list" is current: belongs to it. A permanent one belongs to nobody.
  registry.put(std::make_unique<OtherController>(log, "lazy"));
  registry.put(std::make_unique<OtherController>(log, "top_bar"), "permanent", true);
  ASSERT_TRUE(navigator.to("/card"));
  EXPECT_EQ(navigator.history(), (std::vector<std::string>{"/home", "/list", "/card"}));
  // Three from the screens, plus the lazy one and the permanent one.
  EXPECT_EQ(registry.size(), 5u);

  // Cleared before each step, so the next comparison holds only what that step caused.
  log.clear();
  ASSERT_TRUE(navigator.back());
  EXPECT_EQ(log, (std::vector<std::string>{"close card", "delete card"}));
  EXPECT_TRUE(registry.is_registered<CountingController>("list")) << "still in the history";

  log.clear();
  // Replaces /list, the current route, with the not-found page, as /missing is not in the table.
  // The controllers of /list go with it, the lazily added one first because it was registered
  // later.
  ASSERT_TRUE(navigator.off("/missing"));
  EXPECT_EQ(navigator.history(), (std::vector<std::string>{"/home", "/error/404"}));
  EXPECT_EQ(log, (std::vector<std::string>{"close lazy", "delete lazy", "close list", "delete list"}))
      << "newest first";

  log.clear();
  ASSERT_TRUE(navigator.off_all("/list"));
  EXPECT_EQ(navigator.history(), std::vector<std::string>{"/list"});
  // The new page is built before the old routes are removed, hence init ahead of close. Nothing is
  // logged for /error/404, which registered no controller.
  EXPECT_EQ(log, (std::vector<std::string>{"init list", "close home", "delete home"}));
  EXPECT_TRUE(registry.is_registered<OtherController>("permanent"));
  EXPECT_FALSE(navigator.back()) << "the last route stays";

  // One entry for each navigation that happened, naming the route that was opened, so /error/404
  // stands where /missing was asked for. The refused back() adds none.
  EXPECT_EQ(changes, (std::vector<std::optional<std::string>>{"/home", "/list", "/card", "/list",
                                                              "/error/404", "/list"}));
}

// Two routes showing one screen share its controller: it goes with the last
// of them, whichever order they leave in.
TEST(Navigator, AControllerSharedByRoutesGoesWithTheLastOfThem) {
  std::vector<std::string> log;
  app::ControllerRegistry registry;
  Navigator navigator(registry);
  auto shared = [&] {
    // No tag is used, so both routes arrive at the same registry entry; whichever opens first
    // creates it and the other finds it.
    registry.find_or_put<CountingController>(
        [&] { return std::make_unique<CountingController>(log, "list"); });
    return std::make_unique<app::RouteContent>();
  };
  navigator.set_pages({{"/a", shared, {}},
                       {"/b", shared, {}},
                       {"/other", [] { return std::make_unique<app::RouteContent>(); }, {}}});
  ASSERT_TRUE(navigator.to("/a"));
  // The hard case: /a leaves in the same step in which /b arrives. The controller survives because
  // /b has already claimed it by the time /a lets go. The steps that follow repeat this with a
  // push, a return and both kinds of replacement.
  ASSERT_TRUE(navigator.off_all("/b"));
  ASSERT_TRUE(navigator.to("/a"));
  ASSERT_TRUE(navigator.back());
  ASSERT_TRUE(navigator.off("/a"));
  ASSERT_TRUE(navigator.off_all("/a"));
  EXPECT_EQ(log, std::vector<std::string>{"init list"}) << "never removed under a screen showing it";
  ASSERT_TRUE(navigator.off_all("/other"));
  EXPECT_EQ(log, (std::vector<std::string>{"init list", "close list", "delete list"}));
}

// A screen of a route whose leaving asks the registry to remove its
// controller, as screens that want a fresh one on the next visit do.
class DroppingScreen : public app::RouteContent {
 public:
  DroppingScreen(app::ControllerRegistry& registry, std::vector<std::string>& log)
      : registry_(registry), controller_(registry.find_or_put<CountingController>([&log] {
          return std::make_unique<CountingController>(log, "list");
        })) {}
  // Only a request: the registry refuses while a route owns the controller. Without that refusal,
  // the old screen's destructor would delete the controller that the replacing screen has just
  // taken over.
  ~DroppingScreen() override { registry_.remove<CountingController>(); }
  CountingController& controller() const { return controller_; }

 private:
  app::ControllerRegistry& registry_;
  // A plain reference into the registry, valid only as long as the controller stays registered.
  CountingController& controller_;
};

// The left menu's entry of the screen shown: the route replaced by itself
// keeps the controller its new screen took over; only the routes remove it.
TEST(Navigator, ARouteReplacedByItselfKeepsItsControllerAlive) {
  std::vector<std::string> log;
  app::ControllerRegistry registry;
  Navigator navigator(registry);
  navigator.set_pages({{"/list", [&] { return std::make_unique<DroppingScreen>(registry, log); }, {}},
                       {"/other", [] { return std::make_unique<app::RouteContent>(); }, {}}});
  ASSERT_TRUE(navigator.to("/list"));
  // Twice, because the second replacement starts from a screen that found its controller instead
  // of making it, and ownership has to hold in that case too.
  for (int click = 0; click < 2; ++click) ASSERT_TRUE(navigator.off_all("/list"));
  auto* screen = dynamic_cast<DroppingScreen*>(navigator.current_content());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"init list"}) << "the shown screen's controller was removed";
  // The registry's controller and the one the screen holds must be the same object; a replacement
  // under the same key would leave the screen with a dead reference.
  EXPECT_EQ(registry.find<CountingController>(), &screen->controller());
  EXPECT_FALSE(registry.remove<CountingController>()) << "a route owns it";
  ASSERT_TRUE(navigator.off_all("/other"));
  EXPECT_EQ(log, (std::vector<std::string>{"init list", "close list", "delete list"}));
  EXPECT_FALSE(registry.is_registered<CountingController>());
}

// A route's controller with work of its own: a save (a change) and a read,
// each answered 10 ms later; it notes its reloads after another's change.
class SavingController : public CountingController {
 public:
  // The base class is built first and gets a copy of the name, since its own is private; only then
  // is the parameter moved into this class's member.
  SavingController(std::vector<std::string>& log, std::string name, test::FakeClock& clock)
      : CountingController(log, name), events_(log), name_(std::move(name)), clock_(clock) {}
  app::Work<void> save() {
    // This line is what makes the work a change that is worth keeping the controller for. read()
    // has no such line, so it is dropped with its route.
    co_await app::changes("change_test_save");
    co_await app::sleep_for(clock_, 10ms);
    // Reached only if the coroutine is resumed after the wait, so this entry proves that the save
    // ran to its end, and its absence that the save was cut short.
    events_.push_back("saved " + name_);
  }
  app::Work<void> read() {
    co_await app::sleep_for(clock_, 10ms);
    events_.push_back("read " + name_);
  }
  void reload_after_change() override { events_.push_back("reload " + name_); }
  app::UiScope& work_scope() noexcept { return scope_; }

 private:
  std::vector<std::string>& events_;
  std::string name_;
  test::FakeClock& clock_;
  app::UiScope scope_;  // last: dies first
};

// A navigator whose leaving controllers with a change running go to a
// keeper on a fake clock. "/saving" and "/reading" show the controller of
// their tag (made, or the one registered); the others show nothing.
struct KeepingShell {
  // The clock and the log come first because members are destroyed in reverse: the navigator, the
  // registry and the keeper go before them, and controllers dying on the way may still write to
  // the log.
  test::FakeClock clock;
  std::vector<std::string> log;
  app::WorkKeeper keeper{clock};
  app::ControllerRegistry registry;
  Navigator navigator{registry};
  // The controller of the screen built last. It points to an object that the registry or the
  // keeper owns, so it must not be used once that controller has been deleted.
  SavingController* shown = nullptr;

  KeepingShell() {
    // Has to be set before a route is left; from then on the registry hands over leaving
    // controllers whose change is still running.
    registry.keep_changes_in(&keeper);
    auto plain = [] { return std::make_unique<app::RouteContent>(); };
    navigator.set_pages({{"/home", plain, {}},
                         {"/other", plain, {}},
                         {"/dialog", plain, {}},
                         {"/saving", screen_with("saving"), {}},
                         {"/reading", screen_with("reading"), {}}});
  }
  std::function<std::unique_ptr<app::RouteContent>()> screen_with(std::string tag) {
    return [this, tag] {
      // put() returns the controller already registered under the tag if there is one, so "shown"
      // is the live one in both cases.
      shown = &registry.put(std::make_unique<SavingController>(log, tag, clock), tag);
      return std::make_unique<app::RouteContent>();
    };
  }
  // The answers due now, and the turn after them.
  void answer() {
    clock.advance(10ms);
    // Moves no time; it gives a turn to whatever the answers themselves have queued.
    clock.advance(0ms);
  }
};

// A route left while its controller saves: the controller is out of the
// registry at once (a screen opened again builds a fresh one) and kept
// until the save ends, then closed and deleted; one that only reads goes
// with its route.
TEST(ControllerRegistry, ARouteLeftWhileItsControllerSavesKeepsItUntilTheSaveEnds) {
  KeepingShell shell;
  // The names bind to the members in the order they are declared, so adding or moving a member of
  // KeepingShell means changing this line as well.
  auto& [clock, log, keeper, registry, navigator, shown] = shell;
  ASSERT_TRUE(navigator.to("/home"));

  ASSERT_TRUE(navigator.to("/saving"));
  SavingController* saving = shown;
  { auto dropped = saving->save(); }  // the page that waited for it is gone with its route
  // The Work that save() returned has already been destroyed at this point, and that alone must
  // not stop the save.
  log.clear();
  ASSERT_TRUE(navigator.back());
  EXPECT_EQ(log, std::vector<std::string>{}) << "deleted with its save running";
  EXPECT_FALSE(registry.is_registered<SavingController>("saving")) << "a screen opened again would reuse it";
  EXPECT_EQ(keeper.kept(), 1u);
  shell.answer();
  // The order matters: the save finishes first, and only then is its controller closed and
  // deleted.
  EXPECT_EQ(log, (std::vector<std::string>{"saved saving", "close saving", "delete saving"}))
      << "the save was cut short, or the controller kept after it";
  EXPECT_EQ(keeper.kept(), 0u);

  ASSERT_TRUE(navigator.to("/reading"));
  { auto reading = shown->read(); }
  log.clear();
  ASSERT_TRUE(navigator.back());
  // No "read reading" entry: the read ends with its controller and is never answered.
  EXPECT_EQ(log, (std::vector<std::string>{"close reading", "delete reading"})) << "kept for a read";
  EXPECT_EQ(keeper.kept(), 0u);
}

// At the application's end the keeper takes nothing more: a route left then
// while its controller saves closes and deletes that controller once, with
// its save, and leaves the registry sound.
TEST(ControllerRegistry, ARouteLeftAfterTheKeepersEndTakesItsSavingControllerAlong) {
  KeepingShell shell;
  auto& [clock, log, keeper, registry, navigator, shown] = shell;
  ASSERT_TRUE(navigator.to("/home"));
  ASSERT_TRUE(navigator.to("/saving"));
  { auto dropped = shown->save(); }
  // Ended while the save is running and before the route is left, so the registry offers the
  // controller to a keeper that no longer accepts it.
  keeper.end();
  log.clear();
  ASSERT_TRUE(navigator.back());
  EXPECT_EQ(log, (std::vector<std::string>{"close saving", "delete saving"}));
  EXPECT_EQ(keeper.kept(), 0u);
  EXPECT_EQ(registry.size(), 0u);
  // The wait would be over by now; a save that was still alive would add "saved saving" here,
  // after its controller was deleted.
  shell.answer();
  EXPECT_EQ(log, (std::vector<std::string>{"close saving", "delete saving"})) << "the save outlived its owner";
}

// The user saves, leaves the route before the answer and, in some cases,
// comes back to it: its new screen read its data while the save still ran.
// When the kept controller's change ends, the controller registered under
// its key by then (shown, or under a pushed route) reloads, after the kept
// one has gone; a screen of another key, or none, reloads nothing.
TEST(ShellNavigation, TheLiveControllerOfAKeptOnesKeyReloadsWhenItsChangeEnds) {
  struct Case {
    const char* name;
    // Each route is pushed in turn after leaving. In the second case /dialog covers the new
    // /saving screen, whose controller is still registered and so must reload although it is not
    // shown.
    std::vector<std::string> after_leaving;  // the routes gone to, in order
    std::vector<std::string> expected;
  };
  // What the kept controller logs by itself in every case. The reload is added after it, because
  // the new controller may read again only once the old one has gone.
  const std::vector<std::string> went = {"saved saving", "close saving", "delete saving"};
  std::vector<std::string> reloaded = went;
  reloaded.push_back("reload saving");
  const Case cases[] = {
      {"back on the route", {"/saving"}, reloaded},
      {"back, then a route pushed over it", {"/saving", "/dialog"}, reloaded},
      {"elsewhere", {"/other"}, went},
      {"on a screen of another key", {"/reading"}, went},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeepingShell shell;
    ASSERT_TRUE(shell.navigator.to("/home"));
    ASSERT_TRUE(shell.navigator.to("/saving"));
    { auto dropped = shell.shown->save(); }
    // Leaves /saving with its save unanswered, and the next check makes sure the keeper really
    // holds the controller before the case goes on.
    ASSERT_TRUE(shell.navigator.off_all("/home"));
    ASSERT_EQ(shell.keeper.kept(), 1u);
    for (const std::string& route : c.after_leaving) ASSERT_TRUE(shell.navigator.to(route));
    // Drops the "init" entries of the screens opened since. Both controllers of /saving log under
    // the same name, but the old one is deleted before the reload, so "reload saving" can only be
    // from the new one.
    shell.log.clear();
    shell.answer();
    EXPECT_EQ(shell.log, c.expected);
    EXPECT_EQ(shell.keeper.kept(), 0u);
  }
}

TEST(ControllerRegistry, FindPutRemove) {
  std::vector<std::string> log;
  app::ControllerRegistry registry;
  auto& first = registry.put(std::make_unique<CountingController>(log, "a"));
  // The type and tag are taken, so the newcomer is deleted without ever being initialised and the
  // first controller is returned. A caller must use the returned reference, not a pointer to what
  // it passed in.
  auto& again = registry.put(std::make_unique<CountingController>(log, "b"));
  EXPECT_EQ(&first, &again) << "the registered one is kept";
  EXPECT_EQ(registry.find<OtherController>(), nullptr) << "found by exact type";
  auto& tagged = registry.find_or_put<CountingController>(
      [&] { return std::make_unique<CountingController>(log, "c"); }, "tag");
  EXPECT_NE(&tagged, &first);
  EXPECT_TRUE(registry.remove<CountingController>("tag"));
  // Removing what is already gone is no error; the result is simply false.
  EXPECT_FALSE(registry.remove<CountingController>("tag"));
  // "b" has a delete without an init or close, and "a" has no close because it is still registered
  // at this point.
  EXPECT_EQ(log, (std::vector<std::string>{"init a", "delete b", "init c", "close c", "delete c"}));
}

class ThemedController : public app::MyController {
 public:
  using MyController::MyController;
  // Only counts and does not call the base version, so the update signals the test sees do not
  // depend on this method.
  void on_theme_changed() override { ++theme_changes; }
  int theme_changes = 0;
};

TEST(MyController, RebuildsOnThemeOrLanguageChangeOnlyWhileInitialised) {
  app::AppearanceNotifier appearance;
  app::ControllerRegistry registry;
  // Registering is what initialises the controller, and from then on it hears the appearance
  // notices.
  auto& controller = registry.put(std::make_unique<ThemedController>(appearance));
  std::vector<std::vector<std::string>> updates;
  controller.signal_update().connect([&](const std::vector<std::string>& ids) { updates.push_back(ids); });

  const app::AppearanceState light{};
  app::AppearanceState condensed = light;
  condensed.left_bar_condensed = true;
  app::AppearanceState dark = light;
  dark.theme = app::ThemeMode::dark;
  app::AppearanceState russian = light;
  russian.language_name = "Russian";

  appearance.notify(light, condensed);
  EXPECT_EQ(controller.theme_changes, 0) << "same mode and language: nothing";
  appearance.notify(light, dark);
  appearance.notify(light, russian);
  // The hook runs for the language change as well as for the theme change; the condensed left bar,
  // announced first, did not trigger it.
  EXPECT_EQ(controller.theme_changes, 2);
  // Each rebuild sends an empty id list, which by the rule checked below targets every part of the
  // screen.
  EXPECT_EQ(updates, (std::vector<std::vector<std::string>>{{}, {}}));

  controller.update({"ws_journal_list_table"});
  // An update with ids reaches just the parts it names, so the table is redrawn and the toolbar is
  // left alone.
  EXPECT_TRUE(app::Controller::targets(updates.back(), "ws_journal_list_table"));
  EXPECT_FALSE(app::Controller::targets(updates.back(), "ws_journal_list_toolbar"));
  EXPECT_TRUE(app::Controller::targets({}, "anything"));

  // Deletes the controller, so the reference to it must not be used after this; the notice that
  // follows would reach freed memory if the connection had survived.
  registry.remove<ThemedController>();
  appearance.notify(light, dark);  // the deleted controller is no longer listening
}

}  // namespace
