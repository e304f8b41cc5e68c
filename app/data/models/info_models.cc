/*
 * Copies the health reply and the rows of a role table from protobuf messages into plain structs,
 * and writes the health model as JSON.
 */
#include "app/data/models/info_models.h"

#include "quenlo/check.pb.h"
#include "quenlo/info.pb.h"

namespace app {

HealthResponseModel HealthResponseModel::from_proto(const quenlo::HealthResponse& reply) {
  HealthResponseModel m;
  m.status = reply.status();
  m.version = reply.version();
  m.checks = std::map<std::string, std::string>(reply.checks().begin(), reply.checks().end());
  return m;
}

WireJson HealthResponseModel::to_json() const {
  // An explicit object, so that a reply without checks still gives {} under "checks".
  WireJson checks_json = WireJson::object();
  for (const auto& [k, v] : checks) checks_json[k] = v;
  return {{"status", status}, {"version", version}, {"checks", std::move(checks_json)}};
}

AclRoleModel AclRoleModel::from_proto(const quenlo::AclRoleInfo& role) {
  return {role.name(), role.bit()};
}

}  // namespace app
