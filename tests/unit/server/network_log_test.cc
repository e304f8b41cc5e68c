/*
 * Checks the exact text that the network log store passes to its sink: a tag with a timestamp, a
 * call line, then an optional body and trailing text. A fake clock fixes the time and Recorder
 * keeps the entries in call order, so each one can be compared as a whole string by index.
 */
#include "app/core/logs/network_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"

namespace {

using app::Clock;

// Local time is UTC in these tests, so instants and their text agree.
Clock::TimePoint utc(int y, int mo, int d, int h, int mi, int s, int micros = 0) {
  // The formatter renders local time, so the zone is pinned before an instant is formatted; tzset
  // makes the C library pick up the changed variable.
  setenv("TZ", "UTC", 1);
  tzset();
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // timegm reads the fields as UTC and yields whole seconds, so the microseconds are added
  // afterwards.
  return std::chrono::system_clock::from_time_t(timegm(&t)) + std::chrono::microseconds(micros);
}

class Recorder final : public app::NetworkLogSink {
 public:
  void append(std::string entry) override { entries.push_back(std::move(entry)); }
  std::vector<std::string> entries;
};

TEST(NetworkLog, TimestampHasNineFractionDigits) {
  // 123456 microseconds are 123456000 nanoseconds; the 42 microseconds below must keep their
  // leading zeros, giving 000042000.
  EXPECT_EQ(app::format_network_log_timestamp(utc(2026, 12, 13, 19, 43, 9, 123456)),
            "13.12.2026 19:43:09.123456000");
  EXPECT_EQ(app::format_network_log_timestamp(utc(2027, 1, 5, 7, 3, 4, 42)), "05.01.2027 07:03:04.000042000");
}

TEST(NetworkLog, EntriesAsTheyReachTheFile) {
  test::FakeClock clock(utc(2026, 12, 13, 19, 43, 9, 5));
  Recorder sink;
  app::NetworkDebugLogStore store(sink, clock);
  const std::string ts = "13.12.2026 19:43:09.000005000";

  store.log_request("CheckService.Health", "CheckService.Health", nullptr, "gRPC");
  store.log_response("AuthService.Login", "AuthService.Login", {{"accessToken", "abc"}}, "gRPC");
  store.log_response("AuthService.Login", "AuthService.Login", {{"grpc_status", 16}}, "gRPC",
                     "16 UNAUTHENTICATED", true);
  store.log_error_object("ApiException(http: 401, clientKey: auth.unauthorized): Необходима авторизация",
                         "UserService.GetCurrentUser", "UserService.GetCurrentUser", "gRPC", "#0 frame", 401);
  store.log_ui_message("snackbar", "UI popup. Server body is in the preceding RES.",
                       "[ERROR] no_key: Failed");

  // A shown text goes through the same rendering as every body: one of
  // 4096 characters or more is written as its length.
  store.log_ui_message("snackbar", std::string(5000, 'x'), "[INFO] no_key: Long");

  // Stops the test here if an entry is absent, since the indexing below would run past the end.
  ASSERT_EQ(sink.entries.size(), 6u);
  EXPECT_EQ(sink.entries[0], "REQ " + ts + "\ngRPC CheckService.Health CheckService.Health");
  EXPECT_EQ(
      sink.entries[1],
      "RES " + ts + "\ngRPC AuthService.Login AuthService.Login\n{\n  \"accessToken\": \"##########\"\n}");
  EXPECT_EQ(
      sink.entries[2],
      "RES " + ts +
          "\ngRPC AuthService.Login AuthService.Login [16 UNAUTHENTICATED]\n{\n  \"grpc_status\": 16\n}");
  EXPECT_EQ(sink.entries[3],
            "ERR " + ts +
                "\ngRPC UserService.GetCurrentUser UserService.GetCurrentUser [401]\n"
                "\"ApiException(http: 401, clientKey: auth.unauthorized): Необходима авторизация\"\n"
                "#0 frame");
  EXPECT_EQ(
      sink.entries[4],
      "MSG " + ts + "\nUI snackbar \n[ERROR] no_key: Failed\nUI popup. Server body is in the preceding RES.");
  // The length counts headline, line break and text together: 19 + 1 + 5000 = 5020.
  EXPECT_EQ(sink.entries[5], "MSG " + ts + "\nUI snackbar \n<text: 5020 chars>");
}

}  // namespace
