// Registers the platform plug-ins with the view, in their fixed order.
#pragma once

#include <array>
#include <string_view>

#include "embedding/plugin_registry.h"

namespace quenlo::runner {

inline constexpr std::array<std::string_view, 5> kPluginNames = {
    "desktop_drop",     // file drag-and-drop onto the window
    "webview_windows",  // secondary web-view windows
    "file_selector",    // file open and save dialogs
    "pdf_viewer",       // PDF pages from bytes in memory
    "url_launcher",     // opening addresses in the default handler
};

void register_plugins(embedding::PluginRegistry& registry);

}  // namespace quenlo::runner
