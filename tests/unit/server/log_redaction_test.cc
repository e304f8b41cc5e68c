#include "app/core/logs/log_redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::LogRedaction;
using app::LogValue;

struct Case {
  const char* name;
  LogValue input;
  std::string expected;
};

LogValue bytes(std::size_t n) {
  return LogValue::binary(std::vector<std::uint8_t>(n, 7));
}

std::string one(const char* key, const char* value) {
  return std::string("{\n  \"") + key + "\": " + value + "\n}";
}

TEST(LogRedaction, RendersPayloadsAsMaskedText) {
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36";
  const Case cases[] = {
      {"nothing", nullptr, ""},
      {"password", {{"password", "hunter2"}}, one("password", "\"********\"")},
      {"authorization", {{"Authorization", "Bearer abcdefghij"}}, one("Authorization", "\"********\"")},
      {"secret anywhere", {{"clientSecretId", "s"}}, one("clientSecretId", "\"********\"")},
      {"cookie", {{"Set-Cookie", "a=b"}}, one("Set-Cookie", "\"********\"")},
      {"access token", {{"accessToken", "t"}}, one("accessToken", "\"##########\"")},
      {"refresh token", {{"refresh_token", "t"}}, one("refresh_token", "\"##########\"")},
      {"session id", {{"X-SESSIONID", "t"}}, one("X-SESSIONID", "\"##########\"")},
      {"any token",
       {{"pair", {{"idToken", "i"}, {"device_token", "d"}}}},
       "{\n  \"pair\": {\n    \"idToken\": \"##########\",\n    \"device_token\": \"##########\"\n  }\n}"},
      {"jwt word", {{"id-jwt", "t"}}, one("id-jwt", "\"##########\"")},
      {"jwt inside a word", {{"jwtish", "t"}}, one("jwtish", "\"t\"")},
      {"code", {{"code", "123456"}}, one("code", "\"##########\"")},
      {"token", {{"Token", "abc"}}, one("Token", "\"##########\"")},
      {"invite token", {{"inviteToken", "abc"}}, one("inviteToken", "\"##########\"")},
      {"pending id", {{"pendingId", "p-1"}}, one("pendingId", "\"##########\"")},
      {"number under a secret key", {{"password", 5}}, one("password", "5")},
      {"map under a secret key is walked",
       {{"password", {{"hint", "x"}}}},
       "{\n  \"password\": {\n    \"hint\": \"x\"\n  }\n}"},
      {"bytes under data", {{"data", bytes(3)}}, one("data", "\"<bytes: 3>\"")},
      {"list under data", {{"data", {"a", "b", "c"}}}, one("data", "\"<bytes: 3>\"")},
      {"integer list anywhere", {{"ids", {1, 2, 3}}}, one("ids", "\"<bytes: 3>\"")},
      {"content of 255",
       {{"content", std::string(255, 'A')}},
       one("content", ("\"" + std::string(255, 'A') + "\"").c_str())},
      {"content of 256",
       {{"content", std::string(256, 'A')}},
       one("content", "\"<base64-or-text: 256 chars>\"")},
      {"result map is walked",
       {{"result", {{"password", "x"}, {"n", 1}}}},
       "{\n  \"result\": {\n    \"password\": \"********\",\n    \"n\": 1\n  }\n}"},
      {"empty containers",
       {{"a", LogValue::object()}, {"b", LogValue::array()}},
       "{\n  \"a\": {},\n  \"b\": []\n}"},
      {"top-level bytes", bytes(4), "<bytes: 4>"},
      {"top-level integer list", {1, 2, 3}, "<bytes: 3>"},
      {"text 4095", std::string(4095, 'x'), std::string(4095, 'x')},
      {"text 4096", std::string(4096, 'x'), "<text: 4096 chars>"},
      {"JSON text", "  {\"a\": 1}  ", "{\n  \"a\": 1\n}"},
      {"broken JSON text", "{not json, password=abc", "{not json, password=********"},
      {"bearer of 7", "Authorization: Bearer abcdefg", "Authorization: Bearer abcdefg"},
      {"bearer of 8", "sent bearer  abcdefgh!", "sent bearer  ##########!"},
      {"jwt in a word", "x" + jwt + "y", "x##########"},
      {"jwt is case-sensitive", "EYJ" + jwt.substr(3), "EYJ" + jwt.substr(3)},
      {"quoted password", R"(login "password": "se\"cr et", ok)", R"(login "password": ********, ok)"},
      {"passwd assignment", "passwd=hunter2,next}", "passwd=********,next}"},
      {"oauth address", "open https://id.example/auth?client_id=7&state=s3cr3t&code=c0de#pending_id=p9",
       "open https://id.example/auth?client_id=7&state=##########&code=##########"
       "#pending_id=##########"},
      {"text in a map is redacted", {{"note", "Bearer abcdefghij"}}, one("note", "\"Bearer ##########\"")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogRedaction::to_text(c.input), c.expected) << c.name;
  }
}

TEST(LogRedaction, ErrorObjectIsOneJsonStringWithoutRedaction) {
  EXPECT_EQ(LogRedaction::to_text_of_object("ApiException(http: 401): \"Bearer abcdefghij\"\nline"),
            R"("ApiException(http: 401): \"Bearer abcdefghij\"\nline")");
}

TEST(LogRedaction, CountsCharactersNotBytes) {
  std::string text;
  for (int i = 0; i < 4095; ++i) text += "ж";
  EXPECT_EQ(LogRedaction::to_text(text), text);
  EXPECT_EQ(LogRedaction::to_text(text + "ж"), "<text: 4096 chars>");
}

TEST(LogRedaction, InvalidUtf8NeverBreaksTheEntry) {
  const std::string broken = std::string("password=\xFF\xFE ok");
  const std::string out = LogRedaction::to_text(broken);
  EXPECT_EQ(out.rfind("password=********", 0), 0u) << out;
  const LogValue map = {{"note", std::string("a\xC3")}};
  EXPECT_NO_THROW(LogRedaction::to_text(map));
}

}  // namespace
