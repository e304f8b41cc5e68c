/*
 * Sends the promo code administration requests and reads their replies in three forms: a promo
 * code or page of them, a message text, or a batch result. request_of builds the common part of a
 * request, the operation adds its query or body, and send_for_promo, https_message or https_batch
 * sends it and maps the reply. Operations that put an id in the path are coroutines, so that a
 * refused id surfaces on await; those with a fixed path and a ready helper return the helper's
 * task directly.
 */
#include "app/data/https/promo_admin_http.h"

#include "app/data/mappers/billing_json.h"

namespace app {
namespace {

constexpr const char* kPromo = "v1/billing/promo";

HttpsRequest request_of(std::string method, std::string path, std::string token) {
  HttpsRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  r.token = std::move(token);
  return r;
}

// Shared by create and update, whose replies are both one promo code. A reply without readable
// validity dates fails here with WireFormatError, even though the server has already answered the
// request.
Task<PromoCode> send_for_promo(HttpsSideChannel& http, HttpsRequest request) {
  auto call = http.send(std::move(request));
  const WireJson reply = co_await std::move(call);
  co_return promo_code_from_json(reply);
}

}  // namespace

// Declared in the header, so other operations that need only the reply's text can use it too. The
// request goes out with no query or body set.
Task<std::string> https_message(HttpsSideChannel& http, std::string method, std::string path,
                                std::string token) {
  auto call = http.send(request_of(std::move(method), std::move(path), std::move(token)));
  const WireJson reply = co_await std::move(call);
  co_return reply_message(reply);
}

Task<BatchResultDto> https_batch(HttpsSideChannel& http, std::string method, std::string path,
                                 std::string token, std::vector<std::string> ids) {
  HttpsRequest request = request_of(std::move(method), std::move(path), std::move(token));
  // The inner pair makes this a JSON object with one member; an empty list is still sent, as
  // {"ids": []}.
  request.body = WireJson{{"ids", std::move(ids)}};
  auto call = http.send(std::move(request));
  const WireJson reply = co_await std::move(call);
  co_return BatchResultDto::from_json(reply);
}

Task<PaginatedPromoCodes> PromoAdminHttp::list(HttpsSideChannel& http, std::string token, std::int64_t page,
                                               std::optional<std::string> search) {
  HttpsRequest request = request_of("GET", kPromo, std::move(token));
  // Page 3 goes out as page "3" and limit "20". The assignment replaces the whole query, so the
  // optional search has to be appended after it.
  request.query = {{"page", std::to_string(page)}, {"limit", std::to_string(kPageSize)}};
  if (search) request.query.emplace_back("search", std::move(*search));
  auto call = http.send(std::move(request));
  const WireJson reply = co_await std::move(call);
  co_return promo_page_from_json(reply);
}

// Not a coroutine: the body, including both date conversions, is built during the call, and the
// draft is no longer needed once the task is returned.
Task<PromoCode> PromoAdminHttp::create(HttpsSideChannel& http, std::string token, PromoCodeDraft draft) {
  HttpsRequest request = request_of("POST", kPromo, std::move(token));
  request.body = WireJson{{"code", draft.code},
                          {"source", draft.source},
                          {"discount_percent", draft.discount_percent},
                          {"valid_from", date_to_utc_json_text(draft.valid_from)},
                          {"valid_until", date_to_utc_json_text(draft.valid_until)}};
  return send_for_promo(http, std::move(request));
}

// The id travels in the path and the code is not sent at all, so an update cannot rename a promo
// code. The other fields are sent on each update, so the change must hold the values to keep as
// well as the new ones. Unlike create, it also sends is_active.
Task<PromoCode> PromoAdminHttp::update(HttpsSideChannel& http, std::string token, PromoCodeChange change) {
  HttpsRequest request =
      request_of("PUT", std::string(kPromo) + "/" + path_segment(change.id), std::move(token));
  request.body = WireJson{{"source", change.source},
                          {"discount_percent", change.discount_percent},
                          {"valid_from", date_to_utc_json_text(change.valid_from)},
                          {"valid_until", date_to_utc_json_text(change.valid_until)},
                          {"is_active", change.is_active}};
  auto call = send_for_promo(http, std::move(request));
  co_return co_await std::move(call);
}

Task<std::string> PromoAdminHttp::remove(HttpsSideChannel& http, std::string token, std::string id) {
  // A coroutine, so a bad id fails when awaited like every other failure.
  auto call =
      https_message(http, "DELETE", std::string(kPromo) + "/delete/" + path_segment(id), std::move(token));
  co_return co_await std::move(call);
}

// The ids go in the body of a DELETE request, and the path is fixed, so there is no segment to
// check and no need for a coroutine.
Task<BatchResultDto> PromoAdminHttp::remove_batch(HttpsSideChannel& http, std::string token,
                                                  std::vector<std::string> ids) {
  return https_batch(http, "DELETE", std::string(kPromo) + "/delete/batch", std::move(token), std::move(ids));
}

// Sends no body: the action is named by the path, "activate" before the id, and the answer is the
// reply's message text, not the updated promo code.
Task<std::string> PromoAdminHttp::activate(HttpsSideChannel& http, std::string token, std::string id) {
  auto call =
      https_message(http, "PUT", std::string(kPromo) + "/activate/" + path_segment(id), std::move(token));
  co_return co_await std::move(call);
}

Task<std::string> PromoAdminHttp::deactivate(HttpsSideChannel& http, std::string token, std::string id) {
  auto call =
      https_message(http, "PUT", std::string(kPromo) + "/deactivate/" + path_segment(id), std::move(token));
  co_return co_await std::move(call);
}

// The path ends in the word "batch" where activate puts an id; the ids themselves are in the body.
Task<BatchResultDto> PromoAdminHttp::activate_batch(HttpsSideChannel& http, std::string token,
                                                    std::vector<std::string> ids) {
  return https_batch(http, "PUT", std::string(kPromo) + "/activate/batch", std::move(token), std::move(ids));
}

Task<BatchResultDto> PromoAdminHttp::deactivate_batch(HttpsSideChannel& http, std::string token,
                                                      std::vector<std::string> ids) {
  return https_batch(http, "PUT", std::string(kPromo) + "/deactivate/batch", std::move(token),
                     std::move(ids));
}

}  // namespace app
