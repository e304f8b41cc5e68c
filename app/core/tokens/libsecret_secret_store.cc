/*
 * Reads, writes and deletes named passwords through libsecret, each call wrapped so that a
 * coroutine can wait for it. The three operations follow one path: a start lambda launches the
 * call, gio_async awaits it, and the matching finish function yields the result or a GError. A
 * failed read throws, while a failed write or removal logs a warning and returns false. They share
 * the schema built in the constructor.
 */
#include "app/core/tokens/libsecret_secret_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "app/core/async/gio_async.h"
#include "quenlo/config.h"

namespace app {
namespace {

constexpr const char* kKeyAttribute = "key";

struct FreeError {
  void operator()(GError* error) const { g_error_free(error); }
};
// secret_password_free wipes the memory before releasing it, which g_free would not do.
struct FreeSecret {
  void operator()(gchar* secret) const { secret_password_free(secret); }
};

}  // namespace

struct LibsecretSecretStore::Schema {
  // Zero-initialised, so the attributes after the first have a null name, which is how libsecret
  // finds the end of the list.
  SecretSchema value{};
};

LibsecretSecretStore::LibsecretSecretStore(std::string schema_name)
    : schema_name_(schema_name.empty() ? std::string(quenlo::config::kApplicationId)
                                       : std::move(schema_name)),
      schema_(std::make_unique<Schema>()) {
  // The schema holds only this pointer, so schema_name_ must not change once it is set; a new
  // value could move or free the characters.
  schema_->value.name = schema_name_.c_str();
  schema_->value.flags = SECRET_SCHEMA_NONE;
  schema_->value.attributes[0] = {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
}

LibsecretSecretStore::~LibsecretSecretStore() = default;

Task<std::optional<std::string>> LibsecretSecretStore::get(std::string key) {
  const SecretSchema* schema = &schema_->value;
  // The pointer reaches into `key`, which lives in the coroutine frame and so stays valid while
  // the call is awaited.
  const char* name = key.c_str();
  auto start = [schema, name](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_password_lookup(schema, cancellable, done, data, kKeyAttribute, name, nullptr);
  };
  GioAwaiter call = gio_async(start);
  GioResult result = co_await call;
  GError* raw = nullptr;
  std::unique_ptr<gchar, FreeSecret> secret(secret_password_lookup_finish(result.get(), &raw));
  std::unique_ptr<GError, FreeError> error(raw);
  if (error) throw SecretStoreError(std::string("the secret store cannot be read: ") + error->message);
  // libsecret reports a missing entry as null without an error, so this is an ordinary answer and
  // not a failure.
  if (!secret) co_return std::nullopt;
  co_return std::string(secret.get());
}

Task<bool> LibsecretSecretStore::set(std::string key, std::string value) {
  const SecretSchema* schema = &schema_->value;
  const std::string label = schema_name_ + " " + key;
  const char* name = key.c_str();
  const char* secret = value.c_str();
  const char* label_text = label.c_str();
  auto start = [schema, name, secret, label_text](GCancellable* cancellable, GAsyncReadyCallback done,
                                                  gpointer data) {
    secret_password_store(schema, SECRET_COLLECTION_DEFAULT, label_text, secret, cancellable, done, data,
                          kKeyAttribute, name, nullptr);
  };
  GioAwaiter call = gio_async(start);
  GioResult result = co_await call;
  GError* raw = nullptr;
  const bool stored = secret_password_store_finish(result.get(), &raw);
  std::unique_ptr<GError, FreeError> error(raw);
  if (error || !stored) {
    g_warning("the secret store did not keep \"%s\": %s", key.c_str(), error ? error->message : "refused");
    co_return false;
  }
  co_return true;
}

Task<bool> LibsecretSecretStore::clear(std::string key) {
  const SecretSchema* schema = &schema_->value;
  const char* name = key.c_str();
  auto start = [schema, name](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_password_clear(schema, cancellable, done, data, kKeyAttribute, name, nullptr);
  };
  GioAwaiter call = gio_async(start);
  GioResult result = co_await call;
  GError* raw = nullptr;
  secret_password_clear_finish(result.get(), &raw);  // false also when nothing was stored
  std::unique_ptr<GError, FreeError> error(raw);
  // Only the error decides, so clearing a key that was never stored returns true.
  if (error) {
    g_warning("the secret store did not remove \"%s\": %s", key.c_str(), error->message);
    co_return false;
  }
  co_return true;
}

}  // namespace app
