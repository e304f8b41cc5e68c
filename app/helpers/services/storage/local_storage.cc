/*
 * Maps each setting to a key in the preferences store and converts between typed values and their
 * stored form. init() must finish before most operations. Until then, most getters throw from the
 * call itself, while most setters return a task that carries the error; the list filters, the last
 * route and the reading of the push id give quiet defaults instead. The remembered password
 * bypasses all this and goes straight to the secret store. Per-table, per-filter and per-user
 * settings append their name to a key prefix.
 */
#include "app/helpers/services/storage/local_storage.h"

#include <glib.h>

#include <algorithm>

#include "app/helpers/services/io/app_paths.h"
#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Gives setters that have nothing to store a finished result of the same task type.
Task<bool> answer(bool value) {
  co_return value;
}

// The co_return after the throw is never reached, but it makes this a coroutine, so the error
// travels in the task to whoever awaits it and is not thrown by the setter's call.
Task<bool> fail_not_initialized() {
  throw NotInitializedError();
  co_return false;
}

}  // namespace

// Only remembers the path; the file is not opened until init().
LocalStorage::LocalStorage(SecretStore& secrets, std::filesystem::path file)
    : secrets_(secrets), file_(std::move(file)) {}

std::filesystem::path LocalStorage::default_file() {
  return application_support_dir() / "preferences.json";
}

Task<void> LocalStorage::init() {
  // A second init() keeps the store already open, so references given out by preferences() stay
  // valid.
  if (store_) co_return;
  try {
    store_ = co_await PreferencesStore::open(file_);
  } catch (const std::exception&) {
    // The directory itself is unreadable: work from memory for this run.
    store_ = std::make_unique<PreferencesStore>(file_);
  }
}

// The guard behind the throwing getters. It throws directly, so their callers meet the error at
// the call and not at an await.
PreferencesStore& LocalStorage::store() const {
  if (!store_) throw NotInitializedError();
  return *store_;
}

PreferencesStore& LocalStorage::preferences() const {
  return store();
}

// An absent sign-in flag reads as signed out, so false and a removed flag look the same here.
StoredShellState LocalStorage::init_data() const {
  StoredShellState state;
  state.logged_in = store().get_bool(prefs_keys::kUser).value_or(false);
  state.theme = theme_mode_from_settings(store().get_string(prefs_keys::kThemeCustomizer));
  return state;
}

Task<bool> LocalStorage::set_logged_in_user(bool flag) {
  if (!store_) return fail_not_initialized();
  return store_->set_bool(prefs_keys::kUser, flag);
}

Task<bool> LocalStorage::remove_logged_in_user() {
  if (!store_) return fail_not_initialized();
  return store_->remove(prefs_keys::kUser);
}

Task<bool> LocalStorage::set_customizer(ThemeMode mode) {
  if (!store_) return fail_not_initialized();
  return store_->set_string(prefs_keys::kThemeCustomizer, theme_settings_text(mode));
}

// Nothing means no language was ever chosen; unlike the email getter, no default is put in its
// place.
std::optional<std::string> LocalStorage::get_language() const {
  return store().get_string(prefs_keys::kLangCode);
}

Task<bool> LocalStorage::set_language(std::string code) {
  if (!store_) return fail_not_initialized();
  return store_->set_string(prefs_keys::kLangCode, std::move(code));
}

Task<bool> LocalStorage::set_remember_me(bool flag) {
  if (!store_) return fail_not_initialized();
  return store_->set_bool(prefs_keys::kRememberMe, flag);
}

bool LocalStorage::get_remember_me() const {
  return store().get_bool(prefs_keys::kRememberMe).value_or(false);
}

Task<bool> LocalStorage::set_last_auth_email(std::string email) {
  if (!store_) return fail_not_initialized();
  return store_->set_string(prefs_keys::kLastAuthEmail, std::move(email));
}

// An address never stored and a stored empty one both read as "", so callers cannot tell them
// apart.
std::string LocalStorage::get_last_auth_email() const {
  return store().get_string(prefs_keys::kLastAuthEmail).value_or("");
}

// Needs no init(), since the secret store was handed to the constructor and the preferences are
// not touched.
Task<bool> LocalStorage::set_last_auth_password(std::string password) {
  return secrets_.set(kLastAuthPasswordSecret, std::move(password));
}

Task<std::string> LocalStorage::get_last_auth_password() {
  auto read = secrets_.get(kLastAuthPasswordSecret);
  auto stored = co_await std::move(read);
  co_return stored.value_or("");
}

