// Idle CPU of a signed-in window. The application starts in this process
// (the bundle's start-up, with plug-in doubles), signed in against a
// stand-in gRPC server that runs in a child process so that its own work is
// not counted, and shows its home screen; then the process's CPU time is
// read over a quiet minute while the polls run, and the same over the
// not-found page. Prints the time of each start-up step first.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24"
//       build-bench/bench/startup/idle_bench [--seconds 60] [--not-found-seconds 20]
//       [--size 1280x720]
//
// Target: under 0.5 % of one core signed in, under 0.3 % on the not-found
// page. The main thread's share is printed beside the process's: the rest
// is the network library's own threads, the same on every screen.
#include <fmt/format.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/app_startup.h"
#include "app/my_app.h"
#include "quenlo/info.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/user.pb.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullSink final : public app::NetworkLogSink {
 public:
  void append(std::string) override {}
};

// The child: a signed-in account's answers, the address and trust root
// written to `out`, then it serves until `control` closes and prints what
// it was asked.
[[noreturn]] void serve(int out, int control, const std::filesystem::path& dir) {
  test::StandInGrpcServer server;
  quenlo::UserResponse user;
  user.mutable_user()->set_id("u1");
  user.mutable_user()->set_name("Anna Petrova");
  server.reply("/quenlo.UserService/GetCurrentUser", user);
  server.reply("/quenlo.InfoService/GetAclInfo", quenlo::AclInfoResponse());
  quenlo::LegalCurrentResponse legal;
  legal.set_registration_enabled(true);
  server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
  quenlo::UnreadCountResponse unread;
  unread.set_count(2);
  server.reply("/quenlo.NotificationsService/GetUnreadCount", unread);
  server.reply("/quenlo.NotificationsService/ListNotifications", quenlo::NotificationsListResponse());
  const auto ca = test::TestCertificate::shared().write_ca(dir / "stand-in-ca.pem");
  const std::string line = server.endpoint() + "\n" + ca.string() + "\n";
  if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
  close(out);
  char byte;
  while (read(control, &byte, 1) > 0) {
  }
  std::map<std::string, int> calls;
  for (const auto& call : server.calls()) ++calls[call.path];
  std::fprintf(stderr, "\nstand-in server calls:\n");
  for (const auto& [path, count] : calls) std::fprintf(stderr, "%6d  %s\n", count, path.c_str());
  _exit(0);
}

// CPU seconds of the whole process, or of the calling thread alone.
double cpu_seconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The main loop as the application runs it, woken only by its own sources
// (the tests' pump wakes every 10 ms, which would be counted).
void run_for(std::chrono::milliseconds duration) {
  auto loop = Glib::MainLoop::create();
  Glib::signal_timeout().connect_once([&loop] { loop->quit(); }, static_cast<unsigned>(duration.count()));
  loop->run();
}

// Shares of one core, in percent, over a stretch of running the main loop:
// the process's and the main thread's (the screens' own work: the network
// library's threads are left out).
struct CpuShare {
  double process = 0;
  double main_thread = 0;
};

