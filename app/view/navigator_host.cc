/*
 * Keeps at most one child, the widget of the navigator's current screen, and swaps it when the
 * navigator reports a change; content that is not a widget route leaves the host empty.
 */
#include "app/view/navigator_host.h"

#include "app/view/container_util.h"
#include "app/view/widget_route_content.h"

namespace app {

NavigatorHost::NavigatorHost(Navigator& navigator)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), navigator_(navigator) {
  changed_ = navigator_.signal_changed().connect(sigc::mem_fun(*this, &NavigatorHost::refresh));
  refresh();
}

NavigatorHost::~NavigatorHost() {
  changed_.disconnect();
  // The screen is not the host's to destroy, so it is detached first if still a child.
  if (has_child(*this, shown_)) remove(*shown_);
}

void NavigatorHost::refresh() {
  auto* content = dynamic_cast<WidgetRouteContent*>(navigator_.current_content());
  Gtk::Widget* next = content ? &content->widget() : nullptr;
  if (next == shown_) return;
  if (has_child(*this, shown_)) remove(*shown_);
  shown_ = next;
  if (shown_) {
    shown_->set_hexpand(true);
    shown_->set_vexpand(true);
    pack_start(*shown_, Gtk::PACK_EXPAND_WIDGET);
    shown_->show();
  }
}

}  // namespace app
