/*
 * Builds the application's frame in a real window, with a small set of pages, so tests can move
 * between routes, resize, switch language and read back what is drawn. The constructor goes from
 * preferences, language and theme to navigation, then to the overlay and the frame context, and
 * last to the pages and the window; the destructor takes the screens down before the services they
 * use. Each route makes its page anew when visited and enters the page's layout, if it has one, in
 * a shared list. Most helpers act and then run the main loop until the screen has caught up.
 */
#include "tests/ui/frame/frame_fixture.h"

#include <fmt/format.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/liststore.h>

#include <algorithm>

#include "app/helpers/theme/admin_theme.h"
#include "app/view/error_pages/error_404_screen.h"
#include "app/view/layouts/frame_widgets.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/widget_route_content.h"
#include "tests/support/main_loop.h"

namespace test {
namespace {

using namespace std::chrono_literals;

// The arguments are copied into the coroutine, so changing the fixture's values later does not
// affect a call already made. The exception is thrown inside the coroutine body, so it goes to the
// task's promise and stands for a server that cannot be reached.
app::Task<std::string> health_answer(std::string version, bool fails) {
  if (fails) throw std::runtime_error("unreachable");
  co_return version;
}

// A style of one widget, for the pages' own look.
void widget_css(Gtk::Widget& widget, const std::string& declarations) {
  // A provider added to one widget's own context styles that widget alone and not its children, so
  // the star selector stays harmless here.
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data("* {" + declarations + "}");
  // Five above the application priority, so these declarations win over a theme sheet added at
  // that priority.
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 5);
}

// A Layout that tells the fixture when it goes.
class TrackedLayout : public app::Layout {
 public:
  TrackedLayout(app::FrameContext& frame, std::unique_ptr<Gtk::Widget> child, app::LayoutOptions options,
                std::vector<app::Layout*>& list)
      : app::Layout(frame, std::move(child), options), list_(list) {
    // The list holds plain pointers and owns nothing. It must outlive the layout, because the
    // destructor below takes the pointer out again.
    list_.push_back(this);
  }
  ~TrackedLayout() override { list_.erase(std::remove(list_.begin(), list_.end(), this), list_.end()); }

 private:
  std::vector<app::Layout*>& list_;
};

std::unique_ptr<Gtk::Widget> page_header(const std::string& title, const std::string& subtitle) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* heading = app::make_label(title);
  heading->set_xalign(0);
  widget_css(*heading, "font-size: 22px; font-weight: 700;");
  box->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* line = app::make_label(subtitle);
  line->set_xalign(0);
  line->set_opacity(0.6);
  box->pack_start(*line, Gtk::PACK_SHRINK);
  box->set_margin_bottom(16);
  return box;
}

struct JournalColumns : Gtk::TreeModelColumnRecord {
  // The order of the add() calls fixes the column numbers in the store, and it has to be complete
  // before a store is created from the record. Every column is text, so quantities and dates are
  // formatted before they are stored.
  JournalColumns() {
    add(date);
    add(kind);
    add(product);
    add(quantity);
    add(stock);
  }
  Gtk::TreeModelColumn<Glib::ustring> date, kind, product, quantity, stock;
};

