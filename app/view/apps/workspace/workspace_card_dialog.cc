/*
 * Builds the modal card that edits one workspace, plus the two smaller modals it opens to pick a
 * plan and to hand over ownership. Work outside the card goes through the callbacks in
 * WorkspaceCardActions, and an empty optional callback hides its part of the card. A click spawns
 * a static coroutine in the card's scope, which awaits a dialog or callback, writes the answer
 * into a member and rebuilds the box showing it. Name, description and plan leave the card
 * together on save, while an ownership transfer takes effect from its own form at once. The
 * selected plan compared with the initial one decides whether a plan change is sent, and the
 * saving flag keeps a second save from starting.
 */
#include "app/view/apps/workspace/workspace_card_dialog.h"

#include <gtkmm/radiobutton.h>

#include "app/controller/apps/workspace/workspace_card_texts.h"
#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/apps/workspace/workspace_card_parts.h"

namespace app {
namespace {

constexpr const char* kBlue = "#1E88E5";

// The tinted box of the owner and plan rows.
Gtk::Box* value_box(Gtk::Widget& content) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  box->pack_start(content, Gtk::PACK_SHRINK);
  set_widget_css(*box, "border-radius: 8px; padding: 10px 12px; background: alpha(#4A6078, 0.094);");
  return box;
}

// The tint is pasted into the style twice, so it must be a colour that CSS alpha() accepts:
// "#1E88E5" gives that icon colour on a background of alpha(#1E88E5, 0.16).
Gtk::Button* round_icon(const char* icon, const char* tooltip_key, const std::string& tint) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon);
  button->set_tooltip_text(tr(TrKey(tooltip_key)));
  button->set_valign(Gtk::ALIGN_CENTER);
  set_widget_css(*button, "border-radius: 8px; color: " + tint + "; background: alpha(" + tint + ", 0.16);");
  return button;
}

// Picks the badge text and colour for a subscription status. A status outside the three known ones
// is shown as it came, untranslated and in grey, so a new value such as "paused" still appears as
// "paused".
std::pair<UiText, std::string> subscription_look(const std::string& status) {
  if (status == "active") return {UiText::key("workspace_subscription_status_active"), "#43A047"};
  if (status == "expired") return {UiText::key("workspace_subscription_status_expired"), "#E53935"};
  if (status == "cancelled") return {UiText::key("workspace_subscription_status_cancelled"), "#F57C00"};
  return {UiText::plain(status), "#757575"};
}

Gtk::Widget* date_row(const char* label_key, const std::optional<DateTime>& time) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* label = Gtk::make_managed<MyText>(UiText::key(label_key), MyTextOptions{.muted = true});
  // The same minimum width on each label lines the values up under each other, as long as no label
  // needs more than 120 pixels.
  label->set_size_request(120, -1);
  row->pack_start(*label, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<MyText>(UiText::plain(format_workspace_time(time))), Gtk::PACK_SHRINK);
  return row;
}

}  // namespace

// --- the card ------------------------------------------------------------------

