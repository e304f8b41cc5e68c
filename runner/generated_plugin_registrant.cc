#include "runner/generated_plugin_registrant.h"

#include <memory>
#include <string>
#include <vector>

namespace quenlo::runner {

void register_plugins(embedding::PluginRegistry& registry) {
  std::vector<std::unique_ptr<embedding::PluginRegistrar>> registrars;
  for (std::string_view name : kPluginNames) {
    registrars.push_back(registry.get_registrar_for_plugin(std::string(name)));
  }
  // The plug-ins themselves register through these registrars once they exist.
  // Registrars are released after the last registration, in reverse order.
  while (!registrars.empty()) registrars.pop_back();
}

}  // namespace quenlo::runner
