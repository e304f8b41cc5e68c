/*
 * Runs the GTK application around one window that hosts the engine's view. The command line step
 * registers the application, which triggers on_startup, and then activates it, which builds the
 * window, the view, the window channel and the plug-ins. The window stays hidden until the view
 * reports its first frame. Shutdown and the destructor both go through release_fields, which
 * therefore has to cope with fields that are already empty.
 */
#include "runner/my_application.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <gtk/gtk.h>
#include <gtkmm/headerbar.h>

#include "quenlo/config.h"
#include "runner/desktop_integration.h"
#include "runner/generated_plugin_registrant.h"

namespace quenlo::runner {
// A portrait allocation may shrink further: 400x700 gives a minimum of 300x500, while 1280x720 or
// a square gives 400x500.
MinSize min_size_for_allocation(int width, int height) {
  return {width < height ? 300 : 400, 500};
}

Glib::RefPtr<MyApplication> MyApplication::create(std::optional<std::filesystem::path> bundle_dir) {
  g_set_prgname(config::kApplicationId);
  // GLib warns when the name is set twice; tests create the application more than once.
  if (g_strcmp0(g_get_application_name(), config::kDisplayName) != 0)
    g_set_application_name(config::kDisplayName);
  return Glib::RefPtr<MyApplication>(new MyApplication(std::move(bundle_dir)));
}

// With the non-unique flag each process is an instance of its own, so a second launch is not
// passed on to the first.
MyApplication::MyApplication(std::optional<std::filesystem::path> bundle_dir)
    : Gtk::Application(config::kApplicationId, Gio::APPLICATION_NON_UNIQUE),
      bundle_dir_(std::move(bundle_dir)) {
  signal_shutdown().connect(sigc::mem_fun(*this, &MyApplication::on_shutdown));
}

MyApplication::~MyApplication() {
  release_fields();
}

// Returning true tells GLib that the arguments are dealt with, so it does not parse them itself;
// run() then enters the main loop while a window keeps the application alive.
bool MyApplication::local_command_line_vfunc(char**& arguments, int& exit_status) {
  entry_point_arguments_.clear();
  if (arguments) {
    // Skips the program name, and copes with a list that lacks even that: "app --x y" stores "--x"
    // and "y".
    for (char** arg = arguments + (arguments[0] ? 1 : 0); *arg; ++arg)
      entry_point_arguments_.emplace_back(*arg);
  }
  try {
    register_application();
  } catch (const Glib::Error& e) {
    g_warning("Failed to register: %s", e.what().c_str());
    exit_status = 1;
    return true;
  }
  // The arguments must be stored by now, because on_activate hands them to the project.
  activate();
  exit_status = 0;
  return true;
}

void MyApplication::on_startup() {
  Gtk::Application::on_startup();
  add_action_with_parameter("open-notification", Glib::VARIANT_TYPE_STRING,
                            sigc::mem_fun(*this, &MyApplication::open_notification_activated));
  DesktopPaths paths = DesktopPaths::for_process();
  // The icon comes from the bundle directory given to create(), if any, while the desktop entry
  // still names the running executable.
  paths.icon_base_dir = bundle_path();
  desktop_integration_ = std::make_unique<DesktopIntegration>(paths);
}

std::filesystem::path MyApplication::bundle_path() const {
  return bundle_dir_ ? *bundle_dir_ : embedding::executable_dir();
}

embedding::Project MyApplication::project() const {
  return bundle_dir_ ? embedding::Project(*bundle_dir_) : embedding::Project::for_executable();
}

std::optional<std::filesystem::path> MyApplication::app_icon_file() const {
  return find_app_icon_file(bundle_path());
}

// A repeated activation only raises the existing window; the rest runs once per window.
void MyApplication::on_activate() {
  if (main_window_) {
    main_window_->present();
    return;
  }
  main_window_ = std::make_unique<Gtk::ApplicationWindow>();
  add_window(*main_window_);
  main_window_->set_default_size(1280, 720);
  const std::optional<std::filesystem::path> icon = app_icon_file();
  // The start-up's desktop integration has decoded the icon and made it the
  // default; the window takes that image. Otherwise it is decoded here. An
  // unreadable file leaves the themed name. (Taken first: setting the default
  // icon name drops the default images.)
  GList* defaults = icon ? gtk_window_get_default_icon_list() : nullptr;
  if (!defaults) gtk_window_set_default_icon_name(config::kApplicationId);
  main_window_->set_icon_name(config::kApplicationId);
  if (icon) {
    if (defaults) {
      gtk_window_set_icon(GTK_WINDOW(main_window_->gobj()), GDK_PIXBUF(defaults->data));
      // GTK returns a new list whose images it still owns, so only the list is freed, not the
      // images.
      g_list_free(defaults);
    } else if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(icon->c_str(), nullptr)) {
      gtk_window_set_default_icon(pixbuf);
      gtk_window_set_icon(GTK_WINDOW(main_window_->gobj()), pixbuf);
      g_object_unref(pixbuf);
    }
  }

