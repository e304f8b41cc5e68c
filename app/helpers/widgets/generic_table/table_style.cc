/*
 * Parses a fixed style sheet and attaches it to the screen of a given widget, so that widgets
 * there pick the rules up by their style classes. A mark stored on the screen object records that
 * this was done, and later calls for the same screen return at once. The mark is set last, after
 * the sheet has been parsed and attached.
 */
#include "app/helpers/widgets/generic_table/table_style.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace app {

namespace {

// The fallbacks of the kit's colours are defined here at a lower priority,
// so the kit's own definitions win wherever its sheet is loaded.
constexpr const char* kTableCss = R"css(
@define-color kit_primary #1E88E5;
@define-color kit_on_surface @theme_text_color;
@define-color kit_card @theme_base_color;
@define-color kit_divider alpha(@theme_fg_color, 0.12);
@define-color kit_shadow #000000;

.generic-table {
  background-color: @kit_card;
  border-radius: 8px;
  padding: 20px;
  box-shadow: 0 2px 4px alpha(@kit_shadow, 0.06);
}
.generic-table.generic-table-compact { padding: 6px; }

.generic-table-filter {
  border: 1px solid alpha(@kit_on_surface, 0.24);
  border-radius: 8px;
  padding: 0 12px;
  min-height: 46px;
}
.generic-table-filter entry,
.generic-table-filter entry:focus {
  background: none;
  border: none;
  box-shadow: none;
  outline: none;
  min-height: 0;
  padding: 0 8px;
  font-family: "Inter", sans-serif;
  font-size: 14px;
  color: @kit_on_surface;
}
button.generic-table-refresh { min-width: 36px; min-height: 36px; padding: 0; }

spinner.generic-table-spinner { color: alpha(@kit_primary, 0.667); }

/* The card shows through the rows: no background fill per cell. */
treeview.generic-table-view,
treeview.generic-table-view:selected,
treeview.generic-table-view:hover {
  font-family: "Inter", sans-serif;
  font-size: 14px;
  color: @kit_on_surface;
  background-color: transparent;
  -GtkTreeView-vertical-separator: 0;
  -GtkTreeView-horizontal-separator: 0;
}
treeview.generic-table-view header button {
  padding: 0;
  min-height: 0;
  border-style: solid;
  border-width: 0 1px 1px 0;
  border-color: @kit_divider;
  border-radius: 0;
  background-image: none;
  background-color: @kit_card;
  box-shadow: none;
}
.generic-table-title {
  font-family: "Inter", sans-serif;
  font-size: 14px;
  font-weight: 600;
  color: @kit_primary;
}
.generic-table-neutral .generic-table-title { color: @kit_on_surface; }
.generic-table-frozen { border-right: 1px solid @kit_divider; }

.generic-table-empty {
  font-family: "Inter", sans-serif;
  font-size: 14px;
  font-weight: 500;
  color: @kit_on_surface;
}
.generic-table-loading-more {
  padding: 16px;
  border-radius: 12px;
  background-color: alpha(@kit_card, 0.824);
  box-shadow: 0 0 12px alpha(@kit_on_surface, 0.078);
}
)css";

// Name of the data slot on the screen object that holds the mark.
constexpr const char* kInstalledKey = "quenlo-generic-table-style";

}  // namespace

// Cheap to call for every table built: without a screen it does nothing and leaves no mark, so a
// later call can still install the rules.
void install_table_style(Gtk::Widget& widget) {
  auto screen = widget.get_screen();
  if (!screen) return;
  GObject* object = G_OBJECT(screen->gobj());
  // The mark is kept per screen and not in one static flag, since a provider serves only the
  // screen it was added to. Its value must be non-null, because a null here means that no mark was
  // set.
  if (g_object_get_data(object, kInstalledKey)) return;
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(kTableCss);
  } catch (const Glib::Error& e) {
    // Returning before the mark is set means the next call for this screen tries the sheet again.
    g_warning("table style not loaded: %s", e.what().c_str());
    return;
  }
  // The application priority is 600 in GTK, so the rules enter at 599: above the theme's, yet
  // below a provider added at application priority, whichever of the two was added first.
  Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
  // The screen keeps the provider; the mark only says it is there.
  g_object_set_data(object, kInstalledKey, GINT_TO_POINTER(1));
}

}  // namespace app
