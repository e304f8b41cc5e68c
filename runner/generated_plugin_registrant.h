// Registers the platform plug-ins with the view, in their fixed order.
#pragma once

#include <array>
#include <string_view>

#include "embedding/plugin_registry.h"

namespace quenlo::runner {

struct PluginEntry {
  std::string_view name;
  void (*register_plugin)(embedding::PluginRegistrar& registrar);
};

// 1. file drag-and-drop onto the window, 2. secondary web-view windows,
// 3. file open and save dialogs, 4. PDF pages from bytes in memory,
// 5. opening addresses in the default handler.
extern const std::array<PluginEntry, 5> kPlugins;

void register_plugins(embedding::PluginRegistry& registry);

}  // namespace quenlo::runner
