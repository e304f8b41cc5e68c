/*
 * Installs the program's icons and desktop entry under the user's home, tells GTK where the icons
 * are, and refreshes the menu databases. The DesktopIntegration constructor drives the steps; each
 * takes its locations from DesktopPaths and notes its changes in one shared report, which decides
 * at the end whether any tool runs. The icon is decoded once and lent to the saving and theme
 * steps before the object takes ownership. A step that fails returns or skips its item, so the
 * later steps still run.
 */
#include "runner/desktop_integration.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <system_error>

#include "embedding/project.h"
#include "quenlo/config.h"

namespace quenlo::runner {
namespace {

namespace fs = std::filesystem;

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

bool is_regular(const fs::path& p) {
  return g_file_test(p.c_str(), G_FILE_TEST_IS_REGULAR);
}

PixbufPtr load_pixbuf(const fs::path& file) {
  return PixbufPtr(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
}

std::string app_file(const char* suffix) {
  return std::string(config::kApplicationId) + suffix;
}

fs::path user_applications_dir(const std::string& home) {
  return fs::path(home) / ".local" / "share" / "applications";
}

fs::path user_icons_dir(const std::string& home) {
  return fs::path(home) / ".local" / "share" / "icons";
}

// A target that exists with content is left alone unless the source is
// newer, in whole seconds; a source that cannot be examined changes nothing.
bool icon_is_current(const fs::path& target, const fs::path& source) {
  GStatBuf target_stat;
  if (g_stat(target.c_str(), &target_stat) != 0 || target_stat.st_size <= 0) return false;
  GStatBuf source_stat;
  if (g_stat(source.c_str(), &source_stat) != 0) return true;
  return target_stat.st_mtime >= source_stat.st_mtime;
}

// The pixels come from `source`, the decoded form of the file `icon`; the file itself is used only
// to compare modification times.
void install_icons(const std::string& home, const std::optional<fs::path>& icon, GdkPixbuf* source,
                   DesktopIntegrationReport& report) {
  if (!icon || !source || home.empty()) return;
  const int width = gdk_pixbuf_get_width(source);
  const int height = gdk_pixbuf_get_height(source);
  for (int size : kIconSizes) {
    // Size 48 gives ".local/share/icons/hicolor/48x48/apps/" under the home directory, with the
    // application id as the file name.
    const fs::path dir =
        user_icons_dir(home) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    const fs::path target = dir / app_file(".png");
    if (icon_is_current(target, *icon)) continue;
    if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) continue;
    PixbufPtr scaled;
    GdkPixbuf* image = source;
    // A 256x256 source is saved unscaled for size 256. Other sizes are scaled to a square, so a
    // source that is not square is stretched.
    if (width != size || height != size) {
      scaled.reset(gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR));
      if (!scaled) continue;
      image = scaled.get();
    }
    if (gdk_pixbuf_save(image, target.c_str(), "png", nullptr, nullptr)) ++report.icons_saved;
  }
}

void install_desktop_entry(const DesktopPaths& paths, DesktopIntegrationReport& report) {
  if (paths.exe.empty() || paths.home.empty()) return;
  const fs::path dir = user_applications_dir(paths.home);
  const fs::path entry = dir / app_file(".desktop");
  const fs::path system_entry = paths.system_applications_dir / app_file(".desktop");
  const std::string exe = paths.exe.string();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "/opt/quenlo/app" matches, "/home/a/opt/quenlo/app" does not.
  if (g_file_test(system_entry.c_str(), G_FILE_TEST_EXISTS) ||
      exe.rfind(paths.system_install_prefix, 0) == 0) {
    // The system's own entry serves; a user entry would shadow it.
    if (g_file_test(entry.c_str(), G_FILE_TEST_EXISTS) && g_remove(entry.c_str()) == 0)
      report.entry_removed = true;
    return;
  }
  const std::string text = desktop_entry_text(paths.exe);
  char* raw = nullptr;
  gsize length = 0;
  // An identical entry is left untouched, so `entry_written` stays false and an ordinary start
  // does not cause a database refresh.
  if (g_file_get_contents(entry.c_str(), &raw, &length, nullptr)) {
    GCharPtr existing(raw);
    if (std::string_view(existing.get(), length) == text) return;
  }
  if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) return;
  if (g_file_set_contents(entry.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr))
    report.entry_written = true;
}

// Puts `dir` first in the theme's search path (once, however often this runs).
void prepend_search_path(GtkIconTheme* theme, const std::string& dir) {
  gchar** path = nullptr;
  gint count = 0;
  gtk_icon_theme_get_search_path(theme, &path, &count);
  // `reordered` only borrows its strings, from `dir` and from `path`, so `path` may be freed only
  // after GTK has copied the new list.
  std::vector<const gchar*> reordered{dir.c_str()};
  for (gint i = 0; i < count; ++i) {
    // Dropping the old position keeps the entry unique: with dir B, the path A, B, C becomes B, A,
    // C.
    if (dir != path[i]) reordered.push_back(path[i]);
  }
  gtk_icon_theme_set_search_path(theme, reordered.data(), static_cast<gint>(reordered.size()));
  g_strfreev(path);
}

// Each call puts its directory in front, so the user's icons, added last, are searched before the
// bundle's and the system's.
void extend_icon_theme(const DesktopPaths& paths, GdkPixbuf* icon) {
  if (GtkIconTheme* theme = gtk_icon_theme_get_default()) {
    if (!paths.icon_base_dir.empty())
      prepend_search_path(theme, (paths.icon_base_dir / "share" / "icons").string());
    if (!paths.home.empty()) prepend_search_path(theme, user_icons_dir(paths.home).string());
    gtk_icon_theme_rescan_if_needed(theme);
  }
  // The name has to be set before the image, because setting the default name drops the default
  // images.
  gtk_window_set_default_icon_name(config::kApplicationId);
  if (icon) gtk_window_set_default_icon(icon);
}

