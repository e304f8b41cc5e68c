// The administrators' broadcast templates without a display: the template
// form's checks and the input it builds, and the list controller over a
// scripted repository (paging, search, delete, create, update).
#include <gtest/gtest.h>

#include <functional>

#include "app/controller/apps/admin/broadcast_template_list_controller.h"
#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/clock.h"
#include "app/core/async/sleep.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/unused_notifications_repository.h"

namespace {

using app::BroadcastTemplate;
using app::BroadcastTemplateForm;
using app::BroadcastTemplateInput;
using app::BroadcastTemplateListController;

// The title is built from t.name because the name parameter has already been moved from. Texts are
// in English alone, which is the language the form insists on.
BroadcastTemplate a_template(std::string id, std::string name, std::string target = "all") {
  BroadcastTemplate t;
  t.id = std::move(id);
  t.name = std::move(name);
  t.title = {{"en", "Title of " + t.name}};
  t.body = {{"en", "Body"}};
  t.target = std::move(target);
  return t;
}

TEST(BroadcastTemplateForm, ChecksInOrder) {
  const app::LocaleMap en{{"en", "Hi"}};
  const app::LocaleMap ru{{"ru", "Привет"}};
  struct Case {
    const char* name;
    std::string name_text;
    app::LocaleMap title, body;
    std::string version;
    std::string target;
    bool root;
    std::optional<std::string> problem;
  };
  // Each failing row breaks one rule and is fine otherwise, so the message can be tied to that
  // rule. An empty problem means the form may be saved. A version needs three numeric parts, or
  // may be left blank.
  const std::vector<Case> cases{
      {"blank name", "   ", en, en, "", "", false, "admin_broadcast_name_required"},
      {"russian title only", "N", ru, en, "", "", false, "admin_broadcast_en_required"},
      {"russian body only", "N", en, ru, "", "", false, "admin_broadcast_en_required"},
      {"two-part version", "N", en, en, "1.6", "", false, "admin_broadcast_version_invalid"},
      {"leading letter", "N", en, en, "v1.6.0", "", false, "admin_broadcast_version_invalid"},
      {"no audience, blank version", "N", en, en, " ", "", false, {}},
      {"long version", "N", en, en, "10.0.12", "users", false, {}},
      // A non-root administrator editing a root template cannot save the
      // root audience back unseen.
      {"roots without root", "N", en, en, "", "roots", false, "admin_broadcast_target_roots_forbidden"},
      {"roots for root", "N", en, en, "", "roots", true, {}},
  };
  for (const auto& c : cases) {
    BroadcastTemplateForm form;
    // The audience is read from the form itself, while the texts, the version and the root flag
    // are passed to check.
    form.target = c.target;
    EXPECT_EQ(form.check(c.name_text, c.title, c.body, c.version, c.root), c.problem) << c.name;
  }
}

TEST(BroadcastTemplateForm, OpensFromATemplateAndBuildsTheInput) {
  // The empty target stands for no audience chosen. It has to pass through the form and into the
  // input unchanged instead of turning into a default.
  BroadcastTemplate t = a_template("t1", "Maintenance", "");
  t.title["ru"] = "Работы";
  t.platforms = {"LINUX", "beos", "web"};
  t.version = "2.0.0";
  BroadcastTemplateForm form(t);
  EXPECT_EQ(form.name, "Maintenance");
  EXPECT_EQ(form.initial.title_ru, "Работы");
  EXPECT_EQ(form.initial.version, "2.0.0");
  EXPECT_EQ(form.target, "");
  EXPECT_EQ(form.platforms, (std::set<std::string>{"linux", "web"}));  // unknown keys dropped

  // Name and version come from the arguments, trimmed, so " 2.0.1 " replaces the 2.0.0 the form
  // was opened with.
  const BroadcastTemplateInput input =
      form.build_input("  Maintenance ", {{"en", "T"}}, {{"en", "B"}}, " 2.0.1 ");
  EXPECT_EQ(input.name, "Maintenance");
  EXPECT_EQ(input.body_format, "markdown");
  EXPECT_EQ(input.target, "");
  // The set in the form sorts "linux" before "web", so this order has to come from build_input and
  // not from the set.
  EXPECT_EQ(input.platforms, (std::vector<std::string>{"web", "linux"}));
  EXPECT_EQ(input.version, "2.0.1");
  form.platforms.clear();
  EXPECT_TRUE(form.build_input("N", {}, {}, "").platforms.empty());
}

// The templates as the server holds them.
class ScriptedTemplates final : public test::UnusedNotificationsRepository {
 public:
  std::vector<BroadcastTemplate> server;
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  bool fail = false;
  bool slow = false;  // a create or a delete waits a moment before it answers
  std::vector<BroadcastTemplateInput> written;

