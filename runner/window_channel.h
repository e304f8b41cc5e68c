// The runner's side of the window channel "quenlo/window": desktop
// notifications, their withdrawal and clicks, and the OAuth sign-in window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "embedding/method_channel.h"

namespace quenlo::runner {

class MyApplication;

// Map entries read by type: a missing entry or one of another type reads as
// 0 or as the empty string.
std::int64_t read_int_argument(const embedding::EncodableMap& map, const std::string& key);
std::string read_string_argument(const embedding::EncodableMap& map, const std::string& key);

// The id a notification is shown under: "inbox-" and the decimal id.
std::string notification_id_for(std::int64_t id);

class WindowChannelHandler {
 public:
  explicit WindowChannelHandler(MyApplication& app) : app_(app) {}
  WindowChannelHandler(const WindowChannelHandler&) = delete;
  WindowChannelHandler& operator=(const WindowChannelHandler&) = delete;

  void on_window_method_call(const embedding::MethodCall& call,
                             std::unique_ptr<embedding::MethodResponder> responder);
  // The action "open-notification": a click on a notification.
  void open_notification_activated(const std::string& payload);

  // Every id shown since the last "cancelNotifications", in order, repeats included.
  const std::vector<std::string>& notification_ids() const { return notification_ids_; }
  void release() { notification_ids_.clear(); }

 private:
  void show_notification(const embedding::EncodableValue& arguments, embedding::MethodResponder& responder);
  void cancel_notifications(embedding::MethodResponder& responder);
  void open_oauth(const embedding::EncodableValue& arguments,
                  std::unique_ptr<embedding::MethodResponder> responder);
  void set_urgency(bool urgent);

  MyApplication& app_;
  std::vector<std::string> notification_ids_;
};

}  // namespace quenlo::runner
