#include "tests/support/stand_in_grpc_server.h"

#include <fcntl.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "app/core/threading/hand_off.h"
#include "tests/support/test_certificate.h"

namespace test {

std::optional<std::string> CapturedCall::metadata_value(const std::string& key) const {
  const auto it = metadata.find(key);
  if (it == metadata.end()) return std::nullopt;
  return it->second;
}

// A call held by hold(path): its reactor while the call lasts. The mutex is
// recursive because answering may run OnDone at once on the same thread.
struct StandInGrpcServer::HeldCall {
  std::recursive_mutex mutex;
  Reactor* reactor = nullptr;  // null once the call is done
  CapturedCall call;
};

// One call. gRPC owns it from creation until OnDone, where it deletes itself.
// gRPC runs its callbacks one after another, each on any of its threads;
// HandOff passes the reactor from each hand-over to gRPC to the next
// callback (gRPC's own order goes through locks of its own).
class StandInGrpcServer::Reactor final : public grpc::ServerGenericBidiReactor {
 public:
  Reactor(StandInGrpcServer& server, grpc::GenericCallbackServerContext* context)
      : server_(server), context_(context) {
    app::HandOff::pass(this);
    StartRead(&request_);
  }

  void OnReadDone(bool ok) override {
    app::HandOff::pass(this);
    if (!ok) {
      finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request message"));
      return;
    }
    CapturedCall call;
    call.path = context_->method();
    for (const auto& [k, v] : context_->client_metadata()) {
      call.metadata.emplace(std::string(k.data(), k.size()), std::string(v.data(), v.size()));
    }
    const auto deadline = context_->deadline();
    if (deadline != std::chrono::system_clock::time_point::max()) {
      call.deadline_left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::system_clock::now());
    }
    grpc::Slice slice;
    if (request_.Valid() && request_.DumpToSingleSlice(&slice).ok()) {
      call.request_bytes.assign(reinterpret_cast<const char*>(slice.begin()), slice.size());
    }
    held_ = server_.held_call(call, this);
    // A held call's reply is made when it is released (release()), so it
    // follows what changed meanwhile, and a refused one runs no responder.
    std::optional<ScriptedReply> script;
    if (!held_) script = server_.scripted(call);
    server_.record(std::move(call));
    if (held_) {
      // Answered by release(), or ended by OnCancel when its client gives up.
      bool cancelled;
      {
        std::lock_guard lock(mutex_);
        hanging_ = true;
        cancelled = context_->IsCancelled();
      }
      if (cancelled) finish(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
      return;
    }
    answer(*script);
  }

