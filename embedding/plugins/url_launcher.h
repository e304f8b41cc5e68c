// Opening addresses outside the application: web pages in the default
// browser, "mailto:" in the mail program, "tel:" and other schemes in whatever
// the desktop has registered for them.
#pragma once

#include <functional>
#include <string>

#include "embedding/export.h"
#include "embedding/plugin_registry.h"
#include "embedding/plugins/operation.h"

namespace Gtk {
class Widget;
}

namespace quenlo::embedding {

class QUENLO_EMBEDDING_EXPORT UrlLauncher : public Plugin {
 public:
  static constexpr const char* kName = "url_launcher";

  // Hands `url` to the desktop's default handler of its scheme. The callback
  // gets true when a handler took it, false when the address is not valid or
  // nothing could open it.
  virtual Operation launch(const std::string& url, std::function<void(bool launched)> done) = 0;
};

// Launches through GIO's default handlers (the OpenURI portal inside a
// sandbox), with the display's launch context so the desktop can show start-up
// feedback and raise the handler's window.
class QUENLO_EMBEDDING_EXPORT GioUrlLauncher final : public UrlLauncher {
 public:
  explicit GioUrlLauncher(Gtk::Widget& anchor);
  Operation launch(const std::string& url, std::function<void(bool launched)> done) override;

 private:
  Gtk::Widget& anchor_;
};

QUENLO_EMBEDDING_EXPORT void register_url_launcher(PluginRegistrar& registrar);

}  // namespace quenlo::embedding
