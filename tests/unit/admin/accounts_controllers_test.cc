// The administrators' user list and user audit over a scripted repository:
// paging with a search, create and edit requests, role bits the role list
// does not name kept on save, bulk operations that fail, select-all with a
// search, and the audit's local filter, e-mail search and card loading.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/controller/apps/admin/edited_user_avatar.h"
#include "app/controller/apps/admin/member_list_controller.h"
#include "app/controller/apps/admin/user_audit_controller.h"
#include "app/core/async/sleep.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace app {
namespace {

// The callable is taken by value, so it and its captures live in the coroutine for as long as the
// task needs them. It runs inside the body, so an exception from it reaches whoever awaits the
// task.
template <typename T>
Task<T> answer(std::function<T()> make) {
  co_return make();
}
// The same after `delay` on `clock` (at once without one).
template <typename T>
Task<T> answer_after(test::FakeClock* clock, std::chrono::milliseconds delay, std::function<T()> make) {
  // With a delay the task stays suspended until the test moves the fake clock far enough; real
  // time plays no part.
  if (clock && delay.count() > 0) co_await sleep_for(*clock, delay);
  // The answer is made after the wait, so it reflects the scripted data as it stands then, not at
  // the time of the call.
  co_return make();
}
Task<void> done(std::function<void()> run) {
  run();
  co_return;
}

// The name is derived from the id, so "u1" is called "Name u1" and a renamed row is easy to tell
// from the scripted one.
User user(std::string id, std::string email, std::int64_t acl = 0) {
  User u;
  u.id = std::move(id);
  u.email = std::move(email);
  u.name = "Name " + u.id;
  u.acl = acl;
  return u;
}

// Every call recorded as a text; a failing operation named in `fail`.
class ScriptedRootRepository : public RootRepository {
 public:
  std::vector<User> users;
  std::vector<std::string> calls;
  // Holds operation names as passed to check(), such as "block_array", not the recorded call texts
  // that the late map uses as keys.
  std::set<std::string> fail;
  std::vector<DeletedUserRecord> deleted;
  std::vector<UserAuditMatch> matches;
  std::vector<UserConsentAuditItem> consents;
  std::vector<DeletionJournalEntry> journal;
  // Answers that come late: by call text ("audit a@b.ru", "consents u1").
  test::FakeClock* clock = nullptr;
  std::map<std::string, std::chrono::milliseconds> late;

