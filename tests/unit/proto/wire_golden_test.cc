// Golden encodings: per file family, representative messages encode to bytes
// worked out by hand from the published tags, and decode back to themselves.
// The cases lean on the traps: gaps and shifted tags, renumbered copies,
// tags past 15 (two-byte keys), negative role sets, packed ids, maps, nested
// messages, Timestamps, and optional fields present with their default value.
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "quenlo/auth.pb.h"
#include "quenlo/billing.pb.h"
#include "quenlo/check.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/consent.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/ombrel.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/user.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_reports.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/unit/proto/wire_bytes.h"

namespace {

using google::protobuf::Message;

// One row of a table: how to build a message, and the bytes it must encode to and decode from. The
// message type is hidden behind Message, so one vector can hold rows for unrelated types.
struct Golden {
  // Full protobuf name, used only to label failures.
  std::string type;
  std::function<std::unique_ptr<Message>()> make;
  std::string wire;
};

// Builds a row for message type M. The rows pass a generic lambda, which converts to void (*)(M&)
// once M is named, so it must capture nothing. Without fill the message stays empty, which is what
// the rows with "" as wire check: an empty message encodes to zero bytes.
template <class M>
Golden golden(const char* wire, void (*fill)(M&) = nullptr) {
  // make holds a copy of the function pointer, and each call builds a fresh message, so the row
  // owns no message and can be copied into the table's vector.
  return {M::descriptor()->full_name(),
          [fill] {
            auto m = std::make_unique<M>();
            if (fill) fill(*m);
            return m;
          },
          wire};
}

// Checks each row in both directions. A mismatch is recorded by EXPECT and the loop goes on, but a
// failed ASSERT returns from this function, so the rows after it are not run.
void expect_goldens(const std::vector<Golden>& table) {
  for (const Golden& g : table) {
    SCOPED_TRACE(g.type + " <- " + g.wire);
    std::unique_ptr<Message> message = g.make();
    const std::string expected = test::wire_bytes(g.wire);
    // Bytes are compared one for one, which works because the encoder writes fields in order of
    // their numbers, whatever order fill set them in. Map entries have no such fixed order, so
    // each map in these tables holds a single entry; a row with two could fail at random.
    std::string encoded;
    ASSERT_TRUE(message->SerializeToString(&encoded));
    // Compared as hex, so that a failure prints readable bytes that can be held against the row.
    EXPECT_EQ(test::wire_hex(encoded), test::wire_hex(expected));
    std::unique_ptr<Message> decoded(message->New());
    // Parses the hand-written bytes rather than encoded, so decoding is checked even where
    // encoding went wrong, and an error made the same way in both directions still shows.
    ASSERT_TRUE(decoded->ParseFromString(expected));
    // Equals also compares presence: an optional field set to 0 differs from one that is absent,
    // so a decoder that lost 18 00 would be caught here.
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*decoded, *message))
        << decoded->DebugString();
  }
}

// Sets both parts of a Timestamp. Zero parts are left off the wire, because seconds and nanos have
// no presence: 1 second and 0 nanos is just 08 01, and a time with both at zero is an empty
// message.
void set_time(google::protobuf::Timestamp* t, int64_t seconds, int32_t nanos = 0) {
  t->set_seconds(seconds);
  t->set_nanos(nanos);
}

// Bits 63 and 1: a role set that reads as a negative number.
constexpr int64_t kBits63And1 = std::numeric_limits<int64_t>::min() | 2;

