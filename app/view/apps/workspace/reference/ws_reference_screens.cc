/*
 * Places the unit, organisation and member pages of a workspace inside the application frame. Each
 * screen takes its controller from the frame's registry, creating it when absent, builds the page
 * on it and then the layout around the page; destruction runs the other way. The members page also
 * follows its controller's update signal and refreshes just the regions an update names.
 */
#include "app/view/apps/workspace/reference/ws_reference_screens.h"

#include "app/controller/apps/workspace/reference/ws_org_list_controller.h"
#include "app/controller/apps/workspace/reference/ws_unit_list_controller.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// Null when no storage is registered; the pages take a pointer and are built either way.
LocalStorage* storage() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
}

}  // namespace

WsUnitListScreen::WsUnitListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<WsUnitListController>(
      [&frame] { return std::make_unique<WsUnitListController>(frame.customizer.notifier()); });
  page_ = std::make_unique<UnitListPage>(controller, &frame.customizer.notifier(), storage(), kTableId);
  // The layout is given the address of a widget that belongs to the page, so the page has to be
  // built first.
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->floating()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

WsUnitListScreen::~WsUnitListScreen() {
  // The layout was built around the page and its floating widget, so it goes before them.
  layout_.reset();
  page_.reset();
}

OrgListPageOptions ws_org_page_options() {
  OrgListPageOptions options;
  options.title_key = "ws_nav_orgs";
  options.refresh_actions = false;
  options.pick_existing = true;
  options.delete_warning_key = "ws_delete_org_warning";
  return options;
}

WsOrgListScreen::WsOrgListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<WsOrgListController>(
      [&frame] { return std::make_unique<WsOrgListController>(frame.customizer.notifier()); });
  page_ = std::make_unique<OrgListPage>(controller, &frame.customizer.notifier(), storage(),
                                        ws_org_page_options());
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->add_button()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

WsOrgListScreen::~WsOrgListScreen() {
  layout_.reset();
  page_.reset();
}

WsMembersPage::WsMembersPage(WsMembersController& controller, AppearanceNotifier* appearance,
                             LocalStorage* storage, MemberAvatarLoader avatars)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), controller_(controller), avatars_(std::move(avatars)) {
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  // The click only asks the controller; the button and the table follow through the update signal.
  refresh_.signal_clicked().connect([this] { controller_.refresh_online_status(); });
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("ws_nav_users"), &refresh_), Gtk::PACK_SHRINK);
  table_box_ = std::make_unique<WsMembersTableBox>(
      controller_, filter_, [this](WorkspaceMember member) { open_card(std::move(member)); }, appearance,
      storage);
  table_box_->set_margin_bottom(10);
  pack_start(*table_box_, Gtk::PACK_EXPAND_WIDGET);
  gap_ = std::make_unique<PageGapFollower>(*this);
  // Connected after the table is built, because the handler uses it. One update may name both
  // regions, hence two separate tests.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WsMembersController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, WsMembersController::kTableRegion)) table_box_->rebuild();
  });
  // Sets the tooltip and the button state once by hand, as no update may have arrived yet.
  update_toolbar();
  show_all();
}

WsMembersPage::~WsMembersPage() {
  // The signal is cut first so that no update reaches a table already gone, then the tasks of open
  // cards are cancelled before the widgets they were started from are taken apart.
  updates_.disconnect();
  scope_.cancel_all();
  gap_.reset();
  table_box_.reset();
}

void WsMembersPage::update_toolbar() {
  refresh_.set_tooltip_text(tr("refresh"));
  // The button stays disabled while a refresh runs, so a second one cannot be started from it.
  refresh_.set_sensitive(!controller_.refreshing());
}

// The loader is copied, not moved, because later cards need it too. An empty one makes the card
// use the service locator.
void WsMembersPage::open_card(WorkspaceMember member) {
  scope_.spawn(show_ws_member_card_dialog(*this, std::move(member), avatars_));
}

WsMembersScreen::WsMembersScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<WsMembersController>(
      [&frame] { return std::make_unique<WsMembersController>(frame.customizer.notifier()); });
  // The page keeps a reference to the controller, which the registry owns, so the controller must
  // outlast this screen.
  page_ = std::make_unique<WsMembersPage>(controller, &frame.customizer.notifier(), storage());
  layout_ = std::make_unique<Layout>(frame, *page_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

WsMembersScreen::~WsMembersScreen() {
  layout_.reset();
  page_.reset();
}

}  // namespace app
