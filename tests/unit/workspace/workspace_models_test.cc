// The workspace family without a server: what the wire models read and
// write, and the mapping of rows and pages into entities.
#include <gtest/gtest.h>

#include <limits>

#include "app/data/mappers/workspace_mappers.h"
#include "quenlo/workspaces.pb.h"

namespace {

using app::DateTime;

// DateTime::local counts microseconds, so a protobuf timestamp of 10 seconds is expected as 10 *
// kSecond, that is 10,000,000.
constexpr long long kSecond = 1'000'000;
// The sign bit alone, which makes the number negative. Access masks travel as signed 64-bit
// integers, so kBit63 | 6 has to survive as -9223372036854775802, without being clamped, widened
// or cut.
constexpr std::int64_t kBit63 = std::numeric_limits<std::int64_t>::min();

TEST(WorkspaceModels, ADetailReadsItsLastTagsAndOnlyThePartsSent) {
  // No workspace submessage is set here. Its text and flag keys are still written with default
  // values, flattened into the detail's own object, while the unset dates, plan and subscription
  // are left out of the JSON altogether.
  quenlo::WorkspaceDetail bare;
  bare.set_members_total(3);
  bare.set_caller_acl(kBit63 | 6);
  bare.set_plan_change_locked(true);
  const auto model = app::WorkspaceDetailModel::from_proto(bare);
  EXPECT_EQ(model.caller_acl, kBit63 | 6);
  EXPECT_TRUE(model.plan_change_locked);
  EXPECT_FALSE(model.plan);
  EXPECT_FALSE(model.subscription);
  EXPECT_EQ(model.to_json().dump(),
            R"({"id":"","owner_id":"","name":"","description":"","is_active":false,"is_delete":false,)"
            R"("billing_blocked":false,"owner_email":"","members_total":3,"caller_acl":-9223372036854775802,)"
            R"("plan_change_locked":true})");

  // Starts from a copy of the bare message, so the total of 3, the mask and the lock flag carry
  // over and are checked again on the entity below.
  quenlo::WorkspaceDetail full = bare;
  auto* w = full.mutable_workspace();
  w->set_id("ws-1");
  w->set_owner_id("u1");
  w->set_name("Site 3");
  w->set_is_active(true);
  w->set_billing_blocked(true);
  w->mutable_created_at()->set_seconds(10);
  // The 99 seconds appear nowhere in the expected entity: the deletion time is not carried into
  // it.
  w->mutable_delete_at()->set_seconds(99);
  full.set_owner_email("owner@example.org");
  // Calling a mutable accessor marks a message field as present even if nothing is written to it.
  // The entity must then hold a default BillingPlan, which is different from holding none.
  full.mutable_plan();  // present, though empty
  full.mutable_subscription()->set_plan_id("p1");
  const app::WorkspaceDetail detail = app::to_domain(app::WorkspaceDetailModel::from_proto(full));
  EXPECT_EQ(
      detail.workspace,
      (app::Workspace{"ws-1", "u1", "Site 3", "", true, false, true, DateTime::local(10 * kSecond), {}}));
  EXPECT_EQ(detail.owner_email, "owner@example.org");
  EXPECT_EQ(detail.members_total, 3);
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(detail.plan);
  EXPECT_EQ(*detail.plan, app::BillingPlan{});
  ASSERT_TRUE(detail.subscription);
  EXPECT_EQ(detail.subscription->plan_id, "p1");
  EXPECT_EQ(detail.caller_acl, kBit63 | 6);
  EXPECT_TRUE(detail.plan_change_locked);

  // The initializer stops before the mask and the lock flag, so both take their defaults. The row
  // copied from detail must not bring along the detail's own mask, kBit63 | 6.
  const app::WorkspaceDetail patched{detail.workspace, "", 0, std::nullopt, std::nullopt};
  EXPECT_EQ(patched.caller_acl, 0) << "a locally patched row";
  EXPECT_FALSE(patched.plan_change_locked);
}

TEST(WorkspaceModels, MembersInvitationsAndEvents) {
  quenlo::WorkspaceMember member;
  member.set_user_id("u1");
  member.set_acl(kBit63);
  member.set_online(true);
  // An avatar id that was sent but is empty counts as no avatar: the JSON has no avatar_id key and
  // the entity has no value.
  member.set_avatar_id("");
  const auto member_model = app::WorkspaceMemberModel::from_proto(member);
  EXPECT_EQ(member_model.to_json().dump(),
            R"({"user_id":"u1","email":"","name":"","acl":)" + std::to_string(kBit63) + R"(,"online":true})");
  const app::WorkspaceMember m = app::to_domain(member_model);
  EXPECT_FALSE(m.avatar_id);
  EXPECT_FALSE(m.has_avatar());
  EXPECT_EQ(m.acl, kBit63);
  // Sets the empty id directly on the model, past from_proto, to show that to_domain drops an
  // empty avatar id by itself.
  app::WorkspaceMemberModel with_empty = member_model;
  with_empty.avatar_id = "";
  EXPECT_FALSE(app::to_domain(with_empty).avatar_id);
  member.set_avatar_id("av-1");
  EXPECT_TRUE(app::to_domain(app::WorkspaceMemberModel::from_proto(member)).has_avatar());

  quenlo::WorkspaceInvite invite;
  invite.set_id("inv-1");
  invite.set_workspace_id("ws-1");
  invite.set_created_by("u1");
  invite.set_token("tok");
  invite.set_acl(4);
  invite.set_used_count(2);
  invite.set_is_active(true);
  invite.mutable_expires_at()->set_seconds(50);
  // max_uses has not been set yet, so the model holds no value and the JSON has no such key. That
  // is how an invitation without a limit is told apart.
  const auto unlimited = app::WorkspaceInviteModel::from_proto(invite);
  EXPECT_FALSE(unlimited.max_uses);
  EXPECT_EQ(unlimited.to_json().dump(),
            R"({"id":"inv-1","workspace_id":"ws-1","created_by":"u1","token":"tok","acl":4,"used_count":2,)"
            R"("is_active":true,"expires_at":")" +
                app::date_to_json_text(DateTime::local(50 * kSecond)) + R"("})");
  // An explicit zero is a value, not a missing limit: the entity must hold 0 next to the used
  // count of 2. The workspace id and the creator have no place in the expected entity.
  invite.set_max_uses(0);
  EXPECT_EQ(
      app::to_domain(app::WorkspaceInviteModel::from_proto(invite)),
      (app::WorkspaceInvite{"inv-1", "tok", 4, 0, 2, true, DateTime::local(50 * kSecond), std::nullopt}));

  quenlo::WorkspaceActivityEvent event;
  event.set_id("e1");
  event.set_workspace_id("ws-1");
  // An action name outside any known list has to pass through both mappings as plain text.
  event.set_action("something_new");
  // Sent but empty, the reason is left out of the JSON just like the user fields that were not
  // sent.
  event.set_reason("");
  const auto bare_event = app::WorkspaceActivityEventModel::from_proto(event);
  EXPECT_EQ(bare_event.to_json().dump(), R"({"id":"e1","workspace_id":"ws-1","action":"something_new"})");
  EXPECT_EQ(app::to_domain(bare_event), (app::WorkspaceAuditEvent{"something_new", {}, {}, {}, {}}));
  event.set_user_id("u1");
  event.set_user_email("");
  event.set_user_name("Ann");
  event.set_reason("late payment");
  const auto full_event = app::WorkspaceActivityEventModel::from_proto(event);
  // The user id is kept by the model, while the entity expected below carries just the action, the
  // reason, the email and the name.
  EXPECT_EQ(full_event.user_id, "u1");
  EXPECT_EQ(app::to_domain(full_event),
            (app::WorkspaceAuditEvent{"something_new", "late payment", {}, "", "Ann"}));
}