// Several rows here have neither fill nor bytes: they pin requests that carry no fields when
// nothing is set.
TEST(WireGolden, AccountFiles) {
  expect_goldens({
      golden<quenlo::User>(
          "0A 01 'u' 22 08 08 01 10 80 CA B5 EE 01 30 82 80 80 80 80 80 80 80 80 01 82 01 01 'x'",
          [](auto& m) {
            m.set_id("u");
            // Field 4 takes 8 bytes: 08 01 for the second and 10 80 CA B5 EE 01 for 500000000
            // nanos. A varint holds seven bits per byte, lowest first, with the top bit set on all
            // but the last byte.
            set_time(m.mutable_vemail_at(), 1, 500000000);
            // Bit 1 lands in the first byte, 82, and bit 63 in the tenth, 01, since nine bytes
            // cover only bits 0 to 62. The eight 80 bytes between carry zeros.
            m.set_acl(kBits63And1);
            // avatar_id has no presence, so an empty string leaves no trace in the bytes; nothing
            // stands between acl at 30 and deleted_by at 82 01.
            m.set_avatar_id("");
            // Field 16 is the first whose key needs two bytes: 16 << 3 | 2 = 130, written 82 01.
            // The 01 after it is the length.
            m.set_deleted_by("x");
          }),
      golden<quenlo::UUIDArrayRequest>(""),
      golden<quenlo::LogoutRequest>(""),
      golden<quenlo::HealthRequest>(""),
      golden<quenlo::GetAclWsInfoRequest>(""),
      golden<quenlo::GetCurrentUserRequest>(""),
      golden<quenlo::LoginRequest>("0A 01 'a' 12 01 'b'",
                                   [](auto& m) {
                                     m.set_email("a");
                                     m.set_password("b");
                                   }),
      golden<quenlo::RegisterRequest>("0A 01 'e' 12 01 'n' 1A 01 'p' 22 02 'en'",
                                      [](auto& m) {
                                        m.set_email("e");
                                        m.set_name("n");
                                        m.set_password("p");
                                        m.set_language("en");
                                      }),
      // Completing a pending sign-in: fields 1, 6 and 7 only.
      golden<quenlo::OAuthCompleteRequest>(
          "0A 02 'vk' 32 01 'p' 3A 0E 0A 09 0A 01 'd' 12 01 'k' 1A 01 '1' 1A 01 'q'",
          [](auto& m) {
            m.set_provider("vk");
            // 32 is field 6. Fields 2 to 5 are not set and must not appear, not even as empty
            // strings.
            m.set_pending_id("p");
            // Lengths nest: the item takes three strings of 3 bytes each, so 09; with its own key
            // and length that is 11, and user_agent adds 3, which gives 0E for legal.
            auto* item = m.mutable_legal()->add_items();
            item->set_id("d");
            item->set_kind("k");
            item->set_version("1");
            // mutable_legal returns the submessage already created above, so user_agent joins the
            // item instead of replacing it.
            m.mutable_legal()->set_user_agent("q");
          }),
      golden<quenlo::OAuthCompleteRequest>("0A 02 'vk' 12 00",
                                           [](auto& m) {
                                             m.set_provider("vk");
                                             // code has presence, so setting it to "" writes 12
                                             // 00. Compare avatar_id in the User row, where an
                                             // empty string is dropped.
                                             m.set_code("");
                                           }),
      golden<quenlo::TokenPairResponse>("0A 01 'a' 12 01 'r'",
                                        [](auto& m) {
                                          m.set_access_token("a");
                                          m.set_refresh_token("r");
                                        }),
      golden<quenlo::HealthResponse>("12 01 '1' 1A 08 0A 02 'db' 12 02 'ok'",
                                     [](auto& m) {
                                       m.set_version("1");
                                       (*m.mutable_checks())["db"] = "ok";
                                     }),
      golden<quenlo::AclRoleInfo>("0A 04 'root' 10 3F",
                                  [](auto& m) {
                                    m.set_name("root");
                                    // The number of the bit, not a mask: 63 is 3F and fits in one
                                    // byte.
                                    m.set_bit(63);
                                  }),
      golden<quenlo::AvatarResponse>("0A 01 'a' 18 00",
                                     [](auto& m) {
                                       m.set_id("a");
                                       // size has presence, so a zero size is sent as 18 00 and
                                       // stays distinct from an unknown one.
                                       m.set_size(0);
                                     }),
      golden<quenlo::SelfDeletionRequestResponse>(
          "0A 06 08 80 E2 CF AA 06 10 01 22 09 12 01 'W' 1A 04 '1.50'",
          [](auto& m) {
            // 1700000000 takes five varint bytes, 80 E2 CF AA 06; with the key 08 the Timestamp is
            // 6 bytes long.
            set_time(m.mutable_expires_at(), 1700000000);
            m.set_password_required(true);
            auto* w = m.add_owned_workspaces();
            // In the nested message name is field 2 and balance field 3, hence 12 and 1A; field 1
            // is left unset. The two take 3 and 6 bytes, which gives the length 09.
            w->set_name("W");
            w->set_balance("1.50");
          }),
  });
}

// Several messages here have gaps between the tags in use, and optional numbers and flags that
// must reach the wire even when they are 0 or false.
TEST(WireGolden, AdministrationFiles) {
  expect_goldens({
      // The search text sits at tag 14.
      golden<quenlo::ListUsersRequest>("08 01 10 14 72 04 'ivan'",
                                       [](auto& m) {
                                         m.set_page(1);
                                         m.set_limit(20);
                                         // 72 is 14 << 3 | 2. Up to field 15 a key still fits in
                                         // one byte.
                                         m.set_search("ivan");
                                       }),
      golden<quenlo::UpdateUserRequest>("0A 01 'u' 20 FF FF FF FF FF FF FF FF FF 01",
                                        [](auto& m) {
                                          m.set_id("u");
                                          // A negative int64 is encoded as its 64-bit two's
                                          // complement, so -1 always takes ten bytes: nine FF with
                                          // seven one-bits each, then 01 for bit 63.
                                          m.set_acl(-1);
                                        }),
      golden<quenlo::DeletionJournalEntry>("18 04 70 00",
                                           [](auto& m) {
                                             m.set_target_role(4);
                                             // 70 00 is field 14 holding false. It must be
                                             // written, because a reader tells a code that did not
                                             // match from an entry without has_code_match.
                                             m.set_code_match(false);
                                           }),
      golden<quenlo::SearchDeletionJournalRequest>("12 01 't' 38 01 40 32",
                                                   [](auto& m) {
                                                     // 12 is field 2, then 38 and 40 are fields 7 and 8.
                                                     // The filters between them are unset and leave no
                                                     // bytes; 50 is 32 in hex.
                                                     m.set_target_user_id("t");
                                                     m.set_page(1);
                                                     m.set_limit(50);
                                                   }),
      // The total comes first.
      golden<quenlo::UserBillingRootResponse>("08 03 12 06 2A 04 '9.99'",
                                              [](auto& m) {
                                                m.set_total(3);
                                                // amount is field 5 of the transaction, 2A 04
                                                // '9.99', which is 6 bytes. Amounts travel as text,
                                                // so the digits arrive exactly as written.
                                                m.add_transactions()->set_amount("9.99");
                                              }),
      golden<quenlo::BillingPlan>("0A 01 'p' 22 05 '10.00' 30 00 38 01 52 00",
                                  [](auto& m) {
                                    m.set_id("p");
                                    m.set_price("10.00");
                                    // Written as 30 00, because max_members has presence: a limit
                                    // of 0 is not the same as no limit given.
                                    m.set_max_members(0);
                                    m.set_is_active(true);
                                    // Calling the mutable accessor is enough to make the
                                    // submessage present. It is empty, so field 10 is written with
                                    // length zero, 52 00.
                                    m.mutable_effective_at();
                                  }),
      // Without a date the revision still carries an empty Timestamp.
      golden<quenlo::UpdatePlanRevisionRequest>("0A 01 'p' 12 01 'r' 1A 01 '5' 32 00",
                                                [](auto& m) {
                                                  m.set_plan_id("p");
                                                  m.set_revision_id("r");
                                                  m.set_price("5");
                                                  // Creates the Timestamp without setting a time,
                                                  // giving 32 00. Dropping this call would drop field
                                                  // 6 from the bytes, and the row would fail.
                                                  m.mutable_effective_at();
                                                }),
      golden<quenlo::SaveBillingPolicyRequest>("0A 01 'd' 10 01 20 00",
                                               [](auto& m) {
                                                 m.set_default_plan_id("d");
                                                 m.set_beta_enabled(true);
                                                 // 20 00 is field 4 with an explicit zero, which is
                                                 // kept since the field has presence.
                                                 m.set_beta_period_days(0);
                                               }),
      golden<quenlo::Subscription>("0A 01 's' 42 02 08 02 72 01 'o'",
                                   [](auto& m) {
                                     m.set_id("s");
                                     // Field 8 with a Timestamp of 2 seconds: 42 is the key, 02
                                     // the length and 08 02 the content.
                                     set_time(m.mutable_created_at(), 2);
                                     m.set_origin("o");
                                   }),
      golden<quenlo::MyBillingNumbersResponse>("08 80 80 80 80 80 20 12 05 0A 01 'w' 18 07",
                                               [](auto& m) {
                                                 // A value beyond 32 bits. Five 80 bytes cover bits 0
                                                 // to 34, and the sixth holds bit 40 as 1 << 5, which
                                                 // is 20.
                                                 m.set_user_no(int64_t{1} << 40);
                                                 auto* w = m.add_workspaces();
                                                 w->set_id("w");
                                                 w->set_public_no(7);
                                               }),
      golden<quenlo::UUIDArrayRequest>("0A 01 'a' 0A 01 'b'",
                                       [](auto& m) {
                                         // Repeated strings are never packed: each element repeats
                                         // the key 0A, in the order added.
                                         m.add_ids("a");
                                         m.add_ids("b");
                                       }),
  });
}