WorkspaceEditCard::WorkspaceEditCard(std::vector<BillingPlan> plans, WorkspaceDetail detail,
                                     WorkspaceCardActions actions, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      plans_(std::move(plans)),
      detail_(std::move(detail)),
      actions_(std::move(actions)),
      dialog_(dialog),
      owner_email_(detail_.owner_email),
      scope_([](std::exception_ptr) {}) {
  // Without a current plan both selected_ and initial_ stay empty. initial_ then keeps the opening
  // choice, so "selected_ differs from initial_" is the test for a plan change, here and in
  // run_save.
  if (detail_.plan) selected_ = detail_.plan->id;
  initial_ = selected_;
  // Refers to the member, not to the constructor argument, which has already been moved from.
  const Workspace& w = detail_.workspace;

  pack_start(*catalog_section_header(UiText::key("workspace_name")), Gtk::PACK_SHRINK);
  name_ = catalog_text_field(UiText::key("workspace_name"), {.autofocus = true});
  name_->entry().set_text(w.name);
  pack_start(*catalog_field(UiText::key("workspace_name"), *name_), Gtk::PACK_SHRINK);
  description_ =
      catalog_text_field(UiText::key("workspace_description"), {.keyboard_type = KeyboardType::multiline});
  description_->entry().set_text(w.description);
  pack_start(*catalog_field(UiText::key("workspace_description"), *description_), Gtk::PACK_SHRINK);

  pack_start(*catalog_section_header(UiText::key("workspace_owner_email")), Gtk::PACK_SHRINK);
  pack_start(owner_box_, Gtk::PACK_SHRINK);
  // The box takes its place in the card once, and build_owner refills it later without disturbing
  // the order of the sections. The plan box works the same way.
  build_owner();

  pack_start(*catalog_section_header(UiText::key("workspace_status")), Gtk::PACK_SHRINK);
  auto* badges = Gtk::make_managed<Gtk::FlowBox>();
  badges->set_selection_mode(Gtk::SELECTION_NONE);
  badges->set_column_spacing(8);
  badges->set_row_spacing(8);
  const char* grey = "#9E9E9E";
  // The three badges are present in every case; grey means the flag is off, so the row keeps its
  // shape whatever the state.
  badges->add(*card_badge(UiText::key("workspace_is_active"), w.is_active ? "#43A047" : grey));
  badges->add(*card_badge(UiText::key("workspace_status_deleted"), w.is_delete ? "#E53935" : grey));
  badges->add(*card_badge(UiText::key("workspace_status_fin_block"), w.billing_blocked ? "#F57C00" : grey));
  pack_start(*badges, Gtk::PACK_SHRINK);

  pack_start(*catalog_section_header(UiText::key("workspace_tariff")), Gtk::PACK_SHRINK);
  pack_start(plan_box_, Gtk::PACK_SHRINK);
  build_plan();

  if (const auto& sub = detail_.subscription) {
    pack_start(*catalog_section_header(UiText::key("workspace_subscription_status")), Gtk::PACK_SHRINK);
    auto [label, color] = subscription_look(sub->status);
    pack_start(*card_badge(label, color), Gtk::PACK_SHRINK);
    pack_start(*card_readonly_field(UiText::key("workspace_subscription_started"),
                                    format_workspace_time(sub->started_at)),
               Gtk::PACK_SHRINK);
    pack_start(
        *card_readonly_field(UiText::key("workspace_tariff_expires"), format_tariff_expires(sub->expires_at)),
        Gtk::PACK_SHRINK);
    if (sub->pending_plan_id) {
      pack_start(
          *card_readonly_field(UiText::key("workspace_pending_plan"), pending_plan_value(detail_, plans_)),
          Gtk::PACK_SHRINK);
    }
  }

  auto* actions_box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  actions_box->set_margin_top(12);
  // Pairs each label key with the address of its callback. The order here is the order of the
  // buttons, and the key is also what action_button searches for.
  const std::pair<const char*, WorkspaceCardActions::Open*> opens[] = {
      {"workspace_members_btn", &actions_.show_members},
      {"workspace_invitations_btn", &actions_.show_invitations},
      {"workspace_events_btn", &actions_.show_events},
      {"workspace_subscriptions_btn", &actions_.show_subscriptions},
      {"workspace_invoices_btn", &actions_.show_invoices},
      {"workspace_transactions_btn", &actions_.show_transactions},
      {"workspace_admin_billing_btn", &actions_.admin_billing}};
  for (const auto& [key, open] : opens) {
    // A callback the caller left empty gets no button, so action_button returns null for its key.
    if (!*open) continue;
    // The callback is copied into the handler, so the handler does not depend on this local table,
    // which is gone once the constructor returns.
    auto* button = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.on_pressed = [this, open = *open] { scope_.spawn(run_open(this, open)); },
                          .label = UiText::key(key)});
    buttons_.emplace_back(key, button);
    actions_box->pack_start(*button, Gtk::PACK_SHRINK);
  }
  pack_start(*actions_box, Gtk::PACK_SHRINK);

  auto* dates = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  dates->set_margin_top(12);
  dates->pack_start(*date_row("workspace_created_at", w.created_at), Gtk::PACK_SHRINK);
  dates->pack_start(*date_row("workspace_updated_at", w.updated_at), Gtk::PACK_SHRINK);
  pack_start(*dates, Gtk::PACK_SHRINK);
  save_cancel_ = Gtk::make_managed<SaveCancelButtons>([this] { save(); }, [this] { dialog_.dismiss(); });
  save_cancel_->set_margin_top(16);
  pack_start(*save_cancel_, Gtk::PACK_SHRINK);
  show_all();
}

