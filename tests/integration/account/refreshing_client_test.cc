// RefreshingApiClient against the stand-in server: one shared refresh for
// concurrent callers, the session ended once when the refresh is refused,
// other refresh failures returned, the stored pair taken when another caller
// refreshed first, workspace reconnects shared likewise, the legal gate, and
// client-made errors that never refresh.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/core/async/ui_scope.h"
#include "app/data/api/batch_check.h"
#include "app/data/api/grpc_call.h"
#include "app/data/errors/api_exception.h"
#include "app/data/mappers/account_mappers.h"
#include "tests/integration/account/account_fixture.h"

namespace {

using app::TokenPair;
using app::TokenPairModel;
using WsReportsStub = quenlo::WsReportsService::Stub;
constexpr const char* kSettlement = "/quenlo.WsReportsService/GetSettlementSummary";
constexpr const char* kConnect = "/quenlo.WorkspaceService/Connect";

// An already finished task, for callbacks that must return a Task<void> but have nothing to wait
// for.
app::Task<void> done() {
  co_return;
}

// Outcomes of many concurrent calls.
template <typename T>
struct Outcomes {
  // values and errors fill in the order calls finish, not the order they were started, so an index
  // says nothing about which caller it was.
  std::vector<T> values;
  std::vector<std::exception_ptr> errors;
  int finished = 0;

  // Takes the task by value, so the coroutine frame owns it for as long as it runs. The frame
  // keeps only a pointer to the outcomes, which must therefore outlive it.
  static app::Task<void> collect(app::Task<T> call, Outcomes* out) {
    try {
      T value = co_await std::move(call);
      out->values.push_back(std::move(value));
    } catch (...) {
      out->errors.push_back(std::current_exception());
    }
    // Counted after success and after failure alike. Counting successes only would leave
    // run_concurrently waiting out its whole limit whenever a call throws.
    ++out->finished;
  }
};

// True when the stored exception is an E or derives from it. An exception_ptr can't be inspected
// directly, so it is thrown again and sorted by the catch clauses; nothing escapes. The pointer
// must not be null.
template <typename E>
bool is(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The code of an ApiException, or nullopt for any other exception. Comparing the result with a
// number such as 20000 then fails the expectation instead of letting a foreign exception abort the
// test.
std::optional<int> code_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const app::ApiException& e) {
    return e.code;
  } catch (...) {
    return std::nullopt;
  }
}

