/*
 * Serves the calls that arrive on the window channel and sends notification clicks back over it.
 * The dispatcher picks a handler by method name; arguments are read leniently by type, and a
 * handler that needs a map rejects anything else with "bad_args". Notification ids are collected
 * as they are shown, so that one cancel call can withdraw them together, and the main window's
 * urgency hint is raised and lowered along with them. Sign-in is passed on to the application's
 * OAuthSignIn, which then owns the responder.
 */
#include "runner/window_channel.h"

#include <giomm/notification.h>
#include <giomm/themedicon.h>
#include <gtk/gtk.h>

#include "quenlo/config.h"
#include "runner/my_application.h"

namespace quenlo::runner {
namespace {

constexpr const char* kShowNotification = "showNotification";
constexpr const char* kCancelNotifications = "cancelNotifications";
constexpr const char* kOpenOAuth = "openOAuth";

}  // namespace

// A notification without a readable id therefore gets 0 and is shown as "inbox-0".
std::int64_t read_int_argument(const embedding::EncodableMap& map, const std::string& key) {
  const embedding::EncodableValue* value = embedding::find_key(map, key);
  const std::int64_t* number = value ? value->get_if<std::int64_t>() : nullptr;
  return number ? *number : 0;
}

std::string read_string_argument(const embedding::EncodableMap& map, const std::string& key) {
  const embedding::EncodableValue* value = embedding::find_key(map, key);
  const std::string* text = value ? value->get_if<std::string>() : nullptr;
  return text ? *text : std::string();
}

std::string notification_id_for(std::int64_t id) {
  return "inbox-" + std::to_string(id);
}

// The notification handlers answer before they return and only borrow the responder. openOAuth
// hands it over, because its answer comes when the sign-in ends.
void WindowChannelHandler::on_window_method_call(const embedding::MethodCall& call,
                                                 std::unique_ptr<embedding::MethodResponder> responder) {
  if (call.method == kShowNotification) {
    show_notification(call.arguments, *responder);
  } else if (call.method == kCancelNotifications) {
    cancel_notifications(*responder);
  } else if (call.method == kOpenOAuth) {
    open_oauth(call.arguments, std::move(responder));
  } else {
    responder->not_implemented();
  }
}

void WindowChannelHandler::show_notification(const embedding::EncodableValue& arguments,
                                             embedding::MethodResponder& responder) {
  const auto* map = arguments.get_if<embedding::EncodableMap>();
  if (!map) {
    responder.error("bad_args", "showNotification expects a map");
    return;
  }
  const std::string id = notification_id_for(read_int_argument(*map, "id"));
  const std::string title = read_string_argument(*map, "title");
  const std::string body = read_string_argument(*map, "body");
  const std::string payload = read_string_argument(*map, "payload");

  auto notification = Gio::Notification::create(title.empty() ? config::kDisplayName : title);
  if (!body.empty()) notification->set_body(body);
  notification->set_priority(Gio::NOTIFICATION_PRIORITY_URGENT);
  if (auto icon_file = app_.app_icon_file()) {
    auto file = Gio::File::create_for_path(icon_file->string());
    // g_file_icon_new returns a new reference, which the wrapper takes over.
    notification->set_icon(Glib::wrap(g_file_icon_new(file->gobj())));
  } else {
    notification->set_icon(Gio::ThemedIcon::create(config::kApplicationId));
  }
  // The payload travels as the string target of the application's "open-notification" action.
  // Without one no default action is set, and a click merely activates the application.
  if (!payload.empty()) {
    notification->set_default_action_variant("app.open-notification",
                                             Glib::Variant<Glib::ustring>::create(payload));
  }
  // Ids 7, 7 and 9 leave "inbox-7", "inbox-7", "inbox-9" here. GIO replaces a notification sent
  // again under the same id, and withdrawing an id twice has no further effect.
  notification_ids_.push_back(id);
  app_.send_notification(id, notification);
  set_urgency(true);
  responder.success(embedding::EncodableValue(true));
}

void WindowChannelHandler::cancel_notifications(embedding::MethodResponder& responder) {
  for (const std::string& id : notification_ids_) app_.withdraw_notification(id);
  notification_ids_.clear();
  set_urgency(false);
  responder.success();
}

void WindowChannelHandler::open_oauth(const embedding::EncodableValue& arguments,
                                      std::unique_ptr<embedding::MethodResponder> responder) {
  const auto* map = arguments.get_if<embedding::EncodableMap>();
  if (!map) {
    responder->error("bad_args", "openOAuth expects a map");
    return;
  }
  const std::string url = read_string_argument(*map, "url");
  const std::string redirect_uri = read_string_argument(*map, "redirectUri");
  const std::string title = read_string_argument(*map, "title");
  // Missing entries and entries of another type both read as empty, so this one check covers them.
  if (url.empty() || redirect_uri.empty()) {
    responder->error("bad_args", "url and redirectUri are required");
    return;
  }
  OAuthSignIn& oauth = app_.oauth();
  // Must come before the responder is moved: opening a window overwrites the pending call, which
  // would then lose its answer.
  if (oauth.pending()) {
    responder->error("oauth_busy", "OAuth window is already open");
    return;
  }
  Gtk::Window* main = app_.main_window();
  // A null parent is allowed; the sign-in window is then not tied to another one.
  oauth.open_oauth_window(std::move(responder), url, redirect_uri, title, main ? main->gobj() : nullptr);
}

void WindowChannelHandler::open_notification_activated(const std::string& payload) {
  if (Gtk::Window* main = app_.main_window()) {
    main->present();
    main->set_urgency_hint(false);
  }
  // A click can come while there is no channel, and an empty payload names nothing to open; in
  // both cases the window is still raised.
  if (embedding::MethodChannel* channel = app_.window_channel(); channel && !payload.empty()) {
    channel->invoke_method("notificationTapped", embedding::EncodableValue(payload));
  }
}

void WindowChannelHandler::set_urgency(bool urgent) {
  if (Gtk::Window* main = app_.main_window()) main->set_urgency_hint(urgent);
}

}  // namespace quenlo::runner
