// The frame in a window: the shell's services on a temporary preferences
// file, the shipped translations and style sheets, a fake session, and a
// small navigator whose screens build their pages inside Layout.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/layout/frame_actions.h"
#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/app_notifier.h"
#include "app/helpers/theme/frame_assets.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/theme/theme_style.h"
#include "app/view/app_overlay.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"
#include "app/view/navigator_host.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/frame/fake_frame_session.h"

namespace test {

// The journal page's table, reachable from the tests.
struct JournalPage {
  Gtk::ScrolledWindow* scroller = nullptr;
  Gtk::TreeView* table = nullptr;
};

class FrameFixture : public ::testing::Test {
 protected:
  FrameFixture();
  ~FrameFixture() override;

  // Opens a route replacing the history and waits until it is shown.
  void open(const std::string& route);
  void push(const std::string& route);
  // Resizes the window and waits for the frame to take the size and the
  // form of that width.
  void resize(int width, int height);
  // Lets pending idles, frames and transitions settle.
  void settle(int ms = 150);
  // Waits until the screen on top is on the display with its size and its
  // frame shows the current settings.
  void wait_shown();
  // Waits until the frame shows the last settings change (see
  // Layout::rebuild_pending); false when it does not within the time limit.
  static bool rebuilt(app::Layout& layout);
  // Waits until the window has painted a frame after this call.
  void wait_painted();
  // The frame of the screen on top (nullptr for bare pages).
  app::Layout* current_layout() const;
  // Every Layout in the history, bottom first.
  std::vector<app::Layout*> layouts() const { return layouts_; }
  std::string route() const { return navigator->current_route().value_or(""); }
  // Writes what the window shows as a PNG file under the test's build
  // directory and gives the picture, for reading pixels.
  Glib::RefPtr<Gdk::Pixbuf> screenshot(const std::string& name);
  // Switches the language as the language menu does and waits for the frame.
  void switch_language(const std::string& code);

  TempDir dir;
  std::filesystem::path prefs_file;
  app::InMemorySecretStore secrets;
  std::unique_ptr<app::LocalStorage> storage;
  app::Translator translator;
  app::CurrentTranslator current_translator;
  app::AppMessageCatalog catalog;
  app::ThemeCustomizer customizer;
  std::unique_ptr<app::AppNotifier> notifier;
  std::unique_ptr<app::ThemeStyle> style;
  app::SnackBarQueue notices;
  app::ControllerRegistry registry;
  std::unique_ptr<app::Navigator> navigator;
  std::unique_ptr<app::FrameNavigation> navigation;
  FakeFrameSession session;
  std::unique_ptr<app::FrameActions> actions;
  app::SystemInfoService system_info;
  std::shared_ptr<app::FrameAssets> assets;
  std::string health_version = "2.4.1";
  bool health_fails = false;
  std::unique_ptr<app::FrameContext> frame;
  Gtk::Window window;
  std::unique_ptr<app::AppOverlay> overlay;
  std::unique_ptr<app::NavigatorHost> host;
  JournalPage journal;
  std::vector<app::Layout*> layouts_;
};

std::string label_text_of(Gtk::Widget& widget);
// Every widget inside a container, in tree order.
std::vector<Gtk::Widget*> descendants(Gtk::Widget& widget);
// Every label text inside a widget, in tree order.
std::vector<std::string> texts_in(Gtk::Widget& widget);
// The background colour the style gives a widget, as #RRGGBB.
std::string background_of(Gtk::Widget& widget);
// The colour of a pixel of a picture, as #RRGGBB.
std::string pixel_of(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y);

}  // namespace test