// Rows with dates held as text, nested lists and sizes that need more than one varint byte.
TEST(WireGolden, ContentFiles) {
  expect_goldens({
      // Tag 13 is not assigned.
      golden<quenlo::ConsentItem>("0A 01 'c' 72 0A '2026-04-25'",
                                  [](auto& m) {
                                    m.set_id("c");
                                    // 72 is field 14. The date is a string of ten characters, so
                                    // its length is 0A and no Timestamp is involved.
                                    m.set_valid_from("2026-04-25");
                                  }),
      golden<quenlo::GrantCookieConsentRequest>(
          "0A 01 'c' 12 0A '2026-04-25' 1A 09 'necessary' 1A 09 'analytics'",
          [](auto& m) {
            m.set_consent_id("c");
            m.set_policy_version("2026-04-25");
            // Each category is written as its own field 3, 1A 09 and nine letters; the order of
            // the calls is the order on the wire.
            m.add_categories("necessary");
            m.add_categories("analytics");
          }),
      golden<quenlo::DocumentMessage>("0A 01 'd' 28 AC 02 3A 00 4A 02 08 01",
                                      [](auto& m) {
                                        m.set_id("d");
                                        // 300 is 2 * 128 + 44: the first byte is 44 with the top
                                        // bit set, AC, and the second is 02.
                                        m.set_size(300);
                                        // note has presence, so the empty text is sent as 3A 00.
                                        // The sparse row in wire_decoding_test.cc covers the
                                        // opposite case, where has_note is false.
                                        m.set_note("");
                                        set_time(m.mutable_created_at(), 1);
                                      }),
      golden<quenlo::DocumentResponse>("0A 03 0A 01 'd' 12 12 0A 0D 'stock_journal' 12 01 'e'",
                                       [](auto& m) {
                                         m.mutable_document()->set_id("d");
                                         // The link holds 2 + 13 bytes for 'stock_journal' and 3
                                         // for 'e', 18 in all, so its length byte is 12 in hex.
                                         // The 12 before it is the key of field 2.
                                         auto* link = m.add_links();
                                         link->set_entity_type("stock_journal");
                                         link->set_entity_id("e");
                                       }),
      golden<quenlo::OmbrelConversionsListResponse>("0A 05 0A 01 'o' 38 05 10 01 18 01 20 14 28 01",
                                                    [](auto& m) {
                                                      auto* c = m.add_conversions();
                                                      c->set_id("o");
                                                      // Inside the conversion source_size is field 7, 38
                                                      // 05. The paging counters that follow belong to the
                                                      // outer message and take fields 2 to 5.
                                                      c->set_source_size(5);
                                                      m.set_total(1);
                                                      m.set_page(1);
                                                      m.set_limit(20);
                                                      m.set_total_pages(1);
                                                    }),
      golden<quenlo::LegalDocumentItem>("12 05 'offer' 48 01 58 80 A3 05",
                                        [](auto& m) {
                                          m.set_kind("offer");
                                          m.set_has_file(true);
                                          // 86400 is 675 * 128, so its lowest seven bits are zero:
                                          // 80, then A3 05 for 675 = 5 * 128 + 35. 58 is field 11.
                                          m.set_grace_seconds(86400);
                                        }),
      golden<quenlo::ListLegalDocumentsRequest>(""),
      golden<quenlo::AcceptLegalRequest>("0A 06 12 01 'u' 1A 01 'q'",
                                         [](auto& m) {
                                           // In the nested message page_url is field 2 and
                                           // user_agent field 3, so field 1, the items, stays out
                                           // when none are added. Both calls fill the same
                                           // submessage.
                                           m.mutable_legal()->set_page_url("u");
                                           m.mutable_legal()->set_user_agent("q");
                                         }),
      // The fork command: kind, source id as version, "fork" as file name.
      golden<quenlo::UploadLegalDocumentRequest>("0A 05 'offer' 1A 03 'id1' 2A 04 'fork'",
                                                 [](auto& m) {
                                                   m.set_kind("offer");
                                                   // 1A is field 3 and 2A field 5: the unset field 4
                                                   // between them leaves no bytes.
                                                   m.set_version("id1");
                                                   m.set_filename("fork");
                                                 }),
  });
}

