// Protocol messages in their proto3 JSON form (lowerCamelCase names, default
// values left out, 64-bit integers as text, enums by name, well-known types
// in their JSON forms) for the network log, with two departures that keep
// secrets and file content out of the log files:
//
// - every bytes field, at any depth, becomes "<bytes: N>" (found by walking
//   the descriptors, not by guessing from field names);
// - fields that carry a secret without a secret-looking name (the OAuth
//   state) become the token mask.
#pragma once

#include <google/protobuf/message.h>

#include "app/core/logs/log_redaction.h"

namespace app {

LogValue proto_to_log_json(const google::protobuf::Message& message);

}  // namespace app
