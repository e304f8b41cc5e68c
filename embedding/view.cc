/*
 * Hosts one child widget, starts the engine and signals the first frame. Realizing the view queues
 * an idle callback that runs the engine; once there is content in a realized view, a second idle
 * callback emits the signal, once per view. The two source ids double as "already queued" flags,
 * with 0 meaning none.
 */
#include "embedding/view.h"

#include <glib.h>

namespace quenlo::embedding {

View::View(const Project& project) : project_(project), engine_(project_) {
  background_.set_rgba(0, 0, 0, 1);
  set_app_paintable(true);
  set_can_focus(true);
}

View::~View() {
  // The callbacks hold a raw pointer to this view, so a queued one must not outlive it. Each
  // callback zeroes its id first, so a finished source is not removed again.
  if (start_idle_ != 0) g_source_remove(start_idle_);
  if (frame_idle_ != 0) g_source_remove(frame_idle_);
}

void View::set_background_color(const Gdk::RGBA& colour) {
  background_ = colour;
  queue_draw();
}

bool View::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->set_source_rgba(background_.get_red(), background_.get_green(), background_.get_blue(),
                      background_.get_alpha());
  cr->paint();
  // The base class draws the child, so it has to run after the background is painted.
  return Gtk::EventBox::on_draw(cr);
}

void View::on_realize() {
  Gtk::EventBox::on_realize();
  // A widget can be realized more than once, but the engine is run only once, even if that run
  // fails.
  if (engine_started_ || start_idle_ != 0) return;
  // The runner finishes wiring channels and plug-ins in the same activation;
  // the application starts on the next main-loop turn, after all of that.
  start_idle_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self_ptr) -> gboolean {
        auto* self = static_cast<View*>(self_ptr);
        self->start_idle_ = 0;
        self->engine_started_ = true;
        std::string error;
        if (!self->engine_.run(*self, *self, &error)) {
          g_printerr("%s\n", error.c_str());
          self->engine_failed_.emit(error);
          return G_SOURCE_REMOVE;
        }
        // Content set before the view was realized could not be announced then, so it is picked up
        // here.
        self->maybe_announce_first_frame();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void View::set_content(Gtk::Widget& content) {
  // An event box holds a single child, so the old one has to leave first.
  if (get_child()) remove();
  add(content);
  content.show();
  maybe_announce_first_frame();
}

void View::maybe_announce_first_frame() {
  if (first_frame_done_ || frame_idle_ != 0 || !get_child() || !get_realized()) return;
  // After the pending resize pass, so the window comes up with its content laid out.
  frame_idle_ = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE + 30,
      [](gpointer self_ptr) -> gboolean {
        auto* self = static_cast<View*>(self_ptr);
        self->frame_idle_ = 0;
        if (self->first_frame_done_) return G_SOURCE_REMOVE;
        // Set before emitting, so a handler that calls set_content does not queue a second
        // announcement.
        self->first_frame_done_ = true;
        self->first_frame_.emit();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

std::unique_ptr<PluginRegistrar> View::get_registrar_for_plugin(const std::string& name) {
  registrar_names_.push_back(name);
  return std::make_unique<PluginRegistrar>(name, engine_.messenger(), *this, plugins_);
}

std::shared_ptr<Plugin> View::find_plugin(const std::string& name) const {
  // If a name occurs twice, the earlier entry wins.
  for (const auto& [n, p] : plugins_) {
    if (n == name) return p;
  }
  return nullptr;
}

}  // namespace quenlo::embedding