// Rows for broadcasts, notifications and issues, among them messages that look alike but number
// their fields differently.
TEST(WireGolden, MessagingFiles) {
  expect_goldens({
      // Paging counters at 13 to 16; 16 needs a two-byte key.
      golden<quenlo::BroadcastReportResponse>("0A 01 'b' 38 02 68 03 70 01 78 64 80 01 01",
                                              [](auto& m) {
                                                m.set_broadcast_id("b");
                                                // 38 is field 7. The fields between it and
                                                // broadcast_id stay unset, so the two sit next to
                                                // each other in the bytes.
                                                m.set_read(2);
                                                m.set_total(3);
                                                m.set_page(1);
                                                // 100 is 64 in hex and stays below 128, so one byte
                                                // is enough.
                                                m.set_limit(100);
                                                m.set_total_pages(1);
                                              }),
      // The same fields as the create request, one tag later.
      golden<quenlo::UpdateBroadcastTemplateRequest>(
          "0A 01 't' 12 01 'n' 1A 08 0A 02 'en' 12 02 'Hi' 42 01 '2'",
          [](auto& m) {
            // With id at field 1, name, title and version sit at 2, 3 and 8; the create request
            // below has them at 1, 2 and 7. Bytes of one read as the other would put the id into
            // name.
            m.set_id("t");
            m.set_name("n");
            (*m.mutable_title())["en"] = "Hi";
            m.set_version("2");
          }),
      golden<quenlo::CreateBroadcastTemplateRequest>("0A 01 'n' 12 08 0A 02 'en' 12 02 'Hi' 3A 01 '2'",
                                                     [](auto& m) {
                                                       m.set_name("n");
                                                       (*m.mutable_title())["en"] = "Hi";
                                                       m.set_version("2");
                                                     }),
      golden<quenlo::BroadcastTemplateResponse>("0A 03 0A 01 't'",
                                                [](auto& m) { m.mutable_template_()->set_id("t"); }),
      golden<quenlo::CreateBroadcastRequest>("22 08 'markdown' 2A 03 'all'",
                                             [](auto& m) {
                                               // 22 and 2A are fields 4 and 5. No send_at is set
                                               // here, so nothing follows the target; the next row
                                               // has the time.
                                               m.set_body_format("markdown");
                                               m.set_target("all");
                                             }),
      golden<quenlo::CreateBroadcastRequest>("2A 03 'all' 3A 06 08 80 E2 CF AA 06",
                                             [](auto& m) {
                                               m.set_target("all");
                                               // Field 7 holds the whole Timestamp, so its length
                                               // 06 counts the key 08 and the five bytes of
                                               // 1700000000.
                                               set_time(m.mutable_send_at(), 1700000000);
                                             }),
      golden<quenlo::MarkAllNotificationsReadRequest>(""),
      golden<quenlo::Notification>("0A 01 'n' 7A 02 08 01",
                                   [](auto& m) {
                                     m.set_id("n");
                                     // 7A is 15 << 3 | 2, the highest field number with a one-byte
                                     // key.
                                     set_time(m.mutable_created_at(), 1);
                                   }),
      golden<quenlo::UnreadCountResponse>("08 80 80 80 80 20",
                                          [](auto& m) { m.set_count(int64_t{1} << 33); }),
      golden<quenlo::AdminListNotificationsRequest>("28 01 30 02 38 14 42 02 'ru'",
                                                    [](auto& m) {
                                                      // true is the varint 01, so 28 01 is field 5. Fields
                                                      // 1 to 4 are unset, and the row starts with this
                                                      // one.
                                                      m.set_only_unread(true);
                                                      m.set_page(2);
                                                      m.set_limit(20);
                                                      m.set_language("ru");
                                                    }),
      golden<quenlo::AdminPurgeRecipientsBatchRequest>("0A 06 0A 01 'n' 12 01 'u'",
                                                       [](auto& m) {
                                                         // add_items returns a pointer into the request,
                                                         // which keeps ownership. The two strings of 3 bytes
                                                         // each give the item its length 06.
                                                         auto* item = m.add_items();
                                                         item->set_notification_id("n");
                                                         item->set_user_id("u");
                                                       }),
      // Tag 11 is not used.
      golden<quenlo::Issue>("0A 01 'i' 50 80 08 62 01 'a'",
                            [](auto& m) {
                              m.set_id("i");
                              // 1024 is 8 * 128, so the first byte carries only zeros: 80 08. The
                              // key 50 is field 10, and 62 after it is field 12.
                              m.set_log_size(1024);
                              m.set_resolved_by("a");
                            }),
      golden<quenlo::IssueLogContentResponse>("0A 01 't' 12 01 'f'",
                                              [](auto& m) {
                                                m.set_content_type("t");
                                                m.set_filename("f");
                                              }),
      golden<quenlo::IssueFileUpload>("0A 01 'f' 12 01 'x'",
                                      [](auto& m) {
                                        m.set_filename("f");
                                        // Raw content travels like text, a length and then the
                                        // bytes; here it is the single byte 78 of 'x'.
                                        m.set_data("x");
                                      }),
      golden<quenlo::ResolveIssuesBatchRequest>("0A 01 'a' 12 01 'n' 1A 06 0A 01 'f' 12 01 01",
                                                [](auto& m) {
                                                  m.add_ids("a");
                                                  m.set_note("n");
                                                  auto* file = m.add_files();
                                                  file->set_filename("f");
                                                  // The byte 01 is written in hex in the row because
                                                  // it is no printable text. The argument is a C
                                                  // string and would end at the first zero byte, so
                                                  // content holding 00 needs an explicit length.
                                                  file->set_data("\x01");
                                                }),
  });
}

