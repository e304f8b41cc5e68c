// GenericTable with 100,000 rows of 8 text columns, a check column and a
// chip column: time to the first paint after the rows are handed over, the
// frame times while scrolling from the top to the bottom, and the resident
// memory the rows cost. Run by hand under a display:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" build-bench/bench/generic_table/generic_table_bench
//     [--rows N] [--step PX] [--frozen] [--png FILE] [--no-sprites] [--gtk-cells]
//
// --step is the scroll distance per frame (default 2400 px, about 49 rows:
// every frame shows rows not seen before, as when the scroll bar is dragged);
// --frozen keeps the check and name columns at the left; --png saves a
// picture of the first screen of rows and exits; --no-sprites draws every
// cell in place instead of copying its picture kept on the display;
// --gtk-cells leaves the rows to GTK's per-cell rendering.
//
// Frame times are meant to be taken under a window manager, as on a desktop
// (one command line):
//
//   xvfb-run -a -s "-screen 0 1400x900x24" bash -c
//     'openbox & sleep 1; build-bench/bench/generic_table/generic_table_bench'
//
// On a bare Xvfb GDK finds no window manager and asks the server again on
// every frame (_NET_SUPPORTING_WM_CHECK, one synchronous round trip), so
// each frame also waits for the server to finish the previous one: under
// openbox that round trip is gone and frame time is the client's own work.
//
// Wall time per frame is noisy on a shared machine, so the scroll also
// reports what it costs in counts: X requests per frame (the display
// connection's request numbers), bytes written per frame (this process's
// write count, the X connection being all that writes meanwhile), and the
// CPU time of this process and of the Xvfb serving the display (found by
// its display name) per frame. The frames over 8.3 ms of work are listed
// with the sprites drawn, the page faults and the times the thread was
// switched out in each: a frame slow in wall time but not in CPU time, and
// switched out, waited for the scheduler, not for the table. Each is listed
// with its start on the monotonic clock (microseconds), to find it in a
// profile recorded alongside (`perf record -k CLOCK_MONOTONIC -t <tid>`):
// in a virtual machine the host can stop the thread's processor inside a
// frame, which this thread's CPU clock counts as work and the profile shows
// as a stretch without samples.
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/helpers/widgets/generic_table/generic_table.h"

// Xlib's macros clash with names in the gtkmm headers: it comes last.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
// clang-format on

namespace {

using app::TableColumn;
using app::TableRow;

double now_ms() {
  return static_cast<double>(g_get_monotonic_time()) / 1000.0;
}

// CPU time of this thread: frame work without the time the scheduler gave
// to other processes (the display server included).
double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes this process has written so far: while the table scrolls nothing
// but the display connection writes, so the difference is the X traffic.
long written_bytes() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "wchar:") return value;
  }
  return -1;
}

// The process of the X server serving `display` (":99"), found by its
// command line: Xvfb started with that display name.
int server_pid(const std::string& display) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::stringstream stream(cmdline);
    for (std::string arg; std::getline(stream, arg, '\0');) args.push_back(arg);
    if (args.empty() || args[0].find("Xvfb") == std::string::npos) continue;
    if (std::find(args.begin() + 1, args.end(), display) != args.end()) return std::stoi(name);
  }
  return -1;
}

