// Desktop entry and icon installation in a temporary home, with stand-in
// database tools on PATH that record how they were started.
#include "runner/desktop_integration.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limits.h"

namespace {

namespace fs = std::filesystem;
using quenlo::runner::DesktopIntegrationReport;
using quenlo::runner::DesktopPaths;
using quenlo::runner::install_desktop_integration;

// Names the entry file and the icon files, and is expected again as the entry's Icon and
// StartupWMClass and as the default window icon name.
constexpr const char* kId = "app.quenlo.Quenlo";

// A file that cannot be opened reads as an empty string, so a caller that must tell a missing file
// from an empty one checks for existence first.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the missing parent directories and replaces existing content. The temporary stream
// closes at the end of its statement, so the text is in the file before the function returns.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Sets access and modification time alike, in whole seconds. The tests use this to make a file
// older or newer without waiting.
void set_mtime(const fs::path& p, time_t when) {
  struct utimbuf times {
    when, when
  };
  utime(p.c_str(), &times);
}

// The zeroed struct makes a file that cannot be examined report time 0.
time_t mtime(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mtime;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps only the pointer to the name, which must outlive the object; the callers pass string
  // literals. The old value is copied before the variable is overwritten.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = g_getenv(name)) old_ = old;
    g_setenv(name, value.c_str(), TRUE);
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again rather than left empty; the optional keeps
    // those two states apart.
    if (old_) {
      g_setenv(name_, old_->c_str(), TRUE);
    } else {
      g_unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Builds a complete little world under one temporary directory: a bundle with its icon, a home, an
// empty directory for system entries and recording tools placed first on PATH. The member order
// matters: `root` must exist before `path_` is built from it, and PATH is restored before `root`
// is destroyed.
class DesktopIntegrationTest : public testing::Test {
 protected:
  DesktopIntegrationTest() : path_("PATH", (root / "bin").string() + ":" + g_getenv("PATH")) {
    for (const char* tool : {"update-desktop-database", "kbuildsycoca6"}) {
      const fs::path script = root / "bin" / tool;
      write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                             (root / (std::string(tool) + ".args")).string() + ".tmp\"\nmv \"" +
                             (root / (std::string(tool) + ".args")).string() + ".tmp\" \"" +
                             (root / (std::string(tool) + ".args")).string() + "\"\n");
      fs::permissions(script, fs::perms::owner_all);
    }
    write_file(bundle() / "quenlo", "#!/bin/sh\n");
    fs::create_directories(root / "system-applications");
    fs::create_directories(home());
    install_icon(test::source_dir() / "assets" / "images" / "logo" / "app_icon_source.png");
  }

  // The blank in the name makes the program's path one that the Exec line has to quote.
  fs::path bundle() const { return root / "bundle dir"; }
  // Quotes and blanks: the refresh tool must still get the directory as one argument.
  fs::path home() const { return root / "my \"home\" dir"; }
  fs::path source_icon() const { return bundle() / "data" / "icons" / "app_icon.png"; }
  // Size 48, for example, gives .local/share/icons/hicolor/48x48/apps/app.quenlo.Quenlo.png under
  // the home.
  fs::path icon(int size) const {
    return home() / ".local/share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
           "apps" / (std::string(kId) + ".png");
  }
  fs::path entry() const { return home() / ".local/share/applications" / (std::string(kId) + ".desktop"); }
  fs::path tool_args(const char* tool) const { return root / (std::string(tool) + ".args"); }

  // Backdates the copied icon by 100 s, so icons saved during the test are newer than their source
  // and a second run finds them up to date.
  void install_icon(const fs::path& from) {
    fs::create_directories(source_icon().parent_path());
    fs::copy_file(from, source_icon(), fs::copy_options::overwrite_existing);
    set_mtime(source_icon(), time(nullptr) - 100);
  }

  // The program lies inside the temporary bundle, so by default it counts as a private copy and
  // gets a user entry. Tests change single fields of the returned copy to reach the other cases.
  DesktopPaths paths() const {
    DesktopPaths p;
    p.exe = bundle() / "quenlo";
    p.icon_base_dir = bundle();
    p.home = home().string();
    p.system_applications_dir = root / "system-applications";
    return p;
  }

  // Waits for both tools' records and takes them away.
  std::pair<std::string, std::string> take_tool_runs() {
    // The wait's result is not returned: if a record does not come, its text is empty and the
    // caller's comparison fails. Removing both records afterwards lets the next run be told from
    // this one.
    test::run_until([&] {
      return fs::exists(tool_args("update-desktop-database")) && fs::exists(tool_args("kbuildsycoca6"));
    });
    std::pair<std::string, std::string> runs{read_file(tool_args("update-desktop-database")),
                                             read_file(tool_args("kbuildsycoca6"))};
    fs::remove(tool_args("update-desktop-database"));
    fs::remove(tool_args("kbuildsycoca6"));
    return runs;
  }

  test::TempDir root;
  ScopedEnv path_;
};

TEST_F(DesktopIntegrationTest, FirstStartInstallsIconsAndEntryAndRefreshesTheDatabases) {
  const DesktopIntegrationReport report = install_desktop_integration(paths());
  // The tools have run, synchronously, by the time the integration returns.
  EXPECT_TRUE(fs::exists(tool_args("update-desktop-database")));
  EXPECT_TRUE(fs::exists(tool_args("kbuildsycoca6")));
  // One icon for each of the five sizes, since the home starts without any.
  EXPECT_EQ(report.icons_saved, 5);
  EXPECT_TRUE(report.entry_written);
  EXPECT_FALSE(report.entry_removed);
  const std::string apps = (home() / ".local/share/applications").string();
  // Only the first tool takes the applications directory; the second is started with its bare
  // name. The order of the two is part of what is checked.
  EXPECT_EQ(report.tools_started,
            (std::vector<std::vector<std::string>>{{"update-desktop-database", apps}, {"kbuildsycoca6"}}));
  // Started with an argument vector: the directory arrives as one argument, whatever it holds.
  EXPECT_EQ(take_tool_runs(), std::make_pair(apps + "\n", std::string("\n")));

  // Loads each saved file back, so it must be a picture that decodes at the right size and not
  // merely a file at the right path.
  for (int size : quenlo::runner::kIconSizes) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(icon(size).c_str(), nullptr);
    ASSERT_NE(pixbuf, nullptr) << size;
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), size);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), size);
    g_object_unref(pixbuf);
  }
  // The entry is compared as a whole, so an added, lost or reordered line fails. The Exec value is
  // built here with the same quoting function the entry uses; whether that quoting is correct is
  // tested separately by DesktopExec.
  EXPECT_EQ(read_file(entry()),
            "[Desktop Entry]\n"
            "Version=1.0\n"
            "Type=Application\n"
            "Name=Квенло\n"
            "Comment=Квенло\n"
            "Exec=" +
                quenlo::runner::desktop_exec_quote((bundle() / "quenlo").string()) +
                "\n"
                "Icon=app.quenlo.Quenlo\n"
                "Terminal=false\n"
                "Categories=Office;\n"
                "StartupWMClass=app.quenlo.Quenlo\n"
                "StartupNotify=true\n"
                "X-GNOME-UsesNotifications=true\n");

  // The icon theme searches the user's icons first, then the bundle's.
  gchar** search = nullptr;
  // The call hands over a newly allocated, null-terminated array, which is why it is released with
  // g_strfreev.
  gint count = 0;
  gtk_icon_theme_get_search_path(gtk_icon_theme_get_default(), &search, &count);
  ASSERT_GE(count, 2);
  EXPECT_EQ(fs::path(search[0]), home() / ".local/share/icons");
  EXPECT_EQ(fs::path(search[1]), bundle() / "share/icons");
  g_strfreev(search);
  EXPECT_STREQ(gtk_window_get_default_icon_name(), kId);
}

