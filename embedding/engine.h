// Loads the application library from the bundle and runs its entry.
#pragma once

#include <gmodule.h>

#include <memory>
#include <string>

#include "embedding/app_host.h"
#include "embedding/binary_messenger.h"
#include "embedding/export.h"

namespace quenlo::embedding {

class QUENLO_EMBEDDING_EXPORT Engine {
 public:
  explicit Engine(const Project& project);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  BinaryMessenger& messenger() { return messenger_; }

  // Loads lib/libapp.so and calls its entry. Returns false with a readable
  // reason when the library is missing, has no entry or refuses to start.
  bool run(View& view, PluginRegistry& plugins, std::string* error);
  bool running() const { return running_; }

 private:
  const Project& project_;
  BinaryMessenger messenger_;
  AppHost host_;
  bool running_ = false;
};

}  // namespace quenlo::embedding