// Builds the client under test from the usual token callbacks, wrapped so that a test can act at
// the moment a pair is saved and can count session ends and legal prompts. The base fixture holds
// the token stores, the secrets, the log sink and the scripted server.
class Refreshing : public test::AccountFixture {
 protected:
  Refreshing() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    auto save = c.save_tokens;
    c.save_tokens = [this, save](TokenPairModel pair) {
      // The hook runs before the pair is stored. A test uses it to switch a path from failing to
      // answering exactly when the refresh has succeeded, so the first attempts fail and the
      // retries don't.
      if (on_save) on_save();
      return save(pair);
    };
    auto save_ws = c.save_ws_tokens;
    c.save_ws_tokens = [this, save_ws](TokenPairModel pair) {
      if (on_save_ws) on_save_ws();
      return save_ws(pair);
    };
    c.on_session_expired = [this] {
      ++expired;
      // Sampled inside the handler, because a check made after the call couldn't tell whether the
      // secrets were cleared before or after the handler ran.
      stored_at_expiry = secrets.size();
      return done();
    };
    c.on_legal_required = [this](int code) {
      legal.push_back(code);
      return done();
    };
    // Goes through the client and workspace_id members at call time, so it follows a client built
    // later by a test and a workspace id changed after construction.
    c.reconnect_ws = [this] { return connect_workspace(); };
    // Kept as a member so that a test can replace a single callback and build the client again
    // from the rest.
    callbacks = std::move(c);
    client = std::make_unique<app::RefreshingApiClient>(api.client(), log, callbacks, clock);
  }

  // The reconnect the program makes: WorkspaceService.Connect on the
  // refreshing client itself, with the account token.
  app::Task<TokenPairModel> connect_workspace() { return app::reconnect_workspace(*client, workspace_id); }

  // A workspace-scoped call with the token the wrapper supplies.
  app::RefreshingApiClient::TokenCall<quenlo::SettlementResponse> settlement() {
    // Every invocation starts a new RPC with the token it is handed. That is what lets the wrapper
    // run the same operation a second time with a renewed token.
    return [this](std::string token) {
      return api.client().call_rpc<WsReportsStub>(
          "WsReportsService.GetSettlementSummary", quenlo::ReportSettlementSummaryRequest{},
          app::CallOptionsSpec::auth(std::move(token)), api.client().stubs().ws_reports.get(),
          &WsReportsStub::PrepareAsyncGetSettlementSummary);
    };
  }
  app::RefreshingApiClient::TokenCall<app::UserModel> current_user() {
    return [this](std::string token) { return api.client().get_current_user(std::move(token)); };
  }

  // Starts n calls before waiting for any of them, then returns what each gave. With n = 1 it
  // serves to capture an exception as a value, so that its code can be checked.
  template <typename T>
  Outcomes<T> run_concurrently(int n, const std::function<app::Task<T>()>& start) {
    // Declared before the scope so that it outlives it: the spawned collectors write through a
    // pointer to this object.
    Outcomes<T> out;
    app::UiScope scope;
    for (int i = 0; i < n; ++i) scope.spawn(Outcomes<T>::collect(start(), &out));
    // A timeout is recorded as a failure but doesn't stop the test, so the outcomes returned may
    // be incomplete. Callers check the sizes, with ASSERT where they index.
    EXPECT_TRUE(test::run_until([&] { return out.finished == n; }, std::chrono::seconds(30)));
    return out;
  }

  // Scripts a refusal that carries an application code: fail(path, 20003) gives status
  // UNAUTHENTICATED, message "refused 20003" and error info with reason "20003". The "http" entry
  // stays "401" even when another status is passed, so cases with other statuses differ in code
  // and status only.
  void fail(const char* path, int code, grpc::StatusCode status = grpc::StatusCode::UNAUTHENTICATED) {
    server.fail_with_error_info(path, status, "refused " + std::to_string(code),
                                test::StandInGrpcServer::error_info(std::to_string(code), {{"http", "401"}}));
  }
  void reply_message(const std::string& path) { server.reply(path, quenlo::MessageResponse{}); }
  void reply_settlement() { server.reply(kSettlement, quenlo::SettlementResponse{}); }
  void reply_connect(const TokenPairModel& pair) {
    quenlo::TokenPairResponse reply;
    reply.set_access_token(pair.access_token);
    reply.set_refresh_token(pair.refresh_token);
    server.reply(kConnect, reply);
  }
  // Later matches overwrite earlier ones, so the newest Connect wins. With no such call the result
  // is a default message whose workspace_id is empty.
  quenlo::ConnectWorkspaceRequest last_connect() const {
    quenlo::ConnectWorkspaceRequest last;
    for (const auto& call : server.calls()) {
      if (call.path == kConnect) last = call.request<quenlo::ConnectWorkspaceRequest>();
    }
    return last;
  }
  // An absent secret reads as an empty string, so this can't tell a missing key from an empty
  // value. Tests that care about removal check secrets.size() instead.
  std::string secret(const char* key) { return test::run_task(secrets.get(key)).value_or(""); }

  // Both hooks may stay empty, in which case saving goes straight to the store. Once set, a hook
  // stays for every later save in the same test.
  std::function<void()> on_save;
  std::function<void()> on_save_ws;
  int expired = 0;
  std::size_t stored_at_expiry = 0;  // secrets left when the handler ran
  std::string workspace_id = "ws-1";
  std::vector<int> legal;
  app::RefreshingApiClient::Callbacks callbacks;
  std::unique_ptr<app::RefreshingApiClient> client;
};

