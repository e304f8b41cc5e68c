// NotificationsService operations of GrpcApiClient.
#include "app/data/api/api_stubs.h"
#include "app/data/api/batch_check.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/proto_time.h"
#include "app/data/api/reply_mapping.h"

namespace app {

using NotificationsStub = quenlo::NotificationsService::Stub;

namespace {

// Used for templates only, on creation and update. A broadcast sends the format its caller gives.
constexpr const char* kTemplateBodyFormat = "markdown";

// Works for any request with a repeated ids field, which lets the batch calls share it. Order and
// duplicates are kept, and an empty list leaves the field empty. Taking the vector by value allows
// each string to be moved out.
template <typename Request>
void add_ids(Request& request, std::vector<std::string> ids) {
  for (auto& id : ids) request.add_ids(std::move(id));
}

// Assigns by key, so a language already in the target is overwritten and other entries there stay.
// The callers pass a new request's map, so the result equals the source. The texts are copied, as
// the source is const.
void copy_locale_map(const LocaleMap& from, google::protobuf::Map<std::string, std::string>* to) {
  for (const auto& [language, text] : from) (*to)[language] = text;
}

// Fills what creating and updating a template have in common. The id is not part of it:
// update_broadcast_template sets that itself.
template <typename Request>
void fill_template_request(Request& request, BroadcastTemplateInput input) {
  request.set_name(std::move(input.name));
  copy_locale_map(input.title, request.mutable_title());
  copy_locale_map(input.body, request.mutable_body());
  // The input has no say in the format here; to offer another one, this line and the callers'
  // input would both have to change.
  request.set_body_format(kTemplateBodyFormat);
  request.set_target(std::move(input.target));
  for (auto& platform : input.platforms) request.add_platforms(std::move(platform));
  request.set_version(std::move(input.version));
}

// The batch replies: the count and every error, then the check that turns a
// batch refused for an expired sign-in into an authentication failure.
MarkNotificationsReadBatchResult marked_result(quenlo::MarkNotificationsReadBatchResponse r) {
  // The result is filled by position, count first and errors second, so the order of its members
  // matters. The error strings are copied out of the reply before it goes away.
  MarkNotificationsReadBatchResult result{r.marked(), {r.errors().begin(), r.errors().end()}};
  // Runs before the return, so when it throws the caller gets a failed operation and no result
  // with a count.
  throw_if_batch_auth_failure(result.marked, result.errors);
  return result;
}

// Shared by the deletes of templates and broadcasts and by the purges of recipients and inbox
// entries. They all answer with the same reply, so the count means whatever the calling operation
// removed.
BroadcastBatchDeletedResult deleted_result(quenlo::BroadcastBatchDeletedResponse r) {
  BroadcastBatchDeletedResult result{r.deleted(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.deleted, result.errors);
  return result;
}

// The same steps for cancelled broadcasts, which have their own reply and result types.
BroadcastBatchCanceledResult canceled_result(quenlo::BroadcastBatchCanceledResponse r) {
  BroadcastBatchCanceledResult result{r.canceled(), {r.errors().begin(), r.errors().end()}};
  throw_if_batch_auth_failure(result.canceled, result.errors);
  return result;
}

}  // namespace

// Page and limit are sent unchanged, with no range check here. The entries are returned together
// with whatever else the list reply holds, as NotificationsListDto reads it.
Task<NotificationsListDto> GrpcApiClient::list_notifications(std::string token, std::int32_t page,
                                                             std::int32_t limit, bool only_unread,
                                                             std::string language,
                                                             std::optional<std::string> platform,
                                                             std::optional<std::string> version) {
  quenlo::ListNotificationsRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_only_unread(only_unread);
  request.set_language(std::move(language));
  // A missing platform and an empty one produce the same request, so the server cannot tell them
  // apart. The same goes for the version below.
  request.set_platform(platform.value_or(""));
  request.set_version(version.value_or(""));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.ListNotifications", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncListNotifications),
      &NotificationsListDto::from_proto);
}

// Sends the same language, platform and version as list_notifications. Give both calls the same
// values if the count is to be compared with the list.
Task<std::int64_t> GrpcApiClient::get_notifications_unread_count(std::string token, std::string language,
                                                                 std::optional<std::string> platform,
                                                                 std::optional<std::string> version) {
  quenlo::GetUnreadCountRequest request;
  request.set_language(std::move(language));
  request.set_platform(platform.value_or(""));
  request.set_version(version.value_or(""));
  // The braces around the count forbid a narrowing conversion: if the reply field became a type
  // that does not fit a signed 64-bit number, this would stop compiling instead of changing
  // values.
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.GetUnreadCount", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncGetUnreadCount),
      [](quenlo::UnreadCountResponse r) { return std::int64_t{r.count()}; });
}

