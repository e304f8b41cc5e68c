// GrpcApiClient: the facade that turns each ApiClient operation into one
// unary gRPC call on the one channel. Every call goes through call_rpc,
// which logs the request, awaits the reply on the UI thread, logs the reply
// or the failure and turns every gRPC failure into an ApiException.
//
// Operations that need a session take the bearer token first; an empty one
// fails with ApiException (401, "auth.unauthorized") without any traffic.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/core/async/task.h"
#include "app/core/config/server_config.h"
#include "app/core/logs/network_log.h"
#include "app/data/api/call_options.h"
#include "app/data/errors/error_locale.h"
#include "quenlo/check.pb.h"
#include "quenlo/issues.pb.h"

namespace google::protobuf {
class Message;
}
namespace grpc {
class Channel;
class ClientContext;
class Status;
}  // namespace grpc

namespace app {

class ApiException;

// A stub's callback-API method: (context, request, reply, done).
template <typename Iface, typename Request, typename Reply>
using UnaryMethod = void (Iface::*)(grpc::ClientContext*, const Request*, Reply*,
                                    std::function<void(grpc::Status)>);

class GrpcApiClient {
 public:
  // Builds the channel and the stubs; opens no connection.
  GrpcApiClient(const ServerConfig& config, NetworkDebugLogStore& log, AppErrorLocaleReader locale = {});
  ~GrpcApiClient();
  GrpcApiClient(const GrpcApiClient&) = delete;
  GrpcApiClient& operator=(const GrpcApiClient&) = delete;

  // For the plain HTTPS calls: "https://host/api/".
  const std::string& rest_base_url() const noexcept { return rest_base_url_; }

  // The one stub per service, built once on the channel (api_stubs.h).
  struct Stubs;
  const Stubs& stubs() const noexcept { return *stubs_; }

  // CheckService.Health: no session.
  Task<quenlo::HealthResponse> health();
  // AuthService.ValidAccessToken: the server's verdict on the token.
  Task<bool> valid_access_token(std::string token);
  // AuthService.RequestPasswordReset: 45 s; the language sent as "en" or "ru".
  Task<std::string> request_password_reset(std::string email, std::string language);
  // IssuesService.DownloadIssueLog: a file transfer (180 s).
  Task<quenlo::IssueLogContentResponse> download_issue_log(std::string token, std::string issue_id);

  // The call path of every operation. `name` is "Service.Method"; `method`
  // is the stub's callback method, `iface` the stub's async() interface.
  template <typename Iface, typename Request, typename Reply>
  Task<Reply> call_rpc(std::string name, Request request, CallOptionsSpec options,
                       std::type_identity_t<Iface>* iface, UnaryMethod<Iface, Request, Reply> method);

 private:
  void log_rpc_request(std::string_view name, const google::protobuf::Message& request);
  void log_rpc_reply(std::string_view name, const google::protobuf::Message& reply);
  void log_rpc_other_failure(std::string_view name, const std::exception_ptr& error);
  // Logs a failed call and converts it.
  ApiException rpc_failed(std::string_view name, const grpc::Status& status,
                          const grpc::ClientContext& context);
  static void apply_call_options(grpc::ClientContext& context, const CallOptions& options);

  std::string rest_base_url_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<Stubs> stubs_;
  NetworkDebugLogStore& log_;
  AppErrorLocaleReader locale_;
};

}  // namespace app