  // The whole call text must match a key; a call that is not listed gets a delay of zero and is
  // answered without waiting.
  std::chrono::milliseconds delay_of(const std::string& call) const {
    auto it = late.find(call);
    return it == late.end() ? std::chrono::milliseconds(0) : it->second;
  }
  // Callers run this inside the task after recording the call, so a refused operation still shows
  // up in the call list.
  void check(const std::string& op) {
    if (fail.count(op)) throw std::runtime_error(op + " refused");
  }
  // A plain substring match on the address, with letter case respected; without a search all users
  // match. "user1" finds user1 and user10 to user19, eleven in all.
  std::vector<User> matching(const std::optional<std::string>& search) const {
    std::vector<User> out;
    for (const auto& u : users)
      if (!search || u.email.find(*search) != std::string::npos) out.push_back(u);
    return out;
  }
  Task<PaginatedUsers> list_users(std::int32_t limit, std::int32_t page,
                                  std::optional<std::string> search) override {
    // An absent search is written as "-", which gives texts such as "list 1 -".
    calls.push_back("list " + std::to_string(page) + " " + search.value_or("-"));
    return answer<PaginatedUsers>([this, limit, page, search] {
      check("list");
      auto all = matching(search);
      PaginatedUsers out;
      out.page = page;
      out.total = static_cast<std::int64_t>(all.size());
      // Division rounded up: 25 users with a limit of 20 give (25 + 19) / 20 = 2 pages, and no
      // users give 0.
      out.total_pages = (out.total + limit - 1) / limit;
      // Pages count from 1. Page 2 with a limit of 20 starts at index 20 and stops at the end of
      // the list or at index 40, whichever comes first.
      for (std::size_t i = (page - 1) * limit; i < all.size() && i < std::size_t(page) * limit; ++i)
        out.items.push_back(all[i]);
      return out;
    });
  }
  Task<User> get_user(std::string id) override {
    calls.push_back("get " + id);
    return answer<User>([this, id] {
      for (const auto& u : users)
        if (u.id == id) return u;
      throw std::runtime_error("no such user");
    });
  }
  Task<std::string> create_user(std::string email, std::string name, std::int64_t acl,
                                std::string language) override {
    calls.push_back("create " + email + " " + name + " " + std::to_string(acl) + " " + language);
    return answer<std::string>([this, email, acl] {
      check("create");
      // The new user joins the scripted list, so a later get or list call finds the id "new" that
      // this answer returns.
      users.push_back(user("new", email, acl));
      return std::string("new");
    });
  }
  Task<std::string> update_user(std::string id, std::string email, std::string name,
                                std::int64_t acl) override {
    calls.push_back("update " + id + " " + email + " " + name + " " + std::to_string(acl));
    // The scripted users stay as they were, so a new name or role shown after an update was put
    // into the row by the controller, not read back from here.
    return answer<std::string>([this, id] {
      check("update");
      return id;
    });
  }
  Task<void> change_password_admin(std::string id, std::string password) override {
    // The brackets make blanks at either end of the password visible in the recorded text.
    calls.push_back("password " + id + " [" + password + "]");
    return done([] {});
  }
  Task<UserAvatar> upload_user_avatar(std::string id, std::vector<std::uint8_t>, std::string) override {
    // The bytes and the last argument are ignored; a test can see that an upload was sent and for
    // whom, but not what it held.
    calls.push_back("avatar " + id);
    return answer<UserAvatar>([] { return UserAvatar{"pic"}; });
  }
  Task<void> delete_user_avatar(std::string id) override {
    calls.push_back("avatar_delete " + id);
    return done([] {});
  }
  Task<void> delete_user(std::string id, std::string reason) override {
    calls.push_back("delete " + id + " " + reason);
    return done([this] { check("delete"); });
  }
  Task<void> erase_user(std::string id, std::string reason) override {
    calls.push_back("erase " + id + " " + reason);
    return done([this] { check("erase"); });
  }
  Task<void> block_user(std::string id) override {
    calls.push_back("block " + id);
    return done([this] { check("block"); });
  }
  Task<void> unblock_user(std::string id) override {
    calls.push_back("unblock " + id);
    // This operation does not consult the fail set, so naming it there has no effect.
    return done([] {});
  }
  // Joins the ids with commas and no blanks, as in "u1,u2,u3". The separator goes in front of an
  // id once something has been written.
  static std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
  }
  Task<void> block_users_array(std::vector<std::string> ids) override {
    calls.push_back("block_array " + joined(ids));
    return done([this] { check("block_array"); });
  }
  Task<void> unblock_users_array(std::vector<std::string> ids) override {
    calls.push_back("unblock_array " + joined(ids));
    return done([this] { check("unblock_array"); });
  }
  Task<void> erase_users_array(std::vector<std::string> ids, std::string reason) override {
    calls.push_back("erase_array " + joined(ids) + " " + reason);
    return done([this] { check("erase_array"); });
  }
  Task<std::vector<std::string>> list_user_ids(std::optional<std::string> search) override {
    calls.push_back("ids " + search.value_or("-"));
    // Uses the same filter as the list but without paging, so it returns matching ids from pages
    // that were not loaded as well.
    return answer<std::vector<std::string>>([this, search] {
      std::vector<std::string> ids;
      for (const auto& u : matching(search)) ids.push_back(u.id);
      return ids;
    });
  }
  Task<DeletionJournalPage> search_deletion_journal(std::string id) override {
    calls.push_back("journal " + id);
    return answer<DeletionJournalPage>([this] {
      check("journal");
      return DeletionJournalPage{journal};
    });
  }
  Task<DeletedUsersPage> list_deleted_users() override {
    calls.push_back("deleted");
    return answer<DeletedUsersPage>([this] { return DeletedUsersPage{deleted}; });
  }
  // Without scripted matches, one match named after the address.
  Task<std::vector<UserAuditMatch>> search_user_audit(std::string email) override {
    calls.push_back("audit " + email);
    // The delay is looked up from the text just recorded, before anything else can be appended to
    // the calls.
    return answer_after<std::vector<UserAuditMatch>>(clock, delay_of(calls.back()), [this, email] {
      if (!matches.empty()) return matches;
      UserAuditMatch m;
      m.user_id = "of " + email;
      return std::vector<UserAuditMatch>{m};
    });
  }
  // Without scripted consents, one consent of the kind "of <id>".
  Task<std::vector<UserConsentAuditItem>> get_user_consents_root(std::string id) override {
    calls.push_back("consents " + id);
    return answer_after<std::vector<UserConsentAuditItem>>(clock, delay_of(calls.back()), [this, id] {
      check("consents");
      if (!consents.empty()) return consents;
      UserConsentAuditItem c;
      c.kind = "of " + id;
      return std::vector<UserConsentAuditItem>{c};
    });
  }
  Task<UserBillingAudit> get_user_billing_root(std::string id) override {
    calls.push_back("billing " + id);
    return answer<UserBillingAudit>([this] {
      check("billing");
      return UserBillingAudit{};
    });
  }
};

