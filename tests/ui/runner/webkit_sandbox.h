// WebKit runs its web processes in a bubblewrap sandbox. Containers without
// user namespaces cannot create one; only there, and only in tests, the
// sandbox is switched off. The program itself never does this.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

namespace test {

class WebKitSandboxEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    gint status = 1;
    const gchar* probe[] = {"bwrap", "--ro-bind", "/", "/", "--unshare-user-try", "--", "true", nullptr};
    const gboolean ran =
        g_spawn_sync(nullptr, const_cast<gchar**>(probe), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    if (!ran || !g_spawn_check_wait_status(status, nullptr)) {
      g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
  }
};

}  // namespace test
