/*
 * Notification, push device, broadcast and template operations over the client, each checking the
 * account token as it builds a request. The client context supplies defaults: the interface
 * language, asked for again on each use, and the platform and version texts. Most methods make one
 * call and map its result, while find_broadcast_recipient walks report pages until it finds a user
 * or runs out. Argument order often differs between a method and the client operation beneath it,
 * so compare both signatures before changing either.
 */
#include "app/data/repositories/notifications_repository_impl.h"

#include "app/core/config/server_config.h"
#include "app/data/mappers/notification_mappers.h"
#include "app/data/models/optional_text.h"
#include "app/data/repositories/token_checks.h"
#include "app/utils/text/ascii_text.h"

namespace app {

// The braces fill the context by position: language callback, platform, version. Platform and
// version are both text, so reordering those fields would swap them without an error.
NotificationClientContext NotificationClientContext::configured(std::function<std::string()> ui_language) {
  return {std::move(ui_language), app_notification_platform(), app_notification_version()};
}

// Calls the callback each time, so a language switch in the interface shows in the next request.
// An unset callback and one that throws end the same way, with an empty code given to
// notification_query_language, so a language problem does not fail the request.
std::string NotificationsRepositoryImpl::query_language() const {
  std::string code;
  if (context_.ui_language) {
    try {
      code = context_.ui_language();
    } catch (...) {
      code.clear();
    }
  }
  return notification_query_language(code);
}

// Gives list and unread_count an optional, so that a platform which is not set can be left out of
// the query; version works the same way.
std::optional<std::string> NotificationsRepositoryImpl::platform() const {
  return non_empty(context_.platform);
}

std::optional<std::string> NotificationsRepositoryImpl::version() const {
  return non_empty(context_.version);
}

Task<PaginatedNotifications> NotificationsRepositoryImpl::list(std::int32_t limit, std::int32_t page,
                                                               bool only_unread) {
  // Page before limit, the reverse of the parameters: limit 30 and page 2 go out as 2, 30.
  auto call = api_.list_notifications(account_token(tokens_), page, limit, only_unread, query_language(),
                                      platform(), version());
  const NotificationsListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<std::int64_t> NotificationsRepositoryImpl::unread_count() {
  // Sends the same language, platform and version as list; keep the two in step, or the count and
  // the listed notifications could be based on different filters.
  auto call =
      api_.get_notifications_unread_count(account_token(tokens_), query_language(), platform(), version());
  co_return co_await std::move(call);
}

Task<void> NotificationsRepositoryImpl::mark_read(std::string id) {
  auto call = api_.mark_notification_read(account_token(tokens_), std::move(id));
  co_await std::move(call);
}

Task<MarkNotificationsReadBatchResult> NotificationsRepositoryImpl::mark_read_batch(
    std::vector<std::string> ids) {
  auto call = api_.mark_notifications_read_batch(account_token(tokens_), std::move(ids));
  co_return co_await std::move(call);
}

Task<void> NotificationsRepositoryImpl::mark_all_read() {
  auto call = api_.mark_all_notifications_read(account_token(tokens_));
  co_await std::move(call);
}

// Inside this method the parameters named platform and version hide the member functions of the
// same name, which is why the fallback reads context_.version directly. The given platform is sent
// as it is, with no fallback.
Task<void> NotificationsRepositoryImpl::register_push_device(std::string endpoint, std::string language,
                                                             std::string platform, std::string version,
                                                             std::string p256dh, std::string auth,
                                                             std::string user_agent) {
  std::string sent_version = trim_ascii(version);
  // A blank version falls back to the context: "  " trims to nothing and is replaced, while " 1.4
  // " is sent as "1.4". The context's text is not trimmed, and if it is empty too, an empty
  // version is sent.
  if (sent_version.empty()) sent_version = context_.version;
  // Trimming only decides whether a language was given. A blank one is replaced by the interface
  // language; any other goes untrimmed to notification_query_language, so both paths end in the
  // same mapping.
  const std::string sent_language =
      trim_ascii(language).empty() ? query_language() : notification_query_language(language);
  // The client takes the platform before the endpoint, the opposite of this method's order.
  auto call = api_.register_push_device(account_token(tokens_), std::move(platform), std::move(endpoint),
                                        sent_language, std::move(sent_version), std::move(p256dh),
                                        std::move(auth), std::move(user_agent));
  co_await std::move(call);
}

Task<void> NotificationsRepositoryImpl::unregister_push_device(std::string endpoint) {
  auto call = api_.unregister_push_device(account_token(tokens_), std::move(endpoint));
  co_await std::move(call);
}

Task<PaginatedBroadcasts> NotificationsRepositoryImpl::list_broadcasts(std::int32_t page,
                                                                       std::optional<std::string> status,
                                                                       std::int32_t limit) {
  auto call = api_.list_broadcasts(account_token(tokens_), page, std::move(status), limit);
  const BroadcastsListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<NotificationBroadcast> NotificationsRepositoryImpl::create_broadcast(CreateBroadcastInput input) {
  auto call = api_.create_broadcast(account_token(tokens_), std::move(input));
  const BroadcastModel broadcast = co_await std::move(call);
  co_return to_domain(broadcast);
}

Task<NotificationBroadcast> NotificationsRepositoryImpl::cancel_broadcast(std::string id) {
  auto call = api_.cancel_broadcast(account_token(tokens_), std::move(id));
  const BroadcastModel broadcast = co_await std::move(call);
  co_return to_domain(broadcast);
}

Task<BroadcastBatchCanceledResult> NotificationsRepositoryImpl::cancel_broadcasts_batch(
    std::vector<std::string> ids) {
  auto call = api_.cancel_broadcasts_batch(account_token(tokens_), std::move(ids));
  co_return co_await std::move(call);
}

Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::delete_broadcasts_batch(
    std::vector<std::string> ids) {
  auto call = api_.delete_broadcasts_batch(account_token(tokens_), std::move(ids));
  co_return co_await std::move(call);
}

Task<PaginatedBroadcastRecipients> NotificationsRepositoryImpl::list_broadcast_recipients(
    std::string broadcast_id, std::int32_t limit, std::int32_t page, std::optional<std::string> search) {
  // Page and limit change places again on the way to the client; list_broadcasts above keeps its
  // own order.
  auto call = api_.list_broadcast_recipients(account_token(tokens_), std::move(broadcast_id), page, limit,
                                             std::move(search));
  const BroadcastRecipientsListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::purge_broadcast_recipients(
    std::string broadcast_id, std::vector<std::string> user_ids) {
  auto call = api_.purge_broadcast_recipients_batch(account_token(tokens_), std::move(broadcast_id),
                                                    std::move(user_ids));
  co_return co_await std::move(call);
}

// Looks a user up by reading the report page by page, since the client call takes no user id. An
// empty result means no match in the pages read, not proof of absence: a user beyond page
// kReportMaxPages is not found. A failed page request fails the whole task and is not turned into
// an empty result.
Task<std::optional<BroadcastReportRecipient>> NotificationsRepositoryImpl::find_broadcast_recipient(
    std::string broadcast_id, std::string user_id) {
  const std::string wanted = trim_ascii(user_id);
  // Blank ids end here, before the token check, so they give an empty result even without a
  // session.
  if (wanted.empty() || trim_ascii(broadcast_id).empty()) co_return std::nullopt;
  for (std::int32_t page = 1; page <= kReportMaxPages; ++page) {
    // The broadcast id is copied, not moved, because the next turn needs it again; a move could
    // leave page 2 asking with an empty id. The token is read afresh for each page, so a session
    // that ends midway fails the task.
    auto call = api_.get_broadcast_report(account_token(tokens_), broadcast_id, page, kReportPageSize);
    BroadcastReportPageDto report = co_await std::move(call);
    for (auto& row : report.users) {
      // An exact comparison against the trimmed id, so a difference in letter case is no match.
      // The row can be moved out because the report is a local that is dropped on return.
      if (row.user_id == wanted) co_return std::move(row);
    }
    // An empty page ends the walk even if the reported total promises more, which saves requests
    // up to the cap.
    if (report.users.empty()) break;
    // With a known total the walk stops after the last page: for a total of 3, pages 1 to 3 are
    // read and page 4 is not requested.
    if (report.total_pages > 0 && page >= report.total_pages) break;
    // Without a usable total, a page shorter than kReportPageSize counts as the last. A full one
    // leads to one more request, which may come back empty and stop the loop above.
    if (report.total_pages <= 0 && report.users.size() < static_cast<std::size_t>(kReportPageSize)) break;
  }
  co_return std::nullopt;
}

Task<PaginatedBroadcastTemplates> NotificationsRepositoryImpl::list_broadcast_templates(std::int32_t limit,
                                                                                        std::int32_t page) {
  auto call = api_.list_broadcast_templates(account_token(tokens_), page, limit);
  const BroadcastTemplatesListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<BroadcastTemplate> NotificationsRepositoryImpl::get_broadcast_template(std::string id) {
  auto call = api_.get_broadcast_template(account_token(tokens_), std::move(id));
  const BroadcastTemplateModel stored = co_await std::move(call);
  co_return to_domain(stored);
}

Task<BroadcastTemplate> NotificationsRepositoryImpl::create_broadcast_template(BroadcastTemplateInput input) {
  auto call = api_.create_broadcast_template(account_token(tokens_), std::move(input));
  const BroadcastTemplateModel stored = co_await std::move(call);
  co_return to_domain(stored);
}

Task<BroadcastTemplate> NotificationsRepositoryImpl::update_broadcast_template(std::string id,
                                                                               BroadcastTemplateInput input) {
  auto call = api_.update_broadcast_template(account_token(tokens_), std::move(id), std::move(input));
  const BroadcastTemplateModel stored = co_await std::move(call);
  co_return to_domain(stored);
}

Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::delete_broadcast_templates_batch(
    std::vector<std::string> ids) {
  auto call = api_.delete_broadcast_templates_batch(account_token(tokens_), std::move(ids));
  co_return co_await std::move(call);
}

Task<PaginatedNotifications> NotificationsRepositoryImpl::admin_list(bool only_unread, std::int32_t page,
                                                                     std::optional<std::string> user_id,
                                                                     std::int32_t limit) {
  // The client order is user, unread flag, page, language, limit, quite unlike the parameters.
  // Only the language comes from the context here; platform and version are not sent.
  auto call = api_.admin_list_notifications(account_token(tokens_), std::move(user_id), only_unread, page,
                                            query_language(), limit);
  const NotificationsListDto dto = co_await std::move(call);
  co_return to_domain(dto);
}

Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::admin_purge_recipients(
    std::vector<InboxRecipientPair> pairs) {
  // Each pair travels as one unit, unlike the two lists in purge_issue_inbox, so a user stays tied
  // to its partner.
  auto call = api_.admin_purge_recipients_batch(account_token(tokens_), std::move(pairs));
  co_return co_await std::move(call);
}

Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::purge_issue_inbox(
    std::vector<std::string> issue_ids, std::vector<std::string> user_ids) {
  // The issue and user lists are sent side by side; nothing here matches them up by position or
  // compares their lengths, and empty lists are passed on too.
  auto call = api_.purge_issue_inbox_batch(account_token(tokens_), std::move(issue_ids), std::move(user_ids));
  co_return co_await std::move(call);
}

}  // namespace app
