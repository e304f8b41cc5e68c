// The administrators' tariff plans at "/app/admin/tariffs": the page with
// its reload button and selection toolbar (make the ticked plan the
// default, activate, deactivate, delete the selection), the plans table
// with its row actions, a floating button that creates a plan, the plan
// card on a row click and the change dialog. Every operation asks first.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/tariff_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/tariffs_table_box.h"
#include "app/view/apps/admin/catalog_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

class TariffListPage : public Gtk::Box {
 public:
  TariffListPage(TariffListController& controller, AppearanceNotifier* appearance, LocalStorage* storage);
  ~TariffListPage() override;

  TariffListController& controller() noexcept { return controller_; }
  CatalogListPage& page() noexcept { return *page_; }
  TariffsTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Button& create_button() noexcept { return create_; }

  void start_create();
  void start_change(BillingPlan plan);
  void start_info(BillingPlan plan);

 private:
  // The ticked plan made the default.
  bool default_enabled() const;
  void update_toolbar();
  static Task<void> create_change(TariffListPage* self, BillingPlan plan);
  static Task<bool> ask(TariffListPage* self, bool deleting, const char* title, const char* message,
                        const char* ok_key);
  static Task<void> batch(TariffListPage* self, int kind);
  static Task<void> one(TariffListPage* self, int kind, std::string id);
  static Task<std::vector<PlanRevision>> plan_changes(TariffListController* c, BillingPlan plan);
  static Task<bool> delete_change(TariffListPage* self, std::string plan_id, std::string change_id);
  static Task<bool> delete_plan(TariffListPage* self, std::string plan_id);

  TariffListController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<CatalogListPage> page_;
  std::unique_ptr<TariffsTableBox> table_box_;
  Gtk::Button create_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

class AdminTariffListScreen : public Gtk::Box {
 public:
  explicit AdminTariffListScreen(FrameContext& frame);
  ~AdminTariffListScreen() override;

  TariffListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<TariffListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
