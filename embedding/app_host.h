// What the application library receives from the embedding at its entry.
// The application library exports one C function:
//
//   extern "C" int quenlo_app_entry(quenlo::embedding::AppHost* host);
//
// It returns 0 when it has started, anything else when it could not.
#pragma once

#include <string>
#include <vector>

#include "embedding/binary_messenger.h"
#include "embedding/plugin_registry.h"
#include "embedding/project.h"

namespace quenlo::embedding {

class View;

struct AppHost {
  const Project* project = nullptr;
  View* view = nullptr;
  BinaryMessenger::Endpoint* messenger = nullptr;  // the application's side
  PluginRegistry* plugins = nullptr;
};

using AppEntryFunction = int (*)(AppHost*);
inline constexpr const char* kAppEntrySymbol = "quenlo_app_entry";

}  // namespace quenlo::embedding