// Collects what the controller reports, so a test can check both the message and the channel it
// came through.
struct Notices {
  std::vector<std::string> infos, error_texts, fallbacks;
  // The callbacks hold a pointer to this object, so it must outlive the controller and must not
  // move. The fixtures declare it ahead of the controller for that reason.
  CatalogNotices bind() {
    CatalogNotices n;
    n.info = [this](std::string t) { infos.push_back(std::move(t)); };
    n.error_text = [this](std::string t) { error_texts.push_back(std::move(t)); };
    // The exception itself is dropped; tests compare the fallback key that came with it.
    n.error = [this](std::exception_ptr, std::string key) { fallbacks.push_back(std::move(key)); };
    // Event keys land in the same list as the information texts, the former as raw keys and the
    // latter as finished text.
    n.event = [this](std::string key) { infos.push_back(std::move(key)); };
    return n;
  }
};

class MemberList : public ::testing::Test {
 protected:
  // This body runs after all members are built, so the controller exists before the users do; it
  // sees them once a test loads the list.
  MemberList() {
    for (int i = 1; i <= 25; ++i)
      repo.users.push_back(user("u" + std::to_string(i), "user" + std::to_string(i) + "@mail.ru"));
  }
  MemberListServices services() {
    MemberListServices s;
    s.root = &use_cases;
    // The table is read when the controller asks for it, so a test may change the roles after
    // construction but before the first load.
    s.roles = [this](bool) { return answer<AclRoleTable>([this] { return roles; }); };
    s.language = [] { return std::string("en"); };
    s.signed_in_user_id = [] { return std::optional<std::string>("me"); };
    return s;
  }
  // The order of declaration matters: the use cases are built on the repository, and services()
  // takes their address while the controller is being built. Destruction runs the other way, so
  // the controller goes first.
  ScriptedRootRepository repo;
  RootUseCases use_cases{repo};
  AppearanceNotifier appearance;
  Notices notices;
  // The numbers are bit positions in a user's acl: role 2 stands for the value 4 and role 3 for
  // the value 8.
  AclRoleTable roles{{"root", 1}, {"admin", 2}, {"user", 3}};
  MemberListController controller{appearance, services(), notices.bind()};
};

