/*
 * Copies the access and refresh tokens out of a reply and writes both to JSON, empty or not.
 */
#include "app/data/models/token_pair_model.h"

#include "quenlo/auth.pb.h"

namespace app {

TokenPairModel TokenPairModel::from_proto(const quenlo::TokenPairResponse& reply) {
  return {reply.access_token(), reply.refresh_token()};
}

WireJson TokenPairModel::to_json() const {
  return {{"access_token", access_token}, {"refresh_token", refresh_token}};
}

}  // namespace app