// The second run must leave the files alone, not just write the same content again, so both the
// report and the entry's time are examined.
TEST_F(DesktopIntegrationTest, SecondStartWritesNothingAndRunsNothing) {
  install_desktop_integration(paths());
  take_tool_runs();
  const time_t entry_time = mtime(entry());
  // Moves the entry's time back by 50 s. Times are compared in whole seconds, so without this a
  // rewrite within the same second as the first one would go unnoticed.
  set_mtime(entry(), entry_time - 50);
  const DesktopIntegrationReport second = install_desktop_integration(paths());
  EXPECT_FALSE(second.changed());
  EXPECT_TRUE(second.tools_started.empty());
  EXPECT_EQ(mtime(entry()), entry_time - 50);
  // Leaves time for a tool started in the background to write its record, so that the absence
  // checked next means something.
  test::pump_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(tool_args("update-desktop-database")));
  EXPECT_FALSE(fs::exists(tool_args("kbuildsycoca6")));
}

TEST_F(DesktopIntegrationTest, ANewerIconRewritesAllSizesAndAnEmptyTargetIsAlwaysRewritten) {
  install_desktop_integration(paths());
  take_tool_runs();
  // A source dated one minute ahead is newer than every icon the first run saved, so all five are
  // due again.
  set_mtime(source_icon(), time(nullptr) + 60);
  DesktopIntegrationReport newer = install_desktop_integration(paths());
  EXPECT_EQ(newer.icons_saved, 5);
  EXPECT_FALSE(newer.entry_written);
  // Changed icons alone are enough to run both tools, even though the entry stays as it was.
  EXPECT_EQ(newer.tools_started.size(), 2u);
  take_tool_runs();

  // Now every target is at least as new as the source, except one emptied file.
  set_mtime(source_icon(), time(nullptr) - 100);
  // Empties the 64-pixel icon and dates it one minute ahead, 160 s newer than the source. By time
  // it would be skipped, so the single save expected below can only come from its zero length.
  std::ofstream(icon(64), std::ios::trunc).close();
  set_mtime(icon(64), time(nullptr) + 60);
  DesktopIntegrationReport empty = install_desktop_integration(paths());
  EXPECT_EQ(empty.icons_saved, 1);
  EXPECT_GT(fs::file_size(icon(64)), 0u);
}