TEST_F(MemberList, PagesTheSearchedUsersAndSelectsOnlyTheMatchingIds) {
  // Sets the search that both the paging and the select-all below must use; without it the
  // selection would take in all 25 users.
  controller.reset_search_state("user1");
  auto first = test::run_task(controller.fetch_page_for_scroll(true));
  EXPECT_EQ(first.items.size(), 11u);  // user1, user10..user19
  EXPECT_TRUE(first.is_last);
  EXPECT_EQ(controller.total(), 11);
  EXPECT_EQ(controller.acl_roles().size(), 3u);  // the role list came with the first page
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_count(), 11u);
  EXPECT_EQ(repo.calls.back(), "ids user1");
}

// The requests of the single-user operations, and what the list shows after.
TEST_F(MemberList, CreateAndEditSendWhatTheAdministratorTyped) {
  // The first page also brings the role list, without which the update case below would be
  // refused.
  test::run_task(controller.fetch_page_for_scroll(true));
  struct Case {
    std::function<Task<bool>()> run;
    bool ok;
    // An empty text means that the case must be refused before any request is sent.
    std::string call;
    std::string notice;
  };
  // The address is trimmed and put in lower case, the name just trimmed, and the language comes
  // from the services. The update replaces role 3 by role 2, so the acl goes from 8 to 4.
  std::vector<Case> cases{
      {[&] { return controller.create_user(8, "  New@Mail.RU ", " Ivan "); }, true,
       "create new@mail.ru Ivan 8 en", "admin_user_created"},
      {[&] { return controller.create_user(8, "not-an-address", "Ivan"); }, false, "", "invalid_email"},
      {[&] { return controller.create_user(8, "a@b.ru", "   "); }, false, "", "admin_name_email_required"},
      {[&] { return controller.update_user_data({2}, "u1@mail.ru", "Renamed", user("u1", "x@y.ru", 8)); },
       true, "update u1 u1@mail.ru Renamed 4", "admin_user_updated"},
  };
  for (auto& c : cases) {
    const auto before = repo.calls.size();
    // Empties the lists in place; the object keeps its address, so the callbacks bound to it still
    // work.
    notices = {};
    EXPECT_EQ(test::run_task(c.run()), c.ok) << c.call;
    // Looks at the first request made by this case, not the last one, so further requests after it
    // would not upset the check.
    if (!c.call.empty()) EXPECT_EQ(repo.calls.at(before), c.call);
    if (c.call.empty()) EXPECT_EQ(repo.calls.size(), before);
    const auto& seen = c.ok ? notices.infos : notices.error_texts;
    ASSERT_EQ(seen.size(), 1u) << c.call;
    EXPECT_EQ(seen[0], tr(TrKey(c.notice.c_str())));
  }
  // The created user is put at the top, and the total grows by one from 25 although three creates
  // were tried, as two were refused.
  EXPECT_EQ(controller.rows().front().id, "new");
  EXPECT_EQ(controller.total(), 26);
  EXPECT_EQ(controller.find("u1")->name, "Renamed");
  EXPECT_EQ(controller.find("u1")->acl, 4);
}

TEST_F(MemberList, BitsTheRoleListDoesNotNameAreKeptOnSave) {
  // Bit 40 is no listed role; the dialog shows 2 and 3, the admin unticks 3.
  const std::int64_t acl = (std::int64_t{1} << 40) | 4 | 8;
  test::run_task(controller.load_users());
  // The dialog gets the bits that are both set and named in the role list; bit 40 is set but has
  // no name, so it is left out.
  EXPECT_EQ(controller.listed_bits(acl), (std::set<int>{2, 3}));
  // Passes role 2 alone. Role 3 is named and was unticked, so it goes; bit 40 was never offered,
  // so its absence from the set must not remove it.
  ASSERT_TRUE(test::run_task(controller.update_user_data({2}, "u1@mail.ru", "A", user("u1", "", acl))));
  EXPECT_EQ(repo.calls.back(), "update u1 u1@mail.ru A " + std::to_string((std::int64_t{1} << 40) | 4));
}

