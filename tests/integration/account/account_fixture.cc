/*
 * Gives the account tests their scripted replies, their tokens and their view of the recorded
 * traffic. Tokens are dated from the fake clock, the same one the log is given, so expiry does not
 * depend on real time. The reply helpers set what the server will answer and are called before the
 * operation; the query helpers then read the server's call record.
 */
#include "tests/integration/account/account_fixture.h"

#include <chrono>
#include <stdexcept>

namespace test {

AccountFixture::AccountFixture() = default;

long long AccountFixture::now_seconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

std::string AccountFixture::token_expiring_in(long long seconds, const std::string& nonce) const {
  return jwt_with_exp(now_seconds() + seconds, nonce);
}

void AccountFixture::reply_user(const std::string& id) {
  quenlo::UserResponse reply;
  reply.mutable_user()->set_id(id);
  reply.mutable_user()->set_email(id + "@example.org");
  server.reply(kGetCurrentUser, reply);
}

void AccountFixture::reply_refresh(const app::TokenPairModel& pair) {
  quenlo::TokenPairResponse reply;
  reply.set_access_token(pair.access_token);
  reply.set_refresh_token(pair.refresh_token);
  server.reply(kRefreshToken, reply);
}

std::vector<std::string> AccountFixture::bearers_of(const std::string& path) const {
  std::vector<std::string> out;
  for (const auto& call : server.calls()) {
    // A call without authorization gives an empty string, so the list keeps one entry per call and
    // calls_to() can count by it.
    if (call.path == path) out.push_back(call.authorization().value_or(""));
  }
  return out;
}

std::size_t AccountFixture::calls_to(const std::string& path) const {
  return bearers_of(path).size();
}

void AccountFixture::sign_in(const app::TokenPair& pair) {
  run_task(tokens.save(pair));
}

CapturedCall AccountFixture::last_call_to(const std::string& path) const {
  // Searches a copy from its end, so popping entries leaves the server's record alone.
  for (auto calls = server.calls(); !calls.empty(); calls.pop_back()) {
    if (calls.back().path == path) return calls.back();
  }
  throw std::runtime_error("no call to " + path);
}

CapturedCall AccountFixture::expect_one_call(const std::function<void()>& operation, const std::string& path,
                                             const std::string& authorization,
                                             std::chrono::seconds deadline) {
  using namespace std::chrono_literals;
  // Compared by difference, so calls made earlier in the test do not matter.
  const std::size_t before = server.call_count();
  operation();
  EXPECT_EQ(server.call_count(), before + 1) << path;
  CapturedCall call = server.last_call();
  EXPECT_EQ(call.path, path);
  EXPECT_EQ(call.authorization(), authorization) << path;
  EXPECT_TRUE(call.deadline_left) << path;
  if (call.deadline_left) {
    // For a deadline of 20 s, anything above 15 s and up to 21 s passes: time already spent lowers
    // the value, rounding raises it.
    EXPECT_GT(*call.deadline_left, deadline - 5s) << path;
    EXPECT_LE(*call.deadline_left, deadline + 1s) << path;
  }
  return call;
}

}  // namespace test