// Guards the 256-pixel case against a needless trip through the scaler by comparing the saved
// pixels byte by byte with the source.
TEST_F(DesktopIntegrationTest, AnIconOfExactlyOneSizeIsSavedUnscaledForThatSize) {
  GdkPixbuf* source = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 256, 256);
  // A fine checkerboard: any scaling would blend it.
  guchar* pixels = gdk_pixbuf_get_pixels(source);
  const int stride = gdk_pixbuf_get_rowstride(source);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      guchar* p = pixels + y * stride + x * 4;
      // Red alternates between neighbours while green and blue carry the column and row, so a
      // shifted pixel shows as well as a blended one. The pixel at x=3, y=2 is (255, 3, 2, 255).
      const guchar v = ((x + y) % 2) ? 255 : 0;
      p[0] = v;
      p[1] = static_cast<guchar>(x);
      p[2] = static_cast<guchar>(y);
      p[3] = 255;
    }
  }
  ASSERT_TRUE(gdk_pixbuf_save(source, source_icon().c_str(), "png", nullptr, nullptr));
  // Saving gave the source the present time, so it is dated back again, as the fixture does.
  set_mtime(source_icon(), time(nullptr) - 100);
  EXPECT_EQ(install_desktop_integration(paths()).icons_saved, 5);

  GdkPixbuf* saved = gdk_pixbuf_new_from_file(icon(256).c_str(), nullptr);
  ASSERT_NE(saved, nullptr);
  // Equal row strides come first because the source's stride is used to step through both images.
  // A saved picture without alpha would have shorter rows and fail here before any row is read.
  bool identical = gdk_pixbuf_get_rowstride(saved) == stride;
  for (int y = 0; identical && y < 256; ++y) {
    // Compares 256 * 4 = 1024 bytes a row, leaving out any padding at the row's end.
    identical = std::equal(pixels + y * stride, pixels + y * stride + 256 * 4,
                           gdk_pixbuf_get_pixels(saved) + y * stride);
  }
  EXPECT_TRUE(identical);
  g_object_unref(saved);
  g_object_unref(source);
}

// An entry of the same file name in the system directory takes the place of the user's, so the one
// written by the first run has to go.
TEST_F(DesktopIntegrationTest, ASystemEntryRemovesTheUserEntry) {
  install_desktop_integration(paths());
  take_tool_runs();
  write_file(root / "system-applications" / (std::string(kId) + ".desktop"), "[Desktop Entry]\n");
  const DesktopIntegrationReport removed = install_desktop_integration(paths());
  EXPECT_TRUE(removed.entry_removed);
  EXPECT_FALSE(fs::exists(entry()));
  // Removing the entry refreshes the databases just as writing it does.
  EXPECT_EQ(removed.tools_started.size(), 2u);
  take_tool_runs();
  // No user entry any more: nothing to do.
  const DesktopIntegrationReport again = install_desktop_integration(paths());
  EXPECT_FALSE(again.changed());
  EXPECT_TRUE(again.tools_started.empty());
}

// The system directory stays empty here; the program's path alone must lead to the removal. The
// stale entry's text does not matter for that.
TEST_F(DesktopIntegrationTest, RunningFromTheSystemInstallationBehavesAsIfTheSystemEntryExisted) {
  write_file(entry(), "stale");
  DesktopPaths p = paths();
  p.exe = "/opt/quenlo/quenlo";
  const DesktopIntegrationReport report = install_desktop_integration(p);
  EXPECT_TRUE(report.entry_removed);
  EXPECT_FALSE(report.entry_written);
  EXPECT_FALSE(fs::exists(entry()));
}

