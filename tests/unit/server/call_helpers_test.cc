#include <gtest/gtest.h>

#include "app/data/api/batch_check.h"
#include "app/data/api/call_options.h"
#include "app/data/api/proto_time.h"
#include "app/data/errors/api_exception.h"
#include "app/data/errors/grpc_error.h"

namespace {

using namespace std::chrono;

TEST(BatchCheck, OnlyAnEmptyBatchWithAnAuthTextFails) {
  const std::vector<std::string> errors = {"item 3: not found", "TOKEN EXPIRED "};
  try {
    app::throw_if_batch_auth_failure(0, errors);
    FAIL() << "no failure";
  } catch (const app::GrpcCallError& e) {
    EXPECT_EQ(e.failure.code, 16);
    EXPECT_EQ(e.failure.message, "TOKEN EXPIRED ");
    EXPECT_TRUE(e.failure.trailers.empty());
    EXPECT_FALSE(e.failure.details);
  }
  EXPECT_NO_THROW(app::throw_if_batch_auth_failure(1, errors));
  EXPECT_THROW(app::throw_if_batch_auth_failure(0, {"20003: signed out somewhere"}), app::GrpcCallError);
  EXPECT_NO_THROW(app::throw_if_batch_auth_failure(0, {"20001: other"}));

  struct Result {
    long long count;
    std::vector<std::string> errors;
  };
  EXPECT_EQ(app::check_batch_auth_errors(Result{2, {"x"}}).count, 2);
}

TEST(CallOptions, DeadlinesAndBearer) {
  EXPECT_EQ(app::CallOptionsSpec::none().resolve().deadline, seconds(20));
  EXPECT_FALSE(app::CallOptionsSpec::none().resolve().authorization);
  EXPECT_EQ(app::CallOptionsSpec::mail().resolve().deadline, seconds(45));
  const auto file = app::CallOptionsSpec::auth_file("t").resolve();
  EXPECT_EQ(file.deadline, seconds(180));
  EXPECT_EQ(file.authorization, "Bearer t");
  EXPECT_EQ(app::CallOptionsSpec::auth(" ").resolve().authorization, "Bearer  ");
  try {
    (void)app::CallOptionsSpec::auth("").resolve();
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.to_string(), "ApiException(http: 401, clientKey: auth.unauthorized): Необходима авторизация");
  }
}

TEST(DateToTimestamp, MicrosecondsWithNonNegativeNanos) {
  const auto epoch = system_clock::time_point{};
  EXPECT_EQ(app::date_to_timestamp(std::nullopt).seconds(), 0);
  const auto ts = app::date_to_timestamp(epoch + milliseconds(1500));
  EXPECT_EQ(ts.seconds(), 1);
  EXPECT_EQ(ts.nanos(), 500'000'000);
  const auto sub_micro = app::date_to_timestamp(epoch + nanoseconds(2'000'001'999));
  EXPECT_EQ(sub_micro.nanos(), 1000);
  const auto before = app::date_to_timestamp(epoch - milliseconds(1500));
  EXPECT_EQ(before.seconds(), -2);
  EXPECT_EQ(before.nanos(), 500'000'000);
}

}  // namespace