TEST(WorkspaceModels, ListsKeepEveryCounterAndPagesTheOnesRead) {
  quenlo::ListMembersResponse members;
  members.add_members()->set_user_id("u1");
  members.add_members()->set_user_id("u2");
  // The counters are copied from the server and not worked out from the rows: two members arrive
  // here while the total stays 42.
  members.set_total(42);
  members.set_page(2);
  members.set_limit(20);
  members.set_total_pages(3);
  const auto dto = app::ListMembersResponseDto::from_proto(members);
  const auto json = dto.to_json();
  EXPECT_EQ(json.dump(), R"({"members":[{"user_id":"u1","email":"","name":"","acl":0,"online":false},)"
                         R"({"user_id":"u2","email":"","name":"","acl":0,"online":false}],)"
                         R"("total":42,"page":2,"limit":20,"total_pages":3})");
  // The limit of 20 is checked in the JSON above and not on the page entity, which is compared by
  // its total, page and page count.
  const app::PaginatedMembers page = app::to_domain(dto);
  ASSERT_EQ(page.items.size(), 2u);
  EXPECT_EQ(page.items[1].user_id, "u2");
  EXPECT_EQ(page.total, 42);
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.total_pages, 3);

  quenlo::ListWorkspacesDetailResponse workspaces;
  // Sets just the nested workspace id, which is enough to show that each row goes through the
  // detail mapping.
  workspaces.add_workspaces()->mutable_workspace()->set_id("ws-1");
  workspaces.set_total(1);
  workspaces.set_page(1);
  workspaces.set_total_pages(1);
  const auto details = app::to_domain(app::ListWorkspacesDetailResponseDto::from_proto(workspaces));
  ASSERT_EQ(details.items.size(), 1u);
  EXPECT_EQ(details.items[0].workspace.id, "ws-1");

  quenlo::ListInvitesResponse invites;
  invites.add_invites()->set_id("inv-1");
  invites.set_total(1);
  const auto invites_dto = app::ListInvitesResponseDto::from_proto(invites);
  EXPECT_EQ(invites_dto.to_json()["total"], 1);
  EXPECT_EQ(app::to_domain(invites_dto).items.at(0).id, "inv-1");

  quenlo::ListActivityJournalResponse events;
  // An untouched response still writes its empty array and zero counters, unlike the optional
  // fields above, which disappear when unset.
  EXPECT_EQ(app::ListActivityJournalResponseDto::from_proto(events).to_json().dump(),
            R"({"events":[],"total":0,"page":0,"limit":0,"total_pages":0})");
}

}  // namespace
