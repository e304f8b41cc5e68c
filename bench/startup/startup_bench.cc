// Start-up of the application's bundle against a bare gtkmm window, started
// in turn on one display: the time from exec to the first mapped top-level
// window of the process, and the proportional memory (PSS) of its process
// tree one second later. Prints each run, the medians and their ratios, and
// the bundle's largest mappings by PSS.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session --
//       build-bench/bench/startup/startup_bench [--runs N] [--bundle DIR] [--bare PATH] [--steps]
//       [--idle-seconds S]
//
// Each start gets an empty home of its own and the API endpoint on a closed
// local port, so nothing is remembered between runs and nothing waits on a
// network. Targets: first window within 2.8x, PSS within 2.5x of the bare
// one. With --idle-seconds, each process is then left alone at its first
// screen (the bundle's sign-in screen) for S seconds and the CPU time it
// took is read: under 0.1 % of one core.
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Success, Status) would clash with names above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
  double first_window_ms = 0;
  double pss_mb = 0;
  // Resident pages, shared ones counted whole: unlike PSS, the same whatever
  // else runs on the machine with the same libraries mapped.
  double rss_mb = 0;
  int libraries = 0;
  // With --idle-seconds: the CPU time over the quiet period, the threads.
  double idle_percent = -1;
  int threads = 0;
  // With --steps: each start-up step the program logged, with the time from
  // exec to the step's end.
  std::vector<std::pair<std::string, double>> steps;
};

// "[Startup] step <name> ended at <monotonic us> us, ..." lines of the
// application's log, as milliseconds since `started`.
std::vector<std::pair<std::string, double>> read_steps(const fs::path& log, Clock::time_point started) {
  std::vector<std::pair<std::string, double>> out;
  std::ifstream in(log);
  std::string line;
  const std::string marker = "[Startup] step ";
  const double started_us = std::chrono::duration<double, std::micro>(started.time_since_epoch()).count();
  while (std::getline(in, line)) {
    const auto at = line.find(marker);
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + marker.size()));
    std::string name, ended, word;
    double us = 0;
    if (!(fields >> name >> ended >> word >> us) || ended != "ended" || word != "at") continue;
    out.emplace_back(name, (us - started_us) / 1000.0);
  }
  return out;
}

// A port nothing listens on: bound, read and released.
int closed_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 9;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

class TempHome {
 public:
  TempHome() {
    std::string pattern = (fs::temp_directory_path() / "startup-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempHome() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The process tree: every process of the group the program was started in.
std::vector<pid_t> process_group(pid_t group) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...
    const auto close_paren = line.rfind(')');
    if (close_paren == std::string::npos) continue;
    std::istringstream rest(line.substr(close_paren + 2));
    std::string state;
    pid_t ppid = 0;
    pid_t pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == group) out.push_back(std::stoi(name));
  }
  return out;
}

// PSS of each mapped file (and "[anon]" for the rest) of one process, in kB.
std::map<std::string, long> pss_by_mapping(pid_t pid) {
  std::map<std::string, long> out;
  std::ifstream smaps(fmt::format("/proc/{}/smaps", pid));
  std::string line;
  std::string current = "[anon]";
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16 &&
        line.find(':') > line.find(' ')) {
      // "start-end perms offset dev inode path"
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode, path;
      fields >> range >> perms >> offset >> dev >> inode;
      std::getline(fields >> std::ws, path);
      current = path.empty() ? "[anon]" : path;
    } else if (line.rfind("Pss:", 0) == 0) {
      out[current] += std::atol(line.c_str() + 4);
    }
  }
  return out;
}

// One field of the process's smaps_rollup ("Pss:", "Rss:"), in kB.
long rollup_kb(pid_t pid, const std::string& field) {
  std::ifstream rollup(fmt::format("/proc/{}/smaps_rollup", pid));
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  }
  return 0;
}

int shared_libraries(pid_t pid) {
  std::ifstream maps(fmt::format("/proc/{}/maps", pid));
  std::string line;
  std::vector<std::string> seen;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") == std::string::npos) continue;
    if (std::find(seen.begin(), seen.end(), path) == seen.end()) seen.push_back(path);
  }
  return static_cast<int>(seen.size());
}

// User plus system time of the process and all its threads, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const auto close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return 0;
  std::istringstream rest(line.substr(close_paren + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 13 && rest >> field; ++i) {
  }
  rest >> utime >> stime;
  return utime + stime;
}

int thread_count(pid_t pid) {
  int n = 0;
  std::error_code ignored;
  for ([[maybe_unused]] const auto& entry :
       fs::directory_iterator(fmt::format("/proc/{}/task", pid), ignored))
    ++n;
  return n;
}

