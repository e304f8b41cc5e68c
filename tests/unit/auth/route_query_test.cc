#include "app/helpers/navigation/route_query.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Any value reads back whole from the route it was put into: a NUL byte no
// longer ends it (a fuzz run's input), and bytes that are not UTF-8 no longer
// make the whole query unreadable.
TEST(RouteQuery, AnyValueReadsBackWhole) {
  constexpr char kFound[] = "a+b@example.ru&nex\0\0#x";
  const std::string values[] = {std::string(kFound, sizeof kFound - 1), "\xff\xfe", "a b+c=d&e%f", ""};
  for (const auto& value : values) {
    const std::string route = app::route_with_query("/auth/verify_email", "email", value);
    EXPECT_EQ(app::route_path(route), "/auth/verify_email");
    EXPECT_EQ(app::route_query_parameter(route, "email"), value) << route;
  }
  EXPECT_EQ(app::encode_query_component(std::string("a\0b", 3)), "a%00b");
}

TEST(RouteQuery, MalformedQueriesGiveNone) {
  for (const char* route : {"/x?a=1&&b=2", "/x?a", "/x?k=%", "/x?k=%4", "/x?k=%zz"}) {
    EXPECT_TRUE(app::route_query_parameters(route).empty()) << route;
  }
  EXPECT_EQ(app::route_query_parameters("/x?a=1&b=x=y&a=2&#frag"),
            (std::map<std::string, std::string>{{"a", "2"}, {"b", "x=y"}}));
  EXPECT_EQ(app::route_query_parameter("/x?k=%e2%82%ac+%2B", "k"), "€ +");
}

}  // namespace
