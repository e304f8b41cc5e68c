// The legal entities read from the legal and consent protocol messages.
#include "app/data/mappers/legal_mappers.h"

#include <gtest/gtest.h>

#include "quenlo/consent.pb.h"
#include "quenlo/legal.pb.h"

namespace {

using app::DateTime;

// The parse result is dereferenced unchecked, so pass only text that parses. Converting to UTC
// lets times written with different offsets be compared as the same instant.
std::optional<DateTime> utc(const char* iso) {
  return app::parse_iso_date_time(iso)->to_utc();
}

// Each text goes into both date fields, since the two must follow the same rules. An offset is
// converted, so 10:00 at +03:00 becomes 07:00 UTC, and text that is empty or not in ISO form gives
// an absent date instead of an error.
TEST(LegalMappers, DocumentDates) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  const std::vector<Case> cases = {
      {"2026-04-25", utc("2026-04-25T00:00:00Z")},  // a bare date: midnight UTC
      {"", std::nullopt},
      {"2026-04-25T10:00:00+03:00", utc("2026-04-25T07:00:00Z")},
      {"25.04.2026", std::nullopt},
  };
  for (const auto& c : cases) {
    quenlo::LegalDocumentItem item;
    item.set_document_date(c.text);
    item.set_valid_from(c.text);
    const auto document = app::legal_document_from_proto(item);
    EXPECT_EQ(document.document_date, c.expected) << c.text;
    EXPECT_EQ(document.valid_from, c.expected) << c.text;
    // Absent dates have no flag to look at; for the others the UTC mark is checked apart from the
    // instant.
    if (document.document_date) {
      EXPECT_TRUE(document.document_date->utc) << c.text;
    }
  }
}

TEST(LegalMappers, DocumentKeepsWhatTheClientReads) {
  quenlo::LegalDocumentItem item;
  item.set_id("d1");
  item.set_kind("pdn");
  item.set_version("3");
  item.set_title("Consent");
  item.set_status("scheduled");
  item.set_sha256("ab");
  item.set_has_file(true);
  item.set_valid_to("2027-01-01");
  quenlo::LegalCurrentResponse reply;
  *reply.add_documents() = item;
  reply.set_registration_enabled(true);

  const auto set = app::legal_current_set_from_proto(reply);
  EXPECT_TRUE(set.registration_enabled);
  ASSERT_EQ(set.documents.size(), 1u);
  // The sha256 and valid_to set above have no counterpart in this value. The two nullopt entries
  // are dates the message never set.
  EXPECT_EQ(set.documents[0], (app::LegalDocument{"d1", "pdn", "3", "Consent", std::nullopt, "scheduled",
                                                  true, false, std::nullopt}));
  EXPECT_TRUE(set.documents[0].is_scheduled());
  // A reply without documents maps to an empty list and is not an error.
  EXPECT_TRUE(app::legal_current_set_from_proto({}).documents.empty());
}

TEST(LegalMappers, StatusAndFile) {
  // Only the exact lower-case "hard" counts as hard, so "HARD" is kept as text but does not block.
  // The same flag is reused for is_root merely to run both of its values through the mapper.
  for (const auto& [text, hard] : std::vector<std::pair<std::string, bool>>{
           {"hard", true}, {"ok", false}, {"soft", false}, {"HARD", false}}) {
    quenlo::LegalStatusResponse reply;
    reply.set_status(text);
    reply.set_is_root(hard);
    reply.set_hard_at("2026-05-01");
    const auto status = app::legal_status_from_proto(reply);
    EXPECT_EQ(status.status, text);
    EXPECT_EQ(status.is_hard(), hard) << text;
    EXPECT_EQ(status.is_root, hard);
  }

  quenlo::LegalFileResponse file;
  file.set_filename("offer.pdf");
  file.set_content_type("application/pdf");
  // The explicit length of 5 keeps the trailing zero byte. Built from the literal alone, the
  // string would stop after four bytes and the test would not show that binary data survives.
  file.set_data(std::string("%PDF\0", 5));
  EXPECT_EQ(app::legal_file_from_proto(file), (app::LegalFile{"offer.pdf", {'%', 'P', 'D', 'F', 0}}));
}

TEST(LegalMappers, ConsentItems) {
  // Every time here names one instant, 07:00 UTC, written once with an offset and once without.
  // The record's own id "r1" and its categories do not appear in the expected entity, whose
  // consent_id comes from "c1".
  quenlo::ConsentItem full;
  full.set_id("r1");
  full.set_consent_id("c1");
  full.set_kind("cookie");
  full.set_action("granted");
  full.set_policy_version("2026-04-25");
  full.add_categories("necessary");
  full.set_created_at("2026-04-25T10:00:00+03:00");
  full.set_valid_from("2026-04-25T07:00:00Z");
  full.set_document_id("d1");
  EXPECT_EQ(app::user_legal_consent_from_proto(full),
            (app::UserLegalConsent{"cookie", "granted", "c1", "2026-04-25", "d1", utc("2026-04-25T07:00:00Z"),
                                   utc("2026-04-25T07:00:00Z"), std::nullopt}));

  // Empty ids and unreadable times are absent; the rest of the item stays.
  quenlo::ConsentItem sparse;
  // Protobuf returns an empty string for a field that was never set, so the mapper has to turn
  // empty ids into absent ones. The policy version is treated differently and stays an empty
  // string.
  sparse.set_kind("offer");
  sparse.set_action("withdrawn");
  sparse.set_created_at("not a time");
  sparse.set_valid_to("2026-05-01T00:00:00Z");
  const auto consent = app::user_legal_consent_from_proto(sparse);
  EXPECT_FALSE(consent.consent_id);
  EXPECT_FALSE(consent.document_id);
  EXPECT_FALSE(consent.created_at);
  EXPECT_EQ(consent.policy_version, "");
  EXPECT_EQ(consent.valid_to, utc("2026-05-01T00:00:00Z"));
  EXPECT_EQ(consent.action, "withdrawn");
}

}  // namespace
