// The root (service administration) family against the stand-in server,
// through the use cases, the repository and the refreshing client: every
// operation's method path, bearer, deadline, request fields and mapped
// reply; the fixed first page of the audit lists; the avatar kept in the
// cache only after the server took it.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/root_repository_impl.h"
#include "app/data/tokens/session_state_error.h"
#include "app/domain/usecases/root_use_cases.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using test::CapturedCall;

std::string path(const char* method) {
  return std::string("/quenlo.RootService/") + method;
}

app::Task<void> no_expiry() {
  co_return;
}

template <typename T>
std::vector<std::string> texts(const T& repeated) {
  return {repeated.begin(), repeated.end()};
}

struct Operation {
  const char* method;
  std::chrono::seconds deadline;
  std::function<void()> run;  // calls the use case and checks what it answers
  std::function<void(const CapturedCall&)> sent;
};

class RootFamily : public test::AccountFixture {
 protected:
  RootFamily() { sign_in({access, "refresh-1"}); }

  app::RefreshingApiClient::Callbacks callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    c.on_session_expired = [] { return no_expiry(); };
    return c;
  }

  void run_table(const std::vector<Operation>& operations) {
    for (const auto& op : operations) {
      SCOPED_TRACE(op.method);
      op.sent(expect_one_call(op.run, path(op.method), "Bearer " + access, op.deadline));
    }
  }

  std::string access = token_expiring_in(3600);
  test::TempDir avatar_dir{"quenlo-root-avatars"};
  app::AvatarCache avatars{std::make_unique<app::FileAvatarDiskStore>(avatar_dir.path())};
  app::RefreshingApiClient authorized{api.client(), log, callbacks(), clock};
  app::RootRepositoryImpl repository{authorized, tokens, avatars};
  app::RootUseCases use_cases{repository};
};