std::unique_ptr<Gtk::Widget> journal_content(JournalPage& page) {
  // Being local, the record is built on the first call, when GTK is already running, and then
  // shared by every journal page.
  static const JournalColumns columns;
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->set_margin_start(24);
  box->set_margin_end(24);
  auto header = page_header("Stock journal", "Receipts, transfers and inventories of the workspace");
  // The unique_ptr gives up the header and manage() hands it to the box, which from then on
  // destroys it.
  box->pack_start(*Gtk::manage(header.release()), Gtk::PACK_SHRINK);
  auto store = Gtk::ListStore::create(columns);
  const char* products[] = {"Rebar A500C 12 mm",   "Cement M500 D0, 50 kg",  "Brick M150 solid",
                            "Mineral wool 100 mm", "Ready-mix concrete B25", "Plywood FK 18 mm"};
  const char* kinds[] = {"Receipt", "Transfer", "Inventory", "Receipt", "Storno"};
  const char* stocks[] = {"Main warehouse", "Site 3 / Block B", "Site 1 / Tower", "Yard"};
  // The rows are computed from the index, with no random values, so pictures of the table can be
  // compared between runs.
  for (int i = 0; i < 200; ++i) {
    auto row = *store->append();
    // The remainders keep every part valid: row 30 gives day 1 + 2 = 3, hour 8 + 0 = 8 and minute
    // 210 % 60 = 30, so 03.03.2025 08:30.
    row[columns.date] = fmt::format("{:02}.03.2025 {:02}:{:02}", 1 + i % 28, 8 + i % 10, (i * 7) % 60);
    // The lists of 5, 6 and 4 entries run in step with the index, so a combination comes back only
    // after 60 rows.
    row[columns.kind] = kinds[i % 5];
    row[columns.product] = products[i % 6];
    // Three padded decimals: row 9 gives 10 + 333 = 343 and 1017 % 1000 = 17, so 343.017.
    row[columns.quantity] = fmt::format("{}.{:03}", 10 + (i * 37) % 900, (i * 113) % 1000);
    row[columns.stock] = stocks[i % 4];
  }
  auto* table = Gtk::make_managed<Gtk::TreeView>(store);
  int index = 0;
  for (auto [title, column] :
       {std::pair{"Date", &columns.date}, std::pair{"Operation", &columns.kind},
        std::pair{"Product", &columns.product}, std::pair{"Quantity", &columns.quantity},
        std::pair{"Warehouse", &columns.stock}}) {
    table->append_column(title, *column);
    auto* view_column = table->get_column(index++);
    view_column->set_resizable(true);
    // Fixed sizing keeps the widths independent of the rows' texts. Quantity, at index 3, gets 260
    // and the other four 150, which makes 860 pixels in all.
    view_column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    view_column->set_fixed_width(index == 3 ? 260 : 150);
  }
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller->set_shadow_type(Gtk::SHADOW_IN);
  scroller->add(*table);
  box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  // These pointers let a test reach the widgets, but the page owns them: they hold only while it
  // exists, and the next visit to the journal replaces them.
  page.scroller = scroller;
  page.table = table;
  return box;
}

std::unique_ptr<Gtk::Widget> list_content() {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_margin_start(24);
  box->set_margin_end(24);
  box->pack_start(*Gtk::manage(page_header("Workspaces", "Your companies and projects").release()),
                  Gtk::PACK_SHRINK);
  // The padding alone takes 40 x 32 = 1280 pixels, more than the 720 of the window's height, so
  // this page has to scroll.
  for (int i = 0; i < 40; ++i) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    widget_css(*card,
               "background-color: @content_card_background; border: 1px solid @content_border;"
               "border-radius: 4px; padding: 16px;");
    auto* name = app::make_label(fmt::format("Project {}", i + 1));
    name->set_xalign(0);
    card->pack_start(*name, Gtk::PACK_SHRINK);
    box->pack_start(*card, Gtk::PACK_SHRINK);
  }
  return box;
}

}  // namespace

