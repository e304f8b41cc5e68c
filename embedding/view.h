// The GTK widget that hosts the application's root widget. It paints its
// background colour until the application has put its content in, and
// announces the first frame once that content is in place in a realized view.
// It is also the plug-in registry the runner registers plug-ins with.
#pragma once

#include <gtkmm/eventbox.h>

#include <memory>
#include <string>
#include <vector>

#include "embedding/engine.h"
#include "embedding/export.h"
#include "embedding/plugin_registry.h"
#include "embedding/project.h"

namespace quenlo::embedding {

class QUENLO_EMBEDDING_EXPORT View : public Gtk::EventBox, public PluginRegistry {
 public:
  explicit View(const Project& project);
  ~View() override;

  void set_background_color(const Gdk::RGBA& colour);
  Engine& engine() { return engine_; }

  // Called by the application library with its root widget.
  void set_content(Gtk::Widget& content);
  Gtk::Widget* content() { return get_child(); }
  bool first_frame_shown() const { return first_frame_done_; }

  sigc::signal<void()>& signal_first_frame() { return first_frame_; }
  // The application library could not be started; the argument says why.
  sigc::signal<void(const std::string&)>& signal_engine_failed() { return engine_failed_; }

  // PluginRegistry
  std::unique_ptr<PluginRegistrar> get_registrar_for_plugin(const std::string& name) override;
  std::shared_ptr<Plugin> find_plugin(const std::string& name) const override;
  const std::vector<std::string>& registrar_names() const override { return registrar_names_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_realize() override;

 private:
  void maybe_announce_first_frame();

  Project project_;
  Engine engine_;
  Gdk::RGBA background_;
  bool first_frame_done_ = false;
  bool engine_started_ = false;
  unsigned start_idle_ = 0;
  unsigned frame_idle_ = 0;
  sigc::signal<void()> first_frame_;
  sigc::signal<void(const std::string&)> engine_failed_;
  std::vector<std::string> registrar_names_;
  std::vector<std::pair<std::string, std::shared_ptr<Plugin>>> plugins_;
};

}  // namespace quenlo::embedding
