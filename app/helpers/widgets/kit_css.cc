#include "app/helpers/widgets/kit_css.h"

#include <fmt/format.h>
#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/container.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include "app/helpers/widgets/widget_style_provider.h"

namespace app {
namespace {

constexpr const char* kProviderKey = "quenlo-kit-widget-css";
// The log domain of a style sheet the toolkit refused; the display tests
// (tests/support/display.cc) fail on its warnings.
constexpr const char* kStyleLogDomain = "QuenloStyle";
constexpr const char* kOwnNodeClass = "kit-own-node";
constexpr guint kInstancePriority = kWidgetStylePriority;

using ProviderHolder = Glib::RefPtr<Gtk::CssProvider>;

void drop_holder(gpointer data) {
  std::unique_ptr<ProviderHolder> owned(static_cast<ProviderHolder*>(data));
}

}  // namespace

CssColor css_alpha(std::string_view color, int alpha255) {
  const double a = std::clamp(alpha255, 0, 255) / 255.0;
  return fmt::format("alpha({}, {:.3f})", color, a);
}

std::string css_px(double value) {
  if (!std::isfinite(value)) value = 0;
  std::string s = fmt::format("{:.3f}", value);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s + "px";
}

void set_widget_style_sheet(Gtk::Widget& widget, const std::string& sheet) {
  auto context = widget.get_style_context();
  GObject* object = G_OBJECT(widget.gobj());
  if (auto* old = static_cast<ProviderHolder*>(g_object_get_data(object, kProviderKey))) {
    context->remove_provider(*old);
  }
  if (sheet.empty()) {
    g_object_set_data(object, kProviderKey, nullptr);
    return;
  }
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(sheet);
  } catch (const Glib::Error& e) {
    // A malformed value must not take the widget down; it keeps the kit look.
    // The warning goes out under the style's own domain: the display tests
    // fail on it as on the toolkit's own complaints.
    g_log(kStyleLogDomain, G_LOG_LEVEL_WARNING, "kit style of a widget: %s", e.what().c_str());
    g_object_set_data(object, kProviderKey, nullptr);
    return;
  }
  context->add_provider(provider, kInstancePriority);
  g_object_set_data_full(object, kProviderKey, std::make_unique<ProviderHolder>(provider).release(),
                         drop_holder);
}

Glib::RefPtr<Gtk::CssProvider> widget_style_provider(Gtk::Widget& widget) {
  auto* holder = static_cast<ProviderHolder*>(g_object_get_data(G_OBJECT(widget.gobj()), kProviderKey));
  return holder ? *holder : Glib::RefPtr<Gtk::CssProvider>();
}

void set_widget_css(Gtk::Widget& widget, const std::string& declarations) {
  // The rule names a class only the widget's own node carries: a universal
  // selector would also reach the nodes GTK draws inside it (an entry's
  // scroll ends and selection, a scrolled window's edges), painting the
  // widget's background again over its text.
  widget.get_style_context()->add_class(kOwnNodeClass);
  set_widget_style_sheet(widget, declarations.empty()
                                     ? std::string()
                                     : "." + std::string(kOwnNodeClass) + " {" + declarations + "}");
}

Gdk::RGBA lookup_color(Gtk::Widget& widget, const std::string& name, const Gdk::RGBA& fallback) {
  Gdk::RGBA color;
  if (widget.get_style_context()->lookup_color(name, color)) return color;
  return fallback;
}

bool contains_child(Gtk::Container& container, const Gtk::Widget* widget) {
  if (!widget) return false;
  for (const Gtk::Widget* child : container.get_children()) {
    if (child == widget) return true;
  }
  return false;
}

namespace {

// The widgets delete_later holds until their turn, by ticket. Main thread
// only. Whatever is still held when the process exits is left to the exit,
// as a pending idle source would leave it.
class PendingWidgets {
 public:
  ~PendingWidgets() {
    for (auto& [ticket, widget] : widgets_) (void)widget.release();
  }
  std::uint64_t hold(std::unique_ptr<Gtk::Widget> widget) {
    widgets_.emplace(++last_, std::move(widget));
    return last_;
  }
  // Taken out before it is destroyed: its destructor may hand over more.
  void destroy(std::uint64_t ticket) {
    auto it = widgets_.find(ticket);
    if (it == widgets_.end()) return;
    std::unique_ptr<Gtk::Widget> widget = std::move(it->second);
    widgets_.erase(it);
  }
  void destroy_all() {
    while (!widgets_.empty()) destroy(widgets_.begin()->first);
  }

 private:
  std::map<std::uint64_t, std::unique_ptr<Gtk::Widget>> widgets_;
  std::uint64_t last_ = 0;
};

PendingWidgets& pending_widgets() {
  static PendingWidgets pending;
  return pending;
}

}  // namespace

void delete_later(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  if (widget->get_parent()) widget->get_parent()->remove(*widget);
  widget->hide();
  const std::uint64_t ticket = pending_widgets().hold(std::move(widget));
  Glib::signal_idle().connect_once([ticket] { pending_widgets().destroy(ticket); });
}

void delete_pending_widgets() {
  pending_widgets().destroy_all();
}

void add_style_class(Gtk::Widget& widget, const std::string& name) {
  widget.get_style_context()->add_class(name);
}

void set_style_class(Gtk::Widget& widget, const std::string& name, bool on) {
  if (on) {
    widget.get_style_context()->add_class(name);
  } else {
    widget.get_style_context()->remove_class(name);
  }
}

}  // namespace app