TEST_F(Refreshing, FiftyCallersWithAnExpiredTokenShareOneRefresh) {
  const std::string stale = token_expiring_in(-60, "stale");
  const std::string fresh = token_expiring_in(3600, "fresh");
  sign_in({stale, "refresh-1"});
  reply_refresh({fresh, "refresh-2"});
  reply_user("u1");

  // The argument is deliberately not a real token; the bearer check below shows that the held one
  // is sent instead.
  const auto out =
      run_concurrently<app::UserModel>(50, [this] { return client->get_current_user("ignored"); });
  EXPECT_EQ(out.values.size(), 50u);
  EXPECT_TRUE(out.errors.empty());
  // Asserted, since the lines below take the server's first call to be the refresh. It comes first
  // because the expired token holds back all 50 user calls until the refresh is done.
  ASSERT_EQ(calls_to(test::kRefreshToken), 1u);
  const auto refresh = server.calls().front().request<quenlo::RefreshTokenRequest>();
  EXPECT_EQ(refresh.refresh_token(), "refresh-1");
  EXPECT_EQ(refresh.access_token(), stale);
  // The refresh carries both tokens in its message and no authorization header.
  EXPECT_FALSE(server.calls().front().authorization());
  const auto bearers = bearers_of(test::kGetCurrentUser);
  EXPECT_EQ(bearers.size(), 50u);
  EXPECT_EQ(std::count(bearers.begin(), bearers.end(), "Bearer " + fresh), 50);
  EXPECT_EQ(tokens.pair(), (TokenPair{fresh, "refresh-2"}));
  EXPECT_EQ(secret(app::kRefreshTokenSecret), "refresh-2");
  EXPECT_EQ(sink.count("REFRESH_TOKEN_START"), 1u);
  // The 50 callers split into the one that starts the refresh and 49 that wait for it.
  EXPECT_EQ(sink.count("REFRESH_TOKEN_WAIT"), 49u);
  EXPECT_EQ(sink.count("REFRESH_TOKEN_SUCCESS"), 1u);
  // Both logs tell the refresh's story, the call and its reply included,
  // without a single token in them.
  const std::string calls_log = api.log_text();
  EXPECT_NE(calls_log.find("AuthService.RefreshToken"), std::string::npos);
  for (const std::string& token : {stale, fresh, std::string("refresh-1"), std::string("refresh-2")}) {
    EXPECT_EQ(sink.count(token), 0u) << token;
    EXPECT_EQ(calls_log.find(token), std::string::npos) << token;
  }
}

TEST_F(Refreshing, CallsFailingTogetherRefreshOnceAndRetry) {
  const std::string fresh = token_expiring_in(3600, "fresh");
  sign_in({token_expiring_in(3600, "old"), "refresh-1"});
  // The old token is still valid for an hour by its own expiry, so nothing is refreshed
  // beforehand. Only this server refusal triggers the refresh, and the refusal lasts until the
  // save hook replaces it.
  fail(test::kGetCurrentUser, 20003);
  reply_refresh({fresh, "refresh-2"});
  on_save = [this] { reply_user("u1"); };

  const auto out = run_concurrently<app::UserModel>(10, [this] { return client->get_current_user(""); });
  EXPECT_EQ(out.values.size(), 10u);
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
  // Every call that failed was retried once, with the fresh token (a call
  // the server saw only after the refresh had succeeded needed no retry).
  const auto bearers = bearers_of(test::kGetCurrentUser);
  const auto retried = std::count(bearers.begin(), bearers.end(), "Bearer " + fresh);
  EXPECT_GE(retried, 1);
  // Ten first attempts plus one retry for each failure. If 7 fail and 3 reach the server after the
  // reply was switched, it sees 17 calls, 7 of them with the fresh token.
  EXPECT_EQ(bearers.size(), 10u + static_cast<std::size_t>(retried));
  EXPECT_EQ(sink.count("REFRESH_TOKEN_START"), 1u);
  // Of the retried calls one started the refresh. The others either waited for it or, failing
  // after it ended, found the pair already changed and skipped it; timing decides the split, so
  // only the sum is fixed. With 7 retries it is 6.
  EXPECT_EQ(sink.count("REFRESH_TOKEN_WAIT") + sink.count("REFRESH_TOKEN_SKIP"),
            static_cast<std::size_t>(retried - 1));
}

TEST_F(Refreshing, RefusedRefreshEndsTheSessionOnce) {
  sign_in({token_expiring_in(-1), "refresh-1"});
  // A workspace pair is stored as well, to show that ending the account session drops it along
  // with the account pair.
  ws_tokens.save({"ws-access", "ws-refresh"});
  fail(test::kRefreshToken, 20004);

  const auto out = run_concurrently<app::UserModel>(20, [this] { return client->get_current_user(""); });
  ASSERT_EQ(out.errors.size(), 20u);
  for (const auto& e : out.errors) EXPECT_TRUE(is<app::SessionExpiredException>(e));
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(stored_at_expiry, 0u);  // the tokens went before the handler ran
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
  // The token was already expired, so the refresh came first and its refusal kept all 20 calls
  // from being sent.
  EXPECT_EQ(calls_to(test::kGetCurrentUser), 0u);
  EXPECT_FALSE(tokens.pair());
  EXPECT_FALSE(ws_tokens.cached());
  EXPECT_EQ(secrets.size(), 0u);
  EXPECT_EQ(sink.count("SESSION_EXPIRED"), 1u);

  // Afterwards there is no session to call with.
  EXPECT_THROW(test::run_task(client->get_current_user("")), app::SessionStateError);
}