  // Ends the call with `script`. Nothing of this is touched after: gRPC
  // may run OnDone (and delete it) at once.
  void answer(const ScriptedReply& script) {
    if (script.hang) {
      bool cancelled;
      {
        std::lock_guard lock(mutex_);
        hanging_ = true;
        cancelled = context_->IsCancelled();
      }
      // Otherwise OnCancel ends the call when the client gives up.
      if (cancelled) finish(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
      return;
    }
    if (script.code != grpc::StatusCode::OK) {
      for (const auto& [k, v] : script.trailers) context_->AddTrailingMetadata(k, v);
      finish(grpc::Status(script.code, script.message, script.status_details));
      return;
    }
    grpc::Slice out(script.reply_bytes);
    reply_ = grpc::ByteBuffer(&out, 1);
    if (!claim_finish()) return;
    app::HandOff::pass(this);
    StartWriteAndFinish(&reply_, grpc::WriteOptions(), grpc::Status::OK);
  }

  void OnCancel() override {
    app::HandOff::pass(this);
    server_.count_cancelled();
    bool hanging;
    {
      std::lock_guard lock(mutex_);
      hanging = hanging_;
    }
    if (hanging) finish(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
  }

  void OnDone() override {
    app::HandOff::pass(this);
    if (held_) {
      std::lock_guard lock(held_->mutex);
      held_->reactor = nullptr;
    }
    std::unique_ptr<Reactor> self(this);
  }

  // A held call's answer: the hang of a held call is over.
  void answer_held(const ScriptedReply& script) {
    {
      std::lock_guard lock(mutex_);
      hanging_ = false;
    }
    answer(script);
  }

 private:
  // True for the one caller that may end the call. The lock is not held
  // while calling into gRPC, which may run OnDone (and delete this) at once.
  bool claim_finish() {
    std::lock_guard lock(mutex_);
    return !std::exchange(finished_, true);
  }

  void finish(grpc::Status status) {
    if (!claim_finish()) return;
    app::HandOff::pass(this);
    Finish(std::move(status));
  }

  StandInGrpcServer& server_;
  grpc::GenericCallbackServerContext* context_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer reply_;
  std::mutex mutex_;
  bool hanging_ = false;
  bool finished_ = false;
  std::shared_ptr<HeldCall> held_;
};

class StandInGrpcServer::Service final : public grpc::CallbackGenericService {
 public:
  explicit Service(StandInGrpcServer& server) : server_(server) {}
  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override {
    return std::make_unique<Reactor>(server_, context).release();
  }

 private:
  StandInGrpcServer& server_;
};

// The port of a stopped server: accepts each connection and resets it at
// once, so the client's attempt fails as against a closed port while the
// port stays taken and the attempts can be counted.
class StandInGrpcServer::Refusal {
 public:
  Refusal(StandInGrpcServer& server, int port) : server_(server) {
    if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // gRPC may close the listener it leaves a moment after the server has gone.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int on = 1;
      if (listen_fd_ >= 0 && ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
          ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          ::listen(listen_fd_, 16) == 0) {
        break;
      }
      const int error = errno;
      if (listen_fd_ >= 0) ::close(listen_fd_);
      listen_fd_ = -1;
      if (error != EADDRINUSE || std::chrono::steady_clock::now() > give_up) {
        close_pipe();
        throw std::runtime_error("stand-in gRPC server: cannot keep port " + std::to_string(port));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    thread_ = std::thread([this] { run(); });
  }

  ~Refusal() {
    const char stop = 1;
    [[maybe_unused]] auto n = ::write(stop_pipe_[1], &stop, 1);
    thread_.join();
    ::close(listen_fd_);
    close_pipe();
  }

  Refusal(const Refusal&) = delete;
  Refusal& operator=(const Refusal&) = delete;

 private:
  void run() {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const linger reset{1, 0};  // closing sends a reset
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(fd);
      server_.count_turned_away();
    }
  }

  void close_pipe() {
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
  }

  StandInGrpcServer& server_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
};

StandInGrpcServer::StandInGrpcServer() {
  start("127.0.0.1:0");
}

void StandInGrpcServer::start(const std::string& address) {
  const auto& certificate = TestCertificate::shared();
  grpc::SslServerCredentialsOptions tls;
  tls.pem_key_cert_pairs.push_back({certificate.key_pem, certificate.cert_pem});
  // A generic service serves one server only: a fresh one for each start.
  service_ = std::make_unique<Service>(*this);
  grpc::ServerBuilder builder;
  int port = 0;
  builder.AddListeningPort(address, grpc::SslServerCredentials(tls), &port);
  builder.RegisterCallbackGenericService(service_.get());
  // Like the service, accept the largest uploads the client sends (25 MiB
  // documents, stock CSV files of 50 MB), not gRPC's default 4 MiB.
  builder.SetMaxReceiveMessageSize(128 << 20);
  server_ = builder.BuildAndStart();
  if (!server_ || port == 0) throw std::runtime_error("stand-in gRPC server did not start on " + address);
  port_ = port;
}

StandInGrpcServer::~StandInGrpcServer() {
  if (server_) {
    server_->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(200));
    server_->Wait();
  }
}

void StandInGrpcServer::stop() {
  if (!server_) return;
  server_->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(200));
  server_->Wait();
  server_.reset();
  {
    std::lock_guard lock(mutex_);
    turned_away_ = 0;
  }
  refusal_ = std::make_unique<Refusal>(*this, port_);
}

void StandInGrpcServer::start_again() {
  if (server_) return;
  refusal_.reset();
  start(endpoint());
}

void StandInGrpcServer::count_turned_away() {
  {
    std::lock_guard lock(mutex_);
    ++turned_away_;
  }
  turned_away_changed_.notify_all();
}

bool StandInGrpcServer::wait_turned_away(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return turned_away_changed_.wait_for(lock, timeout, [&] { return turned_away_ >= count; });
}

std::string StandInGrpcServer::endpoint() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void StandInGrpcServer::script(std::string path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  responders_.erase(path);
  scripts_[std::move(path)] = std::move(reply);
}

void StandInGrpcServer::respond(std::string path, Responder responder) {
  std::lock_guard lock(mutex_);
  scripts_.erase(path);
  responders_[std::move(path)] = std::move(responder);
}

void StandInGrpcServer::reply(std::string path, const google::protobuf::Message& reply) {
  ScriptedReply r;
  r.reply_bytes = reply.SerializeAsString();
  script(std::move(path), std::move(r));
}

void StandInGrpcServer::fail(std::string path, grpc::StatusCode code, std::string message) {
  ScriptedReply r;
  r.code = code;
  r.message = std::move(message);
  script(std::move(path), std::move(r));
}

ScriptedReply StandInGrpcServer::failure_with_error_info(grpc::StatusCode code, std::string message,
                                                         const google::rpc::ErrorInfo& info) {
  google::rpc::Status status;
  status.set_code(static_cast<int>(code));
  status.set_message(message);
  auto* detail = status.add_details();
  detail->set_type_url("type.googleapis.com/google.rpc.ErrorInfo");
  detail->set_value(info.SerializeAsString());
  ScriptedReply r;
  r.code = code;
  r.message = std::move(message);
  r.status_details = status.SerializeAsString();
  return r;
}

void StandInGrpcServer::fail_with_error_info(std::string path, grpc::StatusCode code, std::string message,
                                             const google::rpc::ErrorInfo& info) {
  script(std::move(path), failure_with_error_info(code, std::move(message), info));
}

void StandInGrpcServer::respond_to_unscripted(Responder responder) {
  std::lock_guard lock(mutex_);
  unscripted_ = std::move(responder);
}

void StandInGrpcServer::hang(std::string path) {
  ScriptedReply r;
  r.hang = true;
  script(std::move(path), std::move(r));
}

ScriptedReply StandInGrpcServer::scripted(const CapturedCall& call) const {
  const std::string& path = call.path;
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    if (hold_all_) {
      ScriptedReply held;
      held.hang = true;
      return held;
    }
    const auto it = scripts_.find(path);
    if (it != scripts_.end()) return it->second;
    const auto r = responders_.find(path);
    if (r != responders_.end())
      responder = r->second;
    else
      responder = unscripted_;
  }
  if (responder) return responder(call);
  ScriptedReply unknown;
  unknown.code = grpc::StatusCode::UNIMPLEMENTED;
  unknown.message = "no reply scripted for " + path;
  return unknown;
}

