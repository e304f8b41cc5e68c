// The runner's GTK application: builds the main window around the embedding
// view, opens the window channel and registers the plug-ins.
#pragma once

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedding/method_channel.h"
#include "embedding/project.h"
#include "embedding/view.h"
#include "runner/desktop_integration.h"
#include "runner/oauth_window.h"
#include "runner/window_channel.h"

namespace quenlo::runner {

struct MinSize {
  int width;
  int height;
  bool operator==(const MinSize&) const = default;
};

// The minimum window size for an allocation: narrower when portrait.
MinSize min_size_for_allocation(int width, int height);

class MyApplication : public Gtk::Application {
 public:
  // `bundle_dir` overrides where the application library is looked for
  // (tests); by default it is the executable's directory.
  static Glib::RefPtr<MyApplication> create(std::optional<std::filesystem::path> bundle_dir = std::nullopt);
  ~MyApplication() override;

  Gtk::ApplicationWindow* main_window() { return main_window_.get(); }
  embedding::View* view() { return view_.get(); }
  embedding::MethodChannel* window_channel() { return window_channel_.get(); }
  OAuthSignIn& oauth() { return oauth_; }
  const WindowChannelHandler& channel_handler() const { return channel_handler_; }
  // The application icon of the bundle, when there is one.
  std::optional<std::filesystem::path> app_icon_file() const;
  const std::vector<std::string>& entry_point_arguments() const { return entry_point_arguments_; }
  // Set when the application library could not be started.
  bool failed() const { return failed_; }
  std::optional<MinSize> last_min_size() const { return last_min_size_; }

 protected:
  explicit MyApplication(std::optional<std::filesystem::path> bundle_dir);

  bool local_command_line_vfunc(char**& arguments, int& exit_status) override;
  void on_startup() override;
  void on_activate() override;

 private:
  void set_min_size(const MinSize& size);
  void on_window_size_allocate(Gtk::Allocation& allocation);
  bool on_window_state(GdkEventWindowState* event);
  void first_frame_cb();
  void open_notification_activated(const Glib::VariantBase& parameter);
  std::filesystem::path bundle_path() const;
  embedding::Project project() const;
  void on_shutdown();
  void release_fields();

  std::optional<std::filesystem::path> bundle_dir_;
  std::vector<std::string> entry_point_arguments_;
  std::unique_ptr<embedding::MethodChannel> window_channel_;
  std::unique_ptr<Gtk::ApplicationWindow> main_window_;
  std::unique_ptr<embedding::View> view_;
  WindowChannelHandler channel_handler_{*this};
  OAuthSignIn oauth_;
  std::unique_ptr<DesktopIntegration> desktop_integration_;
  std::optional<MinSize> last_min_size_;
  bool failed_ = false;
};

}  // namespace quenlo::runner
