// A route's content that is a widget: what screen factories of the view
// layer build and what the navigator host shows.
#pragma once

#include <gtkmm/widget.h>

#include <memory>

#include "app/core/navigation/route.h"

namespace app {

class WidgetRouteContent : public RouteContent {
 public:
  explicit WidgetRouteContent(std::unique_ptr<Gtk::Widget> widget) : widget_(std::move(widget)) {}
  Gtk::Widget& widget() const { return *widget_; }

 private:
  std::unique_ptr<Gtk::Widget> widget_;
};

}  // namespace app
