/*
 * Turns an exception into a status, a text and a key in two stages. First the classifiers, then
 * the built-in check, reduce the exception to ErrorFacts; then the facts choose between a server
 * message shown as it came and a catalogue text found by key. Both ways end in log_resolution,
 * which writes the diagnostic log and, when set, the support log. Events skip these stages and are
 * looked up in the catalogue directly.
 */
#include "app/helpers/services/messages/app_message_resolver.h"

#include <glib.h>

#include <algorithm>

#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/messages/app_errors.h"

namespace app {
namespace {

// An exception_ptr can be inspected only by rethrowing it, so the handlers act as a type switch.
// Types not named here, PlatformFileTooLargeError among them, give nothing, and the caller's
// fallback key then decides the text.
std::optional<ErrorFacts> builtin_facts(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformFileReadException& e) {
    return FileReadErrorFacts{e.what()};
  } catch (const PlatformException& e) {
    return PlatformErrorFacts{e.code(), e.what()};
  } catch (...) {
  }
  return std::nullopt;
}

// Gives the raw text for the logs; something thrown that is not a std::exception has no what() and
// gets a fixed text.
std::string error_text(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

// An empty text counts as blank too, since all_of holds for an empty range.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return g_ascii_isspace(c); });
}

// Application error codes that are shown as warnings instead of errors.
bool warn_code(int code) {
  static constexpr int kWarnCodes[] = {11000, 11001, 11002, 20007, 40000, 40001, 40002, 50000, 70000, 70001};
  return std::find(std::begin(kWarnCodes), std::end(kWarnCodes), code) != std::end(kWarnCodes);
}

std::string optional_text(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string("null");
}

}  // namespace

// The catalogue is held by reference: it must outlive the resolver, and a language change in it
// shows in the next resolution.
AppMessageResolver::AppMessageResolver(const AppMessageCatalog& catalog, SupportLogSink support_log)
    : catalog_(catalog), support_log_(std::move(support_log)) {}

void AppMessageResolver::add_classifier(ErrorClassifier classifier) {
  classifiers_.push_back(std::move(classifier));
}

std::string AppMessageResolver::localized_fallback(const std::string& key) const {
  if (auto text = catalog_.text_by_error_key(key)) return *text;
  if (auto text = catalog_.text_by_error_key(kUnknownErrorKey)) return *text;
  return kLastResortText;
}

// The first classifier that gives facts wins, so the order of adding matters. A null error, or one
// that nobody knows, resolves to the fallback key's text.
ResolvedAppMessage AppMessageResolver::resolve_error(const std::exception_ptr& error,
                                                     std::string_view fallback_key) const {
  const std::string raw = error ? error_text(error) : std::string("no error");
  if (error) {
    for (const auto& classifier : classifiers_) {
      std::optional<ErrorFacts> facts;
      try {
        facts = classifier(error);
      } catch (...) {
        // A classifier that fails is as good as one that does not know it.
      }
      if (facts) return resolve_facts(*facts, fallback_key, raw);
    }
    if (auto facts = builtin_facts(error)) return resolve_facts(*facts, fallback_key, raw);
  }
  return resolve_client_key(std::string(fallback_key), kUnknownErrorKey, nullptr, raw);
}

// A specific fallback key from the caller beats the generic platform and file keys. For a file
// failure the default fallback gives "common.file_access_error", while "documents.x" stays
// "documents.x". `raw` goes only to the logs; when it is empty the facts' own message replaces it.
ResolvedAppMessage AppMessageResolver::resolve_facts(const ErrorFacts& facts, std::string_view fallback_key,
                                                     std::string_view raw) const {
  const std::string fallback(fallback_key);
  const bool default_fallback = fallback == kUnknownErrorKey;
  if (const auto* file = std::get_if<FileReadErrorFacts>(&facts)) {
    const std::string key = default_fallback ? "common.file_access_error" : fallback;
    return resolve_client_key(key, fallback, nullptr, raw.empty() ? file->message : raw);
  }
  if (const auto* platform = std::get_if<PlatformErrorFacts>(&facts)) {
    std::string key;
    // These codes have texts of their own, which win even over a specific fallback key.
    if (platform->code == "picker_failed" || platform->code == "already_active") {
      key = "documents.picker.failed";
    } else if (platform->code == "not_configured") {
      key = "auth.oauth.android_not_configured";
    } else {
      key = default_fallback ? "common.platform_error" : fallback;
    }
    return resolve_client_key(key, fallback, nullptr, raw.empty() ? platform->message : raw);
  }
  // The other two alternatives have returned above, so this std::get cannot throw.
  return resolve_api(std::get<ApiErrorFacts>(facts), fallback);
}