CpuShare cpu_share(int seconds) {
  const double cpu = cpu_seconds();
  const double main_cpu = cpu_seconds(RUSAGE_THREAD);
  const auto start = Clock::now();
  run_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return {100.0 * (cpu_seconds() - cpu) / wall, 100.0 * (cpu_seconds(RUSAGE_THREAD) - main_cpu) / wall};
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  int not_found_seconds = 20;
  int width = 1280;
  int height = 720;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--not-found-seconds" && i + 1 < argc) {
      not_found_seconds = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 &&
               width > 0 && height > 0) {
      ++i;
    } else {
      fmt::print(stderr, "usage: {} [--seconds N] [--not-found-seconds N] [--size WxH]\n", argv[0]);
      return 2;
    }
  }
  test::TempDir dir;
  int address[2];
  int control[2];
  if (pipe(address) != 0 || pipe(control) != 0) return 1;
  // Before anything starts a thread: the server gets a process of its own.
  const pid_t server = fork();
  if (server == 0) {
    close(address[0]);
    close(control[1]);
    serve(address[1], control[0], dir.path());
  }
  close(address[1]);
  close(control[0]);
  std::string reply;
  char buffer[512];
  for (ssize_t n; (n = read(address[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
  close(address[0]);
  const auto newline = reply.find('\n');
  if (newline == std::string::npos) return 1;
  setenv("QUENLO_API_ENDPOINT", reply.substr(0, newline).c_str(), 1);
  setenv("QUENLO_API_CA_FILE", reply.substr(newline + 1, reply.find('\n', newline + 1) - newline - 1).c_str(),
         1);

  if (!gtk_init_check(&argc, &argv)) {
    fmt::print(stderr, "no display (run under xvfb-run)\n");
    return 2;
  }
  Gtk::Main::init_gtkmm_internals();
  int code = 0;
  {
    auto secrets = std::make_shared<app::InMemorySecretStore>();
    test::run_task(secrets->set("quenlo_access_token", "access-1"));
    test::run_task(secrets->set("quenlo_refresh_token", "refresh-1"));
    test::FakePluginRegistry plugins;
    Gtk::Window window;
    window.set_default_size(width, height);

    app::StartupHost host;
    host.view = &window;
    host.set_content = [&window](Gtk::Widget& content) {
      window.add(content);
      content.show();
      window.show();
    };
    host.plugins = &plugins;
    host.environment.data_dir = IDLE_BENCH_DATA_DIR;
    host.environment.secrets = secrets;
    host.environment.preferences_file = dir.path() / "preferences.json";
    host.environment.log_sink = std::make_shared<NullSink>();
    std::vector<std::pair<std::string, double>> steps;
    const auto started = Clock::now();
    auto last = started;
    app::Application::start(std::move(host), [&](std::string_view step, bool ok) {
      const auto now = Clock::now();
      steps.emplace_back(std::string(step) + (ok ? "" : " (failed)"),
                         std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    });
    if (!test::run_until([&] { return !steps.empty() && steps.back().first == "first_frame"; },
                         std::chrono::seconds(30))) {
      fmt::print(stderr, "the window showed no first frame\n");
      code = 1;
    } else {
      fmt::print("start-up steps (in-process, ms since the previous one):\n");
      for (const auto& [name, ms] : steps) fmt::print("{:>9.1f}  {}\n", ms, name);
      fmt::print("{:>9.1f}  total\n\n", std::chrono::duration<double, std::milli>(last - started).count());
      app::Navigator& navigator = app::Application::current()->root()->navigator();
      run_for(std::chrono::seconds(5));  // the landing and the first polls settle
      fmt::print("route {}\n", navigator.current_route().value_or("(none)"));
      const CpuShare idle = cpu_share(seconds);
      fmt::print(
          "idle CPU, signed-in window, {} s: {:.2f} % of one core (target < 0.5); main thread {:.2f} %\n",
          seconds, idle.process, idle.main_thread);
      if (not_found_seconds > 0) {
        navigator.to("/error/404");
        run_for(std::chrono::seconds(2));
        GdkFrameClock* clock = gdk_window_get_frame_clock(window.get_window()->gobj());
        const gint64 first_frame = gdk_frame_clock_get_frame_counter(clock);
        const CpuShare shown = cpu_share(not_found_seconds);
        const double frames =
            static_cast<double>(gdk_frame_clock_get_frame_counter(clock) - first_frame) / not_found_seconds;
        fmt::print(
            "CPU on the not-found page, {} s: {:.2f} % of one core (target < 0.3); main thread {:.2f} %, "
            "{:.1f} frames a second\n",
            not_found_seconds, shown.process, shown.main_thread, frames);
        window.iconify();
        window.hide();
        run_for(std::chrono::seconds(1));
        const CpuShare hidden = cpu_share(not_found_seconds);
        fmt::print(
            "CPU on the not-found page, window hidden, {} s: {:.2f} % of one core; main thread {:.2f} %\n",
            not_found_seconds, hidden.process, hidden.main_thread);
        // The page's frames: the main thread's work over the same window hidden.
        if (frames > 0)
          fmt::print("the page's frames: {:.3f} ms of main-thread CPU a frame\n",
                     (shown.main_thread - hidden.main_thread) * 10.0 / frames);
      }
    }
    app::Application::shut_down();
    window.remove();
  }
  close(control[1]);
  int status = 0;
  waitpid(server, &status, 0);
  return code;
}