TEST_F(RootFamily, AccountOperations) {
  quenlo::UsersListResponse list;
  list.add_users()->set_id("u1");
  list.mutable_users(0)->set_avatar_id("");
  list.add_users()->set_id("u2");
  list.set_total(5'000'000'000LL);
  list.set_page(2);
  list.set_limit(20);
  list.set_total_pages(3);
  server.reply(path("ListUsers"), list);
  quenlo::UserResponse user;
  user.mutable_user()->set_id("u1");
  user.mutable_user()->set_blocked(true);
  server.reply(path("GetUser"), user);
  quenlo::UserIdResponse id;
  id.set_id("u-new");
  for (const char* m : {"CreateUser", "UpdateUser", "BlockUser", "UnblockUser", "DeleteUser", "EraseUser"})
    server.reply(path(m), id);
  for (const char* m :
       {"ChangePasswordAdmin", "DeleteUserAvatar", "BlockUsersArray", "UnblockUsersArray", "EraseUsersArray"})
    server.reply(path(m), quenlo::MessageResponse{});
  quenlo::UUIDArrayResponse ids;
  ids.add_ids("u1");
  ids.add_ids("u2");
  server.reply(path("ListUserIds"), ids);

  run_table({
      {"ListUsers", 20s,
       [&] {
         const auto page = test::run_task(use_cases.list_users(20, 2));
         ASSERT_EQ(page.items.size(), 2u);
         EXPECT_EQ(page.items[1].id, "u2");
         EXPECT_FALSE(page.items[0].avatar_id);
         EXPECT_EQ(page.total, 5'000'000'000LL);
         EXPECT_EQ(page.page, 2);
         EXPECT_EQ(page.total_pages, 3);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListUsersRequest>();
         EXPECT_EQ(r.page(), 2);
         EXPECT_EQ(r.limit(), 20);
         EXPECT_EQ(r.sort_by(), "");
         EXPECT_EQ(r.sort_order(), "");
         EXPECT_EQ(r.search(), "");
       }},
      {"ListUsers", 20s, [&] { test::run_task(use_cases.list_users(50, 1, "ann")); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::ListUsersRequest>().search(), "ann"); }},
      {"GetUser", 20s, [&] { EXPECT_TRUE(test::run_task(use_cases.get_user("u1")).blocked); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetUserRequest>().id(), "u1"); }},
      {"CreateUser", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.create_user("a@b.c", "Ann", -9223372036854775807LL - 1, "EN")),
                   "u-new");
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateUserRequest>();
         EXPECT_EQ(r.email(), "a@b.c");
         EXPECT_EQ(r.name(), "Ann");
         EXPECT_EQ(r.acl(), -9223372036854775807LL - 1);
         EXPECT_EQ(r.language(), "en");
       }},
      {"CreateUser", 20s, [&] { test::run_task(use_cases.create_user("a@b.c", "Ann", 1, "uk")); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::CreateUserRequest>().language(), "ru"); }},
      {"UpdateUser", 20s,
       [&] { EXPECT_EQ(test::run_task(use_cases.update_user("u1", "a@b.c", "Bea", 6)), "u-new"); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::UpdateUserRequest>();
         EXPECT_EQ(r.id(), "u1");
         EXPECT_EQ(r.email(), "a@b.c");
         EXPECT_EQ(r.name(), "Bea");
         EXPECT_EQ(r.acl(), 6);
       }},
      {"ChangePasswordAdmin", 20s, [&] { test::run_task(use_cases.change_password_admin("u1", "s3cret!")); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ChangePasswordAdminRequest>();
         EXPECT_EQ(r.id(), "u1");
         EXPECT_EQ(r.new_password(), "s3cret!");
       }},
      {"DeleteUserAvatar", 20s, [&] { test::run_task(use_cases.delete_user_avatar("u1")); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::DeleteUserAvatarRequest>().id(), "u1"); }},
      {"DeleteUser", 20s, [&] { test::run_task(use_cases.delete_user("u1", "spam")); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::DeleteUserRequest>();
         EXPECT_EQ(r.id(), "u1");
         EXPECT_EQ(r.reason(), "spam");
       }},
      {"EraseUser", 20s, [&] { test::run_task(use_cases.erase_user("u1", "gdpr")); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::EraseUserRequest>();
         EXPECT_EQ(r.id(), "u1");
         EXPECT_EQ(r.reason(), "gdpr");
       }},
      {"BlockUser", 20s, [&] { test::run_task(use_cases.toggle_block("u1", true)); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::BlockUserRequest>().id(), "u1"); }},
      {"UnblockUser", 20s, [&] { test::run_task(use_cases.toggle_block("u2", false)); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::UnblockUserRequest>().id(), "u2"); }},
      {"BlockUsersArray", 20s,
       [&] {
         test::run_task(use_cases.block_users_array({"u2", "u1"}));
       },
       [](const CapturedCall& c) {
         EXPECT_EQ(texts(c.request<quenlo::UUIDArrayRequest>().ids()),
                   (std::vector<std::string>{"u2", "u1"}));
       }},
      {"BlockUsersArray", 20s, [&] { test::run_task(use_cases.block_users_array({})); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::UUIDArrayRequest>().ids_size(), 0); }},
      {"UnblockUsersArray", 20s, [&] { test::run_task(use_cases.unblock_users_array({"u3"})); },
       [](const CapturedCall& c) {
         EXPECT_EQ(texts(c.request<quenlo::UUIDArrayRequest>().ids()), (std::vector<std::string>{"u3"}));
       }},
      {"EraseUsersArray", 20s,
       [&] {
         test::run_task(use_cases.erase_users_array({"u1", "u2"}, "cleanup"));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::EraseUsersArrayRequest>();
         EXPECT_EQ(texts(r.ids()), (std::vector<std::string>{"u1", "u2"}));
         EXPECT_EQ(r.reason(), "cleanup");
       }},
      {"ListUserIds", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.list_user_ids()), (std::vector<std::string>{"u1", "u2"}));
       },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::ListUserIdsRequest>().search(), ""); }},
  });

  // The administrator's new password never reaches the network log.
  EXPECT_EQ(api.log_text().find("s3cret!"), std::string::npos);
}