TEST_F(Refreshing, EmptyRefreshTokenEndsTheSession) {
  sign_in({token_expiring_in(-1), ""});
  EXPECT_THROW(test::run_task(client->get_current_user("")), app::SessionExpiredException);
  EXPECT_EQ(expired, 1);
  // With nothing to refresh with, the session ends locally, without asking the server.
  EXPECT_EQ(server.call_count(), 0u);
  EXPECT_EQ(sink.count("Refresh token is missing"), 1u);
}

TEST_F(Refreshing, OtherRefreshFailuresReturnToTheCallerAndKeepTheSession) {
  const TokenPair pair{token_expiring_in(-1), "refresh-1"};
  sign_in(pair);
  // Neither a transport failure nor a refusal with code 20001 proves the refresh token dead, so
  // both must leave the session and its stored pair as they were.
  server.fail(test::kRefreshToken, grpc::StatusCode::UNAVAILABLE, "server down");
  try {
    test::run_task(client->get_current_user(""));
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.client_key, "common.network_error");
  }
  fail(test::kRefreshToken, 20001, grpc::StatusCode::PERMISSION_DENIED);
  EXPECT_THROW(test::run_task(client->get_current_user("")), app::ApiException);

  EXPECT_EQ(expired, 0);
  EXPECT_EQ(tokens.pair(), pair);
  EXPECT_EQ(secret(app::kRefreshTokenSecret), "refresh-1");
  EXPECT_EQ(calls_to(test::kRefreshToken), 2u);  // each call tried again
  EXPECT_EQ(sink.count("REFRESH_TOKEN_FAIL"), 2u);
}

// Imitates another caller's refresh by changing what token reads return, without running a second
// caller. Saving still goes through the base fixture's callback and hook.
class RefreshingWithMovingPair : public Refreshing {
 protected:
  RefreshingWithMovingPair() {
    // The first read gives the pair the caller starts with; later reads see
    // the pair another caller has already stored.
    callbacks.read_tokens = [this]() -> std::optional<TokenPairModel> {
      return reads++ == 0 ? TokenPairModel{"old-access", "refresh-1"}
                          : TokenPairModel{"new-access", "refresh-2"};
    };
    // The base constructor built its client before read_tokens was replaced, so the client has to
    // be built again.
    client = std::make_unique<app::RefreshingApiClient>(api.client(), log, callbacks, clock);
  }
  // Counts every read, so the sequence holds only while the client's first read is the one that
  // supplies the token for the first attempt.
  int reads = 0;
};

TEST_F(RefreshingWithMovingPair, CallerFindingTheRefreshTokenChangedUsesTheStoredPair) {
  // The refusal is never lifted, so the retry with "new-access" fails too and its error reaches
  // the caller. Two bearers in total show that a call is retried once and not in a loop.
  fail(test::kGetCurrentUser, 20003);
  EXPECT_THROW(test::run_task(client->get_current_user("")), app::ApiException);
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
  EXPECT_EQ(bearers_of(test::kGetCurrentUser),
            (std::vector<std::string>{"Bearer old-access", "Bearer new-access"}));
  EXPECT_EQ(sink.count("REFRESH_TOKEN_SKIP"), 1u);
}

// An active-token call whose account token changed while it ran refreshes
// the pair held now and retries with the refreshed token.
TEST_F(RefreshingWithMovingPair, ActiveTokenRetryRefreshesThePairHeldNow) {
  const std::string fresh = token_expiring_in(3600, "fresh");
  fail(kSettlement, 20003);
  reply_refresh({fresh, "refresh-3"});
  on_save = [this] { reply_settlement(); };
  // No workspace pair is stored here, so the active token is the account token. Unlike the account
  // call in the previous test, this one refreshes even though the pair has changed: it sends
  // "refresh-2" and never tries "new-access".
  test::run_task(client->with_retry<quenlo::SettlementResponse>(settlement()));
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
  EXPECT_EQ(server.last_request<quenlo::RefreshTokenRequest>(test::kRefreshToken).refresh_token(),
            "refresh-2");
  EXPECT_EQ(bearers_of(kSettlement), (std::vector<std::string>{"Bearer old-access", "Bearer " + fresh}));
  EXPECT_EQ(sink.count("REFRESH_TOKEN_START"), 1u);
}

