// Owning pointers for GLib objects the plug-ins hold, and the bridge from GIO
// completion callbacks to C++ callables.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

namespace quenlo::embedding {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <typename T>
std::shared_ptr<T> share_gobject(T* object) {
  return std::shared_ptr<T>(object, GObjectUnref{});
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// The user data of a GIO async call: the callable runs once, when GIO calls
// back (also after a cancellation), and is freed after it.
using GioFinish = std::function<void(GObject* source, GAsyncResult* result)>;
void gio_ready(GObject* source, GAsyncResult* result, gpointer finish);
inline gpointer gio_finish_data(GioFinish finish) {
  return std::make_unique<GioFinish>(std::move(finish)).release();
}

}  // namespace quenlo::embedding
