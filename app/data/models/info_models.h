// Health and role-table replies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace quenlo {
class AclRoleInfo;
class HealthResponse;
}  // namespace quenlo

namespace app {

struct HealthResponseModel {
  std::string status;
  std::string version;
  std::map<std::string, std::string> checks;

  static HealthResponseModel from_proto(const quenlo::HealthResponse& reply);
  // {"status", "version", "checks"}.
  WireJson to_json() const;
  bool operator==(const HealthResponseModel&) const = default;
};

// One role of a role table; no JSON form.
struct AclRoleModel {
  std::string name;
  std::int64_t bit = 0;
  static AclRoleModel from_proto(const quenlo::AclRoleInfo& role);
  bool operator==(const AclRoleModel&) const = default;
};

}  // namespace app