  // Outside X11 the header bar is always used. On X11 it is used only under GNOME Shell; other
  // window managers draw the title bar themselves.
  bool use_header_bar = true;
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(main_window_->gobj()));
  if (screen && GDK_IS_X11_SCREEN(screen)) {
    const char* wm_name = gdk_x11_screen_get_window_manager_name(screen);
    use_header_bar = g_strcmp0(wm_name, "GNOME Shell") == 0;
  }
#endif
  if (use_header_bar) {
    auto* header = Gtk::make_managed<Gtk::HeaderBar>();
    header->show();
    header->set_title(config::kDisplayName);
    header->set_show_close_button(true);
    main_window_->set_titlebar(*header);
  } else {
    main_window_->set_title(config::kDisplayName);
  }

  // A starting value that agrees with the default 1280x720 size; each later allocation recomputes
  // it.
  set_min_size(MinSize{400, 500});
  main_window_->signal_size_allocate().connect(sigc::mem_fun(*this, &MyApplication::on_window_size_allocate));
  main_window_->signal_window_state_event().connect(sigc::mem_fun(*this, &MyApplication::on_window_state),
                                                    false);

  embedding::Project project = this->project();
  project.set_entry_point_arguments(entry_point_arguments_);

  view_ = std::make_unique<embedding::View>(project);
  Gdk::RGBA black;
  black.set("#000000");
  view_->set_background_color(black);
  view_->show();
  main_window_->add(*view_);
  view_->signal_first_frame().connect(sigc::mem_fun(*this, &MyApplication::first_frame_cb));
  view_->signal_engine_failed().connect([this](const std::string&) {
    // quit() carries no exit status, so main learns of the failure through this flag.
    failed_ = true;
    quit();
  });
  // The top level is still hidden, so the view is realized by hand. Both signals are connected
  // beforehand, so a frame or failure reported from here on is not missed.
  gtk_widget_realize(GTK_WIDGET(view_->gobj()));

  window_channel_ = std::make_unique<embedding::MethodChannel>(view_->engine().messenger().native(),
                                                               config::kWindowChannel);
  window_channel_->set_method_call_handler(
      [this](const embedding::MethodCall& call, std::unique_ptr<embedding::MethodResponder> responder) {
        channel_handler_.on_window_method_call(call, std::move(responder));
      });

  register_plugins(*view_);
  view_->grab_focus();
}

void MyApplication::on_shutdown() {
  release_fields();
}

void MyApplication::release_fields() {
  // A waiting sign-in is answered (no value) while the messenger still exists.
  oauth_.dispose();
  // The channel talks through the view's messenger: it goes before the view.
  window_channel_.reset();
  // The view is taken out of the window before it is destroyed, and the window leaves the
  // application before it goes in turn.
  if (main_window_ && view_) main_window_->remove();
  view_.reset();
  if (main_window_) {
    remove_window(*main_window_);
    main_window_.reset();
  }
  channel_handler_.release();
  desktop_integration_.reset();
}

// Only the minimum size is flagged in the hints, so the zeroed remaining fields of the geometry
// have no effect.
void MyApplication::set_min_size(const MinSize& size) {
  GdkGeometry geometry{};
  geometry.min_width = size.width;
  geometry.min_height = size.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(main_window_->gobj()), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  last_min_size_ = size;
}

void MyApplication::on_window_size_allocate(Gtk::Allocation& allocation) {
  set_min_size(min_size_for_allocation(allocation.get_width(), allocation.get_height()));
}

bool MyApplication::on_window_state(GdkEventWindowState* event) {
  // Requires the iconified bit to have changed as well as to be set, so other state changes while
  // minimized do not send the message again, and restoring the window sends nothing. The channel
  // may already be gone during teardown.
  if (window_channel_ && (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
      (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED)) {
    window_channel_->invoke_method("iconified");
  }
  return false;
}

void MyApplication::first_frame_cb() {
  if (!view_) return;
  if (Gtk::Widget* top = view_->get_toplevel()) top->show();
}

void MyApplication::open_notification_activated(const Glib::VariantBase& parameter) {
  std::string payload;
  // The type is checked first because the cast throws on a mismatch; a missing or non-string
  // parameter reaches the handler as an empty payload.
  if (parameter.gobj() && parameter.is_of_type(Glib::VARIANT_TYPE_STRING)) {
    payload = Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(parameter).get();
  }
  channel_handler_.open_notification_activated(payload);
}

}  // namespace quenlo::runner