TEST_F(MemberList, WithoutTheRoleListASaveIsRefused) {
  // Has to come before the load, since the controller takes the roles over along with the first
  // page.
  roles.clear();
  test::run_task(controller.load_users());
  const auto before = repo.calls.size();
  // An empty set of roles would otherwise look like a request to remove them all; the save must
  // send nothing and say why.
  EXPECT_FALSE(test::run_task(controller.update_user_data({}, "u1@mail.ru", "A", user("u1", "", 8))));
  EXPECT_EQ(repo.calls.size(), before);
  EXPECT_EQ(notices.error_texts, std::vector<std::string>{tr("admin_roles_unavailable")});
}

TEST_F(MemberList, BulkOperationsReportTheCountOrKeepTheSelectionOnFailure) {
  test::run_task(controller.load_users());
  controller.set_selected("u1", true);
  controller.set_selected("u2", true);
  // Refuses the bulk call alone; loading the list still works.
  repo.fail = {"block_array"};
  test::run_task(controller.block_selected_users());
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"root.block_array.failed"});
  // A failed operation leaves both users selected, so it can be tried again, and it has to release
  // the busy state as well.
  EXPECT_EQ(controller.selected_count(), 2u);
  EXPECT_FALSE(controller.any_busy());
  repo.fail.clear();
  controller.set_selected("u3", true);
  test::run_task(controller.erase_selected_users("left the firm"));
  // The count is that of the users erased: the two kept from the failed block and the one added
  // since.
  EXPECT_EQ(notices.infos.back(), tr("admin_user_deleted") + " (3)");
  EXPECT_EQ(controller.selected_count(), 0u);
  // Searches all the calls, because the reload that follows the erase is the last one recorded.
  EXPECT_NE(std::find(repo.calls.begin(), repo.calls.end(), "erase_array u1,u2,u3 left the firm"),
            repo.calls.end());
  EXPECT_EQ(repo.calls.back(), "list 1 -");             // reloaded
  test::run_task(controller.unblock_selected_users());  // nothing selected: nothing sent
  EXPECT_EQ(repo.calls.back(), "list 1 -");
}

TEST_F(MemberList, TheRefreshEmptiesTheSelectionAScrollRestartKeepsIt) {
  test::run_task(controller.fetch_page_for_scroll(true));
  controller.set_selected("u1", true);
  // Starting again from the first page replaces the rows, yet the selection is held by id and
  // survives.
  test::run_task(controller.fetch_page_for_scroll(true));
  EXPECT_EQ(controller.selected_count(), 1u);
  test::run_task(controller.load_users());
  EXPECT_EQ(controller.selected_count(), 0u) << "the refresh kept the selection";
}

TEST_F(MemberList, BlockPatchesTheRowAndEraseDropsIt) {
  test::run_task(controller.load_users());
  // The direction follows the user passed in, so the second call has to fetch the row again; with
  // the old copy it would block once more.
  test::run_task(controller.toggle_user_blocked(*controller.find("u1")));
  EXPECT_TRUE(controller.find("u1")->blocked);
  // The repository does not change its user on a block, so the flag and the date come from the
  // controller's own update of the row.
  EXPECT_TRUE(controller.find("u1")->blocked_at.has_value());
  test::run_task(controller.toggle_user_blocked(*controller.find("u1")));
  EXPECT_FALSE(controller.find("u1")->blocked_at.has_value());
  EXPECT_TRUE(test::run_task(controller.erase_user(*controller.find("u2"), "spam account")));
  EXPECT_EQ(controller.find("u2"), nullptr);
  // The total falls from 25 to 24 along with the dropped row.
  EXPECT_EQ(controller.total(), 24);
  repo.fail = {"delete"};
  // When the server refuses, the row must stay, because the user still exists.
  EXPECT_FALSE(test::run_task(controller.delete_user(*controller.find("u3"), "spam account")));
  EXPECT_NE(controller.find("u3"), nullptr);
}

