// Readers of the legal replies of the HTTPS side channel: the shapes the
// upcoming documents may come in, legal dates and flags.
#include <gtest/gtest.h>

#include "app/data/mappers/legal_json.h"

namespace {

using app::WireJson;

TEST(LegalJson, DocumentListShapes) {
  struct Case {
    const char* name;
    const char* payload;
    std::size_t documents;
  };
  // The first key with a value other than null decides. A null "items" lets "data" be read, but an
  // "items" of the wrong type ends the search with no documents, even when "data" holds a list.
  const std::vector<Case> cases = {
      {"items", R"({"items":[{"id":"a"},{"id":"b"}]})", 2},
      {"documents, empty", R"({"documents":[]})", 0},
      {"null items fall through to data", R"({"items":null,"data":[{}]})", 1},
      {"items not a list", R"({"items":{"id":"a"},"data":[{}]})", 0},
      {"a bare list, non-objects skipped", R"([{"id":"a"},7,"x"])", 1},
      {"a number", "7", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::legal_documents_from_payload(WireJson::parse(c.payload)).size(), c.documents) << c.name;
  }
  // An object without any fields still counts as a document, with its fields at their defaults; it
  // is not skipped like the number and the text above.
  const auto empty = app::legal_documents_from_payload(WireJson::parse(R"({"data":[{}]})")).front();
  EXPECT_EQ(empty, app::LegalDocument{});
}

TEST(LegalJson, LegalTimes) {
  // Blanks around the text are ignored and a date without a time means midnight UTC, not local
  // midnight. The next line names the same moment with an offset: 03:00 less three hours.
  EXPECT_EQ(app::parse_legal_time("  2026-05-01 "), app::DateTime::in_utc(1777593600'000'000LL));
  EXPECT_EQ(app::parse_legal_time("2026-05-01T03:00:00+03:00"), app::DateTime::in_utc(1777593600'000'000LL));
  EXPECT_FALSE(app::parse_legal_time("01.05.2026"));
  EXPECT_FALSE(app::parse_legal_time(""));
  EXPECT_FALSE(app::parse_legal_time(std::nullopt));
}

TEST(LegalJson, LegalFlags) {
  // Text is trimmed and compared without regard to case. Among numbers, 1 is true while 0 and 2
  // are not.
  for (const char* yes : {"true", "1", R"(" True ")", R"("1")"}) {
    EXPECT_TRUE(app::parse_legal_bool(WireJson::parse(yes))) << yes;
  }
  for (const char* no : {R"("yes")", "0", "2", "null", "false", R"("")"}) {
    EXPECT_FALSE(app::parse_legal_bool(WireJson::parse(no))) << no;
  }
}

}  // namespace
