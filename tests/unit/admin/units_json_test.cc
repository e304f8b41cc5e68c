// Units as JSON files: the written layout, reading it back as units, the
// files refused before an import and the suggested file names.
#include "app/controller/apps/admin/units_json.h"

#include <gtest/gtest.h>

#include "tests/support/main_loop.h"

namespace app {
namespace {

// Copies byte by byte without checking the encoding, so the invalid sequence in a test below
// reaches the check unchanged.
std::vector<std::uint8_t> bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A unit chosen for what may go wrong in writing: quotes inside the name, Cyrillic text, an empty
// full name, and a key ("cm") that differs from the name it holds. "км" stands before "cm", which
// sorting by bytes would reverse, so the output shows that the given order is kept.
Unit metre() {
  Unit u;
  u.id = 3;
  u.name = "Метр \"погонный\"";
  u.units.base = UnitItem{"м", "метр", "1"};
  u.units.precision = 2;
  u.units.additional = {{"км", UnitItem{"км", "километр", "1000"}}, {"cm", UnitItem{"см", "", "0.01"}}};
  return u;
}

// The id and the base's own factor "1" are left out of the file. With `single` the one unit is
// written as a bare object, without it as an array even for one unit. Cyrillic stays readable,
// quotes are escaped, and an empty `additional` is a plain {}.
TEST(UnitsJson, WritesMembersInOrderIndentedByTwoWithoutATrailingLineBreak) {
  struct Case {
    std::vector<Unit> units;
    bool single;
    std::string expected;
  };
  Unit bare;
  bare.name = "шт";
  bare.units.base = UnitItem{"шт", "штука", "1"};
  bare.units.precision = 0;
  const std::vector<Case> cases{
      {{metre()},
       true,
       "{\n  \"name\": \"Метр \\\"погонный\\\"\",\n  \"units\": {\n    \"base\": {\n      \"name\": \"м\",\n"
       "      \"full_name\": \"метр\"\n    },\n    \"precision\": 2,\n    \"additional\": {\n"
       "      \"км\": {\n        \"name\": \"км\",\n        \"full_name\": \"километр\",\n        "
       "\"to_base\": \"1000\"\n"
       "      },\n      \"cm\": {\n        \"name\": \"см\",\n        \"full_name\": \"\",\n        "
       "\"to_base\": \"0.01\"\n"
       "      }\n    }\n  }\n}"},
      {{bare},
       false,
       "[\n  {\n    \"name\": \"шт\",\n    \"units\": {\n      \"base\": {\n        \"name\": \"шт\",\n"
       "        \"full_name\": \"штука\"\n      },\n      \"precision\": 0,\n      \"additional\": {}\n    "
       "}\n  }\n]"},
  };
  for (const auto& c : cases) {
    const std::string written = test::run_task(encode_units_json_in_background(c.units, c.single));
    EXPECT_EQ(written, c.expected);
    EXPECT_TRUE(is_units_json(bytes(written))) << "an exported file imports again";
  }
}

// Only strict UTF-8 and well-formed JSON are checked: any shape reaches the
// server, which says what it cannot make units of.
TEST(UnitsJson, RefusesOnlyFilesThatAreNotUtf8Json) {
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
  };
  // The bytes C0 AF are an overlong form of "/", which strict UTF-8 forbids, so that text is
  // refused although its JSON structure is complete. "{} {}" fails because something follows the
  // first document.
  const std::vector<Case> cases{
      {"one unit", R"({"name": "кг", "units": {}})", true},
      {"an array of units", R"([{"name": "a", "units": {}}, {"name": "b", "units": {"base": {}}}])", true},
      {"a bare number", "42", true},
      {"a bare string", R"("кг")", true},
      {"an empty array", "[]", true},
      {"a unit without its data", R"({"name": "кг"})", true},
      {"a name that is not text", R"({"name": 5, "units": {}})", true},
      {"trailing comma", R"({"name": "кг", "units": {},})", false},
      {"not UTF-8", std::string("{\"name\": \"\xC0\xAF\", \"units\": {}}"), false},
      {"two documents", "{} {}", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::run_task(check_units_json_in_background(bytes(c.text))), c.accepted) << c.what;
  }
}

// Path separators, reserved characters and line breaks each become "_", and dots and spaces at the
// ends go: "../../etc/passwd" loses its first two dots and becomes "_.._etc_passwd". If nothing is
// left, the name is "unit". The limit of 100 applies before ".json" is added.
TEST(UnitsJson, SuggestsASafeFileNameFromTheUnitsName) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Метр", "Метр.json"},
      {"../../etc/passwd", "_.._etc_passwd.json"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.json"},
      {"  .hidden. ", "hidden.json"},
      {"", "unit.json"},
      {"..", "unit.json"},
      {"line\nbreak", "line_break.json"},
      {std::string(150, 'x'), std::string(100, 'x') + ".json"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(unit_file_name(name), file) << name;
}

}  // namespace
}  // namespace app
