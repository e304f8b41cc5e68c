// The substitutions of one supply-plan position: the analogs of its planned
// product joined with the position's active substitutions into one row per
// product, and the writes (substitute, change, cancel). The dialog holds
// one model while it is open and hands it to the application's WorkKeeper
// as it closes: a save or cancel the user started ends in it. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/product.h"
#include "app/domain/entities/supply_plan.h"

namespace app {

class WsSupplyPlansUseCases;
class ProductsUseCases;

// A product that may substitute (an analog) or does substitute the planned
// product of a position.
struct SubstitutionRow {
  std::string product_id;
  std::string name;
  std::string model;
  std::optional<std::string> ratio;                        // none for a product no longer an analog
  std::optional<SupplyPlanSubstitutionView> substitution;  // the active one

  // The model when there is one, else the name.
  const std::string& title_text() const { return model.empty() ? name : model; }
  Product to_product() const;
};

// Analogs first, in link order and each product once, then the active
// substitutions by products that are no longer analogs. Cancelled
// substitutions make no row.
std::vector<SubstitutionRow> substitution_rows(const std::vector<ProductAnalog>& analogs,
                                               const std::vector<SupplyPlanSubstitutionView>& substitutions);

// Local time as "2025-03-07 09:05"; "-" for none.
std::string format_substitution_time(const std::optional<DateTime>& time);

struct SubstitutionsEnvironment {
  // Null while the families are not registered.
  std::function<WsSupplyPlansUseCases*()> supply_plans;
  std::function<ProductsUseCases*()> products;
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
  std::function<void(std::string event_key)> show_info;
  std::function<void(std::string key)> show_error_key;
  // The member holds one of the roles owner, assistant and manager.
  std::function<bool()> can_write;
};

SubstitutionsEnvironment substitutions_environment();

class SupplyPlanSubstitutionsModel {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  enum class SaveResult {
    saved,
    invalid,        // a quantity is missing or not above zero; nothing sent
    refused,        // nothing changed on the server
    old_cancelled,  // a change whose new substitution was refused after the old one was cancelled
  };

  SupplyPlanSubstitutionsModel(SupplyPlan plan, SubstitutionsEnvironment env);

  const SupplyPlan& plan() const noexcept { return plan_; }
  bool can_write() const { return env_.can_write && env_.can_write(); }

  // Analogs, then substitutions; on a failure both lists stay as they were.
  Work<void> load();
  // A new substitution by `substitute_product_id`, or the change of
  // `existing` (its cancel, then a new one). Reloads after a success and
  // after a change that lost the old substitution.
  Work<SaveResult> save(std::string substitute_product_id, std::optional<std::string> existing_id,
                        std::string qty_planned, std::string qty_substitute, std::string reason,
                        std::vector<std::string> document_ids);
  Work<bool> cancel(std::string product_id, std::string substitution_id);

  std::vector<SubstitutionRow> rows() const { return substitution_rows(analogs_, substitutions_); }
  bool loading() const noexcept { return loading_; }
  bool is_busy(const std::string& product_id) const { return busy_.count(product_id) > 0; }
  // Called after every change of what the list shows.
  std::function<void()> on_changed;

 private:
  WsSupplyPlansUseCases& supply_plans();
  void changed() {
    if (on_changed) on_changed();
  }

  SupplyPlan plan_;
  SubstitutionsEnvironment env_;
  std::vector<ProductAnalog> analogs_;
  std::vector<SupplyPlanSubstitutionView> substitutions_;
  bool loading_ = true;
  // Only the newest read's answer is shown.
  std::uint64_t reads_ = 0;
  std::set<std::string> busy_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