FrameFixture::FrameFixture()
    : prefs_file(dir / "prefs" / "preferences.json"),
      translator(source_dir() / "assets" / "lang"),
      current_translator(translator),
      catalog(source_dir() / "assets"),
      customizer(translator, catalog) {
  storage = std::make_unique<app::LocalStorage>(secrets, prefs_file);
  // The preferences are read on the next line, so the storage has to be ready first.
  run_task(storage->init());
  customizer.from_json(storage->preferences().get_string(app::prefs_keys::kThemeCustomizer));
  // Set after the stored settings are read, so the texts are English whatever language those
  // settings name.
  run_task(customizer.change_language(app::Language::from_code("en")));
  notifier = std::make_unique<app::AppNotifier>(customizer, *storage);
  // The notifier is built from the customizer, so the link back can only be made now. It is a
  // plain pointer, which the destructor clears.
  customizer.set_app_notifier(notifier.get());
  style =
      std::make_unique<app::ThemeStyle>(run_task(app::ThemeSheets::read(source_dir() / "assets" / "theme")));
  style->follow(*notifier, customizer);

  navigator = std::make_unique<app::Navigator>(registry);
  navigation = std::make_unique<app::FrameNavigation>(*navigator);
  actions = std::make_unique<app::FrameActions>(customizer, *notifier, session, *navigation);
  assets = run_task(app::FrameAssetsLoad(source_dir()).take());
  session.name_ = "Anna Petrova";
  session.set_roles(kUserBit | kAdminBit | kRootBit);

  overlay = std::make_unique<app::AppOverlay>(notices);
  // The context points into the overlay, the actions and the assets, so all three must exist by
  // now. The health callback reads the fixture's two values at each call, which lets a test change
  // the answer while the frame is up.
  frame = std::make_unique<app::FrameContext>(
      app::FrameContext{customizer,
                        registry,
                        *actions,
                        system_info,
                        *assets,
                        &overlay->modal_layer(),
                        [this] { return health_answer(health_version, health_fails); },
                        {}});

  // Turns a content function into a route's page maker. The inner lambda copies the function and
  // the flag, since it runs at each visit, long after this call has returned.
  auto framed = [this](std::function<std::unique_ptr<Gtk::Widget>()> content, bool scrollable) {
    return [this, content, scrollable]() -> std::unique_ptr<app::RouteContent> {
      return std::make_unique<app::WidgetRouteContent>(std::make_unique<TrackedLayout>(
          *frame, content(), app::LayoutOptions{scrollable, nullptr}, layouts_));
    };
  };
  // Pages made this way have no layout, so current_layout() gives null for them.
  auto bare = [](std::string text) {
    return [text]() -> std::unique_ptr<app::RouteContent> {
      return std::make_unique<app::WidgetRouteContent>(std::make_unique<Gtk::Label>(text));
    };
  };
  std::vector<app::RoutePage> pages;
  pages.push_back({"/auth/login", bare("sign in"), {}});
  pages.push_back({"/",
                   [this]() -> std::unique_ptr<app::RouteContent> {
                     auto home = std::make_unique<app::HomeScreen>(*frame);
                     // The home screen builds its own Layout, not a TrackedLayout, so it is
                     // entered in the list by hand.
                     layouts_.push_back(&home->layout());
                     return std::make_unique<app::WidgetRouteContent>(std::move(home));
                   },
                   {}});
  pages.push_back({"/error/404",
                   [this]() -> std::unique_ptr<app::RouteContent> {
                     return std::make_unique<app::WidgetRouteContent>(
                         std::make_unique<app::Error404Screen>(*frame));
                   },
                   {}});
  pages.push_back({"/app/workspace/list", framed(list_content, true), {}});
  pages.push_back({"/app/ws/journal", framed([this] { return journal_content(journal); }, false), {}});
  // The lambdas keep the bare pointer, which stays valid after the loop because the names are
  // string literals.
  for (const char* name : {"/app/admin/tariffs", "/app/issues/mine", "/app/contact/member_list",
                           "/app/ws/warehouses", "/app/tools/ombrel-converter"}) {
    pages.push_back({name, framed([name] { return page_header(name, "a screen of the frame"); }, true), {}});
  }
  navigator->set_pages(std::move(pages));
  // The error route is one of the pages set just above.
  navigator->set_unknown_route("/error/404");

  host = std::make_unique<app::NavigatorHost>(*navigator);
  overlay->set_page(*host);
  window.set_default_size(1280, 720);
  window.add(*overlay);
  window.show_all();
  run_until([&] { return window.get_mapped(); }, 2s);
}

