// The administrators' promo codes at "/app/admin/promo": the page with its
// reload button and selection toolbar (activate, deactivate, delete the
// selection), the promo codes table with its row actions, and a floating
// button that creates a promo code. A click on a row edits it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/admin/promo_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/view/apps/admin/catalog_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

class PromoListPage : public Gtk::Box {
 public:
  PromoListPage(PromoListController& controller, ControllerRegistry& registry, AppearanceNotifier* appearance,
                LocalStorage* storage);
  ~PromoListPage() override;

  PromoListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  PromosTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& create_button() noexcept { return create_; }

  void start_create();
  void start_edit(PromoCode promo);
  void start_delete(PromoCode promo);
  void start_delete_selected();

 private:
  // Asks first; deletes the promo code `one`, else the selection, on an
  // explicit "delete" only.
  static Task<void> confirm_delete(PromoListPage* self, std::optional<std::string> one);
  void update_toolbar();

  PromoListController& controller_;
  ControllerRegistry& registry_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<PromosTableBox> table_box_;
  Gtk::Button create_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

class AdminPromoListScreen : public Gtk::Box {
 public:
  explicit AdminPromoListScreen(FrameContext& frame);
  ~AdminPromoListScreen() override;

  PromoListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<PromoListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