FormPrimaryButton& WorkspaceEditCard::save_button() {
  return save_cancel_->save();
}

// Null means either an unknown key or an action that was not supplied, so callers must check the
// result.
Gtk::Button* WorkspaceEditCard::action_button(const std::string& key) const {
  for (const auto& [k, button] : buttons_) {
    if (k == key) return button;
  }
  return nullptr;
}

// Both conditions are needed: a locked plan change binds only a card opened with
// restrict_inactive_plans. Without that restriction the edit icon stays available even when the
// workspace reports the lock.
bool WorkspaceEditCard::plan_locked() const {
  return actions_.restrict_inactive_plans && detail_.plan_change_locked;
}

// The dash stands both for no selection and for an id that cannot be resolved. The current plan is
// passed along with the list to the lookup, as in build_plan.
std::string WorkspaceEditCard::plan_name_shown() const {
  if (!selected_) return "-";
  const auto plan = plan_with_id(plans_, detail_.plan, *selected_);
  return plan ? plan->name : "-";
}

// Empties the owner box and fills it again from owner_email_; the constructor and a finished
// transfer both use it.
void WorkspaceEditCard::build_owner() {
  for (auto* child : owner_box_.get_children()) owner_box_.remove(*child);
  // The old button has just been removed with the other children, so the pointer is cleared first
  // and stays null when no transfer callback exists.
  owner_edit_ = nullptr;
  auto* text = Gtk::make_managed<MyText>(UiText::plain(owner_email_.empty() ? "-" : owner_email_),
                                         MyTextOptions{.font_weight = 600});
  text->set_halign(Gtk::ALIGN_START);
  owner_box_.pack_start(*value_box(*text), Gtk::PACK_EXPAND_WIDGET);
  if (actions_.transfer_ownership) {
    owner_edit_ = round_icon("document-edit-symbolic", "workspace_transfer_owner_title", kBlue);
    owner_edit_->signal_clicked().connect([this] { open_transfer(); });
    owner_box_.pack_start(*owner_edit_, Gtk::PACK_SHRINK);
  }
  owner_box_.show_all();
}