ResolvedAppMessage AppMessageResolver::resolve_api(const ApiErrorFacts& facts,
                                                   std::string fallback_key) const {
  log_diagnostic("AppMsg", "ApiException http=" + std::to_string(facts.http_status) + " code=" +
                               optional_text(facts.code) + " grpc=" + optional_text(facts.grpc_status) +
                               " clientKey=" + facts.client_key + " message=" + facts.message);
  // This code changes only the fallback, so its text appears only when the server sent a blank
  // message.
  if (facts.code && *facts.code == 20013) fallback_key = "auth.oauth.email_required";
  // Without an application code there is no server text to trust: the client key, or else the
  // fallback, is looked up. The status is then error whatever the HTTP status is.
  if (!facts.code) {
    const std::string key = facts.client_key.empty() ? fallback_key : facts.client_key;
    return resolve_client_key(key, fallback_key, &facts, {});
  }
  ResolvedAppMessage out;
  out.text = blank(facts.message) ? localized_fallback(fallback_key) : facts.message;
  // Either the code or the HTTP status is enough for a warning: code 1 with http 429 gives warn,
  // code 1 with http 500 gives error.
  out.status = (warn_code(*facts.code) || facts.http_status == 402 || facts.http_status == 429)
                   ? AppMessageStatus::warn
                   : AppMessageStatus::error;
  // This key labels the result and the log, as in "server.20013"; it is not looked up in the
  // catalogue.
  out.key = "server." + std::to_string(*facts.code);
  log_resolution("SERVER", *out.key, out.text, &facts, {});
  return out;
}

ResolvedAppMessage AppMessageResolver::resolve_client_key(const std::string& key,
                                                          const std::string& fallback_key,
                                                          const ApiErrorFacts* api,
                                                          std::string_view raw) const {
  ResolvedAppMessage out;
  out.status = AppMessageStatus::error;
  // The key's own text comes first, then the chain of localized_fallback. The result keeps the
  // requested key even when the text came from a fallback, so the logs show which key was asked
  // for.
  out.text = catalog_.text_by_error_key(key).value_or(localized_fallback(fallback_key));
  out.key = key;
  log_resolution("CLIENT", key, out.text, api, raw);
  return out;
}

// An unknown key and an event with its view flag off look the same to the caller: nothing to show.
std::optional<ResolvedAppMessage> AppMessageResolver::resolve_event(const std::string& key) const {
  const AppEventMessage* event = catalog_.event_by_key(key);
  if (!event || !event->view) return std::nullopt;
  return ResolvedAppMessage{event->status, event->text, key};
}

// `api` is null for failures that did not come as ApiErrorFacts; the detail then carries the raw
// text in place of the server fields.
void AppMessageResolver::log_resolution(std::string_view rule, const std::string& key,
                                        const std::string& shown, const ApiErrorFacts* api,
                                        std::string_view raw) const {
  const std::string r(rule);
  log_diagnostic("AppMsg", "[" + r + "] " + key + "  \u2192  " + shown);
  if (!support_log_) return;
  std::string detail = "rule:      " + key + "  [" + r + "]\ndisplay:   " + shown;
  if (api) {
    std::string messages;
    // Joins the texts of all languages into one line, such as "en: Hello, ru: Privet".
    for (const auto& [language, text] : api->messages) {
      if (!messages.empty()) messages += ", ";
      messages += language + ": " + text;
    }
    detail += "\ncode:      " + optional_text(api->code) +
              "\nhttp:      " + std::to_string(api->http_status) +
              "\ngrpc:      " + optional_text(api->grpc_status) + "\nclientKey: " + api->client_key +
              "\ndetail:    " + api->detail + "\nmessages:  " + messages;
  } else {
    detail += "\nraw:       " + std::string(raw);
  }
  try {
    support_log_("resolveError", "[" + r + "] " + key, detail);
  } catch (...) {
    // The support log is best effort; showing the message matters more.
  }
}

}  // namespace app
