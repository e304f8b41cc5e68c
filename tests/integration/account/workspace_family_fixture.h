// What the tests of the workspace-side families share: a signed-in account
// inside workspace "ws-1", the refreshing client over the stand-in server
// (its reconnect enters "ws-1" again), replies and expected requests written
// in protobuf text form, and the runner of a table of operations.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "quenlo/auth.pb.h"
#include "quenlo/common.pb.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/wait_limits.h"

namespace test {

inline constexpr const char* kConnect = "/quenlo.WorkspaceService/Connect";

inline app::Task<void> nothing_to_do() {
  co_return;
}

template <template <typename> class Op, typename T>
T run(Op<T> task) {
  return run_task(std::move(task), kComesWithin);
}

template <typename Message>
Message parse(const std::string& text) {
  Message m;
  if (!google::protobuf::TextFormat::ParseFromString(text, &m))
    throw std::runtime_error("bad text for " + m.GetTypeName());
  return m;
}

using RequestCheck = std::function<void(const CapturedCall&)>;

// The request must equal `text` field for field, the presence of optional
// fields and sub-messages included (an unset note differs from an empty one).
template <typename Request>
RequestCheck sent(std::string text) {
  return [text](const CapturedCall& call) {
    const auto expected = parse<Request>(text);
    const auto actual = call.request<Request>();
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(expected, actual))
        << "expected: " << expected.ShortDebugString() << "\nsent:     " << actual.ShortDebugString();
  };
}

// One operation of a table: its reply scripted for its path (a message "ok"
// when none), the use case run with its result checked, and the request the
// server saw.
struct Op {
  std::string path;
  std::function<void(const std::string& path)> script;
  std::function<void()> run;
  RequestCheck request;
};

// Every method path of `service`.
inline std::set<std::string> methods_of(const std::string& service) {
  std::set<std::string> out;
  const auto* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(service);
  if (descriptor == nullptr) return out;
  for (int i = 0; i < descriptor->method_count(); ++i)
    out.insert("/" + service + "/" + descriptor->method(i)->name());
  return out;
}

class WorkspaceFamilyFixture : public AccountFixture {
 protected:
  WorkspaceFamilyFixture() {
    sign_in({account, "refresh-1"});
    ws_tokens.save({workspace, "ws-refresh-1"});
  }

  app::RefreshingApiClient::Callbacks callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    auto save_ws = c.save_ws_tokens;
    c.save_ws_tokens = [this, save_ws](app::TokenPairModel pair) {
      if (on_save_ws) on_save_ws();
      return save_ws(std::move(pair));
    };
    c.on_session_expired = [] { return nothing_to_do(); };
    c.reconnect_ws = [this] { return app::reconnect_workspace(authorized, "ws-1"); };
    return c;
  }

  template <typename Reply>
  void reply(const std::string& path, const std::string& text) {
    server.reply(path, parse<Reply>(text));
  }
  // Scripts the reply `text` for the path it is given.
  template <typename Reply>
  std::function<void(const std::string&)> scripted(std::string text) {
    return [this, text](const std::string& path) { reply<Reply>(path, text); };
  }
  void reply_ok(const std::string& path) { reply<quenlo::MessageResponse>(path, R"(message: "ok")"); }
  // The server's answer to a workspace reconnect: a fresh workspace pair.
  void reply_connect(const std::string& access) {
    reply<quenlo::TokenPairResponse>(kConnect,
                                     "access_token: \"" + access + "\" refresh_token: \"ws-refresh-2\"");
  }

  // Runs every operation of the table: one call each, to its path, with
  // `bearer`, the default deadline and its request. Answers the paths run.
  std::set<std::string> run_table(const std::vector<Op>& ops, const std::string& bearer) {
    std::set<std::string> covered;
    for (const Op& op : ops) {
      SCOPED_TRACE(op.path);
      if (op.script) {
        op.script(op.path);
      } else {
        reply_ok(op.path);
      }
      op.request(expect_one_call(op.run, op.path, bearer));
      covered.insert(op.path);
    }
    return covered;
  }

  std::string account = token_expiring_in(3600, "account");
  std::string workspace = token_expiring_in(3600, "workspace");
  std::function<void()> on_save_ws;
  app::RefreshingApiClient authorized{api.client(), log, callbacks(), clock};
};

}  // namespace test
