// The five platform plug-ins: their own logic against the real toolkit, and
// the doubles that application tests use instead.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/offscreenwindow.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <fstream>

#include "embedding/plugins/desktop_drop.h"
#include "embedding/plugins/file_selector.h"
#include "embedding/plugins/pdf_viewer.h"
#include "embedding/plugins/url_launcher.h"
#include "embedding/plugins/webview_windows.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/runner/loopback_http.h"
#include "tests/ui/runner/private_display.h"
#include "tests/ui/runner/webkit_sandbox.h"
#include "tests/ui/runner/x_input.h"

namespace {

namespace fs = std::filesystem;
using namespace quenlo::embedding;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Initialising this global registers the environment before main runs, so it is set up ahead of
// the first test. Googletest owns and deletes the object; the pointer itself is never read, hence
// maybe_unused.
[[maybe_unused]] testing::Environment* const kWebKit =
    testing::AddGlobalTestEnvironment(new test::WebKitSandboxEnvironment);

// Parent directories come first because an ofstream does not create them. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of its statement, so the content has
// been handed to the system when the function returns.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// ---- drag and drop ---------------------------------------------------------

TEST(DesktopDrop, UriListGivesLocalPathsOnly) {
  // The sample mixes CRLF and bare LF endings, and its last entry has no line end at all, so the
  // parser may not depend on a terminator.
  const std::string list =
      "# a comment\r\n"
      "file:///tmp/report.csv\r\n"
      "\r\n"
      "file:///tmp/with%20space/%D0%B0%D0%BA%D1%82.pdf\r\n"
      "https://quenlo.app/page\r\n"
      "file://localhost/srv/units.json\n"
      "not a uri\n"
      "file:///tmp/last.json";
  // Order is kept and percent escapes are decoded as UTF-8 bytes: %20 becomes a space, and the six
  // bytes D0 B0 D0 BA D1 82 become three Cyrillic letters. The host "localhost" counts as local,
  // while the https entry is dropped.
  EXPECT_EQ(local_paths_from_uri_list(list),
            (std::vector<std::string>{"/tmp/report.csv", "/tmp/with space/акт.pdf", "/srv/units.json",
                                      "/tmp/last.json"}));
  EXPECT_TRUE(local_paths_from_uri_list("").empty());
  EXPECT_TRUE(local_paths_from_uri_list("\n\n# only comments\n").empty());
}

// Two windows side by side: a drag source offering files, and the drop
// target. The pointer is driven through XTEST, so GTK runs a real XDND
// exchange between them, on a display of this test alone.
TEST(DesktopDrop, ARealDragReportsEnterMovesExitAndTheDroppedPaths) {
  // Declared before the windows so that it is destroyed after them; they live on its screen.
  test::PrivateDisplay x;
  ASSERT_TRUE(x.display()) << "cannot start Xvfb";
  Gtk::Window source_window, target_window;
  // The screen is chosen before the windows are shown, so their X windows are created on the
  // private display rather than the default one.
  gtk_window_set_screen(source_window.gobj(), x.screen());
  gtk_window_set_screen(target_window.gobj(), x.screen());
  Gtk::EventBox source, target;
  source_window.add(source);
  target_window.add(target);
  source_window.set_default_size(200, 200);
  target_window.set_default_size(200, 200);
  // With a width of 200, the source covers x from 0 to 200 and the target starts at 400. The gap
  // between them belongs to neither window.
  source_window.move(0, 0);
  target_window.move(400, 0);

  GtkTargetEntry entry{const_cast<char*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(GTK_WIDGET(source.gobj()), GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
  // The unary plus turns the captureless lambda into a plain function pointer, which the
  // G_CALLBACK cast needs. GTK calls it when the target asks for the data. The https address is
  // offered to show that it does not reach the dropped paths.
  auto offer_files = +[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    const gchar* uris[] = {"file:///tmp/a%20b.json", "https://quenlo.app/x", "file:///tmp/c.csv", nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
  };
  g_signal_connect(source.gobj(), "drag-data-get", G_CALLBACK(offer_files), nullptr);

  GtkDesktopDrop drop(target);
  std::vector<DropEvent> events;
  drop.signal_drop_event().connect([&](const DropEvent& e) { events.push_back(e); });

  source_window.show_all();
  target_window.show_all();
  // The widgets must be mapped before their origins mean anything; the extra 200 ms lets the
  // window positions settle.
  ASSERT_TRUE(test::run_until([&] { return source.get_mapped() && target.get_mapped(); }));
  test::pump_for(milliseconds(200));
  // XTEST moves the pointer in root-window coordinates, so the origins of both event boxes are
  // read once and used as offsets below.
  int sx, sy, tx, ty;
  source.get_window()->get_origin(sx, sy);
  target.get_window()->get_origin(tx, ty);

  GtkWidget* any = GTK_WIDGET(source.gobj());
  // Moves in 15 steps and runs the loop after each, so GTK sees a series of motions rather than
  // one jump. Multiplying before dividing makes the last step land exactly on to_x: from 100 to
  // 460 the steps are 124, 148 and so on up to 460.
  auto glide = [&](int from_x, int to_x, int y) {
    for (int step = 1; step <= 15; ++step) {
      x_move_pointer(any, from_x + step * (to_x - from_x) / 15, y);
      test::pump_for(milliseconds(30));
    }
  };
  auto count = [&](DropEvent::Kind kind) {
    return std::count_if(events.begin(), events.end(), [&](const DropEvent& e) { return e.kind == kind; });
  };
  // The pointer rests in the middle of the source before the press, so the press reaches the drag
  // source. The drag itself starts with the motion that follows.
  x_move_pointer(any, sx + 100, sy + 100);
  test::pump_for(milliseconds(100));
  x_button(any, true);
  test::pump_for(milliseconds(100));
  // Past the drag threshold and over the target, back out, then in again and drop.
  glide(sx + 100, tx + 60, sy + 100);
  // Each stage waits for its own event before the pointer moves on; otherwise a quick leave could
  // overtake the enter it is meant to follow.
  ASSERT_TRUE(test::run_until([&] { return count(DropEvent::Kind::kEntered) == 1; }, seconds(5)));
  // This ends at x offset 150, back inside the 200 px wide source, with the button still held.
  glide(tx + 60, sx + 150, sy + 100);
  ASSERT_TRUE(test::run_until([&] { return count(DropEvent::Kind::kExited) == 1; }, seconds(5)));
  // The last point is (70, 50) inside the target, the position the drop is checked against below.
  glide(sx + 150, tx + 70, ty + 50);
  ASSERT_TRUE(test::run_until([&] { return count(DropEvent::Kind::kEntered) == 2; }, seconds(5)));
  x_button(any, false);
  // Reading back() is valid here because the waits above have already put events in the list.
  ASSERT_TRUE(test::run_until([&] { return events.back().kind == DropEvent::Kind::kDropped; }, seconds(5)));
  // Leaves time for a stray exit after the drop to arrive, which would then show up in the phases.
  test::pump_for(milliseconds(100));

  // Entered, moves, exited; entered, moves, dropped (a drop ends the drag without an exit).
  std::vector<DropEvent::Kind> phases;
  for (const DropEvent& e : events) {
    // The number of moves depends on how motion events are delivered, so they are left out of the
    // exact sequence and checked by a lower bound.
    if (e.kind != DropEvent::Kind::kMoved) phases.push_back(e.kind);
  }
  EXPECT_EQ(phases, (std::vector<DropEvent::Kind>{DropEvent::Kind::kEntered, DropEvent::Kind::kExited,
                                                  DropEvent::Kind::kEntered, DropEvent::Kind::kDropped}));
  EXPECT_GT(count(DropEvent::Kind::kMoved), 2);
  const DropEvent& dropped = events.back();
  EXPECT_EQ(dropped.paths, (std::vector<std::string>{"/tmp/a b.json", "/tmp/c.csv"}));
  // Drop coordinates are relative to the target widget, not to the screen; two pixels of tolerance
  // are allowed.
  EXPECT_NEAR(dropped.x, 70, 2);
  EXPECT_NEAR(dropped.y, 50, 2);
}

// ---- PDF -------------------------------------------------------------------

// Two pages: 200 x 100 points filled red, 300 x 400 points filled blue.
ByteBuffer two_page_pdf() {
  // Receives the file through the stream callback below, so it must outlive the surface. It is a
  // complete PDF only after the surface is finished.
  ByteBuffer out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo may hand over the file in several pieces, so each one is appended to the buffer
        // passed as the closure.
        auto* buffer = static_cast<ByteBuffer*>(closure);
        buffer->insert(buffer->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out, 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  // A new size applies to the current page, so it is set after the first page is emitted and
  // before anything is drawn on the second.
  cairo_pdf_surface_set_size(surface, 300, 400);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes out what remains of the PDF, including its trailer. Without it the returned
  // bytes could not be opened.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

// The colour (r, g, b) at (x, y) of page `index` rendered at `scale`.
std::array<int, 3> rendered_pixel(const PdfDocument& doc, int index, double scale, int x, int y) {
  // The image is the page size times the scale, cut to whole pixels: a 300 x 400 page at 0.5 gives
  // 150 x 200. The caller's x and y are in those pixels and must lie inside them.
  const auto [w, h] = doc.page_size(index);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w * scale),
                                                      static_cast<int>(h * scale));
  cairo_t* cr = cairo_create(image);
  doc.render(index, cr, scale);
  cairo_destroy(cr);
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(image);
  // The stride is in bytes and may include padding, so the row is found with byte arithmetic
  // before it is viewed as 32-bit pixels.
  const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
  // RGB24 keeps a pixel in a native-endian 32-bit integer with red in bits 16 to 23, so shifting
  // works on either byte order. The value is copied out before the surface that owns the memory is
  // destroyed.
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  cairo_surface_destroy(image);
  return {int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)};
}

// The pages differ in both size and colour, so mixing them up fails. On the second page at half
// scale the image is 200 rows high; reading row 190 shows that the drawing reaches nearly to the
// bottom.
TEST(PdfViewer, OpensBytesAndRendersEachPage) {
  std::string error;
  auto doc = PdfDocument::open(two_page_pdf(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->page_count(), 2);
  EXPECT_EQ(doc->page_size(0), std::make_pair(200.0, 100.0));
  EXPECT_EQ(doc->page_size(1), std::make_pair(300.0, 400.0));
  EXPECT_EQ(rendered_pixel(*doc, 0, 1.0, 100, 50), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rendered_pixel(*doc, 1, 0.5, 10, 190), (std::array<int, 3>{0, 0, 255}));
}

// Covers no bytes at all, a PDF header with no document behind it, and bytes without that header.
// The error string is fresh for each input, so text left from an earlier one cannot satisfy the
// check.
TEST(PdfViewer, RefusesWhatIsNotAPdf) {
  const ByteBuffer not_pdf{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', 'x'};
  for (const ByteBuffer& bytes : {ByteBuffer{}, not_pdf, ByteBuffer{0xff, 0xd8, 0xff, 0xe0}}) {
    std::string error;
    EXPECT_FALSE(PdfDocument::open(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

// Creating the view succeeds even for broken bytes. The failure comes from the main loop, which
// gives the caller time to connect to the signal first.
TEST(PdfViewer, AViewOfBrokenBytesAnnouncesTheFailureLater) {
  PopplerPdfViewer viewer;
  auto view = viewer.create_view(ByteBuffer{'n', 'o', 'p', 'e'});
  std::vector<std::string> failures;
  view->signal_load_failed().connect([&](const std::string& e) { failures.push_back(e); });
  EXPECT_FALSE(view->loaded());
  EXPECT_EQ(view->page_count(), 0);
  ASSERT_TRUE(test::run_until([&] { return !failures.empty(); }));
  // Runs the loop a little longer to show that the failure is announced once and not repeated.
  test::pump_for(milliseconds(50));
  EXPECT_EQ(failures.size(), 1u);

  // A view destroyed before that turn announces nothing.
  auto short_lived = viewer.create_view(ByteBuffer{});
  bool announced = false;
  short_lived->signal_load_failed().connect([&](const std::string&) { announced = true; });
  short_lived.reset();
  test::pump_for(milliseconds(50));
  EXPECT_FALSE(announced);
}

TEST(PdfViewer, FitsTheWidthZoomsAndPages) {
  PopplerPdfViewer viewer;
  auto view = viewer.create_view(two_page_pdf());
  ASSERT_TRUE(view->loaded());
  EXPECT_EQ(view->page_count(), 2);
  Gtk::Window window;
  // 324 is 300 plus two margins of 12, so fitting the width gives zoom 1.0. The later resize to
  // 624 leaves 600 for the same 300 points, which gives 2.0.
  window.set_default_size(324, 300);
  window.add(view->widget());
  window.show_all();
  // The widest page (300 pt) fills the width inside the 12 px margins.
  ASSERT_TRUE(test::run_until(
      [&] { return std::abs(view->zoom() - 1.0) < 0.01 && view->widget().get_allocated_width() == 324; }));
  EXPECT_TRUE(view->fits_width());
  window.resize(624, 300);
  EXPECT_TRUE(test::run_until([&] { return std::abs(view->zoom() - 2.0) < 0.01; })) << view->zoom();

  // Setting a zoom by hand switches width fitting off, and a value above the range is cut to
  // kMaxZoom.
  view->set_zoom(100);
  EXPECT_FALSE(view->fits_width());
  EXPECT_EQ(view->zoom(), PdfView::kMaxZoom);
  view->set_zoom(1.0);
  // Lets the new zoom be laid out first, since going to a page relies on where the pages now lie.
  // Page numbers count from 0.
  test::pump_for(milliseconds(100));
  EXPECT_EQ(view->current_page(), 0);
  view->go_to_page(1);
  test::pump_for(milliseconds(100));
  EXPECT_EQ(view->current_page(), 1);
  view->go_to_page(99);  // clamped to the last page
  EXPECT_EQ(view->current_page(), 1);
  view->fit_width();
  EXPECT_TRUE(view->fits_width());
  // Takes the view's widget out while both objects are alive. Locals are destroyed in reverse
  // order, so the window would otherwise go first with the widget still inside.
  window.remove();
}

// Pages of 600 x 800 points, all green but page `red` filled red.
ByteBuffer long_pdf(int pages, int red) {
  ByteBuffer out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* buffer = static_cast<ByteBuffer*>(closure);
        buffer->insert(buffer->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out, 600, 800);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < pages; ++i) {
    // The chosen page gets (1, 0, 0) and the others (0, 1, 0). Pages count from 0, and an index
    // outside the document leaves them all green.
    cairo_set_source_rgb(cr, i == red ? 1 : 0, i == red ? 0 : 1, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

// A document far taller than any window system's window (120 pages of about
// 800 px) scrolls to its far pages and draws them there.
TEST(PdfViewer, DrawsPagesFarDownALongDocument) {
  PopplerPdfViewer viewer;
  auto view = viewer.create_view(long_pdf(120, 100));
  ASSERT_EQ(view->page_count(), 120);
  // An offscreen window draws into memory, so its pixels can be read back whatever is on the
  // screen.
  Gtk::OffscreenWindow window;
  // 624 less two 12 px margins is 600, the page width, so zoom is 1.0 and a page is 800 px high.
  // Page 100 then starts at 80,000 px or further, beyond the 16-bit coordinates of X11.
  window.set_size_request(624, 400);
  window.add(view->widget());
  window.show_all();
  ASSERT_TRUE(test::run_until([&] { return std::abs(view->zoom() - 1.0) < 0.01; }));
  auto centre_of_page = [&](int page) {
    view->go_to_page(page);
    // Scrolling and redrawing happen in the main loop, so the picture is taken only after it has
    // run.
    test::pump_for(milliseconds(200));
    EXPECT_EQ(view->current_page(), page);
    // The returned pixbuf is a new reference, released below once the three colour bytes have been
    // copied.
    GdkPixbuf* shot = gtk_offscreen_window_get_pixbuf(window.gobj());
    // Samples the middle of the 624 x 400 view: row 200, column 312. A page is twice as high as
    // the view, so this point falls within the page just scrolled to.
    const guchar* p = gdk_pixbuf_get_pixels(shot) + 200 * gdk_pixbuf_get_rowstride(shot) +
                      312 * gdk_pixbuf_get_n_channels(shot);
    std::array<int, 3> rgb{p[0], p[1], p[2]};
    g_object_unref(shot);
    return rgb;
  };
  // The neighbouring page is green, so being one page off would show. Going back to page 100
  // checks that a page is drawn again after it has been left.
  EXPECT_EQ(centre_of_page(100), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(centre_of_page(99), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(centre_of_page(100), (std::array<int, 3>{255, 0, 0}));
  window.remove();
}

// ---- URL launcher ----------------------------------------------------------

// A handler for the scheme "x-quenlo-test" that records the address it got.
class UrlHandlerFixture : public testing::Test {
 protected:
  // Runs before each test of the fixture and installs the handler in the user's XDG directories.
  // Both variables must be set, since a path cannot be built from a null pointer.
  UrlHandlerFixture() {
    const fs::path data = g_getenv("XDG_DATA_HOME");
    const fs::path config = g_getenv("XDG_CONFIG_HOME");
    script = data / "quenlo-test-handler.sh";
    record = data / "launched.txt";
    // The script writes to a temporary name and then renames it, so the record appears with its
    // full text. A test can therefore wait for the file to exist and read it straight away.
    write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.string() + ".tmp\" && mv \"" +
                           record.string() + ".tmp\" \"" + record.string() + "\"\n");
    // The handler is started as a program, so it needs the execute permission that a newly written
    // file lacks.
    fs::permissions(script, fs::perms::owner_all);
    // The MimeType entry ties the scheme to this application, and %u in Exec is replaced by the
    // address, which the script receives as its first argument.
    write_file(data / "applications" / "quenlo-test-handler.desktop",
               "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + script.string() +
                   " %u\nMimeType=x-scheme-handler/x-quenlo-test;\nNoDisplay=true\n");
    // Makes the application the default for the scheme, naming it by the file name of its desktop
    // entry.
    write_file(config / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/x-quenlo-test=quenlo-test-handler.desktop\n");
  }

  fs::path script, record;
  // The launcher takes a widget to work from; this label is placed in no window.
  Gtk::Label anchor;
};

TEST_F(UrlHandlerFixture, LaunchesTheSchemesHandler) {
  GioUrlLauncher launcher(anchor);
  // Empty until the callback runs, which keeps "no answer yet" apart from an answer of false.
  std::optional<bool> launched;
  Operation op = launcher.launch("x-quenlo-test:open?doc=42", [&](bool ok) { launched = ok; });
  EXPECT_FALSE(launched.has_value());  // never inside the call
  ASSERT_TRUE(test::run_until([&] { return launched.has_value(); }));
  EXPECT_TRUE(*launched);
  // The launcher can answer before the started script has done its work, so the record needs a
  // wait of its own.
  ASSERT_TRUE(test::run_until([&] { return fs::exists(record); }));
  std::ifstream in(record);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "x-quenlo-test:open?doc=42");
}

TEST_F(UrlHandlerFixture, RefusesInvalidAddressesAndSchemesWithoutHandler) {
  GioUrlLauncher launcher(anchor);
  // An empty address, text with no scheme, and a well-formed address whose scheme has no handler.
  // All three end in an answer of false, not in silence.
  for (const char* url : {"", "not an address", "x-no-such-handler-q:1"}) {
    std::optional<bool> launched;
    Operation op = launcher.launch(url, [&](bool ok) { launched = ok; });
    ASSERT_TRUE(test::run_until([&] { return launched.has_value(); })) << url;
    EXPECT_FALSE(*launched) << url;
  }
  // A cancelled launch never answers.
  bool answered = false;
  // The same address was answered with false in the loop above, so the silence here comes from the
  // cancellation.
  launcher.launch("not an address", [&](bool) { answered = true; }).cancel();
  test::pump_for(milliseconds(100));
  EXPECT_FALSE(answered);
}

// ---- web-view windows ------------------------------------------------------

TEST(WebViewWindows, ArgumentConvention) {
  // The marker comes first, then the address, then the title. The next checks parse the same list
  // back.
  EXPECT_EQ(webview_window_arguments({"https://quenlo.app/help", "Справка"}),
            (std::vector<std::string>{"--webview-window", "https://quenlo.app/help", "Справка"}));
  auto parsed = parse_webview_window_arguments({"--webview-window", "https://quenlo.app/help", "Справка"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->url, "https://quenlo.app/help");
  EXPECT_EQ(parsed->title, "Справка");
  EXPECT_FALSE(parse_webview_window_arguments({}));
  // The marker counts only in first place; elsewhere the arguments are not taken as a request for
  // a web-view window.
  EXPECT_FALSE(parse_webview_window_arguments({"--flag", "--webview-window"}));
  for (const char* bad : {"javascript:alert(1)", "data:text/html,x", "no address"}) {
    // A marked list with an unusable address still parses, but with the address emptied. The
    // caller can so tell "ours but unusable" from "not ours".
    auto p = parse_webview_window_arguments({"--webview-window", bad});
    ASSERT_TRUE(p) << bad;
    EXPECT_EQ(p->url, "") << bad;
  }
  EXPECT_EQ(parse_webview_window_arguments({"--webview-window"})->url, "");
}

TEST(WebViewWindows, OpensFollowsTheAddressAndCloses) {
  test::LoopbackHttp server;
  // The window opens at an address that redirects, so the expected final address can only come
  // from following the navigation.
  server.redirect("/moved", server.base() + "/page");
  server.page("/page", "<html><head><title>Страница</title></head><body>hi</body></html>");
  int ended = 0;
  GtkWebViewWindows windows([&] { ++ended; });
  auto window = windows.open(server.base() + "/moved", {});
  std::vector<std::string> urls;
  int closed = 0;
  window->signal_url_changed().connect([&](const std::string& u) { urls.push_back(u); });
  window->signal_closed().connect([&] { ++closed; });
  // The long limit leaves room for the web engine to start up.
  ASSERT_TRUE(test::run_until([&] { return window->url() == server.base() + "/page"; }, seconds(30)));
  EXPECT_FALSE(urls.empty());
  EXPECT_EQ(windows.open_windows(), 1u);
  // Closing takes effect inside the call: the signal, the open state and the window count are
  // checked without running the loop.
  window->close();
  EXPECT_FALSE(window->is_open());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(windows.open_windows(), 0u);
  window->close();  // a closed window's handle does nothing
  window->load_url(server.base() + "/page");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ended, 0);  // an ordinary window does not end the process
}

TEST(WebViewWindows, AWindowProcessEndsWhenItsWindowCloses) {
  test::LoopbackHttp server;
  server.page("/help", "<html><body>help</body></html>");
  int ended = 0;
  GtkWebViewWindows windows([&] { ++ended; });
  // The return value says whether the arguments were meant for this plug-in. When they are not, no
  // window is opened.
  EXPECT_FALSE(windows.consume_title_bar({}));
  EXPECT_FALSE(windows.consume_title_bar({"--verbose"}));
  EXPECT_EQ(windows.open_windows(), 0u);

  ASSERT_TRUE(windows.consume_title_bar(webview_window_arguments({server.base() + "/help", "Справка"})));
  ASSERT_EQ(windows.open_windows(), 1u);
  // The call gives back no handle, so the window is looked up among the toplevels by its title.
  // g_strcmp0 also accepts windows that have none.
  GtkWindow* window = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it; it = it->next) {
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(it->data)), "Справка") == 0) window = GTK_WINDOW(it->data);
  }
  // Frees the list alone; the windows in it are not owned by the caller.
  g_list_free(toplevels);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(test::run_until([&] { return server.hits("/help") > 0; }, seconds(30)));
  // Asks for the close as a user would, and GTK carries it out from the main loop, hence the wait
  // that follows.
  gtk_window_close(window);
  ASSERT_TRUE(test::run_until([&] { return ended == 1; }));
  EXPECT_EQ(windows.open_windows(), 0u);

  // Marked but unusable: still this plug-in's process, which ends at once.
  EXPECT_TRUE(windows.consume_title_bar({"--webview-window", "javascript:void(0)"}));
  EXPECT_EQ(ended, 1);  // not inside the call
  ASSERT_TRUE(test::run_until([&] { return ended == 2; }));
  EXPECT_EQ(windows.open_windows(), 0u);
}

// ---- file reading ----------------------------------------------------------

TEST(FileSelector, ExtensionFiltersMatchAnyLetterCase) {
  // Each letter becomes a set of its two cases, while digits and dots stay as they are. A glob
  // character is put in brackets, so "*" matches just itself.
  EXPECT_EQ(any_case_extension_glob("csv"), "*.[cC][sS][vV]");
  EXPECT_EQ(any_case_extension_glob("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(any_case_extension_glob("7z"), "*.7[zZ]");
  EXPECT_EQ(any_case_extension_glob("a*b"), "*.[aA][*][bB]");
}

TEST(FileSelector, ReadsPickedFilesWholeAndInChunks) {
  test::TempDir dir;
  // 204,807 bytes, deliberately not a round number, so the last chunk is a partial one.
  std::string content(200 * 1024 + 7, '\0');
  // The product is cut to one byte: i = 9 gives 279, stored as 23. As 31 is odd, 256 steps in a
  // row produce all 256 byte values, including zeros and line ends that a text-minded read would
  // spoil.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
  write_file(dir / "данные.csv", content);
  GFile* gfile = g_file_new_for_path((dir / "данные.csv").c_str());
  const PickedFile picked = picked_file_from_gfile(gfile);
  // The picked file is used after this release, so it must not depend on the GFile.
  g_object_unref(gfile);
  EXPECT_EQ(picked.name, "данные.csv");
  EXPECT_EQ(picked.path, (dir / "данные.csv").string());
  // A search from the end limited to position 0 is a test for a prefix.
  EXPECT_EQ(picked.uri.rfind("file:///", 0), 0u);

  Gtk::Label anchor;
  GtkFileSelector files(anchor);
  std::optional<ReadResult> whole;
  // The limit of 1,048,576 bytes is above the file size, so the whole content is expected.
  Operation read = files.read_bytes(picked, 1u << 20, [&](ReadResult r) { whole = std::move(r); });
  EXPECT_FALSE(whole);
  ASSERT_TRUE(test::run_until([&] { return whole.has_value(); }));
  EXPECT_FALSE(whole->error);
  EXPECT_EQ(std::string(whole->bytes.begin(), whole->bytes.end()), content);

  // By path alone, in chunks.
  std::vector<ByteBuffer> chunks;
  // The outer optional tells whether the end callback has run, the inner one whether it brought an
  // error.
  std::optional<std::optional<FileError>> end;
  Operation stream = files.read_chunks(
      PickedFile{"", "", picked.path}, [&](const ByteBuffer& c) { chunks.push_back(c); },
      [&](std::optional<FileError> e) { end = std::move(e); });
  ASSERT_TRUE(test::run_until([&] { return end.has_value(); }));
  EXPECT_FALSE(*end);
  // Shows that the file does not come in one piece. Chunks of 64 KiB would just meet this: three
  // full ones make 196,608 bytes and the fourth holds the remaining 8,199.
  EXPECT_GE(chunks.size(), 4u);
  std::string joined;
  for (const auto& c : chunks) joined.append(c.begin(), c.end());
  EXPECT_EQ(joined, content);
}

TEST(FileSelector, ReadFailuresAndCancellation) {
  Gtk::Label anchor;
  GtkFileSelector files(anchor);
  std::optional<ReadResult> missing;
  Operation a = files.read_bytes(PickedFile{"x", "", "/nonexistent/quenlo/file"}, 100,
                                 [&](ReadResult r) { missing = r; });
  ASSERT_TRUE(test::run_until([&] { return missing.has_value(); }));
  ASSERT_TRUE(missing->error);
  // The type joins the GLib error domain and the name of the code with a colon.
  EXPECT_EQ(missing->error->type, "g-io-error-quark:not-found");
  EXPECT_TRUE(missing->bytes.empty());

  std::optional<ReadResult> nothing;
  // With neither address nor path there is nothing to open, and this too is reported through the
  // callback.
  Operation b = files.read_bytes(PickedFile{}, 100, [&](ReadResult r) { nothing = r; });
  ASSERT_TRUE(test::run_until([&] { return nothing.has_value(); }));
  EXPECT_TRUE(nothing->error);

  test::TempDir dir;
  write_file(dir / "f.txt", "content");
  bool answered = false;
  // The returned handle is not kept, so it is destroyed at the end of this statement, and that
  // cancels the read. Code that wants the answer must hold on to its Operation.
  files.read_bytes(PickedFile{"f", "", (dir / "f.txt").string()}, 100, [&](ReadResult) { answered = true; });
  Operation chunks = files.read_chunks(
      PickedFile{"f", "", (dir / "f.txt").string()}, [&](const ByteBuffer&) { answered = true; },
      [&](std::optional<FileError>) { answered = true; });
  chunks.cancel();
  test::pump_for(milliseconds(200));
  EXPECT_FALSE(answered);  // both handles gone: neither callback ran
}

// A picked file is read no further than the limit, whatever size it tells:
// a character device tells 0 and has no end, a sparse file tells its size.
TEST(FileSelector, AReadStopsOnePastItsLimitWhateverTheFileTells) {
  test::TempDir dir;
  const auto sparse = dir / "sparse.csv";
  write_file(sparse, "");
  // Extends the empty file to 50 million bytes without writing them.
  std::filesystem::resize_file(sparse, 50'000'000);
  Gtk::Label anchor;
  GtkFileSelector files(anchor);
  for (const std::string& path : {sparse.string(), std::string("/dev/zero")}) {
    std::optional<ReadResult> read;
    Operation reading =
        files.read_bytes(PickedFile{"f", "", path}, 1000, [&](ReadResult r) { read = std::move(r); });
    ASSERT_TRUE(test::run_until([&] { return read.has_value(); })) << path;
    EXPECT_FALSE(read->error) << path;
    // One byte more than the limit, and no error: a caller recognises a file that is too long by a
    // result above 1000.
    ASSERT_EQ(read->bytes.size(), 1001u) << path;
  }
}

// ---- the doubles -----------------------------------------------------------

TEST(FakePlugins, ScriptedAnswersComeLaterAndHonourCancellation) {
  test::FakePluginRegistry registry;
  auto files = registry.find<FileSelector>(FileSelector::kName);
  ASSERT_TRUE(files);
  // One entry answers one call of open_files, here with two files.
  registry.files->picks.push_back(
      {PickedFile{"a.csv", "file:///a.csv", "/a.csv"}, PickedFile{"b.csv", "", "/b.csv"}});
  // Reads are scripted per address and used up in order: first an empty file, then "xy".
  registry.files->reads["file:///a.csv"].push_back(ReadResult{{}, std::nullopt});
  registry.files->reads["file:///a.csv"].push_back(ReadResult{{'x', 'y'}, std::nullopt});

  std::optional<std::vector<PickedFile>> picked;
  OpenFilesOptions options;
  options.multiple = true;
  options.filters = {FileFilter{"CSV", {"csv"}}};
  Operation pick = files->open_files(options, [&](std::vector<PickedFile> f) { picked = std::move(f); });
  EXPECT_FALSE(picked);
  ASSERT_TRUE(test::run_until([&] { return picked.has_value(); }));
  EXPECT_EQ(picked->size(), 2u);
  ASSERT_EQ(registry.files->open_requests.size(), 1u);
  EXPECT_EQ(registry.files->open_requests[0].filters[0].extensions, std::vector<std::string>{"csv"});

  std::vector<ReadResult> reads;
  // The handle lives until the end of the loop body, so each read is waited for before the next
  // begins. The third finds the script used up.
  for (int i = 0; i < 3; ++i) {
    Operation r = files->read_bytes((*picked)[0], 100, [&](ReadResult x) { reads.push_back(std::move(x)); });
    test::run_until([&] { return reads.size() == static_cast<std::size_t>(i + 1); });
  }
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_TRUE(reads[0].bytes.empty());
  EXPECT_EQ(reads[1].bytes, (ByteBuffer{'x', 'y'}));
  EXPECT_TRUE(reads[2].error);  // nothing scripted any more

  // Nothing scripted: a cancelled dialog. A cancelled handle: no answer at all.
  std::optional<std::vector<PickedFile>> cancelled_pick;
  Operation none = files->open_files({}, [&](std::vector<PickedFile> f) { cancelled_pick = std::move(f); });
  bool answered = false;
  files
      ->save_bytes({}, std::make_shared<const ByteBuffer>(ByteBuffer{'1'}),
                   [&](SaveResult) { answered = true; })
      .cancel();
  ASSERT_TRUE(test::run_until([&] { return cancelled_pick.has_value(); }));
  EXPECT_TRUE(cancelled_pick->empty());
  EXPECT_FALSE(answered);
  // The request is recorded although its answer was cancelled.
  EXPECT_EQ(registry.files->save_requests.size(), 1u);
}

TEST(FakePlugins, EveryDoubleIsFoundUnderItsRealName) {
  test::FakePluginRegistry registry;
  EXPECT_TRUE(registry.find<DesktopDrop>(DesktopDrop::kName));
  EXPECT_TRUE(registry.find<WebViewWindows>(WebViewWindows::kName));
  EXPECT_TRUE(registry.find<PdfViewer>(PdfViewer::kName));
  EXPECT_TRUE(registry.find<UrlLauncher>(UrlLauncher::kName));
  EXPECT_FALSE(registry.find<UrlLauncher>(PdfViewer::kName));  // the wrong interface

  std::vector<DropEvent::Kind> kinds;
  registry.drop->signal_drop_event().connect([&](const DropEvent& e) { kinds.push_back(e.kind); });
  // Emits its events inside the call, so they can be checked without running the loop.
  registry.drop->drop({"/tmp/x.json"});
  EXPECT_EQ(kinds, (std::vector<DropEvent::Kind>{DropEvent::Kind::kEntered, DropEvent::Kind::kDropped}));

  EXPECT_TRUE(registry.webviews->consume_title_bar(webview_window_arguments({"https://quenlo.app", ""})));
  EXPECT_FALSE(registry.webviews->consume_title_bar({"--other"}));
  // Arguments that were turned down are not recorded.
  EXPECT_EQ(registry.webviews->consumed.size(), 1u);

  // Set before the view is created; like the real viewer, the double announces the failure from
  // the main loop.
  registry.pdf->failure = "broken";
  auto view = registry.pdf->create_view({'1'});
  std::string failure;
  view->signal_load_failed().connect([&](const std::string& e) { failure = e; });
  ASSERT_TRUE(test::run_until([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "broken");

  registry.urls->result = false;
  std::optional<bool> launched;
  Operation op = registry.urls->launch("mailto:a@b.c", [&](bool ok) { launched = ok; });
  ASSERT_TRUE(test::run_until([&] { return launched.has_value(); }));
  EXPECT_FALSE(*launched);
  // The address is recorded even when the scripted answer is false.
  EXPECT_EQ(registry.urls->launched, std::vector<std::string>{"mailto:a@b.c"});
}

}  // namespace
