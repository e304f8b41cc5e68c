// What the network log records of a call's request and reply. File content
// is never copied: byte fields become their size.
#pragma once

#include <google/protobuf/message.h>

#include <string_view>

#include "app/core/logs/log_redaction.h"

namespace app {

// Calls whose request is logged as {"redacted": true}: the call name holds
// "SearchUserAudit", "SearchDeletionJournal" or "ConfirmSelfDeletion".
bool redact_sensitive_rpc(std::string_view call_name);

// The request view: a fixed view for the requests that carry passwords or
// files, the proto3 JSON form for every other one.
LogValue request_log_payload(const google::protobuf::Message& request);

// The reply view: role lists and downloaded logs and files get their own
// view, every other reply its proto3 JSON form.
LogValue reply_log_payload(const google::protobuf::Message& reply);

}  // namespace app
