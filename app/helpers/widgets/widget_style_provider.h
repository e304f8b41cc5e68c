// The style sheet a widget was given of its own (set_widget_css,
// set_widget_style_sheet), for code that styles a node the widget draws
// itself the way GTK would.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

namespace app {

// The priority a widget's own sheet applies at: above the screen-wide sheets
// (the kit's and the theme's, both at the application priority), so a
// caller's value for one widget wins.
inline constexpr guint kWidgetStylePriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10;

// The widget's own sheet; none when it has none.
Glib::RefPtr<Gtk::CssProvider> widget_style_provider(Gtk::Widget& widget);

}  // namespace app
