// Plug-ins: native services the application reaches through the embedding.
// Each plug-in is registered under its name through a registrar, which gives
// it the messenger and the view; the application looks registered plug-ins
// up by name (and casts to the plug-in's interface).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "embedding/binary_messenger.h"
#include "embedding/export.h"

namespace quenlo::embedding {

class View;

class QUENLO_EMBEDDING_EXPORT Plugin {
 public:
  virtual ~Plugin() = default;
};

class QUENLO_EMBEDDING_EXPORT PluginRegistrar {
 public:
  PluginRegistrar(std::string name, BinaryMessenger& messenger, View& view,
                  std::vector<std::pair<std::string, std::shared_ptr<Plugin>>>& plugins)
      : name_(std::move(name)), messenger_(messenger), view_(view), plugins_(plugins) {}

  const std::string& name() const { return name_; }
  BinaryMessenger::Endpoint& messenger() { return messenger_.native(); }
  View& view() { return view_; }
  // Keeps the plug-in alive as long as the registry and makes it findable.
  void add_plugin(std::shared_ptr<Plugin> plugin) { plugins_.emplace_back(name_, std::move(plugin)); }

 private:
  std::string name_;
  BinaryMessenger& messenger_;
  View& view_;
  std::vector<std::pair<std::string, std::shared_ptr<Plugin>>>& plugins_;
};

class QUENLO_EMBEDDING_EXPORT PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  virtual std::unique_ptr<PluginRegistrar> get_registrar_for_plugin(const std::string& name) = 0;
  // The plug-in registered under `name`, or null.
  virtual std::shared_ptr<Plugin> find_plugin(const std::string& name) const = 0;
  // Names in the order their registrars were handed out.
  virtual const std::vector<std::string>& registrar_names() const = 0;

  template <typename T>
  std::shared_ptr<T> find(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(find_plugin(name));
  }
};

}  // namespace quenlo::embedding
