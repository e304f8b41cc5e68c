// Documents and conversion-tool replies: what the wire models keep of the
// protocol messages, their JSON forms and the entities mapped from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/data/mappers/document_mappers.h"
#include "quenlo/documents.pb.h"
#include "quenlo/ombrel.pb.h"
#include "tests/support/time_zone.h"

namespace {

using app::DateTime;
using nlohmann::json;

// Local dates are written with a known offset (+03:00, no daylight saving).
class WireForms : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the zone is in force for the whole test body.
  // With it 1797180189, which is 16:43:09 UTC, reads 19:43:09 in local form.
  test::ScopedTimeZone zone_{"Europe/Moscow"};
};

// Leaves note and created_at unset, so that each test decides whether they are sent.
quenlo::DocumentMessage document_message() {
  quenlo::DocumentMessage m;
  m.set_id("d1");
  m.set_workspace_id("ws1");
  m.set_filename("act.pdf");
  m.set_content_type("application/pdf");
  // Too large for 32 bits: a narrowed size would come out as 705,032,704.
  m.set_size(5'000'000'000LL);
  m.set_sha256("ab12");
  m.set_uploaded_by("u1");
  return m;
}

TEST_F(WireForms, DocumentNoteAndTimeStayAbsentUnlessSent) {
  struct Case {
    const char* name;
    std::optional<std::string> note;  // none: the field is not set
    long long created_seconds;
    std::optional<std::string> expected_note;
    bool has_created;
  };
  const std::vector<Case> cases = {
      {"nothing sent", std::nullopt, 0, std::nullopt, false},
      {"empty note", "", 0, std::nullopt, false},
      {"note and time", "signed copy", 1797191389, "signed copy", true},
  };
  for (const auto& c : cases) {
    auto message = document_message();
    // Setting an empty note differs from not setting it on the wire, yet both must end as an
    // absent note in the model, the JSON and the entity.
    if (c.note) message.set_note(*c.note);
    // mutable_created_at() makes the sub-message present even with 0 seconds, so the first two
    // cases show that a zero time counts as no time.
    message.mutable_created_at()->set_seconds(c.created_seconds);
    const auto model = app::DocumentModel::from_proto(message);
    EXPECT_EQ(model.note, c.expected_note) << c.name;
    EXPECT_EQ(model.created_at.has_value(), c.has_created) << c.name;
    const json j = model.to_json();
    EXPECT_EQ(j.contains("note"), c.expected_note.has_value()) << c.name;
    EXPECT_EQ(j.contains("created_at"), c.has_created) << c.name;
    EXPECT_EQ(app::to_domain(model).note, c.expected_note) << c.name;
  }
}

TEST_F(WireForms, DocumentWithLinks) {
  quenlo::DocumentResponse reply;
  *reply.mutable_document() = document_message();
  reply.mutable_document()->set_note("n");
  reply.mutable_document()->mutable_created_at()->set_seconds(1797180189);
  // 5000 nanoseconds are 5 microseconds, which must survive as .000005 in the JSON and as the
  // final 5 in the entity's microsecond count.
  reply.mutable_document()->mutable_created_at()->set_nanos(5000);
  auto* link = reply.add_links();
  link->set_entity_type("stock_journal");
  link->set_entity_id("j1");
  link->set_created_by("u2");
  // No created_by is set here: the JSON still writes the key, with an empty string, unlike an
  // absent note, whose key is left out.
  auto* bare = reply.add_links();
  bare->set_entity_type("supply_plan");
  bare->set_entity_id("p1");

  const auto model = app::DocumentModel::from_proto_response(reply);
  // Comparing the dumped text pins the order of the keys as well as their values.
  EXPECT_EQ(model.to_json().dump(),
            R"({"id":"d1","workspace_id":"ws1","filename":"act.pdf","content_type":"application/pdf",)"
            R"("size":5000000000,"sha256":"ab12","note":"n","uploaded_by":"u1",)"
            R"("created_at":"2026-12-13T19:43:09.000005",)"
            R"("links":[{"entity_type":"stock_journal","entity_id":"j1","created_by":"u2"},)"
            R"({"entity_type":"supply_plan","entity_id":"p1","created_by":""}]})");

  const app::Document document = app::to_domain(model);
  EXPECT_EQ(document.size, 5'000'000'000LL);
  EXPECT_EQ(document.created_at, DateTime::local(1797180189000005LL));
  // The entity's links are compared by type and id; who created them stays in the wire model.
  EXPECT_EQ(document.links, (std::vector<app::DocumentLink>{{"stock_journal", "j1"}, {"supply_plan", "p1"}}));
  // The document alone carries no links.
  EXPECT_TRUE(app::DocumentModel::from_proto(reply.document()).links.empty());
}

TEST_F(WireForms, DownloadedDocumentKeepsTheBytesOnly) {
  quenlo::DocumentContentResponse reply;
  *reply.mutable_document() = document_message();
  // The explicit length is needed: built from the literal alone, the string would end at the zero
  // byte and hold 4 bytes instead of 6.
  reply.set_data(std::string("%PDF\0\xff", 6));
  auto dto = app::DocumentContentDto::from_proto(reply);
  EXPECT_EQ(dto.document.id, "d1");
  // The DTO is moved from here, so its document id has to be checked first. The 0xff shows that
  // bytes above 127 come through unchanged.
  EXPECT_EQ(app::to_domain(std::move(dto)).bytes, (std::vector<std::uint8_t>{'%', 'P', 'D', 'F', 0, 0xff}));
}

TEST_F(WireForms, ConversionTimes) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  // A bare number of seconds gives a local time, ISO text ending in Z a UTC one, and empty or
  // unreadable text gives no time instead of an error. In the fractional case .0006 s is 0.6 ms,
  // which rounds up to 1 ms, hence the ending 001000 in microseconds.
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"1797191389", DateTime::local(1797191389000000LL)},
      {"1797191389.0006", DateTime::local(1797191389001000LL)},  // to the nearest millisecond
      {"2026-12-13T16:43:09Z", DateTime::in_utc(1797180189000000LL)},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : cases) {
    quenlo::OmbrelConversion message;
    message.set_created_at(c.text);
    EXPECT_EQ(app::OmbrelConversionModel::from_proto(message).created_at, c.expected) << c.text;
  }
}

