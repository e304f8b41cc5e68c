// The yardstick of the start-up benchmark: a bare gtkmm 3 window of the main
// window's default size, shown as soon as the application activates.
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

int main(int argc, char** argv) {
  auto app = Gtk::Application::create("org.example.BareWindow", Gio::APPLICATION_NON_UNIQUE);
  Gtk::ApplicationWindow window;
  window.set_default_size(1280, 720);
  window.set_title("Bare window");
  app->signal_activate().connect([&] {
    app->add_window(window);
    window.show();
  });
  return app->run(argc, argv);
}
