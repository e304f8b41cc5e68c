// The service's role tables and health.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/utils/acl/acl_role_bits.h"

namespace app {

// One role of a role table (AclRole: name and bit number) is the shell's
// type, so role tables pass from the use cases to the role holders as they
// are.

// The service-wide role table.
struct SystemInfo {
  std::vector<AclRole> roles;
  bool operator==(const SystemInfo&) const = default;
};

// The server's version as the health call reports it.
struct HealthStatus {
  std::string version;
  bool operator==(const HealthStatus&) const = default;
};

}  // namespace app
