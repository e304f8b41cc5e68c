// Tells a test when an object it does not own (a dialog's content, say) has
// been destroyed, without touching it afterwards.
#pragma once

#include <sigc++/trackable.h>

namespace test {

class DestroyWatch {
 public:
  explicit DestroyWatch(const sigc::trackable& object) : object_(&object) {
    object.add_destroy_notify_callback(this, &DestroyWatch::notify);
  }
  ~DestroyWatch() {
    if (object_) object_->remove_destroy_notify_callback(this);
  }
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  bool gone() const { return object_ == nullptr; }

 private:
  static void* notify(void* self) {
    static_cast<DestroyWatch*>(self)->object_ = nullptr;
    return nullptr;
  }
  const sigc::trackable* object_;
};

}  // namespace test
