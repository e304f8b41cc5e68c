// The service's role tables and health.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// One role of a role table: its name and bit number.
struct AclRole {
  std::string name;
  std::int64_t bit = 0;
  bool operator==(const AclRole&) const = default;
};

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
