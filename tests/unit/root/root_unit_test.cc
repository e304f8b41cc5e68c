// The root (service administration) family without a server: the readers
// of the audit replies and the helpers the audit card derives from them.
#include <gtest/gtest.h>

#include "app/data/mappers/root_audit_readers.h"
#include "quenlo/root.pb.h"

namespace {

using app::DateTime;
using app::DeletionJournalEntry;

google::protobuf::Timestamp ts(long long seconds) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  return t;
}

TEST(RootReaders, DeletedUsersKeepTheirRowsOnly) {
  quenlo::DeletedUsersListResponse reply;
  for (int i = 0; i < 3; ++i) {
    auto* item = reply.add_items();
    item->set_user_id("u" + std::to_string(i));
    item->set_deletion_kind(i == 0 ? "self" : "by_admin");
  }
  auto* first = reply.mutable_items(0);
  *first->mutable_deleted_at() = ts(10);
  first->set_deleted_by("  a1 ");
  first->set_deleted_by_email(" ");
  first->set_reason(" spam ");
  first->set_has_consents(true);
  reply.set_total(120);
  reply.set_page(1);
  reply.set_limit(50);

  const app::DeletedUsersPage page = app::deleted_users_from_proto(reply);
  ASSERT_EQ(page.items.size(), 3u);
  EXPECT_EQ(page.items[0], (app::DeletedUserRecord{"u0", "self", DateTime::local(10'000'000), "a1",
                                                   std::nullopt, "spam", true, false}));
  EXPECT_EQ(page.items[0].actor_label(), "a1");
  EXPECT_EQ(page.items[2], (app::DeletedUserRecord{"u2", "by_admin", std::nullopt, std::nullopt, std::nullopt,
                                                   std::nullopt, false, false}));
}

TEST(RootReaders, JournalEntriesTellAbsentCodeFactsFromFalseOnes) {
  quenlo::DeletionJournalSearchResponse reply;
  auto* plain = reply.add_entries();
  plain->set_id("j1");
  plain->set_target_user_id("t1");
  plain->set_actor_user_id("");
  plain->set_action("anonymized");
  plain->add_scrubbed("email");
  plain->add_scrubbed("name");
  plain->set_ip(" 10.0.0.1 ");
  *plain->mutable_created_at() = ts(5);
  auto* coded = reply.add_entries();
  coded->set_actor_user_id("u1");
  coded->set_action("self_confirmed");
  coded->set_reason("bye");
  coded->set_user_agent("quenlo");
  coded->set_code_sent_fingerprint("");
  coded->set_code_entered_fingerprint("B");
  coded->set_code_match(false);

  const app::DeletionJournalPage page = app::deletion_journal_from_proto(reply);
  ASSERT_EQ(page.entries.size(), 2u);
  EXPECT_EQ(page.entries[0], (DeletionJournalEntry{std::nullopt,
                                                   "anonymized",
                                                   std::nullopt,
                                                   {"email", "name"},
                                                   "10.0.0.1",
                                                   std::nullopt,
                                                   std::nullopt,
                                                   std::nullopt,
                                                   std::nullopt,
                                                   DateTime::local(5'000'000)}));
  EXPECT_EQ(page.entries[1], (DeletionJournalEntry{"u1",
                                                   "self_confirmed",
                                                   "bye",
                                                   {},
                                                   std::nullopt,
                                                   "quenlo",
                                                   std::nullopt,
                                                   "B",
                                                   false,
                                                   std::nullopt}));
}

