// The answer to a self-deletion request; the expiry and workspace ids are
// read and not kept. Never fails.
#pragma once

#include "app/domain/entities/self_deletion.h"

namespace quenlo {
class SelfDeletionRequestResponse;
}

namespace app {

SelfDeletionChallenge self_deletion_from_proto(const quenlo::SelfDeletionRequestResponse& reply);

}  // namespace app