// A workspace call whose failure arrives after another reconnect has ended
// (the held workspace pair is no longer the one it carried) reconnects again.
TEST_F(Refreshing, AFailureAfterAReconnectEndedReconnectsAgain) {
  sign_in({token_expiring_in(3600, "account"), "refresh-1"});
  const std::string ws3 = token_expiring_in(3600, "ws3");
  int reads = 0;
  // Captures a local by reference, so the client must not read workspace tokens once this test
  // body has returned.
  callbacks.read_ws_tokens = [&reads]() -> std::optional<TokenPairModel> {
    return reads++ == 0 ? TokenPairModel{"ws1-access", "ws-refresh-1"}
                        : TokenPairModel{"ws2-access", "ws-refresh-2"};
  };
  client = std::make_unique<app::RefreshingApiClient>(api.client(), log, callbacks, clock);
  fail(kSettlement, 21024, grpc::StatusCode::FAILED_PRECONDITION);
  reply_connect({ws3, "ws-refresh-3"});
  on_save_ws = [this] { reply_settlement(); };
  test::run_task(client->with_ws_retry<quenlo::SettlementResponse>(settlement()));
  // The held "ws2-access" is not tried, although it differs from the token that failed. The call
  // reconnects and retries with the pair that reconnect returned.
  EXPECT_EQ(calls_to(kConnect), 1u);
  EXPECT_EQ(bearers_of(kSettlement), (std::vector<std::string>{"Bearer ws1-access", "Bearer " + ws3}));
}

TEST_F(Refreshing, PairClearedWhileACallRanIsNotRefreshedBack) {
  // The call fails after a sign-out elsewhere has dropped the pair:
  // refreshing the old pair would sign the user back in.
  int reads = 0;
  callbacks.read_tokens = [&reads]() -> std::optional<TokenPairModel> {
    // Only the first read finds a pair. The failure handling reads again, finds none and gives up
    // without a refresh, a retry or a call to the expiry handler.
    if (reads++ == 0) return TokenPairModel{"old-access", "refresh-1"};
    return std::nullopt;
  };
  client = std::make_unique<app::RefreshingApiClient>(api.client(), log, callbacks, clock);
  fail(test::kGetCurrentUser, 20003);
  EXPECT_THROW(test::run_task(client->get_current_user("")), app::SessionExpiredException);
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
  EXPECT_EQ(calls_to(test::kGetCurrentUser), 1u);
  EXPECT_EQ(expired, 0);  // whoever dropped the pair ended the session
}

TEST_F(Refreshing, TokenExpiringWithinFiveSecondsIsRefreshedFirstAndNotRetried) {
  const std::string fresh = token_expiring_in(3600, "fresh");
  // Five seconds left is the last value that counts as expiring. The refresh happens before the
  // call, and the failure scripted next must not cause a second one.
  sign_in({token_expiring_in(5), "refresh-1"});
  reply_refresh({fresh, "refresh-2"});
  fail(test::kGetCurrentUser, 20000);
  const auto out = run_concurrently<app::UserModel>(1, [this] { return client->get_current_user(""); });
  ASSERT_EQ(out.errors.size(), 1u);
  // The error comes back unchanged after one refresh and one attempt: a call that has already
  // refreshed beforehand is not given another round.
  EXPECT_EQ(code_of(out.errors[0]), 20000);
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
  EXPECT_EQ(bearers_of(test::kGetCurrentUser), std::vector<std::string>{"Bearer " + fresh});

  // Six seconds left: sent as it is.
  const std::string later = token_expiring_in(6, "later");
  sign_in({later, "refresh-2"});
  reply_user("u1");
  test::run_task(client->get_current_user(""));
  EXPECT_EQ(bearers_of(test::kGetCurrentUser).back(), "Bearer " + later);
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
}