  // The call is logged before it can fail, so refused requests count in calls too.
  app::Task<app::PaginatedBroadcastTemplates> list_broadcast_templates(std::int32_t limit,
                                                                       std::int32_t page) override {
    calls.push_back("list " + std::to_string(limit) + " p" + std::to_string(page));
    if (fail) throw std::runtime_error("down");
    const auto total = static_cast<std::int64_t>(server.size());
    // Pages count from 1: with 23 templates and a limit of 20, page 2 runs from 20 to 23. The
    // clipping keeps both ends inside the vector.
    const std::size_t from = std::min(server.size(), static_cast<std::size_t>((page - 1) * limit));
    const std::size_t to = std::min(server.size(), from + static_cast<std::size_t>(limit));
    // Rounded up and at least 1: 23 templates make 42 / 20 = 2 pages, and an empty server still
    // reports one.
    co_return app::PaginatedBroadcastTemplates{{server.begin() + from, server.begin() + to},
                                               total,
                                               page,
                                               std::max<std::int64_t>(1, (total + limit - 1) / limit)};
  }
  app::Task<BroadcastTemplate> create_broadcast_template(BroadcastTemplateInput input) override {
    calls.push_back("create " + input.name);
    // The wait comes before the failure check and the insertion, so a test can act while the
    // request is out and the server is still unchanged.
    if (slow) co_await app::sleep_for(app::Clock::system(), std::chrono::milliseconds(20));
    if (fail) throw std::runtime_error("refused");
    written.push_back(input);
    // New templates go to the front with the fixed id "new", so a test can expect the created one
    // first after the reload.
    server.insert(server.begin(), a_template("new", input.name));
    co_return server.front();
  }
  app::Task<BroadcastTemplate> update_broadcast_template(std::string id,
                                                         BroadcastTemplateInput input) override {
    calls.push_back("update " + id);
    if (fail) throw std::runtime_error("refused");
    written.push_back(input);
    for (auto& t : server)
      if (t.id == id) t.name = input.name;
    // The answer is a blank template, so the new name the test finds in the list cannot have been
    // taken from it.
    co_return BroadcastTemplate{};
  }
  app::Task<app::BroadcastBatchDeletedResult> delete_broadcast_templates_batch(
      std::vector<std::string> ids) override {
    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    calls.push_back("delete " + joined);
    if (slow) co_await app::sleep_for(app::Clock::system(), std::chrono::milliseconds(20));
    if (fail) throw std::runtime_error("refused");
    // Matching templates are removed even when errors is filled, so a reported error does not mean
    // that the row is still there.
    std::erase_if(server, [&](const auto& t) { return std::count(ids.begin(), ids.end(), t.id) > 0; });
    co_return app::BroadcastBatchDeletedResult{static_cast<std::int64_t>(ids.size()), errors};
  }
};

// The controller comes last so that it is destroyed before the repository, the use cases and the
// notices its callbacks refer to.
struct Rig {
  ScriptedTemplates repo;
  app::NotificationsUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  std::vector<std::string> notices;
  std::unique_ptr<BroadcastTemplateListController> c;