TEST_F(MemberList, PasswordsAreSentAsTypedAndBlanksAloneRefused) {
  // Blanks are stripped for this check alone. The call further down shows that a password with
  // other characters is sent with its outer blanks intact.
  EXPECT_FALSE(test::run_task(controller.change_password_admin("   ", "u1")));
  EXPECT_EQ(notices.error_texts, std::vector<std::string>{tr("admin_new_password_required")});
  EXPECT_TRUE(test::run_task(controller.change_password_admin(" secret ", "u1")));
  EXPECT_EQ(repo.calls.back(), "password u1 [ secret ]");
}

TEST_F(MemberList, AvatarFilesAreCheckedBeforeTheUpload) {
  // Exactly the largest size allowed, so the two uploads that use it test both sides of the limit:
  // one byte more is refused and this one passes.
  const std::vector<std::uint8_t> limit(MemberListController::kMaxAvatarBytes, 1);
  // A name without an extension is refused just like one with an extension that is not accepted.
  // The extension is compared without regard to case, as "a.JPEG" shows.
  EXPECT_FALSE(test::run_task(controller.upload_user_avatar({1}, "picture", "u1")));
  EXPECT_FALSE(test::run_task(controller.upload_user_avatar({1}, "picture.bmp", "u1")));
  EXPECT_FALSE(test::run_task(
      controller.upload_user_avatar(std::vector<std::uint8_t>(limit.size() + 1, 1), "a.png", "u1")));
  EXPECT_TRUE(test::run_task(controller.upload_user_avatar(limit, "a.JPEG", "u1")));
  EXPECT_EQ(notices.error_texts,
            (std::vector<std::string>{tr("profile_avatar_invalid_type"), tr("profile_avatar_invalid_type"),
                                      tr("profile_avatar_too_large")}));
}

class UserAudit : public ::testing::Test {
 protected:
  // Just the first record has a reason, so a filter on that text leaves one row of two.
  UserAudit() {
    DeletedUserRecord a;
    a.user_id = "AAA-1";
    a.deletion_kind = "self";
    a.reason = "Moved Away";
    DeletedUserRecord b;
    b.user_id = "bbb-2";
    b.deletion_kind = "by_admin";
    repo.deleted = {a, b};
  }
  // Moves the clock by the whole typing delay, so the timer started by the last filter change
  // fires.
  void settle() { clock.advance(UserAuditController::kDebounce); }
  ScriptedRootRepository repo;
  RootUseCases use_cases{repo};
  AppearanceNotifier appearance;
  Notices notices;
  test::FakeClock clock;
  // Runs its delay on the fixture's clock, which is declared above it and so outlives it.
  UserAuditController controller{appearance, &use_cases, notices.bind(), clock};
};

// The edit dialog's first download may answer after the administrator has
// uploaded or deleted a picture in it: the newer picture stays.
TEST(EditedUserAvatar, TheFirstDownloadNeverReplacesANewerPicture) {
  using Bytes = EditedUserAvatar::Bytes;
  struct Case {
    const char* name;
    std::function<void(EditedUserAvatar&)> meanwhile;
    // No value stands for a download that failed.
    std::optional<Bytes> answer;
    Bytes shown;
  };
  const std::vector<Case> cases = {
      {"nothing meanwhile", [](EditedUserAvatar&) {}, Bytes{1}, Bytes{1}},
      {"a failed download", [](EditedUserAvatar&) {}, std::nullopt, Bytes{}},
      {"an upload meanwhile", [](EditedUserAvatar& a) { a.uploaded({9}); }, Bytes{1}, Bytes{9}},
      {"a delete meanwhile", [](EditedUserAvatar& a) { a.deleted(); }, Bytes{1}, Bytes{}},
  };
  for (const auto& c : cases) {
    EditedUserAvatar avatar;
    // The version taken here marks the picture as it was when the download began; an upload or a
    // delete changes it, and the late answer is then recognised as out of date.
    const auto version = avatar.start_download();
    EXPECT_TRUE(avatar.loading()) << c.name;
    c.meanwhile(avatar);
    // Read after the upload or delete, so the last check measures the effect of the answer alone.
    // The answer is reported as shown exactly when it changed the version.
    const auto before = avatar.version();
    const bool shown = avatar.downloaded(version, c.answer);
    EXPECT_EQ(avatar.bytes(), c.shown) << c.name;
    // Loading ends in all four cases, even when the answer is thrown away or the download failed.
    EXPECT_FALSE(avatar.loading()) << c.name;
    EXPECT_EQ(shown, avatar.version() != before) << c.name << ": a new picture, a new version";
  }
}