// Runs a tool synchronously; its output and exit status do not matter. The
// arguments go as a vector, so a directory holding quotes arrives whole.
void run_tool(const char* name, std::vector<std::string> arguments, DesktopIntegrationReport& report) {
  GCharPtr program(g_find_program_in_path(name));
  if (!program) return;
  // `argv` points into `program` and `arguments`, so neither may change before the spawn returns;
  // the tool's name is inserted for the report only afterwards.
  std::vector<gchar*> argv{program.get()};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  g_spawn_sync(nullptr, argv.data(), nullptr,
               static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr);
  arguments.insert(arguments.begin(), name);
  report.tools_started.push_back(std::move(arguments));
}

void refresh_databases(const DesktopPaths& paths, DesktopIntegrationReport& report) {
  if (!report.changed()) return;
  if (!paths.home.empty())
    run_tool("update-desktop-database", {user_applications_dir(paths.home).string()}, report);
  // KDE keeps a menu cache of its own, so its tool runs as well; run_tool skips whichever tool is
  // not installed.
  run_tool("kbuildsycoca6", {}, report);
}

}  // namespace

// If the link cannot be read, both `exe` and `icon_base_dir` end up empty, which turns off the
// desktop entry and the icon lookup.
DesktopPaths DesktopPaths::for_process() {
  DesktopPaths paths;
  std::error_code ec;
  paths.exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) paths.exe.clear();
  paths.icon_base_dir = paths.exe.parent_path();
  const char* home = g_get_home_dir();
  paths.home = home ? home : "";
  return paths;
}

std::optional<fs::path> find_app_icon_file(const fs::path& exe_dir) {
  // With an empty directory the candidates would be looked up relative to the working directory.
  if (exe_dir.empty()) return std::nullopt;
  const std::array<fs::path, 3> candidates = {
      fs::path("data") / "icons" / "app_icon.png",
      fs::path("share") / "icons" / "hicolor" / "256x256" / "apps" / app_file(".png"),
      fs::path(embedding::kBundleAssetsDir) / "images" / "logo" / "app_icon_source.png",
  };
  // The prefix is the outer loop, so every candidate beside the executable is tried before the
  // first one under "../bundle".
  for (const fs::path& prefix : {fs::path(), fs::path("..") / "bundle"}) {
    for (const fs::path& candidate : candidates) {
      fs::path file = exe_dir / prefix / candidate;
      if (is_regular(file)) return file;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> find_app_icon_file() {
  return find_app_icon_file(embedding::executable_dir());
}

// Escapes in two passes, because a reader undoes the key file escapes first and the "Exec" quoting
// second. For the path /a$b the first pass gives "/a\$b" and the second "/a\\$b", double quotes
// included; one backslash in the argument ends up as four.
std::string desktop_exec_quote(const std::string& argument) {
  // The characters that oblige an argument of "Exec" to be quoted.
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is quoted too, as it would otherwise vanish from the command line.
  const bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  // The argument as "Exec" reads it: inside double quotes a backslash keeps
  // '"', '`', '$' and itself literal; a literal '%' is doubled.
  std::string exec;
  if (quoted) exec += '"';
  for (const char c : argument) {
    // A single '%' starts a field code in "Exec", quoted or not, so "50%" becomes "50%%".
    if (c == '%') {
      exec += "%%";
      continue;
    }
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) exec += '\\';
    exec += c;
  }
  if (quoted) exec += '"';
  // The value as a key file string holds it: its own escapes come first.
  std::string value;
  for (const char c : exec) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

// The text depends only on the path and the configuration, which lets install_desktop_entry
// compare it with the file on disk. "StartupWMClass" carries the id that MyApplication::create
// sets as the program name, so the desktop can match the window to this entry.
std::string desktop_entry_text(const fs::path& exe) {
  const std::string id = config::kApplicationId;
  const std::string name = config::kDisplayName;
  return "[Desktop Entry]\n"
         "Version=1.0\n"
         "Type=Application\n"
         "Name=" +
         name + "\n" + "Comment=" + name + "\n" + "Exec=" + desktop_exec_quote(exe.string()) + "\n" +
         "Icon=" + id + "\n" +
         "Terminal=false\n"
         "Categories=Office;\n"
         "StartupWMClass=" +
         id + "\n" +
         "StartupNotify=true\n"
         "X-GNOME-UsesNotifications=true\n";
}

// Without a readable icon `image` is null: no icons are saved and only the themed name is set, but
// the desktop entry is still handled. Icons are saved before the theme is rescanned, and the
// refresh comes last because it reads what the other steps reported.
DesktopIntegration::DesktopIntegration(const DesktopPaths& paths) {
  const std::optional<fs::path> icon = find_app_icon_file(paths.icon_base_dir);
  PixbufPtr image = icon ? load_pixbuf(*icon) : nullptr;
  install_icons(paths.home, icon, image.get(), report_);
  install_desktop_entry(paths, report_);
  extend_icon_theme(paths, image.get());
  // The two smart pointers have different deleter types, so ownership passes through release().
  icon_.reset(image.release());
  refresh_databases(paths, report_);
}

DesktopIntegrationReport install_desktop_integration(const DesktopPaths& paths) {
  // The report is copied out before the local object goes and drops its image; GTK holds its own
  // reference to the default icon.
  DesktopIntegration integration(paths);
  return integration.report();
}

}  // namespace quenlo::runner
