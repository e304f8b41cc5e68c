/*
 * Builds the plan card as one widget whose state is card_, the working copy of the roles, and
 * changes_list_, the changes last read. A tick goes through ticked(), which settles the roles
 * against each other, then show_ticks() redraws the boxes and the change list from that state.
 * Reading, saving and deleting run as coroutines spawned on scope_ and leave the actual work to
 * the callbacks. A true answer to a save or to the plan's deletion completes the dialog handle,
 * which ends the wait in show_tariff_info_dialog().
 */
#include "app/helpers/widgets/admin/tariff_info_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/spinner.h>

#include <charconv>
#include <chrono>

#include "app/controller/apps/admin/tariff_terms.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/broadcast_form_look.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {
namespace {

// A present zero is still printed as 0; only a missing value becomes the dash.
template <typename N>
std::string or_dash(const std::optional<N>& value) {
  return value ? std::to_string(*value) : std::string("—");
}

// The static coroutines reach the object through a plain `self` pointer, so they are spawned on
// scope_, which is destroyed before the members they use.
class TariffInfoContent : public FormSubmitScope {
 public:
  // Packs the body from top to bottom in the order of the calls, so moving a box() call moves the
  // box on screen. The widgets that show_ticks() touches have to exist before it runs, and the
  // first read is spawned last.
  TariffInfoContent(DialogHandle<bool> dialog, BillingPlan plan, PlanCard card, TariffInfoCallbacks callbacks)
      : FormSubmitScope([this] { press_save(); }),
        dialog_(std::move(dialog)),
        plan_(std::move(plan)),
        card_(card),
        callbacks_(std::move(callbacks)) {
    // The plan decides whether it is active: the flag that came with the card is overwritten,
    // while the other roles are taken from the card.
    card_.is_active = plan_.is_active;
    active_ = box("admin_tariff_status_active");
    default_ = box("admin_tariff_role_default");
    beta_ = box("admin_tariff_beta_plan");
    QuenloTextFieldOptions digits;
    digits.keyboard_type = KeyboardType::number;
    digits.input_formatters.push_back(std::make_shared<DigitsOnlyFormatter>());
    // Typing clears the error that save() put on the field. The handler reads days_, so the text
    // is set only after that pointer has been assigned.
    digits.on_changed = [this](const std::string&) {
      if (days_->error()) days_->set_error(std::nullopt);
    };
    days_ = Gtk::make_managed<QuenloTextField>(std::move(digits));
    days_->controller()->set_text(card.beta_period_days ? std::to_string(*card.beta_period_days) : "");
    broadcast_form_decoration(days_->fill());
    auto* days_row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    days_row->pack_start(
        *Gtk::make_managed<MyText>(UiText::key("admin_tariff_beta_days"), MyTextOptions{.font_weight = 700}),
        Gtk::PACK_SHRINK);
    days_row->pack_start(*days_, Gtk::PACK_SHRINK);
    days_row->set_margin_bottom(6);
    days_row_ = days_row;
    body_.pack_start(*days_row_, Gtk::PACK_SHRINK);
    hide_ = box("admin_tariff_beta_hide_sale");
    if (!plan_.description.empty()) {
      auto* description = Gtk::make_managed<MyText>(UiText::plain(plan_.description));
      description->set_margin_top(8);
      body_.pack_start(*description, Gtk::PACK_SHRINK);
    }
    auto* changes_title =
        Gtk::make_managed<MyText>(UiText::key("admin_tariff_revisions"), MyTextOptions{.font_weight = 700});
    changes_title->set_margin_top(12);
    body_.pack_start(*changes_title, Gtk::PACK_SHRINK);
    body_.pack_start(changes_, Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    actions->set_margin_top(12);
    create_ = Gtk::make_managed<FormTextActionButton>(
        FormButtonOptions{.on_pressed = [this] { create_change(); },
                          .label = UiText::key("admin_tariff_create_change"),
                          .color = CssColor("#1E88E5"),
                          .label_color = CssColor("#1E88E5")});
    remove_ = catalog_delete_button([this] { scope_.spawn(delete_plan(this)); });
    actions->pack_start(*create_, Gtk::PACK_SHRINK);
    actions->pack_end(*remove_, Gtk::PACK_SHRINK);
    body_.pack_start(*actions, Gtk::PACK_SHRINK);
    save_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = [this] { press_save(); }, .label = UiText::key("save"), .width = 260.0});
    save_->set_halign(Gtk::ALIGN_CENTER);
    save_->set_margin_top(12);
    body_.pack_start(*save_, Gtk::PACK_SHRINK);
    body_.show_all();
    // Has to follow show_all(), which would otherwise show again the boxes and the days row that
    // are hidden here for the current roles.
    show_ticks();
    FormModalOptions frame;
    frame.title = UiText::plain(plan_.name);
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 520, .min_height = 360};
    frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
    set_child(*frame_);
    scope_.spawn(load(this));
  }

  void press_save() { scope_.spawn(save(this)); }

 private:
  // The handler passes the box itself, so ticked() can tell by pointer which one changed.
  BroadcastLabeledCheckbox* box(const char* key) {
    auto* check = Gtk::make_managed<BroadcastLabeledCheckbox>(false, UiText::key(key));
    check->set_on_change([this, check](bool on) { ticked(check, on); });
    check->set_margin_bottom(6);
    check->set_halign(Gtk::ALIGN_START);
    body_.pack_start(*check, Gtk::PACK_SHRINK);
    return check;
  }

  // Keeps the roles consistent: default and beta exclude each other, both need an active plan, and
  // hiding from sale goes with beta. Ticking beta on a plain active plan, for example, leaves
  // active and beta set and default clear.
  void ticked(BroadcastLabeledCheckbox* check, bool on) {
    if (saving_) return;
    if (check == active_) {
      card_.is_active = on;
      // An inactive plan holds no role, so all three flags go at once.
      if (!on) card_.is_default = card_.is_beta = card_.hide_from_sale = false;
    } else if (check == default_) {
      card_.is_default = on;
      if (on) card_.is_beta = false, card_.is_active = true;
    } else if (check == beta_) {
      card_.is_beta = on;
      if (on) card_.is_default = false, card_.is_active = true;
      if (!on) card_.hide_from_sale = false;
    } else {
      card_.hide_from_sale = on;
    }
    show_ticks();
  }

  // Draws the boxes from card_ and hides those that do not apply. An inactive plan without a role
  // shows the active box alone; an active one without a role shows active, default and beta; a
  // default plan shows only default; an active beta plan shows beta, the days row and the hide
  // box.
  void show_ticks() {
    active_->set_value(card_.is_active);
    default_->set_value(card_.is_default);
    beta_->set_value(card_.is_beta);
    hide_->set_value(card_.hide_from_sale);
    active_->set_visible(!card_.is_default && !card_.is_beta);
    default_->set_visible(card_.is_active && !card_.is_beta);
    beta_->set_visible(card_.is_active && !card_.is_default);
    days_row_->set_visible(card_.is_beta);
    hide_->set_visible(card_.is_beta);
    show_changes();
  }

  // Locks or releases the form around a save. Releasing has to give each box its handler again,
  // since locking replaced it with an empty one.
  void set_saving(bool saving) {
    saving_ = saving;
    // The boxes are inert while saving; the days field shows its read-only
    // fill.
    for (BroadcastLabeledCheckbox* check : {active_, default_, beta_, hide_}) {
      if (saving) {
        check->set_on_change({});
      } else {
        check->set_on_change([this, check](bool on) { ticked(check, on); });
      }
    }
    broadcast_form_decoration(days_->fill(), saving);
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(days_), static_cast<Gtk::Widget*>(create_),
                           static_cast<Gtk::Widget*>(remove_)})
      w->set_sensitive(!saving);
    save_->set_loading(saving);
  }

  // The current change is the last one in effect, only while the plan is
  // ticked active.
  void show_changes() {
    // Rebuilt from scratch on each call; get_children() returns a list of its own, so removing
    // children does not disturb the loop.
    for (auto* child : changes_.get_children()) changes_.remove(*child);
    if (loading_) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      changes_.pack_start(*spinner, Gtk::PACK_SHRINK);
    } else if (changes_list_.empty()) {
      changes_.pack_start(*Gtk::make_managed<MyText>(UiText::key("no_data"), MyTextOptions{.muted = true}),
                          Gtk::PACK_SHRINK);
    }
    const std::int64_t now = DateTime::from_time_point(std::chrono::system_clock::now()).micros;
    std::optional<std::size_t> current;
    // Takes the last entry by list position whose time has come. With changes effective on 1
    // January, 1 February and 1 April and today 10 March, current is index 1; the first row shows
    // inactive and the third scheduled. An inactive plan skips the loop, so none is current.
    for (std::size_t i = 0; card_.is_active && i < changes_list_.size(); ++i) {
      if (changes_list_[i].effective_at.micros <= now) current = i;
    }
    // While a read is running the rows of the previous one are left out and the spinner stands
    // alone.
    for (std::size_t i = 0; !loading_ && i < changes_list_.size(); ++i) {
      const PlanRevision& change = changes_list_[i];
      const bool scheduled = card_.is_active && change.effective_at.micros > now;
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(
          *Gtk::make_managed<MyText>(UiText::key("admin_tariff_change", {{"n", std::to_string(i + 1)}}),
                                     MyTextOptions{.font_weight = 700}),
          Gtk::PACK_SHRINK);
      const char* status = scheduled                  ? "admin_tariff_revision_scheduled"
                           : current && *current == i ? "admin_tariff_status_active"
                                                      : "admin_tariff_status_inactive";
      MyTextOptions status_look;
      if (scheduled)
        status_look.color = CssColor("#1E88E5");
      else if (current && *current == i)
        status_look.color = CssColor("#2E7D32");
      else
        status_look.x_muted = true;
      texts->pack_start(*Gtk::make_managed<MyText>(UiText::key(status), status_look), Gtk::PACK_SHRINK);
      texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(moscow_text(change.effective_at) + " МСК")),
                        Gtk::PACK_SHRINK);
      // A price of 990.00 with 30 days and no member limit reads "990.00 ₽ · 30 · —".
      texts->pack_start(
          *Gtk::make_managed<MyText>(UiText::plain(change.price + " ₽ · " + or_dash(change.period_days) +
                                                   " · " + or_dash(change.max_members)),
                                     MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
          Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      auto* remove = Gtk::make_managed<Gtk::Button>();
      remove->set_image_from_icon_name("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON);
      remove->set_tooltip_text(tr("admin_tariff_delete_change"));
      remove->set_valign(Gtk::ALIGN_CENTER);
      set_widget_css(*remove, "color: #DC3545; background: rgba(220,53,69,0.10); border: none;");
      // The change is captured by value, because a reload replaces changes_list_ while this row's
      // handler may still need it.
      remove->signal_clicked().connect([this, change] { scope_.spawn(delete_change(this, change)); });
      row->pack_end(*remove, Gtk::PACK_SHRINK);
      row->set_margin_top(6);
      changes_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    changes_.show_all();
  }

  // Copies the callback out before dismissing the card, so that calling it afterwards reads
  // nothing from this object.
  void create_change() {
    if (saving_) return;
    auto start = callbacks_.create_change;
    dialog_.dismiss();
    if (start) start();
  }

  // Shows the spinner, reads the changes and redraws. An exception is swallowed and leaves
  // changes_list_ as it was, which on the first read is empty and so gives the no_data line.
  static Task<void> load(TariffInfoContent* self) {
    self->loading_ = true;
    self->show_changes();
    try {
      auto read = self->callbacks_.load_changes();
      self->changes_list_ = co_await std::move(read);
    } catch (...) {
    }
    self->loading_ = false;
    self->show_changes();
  }

  // Takes the change by value so it lives in the coroutine across the await. Only a true answer
  // reads the list again; otherwise the card stays as it is.
  static Task<void> delete_change(TariffInfoContent* self, PlanRevision change) {
    auto run = self->callbacks_.delete_change(std::move(change));
    const bool deleted = co_await std::move(run);
    if (!deleted) co_return;
    auto reload = load(self);
    co_await std::move(reload);
  }

  static Task<void> delete_plan(TariffInfoContent* self) {
    auto run = self->callbacks_.delete_plan();
    const bool deleted = co_await std::move(run);
    if (deleted) self->dialog_.complete(true);
  }

  // Checks the days, locks the form, sends the roles and closes on true. A second press while a
  // save is running returns at once.
  static Task<void> save(TariffInfoContent* self) {
    if (self->saving_) co_return;
    const std::string typed = text::trim(self->days_->text());
    int days = 0;
    // The whole trimmed text has to be a number that fits an int: "30" reads as 30, while "30a",
    // an empty field or a value too large for int counts as not read.
    const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), days);
    const bool read = ec == std::errc{} && end == typed.data() + typed.size() && !typed.empty();
    // Only a beta plan needs its days, and zero is refused too; for other plans an unread field is
    // sent as no period.
    if (self->card_.is_beta && (!read || days <= 0)) {
      self->days_->set_error(tr("admin_tariff_beta_days_required"));
      co_return;
    }
    PlanCard card = self->card_;
    card.beta_period_days = read ? std::optional<int>(days) : std::nullopt;
    self->set_saving(true);
    auto run = self->callbacks_.save(card);
    const bool saved = co_await std::move(run);
    // Released on either answer and before complete(), after which nothing here touches the
    // object.
    self->set_saving(false);
    if (saved) self->dialog_.complete(true);
  }

  DialogHandle<bool> dialog_;
  BillingPlan plan_;
  // Edited by ticked(). The typed beta period is not kept here: save() adds it to its own copy.
  PlanCard card_;
  TariffInfoCallbacks callbacks_;
  bool saving_ = false;
  // Starts true because the constructor draws the change list before load() is spawned; that first
  // draw then shows the spinner and not no_data.
  bool loading_ = true;
  std::vector<PlanRevision> changes_list_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  BroadcastLabeledCheckbox* active_ = nullptr;
  BroadcastLabeledCheckbox* default_ = nullptr;
  BroadcastLabeledCheckbox* beta_ = nullptr;
  BroadcastLabeledCheckbox* hide_ = nullptr;
  QuenloTextField* days_ = nullptr;
  Gtk::Widget* days_row_ = nullptr;
  Gtk::Box changes_{Gtk::ORIENTATION_VERTICAL};
  FormTextActionButton* create_ = nullptr;
  FormTextActionButton* remove_ = nullptr;
  FormPrimaryButton* save_ = nullptr;
  // Wraps body_ and is declared after it, so the frame is destroyed first.
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

}  // namespace

// Waits until the modal closes and drops its answer, so a save and a dismissal look the same to
// the caller, which learns of a save through its callback.
Task<void> show_tariff_info_dialog(Gtk::Widget& context, BillingPlan plan, PlanCard card,
                                   TariffInfoCallbacks callbacks) {
  auto dialog = show_modal<bool>(
      context, [plan = std::move(plan), card, callbacks = std::move(callbacks)](DialogHandle<bool> d) {
        return std::unique_ptr<Gtk::Widget>(std::make_unique<TariffInfoContent>(d, plan, card, callbacks));
      });
  std::optional<bool> closed = co_await std::move(dialog);
  (void)closed;
}

}  // namespace app