// User and system CPU time of a process so far, in ms (clock-tick steps).
double process_cpu_ms(int pid) {
  if (pid <= 0) return 0;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::atof(field.c_str());  // utime, stime
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Turns the main loop until `done` holds; past the deadline the benchmark
// fails, naming what it waited for. A turn never sleeps past the deadline:
// with nothing else to do the loop would wait in poll for good.
void iterate_until(const std::function<bool()>& done, double timeout_ms, const char* what) {
  const double deadline = now_ms() + timeout_ms;
  while (!done()) {
    if (now_ms() >= deadline) {
      std::fprintf(stderr, "gave up after %.0f s: %s\n", timeout_ms / 1000.0, what);
      std::exit(2);
    }
    const guint wake = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (GSource* source = g_main_context_find_source_by_id(nullptr, wake)) g_source_destroy(source);
  }
}

void pump(double ms) {
  const double until = now_ms() + ms;
  iterate_until([&] { return now_ms() >= until; }, ms + 1000, "the loop to turn");
}

const char* kStatuses[] = {"active", "adm_block", "fin_block", "deleted"};

std::shared_ptr<const std::vector<TableRow>> make_rows(int count) {
  auto fields = app::TableFields::make(
      {"check", "name", "email", "city", "status", "created", "amount", "code", "comment", "owner"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  rows->reserve(static_cast<std::size_t>(count));
  char buffer[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "%06d", i);
    const std::string n(buffer);
    std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d %02d:%02d", i % 12 + 1, i % 28 + 1, i % 24, i % 60);
    const std::string created(buffer);
    std::snprintf(buffer, sizeof buffer, "%d.%02d", (i * 37) % 100000, i % 100);
    const std::string amount(buffer);
    std::string status = kStatuses[i % 4];
    if (i % 7 == 0) status += ",fin_block";
    TableRow row(fields, {"", "Workspace " + n, "user" + n + "@example.org", i % 2 ? "Novosibirsk" : "Moscow",
                          status, created, amount, "WS-" + n, i % 3 ? "Regular client" : "", "owner" + n});
    row.key = n;
    rows->push_back(std::move(row));
  }
  return rows;
}

std::vector<TableColumn> make_columns(bool frozen) {
  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  auto text = [&](const char* field, const char* title, double width) {
    TableColumn column;
    column.field = field;
    column.title = title;
    column.width = width;
    columns.push_back(std::move(column));
  };
  text("name", "Name", 200);
  columns.back().frozen = frozen;
  columns.front().frozen = frozen;
  text("email", "E-mail", 220);
  text("city", "City", 140);
  TableColumn status;
  status.field = "status";
  status.title = "Status";
  status.width = 200;
  status.renderer =
      app::ChipsCell{[](const app::TableCellContext& context) -> std::optional<std::vector<app::TableChip>> {
        std::vector<app::TableChip> chips;
        std::string_view text = context.row.text("status");
        while (!text.empty()) {
          auto comma = text.find(',');
          std::string_view code = text.substr(0, comma);
          app::TableColor color = code == "active"      ? app::TableColor::hex(0x43A047)
                                  : code == "adm_block" ? app::TableColor::hex(0xE53935)
                                  : code == "fin_block" ? app::TableColor::hex(0xF57C00)
                                                        : app::TableColor::hex(0xC62828);
          chips.push_back({std::string(code), color});
          text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return chips;
      }};
  columns.push_back(status);
  text("created", "Created", 150);
  text("amount", "Amount", 110);
  text("code", "Code", 110);
  text("comment", "Comment", 180);
  text("owner", "Owner", 160);
  return columns;
}

struct FrameLog {
  std::vector<double> paint_ms;     // before-paint to after-paint of each frame
  std::vector<double> cpu_ms;       // the same in CPU time
  std::vector<gint64> frame_times;  // the frame clock's frame times
  std::vector<double> requests;     // X requests issued since the last frame
  std::vector<double> bytes;        // bytes written since the last frame
  double before = 0;
  double cpu_before = 0;
  Display* xdisplay = nullptr;
  unsigned long last_request = 0;
  long last_written = 0;
  std::vector<double>* tree = nullptr;  // time in the tree views' draw per frame
  double* tree_frame = nullptr;
  // What else happened in each frame, to tell one-off work from the
  // scheduler: sprites drawn, page faults, and times this thread was
  // switched out while it could run.
  const app::TableSpriteCache* sprites = nullptr;
  std::vector<long> made, faults, preempted;
  std::vector<gint64> starts;
  long made_before = 0, faults_before = 0, preempted_before = 0;
};

rusage thread_usage() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage;
}

void on_before_paint(GdkFrameClock*, gpointer data) {
  auto* log = static_cast<FrameLog*>(data);
  const rusage usage = thread_usage();
  log->faults_before = usage.ru_minflt + usage.ru_majflt;
  log->preempted_before = usage.ru_nivcsw;
  log->made_before = log->sprites ? static_cast<long>(log->sprites->made()) : 0;
  log->before = now_ms();
  log->cpu_before = cpu_ms();
}

void on_after_paint(GdkFrameClock* clock, gpointer data) {
  auto* log = static_cast<FrameLog*>(data);
  log->paint_ms.push_back(now_ms() - log->before);
  log->cpu_ms.push_back(cpu_ms() - log->cpu_before);
  log->starts.push_back(static_cast<gint64>(log->before * 1000.0));
  const rusage usage = thread_usage();
  log->faults.push_back(usage.ru_minflt + usage.ru_majflt - log->faults_before);
  log->preempted.push_back(usage.ru_nivcsw - log->preempted_before);
  log->made.push_back(log->sprites ? static_cast<long>(log->sprites->made()) - log->made_before : 0);
  if (log->tree) {
    log->tree->push_back(*log->tree_frame);
    *log->tree_frame = 0;
  }
  if (log->xdisplay) {
    const unsigned long request = XNextRequest(log->xdisplay);
    log->requests.push_back(static_cast<double>(request - log->last_request));
    log->last_request = request;
  }
  const long written = written_bytes();
  log->bytes.push_back(static_cast<double>(written - log->last_written));
  log->last_written = written;
  if (GdkFrameTimings* timings = gdk_frame_clock_get_current_timings(clock)) {
    log->frame_times.push_back(gdk_frame_timings_get_frame_time(timings));
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1,
                         static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  int row_count = 100000;
  double step = 2400;
  const char* png = nullptr;
  bool frozen = false;
  bool sprites = true, row_painter = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) row_count = std::max(1, std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--step") && i + 1 < argc) step = std::max(1.0, std::atof(argv[++i]));
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    if (!std::strcmp(argv[i], "--frozen")) frozen = true;
    if (!std::strcmp(argv[i], "--no-sprites")) sprites = false;
    if (!std::strcmp(argv[i], "--gtk-cells")) row_painter = false;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();

  Gtk::Window window;
  window.set_default_size(1400, 900);
  app::GenericTable table;
  app::GenericTableParams params;
  table.grid_view().set_sprites_enabled(sprites);
  table.grid_view().set_row_painter_enabled(row_painter);
  params.table_id = "bench_table";
  params.columns = make_columns(frozen);
  params.is_loading = true;
  params.filter_hint = "Filter";
  params.empty_text = "No data";
  params.checked_rows_first = true;
  params.on_row_checked = [](const app::TableRowCheckEvent&) {};
  params.on_active_cell_changed = [](const app::TableActiveCellEvent&) {};
  table.update(params);
  window.add(table);
  window.show_all();
  pump(500);

  const double rss_start = resident_mb();
  const double build_start = now_ms();
  auto rows = make_rows(row_count);
  const double build_ms = now_ms() - build_start;
  const double rss_rows = resident_mb();

  // Handed over: the first paint that shows them.
  double first_paint = 0, first_draw_start = 0;
  auto& view = table.grid_view().main_view();
  auto start_connection = view.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (first_draw_start == 0 && table.model().grid().row_count() > 0) first_draw_start = now_ms();
        return false;
      },
      false);
  auto draw_connection = view.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (first_paint == 0 && table.model().grid().row_count() > 0) first_paint = now_ms();
        return false;
      },
      true);
  params.rows = rows;
  params.is_loading = false;
  const double handed = now_ms();
  const double handed_cpu = cpu_ms();
  table.update(params);
  const double update_ms = now_ms() - handed;
  const double update_cpu = cpu_ms() - handed_cpu;
  // The deadlines leave a busy machine several times the time a quiet one takes.
  iterate_until([&] { return first_paint > 0; }, 60000, "the first paint of the rows");
  const double first_paint_cpu = cpu_ms() - handed_cpu;
  std::printf(
      "update(): %.1f ms (CPU %.1f ms); first draw began at %.1f ms; painted at %.1f ms (CPU %.1f ms)\n",
      update_ms, update_cpu, first_draw_start - handed, first_paint - handed, first_paint_cpu);
  start_connection.disconnect();
  draw_connection.disconnect();
  // The tree view indexes the rest of a long list in idle moments.
  iterate_until(
      [&] {
        return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(view.gobj()), nullptr) ==
               static_cast<gint>(row_count);
      },
      60000 + row_count * 0.1, "the tree view to index every row");
  const double indexed = now_ms() - handed;
  pump(500);
  const double rss_shown = resident_mb();

  if (png) {
    auto gdk_window = window.get_window();
    auto pixbuf = Gdk::Pixbuf::create(gdk_window, 0, 0, window.get_width(), window.get_height());
    pixbuf->save(png, "png");
    std::printf("picture: %s\n", png);
    return 0;
  }

  FrameLog log;
  std::vector<double> tree_ms;
  double tree_start = 0, tree_frame = 0;
  for (Gtk::TreeView* tree : {&view, &table.grid_view().frozen_view()}) {
    tree->signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          tree_start = now_ms();
          return false;
        },
        false);
    tree->signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          tree_frame += now_ms() - tree_start;
          return false;
        },
        true);
  }
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view.gobj()));
  log.tree = &tree_ms;
  log.tree_frame = &tree_frame;
  log.sprites = &table.grid_view().sprites();
  GdkDisplay* gdk_display = gdk_display_get_default();
  const bool x11 = GDK_IS_X11_DISPLAY(gdk_display);
  const int xvfb = x11 ? server_pid(DisplayString(GDK_DISPLAY_XDISPLAY(gdk_display))) : -1;
  if (x11) {
    log.xdisplay = GDK_DISPLAY_XDISPLAY(gdk_display);
    log.last_request = XNextRequest(log.xdisplay);
  }
  log.last_written = written_bytes();
  const double server_cpu_start = process_cpu_ms(xvfb);
  const double client_cpu_start = process_cpu_ms(getpid());
  gulong before_id = g_signal_connect(clock, "before-paint", G_CALLBACK(on_before_paint), &log);
  gulong after_id = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), &log);
  auto adj = table.grid_view().scroller().get_vadjustment();
  bool done = false;
  const double scroll_start = now_ms();
  view.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
    const double end = adj->get_upper() - adj->get_page_size();
    adj->set_value(std::min(end, adj->get_value() + step));
    done = adj->get_value() >= end;
    return !done;
  });
  iterate_until([&] { return done; }, 120000 + row_count * 2.0, "the scroll to reach the last row");
  pump(200);
  const double scroll_ms = now_ms() - scroll_start;
  const double server_cpu = process_cpu_ms(xvfb) - server_cpu_start;
  const double client_cpu = process_cpu_ms(getpid()) - client_cpu_start;
  g_signal_handler_disconnect(clock, before_id);
  g_signal_handler_disconnect(clock, after_id);

  std::vector<double> intervals;
  for (std::size_t i = 1; i < log.frame_times.size(); ++i) {
    intervals.push_back(static_cast<double>(log.frame_times[i] - log.frame_times[i - 1]) / 1000.0);
  }
  const double per_thousand_total = (rss_shown - rss_start) / (row_count / 1000.0);
  const double per_thousand_table = (rss_shown - rss_rows) / (row_count / 1000.0);
  std::printf("rows: %d (built in %.0f ms)\n", row_count, build_ms);
  std::printf("first paint after hand-over: %.1f ms (all rows indexed after %.0f ms)\n", first_paint - handed,
              indexed);
  std::printf("scroll: %zu frames in %.1f s, %.0f px per frame\n", log.paint_ms.size(), scroll_ms / 1000.0,
              step);
  std::printf("frame work (before-paint..after-paint): worst %.2f ms, 99th %.2f ms, median %.2f ms\n",
              percentile(log.paint_ms, 1.0), percentile(log.paint_ms, 0.99), percentile(log.paint_ms, 0.5));
  const auto over = [](const std::vector<double>& values, double limit) {
    return std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; });
  };
  std::printf("frames with more than 16 ms of work: %ld (%ld in CPU time); frames late by a refresh: %ld\n",
              static_cast<long>(over(log.paint_ms, 16)), static_cast<long>(over(log.cpu_ms, 16)),
              static_cast<long>(over(intervals, 25)));
  std::printf("which (first 20):");
  int listed = 0;
  for (std::size_t i = 0; i < log.paint_ms.size() && listed < 20; ++i) {
    if (log.paint_ms[i] <= 16) continue;
    std::printf(" #%zu (%.1f ms, CPU %.1f ms, %.0f requests)", i, log.paint_ms[i], log.cpu_ms[i],
                i < log.requests.size() ? log.requests[i] : 0.0);
    ++listed;
  }
  std::printf("\n");
  // The frames over the budget of a 120 Hz refresh, with what else they held.
  std::printf("frames with more than 8.3 ms of work: %ld (%ld in CPU time); which (first 20):",
              static_cast<long>(over(log.paint_ms, 8.3)), static_cast<long>(over(log.cpu_ms, 8.3)));
  listed = 0;
  for (std::size_t i = 0; i < log.paint_ms.size() && listed < 20; ++i) {
    if (log.paint_ms[i] <= 8.3) continue;
    std::printf(
        " #%zu at %lld (%.1f ms, CPU %.1f ms, %ld sprites made, %ld page faults, switched out %ld times)", i,
        static_cast<long long>(log.starts[i]), log.paint_ms[i], log.cpu_ms[i], log.made[i], log.faults[i],
        log.preempted[i]);
    ++listed;
  }
  const auto median_of = [](const std::vector<long>& values) {
    std::vector<double> doubles(values.begin(), values.end());
    return percentile(doubles, 0.5);
  };
  std::printf("\nper frame, median: %.0f sprites made, %.0f page faults, switched out %.0f times\n",
              median_of(log.made), median_of(log.faults), median_of(log.preempted));
  std::printf("frame work in CPU time: worst %.2f ms, 99th %.2f ms, median %.2f ms\n",
              percentile(log.cpu_ms, 1.0), percentile(log.cpu_ms, 0.99), percentile(log.cpu_ms, 0.5));
  std::printf("tree views' drawing per frame: worst %.2f ms, 99th %.2f ms, median %.2f ms\n",
              percentile(tree_ms, 1.0), percentile(tree_ms, 0.99), percentile(tree_ms, 0.5));
  std::printf("frame interval (frame clock timings): worst %.2f ms, 99th %.2f ms, median %.2f ms\n",
              percentile(intervals, 1.0), percentile(intervals, 0.99), percentile(intervals, 0.5));
  const double frames = static_cast<double>(std::max<std::size_t>(1, log.paint_ms.size()));
  auto mean = [](const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
  };
  if (log.xdisplay) {
    std::printf("X requests per frame: mean %.0f, median %.0f, 99th %.0f\n", mean(log.requests),
                percentile(log.requests, 0.5), percentile(log.requests, 0.99));
  }
  std::printf("bytes written per frame: mean %.1f KB, median %.1f KB, 99th %.1f KB\n", mean(log.bytes) / 1024,
              percentile(log.bytes, 0.5) / 1024, percentile(log.bytes, 0.99) / 1024);
  if (xvfb > 0) {
    std::printf("X server (Xvfb pid %d) CPU per frame: %.2f ms (%.0f ms over the scroll)\n", xvfb,
                server_cpu / frames, server_cpu);
  } else {
    std::printf("X server CPU per frame: not measured (no Xvfb found for this display)\n");
  }
  std::printf("this process's CPU per frame (all threads): %.2f ms\n", client_cpu / frames);
  const auto& cache = table.grid_view().sprites();
  std::printf("sprites: %zu kept (%.1f MB of pixels on the display), %zu drawn in all\n", cache.size(),
              static_cast<double>(cache.bytes()) / (1024.0 * 1024.0), cache.made());
  std::printf("resident memory: %.1f MB before, +%.1f MB rows built, +%.1f MB shown\n", rss_start,
              rss_rows - rss_start, rss_shown - rss_rows);
  std::printf("per 1,000 rows: %.3f MB in all (rows %.3f MB, table %.3f MB)\n", per_thousand_total,
              (rss_rows - rss_start) / (row_count / 1000.0), per_thousand_table);
  return 0;
}