// The shared error types from google.rpc. Status carries its details packed in Any, so the second
// row checks a message inside a message that names its own type.
TEST(WireGolden, ErrorDetails) {
  expect_goldens({
      golden<google::rpc::ErrorInfo>("0A 05 '20003' 1A 0A 0A 04 'lang' 12 02 'ru'",
                                     [](auto& m) {
                                       // reason is field 1 and metadata field 3. Field 2, the
                                       // domain, is not set, so 1A follows directly after the
                                       // text.
                                       m.set_reason("20003");
                                       (*m.mutable_metadata())["lang"] = "ru";
                                     }),
      golden<google::rpc::Status>("08 10 12 01 'x' 1A 3F 0A 28 'type.googleapis.com/google.rpc.ErrorInfo' 12 "
                                  "13 0A 05 '20003' 1A 0A 0A 04 "
                                  "'lang' 12 02 'ru'",
                                  [](auto& m) {
                                    // 16 is the code for UNAUTHENTICATED; in hex it is 10, the
                                    // byte after the key 08.
                                    m.set_code(16);
                                    m.set_message("x");
                                    google::rpc::ErrorInfo info;
                                    info.set_reason("20003");
                                    (*info.mutable_metadata())["lang"] = "ru";
                                    // PackFrom serializes info into an Any: the type URL at field
                                    // 1, 40 characters or 28 in hex, and the encoded ErrorInfo at
                                    // field 2, 19 bytes or 13. With two bytes of key and length
                                    // for each, that is 63, the 3F in front. The 19 bytes are the
                                    // same as in the row above.
                                    m.add_details()->PackFrom(info);
                                  }),
  });
}

// Units use packed int32 lists, while organisations use tags above 15, so this table has the most
// two-byte keys. The id lists without elements encode to nothing, not to an empty packed block.
TEST(WireGolden, CatalogueFiles) {
  expect_goldens({
      golden<quenlo::ListUnitIDResponse>("0A 04 01 02 AC 02",
                                         [](auto& m) {
                                           // Packed: one key 0A, one length, then the values back
                                           // to back. The length 04 counts bytes and not elements,
                                           // as 300 takes two of them.
                                           m.add_ids(1);
                                           m.add_ids(2);
                                           m.add_ids(300);
                                         }),
      golden<quenlo::DeleteWsUnitBatchRequest>("0A 01 07", [](auto& m) { m.add_ids(7); }),
      golden<quenlo::ListUnitIDRequest>(""),
      golden<quenlo::GetWsUnitBatchRequest>(""),
      golden<quenlo::DeleteUnitBatchRequest>(""),
      golden<quenlo::ListINNsRequest>(""),
      golden<quenlo::UnitData>(
          "0A 06 0A 01 'm' 1A 01 '1' 12 10 0A 02 'km' 12 0A 0A 02 'km' 1A 04 '1000' 18 03",
          [](auto& m) {
            // The base unit takes fields 1 and 3 of UnitItem, 3 bytes each, so its length is 06.
            m.mutable_base()->set_name("m");
            m.mutable_base()->set_to_base("1");
            // operator[] creates the entry, and the reference fills it in place. 'km' stands twice
            // in the bytes, as the map key and as the unit's name: 4 bytes of key, 2 of key and
            // length for the value and 10 of value make 16, written 10.
            quenlo::UnitItem& km = (*m.mutable_additional())["km"];
            km.set_name("km");
            km.set_to_base("1000");
            m.set_precision(3);
          }),
      // The same organisation as a create request and as a record: other tags.
      golden<quenlo::CreateOrgRequest>("0A 04 '7700' 4A 01 'A' 90 01 02 9A 01 01 '1' AA 01 04 08 80 A3 05",
                                       [](auto& m) {
                                         m.set_inn("7700");
                                         // Address at field 9, branch count at 18, phones at 19,
                                         // date at 21. 90 01 is 0x10 + 128 = 144 = 18 << 3.
                                         m.set_address_full("A");
                                         m.set_branch_count(2);
                                         m.add_phones("1");
                                         set_time(m.mutable_registration_date(), 86400);
                                       }),
      golden<quenlo::Org>("0A 04 '7700' 4A 04 08 80 A3 05 5A 01 'A' A0 01 02 BA 01 01 '1'",
                          [](auto& m) {
                            m.set_inn("7700");
                            m.set_address_full("A");
                            m.set_branch_count(2);
                            m.add_phones("1");
                            // Set last but written second, since the date is field 9 here. In
                            // CreateOrgRequest field 9 is the address, and both have wire type 2,
                            // so a mixed-up tag would not be noticed by the wire type alone.
                            set_time(m.mutable_registration_date(), 86400);
                          }),
      // Two tags higher than Org: tag 25 holds phones here.
      golden<quenlo::WsOrg>("1A 04 '7700' CA 01 01 '1' CA 01 01 '2' E0 01 01 FA 01 02 08 01",
                            [](auto& m) {
                              // inn is at field 3 here, 1A, against field 1 in Org.
                              m.set_inn("7700");
                              m.add_phones("1");
                              m.add_phones("2");
                              // E0 01 is 224 = 28 << 3, a varint field with a two-byte key; the
                              // last 01 is the value. updated_at follows at field 31, FA 01.
                              m.set_is_own(true);
                              set_time(m.mutable_updated_at(), 1);
                            }),
      golden<quenlo::UpdateWsOrgRequest>("0A 01 '1' 4A 01 'x' 50 01 5A 01 'n'",
                                         [](auto& m) {
                                           m.set_inn("1");
                                           // Fields 9, 10 and 11 in a row. What is not set between
                                           // inn and alias stays off the wire.
                                           m.set_alias("x");
                                           m.set_is_own(true);
                                           m.set_notes("n");
                                         }),
      golden<quenlo::SearchOrgsRequest>("0A 03 'abc' 10 01 18 14 22 06 'ACTIVE'",
                                        [](auto& m) {
                                          m.set_query("abc");
                                          m.set_page(1);
                                          m.set_limit(20);
                                          // status is a repeated string: a single value still
                                          // takes its own key and length, 22 06.
                                          m.add_status("ACTIVE");
                                        }),
      golden<quenlo::SearchOrgsResponse>("10 01 30 01 38 02",
                                         [](auto& m) {
                                           m.set_total(1);
                                           // The counters are fields 2, 6 and 7. The results
                                           // themselves are not set, so the list leaves no bytes.
                                           m.set_db_count(1);
                                           m.set_dadata_count(2);
                                         }),
      golden<quenlo::WsUnit>("08 05 22 02 18 02 28 00",
                             [](auto& m) {
                               m.set_id(5);
                               // units is field 4 and its precision field 3, the same 18 key that
                               // UnitData shows above. Only the nested field is set, so the length
                               // is 02.
                               m.mutable_units()->set_precision(2);
                               // Zero is written as 28 00, because source_id has presence;
                               // wire_decoding_test.cc checks that it reads as absent when left
                               // out.
                               m.set_source_id(0);
                             }),
      golden<quenlo::CreateBranchRequest>("0A 01 '1' 12 06 0A 01 'k' 12 01 'a'",
                                          [](auto& m) {
                                            m.set_inn("1");
                                            // kpp and address_full belong to the nested branch,
                                            // fields 1 and 2 there, while inn stays in the outer
                                            // request. Hence 0A appears twice with different
                                            // meanings.
                                            m.mutable_branch()->set_kpp("k");
                                            m.mutable_branch()->set_address_full("a");
                                          }),
      golden<quenlo::UpdateWsBankAccountRequest>("0A 01 '1' 12 01 'k' 1A 01 's' 2A 01 'b'",
                                                 [](auto& m) {
                                                   m.set_inn("1");
                                                   m.set_kpp("k");
                                                   m.set_settlement_account("s");
                                                   // 2A is field 5. Field 4 is not set, so the bytes
                                                   // jump from the account at 1A to bik.
                                                   m.set_bik("b");
                                                 }),
  });
}

