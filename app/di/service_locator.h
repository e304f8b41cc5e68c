// The process-wide service locator: lazily created singletons looked up by
// type, and by type and name where one type has several instances (the two
// ApiClient instances "baseClient" and "authorizedClient"). Nothing is built
// before its first lookup, and each entry is built at most once.
//
// Singletons are destroyed newest first (when the locator goes or is reset),
// so nothing outlives what it was built from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace app {

class LocatorError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceLocator {
 public:
  template <typename T>
  using Factory = std::function<std::shared_ptr<T>()>;

  // The one instance of the process.
  static ServiceLocator& instance();

  ServiceLocator() = default;
  ~ServiceLocator();
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // Registers (or replaces, before its first lookup) a lazy singleton.
  template <typename T>
  void register_lazy(Factory<T> factory, const std::string& name = {}) {
    Entry& entry = entries_[Key{std::type_index(typeid(T)), name}];
    if (entry.instance) throw LocatorError("already created: " + describe<T>(name));
    entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
  }

  template <typename T>
  bool is_registered(const std::string& name = {}) const {
    return entries_.count(Key{std::type_index(typeid(T)), name}) > 0;
  }

  // The singleton (see get), or null while nothing is registered under the key.
  template <typename T>
  T* find(const std::string& name = {}) {
    return is_registered<T>(name) ? &get<T>(name) : nullptr;
  }

  // The singleton, built by its factory on the first lookup. Throws
  // LocatorError when nothing is registered under the key or its factory
  // needs itself; a factory's own failure reaches the caller and the next
  // lookup tries again.
  template <typename T>
  T& get(const std::string& name = {}) {
    auto it = entries_.find(Key{std::type_index(typeid(T)), name});
    if (it == entries_.end()) throw LocatorError("not registered: " + describe<T>(name));
    Entry& entry = it->second;
    if (!entry.instance) {
      if (entry.building) throw LocatorError("built from itself: " + describe<T>(name));
      entry.building = true;
      try {
        entry.instance = entry.factory();
      } catch (...) {
        entry.building = false;
        throw;
      }
      entry.building = false;
      if (!entry.instance) throw LocatorError("factory gave nothing: " + describe<T>(name));
      created_.push_back(it->first);
    }
    return *static_cast<T*>(entry.instance.get());
  }

  template <typename T>
  std::shared_ptr<T> shared(const std::string& name = {}) {
    T& object = get<T>(name);
    auto& entry = entries_.at(Key{std::type_index(typeid(T)), name});
    return std::shared_ptr<T>(entry.instance, &object);
  }

  // A singleton built elsewhere (the start-up's own objects, a test's
  // stand-in), handed over as it is.
  template <typename T>
  void register_instance(std::shared_ptr<T> instance, const std::string& name = {}) {
    if (!instance) throw LocatorError("no instance given: " + describe<T>(name));
    register_lazy<T>([instance] { return instance; }, name);
  }

  // The position of the singleton among those built so far (0 for the
  // first); nothing when it has not been built.
  template <typename T>
  std::optional<std::size_t> creation_rank(const std::string& name = {}) const {
    const Key key{std::type_index(typeid(T)), name};
    for (std::size_t i = 0; i < created_.size(); ++i) {
      if (!(created_[i] < key) && !(key < created_[i])) return i;
    }
    return std::nullopt;
  }

  // Destroys every singleton, newest first, and forgets every registration.
  // For the end of the process and for tests.
  void reset();

  // Whether the singleton has been built already.
  template <typename T>
  bool is_created(const std::string& name = {}) const {
    auto it = entries_.find(Key{std::type_index(typeid(T)), name});
    return it != entries_.end() && it->second.instance;
  }

 private:
  struct Key {
    std::type_index type;
    std::string name;
    bool operator<(const Key& o) const { return type != o.type ? type < o.type : name < o.name; }
  };
  struct Entry {
    std::function<std::shared_ptr<void>()> factory;
    std::shared_ptr<void> instance;
    bool building = false;
  };

  template <typename T>
  static std::string describe(const std::string& name) {
    return std::string(typeid(T).name()) + (name.empty() ? "" : " \"" + name + "\"");
  }

  std::map<Key, Entry> entries_;
  std::vector<Key> created_;  // in creation order
};

}  // namespace app