FrameFixture::~FrameFixture() {
  // Screens first (they hold the frame's services), then the window's layers.
  host.reset();
  navigator.reset();
  layouts_.clear();
  // Takes the overlay out of the window before it is destroyed, so that the window lets go of it
  // first.
  window.remove();
  overlay.reset();
  actions.reset();
  // The actions hold a reference to the navigation, so they go first.
  navigation.reset();
  style.reset();
  // The customizer is a direct member and is still alive here; clearing the pointer keeps it from
  // reaching a notifier that may be destroyed before it.
  customizer.set_app_notifier(nullptr);
}

void FrameFixture::open(const std::string& name) {
  // When the navigator refuses the route, the ASSERT leaves this function at once and there is no
  // wait for a screen that will not come.
  ASSERT_TRUE(navigator->off_all(name));
  wait_shown();
}

void FrameFixture::push(const std::string& name) {
  ASSERT_TRUE(navigator->to(name));
  wait_shown();
}

void FrameFixture::wait_shown() {
  const bool shown = run_until([&] {
    auto* content = dynamic_cast<app::WidgetRouteContent*>(navigator->current_content());
    // GTK gives a widget that has not been laid out a size of 1 by 1, so a width above 1 shows
    // that the page has its place.
    if (!content || !content->widget().get_mapped() || content->widget().get_allocated_width() <= 1)
      return false;
    app::Layout* layout = current_layout();
    // A page without a layout counts as shown once it is mapped and placed; one with a layout must
    // also have finished its rebuild.
    return !layout || !layout->rebuild_pending();
  });
  EXPECT_TRUE(shown) << "the screen of " << route() << " is not on the display";
}

bool FrameFixture::rebuilt(app::Layout& layout) {
  return run_until([&] { return !layout.rebuild_pending(); });
}

void FrameFixture::wait_painted() {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  // A window that is not realized has no frame clock and will paint nothing, so there is nothing
  // to wait for.
  if (!clock) return;
  bool painted = false;
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  window.queue_draw();
  // EXPECT lets the function go on after a timeout, so the handler is still disconnected before
  // the flag it writes to goes away.
  EXPECT_TRUE(run_until([&] { return painted; })) << "the window painted no frame";
  g_signal_handler_disconnect(clock, handler);
}

void FrameFixture::resize(int width, int height) {
  window.resize(width, height);
  const bool taken = run_until([&] {
    // The window takes its new size before the layout has switched form, so both are checked. The
    // form follows the layout's own width and not the window's.
    if (window.get_allocated_width() != width || window.get_allocated_height() != height) return false;
    app::Layout* layout = current_layout();
    return !layout || layout->form() == app::layout_form_for_width(layout->get_allocated_width());
  });
  EXPECT_TRUE(taken) << "the window did not take " << width << " x " << height << " (it has "
                     << window.get_allocated_width() << " x " << window.get_allocated_height() << ")";
  // The bars of the new form were hidden and keep their old sizes until the
  // next frame lays them out.
  wait_painted();
}

void FrameFixture::settle(int ms) {
  // Keeps the main loop running for a fixed time, so animations move on; for states that can be
  // checked, the other waits are the better choice.
  pump_for(std::chrono::milliseconds(ms));
}

app::Layout* FrameFixture::current_layout() const {
  auto* content = dynamic_cast<app::WidgetRouteContent*>(navigator->current_content());
  if (!content) return nullptr;
  // A framed page is itself the layout, while the home screen holds one inside. The sign-in and
  // error pages fall through to null.
  if (auto* layout = dynamic_cast<app::Layout*>(&content->widget())) return layout;
  if (auto* home = dynamic_cast<app::HomeScreen*>(&content->widget())) return &home->layout();
  return nullptr;
}