class Bench {
 public:
  explicit Bench(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
    pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
  }

  // One start: exec, wait for the first top-level window the process maps,
  // a second for the memory, then the end of the process group.
  std::optional<Sample> run(const std::vector<std::string>& argv, std::map<std::string, long>* mappings,
                            bool steps = false, int idle_seconds = 0) {
    TempHome home;
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('='));
      if (key == "HOME" || key == "XDG_CONFIG_HOME" || key == "XDG_DATA_HOME" || key == "XDG_CACHE_HOME" ||
          key == "XDG_STATE_HOME" || key.rfind("QUENLO_", 0) == 0)
        continue;
      env_strings.push_back(entry);
    }
    const fs::path& h = home.path();
    env_strings.push_back("HOME=" + h.string());
    env_strings.push_back("XDG_CONFIG_HOME=" + (h / ".config").string());
    env_strings.push_back("XDG_DATA_HOME=" + (h / ".local/share").string());
    env_strings.push_back("XDG_CACHE_HOME=" + (h / ".cache").string());
    env_strings.push_back("XDG_STATE_HOME=" + (h / ".local/state").string());
    env_strings.push_back(fmt::format("QUENLO_API_ENDPOINT=127.0.0.1:{}", closed_port()));
    const fs::path log = h / "steps.log";
    if (steps) env_strings.push_back("G_MESSAGES_DEBUG=quenlo");
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    drain();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (steps) {
      // GLib writes information messages to standard output.
      posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      posix_spawn_file_actions_adddup2(&files, 1, 2);
    }
    pid_t pid = 0;
    const auto started = Clock::now();
    const int failed = posix_spawn(&pid, argp[0], &files, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed) {
      fmt::print(stderr, "cannot start {}: {}\n", argp[0], std::strerror(failed));
      return std::nullopt;
    }
    std::optional<Sample> sample;
    if (wait_for_window(pid, started + std::chrono::seconds(30))) {
      Sample s;
      s.first_window_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      long total = 0;
      long resident = 0;
      for (pid_t member : process_group(pid)) {
        total += rollup_kb(member, "Pss:");
        resident += rollup_kb(member, "Rss:");
        if (mappings) {
          for (const auto& [name, kb] : pss_by_mapping(member)) (*mappings)[name] += kb;
        }
      }
      s.pss_mb = total / 1024.0;
      s.rss_mb = resident / 1024.0;
      s.libraries = shared_libraries(pid);
      if (steps) s.steps = read_steps(log, started);
      if (idle_seconds > 0) {
        const long before = cpu_ticks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
        const long ticks = cpu_ticks(pid) - before;
        s.idle_percent =
            100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / idle_seconds;
        s.threads = thread_count(pid);
      }
      sample = s;
    } else {
      fmt::print(stderr, "{} mapped no window\n", argp[0]);
    }
    end_group(pid);
    return sample;
  }

 private:
  void drain() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  std::optional<pid_t> window_pid(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success)
      return std::nullopt;
    std::optional<pid_t> pid;
    if (data && count == 1 && format == 32) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  bool wait_for_window(pid_t pid, Clock::time_point limit) {
    const int fd = ConnectionNumber(display_);
    while (Clock::now() < limit) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect && window_pid(event.xmap.window) == pid)
          return true;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      pollfd wait{fd, POLLIN, 0};
      poll(&wait, 1, 20);
    }
    return false;
  }

  static void end_group(pid_t pid) {
    kill(-pid, SIGTERM);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > limit) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What the program started itself goes with it.
    for (pid_t member : process_group(pid)) kill(member, SIGKILL);
  }

  Display* display_;
  Window root_;
  Atom pid_atom_ = None;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool steps = false;
  int idle_seconds = 0;
  fs::path bundle = STARTUP_BENCH_BUNDLE;
  std::string bare = STARTUP_BENCH_BARE_WINDOW;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--bundle" && i + 1 < argc) {
      bundle = argv[++i];
    } else if (arg == "--bare" && i + 1 < argc) {
      bare = argv[++i];
    } else if (arg == "--steps") {
      steps = true;
    } else if (arg == "--idle-seconds" && i + 1 < argc) {
      idle_seconds = std::max(1, std::atoi(argv[++i]));
    } else {
      fmt::print(stderr, "usage: {} [--runs N] [--bundle DIR] [--bare PATH] [--steps] [--idle-seconds S]\n",
                 argv[0]);
      return 2;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fmt::print(stderr, "no display (run under xvfb-run)\n");
    return 2;
  }
  const std::string program = (bundle / "quenlo").string();
  Bench bench(display);
  std::vector<double> app_ms, app_mb, bare_ms, bare_mb, time_ratios, pss_ratios, app_idle, bare_idle, app_rss,
      bare_rss, rss_ratios;
  std::map<std::string, long> mappings;
  std::map<std::string, long> bare_mappings;
  std::vector<std::string> step_names;
  std::map<std::string, std::vector<double>> step_ms;
  int app_libraries = 0;
  int bare_libraries = 0;
  // One start of each first, not counted: the files are in the page cache after it.
  bench.run({program}, nullptr);
  bench.run({bare}, nullptr);
  fmt::print("{:>4}  {:>14} {:>12}  {:>14} {:>12}\n", "run", "bundle ms", "bundle MB", "bare ms", "bare MB");
  for (int i = 0; i < runs; ++i) {
    auto app = bench.run({program}, i == 0 ? &mappings : nullptr, steps, idle_seconds);
    auto base = bench.run({bare}, i == 0 ? &bare_mappings : nullptr, false, idle_seconds);
    if (!app || !base) return 1;
    app_ms.push_back(app->first_window_ms);
    for (const auto& [name, ms] : app->steps) {
      if (std::find(step_names.begin(), step_names.end(), name) == step_names.end())
        step_names.push_back(name);
      step_ms[name].push_back(ms);
    }
    app_mb.push_back(app->pss_mb);
    bare_ms.push_back(base->first_window_ms);
    bare_mb.push_back(base->pss_mb);
    time_ratios.push_back(app->first_window_ms / base->first_window_ms);
    pss_ratios.push_back(app->pss_mb / base->pss_mb);
    app_rss.push_back(app->rss_mb);
    bare_rss.push_back(base->rss_mb);
    rss_ratios.push_back(app->rss_mb / base->rss_mb);
    app_libraries = app->libraries;
    bare_libraries = base->libraries;
    fmt::print("{:>4}  {:>14.0f} {:>12.1f}  {:>14.0f} {:>12.1f}", i + 1, app->first_window_ms, app->pss_mb,
               base->first_window_ms, base->pss_mb);
    if (idle_seconds > 0) {
      app_idle.push_back(app->idle_percent);
      bare_idle.push_back(base->idle_percent);
      fmt::print("   idle {:.3f} % ({} threads), bare {:.3f} % ({} threads)", app->idle_percent, app->threads,
                 base->idle_percent, base->threads);
    }
    fmt::print("\n");
  }
  fmt::print("\nmedian of {} runs        bundle     bare    ratio (pairwise median)  target\n", runs);
  fmt::print("first window, ms   {:>10.0f} {:>8.0f} {:>8.2f}                 <= 2.8\n", median(app_ms),
             median(bare_ms), median(time_ratios));
  fmt::print("PSS after 1 s, MB  {:>10.1f} {:>8.1f} {:>8.2f}                 <= 2.5\n", median(app_mb),
             median(bare_mb), median(pss_ratios));
  fmt::print("RSS after 1 s, MB  {:>10.1f} {:>8.1f} {:>8.2f}\n", median(app_rss), median(bare_rss),
             median(rss_ratios));
  if (idle_seconds > 0)
    fmt::print("idle CPU, % core   {:>10.3f} {:>8.3f}                          < 0.1\n", median(app_idle),
               median(bare_idle));
  fmt::print("shared libraries   {:>10} {:>8}\n", app_libraries, bare_libraries);

  if (steps) {
    // The logging itself costs a little: read the steps, not the first window, from such a run.
    fmt::print(
        "\nstart-up steps of the bundle, median ms from exec to the step's end (and since the one "
        "before):\n");
    double before = 0;
    for (const auto& name : step_names) {
      const double at = median(step_ms[name]);
      fmt::print("{:>9.1f} {:>8.1f}  {}\n", at, at - before, name);
      before = at;
    }
    fmt::print("{:>9.1f} {:>8.1f}  window mapped\n", median(app_ms), median(app_ms) - before);
  }

  // Side by side: what the bundle maps beyond the bare window is what to cut.
  std::vector<std::pair<long, std::string>> largest;
  for (const auto& [name, kb] : mappings) largest.emplace_back(kb, name);
  std::sort(largest.rbegin(), largest.rend());
  fmt::print("\nlargest PSS by mapping (first counted run):   bundle MB    bare MB\n");
  for (std::size_t i = 0; i < std::min<std::size_t>(24, largest.size()); ++i) {
    const auto found = bare_mappings.find(largest[i].second);
    const long bare_kb = found == bare_mappings.end() ? 0 : found->second;
    fmt::print("{:>10.1f} {:>10.1f}  {}\n", largest[i].first / 1024.0, bare_kb / 1024.0, largest[i].second);
  }
  XCloseDisplay(display);
  return 0;
}
