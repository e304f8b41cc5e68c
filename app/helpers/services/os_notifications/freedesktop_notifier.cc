#include "app/helpers/services/os_notifications/freedesktop_notifier.h"

#include <stdexcept>

#include "app/core/async/gio_async.h"

namespace app {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

struct VariantRef {
  GVariant* v = nullptr;
  ~VariantRef() {
    if (v) g_variant_unref(v);
  }
};

std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown failure";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(FreedesktopNotifierSettings settings)
    : settings_(std::move(settings)) {}

FreedesktopNotifier::~FreedesktopNotifier() {
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  if (bus_) g_object_unref(bus_);
}

void FreedesktopNotifier::init(std::function<void(std::string payload)> on_click) {
  if (!bus_) {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus_) throw std::runtime_error(take_error(error));
    subscription_ = g_dbus_connection_signal_subscribe(bus_, kName, kName, "ActionInvoked", kPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, &on_signal, this, nullptr);
  }
  on_click_ = std::move(on_click);
}

void FreedesktopNotifier::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant* parameters, gpointer data) {
  auto* self = static_cast<FreedesktopNotifier*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  guint32 id = 0;
  const gchar* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  if (!action || std::string(action) != "default") return;
  const auto it = self->payloads_.find(id);
  if (it == self->payloads_.end() || !self->on_click_) return;
  self->on_click_(it->second);
}

Task<void> FreedesktopNotifier::show(std::int64_t number, std::string title, std::string body,
                                     std::string payload) {
  if (!bus_) throw std::runtime_error("the notification service is not set up");
  const auto previous = shown_.find(number);
  const guint32 replaces = previous == shown_.end() ? 0 : previous->second;

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", settings_.action_name.c_str());
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(settings_.app_id.c_str()));
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", settings_.app_name.c_str(), replaces, settings_.icon_path.c_str(),
                    title.c_str(), body.c_str(), &actions, &hints, settings_.expire_ms);
  GDBusConnection* bus = bus_;
  auto start = [bus, parameters](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
    g_dbus_connection_call(bus, kName, kPath, kName, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, cancel, done, data);
  };
  GioAwaiter call = gio_async(start);
  GioResult result = co_await call;
  GError* error = nullptr;
  VariantRef reply{g_dbus_connection_call_finish(bus, result.get(), &error)};
  if (!reply.v) throw std::runtime_error(take_error(error));
  guint32 id = 0;
  g_variant_get(reply.v, "(u)", &id);
  if (replaces != 0) payloads_.erase(replaces);
  shown_[number] = id;
  payloads_[id] = std::move(payload);
}

Task<void> FreedesktopNotifier::cancel_all() {
  if (!bus_) co_return;
  for (const auto& [number, id] : shown_) {
    g_dbus_connection_call(bus_, kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
  }
  shown_.clear();
  payloads_.clear();
}

}  // namespace app
