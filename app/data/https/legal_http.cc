/*
 * Turns the legal and consent operations into requests on the HTTPS side channel and reads the
 * JSON replies into entities. Consent calls go through send_consent, which builds and sends the
 * request; the two reads wrap that task in read_consents, which maps the reply. The channel is
 * held by reference through these steps, so it must outlive the returned task.
 */
#include "app/data/https/legal_http.h"

#include "app/data/mappers/legal_json.h"

namespace app {
namespace {

constexpr const char* kConsents = "v1/root/cookie-consents";

// The strings come by value so that the coroutine owns them; the caller's temporaries may be gone
// before the reply arrives.
Task<WireJson> send_consent(HttpsSideChannel& http, std::string method, std::string path, std::string token) {
  HttpsRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.token = std::move(token);
  auto call = http.send(std::move(request));
  co_return co_await std::move(call);
}

Task<std::vector<AnonymousCookieConsent>> read_consents(Task<WireJson> call) {
  const WireJson reply = co_await std::move(call);
  co_return anonymous_cookie_consents_from_payload(reply);
}

}  // namespace

// Sets neither method nor token, so HttpsRequest's defaults apply to both.
Task<std::vector<LegalDocument>> LegalHttp::list_upcoming(HttpsSideChannel& http) {
  HttpsRequest request;
  request.path = "v1/legal/upcoming";
  auto call = http.send(std::move(request));
  const WireJson reply = co_await std::move(call);
  co_return legal_documents_from_payload(reply);
}

Task<std::vector<AnonymousCookieConsent>> CookieConsentHttp::list(HttpsSideChannel& http, std::string token) {
  return read_consents(send_consent(http, "GET", kConsents, std::move(token)));
}

// A coroutine, unlike list, so an id that path_segment refuses fails when the task is awaited and
// not at the call.
Task<std::vector<AnonymousCookieConsent>> CookieConsentHttp::history(HttpsSideChannel& http,
                                                                     std::string token,
                                                                     std::string consent_id) {
  // Without an id the whole collection is read.
  std::string path =
      consent_id.empty() ? std::string(kConsents) : std::string(kConsents) + "/" + path_segment(consent_id);
  auto call = read_consents(send_consent(http, "GET", std::move(path), std::move(token)));
  co_return co_await std::move(call);
}

// The reply's content is dropped, but awaiting it still carries a failed send to the caller.
Task<void> CookieConsentHttp::withdraw(HttpsSideChannel& http, std::string token, std::string consent_id) {
  auto call = send_consent(
      http, "POST", std::string(kConsents) + "/" + path_segment(consent_id) + "/withdraw", std::move(token));
  co_await std::move(call);
}

// Uses the same path as a history read of one consent; only the method, DELETE, tells them apart.
Task<void> CookieConsentHttp::remove_withdrawn(HttpsSideChannel& http, std::string token,
                                               std::string consent_id) {
  auto call =
      send_consent(http, "DELETE", std::string(kConsents) + "/" + path_segment(consent_id), std::move(token));
  co_await std::move(call);
}

}  // namespace app