// Rebuilds the whole plan section from selected_, refund_mode_, saving_ and the lock. Whatever
// changes one of these calls it again, apart from the radio handler below. Each call replaces the
// widgets, so pointers such as plan_name_ or plan_edit_ must not be kept across it.
void WorkspaceEditCard::build_plan() {
  for (auto* child : plan_box_.get_children()) plan_box_.remove(*child);
  plan_edit_ = nullptr;
  plan_lock_ = nullptr;
  // Stays empty when nothing is selected or the id is not found; the name then reads "-".
  const std::optional<BillingPlan> shown =
      selected_ ? plan_with_id(plans_, detail_.plan, *selected_) : std::optional<BillingPlan>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  plan_name_ =
      Gtk::make_managed<MyText>(UiText::plain(shown ? shown->name : "-"), MyTextOptions{.font_weight = 600});
  plan_name_->set_halign(Gtk::ALIGN_START);
  texts->pack_start(*plan_name_, Gtk::PACK_SHRINK);
  if (shown && !shown->is_active) {
    auto* note =
        Gtk::make_managed<MyText>(UiText::key("workspace_plan_inactive"),
                                  MyTextOptions{.type = MyTextType::bodySmall, .color = CssColor("#F57C00")});
    note->set_halign(Gtk::ALIGN_START);
    texts->pack_start(*note, Gtk::PACK_SHRINK);
  }
  row->pack_start(*value_box(*texts), Gtk::PACK_EXPAND_WIDGET);
  // The lock takes precedence over saving: a locked card shows the lock icon, with its
  // explanation, even during a save. An unlocked card shows the edit icon, and during a save
  // neither.
  if (plan_locked()) {
    plan_lock_ = round_icon("changes-prevent-symbolic", "workspace_plan_locked_title", "#4A6078");
    plan_lock_->signal_clicked().connect([this] { scope_.spawn(run_lock_info(this)); });
    row->pack_start(*plan_lock_, Gtk::PACK_SHRINK);
  } else if (!saving_) {
    plan_edit_ = round_icon("document-edit-symbolic", "workspace_assign_plan", kBlue);
    plan_edit_->signal_clicked().connect([this] { open_plan_picker(); });
    row->pack_start(*plan_edit_, Gtk::PACK_SHRINK);
  }
  plan_box_.pack_start(*row, Gtk::PACK_SHRINK);

  // The details of the selected plan, else of the current one.
  std::optional<BillingPlan> details = shown ? shown : detail_.plan;
  // With neither a selected nor a current plan there is nothing to describe, and the price, period
  // and member rows are left out.
  if (details) {
    plan_box_.pack_start(*card_readonly_field(UiText::key("workspace_plan_price"), details->price),
                         Gtk::PACK_SHRINK);
    plan_box_.pack_start(
        *card_readonly_field(UiText::key("workspace_plan_period"), plan_period_text(*details)),
        Gtk::PACK_SHRINK);
    if (details->max_members) {
      plan_box_.pack_start(
          *card_readonly_field(UiText::key("workspace_max_members"), std::to_string(*details->max_members)),
          Gtk::PACK_SHRINK);
    }
  }

  // The refund choice belongs to a plan change only. Opening on plan A and picking B shows it;
  // picking A again hides it. If the card opened without a plan, any pick counts as a change.
  refund_shown_ = actions_.ask_admin_refund_mode && selected_ && selected_ != initial_;
  if (refund_shown_) {
    plan_box_.pack_start(*catalog_section_header(UiText::key("refund_mode_title")), Gtk::PACK_SHRINK);
    // Each radio button is constructed with this same group, which makes them exclusive. It is
    // local because the buttons keep the grouping themselves.
    Gtk::RadioButton::Group group;
    for (const char* mode : {"full", "partial", "none"}) {
      auto* radio = Gtk::make_managed<Gtk::RadioButton>(group, tr(TrKey(std::string("refund_mode_") + mode)));
      // Set before the handler is connected, so restoring a button's own state does not run its
      // handler.
      radio->set_active(refund_mode_ == mode);
      radio->set_sensitive(!saving_);  // the choice is ignored while saving
      // A toggle fires for the button going off as well as for the one going on, hence the
      // get_active check. With "partial" stored, the first button starts active as the only one in
      // its group; activating the second turns it off, and that signal must not write "full".
      radio->signal_toggled().connect([this, radio, mode] {
        if (radio->get_active() && !saving_) refund_mode_ = mode;
      });
      plan_box_.pack_start(*radio, Gtk::PACK_SHRINK);
    }
  }
  plan_box_.show_all();
}

// Changes only the card's own state; the plan reaches the caller on save. The rebuild brings the
// name, price and refund choice in line with the new id.
void WorkspaceEditCard::pick_plan(std::string id) {
  selected_ = std::move(id);
  build_plan();
}