Task<bool> LocalStorage::remove_last_auth_password() {
  return secrets_.clear(kLastAuthPasswordSecret);
}

Task<bool> LocalStorage::set_desktop_push_install_id(std::string id) {
  if (!store_) return fail_not_initialized();
  // The store is checked before the text, so a blank id fails with the error when uninitialised
  // and gives false otherwise. An id of " abc " is stored as "abc".
  std::string value = trim_ascii(id);
  if (value.empty()) return answer(false);
  return store_->set_string(prefs_keys::kDesktopPushInstallId, std::move(value));
}

std::optional<std::string> LocalStorage::get_desktop_push_install_id() const {
  if (!store_) return std::nullopt;
  auto stored = store_->get_string(prefs_keys::kDesktopPushInstallId);
  if (!stored) return std::nullopt;
  // Trimmed again on reading, so a blank text in the file counts as no id.
  std::string value = trim_ascii(*stored);
  if (value.empty()) return std::nullopt;
  return value;
}

Task<bool> LocalStorage::set_column_widths(std::string table_id, std::map<std::string, double> widths) {
  if (!store_) return fail_not_initialized();
  // The whole map replaces what was stored: a column missing from widths loses its saved width.
  // For table "users" with name at 120, the key "table_column_widths_users" holds {"name":120.0}.
  Json doc = Json::object();
  for (const auto& [column, width] : widths) doc[column] = width;
  return store_->set_string(prefs_keys::kTableColumnWidthsPrefix + table_id, doc.dump());
}

std::map<std::string, double> LocalStorage::get_column_widths(const std::string& table_id) const {
  auto text = store().get_string(prefs_keys::kTableColumnWidthsPrefix + table_id);
  if (!text || text->empty()) return {};
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so falls
  // into the empty result below.
  Json doc = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return {};
  std::map<std::string, double> out;
  for (const auto& [column, width] : doc.items()) {
    // One value that is not a number rejects the whole map, including the widths already read, so
    // callers never get a partly restored table.
    if (!width.is_number()) return {};
    out[column] = width.get<double>();
  }
  return out;
}

Task<bool> LocalStorage::set_list_filter_bool(std::string name, bool flag) {
  if (!store_) return answer(false);
  // Flags and sets share one key prefix, so a filter name must stand for one kind of value only.
  return store_->set_bool(prefs_keys::kListFilterPrefix + name, flag);
}

bool LocalStorage::get_list_filter_bool(const std::string& name) const {
  if (!store_) return false;
  return store_->get_bool(prefs_keys::kListFilterPrefix + name).value_or(false);
}

Task<bool> LocalStorage::set_list_filter_set(std::string name, std::set<std::string> values) {
  if (!store_) return answer(false);
  // std::set already orders by bytes, which is the stored order.
  return store_->set_string_list(prefs_keys::kListFilterPrefix + name,
                                 std::vector<std::string>(values.begin(), values.end()));
}

std::vector<std::string> LocalStorage::get_list_filter_set(const std::string& name,
                                                           const std::set<std::string>& allowed,
                                                           const std::vector<std::string>& defaults) const {
  if (!store_) return defaults;
  auto stored = store_->get_string_list(prefs_keys::kListFilterPrefix + name);
  // Defaults apply only when nothing is stored. A stored list whose members are all disallowed
  // gives an empty result, which keeps "nothing selected" distinct from "never set".
  if (!stored) return defaults;
  std::vector<std::string> out;
  for (auto& value : *stored) {
    // With "a", "b", "a" stored and only "a" allowed, the result is a single "a". The linear
    // search for repeats keeps the stored order.
    if (allowed.count(value) && std::find(out.begin(), out.end(), value) == out.end()) out.push_back(value);
  }
  return out;
}

Task<bool> LocalStorage::set_last_app_route(std::string route, std::string user_id) {
  // An empty user id is refused because the bare prefix would become one key shared by every such
  // caller.
  if (!store_ || route.empty() || user_id.empty()) return answer(false);
  return store_->set_string(prefs_keys::kLastAppRoutePrefix + user_id, std::move(route));
}

std::optional<std::string> LocalStorage::get_last_app_route(const std::string& user_id) const {
  if (!store_ || user_id.empty()) return std::nullopt;
  auto stored = store_->get_string(prefs_keys::kLastAppRoutePrefix + user_id);
  if (!stored) return std::nullopt;
  // The route was stored untrimmed, so trimming happens here; a route of spaces is accepted by the
  // setter but reads back as nothing.
  std::string value = trim_ascii(*stored);
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace app
