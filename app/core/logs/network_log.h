// The network log: every gRPC call, token refresh step and user-visible
// message, as one text entry with secrets masked, handed to the support log
// writer. Each log operation takes its time and queues the entry at once, so
// entries keep the order of the log calls; a call's payload is masked and
// rendered where the sink formats the entry (the support log writer does so
// on its own thread, off the call's path). The store keeps nothing in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/core/async/clock.h"
#include "app/core/logs/log_redaction.h"

namespace app {

enum class NetworkLogType { kRequest, kResponse, kError, kUi };

// "REQ", "RES", "ERR", "MSG".
std::string_view network_log_tag(NetworkLogType type);

struct NetworkLogEntry {
  Clock::TimePoint time;
  NetworkLogType type = NetworkLogType::kRequest;
  std::string transport;
  std::string method;
  std::string path;
  std::string body;  // rendered and masked
  // Masked and rendered in place of `body` when the entry is formatted.
  std::optional<LogValue> payload;
  std::optional<std::string> status;
  // Recorded for the caller; the entry text does not show it.
  bool failed = false;
};

// Local time as "dd.MM.yyyy HH:mm:ss.ffffff000".
std::string format_network_log_timestamp(Clock::TimePoint time);

// The entry text, without a trailing line break; a payload is masked and
// rendered as the body.
std::string format_network_log_entry(const NetworkLogEntry& entry);

// Where rendered entries go: the support log writer, or a test's recorder.
class NetworkLogSink {
 public:
  virtual ~NetworkLogSink() = default;
  // Queues the entry text; never blocks on the file and never fails.
  virtual void append(std::string entry_text) = 0;
  // Queues an entry still to be formatted, in the same order as the texts.
  // This one formats it at once; a sink with a thread of its own formats it
  // there.
  virtual void append_entry(NetworkLogEntry entry) { append(format_network_log_entry(entry)); }
};

class NetworkDebugLogStore {
 public:
  explicit NetworkDebugLogStore(NetworkLogSink& sink, const Clock& clock = Clock::system());

  void log_request(std::string_view method, std::string_view path, LogValue payload,
                   std::string_view transport);
  void log_response(std::string_view method, std::string_view path, LogValue payload,
                    std::string_view transport, std::optional<std::string> status = std::nullopt,
                    bool failed = false);
  // An error given as a JSON-like payload (a map, a list or text).
  void log_error(const LogValue& error, std::string_view method, std::string_view path,
                 std::string_view transport, std::optional<std::string> stack_trace = std::nullopt,
                 std::optional<int> status_code = std::nullopt);
  // An error object (an exception): written as the JSON string of its text form.
  void log_error_object(std::string_view error_text, std::string_view method, std::string_view path,
                        std::string_view transport, std::optional<std::string> stack_trace = std::nullopt,
                        std::optional<int> status_code = std::nullopt);
  void log_ui_message(std::string_view kind, std::string_view text, std::string_view headline);

 private:
  void add(NetworkLogEntry entry);
  void add_error(std::string body, std::string_view method, std::string_view path, std::string_view transport,
                 std::optional<std::string> stack_trace, std::optional<int> status_code);

  NetworkLogSink& sink_;
  const Clock& clock_;
};

}  // namespace app
