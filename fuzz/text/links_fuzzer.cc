// Routes with a query, invitation links and the e-mail and requisite
// validators on any text. A value put into a route reads back unchanged
// and never changes the route's path; an invitation token is a piece of
// what was pasted. The input is a path, a key and a value separated by NUL
// bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/helpers/navigation/invite_link.h"
#include "app/helpers/navigation/route_query.h"
#include "app/helpers/utils/validators/field_validators.h"
#include "app/helpers/utils/validators/russian_org_validators.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Any text as a route.
  (void)app::route_query_parameters(input);
  const std::string path = app::route_path(input);
  FUZZ_CHECK(input.starts_with(path));
  FUZZ_CHECK(path.find_first_of("?#") == std::string::npos);
  const std::string query = app::route_query(input);
  FUZZ_CHECK(input.find(query) != std::string_view::npos);

  // A built route.
  const auto first = input.find('\0');
  const auto second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  if (second != std::string_view::npos) {
    const std::string_view base = input.substr(0, first);
    const std::string_view key = input.substr(first + 1, second - first - 1);
    const std::string_view value = input.substr(second + 1);
    if (base.find_first_of("?#") == std::string_view::npos && !key.empty() &&
        app::encode_query_component(key) == key) {
      const std::string route = app::route_with_query(base, key, value);
      FUZZ_CHECK(app::route_path(route) == base);
      const auto read = app::route_query_parameter(route, key);
      FUZZ_CHECK(read && *read == value);
    }
  }

  // An invitation: the token is a piece of the text.
  // (Pasted text comes from the toolkit as UTF-8; other bytes are read as
  // replacement characters.)
  const std::string token = app::extract_invite_token(input);
  if (fuzz::is_utf8(input)) FUZZ_CHECK(input.find(token) != std::string_view::npos);

  // The validators give a message or none, for any text.
  (void)app::MyEmailValidator().validate(input);
  (void)app::MyRussianEmailValidator().validate(input);
  (void)app::MyNameValidator().validate(input);
  (void)app::MyLengthValidator({.min = 2, .max = 10}).validate(input);
  using V = app::RussianOrgValidators;
  for (const auto& check :
       {V::validate_positive_integer, V::validate_kpp, V::validate_bik, V::validate_correspondent_account,
        V::validate_settlement_account, V::validate_email, V::validate_phone}) {
    (void)check(input);
  }
  (void)V::validate_required(input, "label");
  return 0;
}
