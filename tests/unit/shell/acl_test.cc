/*
 * Checks the 64-bit permission set, the lookup of role bits by name and the readable labels of
 * those bits. A service holds the server's list of names and bits; the role-bit helpers and the
 * localizers are built on it and consult it when asked, so a list set later changes the next
 * answer. A localizer looks for a label in its loaded texts first and in the service's list
 * second. The language comes through a callback, so it too can change between two calls. Services
 * are declared before the objects built on them and so outlive them.
 */
#include "app/utils/acl/acl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/utils/acl/acl_role_bits.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using app::Acl;

// -1 has all 64 bits set in two's complement, so the set must list bits 0 to 63 and give -1 back.
TEST(Acl, AllBitsRoundTripThroughTheSignedServerValue) {
  const Acl all = Acl::from_int64(-1);
  EXPECT_EQ(all.to_int64(), -1);
  // ASSERT, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(all.bits().size(), 64u);
  EXPECT_EQ(all.bits().front(), 0);
  EXPECT_EQ(all.bits().back(), 63);
  EXPECT_TRUE(all.has(63));
}

// Bit 63 alone is 2^63 unsigned, which reads as the lowest signed value. The binary text shows the
// raw 64 digits and no minus sign.
TEST(Acl, Bit63IsTheSignBit) {
  Acl acl = Acl::empty();
  acl.grant({63});
  EXPECT_EQ(acl.to_int64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(acl.bits(), std::vector<int>{63});
  EXPECT_EQ(Acl::from_int64(acl.to_int64()), acl);
  EXPECT_EQ(acl.to_binary_string(), "1" + std::string(63, '0'));
}

// 6 is 4 + 2, hence bits 2 and 1. bits() lists them in ascending order, and the order given to
// from_bits does not matter.
TEST(Acl, SmallValues) {
  const Acl acl = Acl::from_int64(6);
  EXPECT_EQ(acl.bits(), (std::vector<int>{1, 2}));
  EXPECT_EQ(acl.to_binary_string(), "110");
  EXPECT_EQ(Acl::empty().to_string(), "0");
  EXPECT_EQ(Acl::from_bits({2, 1}), acl);
  EXPECT_EQ(std::hash<Acl>{}(acl), std::hash<std::uint64_t>{}(6));
}

// Shifting a 64-bit value by 64 or by a negative count is undefined in C++ and on common
// processors wraps round, turning 64 into bit 0 and -1 into bit 63. The range must therefore be
// checked before the shift.
TEST(Acl, BitsOutOfRangeAreNeverHeldOrSet) {
  const Acl two = Acl::from_int64(2);
  struct Row {
    const char* what;
    bool got;
    bool want;
  };
  // has_all counts an impossible bit as missing, while has_any passes over it. For an empty list
  // has_any is false and has_all is true.
  const Row rows[] = {
      {"has(64)", Acl::from_int64(-1).has(64), false},
      {"has(-1)", Acl::from_int64(-1).has(-1), false},
      {"has(1000)", Acl::from_int64(-1).has(1000), false},
      {"hasAny([64, 1])", two.has_any({64, 1}), true},
      {"hasAny([64, -1])", two.has_any({64, -1}), false},
      {"hasAll([1, 64])", two.has_all({1, 64}), false},
      {"hasAll([1])", two.has_all({1}), true},
      {"hasAny([])", two.has_any({}), false},
      {"hasAll([])", two.has_all({}), true},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << row.what;

  Acl acl;
  // With wrapping, 65 would set bit 1 and -1 bit 63. Only bit 3 may remain, which is the value 8.
  acl.grant({-1, 64, 65, 3});
  EXPECT_EQ(acl.bits(), std::vector<int>{3});
  EXPECT_EQ(acl.to_int64(), 8);
}

TEST(AclRoleBits, ResolvesByTrimmedCaseInsensitiveNameWithDefaults) {
  app::SystemInfoService info;
  app::AclRoleBits bits(info);
  EXPECT_EQ(bits.root(), 1);
  EXPECT_EQ(bits.admin(), 2);
  EXPECT_EQ(bits.user(), 3);

  // "user" is absent from this list, so it keeps its default of 3 while the other two take the
  // server's bits.
  info.set_acl_list({{" Root ", 7}, {"admin", 9}, {"ADMIN", 11}});
  EXPECT_EQ(bits.root(), 7);
  EXPECT_EQ(bits.admin(), 9) << "the first entry of a duplicated name wins";
  EXPECT_EQ(bits.user(), 3);
  EXPECT_EQ(bits.privileged(), (std::vector<int>{7, 9}));
  EXPECT_EQ(app::resolve_bit_by_name(info.acl_list(), "  rOOt"), 7);
  EXPECT_EQ(app::resolve_bit_by_name(info.acl_list(), "auditor"), std::nullopt);
}

TEST(AclRoleBits, ServerBitsOutsideTheSetNameNoRole) {
  struct Row {
    std::int64_t server;
    // 2^32 + 1 cut down to 32 bits would become 1, an ordinary role bit, so the range has to be
    // tested on the 64-bit value.
    int want;
  } rows[] = {{0, 0}, {63, 63}, {64, -1}, {-1, -1}, {(std::int64_t{1} << 32) + 1, -1}};
  for (const auto& row : rows) EXPECT_EQ(app::role_bit_number(row.server), row.want) << row.server;

  // A role named "root" on an impossible bit resolves, but to no bit a set holds.
  app::SystemInfoService info;
  info.set_acl_list({{"root", (std::int64_t{1} << 32) + 1}});
  app::AclRoleBits bits(info);
  // Had root fallen back to its default bit 1, the full set would contain it and this check would
  // fail.
  EXPECT_FALSE(Acl::from_int64(-1).has(bits.root()));
}

TEST(WsAclRoleBits, DefaultsAndResolution) {
  app::WsAclInfoService info;
  app::WsAclRoleBits bits(info);
  EXPECT_EQ(bits.manager_or_above(), (std::vector<int>{3, 2, 1}));
  info.set_acl_ws_list({{"manager", 10}, {"Owner", 30}});
  // The middle role is not in the list and keeps its default of 2; the other two change to 30 and
  // 10.
  EXPECT_EQ(bits.manager_or_above(), (std::vector<int>{30, 2, 10}));
  info.set_acl_ws_list({});
  EXPECT_EQ(bits.owner(), 3);
}

class PermissionLabels : public ::testing::Test {
 protected:
  std::string language = "en";
  // Captures this and reads the member on each call, so assigning language is enough to switch an
  // existing localizer.
  app::LanguageCodeSource source = [this] { return language; };
  app::SystemInfoService system;
  app::WsAclInfoService workspace;
};

TEST_F(PermissionLabels, ShippedFilesPassValidationAndFollowTheLanguage) {
  app::AclPermissionLocalizer acl(test::source_dir() / "assets/perm/acl_perm.json", system, source);
  test::run_task(acl.ensure_loaded());
  EXPECT_TRUE(acl.loaded());
  const std::string english = acl.resolve_bit_name(1);
  language = "RU";
  const std::string russian = acl.resolve_bit_name(1);
  EXPECT_FALSE(english.empty());
  EXPECT_NE(english, russian) << "the language switch needs no reload";

  app::WsPermissionLocalizer ws(test::source_dir() / "assets/perm/ws_perm.json", workspace, source);
  test::run_task(ws.ensure_loaded());
  // The workspace list is empty, so these are the default bits 3, 2 and 1. A label equal to the
  // number would mean that the shipped file has no text for it.
  for (int bit : app::WsAclRoleBits(workspace).manager_or_above()) {
    EXPECT_NE(ws.resolve_bit_name(bit), std::to_string(bit)) << bit;
  }
}

TEST_F(PermissionLabels, ValidationNamesTheFirstBrokenRule) {
  struct Row {
    const char* file;
    const char* message;
  };
  // Unreadable text is reported like an empty object. A blank name counts as empty, and in the
  // sixth row the fault in "en" is reported before the one in "ru".
  const Row rows[] = {
      {"{}", "acl_perm.json is empty"},
      {"not json", "acl_perm.json is empty"},
      {R"({"x": {}})", "ACL key must be numeric bit value: x"},
      {R"({"1": []})", "ACL bit 1 must be an object"},
      {R"({"5": {"ru": {"name": "Р", "description": "Д"}}})", "ACL bit 5 must contain \"en\" object"},
      {R"({"1": {"en": {"name": " ", "description": "d"}, "ru": {}}})",
       "ACL bit 1 locale \"en\" must contain non-empty \"name\""},
      {R"({"1": {"en": {"name": "n", "description": "d"}, "ru": {"name": "n"}}})",
       "ACL bit 1 locale \"ru\" must contain non-empty \"description\""},
  };
  for (const auto& row : rows) {
    app::AclPermissionLocalizer acl("unused", system, source);
    try {
      acl.load_text(std::string(row.file));
      ADD_FAILURE() << "accepted " << row.file;
    } catch (const app::AclFormatError& e) {
      EXPECT_STREQ(e.what(), row.message) << row.file;
    }
    EXPECT_FALSE(acl.loaded());
  }
}

TEST_F(PermissionLabels, FallBackToTheServerNameThenFailOrShowTheNumber) {
  system.set_acl_list({{"  auditor  ", 5}, {"root", 1}});
  workspace.set_acl_ws_list({{" keeper ", 4}});
  app::AclPermissionLocalizer acl("unused", system, source);
  // Russian texts only: invalid, but what was read stays in use.
  EXPECT_THROW(acl.load_text(std::string(R"({"5": {"ru": {"name": "Аудитор", "description": "Д"}}})")),
               app::AclFormatError);
  // The text for bit 5 has no English part, so the trimmed server name stands in. In Russian the
  // text itself wins.
  EXPECT_EQ(acl.resolve_bit_name(5), "auditor");
  language = "ru";
  EXPECT_EQ(acl.resolve_bit_name(5), "Аудитор");
  EXPECT_THROW(acl.resolve_bit_name(40), app::AclLabelMissingError);
  EXPECT_EQ(acl.resolve_role_name({"  Chief ", 41}), "Chief");
  EXPECT_THROW(acl.resolve_role_description({" ", 41}), app::AclLabelMissingError);

  app::WsPermissionLocalizer ws("unused", workspace, source);
  ws.load_text(std::nullopt);
  EXPECT_EQ(ws.resolve_bit_name(4), "keeper");
  // Here the workspace localizer differs from the account one: with neither text nor server name
  // it shows the number instead of throwing.
  EXPECT_EQ(ws.resolve_bit_name(9), "9");
  EXPECT_EQ(ws.resolve_role_description({"", 12}), "12");
}

}  // namespace
