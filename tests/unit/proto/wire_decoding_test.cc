// What a reader must put up with: fields the server leaves out, fields it
// added after this client was built, id lists sent unpacked, and bytes that
// are not a message at all.
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quenlo/billing.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/root.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/user.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_reports.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "quenlo/ws_supply_plans.pb.h"
#include "quenlo/ws_units.pb.h"
#include "tests/unit/proto/wire_bytes.h"

namespace {

using google::protobuf::Message;

// One table row: bytes in the wire_bytes notation and a check that parses them and looks at the
// result. std::function hides the message type, so rows for different messages can share one
// vector.
struct Reading {
  std::string wire;
  std::function<void(const std::string& bytes)> check;
};

// Builds a row for message type M. M is named at the call because it cannot be deduced from a
// lambda; the lambda then converts to the plain function pointer, so it must capture nothing.
template <class M>
Reading reading(const char* wire, void (*check)(const M&)) {
  return {wire, [check](const std::string& bytes) {
            M message;
            // ASSERT_TRUE returns from this lambda only: after a failed parse the check is skipped
            // and expect_readings goes on to the next row.
            ASSERT_TRUE(message.ParseFromString(bytes));
            check(message);
          }};
}

// Runs each row on its own bytes followed by appended, which holds raw bytes and not notation.
// UnknownFieldsAreSkipped uses it to put extra fields behind the known ones without a second
// table.
void expect_readings(const std::vector<Reading>& table, const std::string& appended = "") {
  for (const Reading& r : table) {
    SCOPED_TRACE(r.wire);
    r.check(test::wire_bytes(r.wire) + appended);
  }
}

// Messages the server sends without their optional parts.
const std::vector<Reading>& sparse_replies() {
  // Built on first use and then shared: two tests run these rows, once as they stand and once with
  // unknown fields appended. A check added here must hold in both cases.
  static const std::vector<Reading> table = {
      reading<quenlo::User>("0A 01 'u'",
                            [](const quenlo::User& m) {
                              // 0A is 1 << 3 | 2, field 1 with a length, then one byte of text.
                              // avatar_id and acl are compared with their default values, while
                              // the two times have has_ methods that tell absent from default.
                              EXPECT_EQ(m.id(), "u");
                              EXPECT_EQ(m.avatar_id(), "");
                              EXPECT_EQ(m.acl(), 0);
                              EXPECT_FALSE(m.has_vemail_at());
                              EXPECT_FALSE(m.has_deleted_at());
                            }),
      reading<quenlo::BillingPlan>("0A 01 'p' 38 01",
                                   [](const quenlo::BillingPlan& m) {
                                     // 38 is 7 << 3 | 0, so is_active is field 7 as a varint, and
                                     // 01 reads as true.
                                     EXPECT_TRUE(m.is_active());
                                     EXPECT_FALSE(m.has_period_days());
                                     EXPECT_FALSE(m.has_max_members());
                                     EXPECT_FALSE(m.has_effective_at());
                                   }),
      reading<quenlo::PlanChangeResponse>("0A 01 'k'",
                                          [](const quenlo::PlanChangeResponse& m) {
                                            EXPECT_FALSE(m.has_subscription());
                                            EXPECT_FALSE(m.has_invoice());
                                          }),
      reading<quenlo::AvatarResponse>("0A 01 'a'",
                                      [](const quenlo::AvatarResponse& m) {
                                        EXPECT_FALSE(m.has_size());
                                        EXPECT_EQ(m.content_type(), "");
                                      }),
      reading<quenlo::DeletionJournalEntry>("0A 01 'j'",
                                            [](const quenlo::DeletionJournalEntry& m) {
                                              EXPECT_FALSE(m.has_code_match());
                                              EXPECT_FALSE(m.has_code_sent_fingerprint());
                                            }),
      reading<quenlo::DocumentMessage>("0A 01 'd'",
                                       [](const quenlo::DocumentMessage& m) { EXPECT_FALSE(m.has_note()); }),
      reading<quenlo::Notification>("0A 01 'n'",
                                    [](const quenlo::Notification& m) { EXPECT_FALSE(m.has_read_at()); }),
      // A receipt: no giving side.
      reading<quenlo::StockJournalFullMessage>("0A 01 'e' 2A 01 's'",
                                               [](const quenlo::StockJournalFullMessage& m) {
                                                 // 2A is 5 << 3 | 2: field 5, which fills stock_dt_id
                                                 // and none of the kt fields.
                                                 EXPECT_TRUE(m.has_stock_dt_id());
                                                 EXPECT_FALSE(m.has_stock_kt_id());
                                                 EXPECT_FALSE(m.has_stock_kt_name());
                                                 EXPECT_FALSE(m.has_product_units());
                                                 EXPECT_EQ(m.documents_size(), 0);
                                               }),
      reading<quenlo::WsProduct>("0A 01 'p'",
                                 [](const quenlo::WsProduct& m) {
                                   EXPECT_FALSE(m.has_units());
                                   EXPECT_FALSE(m.has_manufacturer());
                                 }),
      reading<quenlo::SubstitutionMessage>("0A 01 's'",
                                           [](const quenlo::SubstitutionMessage& m) {
                                             EXPECT_FALSE(m.has_cancelled_at());
                                             EXPECT_FALSE(m.has_operation_id());
                                             EXPECT_FALSE(m.has_reason());
                                           }),
      reading<quenlo::ReportProductInfo>("0A 01 'p'",
                                         [](const quenlo::ReportProductInfo& m) {
                                           EXPECT_FALSE(m.has_manufacturer());
                                           EXPECT_FALSE(m.has_unit());
                                         }),
      reading<quenlo::WorkspaceDetail>("12 01 'o'",
                                       [](const quenlo::WorkspaceDetail& m) {
                                         EXPECT_FALSE(m.has_subscription());
                                         EXPECT_FALSE(m.has_plan());
                                         EXPECT_EQ(m.caller_acl(), 0);
                                       }),
      reading<quenlo::WorkspaceInvite>("22 01 't'",
                                       [](const quenlo::WorkspaceInvite& m) {
                                         EXPECT_FALSE(m.has_max_uses());
                                         EXPECT_FALSE(m.has_expires_at());
                                       }),
      reading<quenlo::WsUnit>("08 05", [](const quenlo::WsUnit& m) { EXPECT_FALSE(m.has_source_id()); }),
      reading<quenlo::UnitData>("18 03",
                                [](const quenlo::UnitData& m) {
                                  EXPECT_TRUE(m.additional().empty());
                                  EXPECT_FALSE(m.has_base());
                                }),
      reading<quenlo::ListJournalFullResponse>("",
                                               [](const quenlo::ListJournalFullResponse& m) {
                                                 // No bytes at all is a valid message with nothing
                                                 // set, so the parse succeeds and gives an empty list
                                                 // with zero totals.
                                                 EXPECT_EQ(m.entries_size(), 0);
                                                 EXPECT_EQ(m.total(), 0);
                                                 EXPECT_EQ(m.total_pages(), 0);
                                               }),
  };
  return table;
}

TEST(WireDecoding, AbsentFieldsReadAsDefaultsOrAbsent) {
  expect_readings(sparse_replies());
}

// A newer server may add fields of every wire type; the known ones still read.
TEST(WireDecoding, UnknownFieldsAreSkipped) {
  // A key is field number << 3 | wire type, written as a varint: F8 07 is 0x78 + 7 * 128 = 1016 =
  // 127 << 3. 9B 08 opens group 131 and 9C 08 closes it, so the reader has to skip up to the
  // matching end.
  const std::string unknown = test::wire_bytes(
      "F8 07 2A "                       // field 127, varint
      "81 08 01 02 03 04 05 06 07 08 "  // field 128, 64-bit
      "8A 08 03 'new' "                 // field 129, length-delimited
      "95 08 01 02 03 04 "              // field 130, 32-bit
      "9B 08 08 01 9C 08");             // field 131, a group holding a varint
  expect_readings(sparse_replies(), unknown);

  // The same unknown fields, now in front of the known ones: id and acl come out right only if the
  // reader skips each by its exact length and resumes at the next key. 30 07 is field 6, acl, with
  // the value 7.
  quenlo::User user;
  ASSERT_TRUE(user.ParseFromString(unknown + test::wire_bytes("0A 01 'u' 30 07")));
  EXPECT_EQ(user.id(), "u");
  EXPECT_EQ(user.acl(), 7);
}

// Every packed id list, decoded from the unpacked and from a mixed form.
TEST(WireDecoding, PackedIdListsAcceptUnpacked) {
  // Filled by push_back in a lambda called at once, since an initializer list would have to copy
  // the unique_ptrs. The messages only serve as prototypes; none is parsed into.
  const std::vector<std::unique_ptr<Message>> lists = [] {
    std::vector<std::unique_ptr<Message>> v;
    v.push_back(std::make_unique<quenlo::ListUnitIDResponse>());
    v.push_back(std::make_unique<quenlo::GetUnitBatchRequest>());
    v.push_back(std::make_unique<quenlo::DeleteUnitBatchRequest>());
    v.push_back(std::make_unique<quenlo::ListWsUnitIDResponse>());
    v.push_back(std::make_unique<quenlo::GetWsUnitBatchRequest>());
    v.push_back(std::make_unique<quenlo::DeleteWsUnitBatchRequest>());
    return v;
  }();
  for (const auto& prototype : lists) {
    // Both forms hold 1, 2 and 300. The first repeats key 08 before each value; the second packs 1
    // and 2 behind 0A 02 and adds 300 unpacked. AC 02 is 0x2C + 2 * 128 = 300.
    for (const char* wire : {"08 01 08 02 08 AC 02", "0A 02 01 02 08 AC 02"}) {
      SCOPED_TRACE(prototype->GetTypeName() + " <- " + wire);
      // New gives an empty message of the prototype's type, owned by the caller, so nothing
      // carries over from one form to the next.
      std::unique_ptr<Message> m(prototype->New());
      ASSERT_TRUE(m->ParseFromString(test::wire_bytes(wire)));
      const auto* ids = m->GetDescriptor()->FindFieldByNumber(1);
      // Guards the premise: were field 1 not packed, the unpacked form would be its normal
      // encoding and the test would prove nothing.
      ASSERT_TRUE(ids->is_packed());
      const auto* reflection = m->GetReflection();
      // ASSERT, because the reads below must not be given an index past the end.
      ASSERT_EQ(reflection->FieldSize(*m, ids), 3);
      EXPECT_EQ(reflection->GetRepeatedInt32(*m, ids, 0), 1);
      EXPECT_EQ(reflection->GetRepeatedInt32(*m, ids, 1), 2);
      EXPECT_EQ(reflection->GetRepeatedInt32(*m, ids, 2), 300);
    }
  }
}

// A reply that does not decode must fail the call, not yield half a record.
TEST(WireDecoding, MalformedBytesAreRefused) {
  for (const char* wire : {
           "0A 05 'abc'",                          // length past the end
           "0A",                                   // key without a value
           "30 FF FF FF FF FF FF FF FF FF FF 01",  // varint longer than ten bytes
           "00 01",                                // field number 0
           "0C",                                   // end-group without a start
       }) {
    SCOPED_TRACE(wire);
    quenlo::User user;
    // Only the return value counts; user may hold fields read before the error. A typo in the
    // notation cannot pass for a refusal, since wire_bytes then records a failure of its own.
    EXPECT_FALSE(user.ParseFromString(test::wire_bytes(wire)));
  }
}

}  // namespace
