/*
 * Turns the answer to a self-deletion request into a challenge: two confirmation flags and the
 * workspaces the user owns.
 */
#include "app/data/mappers/self_deletion_mapper.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/user.pb.h"

namespace app {

SelfDeletionChallenge self_deletion_from_proto(const quenlo::SelfDeletionRequestResponse& reply) {
  SelfDeletionChallenge c;
  c.password_required = reply.password_required();
  c.reauth_required = reply.reauth_required();
  for (const auto& w : reply.owned_workspaces()) {
    // Filled by position: name, balance, subscription expiry. A zero expiry timestamp becomes
    // absent.
    c.owned_workspaces.push_back({w.name(), w.balance(), ts_to_date(w.subscription_expires_at())});
  }
  return c;
}

}  // namespace app