TEST_F(Refreshing, WhichFailuresRefresh) {
  struct Case {
    const char* name;
    std::function<void()> script;
    bool refreshes;
  };
  const std::vector<Case> cases = {
      {"code 20001", [this] { fail(test::kGetCurrentUser, 20001, grpc::StatusCode::PERMISSION_DENIED); },
       false},
      {"status 7 without a code",
       [this] { server.fail(test::kGetCurrentUser, grpc::StatusCode::PERMISSION_DENIED, "no"); }, false},
      {"status 16 without a code",
       [this] { server.fail(test::kGetCurrentUser, grpc::StatusCode::UNAUTHENTICATED, "expired"); }, true},
      {"code 20002", [this] { fail(test::kGetCurrentUser, 20002); }, true},
  };
  // The server's call counts run on across the cases, so the expected number is a running total:
  // 0, 0, 1, 2.
  int refreshes = 0;
  for (const auto& c : cases) {
    // Signing in again gives each case an unexpired token and "refresh-1", undoing the pair a
    // previous case's refresh may have stored.
    sign_in({token_expiring_in(3600, c.name), "refresh-1"});
    reply_refresh({token_expiring_in(3600, "fresh"), "refresh-2"});
    c.script();
    // The script keeps failing after a refresh too, so every case throws. Only the refresh count
    // tells them apart.
    EXPECT_THROW(test::run_task(client->get_current_user("")), app::ApiException) << c.name;
    refreshes += c.refreshes;
    EXPECT_EQ(calls_to(test::kRefreshToken), static_cast<std::size_t>(refreshes)) << c.name;
  }
}

TEST_F(Refreshing, ClientMadeErrorNeverRefreshes) {
  sign_in({token_expiring_in(3600), "refresh-1"});
  // The call itself sends no token: the facade refuses it locally with 401.
  app::RefreshingApiClient::TokenCall<app::UserModel> tokenless = [this](std::string) {
    return api.client().get_current_user("");
  };
  try {
    test::run_task(client->with_auth_retry<app::UserModel>(tokenless));
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    // The local error has the same 401 a server refusal would carry, so the status alone must not
    // be what triggers a refresh.
    EXPECT_EQ(e.http_status, 401);
    EXPECT_EQ(e.client_key, "auth.unauthorized");
  }
  EXPECT_EQ(server.call_count(), 0u);
}

TEST_F(Refreshing, BatchReportingAnExpiredSignInRefreshesAndRetries) {
  const std::string fresh = token_expiring_in(3600, "fresh");
  sign_in({token_expiring_in(3600, "old"), "refresh-1"});
  reply_refresh({fresh, "refresh-2"});
  std::vector<std::string> seen;
  app::RefreshingApiClient::TokenCall<long long> batch = [&seen,
                                                          fresh](std::string token) -> app::Task<long long> {
    seen.push_back(token);
    // The coroutine is a static function with its count passed by value, so its frame holds
    // everything it needs. A coroutine lambda would reach its captures through the lambda object,
    // which may be gone when it resumes.
    struct Run {
      static app::Task<long long> go(long long count) {
        app::throw_if_batch_auth_failure(count, std::vector<std::string>{"token expired"});
        co_return count;
      }
    };
    // The old token yields a count of 0 with the error "token expired", which is raised as an
    // authentication failure. After the refresh the token matches and the count of 3 passes
    // although the same error text is given.
    return Run::go(token == fresh ? 3 : 0);
  };
  EXPECT_EQ(test::run_task(client->with_auth_retry<long long>(batch)), 3);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
}

TEST_F(Refreshing, WorkspaceContextErrorsReconnectOnceAndRetry) {
  for (const int code : {21024, 21028}) {
    const std::string account = token_expiring_in(3600, "account");
    const std::string ws2 = token_expiring_in(3600, "ws2-" + std::to_string(code));
    sign_in({account, "refresh-1"});
    ws_tokens.save({token_expiring_in(3600, "ws1"), "ws-refresh-1"});
    fail(kSettlement, code, grpc::StatusCode::FAILED_PRECONDITION);
    reply_connect({ws2, "ws-refresh-2"});
    on_save_ws = [this] { reply_settlement(); };
    // Counts from the previous round are taken first, because the server keeps its calls across
    // both codes.
    const std::size_t connects = calls_to(kConnect);
    const std::size_t settlements = calls_to(kSettlement);

    const auto out = run_concurrently<quenlo::SettlementResponse>(
        10, [this] { return client->with_ws_retry<quenlo::SettlementResponse>(settlement()); });
    EXPECT_EQ(out.values.size(), 10u) << code;
    // Failures that arrive while the reconnect runs join it; one that
    // arrives after it ended starts another.
    EXPECT_GE(calls_to(kConnect), connects + 1) << code;
    // The reconnect authenticates with the account token, not with the workspace token that was
    // just refused.
    EXPECT_EQ(bearers_of(kConnect).back(), "Bearer " + account);
    EXPECT_EQ(last_connect().workspace_id(), "ws-1");
    const auto bearers = bearers_of(kSettlement);
    const auto retried = std::count(bearers.begin(), bearers.end(), "Bearer " + ws2);
    EXPECT_GE(retried, 1) << code;
    // Ten first attempts plus one retry per failure, on top of the earlier rounds. If all ten
    // fail, this round adds 20 settlement calls.
    EXPECT_EQ(bearers.size(), settlements + 10 + static_cast<std::size_t>(retried)) << code;
    EXPECT_EQ(ws_tokens.cached(), (TokenPair{ws2, "ws-refresh-2"}));
  }
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
}