// Answers nothing on success, unlike the batch form below, which reports a count and errors.
Task<void> GrpcApiClient::mark_notification_read(std::string token, std::string id) {
  quenlo::MarkNotificationReadRequest request;
  request.set_id(std::move(id));
  return discard_reply(
      call_rpc<NotificationsStub>("NotificationsService.MarkNotificationRead", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncMarkNotificationRead));
}

// One call for the whole list. Errors for the batch come back inside the reply, so marked_result
// has to inspect them; a finished call alone does not mean each id was marked.
Task<MarkNotificationsReadBatchResult> GrpcApiClient::mark_notifications_read_batch(
    std::string token, std::vector<std::string> ids) {
  quenlo::MarkNotificationsReadBatchRequest request;
  add_ids(request, std::move(ids));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.MarkNotificationsReadBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncMarkNotificationsReadBatch),
      &marked_result);
}

// The request is empty, so the token alone decides whose notifications are marked. No count comes
// back.
Task<void> GrpcApiClient::mark_all_notifications_read(std::string token) {
  return discard_reply(call_rpc<NotificationsStub>(
      "NotificationsService.MarkAllNotificationsRead", quenlo::MarkAllNotificationsReadRequest{},
      CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
      &NotificationsStub::PrepareAsyncMarkAllNotificationsRead));
}

// The parameters are all strings and their order differs from the order of the setters below. The
// compiler cannot notice two swapped arguments, so check call sites by name when changing this
// list.
Task<void> GrpcApiClient::register_push_device(std::string token, std::string platform, std::string endpoint,
                                               std::string language, std::string version, std::string p256dh,
                                               std::string auth, std::string user_agent) {
  quenlo::RegisterPushDeviceRequest request;
  request.set_platform(std::move(platform));
  request.set_endpoint(std::move(endpoint));
  // p256dh and auth are the key and the secret of a Web Push subscription. This auth value is
  // unrelated to the sign-in token, which travels in the call options.
  request.set_p256dh(std::move(p256dh));
  request.set_auth(std::move(auth));
  request.set_user_agent(std::move(user_agent));
  request.set_version(std::move(version));
  request.set_language(std::move(language));
  return discard_reply(call_rpc<NotificationsStub>(
      "NotificationsService.RegisterPushDevice", std::move(request), CallOptionsSpec::auth(std::move(token)),
      stubs().notifications.get(), &NotificationsStub::PrepareAsyncRegisterPushDevice));
}

// The endpoint is the only thing that names the device, so it must be the same string that was
// given to register_push_device.
Task<void> GrpcApiClient::unregister_push_device(std::string token, std::string endpoint) {
  quenlo::UnregisterPushDeviceRequest request;
  request.set_endpoint(std::move(endpoint));
  return discard_reply(
      call_rpc<NotificationsStub>("NotificationsService.UnregisterPushDevice", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncUnregisterPushDevice));
}

// The reply is read as a full template, so the caller gets the server's version of it and not an
// echo of the input.
Task<BroadcastTemplateModel> GrpcApiClient::create_broadcast_template(std::string token,
                                                                      BroadcastTemplateInput input) {
  quenlo::CreateBroadcastTemplateRequest request;
  fill_template_request(request, std::move(input));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.CreateBroadcastTemplate", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncCreateBroadcastTemplate),
      &BroadcastTemplateModel::from_reply);
}

// Page and limit go out as given. The single-template calls read their reply with from_reply,
// while this list has its own type and uses from_proto.
Task<BroadcastTemplatesListDto> GrpcApiClient::list_broadcast_templates(std::string token, std::int32_t page,
                                                                        std::int32_t limit) {
  quenlo::ListBroadcastTemplatesRequest request;
  request.set_page(page);
  request.set_limit(limit);
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.ListBroadcastTemplates", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncListBroadcastTemplates),
      &BroadcastTemplatesListDto::from_proto);
}

// Fetches one template by id and reads it the same way as the create and update replies.
Task<BroadcastTemplateModel> GrpcApiClient::get_broadcast_template(std::string token, std::string id) {
  quenlo::GetBroadcastTemplateRequest request;
  request.set_id(std::move(id));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.GetBroadcastTemplate", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncGetBroadcastTemplate),
      &BroadcastTemplateModel::from_reply);
}

