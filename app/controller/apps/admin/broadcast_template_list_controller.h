// The administrators' broadcast templates: the loaded templates, the local
// search, the selection, and the writes (create, update, delete the
// selected ones in one batch). Any administrator may do all of it. No GTK.
#pragma once

#include <exception>
#include <string>

#include "app/controller/apps/admin/broadcast_list_controller.h"
#include "app/controller/apps/admin/controller_fed_list.h"
#include "app/core/async/work.h"
#include "app/domain/entities/broadcast.h"

namespace app {

class BroadcastTemplateListController : public ControllerFedList<BroadcastTemplate> {
 public:
  static constexpr const char* kTag = "admin_broadcast_template_list";
  static constexpr const char* kTableRegion = "broadcast_template_list_table";
  static constexpr const char* kToolbarRegion = "broadcast_template_list_toolbar";

  // Uses the use cases and the notices of the environment.
  BroadcastTemplateListController(AppearanceNotifier& appearance, BroadcastListEnvironment env);
  ~BroadcastTemplateListController() override;

  void on_init() override;

  std::string key_of(const BroadcastTemplate& item) const override { return item.id; }

  bool can_delete_selected() const { return has_selected() && !any_flag(); }
  // Every selected template, also those the search hides.
  Work<void> delete_selected();
  // Each answers false at once while anything runs, and after a failure
  // (already shown).
  Work<bool> create_template(BroadcastTemplateInput input);
  Work<bool> update_template(std::string id, BroadcastTemplateInput input);
  // The full record read again; failures reach the caller.
  Work<BroadcastTemplate> load_template(std::string id);

 protected:
  bool matches_search(const BroadcastTemplate& item, const std::string& query) const override;
  Task<Page> fetch_page(std::int64_t page) override;
  void report_error(std::exception_ptr error) override;

 private:
  static Task<void> run_delete(BroadcastTemplateListController* self);
  static Task<bool> run_save(BroadcastTemplateListController* self, std::string id,
                             BroadcastTemplateInput input);
  static Task<Page> run_fetch(BroadcastTemplateListController* self, std::int64_t page);
  NotificationsUseCases& use_cases();

  BroadcastListEnvironment env_;
};

}  // namespace app
