/*
 * Builds network log entries and renders them as text. The store's log methods stamp the time,
 * fill a NetworkLogEntry and hand it to the sink; requests and responses carry their payload
 * unrendered, while errors and user messages carry a finished body. format_network_log_entry turns
 * an entry into a tag line, a call line and, if there is one, the body.
 */
#include "app/core/logs/network_log.h"

#include <fmt/format.h>

#include <ctime>

namespace app {

std::string_view network_log_tag(NetworkLogType type) {
  switch (type) {
    case NetworkLogType::kRequest:
      return "REQ";
    case NetworkLogType::kResponse:
      return "RES";
    case NetworkLogType::kError:
      return "ERR";
    case NetworkLogType::kUi:
      return "MSG";
  }
  return "MSG";
}

std::string format_network_log_timestamp(Clock::TimePoint time) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
  long long seconds = micros / 1'000'000;
  long long fraction = micros % 1'000'000;
  // Division truncates toward zero, so a time before the epoch leaves a negative fraction. One
  // second is borrowed: -1 microsecond splits into 0 and -1, then becomes second -1 and fraction
  // 999999, printed as .999999000.
  if (fraction < 0) {
    fraction += 1'000'000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r fills the caller's struct, whereas localtime may share one static buffer between
  // threads.
  localtime_r(&t, &local);
  return fmt::format("{:02}.{:02}.{} {:02}:{:02}:{:02}.{:06}000", local.tm_mday, local.tm_mon + 1,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, fraction);
}

std::string format_network_log_entry(const NetworkLogEntry& entry) {
  std::string text;
  text.reserve(64 + entry.method.size() + entry.path.size() + entry.body.size());
  text += network_log_tag(entry.type);
  text += ' ';
  text += format_network_log_timestamp(entry.time);
  text += '\n';
  text += entry.transport;
  text += ' ';
  text += entry.method;
  text += ' ';
  text += entry.path;
  if (entry.status) {
    text += " [";
    text += *entry.status;
    text += ']';
  }
  // A payload takes precedence over body even when it renders to nothing: a null payload gives ""
  // and the entry ends after the call line.
  if (entry.payload) {
    const std::string body = LogRedaction::to_text(*entry.payload);
    if (!body.empty()) {
      text += '\n';
      text += body;
    }
  } else if (!entry.body.empty()) {
    text += '\n';
    text += entry.body;
  }
  return text;
}

// Both references are kept, so the sink and the clock have to outlive the store.
NetworkDebugLogStore::NetworkDebugLogStore(NetworkLogSink& sink, const Clock& clock)
    : sink_(sink), clock_(clock) {}

void NetworkDebugLogStore::add(NetworkLogEntry entry) {
  sink_.append_entry(std::move(entry));
}

void NetworkDebugLogStore::log_request(std::string_view method, std::string_view path, LogValue payload,
                                       std::string_view transport) {
  // The braces follow the member order of NetworkLogEntry. Transport, method and path are all
  // strings, so swapping them would still compile. The body stays empty because the payload takes
  // its place when the entry is formatted.
  add({clock_.now(),
       NetworkLogType::kRequest,
       std::string(transport),
       std::string(method),
       std::string(path),
       {},
       std::move(payload),
       std::nullopt,
       false});
}

void NetworkDebugLogStore::log_response(std::string_view method, std::string_view path, LogValue payload,
                                        std::string_view transport, std::optional<std::string> status,
                                        bool failed) {
  add({clock_.now(),
       NetworkLogType::kResponse,
       std::string(transport),
       std::string(method),
       std::string(path),
       {},
       std::move(payload),
       std::move(status),
       failed});
}

void NetworkDebugLogStore::add_error(std::string body, std::string_view method, std::string_view path,
                                     std::string_view transport, std::optional<std::string> stack_trace,
                                     std::optional<int> status_code) {
  if (stack_trace) {
    body += '\n';
    body += *stack_trace;
  }
  std::optional<std::string> status;
  if (status_code) status = std::to_string(*status_code);
  add({clock_.now(), NetworkLogType::kError, std::string(transport), std::string(method), std::string(path),
       std::move(body), std::nullopt, std::move(status), false});
}

void NetworkDebugLogStore::log_error(const LogValue& error, std::string_view method, std::string_view path,
                                     std::string_view transport, std::optional<std::string> stack_trace,
                                     std::optional<int> status_code) {
  // The error is rendered here at once, on the calling thread, so the sink receives text and not a
  // payload.
  add_error(LogRedaction::to_text(error), method, path, transport, std::move(stack_trace), status_code);
}

void NetworkDebugLogStore::log_error_object(std::string_view error_text, std::string_view method,
                                            std::string_view path, std::string_view transport,
                                            std::optional<std::string> stack_trace,
                                            std::optional<int> status_code) {
  add_error(LogRedaction::to_text_of_object(error_text), method, path, transport, std::move(stack_trace),
            status_code);
}

void NetworkDebugLogStore::log_ui_message(std::string_view kind, std::string_view text,
                                          std::string_view headline) {
  // Headline and text are joined before redaction, so the length limit applies to both together.
  std::string body(headline);
  body += '\n';
  body += text;
  // The kind fills the method slot and the path stays empty, so the call line reads "UI", the kind
  // and a trailing space.
  add({clock_.now(), NetworkLogType::kUi, "UI", std::string(kind), "", LogRedaction::to_text(LogValue(body)),
       std::nullopt, std::nullopt, false});
}

}  // namespace app