// Rebuilds so that the radio buttons follow a mode set from code. Their own handler stores the
// mode without a rebuild, which would replace the button in the middle of its signal.
void WorkspaceEditCard::set_refund_mode(std::string mode) {
  if (saving_) return;
  refund_mode_ = std::move(mode);
  build_plan();
}

void WorkspaceEditCard::open_plan_picker() {
  // Repeats the conditions under which build_plan offers the edit icon, so a direct call cannot
  // get round them.
  if (saving_ || plan_locked()) return;
  scope_.spawn(run_picker(this));
}

void WorkspaceEditCard::open_transfer() {
  if (!actions_.transfer_ownership) return;
  scope_.spawn(run_transfer(this));
}

// The picker returns an id or nothing. Nothing leaves the selection as it was, so closing the
// picker never clears a plan.
Task<void> WorkspaceEditCard::run_picker(WorkspaceEditCard* self) {
  auto pick = show_plan_picker_dialog(*self, self->plans_, self->detail_.plan, self->selected_,
                                      self->actions_.restrict_inactive_plans);
  std::optional<std::string> picked = co_await std::move(pick);
  if (picked) self->pick_plan(std::move(*picked));
}

// The transfer itself runs inside the dialog, and a returned address means it has succeeded. Only
// the shown owner is updated here: the address is not part of what run_save sends, and cancelling
// the card does not undo the transfer.
Task<void> WorkspaceEditCard::run_transfer(WorkspaceEditCard* self) {
  auto ask = show_transfer_ownership_dialog(*self, self->owner_email_, self->actions_.transfer_ownership);
  std::optional<std::string> owner = co_await std::move(ask);
  if (!owner) co_return;
  self->owner_email_ = std::move(*owner);
  self->build_owner();
}

Task<void> WorkspaceEditCard::run_lock_info(WorkspaceEditCard* self) {
  auto info = show_info_dialog(*self, UiText::key("workspace_plan_locked_title"),
                               UiText::key("workspace_plan_locked_info"));
  co_await std::move(info);
}

// Takes the callback by value, so the coroutine holds its own copy for as long as the opened
// dialog is awaited.
Task<void> WorkspaceEditCard::run_open(WorkspaceEditCard* self, WorkspaceCardActions::Open open) {
  auto shown = open(*self);
  co_await std::move(shown);
}

// Brings the widgets in line with saving_ and must follow every change of it while the card stays
// open. During a save the button has an empty handler, and the rebuilt plan section loses its edit
// icon and greys out the refund choice.
void WorkspaceEditCard::refresh_saving() {
  save_cancel_->set_saving(saving_);
  save_cancel_->save().set_on_pressed(saving_ ? std::function<void()>{} : [this] { save(); });
  build_plan();
}

// Reached from the save button and from the dialog's submit callback. The flag is set before the
// coroutine is spawned, so a second call from either route returns at once.
void WorkspaceEditCard::save() {
  if (saving_) return;
  saving_ = true;
  refresh_saving();
  scope_.spawn(run_save(this));
}

// Collects the change, asks for confirmation if the plan differs, then awaits the caller's save.
// Each path that leaves the card open must reset saving_ and refresh, or the card would stay
// blocked.
Task<void> WorkspaceEditCard::run_save(WorkspaceEditCard* self) {
  WorkspaceCardChange change;
  change.name = self->name_->text();
  change.description = self->description_->text();
  // Plan and refund mode are filled in only for a real change. Renaming a workspace leaves plan_id
  // unset, and so does picking another plan and then the original again.
  if (self->selected_ && self->selected_ != self->initial_) {
    change.plan_id = self->selected_;
    change.refund_mode = self->refund_mode_;
    if (self->actions_.confirm_plan) {
      auto ask = self->actions_.confirm_plan(*self, *self->selected_);
      const std::optional<bool> accepted = co_await std::move(ask);
      // Tests whether there is an answer, not whether it is yes. No answer abandons the save and
      // gives the card back; false still goes on, with refund_statement_accepted set to false.
      if (!accepted) {
        self->saving_ = false;
        self->refresh_saving();
        co_return;
      }
      change.refund_statement_accepted = *accepted;
    }
  }
  // Closing the card ends this scope, not the save it started.
  auto saved = self->actions_.save(*self, std::move(change));
  const bool ok = co_await std::move(saved);
  // On success saving_ stays set, so no further save can start while the dialog closes. On failure
  // the card stays open with the typed texts intact, since only the plan section is rebuilt.
  if (ok) {
    self->dialog_.complete(true);
    co_return;
  }
  self->saving_ = false;
  self->refresh_saving();
}

