// A stand-in for the service's gRPC server: a generic callback service on
// 127.0.0.1 with an ephemeral port and TLS from TestCertificate, answering
// each method path from a script and recording every call it receives. It
// can be taken down and brought back on the same port.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/server.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"

namespace test {

// The answer to one method path.
struct ScriptedReply {
  grpc::StatusCode code = grpc::StatusCode::OK;
  std::string message;
  std::string reply_bytes;     // the serialized reply when OK
  std::string status_details;  // a serialized google.rpc.Status, sent as "grpc-status-details-bin"
  std::vector<std::pair<std::string, std::string>> trailers;
  // Never answer; the call ends when the client gives up (deadline, cancel).
  bool hang = false;
};

// What the server saw of one call.
struct CapturedCall {
  std::string path;  // "/quenlo.CheckService/Health"
  std::multimap<std::string, std::string> metadata;
  // Time left until the client's deadline when the call arrived.
  std::optional<std::chrono::milliseconds> deadline_left;
  std::string request_bytes;

  std::optional<std::string> metadata_value(const std::string& key) const;
  std::optional<std::string> authorization() const { return metadata_value("authorization"); }
  template <typename M>
  M request() const {
    M message;
    if (!message.ParseFromString(request_bytes))
      throw std::runtime_error("request does not parse as " + M().GetTypeName());
    return message;
  }
};

// A reply carrying `message`, for a responder to answer with.
inline ScriptedReply ok(const google::protobuf::Message& message) {
  ScriptedReply reply;
  reply.reply_bytes = message.SerializeAsString();
  return reply;
}

class StandInGrpcServer {
 public:
  StandInGrpcServer();
  ~StandInGrpcServer();
  StandInGrpcServer(const StandInGrpcServer&) = delete;
  StandInGrpcServer& operator=(const StandInGrpcServer&) = delete;

  int port() const noexcept { return port_; }
  // "127.0.0.1:<port>".
  std::string endpoint() const;

  // Takes the server down while keeping its port: every connection is reset
  // as soon as it is accepted, so the client's attempts fail as against a
  // stopped server, and counted. Calls under way end. Scripts and recorded
  // calls stay.
  void stop();
  // Serves again on the same port.
  void start_again();
  // Waits until `count` connections have been turned away since the last
  // stop(); false when `timeout` passes first.
  bool wait_turned_away(int count, std::chrono::milliseconds timeout) const;

  void script(std::string path, ScriptedReply reply);
  void reply(std::string path, const google::protobuf::Message& reply);
  void fail(std::string path, grpc::StatusCode code, std::string message);
  // A failure carrying a google.rpc.Status with `info` as its one detail.
  void fail_with_error_info(std::string path, grpc::StatusCode code, std::string message,
                            const google::rpc::ErrorInfo& info);
  void hang(std::string path);
  // While on, every call is held unanswered whatever is scripted for it (a
  // held call ends only when its client cancels it or the server stops).
  void hold_all(bool on);
  // Holds the calls to `path` unanswered until release(path) (or until
  // their client cancels them). Nothing scripted for them runs before.
  void hold(std::string path);
  // The calls to `path` held now.
  std::size_t held(const std::string& path) const;
  // Stops holding `path` and answers each call held there with `answer`,
  // or without one with what is scripted for `path` at this moment: a
  // responder makes the reply now, from the state the test has set by
  // then (run on the caller's thread).
  void release(const std::string& path, std::optional<ScriptedReply> answer = std::nullopt);
  // Answers each call to `path` with what `responder` makes of it (a page
  // asked for, say). It runs on a gRPC thread and must only read the call.
  using Responder = std::function<ScriptedReply(const CapturedCall&)>;
  void respond(std::string path, Responder responder);
  // Answers every call to a path that nothing else scripts with what
  // `responder` makes of it (without one such a call is refused as
  // UNIMPLEMENTED).
  void respond_to_unscripted(Responder responder);

  std::vector<CapturedCall> calls() const;
  std::size_t call_count() const;
  // Calls that ended because the client cancelled them or gave up.
  std::size_t cancelled_count() const;
  // The most recent call; throws when there was none.
  CapturedCall last_call() const;
  // How many calls reached `path`.
  std::size_t calls_to(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& call : calls()) n += call.path == path ? 1 : 0;
    return n;
  }
  // The request of the last call to `path` (an empty message when none came).
  template <typename M>
  M last_request(const std::string& path) const {
    M message;
    for (const auto& call : calls()) {
      if (call.path == path) message = call.request<M>();
    }
    return message;
  }

  // The refusal fail_with_error_info scripts, for a responder to answer with.
  static ScriptedReply failure_with_error_info(grpc::StatusCode code, std::string message,
                                               const google::rpc::ErrorInfo& info);
  // A google.rpc.ErrorInfo of the service's domain.
  static google::rpc::ErrorInfo error_info(std::string reason, std::map<std::string, std::string> metadata,
                                           std::string domain = "quenlo.app");

 private:
  class Service;
  class Reactor;
  class Refusal;
  struct HeldCall;
  void start(const std::string& address);
  ScriptedReply scripted(const CapturedCall& call) const;
  // The held call `reactor` is for `call`, when its path is held.
  std::shared_ptr<HeldCall> held_call(const CapturedCall& call, Reactor* reactor);
  void record(CapturedCall call);
  void count_cancelled();
  void count_turned_away();

  mutable std::mutex mutex_;
  std::map<std::string, ScriptedReply> scripts_;
  std::map<std::string, Responder> responders_;
  Responder unscripted_;
  bool hold_all_ = false;
  std::set<std::string> held_paths_;
  std::vector<std::shared_ptr<HeldCall>> held_calls_;
  std::vector<CapturedCall> calls_;
  std::size_t cancelled_ = 0;
  int turned_away_ = 0;
  mutable std::condition_variable turned_away_changed_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
  std::unique_ptr<Refusal> refusal_;  // while stopped
  int port_ = 0;
};

}  // namespace test
