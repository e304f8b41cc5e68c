/*
 * Builds a list page as a column of header, toolbar, filter slot and table slot, and restyles its
 * controls as the selection changes. The constructor makes one button for each entry of specs_,
 * and buttons_ and specs_ share their indexes from then on. The selection count, the tooltips and
 * the enabled states are filled in by update() or update_each(), so a page needs one of these
 * calls before it reads right. The table and the filters come from the caller, and setting new
 * ones replaces the old.
 */
#include "app/view/apps/admin/catalog_page.h"

#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/page_gap.h"

namespace app {
namespace {

constexpr const char* kDisabledAlpha = "0.2353";  // 60 / 255

}  // namespace

// The radius is half the size, which makes the square a circle: 56 gives 28px.
void catalog_fab_style(Gtk::Button& button, const char* icon, int size, bool corner) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  button.set_size_request(size, size);
  button.set_halign(Gtk::ALIGN_END);
  // Without `corner` the vertical place and the margins stay with the container; the end alignment
  // above applies either way.
  if (corner) {
    button.set_valign(Gtk::ALIGN_END);
    button.set_margin_end(44);
    button.set_margin_bottom(56);
  }
  set_widget_css(button,
                 "border-radius: " + std::to_string(size / 2) + "px; background: #1E88E5; color: #FFFFFF;");
}

CatalogListPage::CatalogListPage(const char* title_key, std::function<void()> reload, CatalogListAction first,
                                 CatalogListAction second)
    : CatalogListPage(title_key, std::move(reload),
                      std::vector<CatalogListAction>{std::move(first), std::move(second)}) {}

CatalogListPage::CatalogListPage(const char* title_key, std::function<void()> reload,
                                 std::vector<CatalogListAction> actions, int inset_step)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      specs_(std::move(actions)),
      selection_(UiText{}, MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600}),
      inset_(*this, inset_step) {
  reload_.set_image_from_icon_name("view-refresh-symbolic");
  reload_.set_relief(Gtk::RELIEF_NONE);
  reload_.signal_clicked().connect(std::move(reload));
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key(title_key), &reload_), Gtk::PACK_SHRINK);
  toolbar_.set_margin_top(24);
  toolbar_.set_margin_bottom(24);
  toolbar_.pack_start(selection_, Gtk::PACK_SHRINK);
  // The handler keeps the index and looks the action up on the click, so specs_ must not be
  // reordered or shortened after this loop.
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    auto button = std::make_unique<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    if (specs_[i].icon) button->set_image_from_icon_name(specs_[i].icon);
    // A button without an icon is still created, to keep the indexes in step; this flag makes the
    // show_all() below pass it by.
    button->set_no_show_all(!specs_[i].icon);
    button->signal_clicked().connect([this, i] {
      if (specs_[i].run) specs_[i].run();
    });
    toolbar_.pack_start(*button, Gtk::PACK_SHRINK);
    buttons_.push_back(std::move(button));
  }
  pack_start(toolbar_, Gtk::PACK_SHRINK);
  pack_start(filters_slot_, Gtk::PACK_SHRINK);
  table_slot_.set_margin_bottom(10);
  pack_start(table_slot_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void CatalogListPage::set_table(Gtk::Widget& table) {
  // This only detaches the former table. The loop runs over the vector get_children() returned, so
  // removing does not disturb it.
  for (auto* child : table_slot_.get_children()) table_slot_.remove(*child);
  table_slot_.pack_start(table, Gtk::PACK_EXPAND_WIDGET);
  table.show();
}

void CatalogListPage::style_action(Gtk::Button& button, const CatalogListAction& action, bool enabled) {
  // Such an entry may have a null tooltip key and colour too, so leave before either is used.
  if (!action.icon) return;
  button.set_tooltip_text(tr(TrKey(action.tooltip_key)));
  button.set_sensitive(enabled);
  // Disabled: the text colour at alpha 60 of 255.
  set_widget_css(button, enabled ? std::string("color: ") + action.color + ";"
                                 : std::string("color: alpha(currentColor, ") + kDisabledAlpha + ");");
}

void CatalogListPage::update(std::size_t selected, bool loading, bool busy) {
  // With 3 selected while loading but not busy, the actions are on and reload is off; with 0
  // selected and idle, it is the other way round.
  const bool enabled = selected > 0 && !busy;
  update_each(selected, !loading && !busy, std::vector<bool>(specs_.size(), enabled));
}

// A flag list shorter than the actions leaves the rest disabled, and surplus flags are ignored.
void CatalogListPage::update_each(std::size_t selected, bool reload_enabled,
                                  std::vector<bool> actions_enabled) {
  reload_.set_tooltip_text(tr("refresh"));
  reload_.set_sensitive(reload_enabled);
  selection_.set_value(UiText::plain(tr("admin_selected") + " - " + std::to_string(selected)));
  for (std::size_t i = 0; i < specs_.size(); ++i)
    style_action(*buttons_[i], specs_[i], i < actions_enabled.size() && actions_enabled[i]);
}

void CatalogListPage::set_filters(Gtk::Widget& filters) {
  for (auto* child : filters_slot_.get_children()) filters_slot_.remove(*child);
  // The gap belongs to the filters and not to the slot, so a page without filters has no extra
  // space.
  filters.set_margin_bottom(24);
  filters_slot_.pack_start(filters, Gtk::PACK_SHRINK);
  filters.show();
}

void CatalogListPage::set_second_action_shown(bool shown) {
  if (buttons_.size() < 2) return;
  // Keeps a later show_all() on the page from revealing a button hidden here.
  buttons_[1]->set_no_show_all(true);
  buttons_[1]->set_visible(shown);
}

void CatalogListPage::add_to_toolbar(Gtk::Widget& widget) {
  toolbar_.pack_start(widget, Gtk::PACK_SHRINK);
  widget.show();
}

void CatalogListPage::style_add_button(Gtk::Button& button, const char* tooltip_key) {
  catalog_fab_style(button, "list-add-symbolic", 56);
  button.set_tooltip_text(tr(TrKey(tooltip_key)));
}

}  // namespace app
