// Teaches the message resolver the data layer's failure type: an
// ApiException becomes the facts the resolver reads (the resolver itself
// knows nothing of the data layer).
#pragma once

#include "app/helpers/services/messages/app_message_resolver.h"

namespace app {

// The facts of an ApiException or of a gRPC failure the client raised
// itself; nothing for any other failure.
std::optional<ErrorFacts> api_error_facts(const std::exception_ptr& error);

}  // namespace app
