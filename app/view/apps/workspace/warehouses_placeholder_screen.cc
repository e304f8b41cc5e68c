/*
 * Builds a static page with a header, the workspace name and a note, and hands it to the common
 * layout. The name is read once, in the constructor, so a later change does not show here.
 */
#include "app/view/apps/workspace/warehouses_placeholder_screen.h"

#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/view/layouts/layout.h"

namespace app {

WarehousesPlaceholderScreen::WarehousesPlaceholderScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), note_(UiText::key("ws_warehouses_placeholder")) {
  content_.set_margin_start(12);
  content_.set_margin_end(12);
  content_.pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("ws_nav_warehouses")), Gtk::PACK_SHRINK);
  // The workspace's name is the server's text, shown as it stands.
  content_.pack_start(
      *Gtk::make_managed<MyText>(UiText::plain(WorkspaceSessionService::instance().workspace_name()),
                                 MyTextOptions{.type = MyTextType::titleMedium}),
      Gtk::PACK_SHRINK);
  note_.set_halign(Gtk::ALIGN_START);
  content_.pack_start(note_, Gtk::PACK_SHRINK);
  // The layout is given content_ by reference, so content_ has to outlive it.
  layout_ = std::make_unique<Layout>(frame, content_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

WarehousesPlaceholderScreen::~WarehousesPlaceholderScreen() {
  // Drops the layout while content_ and note_ still exist.
  layout_.reset();
}

}  // namespace app
