/*
 * Lists the broadcast templates page by page and creates, updates, deletes or reads them through
 * the notifications use cases. It shares the BroadcastListEnvironment and its helpers with the
 * broadcasts list, so errors and notices take the same route in both. Creating and updating run
 * through one coroutine, run_save, which holds the action flag from the request to the end of the
 * reload. Deleting goes through run_batch, and load_template leaves failures to its caller.
 */
#include "app/controller/apps/admin/broadcast_template_list_controller.h"

#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/utils/broadcast_labels.h"

namespace app {

BroadcastTemplateListController::BroadcastTemplateListController(AppearanceNotifier& appearance,
                                                                 BroadcastListEnvironment env)
    : ControllerFedList(appearance, kTableRegion, kToolbarRegion), env_(std::move(env)) {}

BroadcastTemplateListController::~BroadcastTemplateListController() {
  // Cancels the spawned work before env_ is destroyed, since the coroutines use it through `self`.
  scope_.cancel_all();
}

void BroadcastTemplateListController::on_init() {
  ControllerFedList::on_init();
  start_load_first();
}

NotificationsUseCases& BroadcastTemplateListController::use_cases() {
  return broadcast_use_cases(env_);
}

void BroadcastTemplateListController::report_error(std::exception_ptr error) {
  show_broadcast_error(env_, error);
}

bool BroadcastTemplateListController::matches_search(const BroadcastTemplate& item,
                                                     const std::string& query) const {
  // The template's name is searched as well as title and body. The extra text starts with the
  // target label alone, as no status or creator is included here.
  return broadcast_matches_query(
      query, item.title, item.body, item.name,
      broadcast_audience_extra(broadcast_target_label(item.target), item.platforms, item.version));
}

Task<BroadcastTemplateListController::Page> BroadcastTemplateListController::fetch_page(std::int64_t page) {
  return run_fetch(this, page);
}

Task<BroadcastTemplateListController::Page> BroadcastTemplateListController::run_fetch(
    BroadcastTemplateListController* self, std::int64_t page) {
  // The page size comes first and the page number second; load_templates_for_picker makes the same
  // call with its own size.
  auto call = self->use_cases().list_broadcast_templates(NotificationsUseCases::kAdminPageSize,
                                                         static_cast<std::int32_t>(page));
  PaginatedBroadcastTemplates found = co_await std::move(call);
  co_return found;
}

Work<void> BroadcastTemplateListController::delete_selected() {
  return as_change(this, changes("change_templates_delete"), run_delete(this));
}

Task<void> BroadcastTemplateListController::run_delete(BroadcastTemplateListController* self) {
  // The ids are copied up front, so the batch works on the selection as it was at this moment. The
  // lambda below keeps its own copy and is mutable so that it can move that copy into the request.
  std::vector<std::string> ids(self->selected_.begin(), self->selected_.end());
  if (!self->can_delete_selected()) co_return;
  auto batch = run_batch<BroadcastBatchDeletedResult>(
      self,
      [self, ids]() mutable { return self->use_cases().delete_broadcast_templates_batch(std::move(ids)); },
      [self](const BroadcastBatchDeletedResult& result) {
        if (!show_joined_errors(self->env_, result.errors) && self->env_.show_info)
          self->env_.show_info("admin_broadcast_template_deleted");
      });
  co_await std::move(batch);
}

Work<bool> BroadcastTemplateListController::create_template(BroadcastTemplateInput input) {
  // The empty id is what tells run_save to create. update_template therefore needs a non-empty id,
  // as an empty one would add a new template.
  return as_change(this, changes("change_template_create"), run_save(this, "", std::move(input)));
}

Work<bool> BroadcastTemplateListController::update_template(std::string id, BroadcastTemplateInput input) {
  return as_change(this, changes("change_template_save"), run_save(this, std::move(id), std::move(input)));
}

// An empty id creates; after a create the selection is cleared and the list
// shows its loading state, after an update the selection stays.
Task<bool> BroadcastTemplateListController::run_save(BroadcastTemplateListController* self, std::string id,
                                                     BroadcastTemplateInput input) {
  if (self->any_flag()) co_return false;
  // Read before `id` is moved into the update call; the notice, the selection and the kind of
  // reload still depend on it afterwards.
  const bool create = id.empty();
  self->begin_action();
  bool done = false;
  try {
    // Only the chosen branch is evaluated, so `input` is moved once even though it appears in
    // both.
    auto call = create ? self->use_cases().create_broadcast_template(std::move(input))
                       : self->use_cases().update_broadcast_template(std::move(id), std::move(input));
    BroadcastTemplate saved = co_await std::move(call);
    (void)saved;
    if (self->env_.show_info)
      self->env_.show_info(create ? "admin_broadcast_template_created" : "admin_broadcast_template_updated");
    if (create) self->clear_selection();
    auto reload = self->load_first(!create);
    co_await std::move(reload);
    // Reached only when both the save and the reload succeeded. If the reload throws after a
    // successful save, the notice of success has already been shown, the error is reported and the
    // result is false.
    done = true;
  } catch (...) {
    self->report_error(std::current_exception());
  }
  // Placed after the catch block so that the flag is released on failure too; otherwise any_flag()
  // would turn away every later save.
  self->end_action();
  co_return done;
}

Work<BroadcastTemplate> BroadcastTemplateListController::load_template(std::string id) {
  auto call = use_cases().get_broadcast_template(std::move(id));
  BroadcastTemplate found = co_await std::move(call);
  co_return found;
}

}  // namespace app