TEST_F(Refreshing, WorkspaceCallsNeverRefreshTheAccountToken) {
  sign_in({token_expiring_in(3600, "account"), "refresh-1"});
  ws_tokens.save({token_expiring_in(3600, "ws1"), "ws-refresh-1"});
  // Code 20002 makes an account call refresh, but on a workspace call it leads to a reconnect. The
  // refusal stays in place, so the single retry fails as well: one Connect, two settlement calls.
  fail(kSettlement, 20002);
  reply_connect({token_expiring_in(3600, "ws2"), "ws-refresh-2"});
  reply_refresh({token_expiring_in(3600, "fresh"), "refresh-2"});
  EXPECT_THROW(test::run_task(client->with_ws_retry<quenlo::SettlementResponse>(settlement())),
               app::ApiException);
  EXPECT_EQ(calls_to(kConnect), 1u);
  EXPECT_EQ(calls_to(kSettlement), 2u);

  // An expired workspace token is renewed by a reconnect before the call.
  ws_tokens.save({token_expiring_in(-1, "ws-stale"), "ws-refresh"});
  reply_settlement();
  test::run_task(client->with_ws_retry<quenlo::SettlementResponse>(settlement()));
  // One reconnect from the failing call above and one made ahead of this call for the expired
  // token.
  EXPECT_EQ(calls_to(kConnect), 2u);
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);

  // Without a workspace pair the call fails locally; it doesn't fall back to the account token.
  ws_tokens.clear();
  EXPECT_THROW(test::run_task(client->with_ws_retry<quenlo::SettlementResponse>(settlement())),
               app::SessionStateError);
}

TEST_F(Refreshing, ActiveTokenRenewsByReconnectInsideAWorkspaceAndByRefreshOutside) {
  const std::string account = token_expiring_in(3600, "account");
  sign_in({account, "refresh-1"});
  ws_tokens.save({token_expiring_in(3600, "ws1"), "ws-refresh-1"});
  fail(kSettlement, 20002);
  reply_connect({token_expiring_in(3600, "ws2"), "ws-refresh-2"});
  on_save_ws = [this] { reply_settlement(); };
  test::run_task(client->with_retry<quenlo::SettlementResponse>(settlement()));
  EXPECT_EQ(calls_to(kConnect), 1u);
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);

  ws_tokens.clear();
  // With no workspace pair held, even the workspace code 21024 leads to an account refresh: the
  // kind of token that was sent decides how it is renewed, not the code.
  fail(kSettlement, 21024, grpc::StatusCode::FAILED_PRECONDITION);
  reply_refresh({token_expiring_in(3600, "fresh"), "refresh-2"});
  on_save = [this] { reply_settlement(); };
  test::run_task(client->with_retry<quenlo::SettlementResponse>(settlement()));
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
  // Entries 0 and 1 are the first attempt and the retry made inside the workspace, so entry 2 is
  // the first attempt with the account token.
  EXPECT_EQ(bearers_of(kSettlement)[2], "Bearer " + account);
}

