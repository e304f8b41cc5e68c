// The desktop's notification service over D-Bus
// (org.freedesktop.Notifications): the fallback when the runner cannot show
// a notification. A later notification of the same number replaces the
// earlier one; a click on one ("default" action) hands its payload back.
#pragma once

#include <gio/gio.h>

#include <map>
#include <memory>

#include "app/helpers/services/os_notifications/os_notifications_service.h"

namespace app {

struct FreedesktopNotifierSettings {
  std::string app_name;
  std::string app_id;       // the "desktop-entry" hint
  std::string icon_path;    // the application's icon file
  std::string action_name;  // the default action's label ("Open")
  std::int32_t expire_ms = 30000;
};

class FreedesktopNotifier final : public DesktopNotifier {
 public:
  explicit FreedesktopNotifier(FreedesktopNotifierSettings settings);
  ~FreedesktopNotifier() override;

  void init(std::function<void(std::string payload)> on_click) override;
  Task<void> show(std::int64_t number, std::string title, std::string body, std::string payload) override;
  Task<void> cancel_all() override;

 private:
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                        GVariant* parameters, gpointer self);

  FreedesktopNotifierSettings settings_;
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  std::function<void(std::string)> on_click_;
  std::map<std::int64_t, std::uint32_t> shown_;    // number -> server id
  std::map<std::uint32_t, std::string> payloads_;  // server id -> payload
};

}  // namespace app