  // Called after a test has filled the server, since the first page is loaded here. The callbacks
  // hold a pointer to the rig, which must therefore not be moved.
  void start() {
    app::BroadcastListEnvironment env;
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.show_error = [this](std::exception_ptr) { notices.push_back("error"); };
    env.show_error_text = [this](std::string text) { notices.push_back("error: " + text); };
    env.show_info = [this](std::string key) { notices.push_back("info: " + key); };
    c = std::make_unique<BroadcastTemplateListController>(appearance, std::move(env));
    c->on_init();
    test::pump_for(std::chrono::milliseconds(5));
  }
  template <template <typename> class Op, typename T>
  T run(Op<T> task) {
    return test::run_task(std::move(task));
  }
  // Reads the filtered rows, so an active search narrows the result; without one it lists the
  // loaded rows.
  std::vector<std::string> shown() const {
    std::vector<std::string> ids;
    for (const auto& t : c->filtered_items()) ids.push_back(t.id);
    return ids;
  }
};

TEST(BroadcastTemplateList, PagesAndSearchesNameAudiencePlatformsAndTexts) {
  Rig rig;
  // Three more than one page of 20, so one load_more completes the list and a second has nothing
  // left to ask for.
  for (int i = 0; i < 23; ++i) rig.repo.server.push_back(a_template("t" + std::to_string(i), "Plain"));
  rig.repo.server[3].name = "Maintenance";
  rig.repo.server[3].title = {{"en", "Window"}};
  rig.repo.server[5].platforms = {"ios"};
  rig.repo.server[7].target = "roots";
  rig.start();
  EXPECT_EQ(rig.repo.calls, std::vector<std::string>{"list 20 p1"});
  EXPECT_EQ(rig.c->items().size(), 20u);
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.c->items().size(), 23u);
  rig.run(rig.c->load_more());  // the last page is loaded
  EXPECT_EQ(rig.repo.calls.size(), 2u);

  // Blanks around the query and capitals are ignored. The match on t3 comes from its name, as its
  // title is now "Window".
  rig.c->set_search_query(" maintenance ");
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"t3"});
  rig.c->set_search_query("ios");
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"t5"});
  // The query is taken from the label function, so the case holds whatever wording or language the
  // label has.
  rig.c->set_search_query(app::broadcast_target_label("roots"));
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"t7"});
}

TEST(BroadcastTemplateList, DeletesEveryPickedTemplateAndReportsErrorsOnce) {
  Rig rig;
  rig.repo.server = {a_template("a", "Alpha"), a_template("b", "Beta"), a_template("c", "Gamma")};
  rig.start();
  rig.c->set_selected("a", true);
  rig.c->set_selected("c", true);
  // Deleting works on the selection and not on the visible rows, so templates hidden by the search
  // go as well.
  rig.c->set_search_query("beta");  // hides both selected rows
  rig.run(rig.c->delete_selected());
  // The delete is followed by a reload of the first page, which is why it is the last call but
  // one.
  EXPECT_EQ(rig.repo.calls.back(), "list 20 p1");
  EXPECT_EQ(rig.repo.calls[rig.repo.calls.size() - 2], "delete a,c");
  EXPECT_EQ(rig.notices, std::vector<std::string>{"info: admin_broadcast_template_deleted"});
  EXPECT_FALSE(rig.c->has_selected());
  EXPECT_EQ(rig.c->items().size(), 1u);

  // The error texts are passed on as the server gives them, joined by line breaks into one notice,
  // and no success notice is added. The selection is cleared here too, unlike after a thrown
  // failure.
  rig.repo.errors = {"a: gone", "c: in use"};
  rig.c->set_selected("b", true);
  rig.notices.clear();
  rig.run(rig.c->delete_selected());
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error: a: gone\nc: in use"});
  EXPECT_FALSE(rig.c->has_selected());

  // A thrown delete keeps the selection and the rows.
  rig.repo.server = {a_template("x", "X")};
  rig.run(rig.c->load_first());
  rig.c->set_selected("x", true);
  rig.repo.fail = true;
  rig.notices.clear();
  rig.run(rig.c->delete_selected());
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error"});
  EXPECT_TRUE(rig.c->is_selected("x"));
  EXPECT_EQ(rig.c->items().size(), 1u);
  EXPECT_FALSE(rig.c->busy());
}

