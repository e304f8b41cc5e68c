// gRPC failures and their conversion into ApiException.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/logs/log_redaction.h"
#include "app/data/errors/api_exception.h"
#include "google/protobuf/any.pb.h"
#include "google/rpc/error_details.pb.h"

namespace app {

// What the client keeps of a failed gRPC call.
struct GrpcFailure {
  int code = 2;
  std::optional<std::string> message;
  // Trailing metadata in arrival order; binary ("-bin") entries excluded.
  std::vector<std::pair<std::string, std::string>> trailers;
  // The decoded details of "grpc-status-details-bin", when it was sent.
  std::optional<std::vector<google::protobuf::Any>> details;

  // The full text form, as a last-resort message: code, name, message,
  // details and trailers.
  std::string to_string() const;
};

// A gRPC failure raised inside the client without a call (the batch check),
// and the form RefreshingApiClient sees it in.
class GrpcCallError : public std::exception {
 public:
  explicit GrpcCallError(GrpcFailure failure);
  GrpcFailure failure;
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// "OK", "CANCELLED", ... "UNAUTHENTICATED" for 0..16, "UNKNOWN" for any other.
std::string_view grpc_status_code_name(int code);
// "16 UNAUTHENTICATED": the status of a failed call's log entry.
std::string grpc_status_text(int code);

// The details of a serialized google.rpc.Status; none when it does not parse.
std::optional<std::vector<google::protobuf::Any>> decode_status_details(std::string_view status_bytes);

// The first ErrorInfo of the domain "quenlo.app".
std::optional<google::rpc::ErrorInfo> find_quenlo_error_info(
    const std::vector<google::protobuf::Any>& details);

std::optional<ApiException> api_exception_from_error_info(const google::rpc::ErrorInfo& info, int status_code,
                                                          const std::optional<std::string>& message,
                                                          std::string_view locale);

// The HTTP status behind a gRPC failure: the first of the trailers ":status",
// "status", "http-status" that is a decimal number, else the number in the
// transport's message for a non-200 reply, else none.
std::optional<int> grpc_failure_http_status(const GrpcFailure& failure);

// Status 8, or an HTTP 413 reply.
bool is_payload_too_large(const GrpcFailure& failure);

ApiException api_exception_from_grpc(const GrpcFailure& failure, std::string_view locale);

// The JSON object logged for a failed call.
LogValue raw_grpc_error_log_payload(const GrpcFailure& failure);

// The one-line diagnostic of an error on the developer log (GLib debug
// messages, domain "quenlo"); never reaches the support log files.
std::string api_exception_log_line(const ApiException& error, std::optional<std::string_view> method,
                                   std::optional<std::string_view> transport);
void log_api_exception(const ApiException& error, std::optional<std::string_view> method = std::nullopt,
                       std::string_view name = "AppError",
                       std::optional<std::string_view> transport = std::nullopt);

}  // namespace app