TEST_F(RootFamily, AuditOperationsReadTheFirstFiftyRows) {
  quenlo::DeletionJournalSearchResponse journal;
  journal.add_entries()->set_action("self_requested");
  journal.set_total(70);
  server.reply(path("SearchDeletionJournal"), journal);
  quenlo::DeletedUsersListResponse deleted;
  for (int i = 0; i < 50; ++i) deleted.add_items()->set_user_id("d" + std::to_string(i));
  deleted.set_total(120);
  server.reply(path("ListDeletedUsers"), deleted);
  quenlo::UserAuditSearchResponse audit;
  audit.add_matches()->set_user_id("u1");
  server.reply(path("SearchUserAudit"), audit);
  quenlo::UserConsentsRootResponse consents;
  consents.add_items()->set_kind("cookie");
  server.reply(path("GetUserConsentsRoot"), consents);
  quenlo::UserBillingRootResponse billing;
  billing.set_total(1);
  billing.add_transactions()->set_amount("10.00");
  server.reply(path("GetUserBillingRoot"), billing);

  run_table({
      {"SearchDeletionJournal", 20s,
       [&] {
         const auto page = test::run_task(use_cases.search_deletion_journal("t1"));
         ASSERT_EQ(page.entries.size(), 1u);
         EXPECT_EQ(page.entries[0].action, "self_requested");
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::SearchDeletionJournalRequest>();
         EXPECT_EQ(r.target_user_id(), "t1");
         EXPECT_EQ(r.email(), "");
         EXPECT_EQ(r.actor_user_id(), "");
         EXPECT_EQ(r.action(), "");
         EXPECT_FALSE(r.has_from());
         EXPECT_FALSE(r.has_to());
         EXPECT_EQ(r.page(), 1);
         EXPECT_EQ(r.limit(), 50);
       }},
      {"ListDeletedUsers", 20s,
       [&] { EXPECT_EQ(test::run_task(use_cases.list_deleted_users()).items.size(), 50u); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListDeletedUsersRequest>();
         EXPECT_EQ(r.page(), 1);
         EXPECT_EQ(r.limit(), 50);
       }},
      {"SearchUserAudit", 20s,
       [&] { EXPECT_EQ(test::run_task(use_cases.search_user_audit("who@b.c"))[0].user_id, "u1"); },
       [](const CapturedCall& c) {
         EXPECT_EQ(c.request<quenlo::SearchUserAuditRequest>().email(), "who@b.c");
       }},
      {"GetUserConsentsRoot", 20s,
       [&] { EXPECT_EQ(test::run_task(use_cases.get_user_consents_root("u1"))[0].kind, "cookie"); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetUserConsentsRootRequest>().id(), "u1"); }},
      {"GetUserBillingRoot", 20s,
       [&] {
         EXPECT_EQ(test::run_task(use_cases.get_user_billing_root("u1")).transactions[0].amount, "10.00");
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::GetUserBillingRootRequest>();
         EXPECT_EQ(r.id(), "u1");
         EXPECT_EQ(r.page(), 1);
         EXPECT_EQ(r.limit(), 50);
       }},
  });

  // The searched address and the target user stay out of the log.
  const std::string text = api.log_text();
  EXPECT_EQ(text.find("who@b.c"), std::string::npos);
  EXPECT_EQ(text.find("\"t1\""), std::string::npos);
}

TEST_F(RootFamily, UploadedAvatarIsCachedOnlyAfterTheServerTookIt) {
  const std::vector<std::uint8_t> picture = {0x89, 'P', 'N', 'G'};
  const std::string avatar_id = app::AvatarCache::content_id(picture);

  server.fail(path("UploadUserAvatar"), grpc::StatusCode::INVALID_ARGUMENT, "too big");
  EXPECT_THROW(test::run_task(use_cases.upload_user_avatar("u1", picture, "a.png")), app::ApiException);
  EXPECT_FALSE(test::run_task(avatars.get(avatar_id)));

  quenlo::AvatarResponse stored;
  stored.set_id(avatar_id);
  server.reply(path("UploadUserAvatar"), stored);
  run_table({{"UploadUserAvatar", 180s,
              [&] {
                EXPECT_EQ(test::run_task(use_cases.upload_user_avatar("u1", picture, "a.png")).id, avatar_id);
              },
              [&](const CapturedCall& c) {
                const auto r = c.request<quenlo::UploadUserAvatarRequest>();
                EXPECT_EQ(r.id(), "u1");
                EXPECT_EQ(r.filename(), "a.png");
                EXPECT_EQ(r.data(), std::string(picture.begin(), picture.end()));
              }}});
  EXPECT_EQ(test::run_task(avatars.get(avatar_id)), picture);
}

TEST_F(RootFamily, NoSessionFailsBeforeAnyCall) {
  test::run_task(tokens.clear());
  EXPECT_THROW(test::run_task(use_cases.toggle_block("u1", true)), app::SessionStateError);
  EXPECT_THROW(test::run_task(use_cases.list_deleted_users()), app::SessionStateError);
  EXPECT_EQ(server.call_count(), 0u);
}

}  // namespace