TEST(RootReaders, AuditMatchesConsentsAndBilling) {
  quenlo::UserAuditSearchResponse audit;
  auto* m = audit.add_matches();
  m->set_user_id("u1");
  m->set_state("anonymized");
  *m->mutable_deleted_at() = ts(7);
  m->set_consents_count(3);
  m->set_transactions_count(5'000'000'000LL);
  m->set_subscriptions_count(1);
  m->set_journal_entries_count(2);
  m->set_deleted_by("a1");
  m->set_deleted_by_email(" admin@b.c ");
  m->set_deletion_kind("by_admin");
  m->set_reason("");
  const auto matches = app::user_audit_from_proto(audit);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0],
            (app::UserAuditMatch{"u1", "anonymized", "by_admin", std::nullopt, DateTime::local(7'000'000),
                                 "a1", "admin@b.c", 3, 5'000'000'000LL, 1, 2}));
  EXPECT_EQ(matches[0].actor_label(), "admin@b.c");

  quenlo::UserConsentsRootResponse consents;
  auto* c = consents.add_items();
  c->set_kind("offer");
  c->set_action("granted");
  c->set_policy_version("3");
  c->set_document_sha256("ab12");
  *c->mutable_created_at() = ts(9);
  EXPECT_EQ(
      app::consents_from_proto(consents),
      (std::vector<app::UserConsentAuditItem>{{"offer", "granted", "3", std::nullopt, "ab12", std::nullopt,
                                               std::nullopt, DateTime::local(9'000'000)}}));

  quenlo::UserBillingRootResponse billing;
  billing.set_total(2);
  auto* t = billing.add_transactions();
  t->set_id("x1");
  t->set_workspace_id("w1");
  t->set_type("topup");
  t->set_amount("100.00");
  t->set_balance_after(" ");
  t->set_payment_id("p1");
  t->set_currency("RUB");
  auto* s = billing.add_subscriptions();
  s->set_id("s1");
  s->set_workspace_id("w1");
  s->set_plan_name("Pro");
  s->set_status("active");
  *s->mutable_expires_at() = ts(11);
  const app::UserBillingAudit history = app::billing_audit_from_proto(billing);
  EXPECT_EQ(
      history.transactions,
      (std::vector<app::UserBillingAuditTransaction>{
          {"w1", std::nullopt, "topup", "100.00", std::nullopt, "p1", std::nullopt, "RUB", std::nullopt}}));
  EXPECT_EQ(history.subscriptions, (std::vector<app::UserBillingAuditSubscription>{
                                       {"w1", "Pro", "active", std::nullopt, DateTime::local(11'000'000)}}));
}

TEST(RootHelpers, ActorLabels) {
  struct Case {
    std::optional<std::string> id, email;
    std::string label;
  };
  for (const Case& c : std::vector<Case>{{"id-1", "  who@b.c ", "who@b.c"},
                                         {" id-1 ", "", "id-1"},
                                         {" id-1 ", "   ", "id-1"},
                                         {std::nullopt, std::nullopt, ""},
                                         {std::nullopt, "x@b.c", "x@b.c"}}) {
    EXPECT_EQ(app::deletion_actor_label(c.id, c.email), c.label) << c.label;
  }
}

DeletionJournalEntry journal(std::string action, std::optional<std::string> sent,
                             std::optional<std::string> entered = std::nullopt,
                             std::optional<bool> match = std::nullopt) {
  DeletionJournalEntry e;
  e.action = std::move(action);
  e.code_sent_fingerprint = std::move(sent);
  e.code_entered_fingerprint = std::move(entered);
  e.code_match = match;
  return e;
}

TEST(RootHelpers, SelfDeletionCodeProof) {
  const app::SelfDeletionCodeProof both = app::self_deletion_code_proof(
      {journal("self_requested", "A"), journal("self_confirmed", std::nullopt, "B", true)});
  EXPECT_EQ(both, (app::SelfDeletionCodeProof{"A", "B", true}));
  EXPECT_TRUE(both.has_fingerprints());

  EXPECT_EQ(app::self_deletion_code_proof({journal("self_requested", "A1"), journal("self_cancelled", "Z"),
                                           journal("self_requested", "A2")}),
            (app::SelfDeletionCodeProof{"A2", std::nullopt, std::nullopt}));

  // The confirmation's own sent fingerprint wins over the request's.
  EXPECT_EQ(
      app::self_deletion_code_proof({journal("self_requested", "A"),
                                     journal("self_confirmed", "C", "B", false), journal("anonymized", "X")}),
      (app::SelfDeletionCodeProof{"C", "B", false}));

  const app::SelfDeletionCodeProof none = app::self_deletion_code_proof({journal("anonymized", "X")});
  EXPECT_EQ(none, app::SelfDeletionCodeProof{});
  EXPECT_FALSE(none.has_fingerprints());
  EXPECT_FALSE((app::SelfDeletionCodeProof{"", "", true}).has_fingerprints());
}

TEST(RootHelpers, AdminErase) {
  EXPECT_TRUE(
      app::journal_shows_admin_erase({journal("self_requested", "A"), journal("anonymized", std::nullopt)}));
  EXPECT_FALSE(app::journal_shows_admin_erase({journal("hard_deleted", std::nullopt)}));
  EXPECT_FALSE(app::journal_shows_admin_erase({}));
}

}  // namespace