TEST_F(UserAudit, FiltersLocallyAndSearchesTheServerForACompleteAddress) {
  test::run_task(controller.load_deleted());
  // Finds "Moved Away" in the first record's reason without regard to letter case.
  controller.on_filter_changed("moved");
  EXPECT_EQ(controller.rows().size(), 1u);  // locally, at once; the timer only rebuilds
  settle();
  EXPECT_EQ(controller.rows().at(0).id, "AAA-1");
  EXPECT_EQ(controller.rows().at(0).kind, tr("admin_audit_kind_self"));
  const auto before = repo.calls.size();
  // Text that looks like the start of an address does not filter the rows either: neither record
  // contains it, yet both are still listed below.
  controller.on_filter_changed("anna@mai");
  settle();
  EXPECT_EQ(repo.calls.size(), before);  // a partial address asks nothing
  EXPECT_EQ(controller.rows().size(), 2u);
  UserAuditMatch alive;
  alive.user_id = "ccc-3";
  alive.state = "active";
  alive.transactions_count = 2;
  repo.matches = {alive};
  controller.on_filter_changed("anna@mail.ru");
  settle();
  // The server's answer replaces the rows when it arrives, so the test waits for the mode to
  // change before looking at them.
  ASSERT_TRUE(test::run_until([&] { return controller.search_mode(); }));
  EXPECT_EQ(repo.calls.back(), "audit anna@mail.ru");
  ASSERT_EQ(controller.rows().size(), 1u);
  // This match has no deletion kind, so the label comes from the state of the account.
  EXPECT_EQ(controller.rows()[0].kind, tr("admin_status_active"));
  // Cutting the address short leaves the search and brings back the two deleted records.
  controller.on_filter_changed("anna@mail");
  settle();
  EXPECT_FALSE(controller.search_mode());
  EXPECT_EQ(controller.rows().size(), 2u);
}

TEST_F(UserAudit, TheCardOpensWithWhatLoadedAndStaysClosedWhenNothingDid) {
  UserConsentAuditItem consent;
  consent.kind = "privacy";
  consent.action = "granted";
  repo.consents = {consent};
  // One of the three reads fails; the card still opens with the others and reports the failure
  // once.
  repo.fail = {"billing"};
  EXPECT_TRUE(test::run_task(controller.open_user("AAA-1")));
  EXPECT_EQ(controller.consents().size(), 1u);
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"common.unknown_error"});
  // With nothing loaded the card must not open, though the earlier call for the same user did. The
  // notice count goes from one to two, not four.
  repo.fail = {"billing", "consents", "journal"};
  EXPECT_FALSE(test::run_task(controller.open_user("AAA-1")));
  EXPECT_EQ(notices.fallbacks.size(), 2u);  // one error for the three failures
}

TEST_F(UserAudit, TheThreeCardReadsAreAskedAtOnce) {
  repo.clock = &clock;
  // Holds back the consents alone, so reads made one after another would show a single call at the
  // check below.
  repo.late = {{"consents AAA-1", std::chrono::milliseconds(50)}};
  auto open = controller.open_user("AAA-1");
  // Checked before the clock moves, while the consents are still on their way.
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"consents AAA-1", "billing AAA-1", "journal AAA-1"}))
      << "billing and journal waited for the consents";
  clock.advance(std::chrono::milliseconds(50));
  EXPECT_TRUE(test::run_task(std::move(open)));
  EXPECT_EQ(controller.consents().size(), 1u);
}

