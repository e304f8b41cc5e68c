// NotificationsService operations of RefreshingApiClient: every one with
// the account token, refreshed once on an authentication failure (a batch
// that did nothing for an expired sign-in counts as one), and the legal
// gate.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Forwards inbox reads, push device registration, broadcast templates, broadcasts and admin purges
// to the NotificationsApiClient member of the same name. A method drops the unnamed leading
// string, moves its strings, lists and inputs into auth_call and returns the resulting Task as it
// is. These bodies keep no state between calls, so unread counts and lists are not cached or
// adjusted here after a read mark or a purge. Parameter order differs between the list methods,
// which makes the order at the call the main thing to check.
Task<NotificationsListDto> RefreshingApiClient::list_notifications(std::string, std::int32_t page,
                                                                   std::int32_t limit, bool only_unread,
                                                                   std::string language,
                                                                   std::optional<std::string> platform,
                                                                   std::optional<std::string> version) {
  return auth_call(&NotificationsApiClient::list_notifications, page, limit, only_unread, std::move(language),
                   std::move(platform), std::move(version));
}

// Takes the language, platform and version of list_notifications, but no page and no unread flag.
Task<std::int64_t> RefreshingApiClient::get_notifications_unread_count(std::string, std::string language,
                                                                       std::optional<std::string> platform,
                                                                       std::optional<std::string> version) {
  return auth_call(&NotificationsApiClient::get_notifications_unread_count, std::move(language),
                   std::move(platform), std::move(version));
}

Task<void> RefreshingApiClient::mark_notification_read(std::string, std::string id) {
  return auth_call(&NotificationsApiClient::mark_notification_read, std::move(id));
}

// Returns a batch result, whereas the single mark_notification_read gives no value to inspect.
Task<MarkNotificationsReadBatchResult> RefreshingApiClient::mark_notifications_read_batch(
    std::string, std::vector<std::string> ids) {
  return auth_call(&NotificationsApiClient::mark_notifications_read_batch, std::move(ids));
}

// No ids and no user are passed, so the account that auth_call signs in with settles whose
// notifications are marked.
Task<void> RefreshingApiClient::mark_all_notifications_read(std::string) {
  return auth_call(&NotificationsApiClient::mark_all_notifications_read);
}

// Seven strings in a row, so the compiler cannot catch a swap. The order is platform, endpoint,
// language, version, p256dh, auth, user agent. In Web Push terms p256dh and auth are the
// subscription's key and secret; auth is not the account token.
Task<void> RefreshingApiClient::register_push_device(std::string, std::string platform, std::string endpoint,
                                                     std::string language, std::string version,
                                                     std::string p256dh, std::string auth,
                                                     std::string user_agent) {
  return auth_call(&NotificationsApiClient::register_push_device, std::move(platform), std::move(endpoint),
                   std::move(language), std::move(version), std::move(p256dh), std::move(auth),
                   std::move(user_agent));
}

// The endpoint alone names the device, so it has to be the same string that was given to
// register_push_device.
Task<void> RefreshingApiClient::unregister_push_device(std::string, std::string endpoint) {
  return auth_call(&NotificationsApiClient::unregister_push_device, std::move(endpoint));
}

Task<BroadcastTemplateModel> RefreshingApiClient::create_broadcast_template(std::string,
                                                                            BroadcastTemplateInput input) {
  return auth_call(&NotificationsApiClient::create_broadcast_template, std::move(input));
}

Task<BroadcastTemplatesListDto> RefreshingApiClient::list_broadcast_templates(std::string, std::int32_t page,
                                                                              std::int32_t limit) {
  return auth_call(&NotificationsApiClient::list_broadcast_templates, page, limit);
}

Task<BroadcastTemplateModel> RefreshingApiClient::get_broadcast_template(std::string, std::string id) {
  return auth_call(&NotificationsApiClient::get_broadcast_template, std::move(id));
}

// The id travels beside the input, which has the same type as in create_broadcast_template and so
// is not where the target is named.
Task<BroadcastTemplateModel> RefreshingApiClient::update_broadcast_template(std::string, std::string id,
                                                                            BroadcastTemplateInput input) {
  return auth_call(&NotificationsApiClient::update_broadcast_template, std::move(id), std::move(input));
}

