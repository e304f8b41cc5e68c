/*
 * Builds the requests for creating and changing dated billing plans and for listing a plan's
 * revisions, and sends them through the HTTPS side channel. Creating and updating share one
 * coroutine and differ in method and path. Failures thrown by the channel are not caught here and
 * reach whoever awaits the task.
 */
#include "app/data/https/billing_plan_http.h"

#include "app/data/mappers/billing_json.h"

namespace app {
namespace {

// The strings and terms are taken by value so that the coroutine owns them while suspended. The
// channel is held by reference and must outlive the task.
Task<std::string> send_terms(HttpsSideChannel& http, std::string method, std::string path, std::string token,
                             PlanTerms terms) {
  HttpsRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.token = std::move(token);
  request.body = plan_terms_body(terms);
  auto call = http.send(std::move(request));
  const WireJson reply = co_await std::move(call);
  co_return reply_message(reply);
}

}  // namespace

WireJson plan_terms_body(const PlanTerms& terms) {
  WireJson body = {{"name", terms.name}, {"description", terms.description}, {"price", terms.price}};
  put_optional(body, "period_days", terms.period_days);
  put_optional(body, "max_members", terms.max_members);
  body["effective_at"] = date_to_utc_json_text(terms.effective_at);
  return body;
}

Task<std::string> BillingPlanHttp::create(HttpsSideChannel& http, std::string token, PlanTerms terms) {
  // This is a plain function, not a coroutine: it hands back the task of send_terms, which already
  // owns the moved arguments.
  return send_terms(http, "POST", "v1/billing/plans/create", std::move(token), std::move(terms));
}

Task<std::string> BillingPlanHttp::update(HttpsSideChannel& http, std::string token, std::string plan_id,
                                          PlanTerms terms) {
  // path_segment throws for an empty id, "." or "..", so such an id fails before a request is
  // built.
  auto call = send_terms(http, "PUT", "v1/billing/plans/update/" + path_segment(plan_id), std::move(token),
                         std::move(terms));
  co_return co_await std::move(call);
}

Task<std::vector<PlanRevision>> BillingPlanHttp::list_revisions(HttpsSideChannel& http, std::string token,
                                                                std::string plan_id) {
  HttpsRequest request;
  // The method is left at the request's default, GET.
  request.path = "v1/billing/plans/" + path_segment(plan_id) + "/revisions";
  request.token = std::move(token);
  auto call = http.send(std::move(request));
  const WireJson reply = co_await std::move(call);
  co_return plan_revisions_from_payload(reply);
}

}  // namespace app
