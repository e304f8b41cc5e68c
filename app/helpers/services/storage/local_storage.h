// LocalStorage: the one gateway to the user's settings on this machine,
// typed operations over the preferences store (one per setting the program
// keeps). The remembered sign-in password is the exception: it goes to the
// secret store, never to the preferences file.
//
// Used before init(), operations fail with NotInitializedError, except the
// few that screens call freely and that then quietly give their defaults
// (documented at each).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/helpers/services/storage/preferences_store.h"
#include "app/helpers/services/storage/secret_store.h"
#include "app/helpers/services/storage/theme_settings.h"

namespace app {

class NotInitializedError : public std::logic_error {
 public:
  NotInitializedError() : std::logic_error("Call LocalStorage.init() to initialize local storage") {}
};

namespace prefs_keys {
inline constexpr const char* kUser = "user";
inline constexpr const char* kThemeCustomizer = "theme_customizer";
inline constexpr const char* kLangCode = "lang_code";
inline constexpr const char* kRememberMe = "remember_me";
inline constexpr const char* kLastAuthEmail = "last_auth_email";
inline constexpr const char* kDesktopPushInstallId = "desktop_push_install_id";
inline constexpr const char* kTableColumnWidthsPrefix = "table_column_widths_";
inline constexpr const char* kListFilterPrefix = "list_filter_";
inline constexpr const char* kLastAppRoutePrefix = "last_app_route_";
inline constexpr const char* kOsNotifSeenPrefix = "os_notif_seen_";
inline constexpr const char* kMissingTranslations = "test_tr";
}  // namespace prefs_keys

// The secret-store entry of the remembered sign-in password.
inline constexpr const char* kLastAuthPasswordSecret = "quenlo_last_auth_password";

// What the start-up reads before anything else is built.
struct StoredShellState {
  bool logged_in = false;
  ThemeMode theme = ThemeMode::light;
};

class LocalStorage {
 public:
  // `file` defaults to preferences.json in the application-support directory.
  LocalStorage(SecretStore& secrets, std::filesystem::path file = default_file());
  static std::filesystem::path default_file();

  // Opens the preferences store and keeps it. A broken file never stops the
  // start-up: it is logged and the defaults are used.
  Task<void> init();
  bool initialized() const noexcept { return store_ != nullptr; }
  // The opened store, for services that keep keys of their own
  // ("os_notif_seen_..."). Throws NotInitializedError.
  PreferencesStore& preferences() const;

  // The signed-in flag and the stored theme (light when absent or broken).
  StoredShellState init_data() const;

  Task<bool> set_logged_in_user(bool flag);
  Task<bool> remove_logged_in_user();

  Task<bool> set_customizer(ThemeMode mode);

  std::optional<std::string> get_language() const;
  Task<bool> set_language(std::string code);

  Task<bool> set_remember_me(bool flag);
  bool get_remember_me() const;

  Task<bool> set_last_auth_email(std::string email);
  std::string get_last_auth_email() const;

  // In the secret store; "" when none is held.
  Task<bool> set_last_auth_password(std::string password);
  Task<std::string> get_last_auth_password();
  Task<bool> remove_last_auth_password();

  // Trimmed; a blank id stores nothing and gives false. Throws when not
  // initialised.
  Task<bool> set_desktop_push_install_id(std::string id);
  // Trimmed; nothing when absent, blank or not initialised.
  std::optional<std::string> get_desktop_push_install_id() const;

  Task<bool> set_column_widths(std::string table_id, std::map<std::string, double> widths);
  // An empty map when absent or unreadable (not an object of numbers).
  std::map<std::string, double> get_column_widths(const std::string& table_id) const;

  // The list-filter operations give their defaults (false, the default set)
  // when the store is not open.
  Task<bool> set_list_filter_bool(std::string name, bool flag);
  bool get_list_filter_bool(const std::string& name) const;
  // Stored as a list in ascending byte order.
  Task<bool> set_list_filter_set(std::string name, std::set<std::string> values);
  // The stored members that are allowed, in stored order (possibly none); the
  // default set when nothing is stored or the store is not open.
  std::vector<std::string> get_list_filter_set(const std::string& name, const std::set<std::string>& allowed,
                                               const std::vector<std::string>& defaults) const;

  // Stores only when route and user id are both non-empty; false otherwise
  // and when the store is not open.
  Task<bool> set_last_app_route(std::string route, std::string user_id);
  // Trimmed; nothing when the id is empty, nothing is stored, the text is
  // blank or the store is not open.
  std::optional<std::string> get_last_app_route(const std::string& user_id) const;

 private:
  PreferencesStore& store() const;

  SecretStore& secrets_;
  std::filesystem::path file_;
  std::unique_ptr<PreferencesStore> store_;
};

}  // namespace app
