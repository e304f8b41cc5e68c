// Makes the desktop know the program without an installer: the application
// icon in five sizes in the user's "hicolor" theme, a desktop entry in the
// user's applications directory (or none, when the system has one), GTK's icon
// theme paths, and a refresh of the menu databases when anything changed.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlo::runner {

inline constexpr int kIconSizes[] = {48, 64, 128, 256, 512};

// Where the integration looks and writes. `for_process` gives the running
// program's values; tests point them elsewhere.
struct DesktopPaths {
  std::filesystem::path exe;            // the resolved executable; empty when unknown
  std::filesystem::path icon_base_dir;  // where the icon is looked up: the executable's directory
  std::string home;                     // empty when unknown
  std::filesystem::path system_applications_dir = "/usr/share/applications";
  std::string system_install_prefix = "/opt/quenlo/";

  static DesktopPaths for_process();
};

// What one run changed on disk and which tools it started.
struct DesktopIntegrationReport {
  int icons_saved = 0;
  bool entry_written = false;
  bool entry_removed = false;
  std::vector<std::vector<std::string>> tools_started;

  bool changed() const { return icons_saved > 0 || entry_written || entry_removed; }
};

// The application icon in a bundle whose executable lies in `exe_dir`, or
// nothing. Candidates, first regular file wins: "data/icons/app_icon.png",
// the 256 px theme icon under "share/", the logo in the bundle's assets, and
// the same three under "../bundle/".
std::optional<std::filesystem::path> find_app_icon_file(const std::filesystem::path& exe_dir);
// The same for the running executable.
std::optional<std::filesystem::path> find_app_icon_file();

// One argument of the desktop entry's "Exec" key as the entry's file holds
// it: in double quotes when it has a reserved character, with '"', '`', '$'
// and '\' escaped by a backslash and '%' doubled, then escaped as a key file
// string (a backslash doubled, a line break written "\n").
std::string desktop_exec_quote(const std::string& argument);

// The text of the user's desktop entry for the executable at `exe`.
std::string desktop_entry_text(const std::filesystem::path& exe);

// The whole integration, silent on every failure, run on the calling thread
// in order: the icons, the desktop entry, the icon theme and the windows'
// default icon, then (when anything changed on disk) the database refresh,
// its tools run synchronously. The report says what happened.
class DesktopIntegration {
 public:
  explicit DesktopIntegration(const DesktopPaths& paths);
  DesktopIntegration(const DesktopIntegration&) = delete;
  DesktopIntegration& operator=(const DesktopIntegration&) = delete;

  const DesktopIntegrationReport& report() const noexcept { return report_; }

 private:
  DesktopIntegrationReport report_;
  std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> icon_{nullptr, &g_object_unref};
};

// The same, as one call.
DesktopIntegrationReport install_desktop_integration(const DesktopPaths& paths);

}  // namespace quenlo::runner
