/*
 * Holds the table of plug-ins and registers them with the view's registry in table order, each
 * through a registrar obtained under its name.
 */
#include "runner/generated_plugin_registrant.h"

#include <memory>
#include <string>
#include <vector>

#include "embedding/plugins/desktop_drop.h"
#include "embedding/plugins/file_selector.h"
#include "embedding/plugins/pdf_viewer.h"
#include "embedding/plugins/url_launcher.h"
#include "embedding/plugins/webview_windows.h"

namespace quenlo::runner {

const std::array<PluginEntry, 5> kPlugins = {{
    {embedding::DesktopDrop::kName, embedding::register_desktop_drop},
    {embedding::WebViewWindows::kName, embedding::register_webview_windows},
    {embedding::FileSelector::kName, embedding::register_file_selector},
    {embedding::PdfViewer::kName, embedding::register_pdf_viewer},
    {embedding::UrlLauncher::kName, embedding::register_url_launcher},
}};

void register_plugins(embedding::PluginRegistry& registry) {
  // Holding pointers keeps each registrar at a fixed address while the vector grows. Popping from
  // the back makes the release order certain, which the vector's own destructor would not promise.
  std::vector<std::unique_ptr<embedding::PluginRegistrar>> registrars;
  for (const PluginEntry& plugin : kPlugins) {
    registrars.push_back(registry.get_registrar_for_plugin(std::string(plugin.name)));
    plugin.register_plugin(*registrars.back());
  }
  // Released after the last registration, in reverse order.
  while (!registrars.empty()) registrars.pop_back();
}

}  // namespace quenlo::runner