// Sends the whole input, not just what changed: a field left empty in the input is sent empty.
// Start from the template's present values when only one of them should differ.
Task<BroadcastTemplateModel> GrpcApiClient::update_broadcast_template(std::string token, std::string id,
                                                                      BroadcastTemplateInput input) {
  quenlo::UpdateBroadcastTemplateRequest request;
  request.set_id(std::move(id));
  // Must come after the request exists but does not touch the id, so its order relative to set_id
  // is free. The input is moved from and must not be used again.
  fill_template_request(request, std::move(input));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.UpdateBroadcastTemplate", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncUpdateBroadcastTemplate),
      &BroadcastTemplateModel::from_reply);
}

// The request type is the same one that broadcast cancelling and deleting use. Nothing in it says
// that the ids are template ids; only the stub method does, so a wrong method pointer would still
// compile.
Task<BroadcastBatchDeletedResult> GrpcApiClient::delete_broadcast_templates_batch(
    std::string token, std::vector<std::string> ids) {
  quenlo::BroadcastBatchIDsRequest request;
  add_ids(request, std::move(ids));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.DeleteBroadcastTemplatesBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncDeleteBroadcastTemplatesBatch),
      &deleted_result);
}

// Does by hand what fill_template_request does for templates, because the fields differ: a
// broadcast has a template id, user ids and a send time, and no name.
Task<BroadcastModel> GrpcApiClient::create_broadcast(std::string token, CreateBroadcastInput input) {
  quenlo::CreateBroadcastRequest request;
  request.set_template_id(std::move(input.template_id));
  copy_locale_map(input.title, request.mutable_title());
  copy_locale_map(input.body, request.mutable_body());
  // Taken from the caller as is, where templates always use the fixed format.
  request.set_body_format(std::move(input.body_format));
  request.set_target(std::move(input.target));
  // The field is user_ids, not ids, so add_ids cannot be used. No users given leaves the list
  // empty.
  for (auto& id : input.user_ids) request.add_user_ids(std::move(id));
  // The test has to come first because mutable_send_at creates the field just by being called.
  // Without it, a broadcast with no send time would carry a timestamp of zero, which means the
  // start of 1970, instead of no time at all.
  if (input.send_at) *request.mutable_send_at() = date_to_timestamp(input.send_at->time_point());
  for (auto& platform : input.platforms) request.add_platforms(std::move(platform));
  request.set_version(std::move(input.version));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.CreateBroadcast", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncCreateBroadcast),
      &BroadcastModel::from_reply);
}

// Here status stands between page and limit, unlike the other lists. No status is sent as an empty
// string, the same as passing "".
Task<BroadcastsListDto> GrpcApiClient::list_broadcasts(std::string token, std::int32_t page,
                                                       std::optional<std::string> status,
                                                       std::int32_t limit) {
  quenlo::ListBroadcastsRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_status(status.value_or(""));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.ListBroadcasts", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncListBroadcasts),
      &BroadcastsListDto::from_proto);
}

// Pages through the report of one broadcast. The id stays the same from page to page and only the
// page number moves on.
Task<BroadcastReportPageDto> GrpcApiClient::get_broadcast_report(std::string token, std::string id,
                                                                 std::int32_t page, std::int32_t limit) {
  quenlo::GetBroadcastReportRequest request;
  request.set_id(std::move(id));
  request.set_page(page);
  request.set_limit(limit);
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.GetBroadcastReport", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncGetBroadcastReport),
      &BroadcastReportPageDto::from_proto);
}

// Like the report, but with a search text. Leaving the search out and passing an empty one give
// the same request.
Task<BroadcastRecipientsListDto> GrpcApiClient::list_broadcast_recipients(std::string token, std::string id,
                                                                          std::int32_t page,
                                                                          std::int32_t limit,
                                                                          std::optional<std::string> search) {
  quenlo::ListBroadcastRecipientsRequest request;
  request.set_id(std::move(id));
  request.set_page(page);
  request.set_limit(limit);
  request.set_search(search.value_or(""));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.ListBroadcastRecipients", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncListBroadcastRecipients),
      &BroadcastRecipientsListDto::from_proto);
}

// Uses GetBroadcastRequest, since an id is all that cancelling needs; the RPC makes the
// difference. The answer is the broadcast itself, where the batch form gives a count and errors.
Task<BroadcastModel> GrpcApiClient::cancel_broadcast(std::string token, std::string id) {
  quenlo::GetBroadcastRequest request;
  request.set_id(std::move(id));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.CancelBroadcast", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncCancelBroadcast),
      &BroadcastModel::from_reply);
}