// The rows of both modes: letter case ignored beyond ASCII, the kind's
// label only for the two deletion kinds, the record's flags as yes and no.
TEST_F(UserAudit, RowsShowTheKindLabelsFlagsAndCaselessFilter) {
  // Changed before the load, because the controller filters the records it has loaded.
  repo.deleted[0].reason = "Переехал";
  repo.deleted[0].has_consents = true;
  test::run_task(controller.load_deleted());
  controller.on_filter_changed("ПЕРЕЕХАЛ");
  settle();
  ASSERT_EQ(controller.rows().size(), 1u) << "non-ASCII letters compared by case";
  EXPECT_EQ(controller.rows()[0].consents, tr("admin_audit_has_yes"));
  EXPECT_EQ(controller.rows()[0].billing, tr("admin_audit_has_no"));
  struct Case {
    const char* id;
    std::optional<std::string> kind;
    std::string state;
    std::string shown;
  };
  // The match's own kind comes first, if it is one of the two known ones. Failing that, the loaded
  // record with the same id supplies it, as for "AAA-1". Otherwise the account state is shown,
  // translated if known and as plain text if not, as with "frozen".
  const std::vector<Case> cases = {
      {"ccc-3", "by_admin", "active", tr("admin_audit_kind_admin")},
      {"AAA-1", "purged", "", tr("admin_audit_kind_self")},  // the record's kind
      {"ddd-4", "purged", "anonymized", tr("admin_status_deleted")},
      {"eee-5", "purged", "frozen", "frozen"},
  };
  repo.matches.clear();
  for (const auto& c : cases) {
    UserAuditMatch m;
    m.user_id = c.id;
    m.deletion_kind = c.kind;
    m.state = c.state;
    repo.matches.push_back(m);
  }
  controller.on_filter_changed("anna@mail.ru");
  settle();
  ASSERT_TRUE(test::run_until([&] { return controller.search_mode(); }));
  // The rows keep the order of the matches, so they can be compared by index.
  ASSERT_EQ(controller.rows().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(controller.rows()[i].kind, cases[i].shown) << cases[i].id;
}

// Answers that come back out of order: only the latest search and the
// latest clicked user are shown.
TEST_F(UserAudit, AnEarlierAnswerNeverReplacesALaterSearchOrCard) {
  repo.clock = &clock;
  // The first address and the first user answer 50 ms late; the second ones have no entry and
  // answer at once, which turns the order round.
  repo.late = {{"audit anna@mail.ru", std::chrono::milliseconds(50)},
               {"consents AAA-1", std::chrono::milliseconds(50)}};
  controller.on_filter_changed("anna@mail.ru");
  settle();
  controller.on_filter_changed("boris@mail.ru");
  settle();
  // The second address has already been answered here, while the first is still waiting.
  ASSERT_TRUE(controller.search_mode());
  // Now the late answer comes in; it must change neither the matches nor the loading state.
  clock.advance(std::chrono::milliseconds(50));
  ASSERT_EQ(controller.matches().size(), 1u);
  EXPECT_EQ(controller.matches()[0].user_id, "of boris@mail.ru") << "the earlier address's answer won";
  EXPECT_FALSE(controller.loading());

  auto first = controller.open_user("AAA-1");  // its consents come late
  auto second = controller.open_user("bbb-2");
  // Finishes the second card first, with the first one still waiting for its consents.
  ASSERT_TRUE(test::run_task(std::move(second)));
  clock.advance(std::chrono::milliseconds(50));
  // The overtaken call reports false, so its caller does not open a card, and the consents it
  // brought are not stored.
  EXPECT_FALSE(test::run_task(std::move(first))) << "a card the user left does not open";
  ASSERT_EQ(controller.consents().size(), 1u);
  EXPECT_EQ(controller.consents()[0].kind, "of bbb-2") << "one user's card shows another's consents";
}

}  // namespace
}  // namespace app