// A failure to decode the icon must not stop the rest of the integration: no size is saved, but
// the entry is still written.
TEST_F(DesktopIntegrationTest, AnUnreadableIconWritesNoIconsButTheEntry) {
  write_file(source_icon(), "not a picture");
  const DesktopIntegrationReport report = install_desktop_integration(paths());
  EXPECT_EQ(report.icons_saved, 0);
  EXPECT_TRUE(report.entry_written);
  EXPECT_FALSE(fs::exists(icon(48)));
}

// An empty home must end the work early, instead of producing paths relative to the current
// directory.
TEST_F(DesktopIntegrationTest, WithoutHomeNothingIsWrittenOrRun) {
  DesktopPaths p = paths();
  p.home.clear();
  const DesktopIntegrationReport report = install_desktop_integration(p);
  EXPECT_FALSE(report.changed());
  EXPECT_TRUE(report.tools_started.empty());
}

TEST(DesktopIcon, CandidatesInOrder) {
  test::TempDir root;
  const fs::path exe_dir = root / "build" / "tests";
  const fs::path sibling = root / "build" / "bundle";
  fs::create_directories(exe_dir);
  // Neither an empty tree nor an empty program directory may yield a result; both give no value.
  EXPECT_EQ(quenlo::runner::find_app_icon_file(exe_dir), std::nullopt);
  EXPECT_EQ(quenlo::runner::find_app_icon_file(fs::path()), std::nullopt);

  // Candidates are tried in this order; each one added later loses to the earlier ones.
  const std::vector<fs::path> ordered = {
      exe_dir / "data/icons/app_icon.png",
      exe_dir / "share/icons/hicolor/256x256/apps" / (std::string(kId) + ".png"),
      exe_dir / "data/assets/images/logo/app_icon_source.png",
      sibling / "data/icons/app_icon.png",
      sibling / "share/icons/hicolor/256x256/apps" / (std::string(kId) + ".png"),
      sibling / "data/assets/images/logo/app_icon_source.png",
  };
  // A directory in the first place is not an icon.
  fs::create_directories(ordered[0]);
  // Walks from the last candidate to the first and leaves each written file in place, so every new
  // file has to win over all the later-ranked ones already there.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    // The first place is held by the directory made above, so the loop ends there after five of
    // the six candidates have been tried.
    if (*it == ordered[0]) break;
    write_file(*it, "png");
    auto found = quenlo::runner::find_app_icon_file(exe_dir);
    ASSERT_TRUE(found);
    // Resolved paths are compared, so a result spelled another way, for instance through "..",
    // still counts as the same file.
    EXPECT_EQ(fs::weakly_canonical(*found), fs::weakly_canonical(*it));
  }
}

// The "Exec" value of a desktop entry read by the format's rules: first the
// key file string's escapes, then the arguments, each plain (no reserved
// character) or in double quotes (a backslash before '"', '`', '$' or '\'
// only), then "%%" for a literal '%'. Nothing when the value breaks a rule.
std::optional<std::vector<std::string>> exec_arguments(const std::string& value) {
  // First pass, undoing the key file's escapes. Backslashes are halved here and again inside
  // quotes: four in the file become two after this pass and one in the argument.
  std::string exec;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      exec += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's':
        exec += ' ';
        break;
      case 'n':
        exec += '\n';
        break;
      case 't':
        exec += '\t';
        break;
      case 'r':
        exec += '\r';
        break;
      case '\\':
        exec += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  // Characters an unquoted argument may not hold. The blank never reaches this check, as it ends
  // the argument first.
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (exec[i] == '"') {
      // Starts on the opening quote and steps past it. Running out of text before the closing
      // quote, or meeting a bare backquote or dollar sign, refuses the value.
      for (++i;; ++i) {
        if (i == exec.size() || exec[i] == '`' || exec[i] == '$') return std::nullopt;
        if (exec[i] == '"') break;
        if (exec[i] == '\\') {
          if (++i == exec.size() || std::string_view("\"`$\\").find(exec[i]) == std::string_view::npos)
            return std::nullopt;
        }
        argument += exec[i];
      }
      // Steps over the closing quote, after which only a blank or the end may follow: "a"b is
      // refused instead of being joined into one argument.
      if (++i < exec.size() && exec[i] != ' ') return std::nullopt;
    } else {
      for (; i < exec.size() && exec[i] != ' '; ++i) {
        if (kReserved.find(exec[i]) != std::string_view::npos) return std::nullopt;
        argument += exec[i];
      }
    }
    // Last pass, after the quotes are gone: "100%% ready" becomes "100% ready", while "%f" gives
    // nothing. The check moves on to the second '%', which is the one appended.
    std::string literal;
    for (std::size_t j = 0; j < argument.size(); ++j) {
      // A '%' not doubled is a field code, none of which the entry gives.
      if (argument[j] == '%' && (++j == argument.size() || argument[j] != '%')) return std::nullopt;
      literal += argument[j];
    }
    arguments.push_back(literal);
  }
  return arguments;
}