Task<BroadcastBatchDeletedResult> RefreshingApiClient::delete_broadcast_templates_batch(
    std::string, std::vector<std::string> ids) {
  return auth_call(&NotificationsApiClient::delete_broadcast_templates_batch, std::move(ids));
}

Task<BroadcastModel> RefreshingApiClient::create_broadcast(std::string, CreateBroadcastInput input) {
  return auth_call(&NotificationsApiClient::create_broadcast, std::move(input));
}

// The status sits between page and limit, unlike list_issues, where it comes last. Page 2 of the
// sent ones at 50 each is passed as 2, status, 50.
Task<BroadcastsListDto> RefreshingApiClient::list_broadcasts(std::string, std::int32_t page,
                                                             std::optional<std::string> status,
                                                             std::int32_t limit) {
  return auth_call(&NotificationsApiClient::list_broadcasts, page, std::move(status), limit);
}

Task<BroadcastReportPageDto> RefreshingApiClient::get_broadcast_report(std::string, std::string id,
                                                                       std::int32_t page,
                                                                       std::int32_t limit) {
  return auth_call(&NotificationsApiClient::get_broadcast_report, std::move(id), page, limit);
}

// The optional search follows the two numbers; page and limit are both int32, so 50, 2 in place of
// 2, 50 would compile and ask for page 50.
Task<BroadcastRecipientsListDto> RefreshingApiClient::list_broadcast_recipients(
    std::string, std::string id, std::int32_t page, std::int32_t limit, std::optional<std::string> search) {
  return auth_call(&NotificationsApiClient::list_broadcast_recipients, std::move(id), page, limit,
                   std::move(search));
}

Task<BroadcastModel> RefreshingApiClient::cancel_broadcast(std::string, std::string id) {
  return auth_call(&NotificationsApiClient::cancel_broadcast, std::move(id));
}

// Has its own result type, so canceling cannot be confused with delete_broadcasts_batch at compile
// time when the result is used.
Task<BroadcastBatchCanceledResult> RefreshingApiClient::cancel_broadcasts_batch(
    std::string, std::vector<std::string> ids) {
  return auth_call(&NotificationsApiClient::cancel_broadcasts_batch, std::move(ids));
}

Task<BroadcastBatchDeletedResult> RefreshingApiClient::delete_broadcasts_batch(std::string,
                                                                               std::vector<std::string> ids) {
  return auth_call(&NotificationsApiClient::delete_broadcasts_batch, std::move(ids));
}

// One broadcast, many users: purging two broadcasts takes two calls.
Task<BroadcastBatchDeletedResult> RefreshingApiClient::purge_broadcast_recipients_batch(
    std::string, std::string broadcast_id, std::vector<std::string> user_ids) {
  return auth_call(&NotificationsApiClient::purge_broadcast_recipients_batch, std::move(broadcast_id),
                   std::move(user_ids));
}

// Two lists of the same type, issues first, then users. Their lengths are not compared here, so
// two issues with three users is forwarded as it is.
Task<BroadcastBatchDeletedResult> RefreshingApiClient::purge_issue_inbox_batch(
    std::string, std::vector<std::string> issue_ids, std::vector<std::string> user_ids) {
  return auth_call(&NotificationsApiClient::purge_issue_inbox_batch, std::move(issue_ids),
                   std::move(user_ids));
}

// The order differs from list_notifications: the flag comes before the page, and the limit is
// last. Bool and int convert silently, so passing 2, true for flag and page would arrive as true
// and page 1.
Task<NotificationsListDto> RefreshingApiClient::admin_list_notifications(std::string,
                                                                         std::optional<std::string> user_id,
                                                                         bool only_unread, std::int32_t page,
                                                                         std::string language,
                                                                         std::int32_t limit) {
  return auth_call(&NotificationsApiClient::admin_list_notifications, std::move(user_id), only_unread, page,
                   std::move(language), limit);
}

// Takes explicit pairs, so a recipient is tied to its entry in one element, unlike the two
// separate lists of purge_issue_inbox_batch.
Task<BroadcastBatchDeletedResult> RefreshingApiClient::admin_purge_recipients_batch(
    std::string, std::vector<InboxRecipientPair> pairs) {
  return auth_call(&NotificationsApiClient::admin_purge_recipients_batch, std::move(pairs));
}

}  // namespace app