// Takes the same ids message as delete_broadcasts_batch, but the reply is a different type, so
// pairing this method with deleted_result would not compile.
Task<BroadcastBatchCanceledResult> GrpcApiClient::cancel_broadcasts_batch(std::string token,
                                                                          std::vector<std::string> ids) {
  quenlo::BroadcastBatchIDsRequest request;
  add_ids(request, std::move(ids));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.CancelBroadcastsBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncCancelBroadcastsBatch),
      &canceled_result);
}

// Differs from deleting templates only in the call name and stub method: request, reply and mapper
// are the same. Take care when copying one from the other.
Task<BroadcastBatchDeletedResult> GrpcApiClient::delete_broadcasts_batch(std::string token,
                                                                         std::vector<std::string> ids) {
  quenlo::BroadcastBatchIDsRequest request;
  add_ids(request, std::move(ids));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.DeleteBroadcastsBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncDeleteBroadcastsBatch),
      &deleted_result);
}

// Covers one broadcast and many users, so the broadcast goes in the id field and the users in a
// list. An empty user list is sent as it is, not turned into an early return.
Task<BroadcastBatchDeletedResult> GrpcApiClient::purge_broadcast_recipients_batch(
    std::string token, std::string broadcast_id, std::vector<std::string> user_ids) {
  quenlo::PurgeBroadcastRecipientsBatchRequest request;
  request.set_id(std::move(broadcast_id));
  for (auto& id : user_ids) request.add_user_ids(std::move(id));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.PurgeBroadcastRecipientsBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncPurgeBroadcastRecipientsBatch),
      &deleted_result);
}

// The two lists are independent fields and may have different lengths: the first issue is not tied
// to the first user. For exact pairs, see admin_purge_recipients_batch.
Task<BroadcastBatchDeletedResult> GrpcApiClient::purge_issue_inbox_batch(std::string token,
                                                                         std::vector<std::string> issue_ids,
                                                                         std::vector<std::string> user_ids) {
  quenlo::PurgeIssueInboxBatchRequest request;
  for (auto& id : issue_ids) request.add_issue_ids(std::move(id));
  for (auto& id : user_ids) request.add_user_ids(std::move(id));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.PurgeIssueInboxBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncPurgeIssueInboxBatch),
      &deleted_result);
}

// Can look at another user's notifications through user_id, and a missing one is sent as an empty
// string. There is no platform or version here, unlike list_notifications.
Task<NotificationsListDto> GrpcApiClient::admin_list_notifications(std::string token,
                                                                   std::optional<std::string> user_id,
                                                                   bool only_unread, std::int32_t page,
                                                                   std::string language, std::int32_t limit) {
  quenlo::AdminListNotificationsRequest request;
  request.set_user_id(user_id.value_or(""));
  // Type, entity type and entity id are sent empty because this method has no parameters for them.
  // To filter by one, add a parameter and set it here.
  request.set_type("");
  request.set_entity_type("");
  request.set_entity_id("");
  request.set_only_unread(only_unread);
  request.set_page(page);
  request.set_limit(limit);
  request.set_language(std::move(language));
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.AdminListNotifications", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncAdminListNotifications),
      &NotificationsListDto::from_proto);
}

// Each pair names one notification for one user. The pairs (n1, u1) and (n2, u1) become two items,
// and nothing is sent for n1 with any other user.
Task<BroadcastBatchDeletedResult> GrpcApiClient::admin_purge_recipients_batch(
    std::string token, std::vector<InboxRecipientPair> pairs) {
  quenlo::AdminPurgeRecipientsBatchRequest request;
  for (auto& pair : pairs) {
    // add_items appends an empty item and returns a pointer to it. The request owns the item, so
    // it must not be deleted, and filling it through the pointer is enough.
    auto* item = request.add_items();
    item->set_notification_id(std::move(pair.notification_id));
    item->set_user_id(std::move(pair.user_id));
  }
  return map_reply(
      call_rpc<NotificationsStub>("NotificationsService.AdminPurgeRecipientsBatch", std::move(request),
                                  CallOptionsSpec::auth(std::move(token)), stubs().notifications.get(),
                                  &NotificationsStub::PrepareAsyncAdminPurgeRecipientsBatch),
      &deleted_result);
}

}  // namespace app
