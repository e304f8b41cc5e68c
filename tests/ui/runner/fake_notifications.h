// A stand-in desktop notification service: owns org.freedesktop.Notifications
// on the session bus, records what it is asked and can report clicks.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

class FakeNotifications {
 public:
  struct Notification {
    std::uint32_t id = 0;
    std::uint32_t replaces_id = 0;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::string image_path;  // the "image-path" hint
    int urgency = -1;        // the "urgency" hint, -1 when absent
  };

  // Connects to the session bus and waits until it owns the name.
  FakeNotifications();
  ~FakeNotifications();
  FakeNotifications(const FakeNotifications&) = delete;
  FakeNotifications& operator=(const FakeNotifications&) = delete;

  bool owns_name() const { return owned_; }
  // Forgets what was recorded (ids keep counting up).
  void clear() {
    shown.clear();
    closed.clear();
  }
  // Emits ActionInvoked, as when the user clicks notification `id`.
  void click(std::uint32_t id, const std::string& action = "default");

  std::vector<Notification> shown;
  std::vector<std::uint32_t> closed;

 private:
  static void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);

  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  guint owner_ = 0;
  bool owned_ = false;
  std::uint32_t next_id_ = 1;
};

}  // namespace test