// Access values in this table are int64 fields that may have bit 63 set, so they take up to ten
// bytes.
TEST(WireGolden, WorkspaceFile) {
  expect_goldens({
      // Tag 6 unused: callerAcl at 7, planChangeLocked at 8.
      golden<quenlo::WorkspaceDetail>("0A 03 0A 01 'w' 18 03 38 80 80 80 80 80 80 80 80 80 01 40 01",
                                      [](auto& m) {
                                        m.mutable_workspace()->set_id("w");
                                        m.set_members_total(3);
                                        // Only bit 63 is set: nine 80 bytes carry zeros for bits 0
                                        // to 62, and the tenth holds the bit itself, 01. The
                                        // smallest int64 needs as many bytes as -1.
                                        m.set_caller_acl(std::numeric_limits<int64_t>::min());
                                        m.set_plan_change_locked(true);
                                      }),
      golden<quenlo::UpdateMemberACLRequest>("0A 01 'w' 12 01 'm' 18 82 80 80 80 80 80 80 80 80 01",
                                             [](auto& m) {
                                               m.set_workspace_id("w");
                                               m.set_member_id("m");
                                               // The same value as in the User row, so the same ten
                                               // bytes, here under key 18 for field 3.
                                               m.set_new_acl(kBits63And1);
                                             }),
      golden<quenlo::WorkspaceInvite>("22 01 't' 28 04 38 01",
                                      [](auto& m) {
                                        m.set_token("t");
                                        // acl is field 5 and used_count field 7. max_uses and
                                        // expires_at are left unset and so do not appear.
                                        m.set_acl(4);
                                        m.set_used_count(1);
                                      }),
      golden<quenlo::CreateInviteRequest>("0A 01 'w' 10 02 18 0A 22 02 08 01",
                                          [](auto& m) {
                                            m.set_workspace_id("w");
                                            m.set_acl(2);
                                            // 10 is 0A in hex, here a value; at the start of the
                                            // row the same byte is the key of field 1.
                                            m.set_max_uses(10);
                                            set_time(m.mutable_expires_at(), 1);
                                          }),
      golden<quenlo::ListMembersRequest>("0A 01 'w' 10 01 18 14",
                                         [](auto& m) {
                                           m.set_workspace_id("w");
                                           m.set_page(1);
                                           m.set_limit(20);
                                         }),
      golden<quenlo::ListActivityJournalRequest>("0A 01 'w' 10 01 18 64",
                                                 [](auto& m) {
                                                   m.set_workspace_id("w");
                                                   m.set_page(1);
                                                   m.set_limit(100);
                                                 }),
      golden<quenlo::WorkspaceActivityEvent>("1A 00 22 0A 'user_login'",
                                             [](auto& m) {
                                               // user_id has presence, so an event with an empty id
                                               // still sends 1A 00.
                                               m.set_user_id("");
                                               m.set_action("user_login");
                                             }),
      golden<quenlo::SetDeleteWorkspaceRequest>("0A 01 'w' 10 01",
                                                [](auto& m) {
                                                  m.set_workspace_id("w");
                                                  // A true flag is written as 10 01. The flag is only
                                                  // checked when set.
                                                  m.set_refund_statement_accepted(true);
                                                }),
      golden<quenlo::DisconnectRequest>(""),
      golden<quenlo::ListAllIDsRequest>(""),
  });
}

