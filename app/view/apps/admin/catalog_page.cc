#include "app/view/apps/admin/catalog_page.h"

#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/page_gap.h"

namespace app {

int CatalogListPage::side_inset(int logical_width) {
  return page_gap_for_width(logical_width);
}

CatalogListPage::CatalogListPage(const char* title_key, std::function<void()> reload, CatalogListAction first,
                                 CatalogListAction second)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      first_spec_(std::move(first)),
      second_spec_(std::move(second)),
      selection_(UiText{}, MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600}) {
  reload_.set_image_from_icon_name("view-refresh-symbolic");
  reload_.set_relief(Gtk::RELIEF_NONE);
  reload_.signal_clicked().connect(std::move(reload));
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key(title_key), &reload_), Gtk::PACK_SHRINK);
  toolbar_.set_margin_top(24);
  toolbar_.set_margin_bottom(24);
  toolbar_.pack_start(selection_, Gtk::PACK_SHRINK);
  for (auto* button : {&first_, &second_}) {
    button->set_relief(Gtk::RELIEF_NONE);
    toolbar_.pack_start(*button, Gtk::PACK_SHRINK);
  }
  if (first_spec_.icon) first_.set_image_from_icon_name(first_spec_.icon);
  second_.set_image_from_icon_name(second_spec_.icon);
  first_.signal_clicked().connect([this] {
    if (first_spec_.run) first_spec_.run();
  });
  second_.signal_clicked().connect([this] {
    if (second_spec_.run) second_spec_.run();
  });
  pack_start(toolbar_, Gtk::PACK_SHRINK);
  first_.set_no_show_all(!first_spec_.icon);
  table_slot_.set_margin_bottom(10);
  pack_start(table_slot_, Gtk::PACK_EXPAND_WIDGET);
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // The width the page is given, its own margins included.
    const int inset = side_inset(allocation.get_width() + get_margin_start() + get_margin_end());
    if (inset == inset_) return;
    inset_ = inset;
    set_margin_start(inset);
    set_margin_end(inset);
  });
  show_all();
  if (!first_spec_.icon) first_.hide();
}

void CatalogListPage::set_table(Gtk::Widget& table) {
  for (auto* child : table_slot_.get_children()) table_slot_.remove(*child);
  table_slot_.pack_start(table, Gtk::PACK_EXPAND_WIDGET);
  table.show();
}

void CatalogListPage::style_action(Gtk::Button& button, const CatalogListAction& action, bool enabled) {
  if (!action.icon) return;
  button.set_tooltip_text(tr(TrKey(action.tooltip_key)));
  button.set_sensitive(enabled);
  set_widget_css(button, enabled ? std::string("color: ") + action.color + ";" : "opacity: 0.4;");
}

void CatalogListPage::update(std::size_t selected, bool loading, bool busy) {
  reload_.set_tooltip_text(tr("refresh"));
  reload_.set_sensitive(!loading && !busy);
  selection_.set_value(UiText::plain(tr("admin_selected") + " - " + std::to_string(selected)));
  const bool enabled = selected > 0 && !busy;
  style_action(first_, first_spec_, enabled);
  style_action(second_, second_spec_, enabled);
}

}  // namespace app