TEST(BroadcastTemplateList, CreateClearsTheSelectionUpdateKeepsItAndFailuresAnswerFalse) {
  Rig rig;
  rig.repo.server = {a_template("a", "Alpha"), a_template("b", "Beta")};
  rig.start();
  BroadcastTemplateInput input;
  input.name = "Renamed";

  rig.c->set_selected("a", true);
  EXPECT_TRUE(rig.run(rig.c->update_template("a", input)));
  EXPECT_EQ(rig.notices.back(), "info: admin_broadcast_template_updated");
  EXPECT_TRUE(rig.c->is_selected("a"));
  // Found by the same key after the update, with the new name already in the loaded rows.
  EXPECT_EQ(rig.c->find_by_key("a")->name, "Renamed");

  input.name = "Fresh";
  EXPECT_TRUE(rig.run(rig.c->create_template(input)));
  EXPECT_EQ(rig.notices.back(), "info: admin_broadcast_template_created");
  EXPECT_FALSE(rig.c->has_selected());
  // The created template is in the list without an explicit load by the test, in front as the
  // server holds it.
  EXPECT_EQ(rig.c->items().front().id, "new");

  rig.repo.fail = true;
  EXPECT_FALSE(rig.run(rig.c->create_template(input)));
  EXPECT_FALSE(rig.run(rig.c->update_template("a", input)));
  EXPECT_EQ(rig.notices.back(), "error");
  // The flag has to fall after a failure as well, or the next write would be turned away.
  EXPECT_FALSE(rig.c->busy());

  // A second write while the first runs answers false without a request.
  rig.repo.fail = false;
  rig.repo.slow = true;
  const auto calls = rig.repo.calls.size();
  app::UiScope scope;
  bool first_done = false;
  // The lambda captures nothing: the coroutine gets what it needs as parameters, which are kept in
  // its frame, whereas captures would remain in the lambda object.
  auto first = [](BroadcastTemplateListController* c, BroadcastTemplateInput in,
                  bool* done) -> app::Task<void> {
    auto create = c->create_template(std::move(in));
    *done = co_await std::move(create);
  };
  // The first write starts at once and then sits in its 20 ms wait, which leaves the list busy for
  // the two calls below.
  scope.spawn(first(rig.c.get(), input, &first_done));
  EXPECT_TRUE(rig.c->busy());
  EXPECT_FALSE(rig.run(rig.c->create_template(input)));
  EXPECT_FALSE(rig.run(rig.c->update_template("a", input)));
  ASSERT_TRUE(test::run_until([&] { return first_done; }));
  // The refused create and update would each have added a line to the log, so a difference of two
  // proves they did not reach the repository.
  EXPECT_EQ(rig.repo.calls.size(), calls + 2);  // one create and its reload
}

// What the template dialogs do with a write: they await the controller's
// call held in the controller's own scope.
app::Task<void> save_from_dialog(BroadcastTemplateListController* c, BroadcastTemplateInput input) {
  auto save = c->create_template(std::move(input));
  const bool saved = co_await std::move(save);
  (void)saved;
}

app::Task<void> delete_from_dialog(BroadcastTemplateListController* c) {
  auto remove = c->delete_selected();
  co_await std::move(remove);
}

// The dialog closed (Escape) while the server still holds its write: the
// write ends all the same, the action flag falls and the list writes again.
TEST(BroadcastTemplateList, AWriteOutlivesTheDialogClosedWhileItRuns) {
  // Declared before the cases because the save lambda refers to it and makes its copy when it is
  // called.
  BroadcastTemplateInput input;
  input.name = "Fresh";
  struct Case {
    const char* name;
    std::function<app::Task<void>(BroadcastTemplateListController*)> from_dialog;
    // The ids left once the write has ended: the save puts "new" before "a", and the delete leaves
    // nothing.
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"a save",
       [&](BroadcastTemplateListController* c) { return save_from_dialog(c, input); },
       {"new", "a"}},
      {"a delete", [](BroadcastTemplateListController* c) { return delete_from_dialog(c); }, {}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.repo.server = {a_template("a", "Alpha")};
    rig.start();
    // The delete needs a selection to work on; the save ignores it.
    rig.c->set_selected("a", true);
    rig.repo.slow = true;
    {
      // The inner block stands for the life of the dialog. Its scope is destroyed at the closing
      // brace, while the slow write is still waiting.
      app::UiScope dialog;
      dialog.spawn(c.from_dialog(rig.c.get()));
      ASSERT_TRUE(rig.c->busy()) << c.name;
    }
    // Polls the loop until the action flag falls, which happens only if the write goes on without
    // the dialog.
    EXPECT_TRUE(test::run_until([&] { return !rig.c->busy(); })) << c.name << ": the list stays busy";
    EXPECT_EQ(rig.shown(), c.shown) << c.name;
    // Back to immediate answers for a second write, which returns true only if the list accepts
    // writes again.
    rig.repo.slow = false;
    BroadcastTemplateInput later;
    later.name = "Later";
    EXPECT_TRUE(rig.run(rig.c->create_template(later))) << c.name;
  }
}

}  // namespace