void StandInGrpcServer::hold_all(bool on) {
  std::lock_guard lock(mutex_);
  hold_all_ = on;
}

void StandInGrpcServer::hold(std::string path) {
  std::lock_guard lock(mutex_);
  held_paths_.insert(std::move(path));
}

std::shared_ptr<StandInGrpcServer::HeldCall> StandInGrpcServer::held_call(const CapturedCall& call,
                                                                          Reactor* reactor) {
  std::lock_guard lock(mutex_);
  if (!held_paths_.count(call.path)) return nullptr;
  auto held = std::make_shared<HeldCall>();
  held->reactor = reactor;
  held->call = call;
  held_calls_.push_back(held);
  return held;
}

std::size_t StandInGrpcServer::held(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& h : held_calls_) {
    std::lock_guard call_lock(h->mutex);
    n += h->reactor && h->call.path == path ? 1 : 0;
  }
  return n;
}

void StandInGrpcServer::release(const std::string& path, std::optional<ScriptedReply> answer) {
  std::vector<std::shared_ptr<HeldCall>> released;
  {
    std::lock_guard lock(mutex_);
    held_paths_.erase(path);
    std::erase_if(held_calls_, [&](const std::shared_ptr<HeldCall>& h) {
      if (h->call.path != path) return false;
      released.push_back(h);
      return true;
    });
  }
  for (const auto& h : released) {
    const ScriptedReply script = answer ? *answer : scripted(h->call);
    std::lock_guard lock(h->mutex);
    if (h->reactor) h->reactor->answer_held(script);
  }
}

void StandInGrpcServer::record(CapturedCall call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

void StandInGrpcServer::count_cancelled() {
  std::lock_guard lock(mutex_);
  ++cancelled_;
}

std::size_t StandInGrpcServer::cancelled_count() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

std::vector<CapturedCall> StandInGrpcServer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::size_t StandInGrpcServer::call_count() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

CapturedCall StandInGrpcServer::last_call() const {
  std::lock_guard lock(mutex_);
  if (calls_.empty()) throw std::runtime_error("the stand-in server received no call");
  return calls_.back();
}

google::rpc::ErrorInfo StandInGrpcServer::error_info(std::string reason,
                                                     std::map<std::string, std::string> metadata,
                                                     std::string domain) {
  google::rpc::ErrorInfo info;
  info.set_reason(std::move(reason));
  info.set_domain(std::move(domain));
  for (auto& [k, v] : metadata) (*info.mutable_metadata())[k] = v;
  return info;
}

}  // namespace test