Glib::RefPtr<Gdk::Pixbuf> FrameFixture::screenshot(const std::string& name) {
  // The frame shows the settings and the left bar has its width; the
  // drawers slide in for 250 ms (only the picture depends on them). Then
  // one more frame reaches the display.
  run_until([&] {
    app::Layout* layout = current_layout();
    if (!layout) return true;
    app::LeftBar& bar = layout->left_bar();
    // The bar may still be on its way to its target width. A bar that is not mapped is not waited
    // for.
    return !layout->rebuild_pending() &&
           (!bar.get_mapped() || bar.get_allocated_width() == bar.target_width());
  });
  // 300 ms covers the 250 ms slide with a little to spare.
  settle(300);
  wait_painted();
  const std::filesystem::path out = std::filesystem::path(FRAME_SCREENSHOT_DIR) / (name + ".png");
  std::filesystem::create_directories(out.parent_path());
  const int w = window.get_allocated_width();
  const int h = window.get_allocated_height();
  // What the display shows (child windows such as table headers included;
  // drawing the widgets into a picture of our own leaves those out). The
  // test has a display of its own, so no other test's window lies on top.
  auto picture = Gdk::Pixbuf::create(window.get_window(), 0, 0, w, h);
  // Without a picture no file is written and null is returned, which pixel_of() answers with an
  // empty text.
  if (picture) picture->save(out.string(), "png");
  return picture;
}

void FrameFixture::switch_language(const std::string& code) {
  actions->change_language(app::Language::from_code(code));
  EXPECT_TRUE(run_until([&] { return !actions->language_switch_running(); })) << "switching to " << code;
  // The layout is looked up after the switch has ended, and its labels carry the new language only
  // once it is rebuilt.
  if (app::Layout* layout = current_layout()) EXPECT_TRUE(rebuilt(*layout));
}

std::string pixel_of(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y) {
  if (!picture || x >= picture->get_width() || y >= picture->get_height()) return "";
  // Rows may be padded, so the step from row to row is the rowstride and not width times channels.
  // With 3 channels, x = 10 lies 30 bytes into its row.
  const guint8* pixel = picture->get_pixels() + y * picture->get_rowstride() + x * picture->get_n_channels();
  return fmt::format("#{:02X}{:02X}{:02X}", pixel[0], pixel[1], pixel[2]);
}

// Lists each child before its own children and leaves out the widget itself. Parts that a
// container does not report as children are not found.
std::vector<Gtk::Widget*> descendants(Gtk::Widget& widget) {
  std::vector<Gtk::Widget*> out;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      out.push_back(child);
      auto more = descendants(*child);
      out.insert(out.end(), more.begin(), more.end());
    }
  }
  return out;
}

// Gives the first label with any text, depth first. Unlike texts_in(), it does not ask whether the
// label is visible.
std::string label_text_of(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label->get_text();
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      std::string text = label_text_of(*child);
      if (!text.empty()) return text;
    }
  }
  return "";
}

std::vector<std::string> texts_in(Gtk::Widget& widget) {
  std::vector<std::string> out;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    // Looks at the label's own visible flag only, so a label inside a hidden parent is still
    // listed.
    if (label->get_visible() && !label->get_text().empty()) out.push_back(label->get_text());
    return out;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      auto more = texts_in(*child);
      out.insert(out.end(), more.begin(), more.end());
    }
  }
  return out;
}

std::string background_of(Gtk::Widget& widget) {
  GdkRGBA* color = nullptr;
  // Asks for the normal state whatever state the widget is in, so hovering or focus does not
  // change the answer. GTK allocates the colour and the caller has to free it.
  gtk_style_context_get(widget.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL, "background-color", &color,
                        nullptr);
  app::ThemeColor out;
  if (color) {
    // Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 x 255 = 127.5 becomes 128.
    out = {static_cast<std::uint8_t>(color->red * 255 + 0.5),
           static_cast<std::uint8_t>(color->green * 255 + 0.5),
           static_cast<std::uint8_t>(color->blue * 255 + 0.5),
           static_cast<std::uint8_t>(color->alpha * 255 + 0.5)};
    gdk_rgba_free(color);
  }
  return out.css();
}

}  // namespace test
