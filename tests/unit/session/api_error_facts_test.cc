/*
 * Checks how a caught failure is turned into the facts used to report it. A gRPC failure raised in
 * the client yields API facts with its status, message and a client key, while an unrelated
 * exception yields nothing.
 */
#include "app/di/api_error_facts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/data/errors/api_exception.h"
#include "app/data/errors/grpc_error.h"

namespace {

app::GrpcFailure failure(int code, std::string message) {
  app::GrpcFailure f;
  f.code = code;
  f.message = std::move(message);
  return f;
}

TEST(ApiErrorFacts, ClientRaisedGrpcFailuresReadLikeServerFailures) {
  // Status 16 gets the general key and status 14 the network one; the message passes through
  // unchanged.
  struct Row {
    const char* what;
    app::GrpcFailure failure;
    int grpc_status;
    const char* message;
    const char* client_key;
  } rows[] = {
      {"batch reporting an expired sign-in", failure(16, "token expired"), 16, "token expired",
       "common.unknown_error"},
      {"unreachable", failure(14, "no route"), 14, "no route", "common.network_error"},
  };
  for (const auto& row : rows) {
    // Wraps the error in an exception pointer directly, with no throw and catch needed.
    const auto facts = app::api_error_facts(std::make_exception_ptr(app::GrpcCallError(row.failure)));
    ASSERT_TRUE(facts.has_value()) << row.what;
    // The facts are one alternative of a variant, so the pointer is null if another kind came
    // back, and the next check stops before it is used.
    const auto* api = std::get_if<app::ApiErrorFacts>(&*facts);
    ASSERT_NE(api, nullptr) << row.what;
    EXPECT_EQ(api->grpc_status, row.grpc_status) << row.what;
    EXPECT_EQ(api->message, row.message) << row.what;
    EXPECT_EQ(api->client_key, row.client_key) << row.what;
  }
}

TEST(ApiErrorFacts, OtherFailuresAreLeftToOtherClassifiers) {
  EXPECT_FALSE(app::api_error_facts(std::make_exception_ptr(std::runtime_error("x"))).has_value());
}

}  // namespace