// Each bundle path comes back from the entry's "Exec" line: by the format's
// rules, and as the program GIO's reader of the entry starts.
TEST(DesktopExec, TheEntryStartsTheBundleWhateverItsPathHolds) {
  test::TempDir dir("quenlo-exec");
  const fs::path record = dir / "started";
  // Set in this process so that the started program inherits it and its script knows where to
  // write.
  ScopedEnv recorded("QUENLO_EXEC_RECORD", record.string());
  // Each folder name brings in characters that one of the reading steps treats specially; the last
  // one combines most of them.
  for (const std::string folder :
       {"plain", "Мои программы", "100% ready", "%f and %%", "it's", "\"quoted\"", "`cmd`",
        "$HOME and ${PATH}", "back\\slash\\", "tab\there", "all: ' \" ` $ \\ % é"}) {
    const fs::path exe = dir / folder / "quenlo";
    SCOPED_TRACE(exe.string());
    const std::string text = quenlo::runner::desktop_entry_text(exe);
    // The leading newline ties the match to the start of a line. The searched text is six
    // characters long, so the value begins at `at + 6` and runs to the next newline.
    const std::size_t at = text.find("\nExec=");
    ASSERT_NE(at, std::string::npos);
    const std::string exec = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
    EXPECT_EQ(exec_arguments(exec), std::vector<std::string>{exe.string()}) << "Exec=" << exec;
    // GIO looks for the program before it undoes "%%", so it starts no path
    // holding a '%', however quoted: such a path is read by the rules alone.
    if (exe.string().find('%') != std::string::npos) continue;

    // The bundle's program records how it was named when started.
    write_file(exe, "#!/bin/sh\nprintf '%s' \"$0\" > \"$QUENLO_EXEC_RECORD\"\n");
    // The program must exist and be executable before the entry is loaded, because GIO refuses an
    // entry whose program it cannot find.
    fs::permissions(exe, fs::perms::owner_all);
    const fs::path entry = dir / "quenlo.desktop";
    write_file(entry, text);
    // A record left from the previous folder would end the wait below at once and be compared with
    // the wrong path.
    fs::remove(record);
    std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> info(
        g_desktop_app_info_new_from_filename(entry.c_str()), &g_object_unref);
    ASSERT_TRUE(info) << "GIO refuses the entry: Exec=" << exec;
    GError* error = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error))
        << (error ? error->message : "") << "; Exec=" << exec;
    g_clear_error(&error);
    // The shell creates the record before printf fills it, so existence alone could let the
    // comparison read an empty file.
    EXPECT_TRUE(
        test::run_until([&] { return fs::exists(record) && !read_file(record).empty(); }, test::kComesWithin))
        << "nothing started; Exec=" << exec;
    EXPECT_EQ(read_file(record), exe.string()) << "Exec=" << exec;
  }
}

// The program itself installs all of this when it starts.
TEST_F(DesktopIntegrationTest, TheProgramInstallsAtStartUp) {
  const fs::path program = test::bundle_dir() / "quenlo";
  ASSERT_TRUE(fs::exists(program));
  // The child inherits the fixture's PATH, so the real program finds the recording tools instead
  // of the desktop's own.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("HOME", home().c_str(), 1);
    // Set along with HOME because an inherited value could send the files somewhere other than
    // where `entry()` and `icon()` look.
    setenv("XDG_DATA_HOME", (home() / ".local/share").c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when the program could not be started. Leaving by _exit keeps the child from
    // returning into the test run and from destroying the parent's temporary directory.
    _exit(127);
  }
  const bool installed = test::run_until(
      [&] {
        return fs::exists(tool_args("update-desktop-database")) && fs::exists(tool_args("kbuildsycoca6"));
      },
      std::chrono::seconds(20));
  // The program is stopped and reaped before the result is asserted, since a failed assertion
  // returns at once and would leave it running in a directory about to go away.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(installed);
  for (int size : quenlo::runner::kIconSizes) EXPECT_TRUE(fs::exists(icon(size))) << size;
  const std::string text = read_file(entry());
  // The program is expected to name itself by its resolved path, so the test's path is made
  // canonical before quoting.
  EXPECT_NE(text.find("Exec=" + quenlo::runner::desktop_exec_quote(fs::canonical(program).string()) + "\n"),
            std::string::npos)
      << text;
}

}  // namespace