TEST_F(Refreshing, LegalCodesOpenTheGateWhereAskedAndTheErrorStands) {
  sign_in({token_expiring_in(3600, "account"), "refresh-1"});
  ws_tokens.save({token_expiring_in(3600, "ws"), "ws-refresh"});
  fail(test::kGetCurrentUser, 70000, grpc::StatusCode::FAILED_PRECONDITION);
  struct Case {
    const char* name;
    std::function<app::Task<app::UserModel>()> call;
    // The codes the legal callback must receive, in order; empty where the gate must stay shut.
    std::vector<int> gate;
  };
  const std::vector<Case> cases = {
      {"account", [this] { return client->with_auth_retry<app::UserModel>(current_user()); }, {70000}},
      {"account, gate off",
       [this] { return client->with_auth_retry<app::UserModel>(current_user(), false); },
       {}},
      {"active", [this] { return client->with_retry<app::UserModel>(current_user()); }, {70000}},
      {"workspace", [this] { return client->with_ws_retry<app::UserModel>(current_user()); }, {}},
  };
  for (const auto& c : cases) {
    legal.clear();
    const auto out = run_concurrently<app::UserModel>(1, c.call);
    ASSERT_EQ(out.errors.size(), 1u) << c.name;
    // Opening the gate doesn't swallow the failure: the caller still gets the 70000 error, and the
    // call is neither refreshed nor reconnected.
    EXPECT_EQ(code_of(out.errors[0]), 70000) << c.name;
    EXPECT_EQ(legal, c.gate) << c.name;
  }
  EXPECT_EQ(calls_to(test::kRefreshToken), 0u);
  EXPECT_EQ(calls_to(kConnect), 0u);
}

TEST_F(Refreshing, AccountTokenOperationsSendTheHeldTokenWhateverTheyAreGiven) {
  const std::string account = token_expiring_in(3600, "account");
  sign_in({account, "refresh-1"});
  ws_tokens.save({"ws-access", "ws-refresh"});
  reply_message("/quenlo.AuthService/LogoutWs");
  reply_message("/quenlo.AuthService/Logout");
  quenlo::ValidTokenResponse valid;
  valid.set_ok(true);
  server.reply("/quenlo.AuthService/ValidAccessToken", valid);
  reply_connect({"ws-2", "ws-refresh-2"});

  test::run_task(client->logout_ws("ws-access"));
  EXPECT_TRUE(test::run_task(client->valid_access_token("other")));
  test::run_task(client->logout("other"));
  EXPECT_EQ(test::run_task(client->connect("", "ws-9")), (TokenPairModel{"ws-2", "ws-refresh-2"}));
  // Must run before the plain client's call below, which adds a call with a different bearer to
  // the same list.
  for (const auto& call : server.calls()) EXPECT_EQ(call.authorization(), "Bearer " + account) << call.path;
  EXPECT_EQ(last_connect().workspace_id(), "ws-9");

  // The plain client sends what it is given: ending a previous workspace
  // session passes that session's token.
  test::run_task(api.client().logout_ws("ws-access"));
  EXPECT_EQ(server.calls().back().authorization(), "Bearer ws-access");
}

TEST_F(Refreshing, ReconnectNeedsACurrentWorkspaceAndACallback) {
  sign_in({token_expiring_in(3600, "account"), "refresh-1"});
  ws_tokens.save({token_expiring_in(3600, "ws1"), "ws-refresh-1"});
  fail(kSettlement, 21024, grpc::StatusCode::FAILED_PRECONDITION);

  // The reconnect reads this id when it runs, so clearing it here makes the reconnect fail before
  // any Connect is sent.
  workspace_id.clear();  // the workspace session holds no workspace
  try {
    test::run_task(client->with_ws_retry<quenlo::SettlementResponse>(settlement()));
    FAIL() << "no failure";
  } catch (const app::SessionStateError& e) {
    EXPECT_EQ(std::string(e.what()), app::kNoActiveWorkspaceMessage);
  }

  callbacks.reconnect_ws = nullptr;
  client = std::make_unique<app::RefreshingApiClient>(api.client(), log, callbacks, clock);
  try {
    test::run_task(client->with_ws_retry<quenlo::SettlementResponse>(settlement()));
    FAIL() << "no failure";
  } catch (const app::SessionStateError& e) {
    EXPECT_EQ(std::string(e.what()), app::kReconnectMissingMessage);
  }
  EXPECT_EQ(calls_to(kConnect), 0u);
  // A reconnect that couldn't start leaves the stored workspace pair untouched.
  EXPECT_EQ(ws_tokens.cached()->refresh_token, "ws-refresh-1");
}

TEST_F(Refreshing, NoSessionFailsBeforeAnyCall) {
  // SessionStateError marks that there was no session to begin with, as opposed to
  // SessionExpiredException for one that ended during the call.
  EXPECT_THROW(test::run_task(client->get_current_user("")), app::SessionStateError);
  EXPECT_THROW(test::run_task(client->with_retry<app::UserModel>(current_user())), app::SessionStateError);
  EXPECT_EQ(server.call_count(), 0u);
}

}  // namespace
