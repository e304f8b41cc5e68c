// GrpcApiClient ("baseClient"): the facade that turns each ApiClient
// operation into one unary gRPC call on the one channel (or one request of
// the HTTPS side channel). Every call goes through call_rpc, which logs the
// request, awaits the reply on the UI thread, logs the reply or the failure
// and turns every gRPC failure into an ApiException. Operations live in one
// file per service (auth_operations.cc, user_operations.cc, ...).
//
// Operations that need a session take the bearer token first and send it as
// given; an empty one fails with ApiException (401, "auth.unauthorized")
// without any traffic.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/core/async/task.h"
#include "app/core/config/server_config.h"
#include "app/core/logs/network_log.h"
#include "app/data/api/api_client.h"
#include "app/data/api/call_options.h"
#include "app/data/errors/error_locale.h"
#include "app/data/https/https_side_channel.h"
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

class GrpcApiClient final : public ApiClient {
 public:
  // Builds the channel, the stubs and the HTTPS side channel; opens no
  // connection.
  GrpcApiClient(const ServerConfig& config, NetworkDebugLogStore& log, AppErrorLocaleReader locale = {});
  ~GrpcApiClient() override;
  GrpcApiClient(const GrpcApiClient&) = delete;
  GrpcApiClient& operator=(const GrpcApiClient&) = delete;

  // For the plain HTTPS calls: "https://host/api/".
  const std::string& rest_base_url() const noexcept { return rest_base_url_; }
  // The side channel the HTTPS operations run on.
  HttpsSideChannel& https() noexcept { return https_; }

  // The one stub per service, built once on the channel (api_stubs.h).
  struct Stubs;
  const Stubs& stubs() const noexcept { return *stubs_; }

  // AuthApiClient (auth_operations.cc).
  Task<TokenPairModel> login(std::string email, std::string password,
                             std::optional<LegalAcceptance> legal) override;
  Task<std::string> register_user(Registration registration) override;
  Task<OAuthStartModel> oauth_start(std::string provider, std::string redirect_uri) override;
  Task<OAuthCompleteModel> oauth_complete(OAuthCompletion completion) override;
  Task<TokenPairModel> refresh_token(std::string access_token, std::string refresh_token) override;
  Task<void> verify_email(std::string email, std::string code) override;
  // 45 s; the language sent as "en" or "ru".
  Task<void> resend_verification_email(std::string email, std::string language) override;
  Task<void> request_password_reset(std::string email, std::string language) override;
  Task<void> logout_ws(std::string token) override;
  Task<bool> valid_access_token(std::string token) override;
  Task<void> logout(std::string token) override;

  // UserApiClient (user_operations.cc).
  Task<UserModel> get_current_user(std::string token) override;
  Task<void> update_name(std::string token, std::string name) override;
  Task<SelfDeletionChallenge> request_self_deletion(std::string token, std::string language) override;
  Task<void> confirm_self_deletion(std::string token, std::string code,
                                   std::optional<std::string> password) override;
  Task<void> cancel_self_deletion(std::string token) override;
  Task<void> change_password(std::string token, std::string old_password, std::string new_password,
                             std::string confirm_password) override;
  // File transfers (180 s).
  Task<AvatarModel> upload_avatar(std::string token, std::vector<std::uint8_t> data,
                                  std::string filename) override;
  Task<void> delete_avatar(std::string token) override;
  Task<AvatarContentDto> download_avatar(std::string token, std::optional<std::string> user_id) override;

  // InfoApiClient, CheckApiClient (info_operations.cc, check_operations.cc):
  // no session.
  Task<std::vector<AclRoleModel>> get_acl_info() override;
  Task<std::vector<AclRoleModel>> get_acl_ws_info() override;
  Task<HealthResponseModel> health() override;

  // LegalApiClient (legal_operations.cc).
  Task<LegalCurrentSet> get_current_legal_documents() override;

  // WorkspaceApiClient (workspace_operations.cc).
  Task<TokenPairModel> connect(std::string token, std::string workspace_id) override;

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
  HttpsSideChannel https_;
};

}  // namespace app