// Stock journal, products and supply plans. Quantities and ratios are text here, and several pairs
// of similar messages order their fields differently.
TEST(WireGolden, WarehouseFiles) {
  expect_goldens({
      // The plain and the full journal entry part ways after tag 11.
      golden<quenlo::StockJournalMessage>("0A 01 'e' 60 01 6A 01 'o' 78 01",
                                          [](auto& m) {
                                            m.set_id("e");
                                            // Inventory is field 12, the operation 13 and
                                            // cancelled 15, all with one-byte keys.
                                            m.set_is_inventory(true);
                                            m.set_operation_id("o");
                                            m.set_is_cancelled(true);
                                          }),
      golden<quenlo::StockJournalFullMessage>("0A 01 'e' E8 01 01 F0 01 01 FA 01 01 'o'",
                                              [](auto& m) {
                                                m.set_id("e");
                                                // Here cancelled comes first at field 29, then
                                                // inventory at 30 and the operation at 31, so both
                                                // the numbers and the order differ from the plain
                                                // entry. E8 01 is 232 = 29 << 3, and the 01 after it
                                                // is the value.
                                                m.set_is_cancelled(true);
                                                m.set_is_inventory(true);
                                                m.set_operation_id("o");
                                              }),
      golden<quenlo::ListJournalRequest>("08 01 10 64 1A 0A 'created_at' 22 04 'desc' 5A 01 's'",
                                         [](auto& m) {
                                           m.set_page(1);
                                           m.set_limit(100);
                                           m.set_sort_by("created_at");
                                           m.set_sort_order("desc");
                                           // 5A is field 11; the filters in fields 5 to 10 are
                                           // unset and skipped.
                                           m.set_supply_plan_id("s");
                                         }),
      golden<quenlo::CreateJournalEntryRequest>("0A 01 'p' 12 01 '2' 1A 01 's' 32 01 'u' 3A 01 'd'",
                                                [](auto& m) {
                                                  m.set_product_id("p");
                                                  m.set_quantity("2");
                                                  m.set_stock_dt_id("s");
                                                  // 32 is field 6. Fields 4 and 5 stay out, which
                                                  // makes this an entry with only stock_dt_id given.
                                                  m.set_user_id("u");
                                                  m.add_document_ids("d");
                                                }),
      golden<quenlo::MoveProductRequest>("0A 01 'a' 12 01 'b' 1A 08 0A 01 'p' 12 03 '1.5' 22 01 'u'",
                                         [](auto& m) {
                                           m.set_from_stock_id("a");
                                           m.set_to_stock_id("b");
                                           auto* item = m.add_items();
                                           item->set_product_id("p");
                                           // The quantity is the text '1.5', 3 characters. With 3
                                           // bytes for the product and 5 for the quantity the item
                                           // is 8 long.
                                           item->set_quantity("1.5");
                                           m.set_user_id("u");
                                         }),
      golden<quenlo::InventoryStockResponse>("12 07 'expired' 1A 01 'o'",
                                             [](auto& m) {
                                               // errors is a repeated field 2, so a further error
                                               // would add another 12 entry before the operation.
                                               m.add_errors("expired");
                                               m.set_operation_id("o");
                                             }),
      golden<quenlo::StockCSVRequest>("0A 01 's' 12 01 'u' 1A 04 'a;b' 0A",
                                      [](auto& m) {
                                        m.set_stock_id("s");
                                        m.set_user_id("u");
                                        // The line feed is part of the data: quotes in the row
                                        // hold only 'a;b', the 0A after them is the fourth byte,
                                        // and the length 04 counts it.
                                        m.set_data("a;b\n");
                                      }),
      golden<quenlo::ListTopLevelStocksRequest>(""),
      golden<quenlo::ListJournalIDsRequest>(""),
      golden<quenlo::ListProductIDsRequest>(""),
      golden<quenlo::ListProductsRequest>("08 01 10 14 30 01",
                                          [](auto& m) {
                                            m.set_page(1);
                                            m.set_limit(20);
                                            // 30 01 is field 6. Only the flag's true value is sent
                                            // here; the search fields before it are unset.
                                            m.set_only_active(true);
                                          }),
      golden<quenlo::WsProduct>("0A 01 'p' 62 03 0A 01 '1'",
                                [](auto& m) {
                                  m.set_id("p");
                                  // Setting one field of manufacturer makes the submessage
                                  // present: field 12, 62, with 3 bytes inside.
                                  m.mutable_manufacturer()->set_inn("1");
                                }),
      golden<quenlo::ProductAnalog>("0A 01 'a' 22 01 '2' 60 01",
                                    [](auto& m) {
                                      m.set_id("a");
                                      m.set_ratio("2");
                                      // 60 01 is field 12; ratio, the text '2', is field 4.
                                      m.set_inverted(true);
                                    }),
      // Provider before target here, target before provider in the view row.
      golden<quenlo::SupplyPlanFullMessage>("12 01 'p' 22 01 't' 7A 02 'kg' 82 01 03 0A 01 'd'",
                                            [](auto& m) {
                                              m.set_provider_id("p");
                                              m.set_target_id("t");
                                              m.set_unit_name("kg");
                                              // documents is field 16 and so has a two-byte key,
                                              // 82 01, while unit_name at 15 still fits in one,
                                              // 7A. The 03 is the length of the document, which
                                              // holds only an id.
                                              m.add_documents()->set_id("d");
                                            }),
      golden<quenlo::SubstitutionViewMessage>("0A 03 0A 01 's' 3A 01 't' 4A 01 'p' 60 02",
                                              [](auto& m) {
                                                m.mutable_substitution()->set_id("s");
                                                // Target is field 7 and provider field 9, where the
                                                // plan above has provider at 2 and target at 4. Both
                                                // are strings, so swapped tags would decode without
                                                // an error and exchange the two stocks.
                                                m.set_target_id("t");
                                                m.set_provider_id("p");
                                                m.set_document_count(2);
                                              }),
      golden<quenlo::SubstitutionMessage>("0A 01 's' 42 00",
                                          [](auto& m) {
                                            m.set_id("s");
                                            // An empty reason is sent as 42 00, since the field
                                            // has presence.
                                            m.set_reason("");
                                          }),
      golden<quenlo::ListSubstitutionsPaginatedRequest>("08 01 10 64 2A 01 'p' 38 01",
                                                        [](auto& m) {
                                                          m.set_page(1);
                                                          m.set_limit(100);
                                                          m.set_plan_id("p");
                                                          // Field 7, 38 01. The plan is field 5, and the unset
                                                          // fields before and between leave nothing.
                                                          m.set_include_cancelled(true);
                                                        }),
      golden<quenlo::ListSupplyPlansPaginatedRequest>("0A 01 't' 10 01 18 E8 07",
                                                      [](auto& m) {
                                                        m.set_target_id("t");
                                                        m.set_page(1);
                                                        // 1000 is 7 * 128 + 104, so E8 07. Here the target
                                                        // comes first and paging follows at fields 2 and 3,
                                                        // unlike the substitutions request above.
                                                        m.set_limit(1000);
                                                      }),
  });
}

