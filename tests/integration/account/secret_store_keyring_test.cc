// The real secret store: the account pair stored through libsecret into the
// session's keyring (gnome-keyring under the test command), read back by a
// second process, and cleared there for good.
//
// The test runs this same binary again as the second process; the
// environment tells that run which schema to read and what it must find.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/tokens/libsecret_secret_store.h"
#include "app/core/tokens/token_storage.h"
#include "tests/support/main_loop.h"

namespace {

constexpr const char* kChildSchema = "QUENLO_KEYRING_TEST_SCHEMA";
constexpr const char* kChildExpect = "QUENLO_KEYRING_TEST_EXPECT";

// The second process: reads the pair a first process stored, then clears it.
void run_as_second_process(const std::string& schema, const std::string& expected) {
  app::LibsecretSecretStore secrets(schema);
  app::IoTokenStorage storage(secrets);
  const auto pair = test::run_task(storage.read());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->access_token + "|" + pair->refresh_token, expected);
  test::run_task(storage.clear());
}

TEST(Keyring, AccountPairAcrossProcesses) {
  if (const char* schema = std::getenv(kChildSchema)) {
    run_as_second_process(schema, std::getenv(kChildExpect) ? std::getenv(kChildExpect) : "");
    return;
  }
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "no D-Bus session (the test command gives one)";

  // A schema of this run only, so no real secret of the program is touched.
  const std::string id = std::to_string(getpid());
  const std::string schema = "app.quenlo.Quenlo.KeyringTest" + id;
  app::LibsecretSecretStore secrets(schema);
  app::IoTokenStorage storage(secrets);
  const app::TokenPairModel pair{"access-" + id, "refresh-" + id};
  test::run_task(storage.save(pair));
  ASSERT_EQ(test::run_task(storage.read()), pair);

  const std::string filter = "--gtest_filter=Keyring.AccountPairAcrossProcesses";
  char* self = g_file_read_link("/proc/self/exe", nullptr);
  ASSERT_NE(self, nullptr);
  gchar* argv[] = {self, const_cast<gchar*>(filter.c_str()), nullptr};
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, kChildSchema, schema.c_str(), TRUE);
  env = g_environ_setenv(env, kChildExpect, (pair.access_token + "|" + pair.refresh_token).c_str(), TRUE);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool spawned =
      g_spawn_sync(nullptr, argv, env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status, &error);
  const std::string output = out ? out : "";
  g_free(out);
  g_strfreev(env);
  g_free(self);
  ASSERT_TRUE(spawned) << (error ? error->message : "");
  g_clear_error(&error);
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

  // Cleared by the other process: gone here too.
  EXPECT_FALSE(test::run_task(storage.read()));
  EXPECT_FALSE(test::run_task(secrets.get(app::kAccessTokenSecret)));
  EXPECT_FALSE(test::run_task(secrets.get(app::kRefreshTokenSecret)));
}

}  // namespace
