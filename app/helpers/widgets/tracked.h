// A non-owning pointer to a sigc::trackable object (every widget and
// controller is one) that becomes null when the object is destroyed, so a
// dialog or menu that outlives the widget it points at does nothing instead
// of touching freed memory.
#pragma once

#include <sigc++/trackable.h>

namespace app {

template <typename T>
class Tracked {
 public:
  Tracked() = default;
  explicit Tracked(T* object) { reset(object); }
  ~Tracked() { reset(nullptr); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  void reset(T* object) {
    if (object_) static_cast<const sigc::trackable*>(object_)->remove_destroy_notify_callback(this);
    object_ = object;
    if (object_)
      static_cast<const sigc::trackable*>(object_)->add_destroy_notify_callback(this, &Tracked::gone);
  }
  T* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  T* operator->() const noexcept { return object_; }

 private:
  static void* gone(void* self) {
    static_cast<Tracked*>(self)->object_ = nullptr;
    return nullptr;
  }
  T* object_ = nullptr;
};

}  // namespace app
