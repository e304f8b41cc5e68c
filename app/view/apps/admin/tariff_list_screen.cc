/*
 * Lists tariff plans and connects the toolbar, row actions and dialogs to the tariff controller.
 * Activating, deactivating and deleting go through one question helper, and the controller is
 * called only after a yes; making a plan the default is sent without a question. Changing a plan's
 * terms first reads its revisions, whose last entry decides between editing a scheduled revision
 * and adding a new one. The controller holds the selection, the busy state and the policy, and its
 * update signal refreshes the toolbar or the table. Dialog coroutines keep a raw page pointer, so
 * the scope must be cancelled before the widgets are freed.
 */
#include "app/view/apps/admin/tariff_list_screen.h"

#include <chrono>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/admin/tariff_info_dialog.h"
#include "app/helpers/widgets/admin/tariff_terms_dialog.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// The values index kConfirms, so the two orders must agree: kDelete is 2 and picks the third row.
enum Kind { kActivate, kDeactivate, kDelete };

struct Confirm {
  // Chooses the delete dialog rather than the action dialog in ask().
  bool deleting;
  const char* title;
  const char* message;
  const char* ok;  // the one-plan label; the selection's is the bulk one
  const char* bulk_ok;
};

const Confirm kConfirms[] = {
    {false, "admin_tariff_activate_title", "admin_tariff_activate_warning", "admin_tariff_activate",
     "admin_bulk_activate"},
    {false, "admin_tariff_deactivate_title", "admin_tariff_deactivate_warning", "admin_tariff_deactivate",
     "admin_bulk_deactivate"},
    {true, "admin_tariff_delete_title", "admin_tariff_delete_warning", nullptr, nullptr},
};

DateTime now() {
  return DateTime::from_time_point(std::chrono::system_clock::now(), true);
}

}  // namespace

AdminTariffListScreen::AdminTariffListScreen(FrameContext& frame) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<TariffListController>(
      [&frame] { return std::make_unique<TariffListController>(frame.customizer.notifier()); },
      TariffListController::kTag);
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<TariffListPage>(controller, &frame.customizer.notifier(), storage);
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.floating = &page_->create_button()});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

AdminTariffListScreen::~AdminTariffListScreen() {
  // Layout is only forward-declared in the header, so it has to be destroyed here, where its type
  // is complete. It goes first because it was given references to the page and its button.
  layout_.reset();
  page_.reset();
}

TariffListPage::TariffListPage(TariffListController& controller, AppearanceNotifier* appearance,
                               LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller) {
  TariffListController& c = controller_;
  page_ = std::make_unique<CatalogListPage>(
      "ws_nav_tariffs",
      [&c] {
        // The policy is fetched along with the plans because default_enabled() answers no until
        // one is present. The two loads run detached, and neither waits for the other.
        run_detached(c, c.load_policy());
        run_detached(c, c.load());
      },
      std::vector<CatalogListAction>{{"starred-symbolic", "admin_tariff_default_plan", "#2E7D32",
                                      [&c] {
                                        if (c.selected_count() != 1) return;
                                        run_detached(c, c.set_default_plan(c.selected_keys().front()));
                                      }},
                                     {"media-playback-start-symbolic", "admin_bulk_activate", "#43A047",
                                      [this] { scope_.spawn(batch(this, kActivate)); }},
                                     {"media-playback-pause-symbolic", "admin_bulk_deactivate", "#FB8C00",
                                      [this] { scope_.spawn(batch(this, kDeactivate)); }},
                                     {"user-trash-symbolic", "admin_bulk_delete", "#DC3545",
                                      [this] { scope_.spawn(batch(this, kDelete)); }}});
  TariffRowActions actions;
  actions.info = [this](BillingPlan plan) { start_info(std::move(plan)); };
  actions.create_change = [this](BillingPlan plan) { start_change(std::move(plan)); };
  actions.activate = [this](BillingPlan plan) { scope_.spawn(one(this, kActivate, plan.id)); };
  actions.deactivate = [this](BillingPlan plan) { scope_.spawn(one(this, kDeactivate, plan.id)); };
  actions.remove = [this](BillingPlan plan) { scope_.spawn(one(this, kDelete, plan.id)); };
  actions.delete_revision = [this](BillingPlan plan, PlanRevision change) {
    // The closure captures nothing and takes its data as parameters, which are kept in the
    // coroutine frame; captures would die with the temporary closure while the dialog is still
    // open. It also drops the bool, so the scope gets a Task<void>.
    scope_.spawn([](TariffListPage* self, std::string plan_id, std::string change_id) -> Task<void> {
      co_await delete_change(self, std::move(plan_id), std::move(change_id));
    }(this, plan.id, change.id));
  };
  table_box_ =
      std::make_unique<TariffsTableBox>(controller_, filter_, std::move(actions), appearance, storage);
  page_->set_table(*table_box_);

  CatalogListPage::style_add_button(create_, "admin_tariff_create_title");
  create_.signal_clicked().connect([this] { start_create(); });
  create_.show();

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, TariffListController::kToolbarRegion) ||
        Controller::targets(ids, TariffListController::kPolicyRegion))
      update_toolbar();
    if (Controller::targets(ids, TariffListController::kTableRegion)) table_box_->rebuild();
  });
  update_toolbar();
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  run_detached(c, c.load_policy());
}

