/*
 * Plays the desktop's notification service over a private bus connection. The constructor
 * connects, registers the object, asks for the name and then pumps the main loop until the name is
 * granted. From then on, calls arrive through that same loop and are answered by one static
 * handler, which records them in the public `shown` and `closed` lists. Clicks travel the other
 * way, as signals sent to whoever listens. Tests must therefore keep the loop running before they
 * look at the lists.
 */
#include "tests/ui/runner/fake_notifications.h"

#include <stdexcept>

#include "tests/support/main_loop.h"

namespace test {
namespace {

// GDBus checks incoming calls against these signatures before passing them on, so the format
// strings in on_method_call have to agree with them.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

constexpr const char* kPath = "/org/freedesktop/Notifications";
// Serves both as the bus name to own and as the interface name of the emitted signal.
constexpr const char* kName = "org.freedesktop.Notifications";

}  // namespace

FakeNotifications::FakeNotifications() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    // A connection of its own, so the service is a different peer than the application.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  // Covers both a missing bus address and a failed connection. The destructor does not run after
  // this throw, and there is nothing yet for it to release.
  if (!connection_) {
    std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("no session bus: " + message);
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // The two null entries are the property getter and setter; the interface declares no properties.
  static const GDBusInterfaceVTable vtable = {on_method_call, nullptr, nullptr, {}};
  registration_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &vtable, this,
                                                    nullptr, nullptr);
  // The registration keeps its own reference to the interface description, so the parsed node can
  // go.
  g_dbus_node_info_unref(node);
  // The name is requested only after the object is registered, so a caller that sees the name also
  // finds the object. The flag asks to take the name over from an owner that permits it.
  owner_ = g_bus_own_name_on_connection(
      connection_, kName, G_BUS_NAME_OWNER_FLAGS_REPLACE,
      [](GDBusConnection*, const gchar*, gpointer self) {
        static_cast<FakeNotifications*>(self)->owned_ = true;
      },
      nullptr, this, nullptr);
  run_until([this] { return owned_; });
}

// Gives up the name first, then the object, and closes the connection last because both steps
// before it need it.
FakeNotifications::~FakeNotifications() {
  g_bus_unown_name(owner_);
  g_dbus_connection_unregister_object(connection_, registration_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

void FakeNotifications::click(std::uint32_t id, const std::string& action) {
  // The null destination makes this a broadcast. Flushing then sends it out before the call
  // returns, without waiting for the main loop.
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, "ActionInvoked",
                                g_variant_new("(us)", id, action.c_str()), nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

void FakeNotifications::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar* method, GVariant* parameters,
                                       GDBusMethodInvocation* invocation, gpointer self_ptr) {
  auto* self = static_cast<FakeNotifications*>(self_ptr);
  const std::string name = method;
  if (name == "Notify") {
    const gchar *app_name, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    GVariant* hints;
    gint32 timeout;
    // The "&s" strings point into `parameters` and are copied into `n` while it is valid. The
    // iterator and the hints are owned here and released below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app_name, &replaces, &icon, &summary, &body, &actions,
                  &hints, &timeout);
    Notification n;
    n.replaces_id = replaces;
    n.summary = summary;
    n.body = body;
    const gchar* action;
    while (g_variant_iter_next(actions, "&s", &action)) n.actions.emplace_back(action);
    g_variant_iter_free(actions);
    const gchar* image = nullptr;
    // The found string lies inside `hints`, so it must be copied before `hints` is released.
    if (g_variant_lookup(hints, "image-path", "&s", &image)) n.image_path = image;
    guchar urgency = 0;
    if (g_variant_lookup(hints, "urgency", "y", &urgency)) n.urgency = urgency;
    g_variant_unref(hints);
    // A replacement keeps the id it names and uses up no new one: after a first notification with
    // id 1, replacing 1 answers 1 and the next new one gets 2.
    n.id = replaces != 0 ? replaces : self->next_id_++;
    self->shown.push_back(n);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", n.id));
  } else if (name == "CloseNotification") {
    guint32 id;
    g_variant_get(parameters, "(u)", &id);
    self->closed.push_back(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "GetCapabilities") {
    const gchar* caps[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else {
    // With undeclared methods turned away by GDBus, what is left for this branch is
    // GetServerInformation.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "quenlo", "1", "1.2"));
  }
}

}  // namespace test