// Requests whose period is a nested message of two date strings, and responses with nested
// entries. The period can be whole, half filled, empty or missing.
TEST(WireGolden, ReportsFile) {
  expect_goldens({
      // Period first, unlike the other one-stock period requests.
      golden<quenlo::ReportStornoRequest>("0A 18 0A 0A '2026-03-05' 12 0A '2026-03-31'",
                                          [](auto& m) {
                                            m.mutable_period()->set_date_from("2026-03-05");
                                            // Each date takes 12 bytes with its key and length, so
                                            // the period is 24 bytes, 18 in hex.
                                            m.mutable_period()->set_date_to("2026-03-31");
                                          }),
      golden<quenlo::ReportTurnoverRequest>("0A 01 's' 12 0C 0A 0A '2026-03-05'",
                                            [](auto& m) {
                                              m.set_stock_id("s");
                                              // Only the start is given: the period shrinks to 12
                                              // bytes, 0C, and carries no empty end date.
                                              m.mutable_period()->set_date_from("2026-03-05");
                                            }),
      golden<quenlo::ReportProductCardRequest>("0A 01 's' 12 01 'p' 1A 00",
                                               [](auto& m) {
                                                 m.set_stock_id("s");
                                                 m.set_product_id("p");
                                                 // Makes an empty period present, 1A 00, which
                                                 // differs from leaving the period out.
                                                 m.mutable_period();
                                               }),
      golden<quenlo::ReportStockTransfersRequest>("0A 01 'a' 12 01 'b' 1A 0C 12 0A '2026-03-31'",
                                                  [](auto& m) {
                                                    m.set_source_stock_id("a");
                                                    m.set_dest_stock_id("b");
                                                    // Only the end is given, so the period starts with
                                                    // 12, its field 2.
                                                    m.mutable_period()->set_date_to("2026-03-31");
                                                  }),
      golden<quenlo::ReportOrganizationDebtsRequest>("0A 01 't' 12 01 'c'",
                                                     [](auto& m) {
                                                       m.set_target_id("t");
                                                       m.set_creditor_id("c");
                                                     }),
      golden<quenlo::ReportSettlementSummaryRequest>(""),
      golden<quenlo::ReportProductInfo>("0A 01 'p' 42 02 18 03",
                                        [](auto& m) {
                                          m.set_product_id("p");
                                          // unit is field 8 with precision at field 3: 42 02 18
                                          // 03.
                                          m.mutable_unit()->set_precision(3);
                                        }),
      golden<quenlo::ProductCardResponse>("0A 06 0A 02 08 01 38 01 12 03 0A 01 'p' 1A 01 'S'",
                                          [](auto& m) {
                                            auto* entry = m.add_entries();
                                            // The date is a message in a message: 0A 02 08 01
                                            // takes 4 bytes and is_incoming at field 7 takes 2, so
                                            // the entry has length 06.
                                            set_time(entry->mutable_date(), 1);
                                            entry->set_is_incoming(true);
                                            m.mutable_product()->set_product_id("p");
                                            m.set_stock_name("S");
                                          }),
      golden<quenlo::SupplyStatementResponse>("12 01 's' 1A 01 'a' 1A 01 'b'",
                                              [](auto& m) {
                                                m.set_supply_stock_id("s");
                                                // A repeated string writes 1A for each id, in the
                                                // order added; field 1 is unset, so the row begins
                                                // with 12.
                                                m.add_stock_ids_with_entries("a");
                                                m.add_stock_ids_with_entries("b");
                                              }),
      golden<quenlo::UserActivityEntry>("0A 01 'u' 20 05 40 01",
                                        [](auto& m) {
                                          m.set_user_id("u");
                                          m.set_operation_count(5);
                                          // 40 is field 8 and 20 field 4. The counters between
                                          // them are not set and must not show up as zeros.
                                          m.set_storno_count(1);
                                        }),
  });
}

}  // namespace
