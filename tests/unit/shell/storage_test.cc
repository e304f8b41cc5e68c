/*
 * Checks that settings written through LocalStorage reach the preferences file and come back from
 * it, also after a killed writer, a corrupt file or values of the wrong kind. The Storage fixture
 * gives a test its own directory and secret store. Its open() builds a fresh LocalStorage on the
 * same file, so a second open() plays the part of a restart and shows what was really saved. Tests
 * often leave several writes unawaited and await the last one before they reopen. The theme text
 * parser is tested apart, without a file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/services/storage/theme_settings.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app::LocalStorage;
using app::ThemeMode;

// Reads the bytes unchanged, for exact comparison. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Finds leftovers of atomic writes by the ".tmp-" in their names. It looks in this one directory,
// not below it, and directory_iterator throws if the directory does not exist, so something must
// have been saved there first.
std::vector<fs::path> temporaries(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(entry.path());
  }
  return out;
}

// GoogleTest builds a new fixture object for each test, so no file or secret carries over from one
// test to the next.
class Storage : public ::testing::Test {
 protected:
  // The fixture does not create the prefs directory. Tests that write the file by hand call
  // create_directories first; the others leave that to LocalStorage.
  fs::path file() const { return dir.path() / "prefs" / "preferences.json"; }
  // What init returns is dropped, so a test can open a damaged file and then look at the values it
  // gets.
  std::unique_ptr<LocalStorage> open() {
    auto storage = std::make_unique<LocalStorage>(secrets, file());
    test::run_task(storage->init());
    return storage;
  }

  test::TempDir dir;
  app::InMemorySecretStore secrets;
};

TEST_F(Storage, SettingsSurviveARestart) {
  {
    auto storage = open();
    EXPECT_FALSE(storage->init_data().logged_in);
    // Not awaited, as many callers do: the writes start anyway.
    static_cast<void>(storage->set_logged_in_user(true));
    static_cast<void>(storage->set_customizer(ThemeMode::dark));
    static_cast<void>(storage->set_language("ru"));
    static_cast<void>(storage->set_remember_me(true));
    static_cast<void>(storage->set_last_auth_email("user@example.org"));
    static_cast<void>(storage->set_column_widths("tariff_list_table_v3", {{"name", 120.5}, {"price", 80}}));
    static_cast<void>(storage->set_list_filter_set("states", {"b", "a", "C"}));
    static_cast<void>(storage->set_list_filter_bool("archived", true));
    // The one awaited write of the block. The storage is destroyed right after it, and the checks
    // below expect the unawaited changes made before it to be in the file too.
    ASSERT_TRUE(test::run_task(storage->set_last_app_route("/app/ws/journal", "42")));
  }
  auto storage = open();
  EXPECT_TRUE(storage->init_data().logged_in);
  EXPECT_EQ(storage->init_data().theme, ThemeMode::dark);
  EXPECT_EQ(storage->get_language(), "ru");
  EXPECT_TRUE(storage->get_remember_me());
  EXPECT_EQ(storage->get_last_auth_email(), "user@example.org");
  EXPECT_EQ(storage->get_column_widths("tariff_list_table_v3"),
            (std::map<std::string, double>{{"name", 120.5}, {"price", 80.0}}));
  // The set comes back sorted by byte value, not in the order given: "C" (67) stands before "a"
  // (97) and "b" (98).
  EXPECT_EQ(storage->preferences().get_string_list("list_filter_states"),
            (std::vector<std::string>{"C", "a", "b"}));
  EXPECT_TRUE(storage->get_list_filter_bool("archived"));
  EXPECT_EQ(storage->get_last_app_route("42"), "/app/ws/journal");

  // The result is checked through a newly opened storage, so the removal has to be in the file and
  // not just in this object's memory.
  ASSERT_TRUE(test::run_task(storage->remove_logged_in_user()));
  EXPECT_FALSE(open()->init_data().logged_in);
}

TEST_F(Storage, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
  {
    auto storage = open();
    ASSERT_TRUE(test::run_task(storage->set_last_auth_email("old@example.org")));
  }
  const std::string before = slurp(file());

  // The child is a copy of the test process. It must end inside the block below; if it left the
  // block, it would run the rest of the tests a second time.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The writer dies after filling and flushing the temporary file, before
    // the rename: what a crash or power cut at the worst moment leaves.
    const std::string replacement =
        R"({"last_auth_email": "new@example.org", "padding": ")" + std::string(1 << 20, 'x') + "\"}";
    // Writes the temporary file but does not put it in place of the target. The text is over a
    // mebibyte (1 << 20 is 1048576 bytes of padding), so any part of it in the target would show
    // in the byte comparison.
    app::stage_file(file(), replacement);
    // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up. _exit is reached
    // only if raise fails, and then the WIFSIGNALED check below reports it.
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  // Waiting ensures the child is dead, with its staging done, before the parent looks at the
  // files.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_EQ(slurp(file()), before);
  ASSERT_EQ(temporaries(file().parent_path()).size(), 1u) << "the dead writer's file is still there";
  auto storage = open();
  EXPECT_EQ(storage->get_last_auth_email(), "old@example.org");

  // Fresh leftovers may belong to a live writer; old ones are removed.
  EXPECT_EQ(temporaries(file().parent_path()).size(), 1u);
  // With an age limit of zero seconds even a leftover made a moment ago counts as old. The open()
  // above kept the same file because it was still fresh.
  app::remove_stale_temporaries(file(), std::chrono::seconds(0));
  EXPECT_TRUE(temporaries(file().parent_path()).empty());
}

TEST_F(Storage, CorruptFileIsKeptAsideAndDefaultsUsed) {
  fs::create_directories(file().parent_path());
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before open() reads it.
  std::ofstream(file()) << "{\"user\": tru";
  auto storage = open();
  EXPECT_FALSE(storage->init_data().logged_in);
  EXPECT_EQ(slurp(fs::path(file().string() + ".corrupt")), "{\"user\": tru");
  // After the bad file is set aside the storage must still be able to write, and the next open()
  // must read the new file normally.
  ASSERT_TRUE(test::run_task(storage->set_logged_in_user(true)));
  EXPECT_TRUE(open()->init_data().logged_in);
}

TEST_F(Storage, ValuesOfTheWrongKindCountAsAbsent) {
  fs::create_directories(file().parent_path());
  std::ofstream(file()) << R"({"user": "yes", "remember_me": 1, "lang_code": ["ru"], "last_auth_email": null,
                              "list_filter_x": ["a", 3]})";
  auto storage = open();
  EXPECT_FALSE(storage->init_data().logged_in);
  EXPECT_FALSE(storage->get_remember_me());
  EXPECT_EQ(storage->get_language(), std::nullopt);
  EXPECT_EQ(storage->get_last_auth_email(), "");
  // One element that is not a string spoils the whole list: the answer is the default, not the "a"
  // that could have been kept. The default "d" is returned although it is not among the allowed
  // values.
  EXPECT_EQ(storage->get_list_filter_set("x", {"a"}, {"d"}), std::vector<std::string>{"d"});
}

TEST(ThemeSettings, StoredTextGivesTheMode) {
  struct Row {
    std::optional<std::string> text;
    ThemeMode mode;
  };
  // Only an exact, lower-case mode name inside a JSON object is taken. Absent, blank, unknown or
  // malformed text falls back to light, so "Dark" gives light.
  const Row rows[] = {
      {std::nullopt, ThemeMode::light},           {"  ", ThemeMode::light},
      {R"({"theme": "dark"})", ThemeMode::dark},  {R"({"theme": "system"})", ThemeMode::system},
      {R"({"theme": "Dark"})", ThemeMode::light}, {R"({"theme": "NULL"})", ThemeMode::light},
      {R"({"theme": null})", ThemeMode::light},   {R"({"theme": "purple"})", ThemeMode::light},
      {R"({"theme": 5})", ThemeMode::light},      {R"(["dark"])", ThemeMode::light},
      {R"({"theme": "dark")", ThemeMode::light},  // not JSON: logged, defaults
  };
  for (const auto& row : rows) {
    EXPECT_EQ(app::theme_mode_from_settings(row.text), row.mode) << row.text.value_or("none");
  }
  EXPECT_EQ(app::theme_settings_text(ThemeMode::dark), R"({"theme":"dark"})");
  EXPECT_EQ(app::theme_mode_from_settings(app::theme_settings_text(ThemeMode::dark)), ThemeMode::dark);
}

TEST_F(Storage, FiltersWidthsIdsAndRoutes) {
  auto storage = open();
  auto& prefs = storage->preferences();
  test::run_task(prefs.set_string_list("list_filter_kinds", {"b", "x"}));
  // The second argument lists the allowed values: of the stored "b" and "x" only "b" is among
  // them, so "x" is dropped.
  EXPECT_EQ(storage->get_list_filter_set("kinds", {"a", "b"}, {"a"}), std::vector<std::string>{"b"});
  test::run_task(prefs.set_string_list("list_filter_kinds", {}));
  // A stored empty list is a choice of nothing and stays empty; the default is for a key that was
  // never stored, as in the next check.
  EXPECT_TRUE(storage->get_list_filter_set("kinds", {"a", "b"}, {"a"}).empty());
  EXPECT_EQ(storage->get_list_filter_set("unset", {"a"}, {"a"}), std::vector<std::string>{"a"});

  struct Widths {
    const char* stored;
    std::map<std::string, double> read;
  };
  // Widths are kept as JSON text inside a string setting. Text that is broken, empty or not an
  // object gives no widths, and so does a width that is not a number.
  const Widths widths[] = {{"[1, 2]", {}},
                           {R"({"name": "wide"})", {}},
                           {R"({"name": 120})", {{"name", 120.0}}},
                           {"{", {}},
                           {"", {}}};
  for (const auto& row : widths) {
    test::run_task(prefs.set_string("table_column_widths_t", row.stored));
    EXPECT_EQ(storage->get_column_widths("t"), row.read) << row.stored;
  }

  EXPECT_TRUE(test::run_task(storage->set_desktop_push_install_id("  abc \n")));
  EXPECT_EQ(prefs.get_string("desktop_push_install_id"), "abc");
  // An id that is blank after trimming is refused, and the one stored before stays.
  EXPECT_FALSE(test::run_task(storage->set_desktop_push_install_id("   ")));
  EXPECT_EQ(storage->get_desktop_push_install_id(), "abc");

  EXPECT_FALSE(test::run_task(storage->set_last_app_route("/app/x", "")));
  EXPECT_FALSE(test::run_task(storage->set_last_app_route("", "7")));
  // The user id is the end of the key, so an empty id would have made this bare prefix a key.
  EXPECT_FALSE(prefs.contains("last_app_route_"));
  // Written past set_last_app_route on purpose, to show that reading trims as well and takes a
  // blank route as none.
  test::run_task(prefs.set_string("last_app_route_7", "  /app/notifications \t"));
  EXPECT_EQ(storage->get_last_app_route("7"), "/app/notifications");
  test::run_task(prefs.set_string("last_app_route_7", "   "));
  EXPECT_EQ(storage->get_last_app_route("7"), std::nullopt);
  EXPECT_EQ(storage->get_last_app_route(""), std::nullopt);
}

TEST_F(Storage, BeforeInitSomeFailAndSomeGiveDefaults) {
  // Built directly, since open() would call init.
  LocalStorage storage(secrets, file());
  try {
    test::run_task(storage.set_logged_in_user(true));
    // Without this line a call that throws nothing would pass unnoticed. The try block is there
    // because the text of the error is checked too.
    ADD_FAILURE() << "no error";
  } catch (const app::NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "Call LocalStorage.init() to initialize local storage");
  }
  EXPECT_THROW(storage.get_language(), app::NotInitializedError);
  EXPECT_THROW(test::run_task(storage.set_desktop_push_install_id("x")), app::NotInitializedError);
  // The getter gives nothing where the setter for the same id throws. Callers may depend on which
  // calls fail and which give defaults, so the split is fixed here call by call.
  EXPECT_EQ(storage.get_desktop_push_install_id(), std::nullopt);
  EXPECT_FALSE(test::run_task(storage.set_list_filter_bool("f", true)));
  EXPECT_FALSE(test::run_task(storage.set_list_filter_set("f", {"a"})));
  EXPECT_FALSE(storage.get_list_filter_bool("f"));
  EXPECT_EQ(storage.get_list_filter_set("f", {"a"}, {"a"}), std::vector<std::string>{"a"});
  EXPECT_FALSE(test::run_task(storage.set_last_app_route("/app/x", "1")));
  EXPECT_EQ(storage.get_last_app_route("1"), std::nullopt);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Storage, TheRememberedPasswordStaysInTheSecretStore) {
  auto storage = open();
  ASSERT_TRUE(test::run_task(storage->set_remember_me(true)));
  ASSERT_TRUE(test::run_task(storage->set_last_auth_password("s3cret-Pa55")));
  EXPECT_EQ(test::run_task(storage->get_last_auth_password()), "s3cret-Pa55");
  // Searches the raw file, so the password would be found under any key. The awaited remember_me
  // change comes first, so that there are saved settings to search.
  EXPECT_EQ(slurp(file()).find("s3cret-Pa55"), std::string::npos);
  ASSERT_TRUE(test::run_task(storage->remove_last_auth_password()));
  EXPECT_EQ(test::run_task(storage->get_last_auth_password()), "");
  EXPECT_EQ(secrets.size(), 0u);
}

TEST_F(Storage, ManyQuickChangesAllArrive) {
  auto storage = open();
  auto& prefs = storage->preferences();
  for (int i = 0; i < 40; ++i)
    static_cast<void>(prefs.set_string("k" + std::to_string(i), std::to_string(i)));
  ASSERT_TRUE(test::run_task(prefs.set_string("last", "yes")));
  // The first storage is still alive here, so the forty unawaited changes must have reached the
  // file without help from its destructor.
  auto reopened = open();
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(reopened->preferences().get_string("k" + std::to_string(i)), std::to_string(i));
  }
  // No temporary may remain once the last write is reported done.
  EXPECT_TRUE(temporaries(file().parent_path()).empty());
}

}  // namespace