// Finishes when the card closes, whether it was saved or dismissed; the result is dropped, so a
// caller that needs to know must learn it from its own save callback.
Task<void> show_workspace_admin_edit_dialog(Gtk::Widget& context, std::vector<BillingPlan> plans,
                                            WorkspaceDetail detail, WorkspaceCardActions actions) {
  ModalBuilder<bool> build =
      [plans = std::move(plans), detail = std::move(detail),
       actions = std::move(actions)](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    // The captures are const inside this lambda, so the card receives copies of the plans, detail
    // and actions and can change its own freely.
    auto* card = Gtk::make_managed<WorkspaceEditCard>(plans, detail, actions, dialog);
    return std::make_unique<FormDialog>(
        *card, card_dialog_options(UiText::key("workspace_admin_edit_title"), 500, 620, 500),
        [card] { card->save(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// --- plan picker -----------------------------------------------------------------

Task<std::optional<std::string>> show_plan_picker_dialog(Gtk::Widget& context, std::vector<BillingPlan> plans,
                                                         std::optional<BillingPlan> current,
                                                         std::optional<std::string> selected_id,
                                                         bool restricted) {
  // The list is narrowed once, before the dialog opens, and shared: the row callback below runs
  // after the builder has returned and needs the plans to be alive still.
  auto visible = std::make_shared<std::vector<BillingPlan>>(
      visible_plans_for_picker(plans, current, selected_id, restricted));
  ModalBuilder<std::string> build =
      [visible, selected_id](DialogHandle<std::string> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // Called with the filter text to produce the rows. The total counts the plans before
    // filtering: with five visible plans and two matching names it gives two rows and a total of
    // 5.
    auto* list = Gtk::make_managed<LocalFilterList>(
        [visible, selected_id, dialog](const std::string& filter) {
          LocalFilterList::Rows out;
          out.total = visible->size();
          for (const auto& plan : plans_named(*visible, filter)) {
            std::vector<std::string> parts;
            // A plan without a price skips that part, while the period is added for each plan, so
            // the subtitle is not left empty.
            if (!plan.price.empty()) parts.push_back(tr("workspace_plan_price") + ": " + plan.price);
            parts.push_back(tr("workspace_plan_period") + ": " + plan_period_text(plan));
            if (plan.max_members)
              parts.push_back(tr("workspace_max_members") + ": " + std::to_string(*plan.max_members));
            if (!plan.is_active) parts.push_back(tr("workspace_plan_inactive"));
            std::string subtitle;
            // The separator goes only between parts: "A" and "B" become "A · B", and a single part
            // stands alone.
            for (const auto& part : parts) subtitle += (subtitle.empty() ? "" : " · ") + part;
            CardListRow row;
            row.icon = plan.is_active ? "starred-symbolic" : "non-starred-symbolic";
            row.icon_color = plan.is_active ? "#1E88E5" : "#78909C";
            row.title = plan.name;
            row.subtitle = subtitle;
            if (!plan.is_active) row.subtitle_color = "#F57C00";
            row.highlighted = selected_id && plan.id == *selected_id;
            // The id is copied because the plan is a loop variable that is gone by the time of the
            // click. One click both chooses and closes; there is no separate confirm button.
            row.on_click = [dialog, id = plan.id] { dialog.complete(id); };
            out.rows.push_back(std::move(row));
          }
          return out;
        },
        true, false);
    body->pack_start(*list, Gtk::PACK_SHRINK);
    auto* cancel = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
        .on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("cancel"), .width = 260});
    cancel->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*cancel, Gtk::PACK_SHRINK);
    body->show_all();
    return std::make_unique<FormDialog>(
        *body, card_dialog_options(UiText::key("workspace_assign_plan"), 440, 600, 500));
  };
  auto shown = show_modal<std::string>(context, std::move(build));
  std::optional<std::string> picked = co_await std::move(shown);
  co_return picked;
}

// --- ownership transfer --------------------------------------------------------------

namespace {

// Asks for the new owner's address and runs the transfer while still open. It closes with the
// address only after the callback reports success, so a refused transfer can be corrected and
// tried again.
class TransferOwnershipForm : public Gtk::Box {
 public:
  TransferOwnershipForm(std::string current, WorkspaceCardActions::Transfer transfer,
                        DialogHandle<std::string> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        transfer_(std::move(transfer)),
        dialog_(dialog),
        scope_([](std::exception_ptr) {}) {
    pack_start(*card_readonly_field(UiText::key("workspace_owner_email"), current.empty() ? "-" : current),
               Gtk::PACK_SHRINK);
    email_ = catalog_text_field(UiText::key("workspace_new_owner_email"),
                                {.autofocus = true, .keyboard_type = KeyboardType::email});
    pack_start(*catalog_field(UiText::key("workspace_new_owner_email"), *email_), Gtk::PACK_SHRINK);
    buttons_ = Gtk::make_managed<SaveCancelButtons>([this] { save(); }, [this] { dialog_.dismiss(); });
    buttons_->set_margin_top(12);
    pack_start(*buttons_, Gtk::PACK_SHRINK);
    show_all();
  }

  // Surrounding blanks are cut before the check, so " x " is sent as "x" and a field of blanks
  // does nothing. Also used as the dialog's submit callback, which is why the flag is checked here
  // and not left to the button.
  void save() {
    if (saving_) return;
    const std::string email = text::trim(email_->text());
    if (email.empty()) return;
    saving_ = true;
    buttons_->set_saving(true);
    buttons_->save().set_on_pressed({});
    scope_.spawn(run(this, email));
  }

 private:
  // The address is a by-value parameter, so the one reported at the end is the one that was
  // transferred, even if the field is edited meanwhile.
  static Task<void> run(TransferOwnershipForm* self, std::string email) {
    auto call = self->transfer_(*self, email);
    const bool done = co_await std::move(call);
    // The form is made usable again for either outcome, before a success closes it. After a
    // failure it keeps the typed address and the restored handler allows another try.
    self->saving_ = false;
    self->buttons_->set_saving(false);
    self->buttons_->save().set_on_pressed([self] { self->save(); });
    if (done) self->dialog_.complete(email);
  }

  WorkspaceCardActions::Transfer transfer_;
  DialogHandle<std::string> dialog_;
  QuenloTextField* email_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  bool saving_ = false;
  UiScope scope_;  // last: dies first
};

}  // namespace

Task<std::optional<std::string>> show_transfer_ownership_dialog(Gtk::Widget& context,
                                                                std::string current_email,
                                                                WorkspaceCardActions::Transfer transfer) {
  // The builder keeps its own copies of the address and callback, and the form gets copies in
  // turn, so neither depends on the caller's variables.
  ModalBuilder<std::string> build =
      [current_email, transfer](DialogHandle<std::string> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* form = Gtk::make_managed<TransferOwnershipForm>(current_email, transfer, dialog);
    return std::make_unique<FormDialog>(
        *form, card_dialog_options(UiText::key("workspace_transfer_owner_title"), 360, 420, 270),
        [form] { form->save(); });
  };
  auto shown = show_modal<std::string>(context, std::move(build));
  std::optional<std::string> owner = co_await std::move(shown);
  co_return owner;
}

}  // namespace app