TariffListPage::~TariffListPage() {
  // The signal handler and the dialog coroutines both reach the page through its pointer, so both
  // stop before the table and page are freed.
  updates_.disconnect();
  scope_.cancel_all();
  remove(*page_);
  table_box_.reset();
  page_.reset();
}

// Needs exactly one ticked plan, nothing busy and a loaded policy. A plan the controller does not
// find gives null and leaves the button off, as do an inactive plan and a beta plan.
bool TariffListPage::default_enabled() const {
  const TariffListController& c = controller_;
  if (c.selected_count() != 1 || c.any_busy() || !c.policy()) return false;
  const std::string& id = c.selected_keys().front();
  const BillingPlan* plan = c.find(id);
  return plan && plan->is_active && !c.is_beta_plan(id);
}

void TariffListPage::update_toolbar() {
  const TariffListController& c = controller_;
  const bool some = c.selected_count() > 0 && !c.any_busy();
  // One plan that may be deactivated is enough: with A refused and B allowed the button is on, and
  // batch() then sends only B.
  bool deactivatable = false;
  for (const auto& id : c.selected_keys()) deactivatable = deactivatable || c.can_deactivate_plan(id);
  // The flags follow the order in which the constructor listed the actions: default, activate,
  // deactivate, delete.
  page_->update_each(c.selected_count(), !c.loading() && !c.any_busy(),
                     {default_enabled(), some, some && deactivatable, some});
}

// Gives true only for an explicit yes; a dialog that ends without an answer gives false. A null
// ok_key becomes an empty optional, so the dialog is handed no label.
Task<bool> TariffListPage::ask(TariffListPage* self, bool deleting, const char* title, const char* message,
                               const char* ok_key) {
  std::optional<UiText> ok = ok_key ? std::optional<UiText>(UiText::key(ok_key)) : std::nullopt;
  auto dialog = deleting ? show_delete_confirm_dialog(*self, UiText::key(title), UiText::key(message), ok)
                         : show_action_confirm_dialog(*self, UiText::key(title), UiText::key(message), ok);
  std::optional<bool> answer = co_await std::move(dialog);
  co_return answer.value_or(false);
}

Task<void> TariffListPage::batch(TariffListPage* self, int kind) {
  TariffListController& c = self->controller_;
  // The ids are copied before the question, so ticking other rows while the dialog is open does
  // not change what is sent.
  std::vector<std::string> ids;
  // The default and the beta plan are never sent for deactivation.
  for (const auto& id : c.selected_keys()) {
    if (kind != kDeactivate || c.can_deactivate_plan(id)) ids.push_back(id);
  }
  // Nothing left after the filter means no question either, for example when only the default plan
  // was ticked for deactivation.
  if (ids.empty()) co_return;
  const Confirm& q = kConfirms[kind];
  auto asked = ask(self, q.deleting, q.title, q.message, q.bulk_ok);
  const bool yes = co_await std::move(asked);
  if (!yes) co_return;
  auto run = kind == kActivate     ? c.activate_batch(ids)
             : kind == kDeactivate ? c.deactivate_batch(ids)
                                   : c.remove_batch(ids);
  // Runs detached with the controller rather than in the page's scope, so scope_.cancel_all() does
  // not stop it.
  run_detached(c, std::move(run));
}

Task<void> TariffListPage::one(TariffListPage* self, int kind, std::string id) {
  TariffListController& c = self->controller_;
  const Confirm& q = kConfirms[kind];
  auto asked = ask(self, q.deleting, q.title, q.message, q.ok);
  const bool yes = co_await std::move(asked);
  if (!yes) co_return;
  auto run = kind == kActivate ? c.activate(id) : kind == kDeactivate ? c.deactivate(id) : c.remove(id);
  run_detached(c, std::move(run));
}

void TariffListPage::start_create() {
  TariffListController& c = controller_;
  TariffTermsDialogSetup setup{
      UiText::key("admin_tariff_create_title"), std::nullopt, {}, whole_minute(now())};
  auto on_save = [&c](TariffTermsValues v) {
    PlanDraft draft{v.terms.name,        v.terms.description, v.terms.price,
                    v.terms.period_days, v.terms.max_members, v.effective_at};
    return c.create(std::move(draft));
  };
  scope_.spawn(show_tariff_terms_dialog(*this, std::move(setup), std::move(on_save)));
}

void TariffListPage::start_change(BillingPlan plan) {
  scope_.spawn(create_change(this, std::move(plan)));
}

