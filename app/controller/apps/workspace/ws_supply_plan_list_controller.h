// The supply-plan screen's state: the stock tree (StockTreeController) and
// the plan positions whose target is the selected stock, or every ticked
// stock's positions one after another; the ticked positions, and the
// position writes (create, update, CSV import, batch delete). No GTK.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_tree_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/work.h"
#include "app/domain/entities/product.h"
#include "app/domain/entities/supply_plan.h"
#include "app/helpers/services/messages/app_message.h"

namespace app {

class WsSupplyPlansUseCases;
class ProductsUseCases;
class PlatformFile;

struct SupplyPlanListEnvironment {
  StockTreeEnvironment tree;
  // Null while the families are not registered.
  std::function<WsSupplyPlansUseCases*()> supply_plans;
  std::function<ProductsUseCases*()> products;
  // A notice whose text is already made (counts inside).
  std::function<void(AppMessageStatus status, std::string text)> show_notice;
};

// The application's services, found in the locator.
SupplyPlanListEnvironment supply_plan_list_environment();

// A planned quantity for the screen: the exact decimal without trailing
// zeros ("5.000" is "5"); a text that is no number stays as it is.
std::string format_plan_quantity(const std::string& text);
// A planned quantity as its edit field starts: the same in plain digits,
// never an exponent ("1e-7" would lose its exponent at the first key).
std::string editable_plan_quantity(const std::string& text);

// Every word of `filter` (split at white space, any letter case) occurs in
// one of the position's texts; the quantity is searched as stored.
bool supply_plan_matches(const SupplyPlan& plan, const std::vector<std::string>& lower_words);
std::vector<std::string> filter_words(const std::string& filter);
// The positions that pass the filter, in the list's order.
std::vector<SupplyPlan> filtered_supply_plans(const std::vector<SupplyPlan>& plans,
                                              const std::string& filter);
// The grid's rows: ticked positions first (filtered or not), then the
// unticked ones that pass the filter.
std::vector<SupplyPlan> supply_plan_display_rows(const std::vector<SupplyPlan>& plans,
                                                 const std::set<std::string>& ticked,
                                                 const std::string& filter);
// The first segment of a dotted path: the top-level stock of the branch.
std::string root_path_segment(const std::string& path);

// The quantity a user typed, as the server takes it: trimmed, a decimal
// comma read as a point; none unless it is a number greater than zero.
std::optional<std::string> normalized_positive_quantity(const std::string& typed);

class WsSupplyPlanListController : public StockTreeController {
 public:
  static constexpr const char* kTreeRegion = "ws_sp_tree";
  static constexpr const char* kToolbarRegion = "ws_sp_toolbar";
  static constexpr const char* kPlansRegion = "ws_sp_plans";

  WsSupplyPlanListController(AppearanceNotifier& appearance, SupplyPlanListEnvironment env);
  ~WsSupplyPlanListController() override;

  Work<void> refresh_plans() { return refresh_rows(); }

  // Each gives true on success; failures are shown, never thrown; `busy`
  // is on meanwhile. While an add-position dialog is open the positions it
  // creates are shown by one reload when the last such dialog closes; a
  // creation that ends after that reloads by itself.
  Work<bool> create_supply_plan(NewSupplyPlan plan);
  void begin_adding() { ++adding_dialogs_; }
  void end_adding();
  // Reloads the positions after the change.
  Work<bool> update_supply_plan(SupplyPlanChange change);
  Work<bool> create_supply_plan_csv(SupplyPlanCsvImport import);
  // A picked CSV file (nine columns) as the positions of `import` (its data
  // is the file's): read on workers, its header checked ("ws_supply_plan_
  // csv_bad_header" otherwise) and rewritten on a worker, then sent. A file
  // over the import limit is refused ("import_file_too_large"). Busy from
  // the start (no second import meanwhile) until the reload. A change
  // ("change_supply_plan_import"): leaving the screen does not drop its
  // reading, preparation or request (controller_registry.h).
  Work<bool> import_supply_plan_csv(std::shared_ptr<PlatformFile> file, SupplyPlanCsvImport import);
  Work<bool> delete_supply_plan_batch(std::vector<std::string> ids);

  // Active products of the catalogue; a failure is shown and answers an
  // empty page.
  Work<PaginatedProducts> list_products(int page, int limit, std::optional<std::string> search);

  // normalized_positive_quantity, telling the user when there is none.
  std::optional<std::string> checked_quantity(const std::string& typed);

  // The screen's flows report through the controller's notices.
  void report_failure(std::exception_ptr error, const char* fallback_key) { show_error(error, fallback_key); }
  void report_error_text(std::string text) { notice(AppMessageStatus::error, std::move(text)); }

  void set_plan_ticked(const std::string& plan_id, bool ticked);
  void tick_plans(const std::vector<std::string>& plan_ids);
  void untick_all_plans();

  // Adding and importing need one selected stock and nothing ticked.
  bool can_add() const;
  // The one ticked position, if exactly one is.
  const SupplyPlan* plan_to_edit() const;
  const SupplyPlan* find_plan(const std::string& plan_id) const;

  const std::vector<SupplyPlan>& plans() const noexcept { return plans_; }
  bool plans_loading() const noexcept { return plans_loading_; }
  // The latest read of the plans failed.
  bool plans_load_failed() const noexcept { return plans_load_failed_; }
  std::int64_t plans_total() const noexcept { return plans_total_; }
  std::int64_t plans_version() const noexcept { return plans_version_; }
  const std::set<std::string>& selected_plan_ids() const noexcept { return selected_plan_ids_; }

 protected:
  Task<void> load_rows_for_node(StockNodePtr node) override;
  Task<void> load_rows_for_checked() override;
  void clear_rows() override;

 private:
  WsSupplyPlansUseCases& supply_plans();
  void notice(AppMessageStatus status, std::string text);
  void set_plans_busy(bool busy);
  Task<bool> run_csv_import(std::shared_ptr<PlatformFile> file, SupplyPlanCsvImport import);
  // Starts a load: the answers of every earlier one are no longer current.
  Generation::Ticket begin_load();

  SupplyPlanListEnvironment plan_env_;
  int adding_dialogs_ = 0;
  bool added_unshown_ = false;
  std::vector<SupplyPlan> plans_;
  bool plans_loading_ = false;
  bool plans_load_failed_ = false;
  std::int64_t plans_total_ = 0;
  std::int64_t plans_version_ = 0;
  Generation plans_generation_;
  std::set<std::string> selected_plan_ids_;
};

}  // namespace app
