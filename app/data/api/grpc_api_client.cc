/*
 * Carries the machinery that the gRPC operations share: it makes and renews the channel with its
 * stubs, sets deadline and token on a call, logs traffic and turns failed statuses into
 * ApiException. channel() builds queue, channel and stubs together on first use, and stubs() swaps
 * in a fresh channel once the current one has aged. Neither takes a lock, so both belong on one
 * thread. A failed call is read into a GrpcFailure, logged raw, then converted and logged again.
 */
#include "app/data/api/grpc_api_client.h"

#include <grpcpp/client_context.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/support/status.h>

#include <utility>

#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_channel.h"
#include "app/data/api/grpc_completion_queue.h"
#include "app/data/api/loggable_views.h"
#include "app/data/errors/api_exception.h"
#include "app/data/errors/grpc_error.h"
#include "app/data/models/wire_json.h"
#include "app/helpers/services/io/background_io.h"

namespace app {
namespace {

constexpr std::string_view kTransport = "gRPC";

// Call it only after the RPC has finished, since gRPC has the trailing metadata only then. An
// UNAUTHENTICATED status gives code 16, and an empty error message leaves failure.message unset.
GrpcFailure failure_of(const grpc::Status& status, const grpc::ClientContext& context) {
  GrpcFailure failure;
  failure.code = static_cast<int>(status.error_code());
  if (!status.error_message().empty()) failure.message = status.error_message();
  for (const auto& [key, value] : context.GetServerTrailingMetadata()) {
    const std::string_view k(key.data(), key.size());
    // By gRPC convention a key ending in "-bin" holds binary data, which is not text for the
    // trailer list. The status details are decoded separately below.
    if (k.ends_with("-bin")) continue;
    failure.trailers.emplace_back(std::string(k), std::string(value.data(), value.size()));
  }
  if (!status.error_details().empty()) failure.details = decode_status_details(status.error_details());
  return failure;
}

}  // namespace

GrpcApiClient::Stubs::Stubs(const std::shared_ptr<grpc::Channel>& channel)
    : auth(quenlo::AuthService::NewStub(channel)),
      user(quenlo::UserService::NewStub(channel)),
      info(quenlo::InfoService::NewStub(channel)),
      root(quenlo::RootService::NewStub(channel)),
      check(quenlo::CheckService::NewStub(channel)),
      orgs(quenlo::OrgsService::NewStub(channel)),
      units(quenlo::UnitsService::NewStub(channel)),
      ws_products(quenlo::WsProductsService::NewStub(channel)),
      billing(quenlo::BillingService::NewStub(channel)),
      workspace(quenlo::WorkspaceService::NewStub(channel)),
      ws_orgs(quenlo::WsOrgsService::NewStub(channel)),
      ws_stocks(quenlo::WsStocksService::NewStub(channel)),
      ws_supply_plans(quenlo::WsSupplyPlansService::NewStub(channel)),
      ws_units(quenlo::WsUnitsService::NewStub(channel)),
      ws_reports(quenlo::WsReportsService::NewStub(channel)),
      legal(quenlo::LegalService::NewStub(channel)),
      consent(quenlo::ConsentService::NewStub(channel)),
      ombrel(quenlo::OmbrelService::NewStub(channel)),
      documents(quenlo::DocumentsService::NewStub(channel)),
      notifications(quenlo::NotificationsService::NewStub(channel)),
      issues(quenlo::IssuesService::NewStub(channel)) {}

// The lambda copies config because channel_source_ keeps it for later renewals, when the caller's
// reference may be gone.
GrpcApiClient::GrpcApiClient(const ServerConfig& config, NetworkDebugLogStore& log,
                             AppErrorLocaleReader locale, const Clock& clock)
    : GrpcApiClient(
          config, [config] { return create_api_channel(config); }, log, std::move(locale), clock) {
  channel();
}

GrpcApiClient::GrpcApiClient(const ServerConfig& config, ChannelSource channel, NetworkDebugLogStore& log,
                             AppErrorLocaleReader locale, const Clock& clock)
    : rest_base_url_(config.rest_base_url),
      channel_source_(std::move(channel)),
      clock_(clock),
      log_(log),
      locale_(std::move(locale)),
      https_(config, locale_) {}

// Defaulted here, where Stubs and GrpcCompletionQueue are complete types, as the unique_ptr
// members need in order to delete them.
GrpcApiClient::~GrpcApiClient() = default;

const std::shared_ptr<grpc::Channel>& GrpcApiClient::channel() const {
  if (!channel_) {
    completions_ = std::make_unique<GrpcCompletionQueue>();
    channel_ = channel_source_();
    stubs_ = std::make_unique<Stubs>(channel_);
  }
  return channel_;
}

const GrpcApiClient::Stubs& GrpcApiClient::stubs() const {
  channel();
  if (channel_age_.renew_for_call(clock_.now())) {
    // The calls already made keep the old channel until they end; a call
    // whose stub was just taken from the old set may still start on it.
    retired_stubs_ = std::exchange(stubs_, nullptr);
    // completions_ is not replaced: calls on the old and the new channel finish on the same queue.
    channel_ = channel_source_();
    stubs_ = std::make_unique<Stubs>(channel_);
  }
  return *stubs_;
}

void GrpcApiClient::apply_call_options(grpc::ClientContext& context, const CallOptions& options) {
  // The deadline is a point in time, so it counts from this line: 45 s set at 12:00:00 ends at
  // 12:00:45.
  context.set_deadline(std::chrono::system_clock::now() + options.deadline);
  if (options.authorization) context.AddMetadata("authorization", *options.authorization);
}

void GrpcApiClient::log_rpc_request(std::string_view name, const google::protobuf::Message& request) {
  // For a sensitive name the request is never turned into a log view; only the marker is logged.
  LogValue payload = redact_sensitive_rpc(name) ? LogValue{{"redacted", true}} : request_log_payload(request);
  log_rpc_request_payload(name, std::move(payload));
}

void GrpcApiClient::log_rpc_request_payload(std::string_view name, LogValue payload) {
  log_.log_request(name, name, std::move(payload), kTransport);
}

void GrpcApiClient::log_rpc_reply(std::string_view name, const google::protobuf::Message& reply) {
  log_.log_response(name, name, reply_log_payload(reply), kTransport);
}

void GrpcApiClient::log_rpc_other_failure(std::string_view name, const std::exception_ptr& error) {
  // An exception_ptr can be inspected only by rethrowing it, and it must not be null.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    log_.log_error_object(e.what(), name, name, kTransport);
  } catch (...) {
    log_.log_error_object("unknown error", name, name, kTransport);
  }
}

// Returns the exception and leaves throwing it to the caller. The locale is read at each failure.
ApiException GrpcApiClient::rpc_failed(std::string_view name, const grpc::Status& status,
                                       const grpc::ClientContext& context) {
  const GrpcFailure failure = failure_of(status, context);
  log_.log_response(name, name, raw_grpc_error_log_payload(failure), kTransport,
                    grpc_status_text(failure.code), true);
  ApiException error = api_exception_from_grpc(failure, read_app_error_locale(locale_));
  log_api_exception(error, name, "AppError", kTransport);
  return error;
}

}  // namespace app
