// The protocol form of a legal acceptance, sent with sign-in, registration,
// OAuth completion and the acceptance itself.
#pragma once

#include <string_view>

#include "app/domain/entities/legal_acceptance.h"
#include "quenlo/auth.pb.h"

namespace app {

// The fixed text naming this client in every acceptance.
std::string_view legal_client_identifier();

// One item per accepted document in order, the page address, and the
// client's identifier as the user agent (the entity's own is not sent).
quenlo::LegalAcceptance legal_acceptance_proto(const LegalAcceptance& acceptance);

}  // namespace app
