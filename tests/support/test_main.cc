// Test entry: every test process runs with its own HOME and XDG directories,
// so nothing a test writes reaches the developer's real settings or another
// test running in parallel.
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/async/ui_thread.h"
#include "tests/support/temp_dir.h"

extern "C" __attribute__((weak)) void quenlo_test_display_init(int* argc, char*** argv);

int main(int argc, char** argv) {
  test::TempDir home("quenlo-home");
  for (const char* sub : {".config", ".local/share", ".cache", ".local/state", "runtime"}) {
    std::filesystem::create_directories(home.path() / sub);
  }
  std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  const std::string h = home.path().string();
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (h + "/.local/state").c_str(), 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", (h + "/runtime").c_str(), 1);
  // Nothing a test starts reaches the real service: unless a test points the
  // client at a stand-in server, calls go to a local port nobody serves.
  setenv("QUENLO_API_ENDPOINT", "127.0.0.1:9", 0);

  app::UiThread::adopt_current();
  testing::InitGoogleMock(&argc, argv);
  if (quenlo_test_display_init) quenlo_test_display_init(&argc, &argv);
  return RUN_ALL_TESTS();
}