TEST_F(WireForms, ConversionJsonAndEntity) {
  quenlo::OmbrelConversion message;
  message.set_id("c1");
  message.set_name("March");
  message.set_source_filename("march.json");
  message.set_result_filename("march.xlsx");
  message.set_source_key("src/1");
  message.set_result_key("res/1");
  message.set_source_size(10);
  message.set_result_size(20);
  message.set_user_id("u1");
  message.set_created_at("2026-12-13T16:43:09Z");

  const auto model = app::OmbrelConversionModel::from_proto(message);
  // A UTC time is written with milliseconds and a Z, whereas the document's local time above has
  // microseconds and no suffix.
  EXPECT_EQ(model.to_json().dump(),
            R"({"id":"c1","name":"March","source_filename":"march.json","result_filename":"march.xlsx",)"
            R"("source_key":"src/1","result_key":"res/1","source_size":10,"result_size":20,"user_id":"u1",)"
            R"("created_at":"2026-12-13T16:43:09.000Z"})");
  // The expected entity is built from the id, name, both filenames and the time; storage keys,
  // sizes and the user id are used in the JSON alone.
  EXPECT_EQ(app::to_domain(model), (app::OmbrelConversion{"c1", "March", "march.json", "march.xlsx",
                                                          DateTime::in_utc(1797180189000000LL)}));
}

TEST_F(WireForms, ConversionPageKeepsItemsAndTotal) {
  quenlo::OmbrelConversionsListResponse reply;
  // Twenty items against a total of 35 show that the total is taken from the reply and not counted
  // from the items.
  for (int i = 0; i < 20; ++i) reply.add_conversions()->set_id("c" + std::to_string(i));
  reply.set_total(35);
  reply.set_page(1);
  reply.set_limit(20);
  reply.set_total_pages(2);
  const auto dto = app::OmbrelConversionsListDto::from_proto(reply);
  const json j = dto.to_json();
  EXPECT_EQ(j["conversions"].size(), 20u);
  EXPECT_EQ(j["total"], 35);
  EXPECT_EQ(j["total_pages"], 2);
  const auto page = app::to_domain(dto);
  EXPECT_EQ(page.items.size(), 20u);
  // The last id shows that the items keep the order in which they were sent.
  EXPECT_EQ(page.items[19].id, "c19");
  EXPECT_EQ(page.total, 35);

  // An empty page still writes every counter.
  EXPECT_EQ(app::OmbrelConversionsListDto{}.to_json().dump(),
            R"({"conversions":[],"total":0,"page":0,"limit":0,"total_pages":0})");
}

TEST_F(WireForms, ConvertResultAndFiles) {
  quenlo::OmbrelConvertResponse bare;
  // These four bytes include no zero, so the plain literal is copied whole.
  bare.set_xlsx_data("PK\x03\x04");
  const auto without = app::to_domain(app::OmbrelConvertResultModel::from_proto(bare));
  EXPECT_EQ(without.xlsx_data, (std::vector<std::uint8_t>{'P', 'K', 3, 4}));
  // Without a conversion in the reply the filename falls back to an empty string, and the data is
  // still delivered.
  EXPECT_EQ(without.result_filename, "");

  quenlo::OmbrelConvertResponse full = bare;
  // mutable_conversion() makes the sub-message present, which is what gives the model a conversion
  // to take the filename from.
  full.mutable_conversion()->set_result_filename("march.xlsx");
  const auto model = app::OmbrelConvertResultModel::from_proto(full);
  ASSERT_TRUE(model.conversion);
  EXPECT_EQ(app::to_domain(model).result_filename, "march.xlsx");

  quenlo::OmbrelFileResponse file;
  file.set_data("{}");
  file.set_filename("other-name.json");
  file.set_content_type("application/json");
  // The content type is sent but has no place in the expected entity, which is made of the bytes
  // and the filename.
  EXPECT_EQ(app::to_domain(app::OmbrelFileDataModel::from_proto(file)),
            (app::OmbrelFileData{{'{', '}'}, "other-name.json"}));
}

}  // namespace
