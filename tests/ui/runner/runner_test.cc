/*
 * Tests the runner at three levels: the search path and size rules as plain functions, the
 * application inside this process through run_app, and the built program as child processes. The
 * in-process tests look at the application from the callback given to run_app, copy what they find
 * into locals and compare those once run_app has returned. Window states and one allocation are
 * made up by hand, so those handlers run without a window manager.
 */
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "embedding/method_channel.h"
#include "embedding/plugins/desktop_drop.h"
#include "embedding/plugins/file_selector.h"
#include "embedding/plugins/pdf_viewer.h"
#include "embedding/plugins/url_launcher.h"
#include "embedding/plugins/webview_windows.h"
#include "runner/my_application.h"
#include "runner/xdg_data_dirs.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/runner/app_runner.h"
#include "tests/ui/runner/x_hints.h"

namespace {

using quenlo::runner::MinSize;
using quenlo::runner::MyApplication;

TEST(XdgDataDirs, BundleShareDirectoryGoesFirst) {
  test::TempDir bundle;
  std::filesystem::create_directory(bundle / "share");
  const std::string share = (bundle / "share").string();
  struct Case {
    const char* current;
    std::string expected;
  };
  // A null and an empty current value both fall back to /usr/local/share:/usr/share, so putting
  // the bundle first does not hide the system's directories.
  const Case cases[] = {
      {nullptr, share + ":/usr/local/share:/usr/share"},
      {"", share + ":/usr/local/share:/usr/share"},
      {"/opt/data:/usr/share", share + ":/opt/data:/usr/share"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quenlo::runner::bundled_xdg_data_dirs(bundle.path(), c.current), c.expected);
  }
  // With no share directory in the bundle, or with an empty bundle path, the answer is nullopt and
  // not the current list handed back.
  test::TempDir no_share;
  EXPECT_EQ(quenlo::runner::bundled_xdg_data_dirs(no_share.path(), "/usr/share"), std::nullopt);
  EXPECT_EQ(quenlo::runner::bundled_xdg_data_dirs({}, "/usr/share"), std::nullopt);
}

TEST(MinSize, PortraitAllowsANarrowerWindow) {
  // 350x800 is taller than wide, so its minimum width is 300. 350x300 and the square 500x500 both
  // get 400: equal sides do not count as portrait. The minimum height is 500 in all three.
  EXPECT_EQ(quenlo::runner::min_size_for_allocation(350, 800), (MinSize{300, 500}));
  EXPECT_EQ(quenlo::runner::min_size_for_allocation(350, 300), (MinSize{400, 500}));
  EXPECT_EQ(quenlo::runner::min_size_for_allocation(500, 500), (MinSize{400, 500}));
}

using test::AppRun;
using test::run_app;

std::pair<int, int> x_hints(Gtk::Window& window) {
  return x_min_size(GTK_WIDGET(window.gobj()));
}

// Hands a made-up state event straight to the widget, so its handlers run although the window's
// real state does not change.
void send_window_state(Gtk::Window& window, GdkWindowState changed, GdkWindowState now) {
  GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
  // gdk_event_free drops the event's reference to its window, so the event needs one of its own;
  // without g_object_ref the live window would lose a reference.
  event->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window.gobj()))));
  event->window_state.changed_mask = changed;
  event->window_state.new_window_state = now;
  gtk_widget_event(GTK_WIDGET(window.gobj()), event);
  gdk_event_free(event);
}

TEST(MyApplication, ShowsTheWindowOnlyAfterTheFirstFrame) {
  auto app = MyApplication::create(test::bundle_dir());
  std::string title;
  int width = 0, height = 0;
  bool had_content = false;
  // Starts filled, so that the check for an empty list fails if the callback never ran.
  std::vector<std::string> args_seen{"not", "empty"};
  AppRun run = run_app(app, {"quenlo"}, [&](MyApplication& a) {
    title = a.main_window()->get_title();
    a.main_window()->get_size(width, height);
    had_content = a.view()->content() != nullptr && a.view()->first_frame_shown();
    args_seen = a.entry_point_arguments();
  });
  EXPECT_TRUE(run.shown_seen);
  EXPECT_FALSE(run.visible_at_activation);
  EXPECT_FALSE(app->failed());
  EXPECT_EQ(title, "Квенло");  // Xvfb has no window manager: a plain title, no header bar
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_TRUE(had_content);
  EXPECT_TRUE(args_seen.empty());
}

TEST(MyApplication, PassesArgumentsAfterTheProgramName) {
  auto app = MyApplication::create(test::bundle_dir());
  std::vector<std::string> args_seen;
  run_app(app, {"quenlo", "--flag", "value"},
          [&](MyApplication& a) { args_seen = a.entry_point_arguments(); });
  EXPECT_EQ(args_seen, (std::vector<std::string>{"--flag", "value"}));
}

TEST(MyApplication, MinimumSizeFollowsThePortraitRule) {
  auto app = MyApplication::create(test::bundle_dir());
  std::pair<int, int> portrait, landscape;
  std::optional<MinSize> after_synthetic;
  bool reached_350 = false;
  run_app(app, {"quenlo"}, [&](MyApplication& a) {
    Gtk::Window& w = *a.main_window();
    // Taller than wide: the minimum width drops to 300, so 350 becomes reachable.
    w.resize(420, 800);
    // The height has to arrive before the width shrinks: while the allocation is not taller than
    // wide the minimum width is 400, and 350 would be out of reach.
    test::run_until([&] { return w.get_allocated_height() == 800; });
    w.resize(350, 800);
    reached_350 = test::run_until([&] { return w.get_allocated_width() == 350; });
    test::pump_for(std::chrono::milliseconds(50));
    portrait = x_hints(w);

    // The signal is emitted with an allocation of 350x300, which the window could not really take
    // while its minimum height is 500. That runs the rule for a narrow window that is not
    // portrait, and the expected minimum width goes back to 400.
    GtkAllocation small{0, 0, 350, 300};
    g_signal_emit_by_name(w.gobj(), "size-allocate", &small);
    after_synthetic = a.last_min_size();

    w.resize(800, 600);
    test::run_until([&] { return w.get_allocated_width() == 800; });
    test::pump_for(std::chrono::milliseconds(50));
    landscape = x_hints(w);
  });
  EXPECT_EQ(portrait, std::make_pair(300, 500));
  EXPECT_TRUE(reached_350);
  EXPECT_EQ(after_synthetic, (MinSize{400, 500}));
  EXPECT_EQ(landscape, std::make_pair(400, 500));
}