// The latest change is edited while it is still scheduled; otherwise a new
// one starts from its terms (or the plan's).
Task<void> TariffListPage::create_change(TariffListPage* self, BillingPlan plan) {
  TariffListController& c = self->controller_;
  std::vector<PlanRevision> revisions;
  try {
    // The revisions are read first because the title, the starting terms and the kind of save all
    // depend on them. An empty result ends the attempt with no dialog.
    auto read = fetch_before_dialog<std::vector<PlanRevision>>(
        table_row_place(self->table_box_->table(), plan.id), c.load_revisions(plan.id));
    std::optional<std::vector<PlanRevision>> read_revisions = co_await std::move(read);
    if (!read_revisions) co_return;
    revisions = std::move(*read_revisions);
  } catch (...) {
    // Unread changes keep the dialog closed; the screen tells nothing of its own.
    co_return;
  }
  const DateTime at = now();
  // The list is taken to end with the latest revision. The comparison below is strict: a revision
  // taking effect exactly now counts as already in force.
  const PlanRevision* latest = revisions.empty() ? nullptr : &revisions.back();
  const bool pending = latest && latest->effective_at.micros > at.micros;
  // With three revisions, a scheduled last one is edited as number 3; if it is already in force,
  // the new one is number 4. With no revisions the first is number 1.
  const std::size_t number = pending ? revisions.size() : revisions.size() + 1;
  // An absent value becomes an empty field, and 30 becomes the text 30.
  const auto text = [](const auto& value) { return value ? std::to_string(*value) : std::string(); };
  TariffTermsDialogSetup setup{UiText::key("admin_tariff_change", {{"n", std::to_string(number)}}), plan.name,
                               TariffTermsText{}, latest ? latest->effective_at : at};
  setup.initial.price = latest ? latest->price : plan.price;
  setup.initial.period = latest ? text(latest->period_days) : text(plan.period_days);
  setup.initial.max_members = latest ? text(latest->max_members) : text(plan.max_members);
  std::optional<std::string> revision_id = pending ? std::optional<std::string>(latest->id) : std::nullopt;
  // The plan and the revision id are captured by value, so the handler does not lean on locals
  // when the dialog calls it. Whether the id is present picks the request.
  auto on_save = [&c, plan, revision_id](TariffTermsValues v) -> Task<bool> {
    if (revision_id) {
      PlanRevisionChange change{
          plan.id, *revision_id, v.terms.price, v.terms.period_days, v.terms.max_members, v.effective_at};
      return c.update_revision(std::move(change));
    }
    // The name and description are sent back from the plan as it stood when the dialog was asked
    // for; those in the dialog's values are not used.
    PlanTerms terms{plan.name,           plan.description,    v.terms.price,
                    v.terms.period_days, v.terms.max_members, v.effective_at};
    return c.update_plan(plan.id, std::move(terms));
  };
  auto dialog = show_tariff_terms_dialog(*self, std::move(setup), std::move(on_save));
  co_await std::move(dialog);
}

Task<std::vector<PlanRevision>> TariffListPage::plan_changes(TariffListController* c, BillingPlan plan) {
  auto read = c->load_revisions(plan.id);
  std::vector<PlanRevision> revisions = co_await std::move(read);
  co_return tariff_changes(plan, revisions);
}

// A refusal gives false without calling the controller; otherwise the result is the controller's
// own. The info dialog receives this bool, while the row action drops it.
Task<bool> TariffListPage::delete_change(TariffListPage* self, std::string plan_id, std::string change_id) {
  auto asked = ask(self, true, "admin_tariff_delete_change", "admin_tariff_delete_change_warning", nullptr);
  const bool yes = co_await std::move(asked);
  if (!yes) co_return false;
  TariffListController& c = self->controller_;
  auto run = c.delete_revision(plan_id, change_id);
  co_return co_await std::move(run);
}

Task<bool> TariffListPage::delete_plan(TariffListPage* self, std::string plan_id) {
  auto asked = ask(self, true, "admin_tariff_delete_title", "admin_tariff_delete_warning", nullptr);
  const bool yes = co_await std::move(asked);
  if (!yes) co_return false;
  TariffListController& c = self->controller_;
  auto run = c.remove(plan_id);
  co_return co_await std::move(run);
}

void TariffListPage::start_info(BillingPlan plan) {
  TariffListController& c = controller_;
  const std::string id = plan.id;
  PlanCard card;
  card.is_default = c.is_default_plan(id);
  card.is_beta = c.is_beta_plan(id);
  // Only a beta plan can be marked hidden: beta and not purchasable gives true, while an ordinary
  // plan that is not purchasable gives false.
  card.hide_from_sale = card.is_beta && !plan.purchasable;
  card.beta_period_days = c.policy() ? c.policy()->beta_period_days : std::nullopt;
  TariffInfoCallbacks callbacks;
  callbacks.load_changes = [&c, plan] { return plan_changes(&c, plan); };
  callbacks.save = [&c, id](PlanCard card) { return c.save_plan_card(id, card); };
  callbacks.delete_change = [this, id](PlanRevision change) { return delete_change(this, id, change.id); };
  callbacks.delete_plan = [this, id] { return delete_plan(this, id); };
  callbacks.create_change = [this, plan] { start_change(plan); };
  // The callbacks took their own copies of the plan above, so it can be moved here.
  scope_.spawn(show_tariff_info_dialog(*this, std::move(plan), card, std::move(callbacks)));
}

}  // namespace app
