// The about box's data: this client's version and the server's, asked
// anew each time the box opens. A failing or empty answer never reaches the
// user as an error: the server version then reads "unavailable".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/navigation/controller.h"

namespace app {

// The server's health call, giving its version text.
using HealthCheck = std::function<Task<std::string>()>;

struct AboutInfo {
  std::string client_version;
  std::string server_version;
  friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

// Never fails.
Task<AboutInfo> load_about_info(HealthCheck health);

class AboutController : public Controller {
 public:
  static constexpr const char* kRegion = "about_info";

  explicit AboutController(HealthCheck health) : health_(std::move(health)) {}

  // Starts loading; the region rebuilds when the info is there.
  void load();
  const std::optional<AboutInfo>& info() const noexcept { return info_; }

 private:
  Task<void> run_load();

  HealthCheck health_;
  std::optional<AboutInfo> info_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