TEST(MyApplication, IconifyingSendsOneEvent) {
  auto app = MyApplication::create(test::bundle_dir());
  int iconified = 0;
  run_app(app, {"quenlo"}, [&](MyApplication& a) {
    quenlo::embedding::MethodChannel listener(a.view()->engine().messenger().app(), "quenlo/window");
    listener.set_method_call_handler(
        [&](const quenlo::embedding::MethodCall& call, std::unique_ptr<quenlo::embedding::MethodResponder>) {
          if (call.method == "iconified") ++iconified;
        });
    // Of the three events only the first has the iconified bit in both the changed mask and the
    // new state. The second has it in the mask alone and the third in neither, so a handler that
    // looked at the mask alone would count 2.
    send_window_state(*a.main_window(), GDK_WINDOW_STATE_ICONIFIED, GDK_WINDOW_STATE_ICONIFIED);
    send_window_state(*a.main_window(), GDK_WINDOW_STATE_ICONIFIED, GdkWindowState(0));  // restored
    send_window_state(*a.main_window(), GDK_WINDOW_STATE_MAXIMIZED, GDK_WINDOW_STATE_MAXIMIZED);
    // Leaves time for unwanted messages from the second and third events to arrive, so that they
    // would be counted too.
    test::pump_for(std::chrono::milliseconds(100));
  });
  EXPECT_EQ(iconified, 1);
}

TEST(MyApplication, RegistersTheFivePluginsInOrder) {
  namespace e = quenlo::embedding;
  auto app = MyApplication::create(test::bundle_dir());
  std::vector<std::string> names;
  bool all_found = false;
  run_app(app, {"quenlo"}, [&](MyApplication& a) {
    names = a.view()->registrar_names();
    const e::PluginRegistry& registry = *a.view();
    all_found = registry.find<e::DesktopDrop>(e::DesktopDrop::kName) &&
                registry.find<e::WebViewWindows>(e::WebViewWindows::kName) &&
                registry.find<e::FileSelector>(e::FileSelector::kName) &&
                registry.find<e::PdfViewer>(e::PdfViewer::kName) &&
                registry.find<e::UrlLauncher>(e::UrlLauncher::kName);
  });
  // The whole list is compared, so a change in the order of registration fails here as well as a
  // missing or an extra plugin.
  EXPECT_EQ(names, (std::vector<std::string>{"desktop_drop", "webview_windows", "file_selector", "pdf_viewer",
                                             "url_launcher"}));
  EXPECT_TRUE(all_found);
}

TEST(MyApplication, UsesTheBundleIconForItsWindows) {
  auto app = MyApplication::create(test::bundle_dir());
  bool has_icon = false;
  run_app(app, {"quenlo"}, [&](MyApplication& a) {
    has_icon = gtk_window_get_icon(GTK_WINDOW(a.main_window()->gobj())) != nullptr;
  });
  ASSERT_TRUE(app->app_icon_file());
  EXPECT_EQ(app->app_icon_file()->filename(), "app_icon_source.png");
  EXPECT_TRUE(has_icon);
}

// With nothing in the bundle the run still has to come back to the test, with the failure recorded
// in the application and no window shown.
TEST(MyApplication, MissingApplicationLibraryFailsCleanly) {
  test::TempDir empty_bundle;
  auto app = MyApplication::create(empty_bundle.path());
  AppRun run = run_app(app, {"quenlo"}, [](MyApplication&) {});
  EXPECT_TRUE(app->failed());
  EXPECT_FALSE(run.shown_seen);
}

TEST(Program, TwoStartsGiveTwoProcesses) {
  const std::string program = (test::bundle_dir() / "quenlo").string();
  ASSERT_TRUE(std::filesystem::exists(program));
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit keeps the child from running the test process's exit
      // handlers and from flushing its copied buffers; the ended child then fails the waitpid
      // check below.
      _exit(127);
    }
  }
  // Gives a second start that hands over to the first, or a program that fails early, time to end
  // before the check.
  test::pump_for(std::chrono::milliseconds(1500));
  for (pid_t pid : pids) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "a second start must not hand over to the first";
  }
  for (pid_t pid : pids) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

// The bundle gets the program and its embedding library and nothing more, so the program starts
// and has to report the missing application library through its exit status.
TEST(Program, ExitsNonZeroWithoutTheApplicationLibrary) {
  test::TempDir bundle;
  std::filesystem::create_directories(bundle / "lib");
  std::filesystem::copy_file(test::bundle_dir() / "quenlo", bundle / "quenlo");
  std::filesystem::copy_file(test::bundle_dir() / "lib" / "libquenlo_embedding.so",
                             bundle / "lib" / "libquenlo_embedding.so");
  const std::string command = (bundle / "quenlo").string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit. The shell itself exits normally even
  // when the program dies of a signal, but then with 128 plus the signal's number, so the
  // comparison with 1 still tells a crash from an orderly failure.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
