/*
 * Runs four stock forms through one shared coroutine. Each show function fills a StockFormState
 * and gives show_stock_form a body builder, a can_save test and a save adapter; that coroutine
 * builds the modal, wires the buttons and waits for it to close. A press sets the busy flag and
 * spawns the save in the state's scope, and save_then_finish closes the dialog or clears the flag.
 * The waiting coroutines own the state, while the callbacks stored in it or in its widgets hold it
 * weakly. After a change to busy or to what can_save reads, refresh must run, since it sets the
 * buttons.
 */
#include "app/helpers/widgets/stock/stock_edit_dialogs.h"

#include <gtkmm/box.h>

#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/custom_switch.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/stock/stock_dialog_parts.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/layouts/idle_once.h"

namespace app {
namespace {

// What one open dialog keeps: its input, the busy flag and the scope in
// which it waits for its save. The save itself runs in the screen's
// controller (a Work): closing the dialog only stops the waiting.
struct StockFormState {
  // Holds the stock's name, or the quantity in the supply-plan form; the organisation form leaves
  // it empty.
  std::shared_ptr<TextController> name = std::make_shared<TextController>();
  std::shared_ptr<TextController> note = std::make_shared<TextController>();
  bool is_provider = false;
  std::optional<Org> org;
  // Set by a press and cleared when the save answers false or throws; after a successful save it
  // stays set while the dialog closes.
  bool busy = false;
  // Owned by the form's box and null until the modal is built, so refresh cannot run before that.
  SaveCancelButtons* buttons = nullptr;
  DialogCloser dialog;
  std::function<void()> refresh;
  std::function<void()> show_org;  // rebuilds the organisation field
  IdleOnce idle;
  // Goes with the state, and with it the waits for a save or an organisation pick.
  std::shared_ptr<UiScope> scope = std::make_shared<UiScope>();
};

// Holds the state weakly: the state owns the scope this runs in.
Task<void> save_then_finish(std::weak_ptr<StockFormState> weak, Task<bool> save) {
  bool saved = false;
  try {
    saved = co_await std::move(save);
  } catch (...) {
    // The callbacks report their own failures; an escaped one keeps the dialog open.
    saved = false;
  }
  // Locked after the wait, not before: a strong pointer held across it would keep the state, and
  // so the scope running this coroutine, alive after the dialog closed.
  auto state = weak.lock();
  if (!state) co_return;
  // Called within finish_submit_dialog, when the dialog is still open. The flag is cleared before
  // refresh, which reads it to give the buttons their actions back.
  finish_submit_dialog(state->dialog, saved, [state] {
    state->busy = false;
    state->refresh();
  });
}

MyText* label_600(UiText text) {
  return Gtk::make_managed<MyText>(std::move(text), MyTextOptions{.font_weight = 600});
}

Task<void> show_stock_form(Gtk::Widget& context, std::string title_key, FormModalSizing sizing,
                           std::function<Gtk::Widget*(std::shared_ptr<StockFormState>)> build_body,
                           std::function<bool(const StockFormState&)> can_save,
                           std::function<Task<bool>(const StockFormState&)> save,
                           std::shared_ptr<StockFormState> state,
                           std::function<bool(const StockFormState&)> ready = {}) {
  // What a press needs beyond an enabled button (none: nothing more).
  if (!ready) ready = [](const StockFormState&) { return true; };
  // Captures by value, the state strongly, because the modal calls it after this statement has
  // passed.
  ModalBuilder<bool> build = [=](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    state->dialog = dialog.closer();
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // The body is built while the buttons are still null and refresh is unset, so build_body may
    // fill its own widgets but must not call refresh.
    body->pack_start(*build_body(state), Gtk::PACK_SHRINK);
    state->buttons = build_save_cancel_buttons();
    state->buttons->set_margin_top(12);
    body->pack_start(*state->buttons, Gtk::PACK_SHRINK);
    // submit and refresh take this weak pointer; refresh is stored in the state itself, and a
    // strong one there would be a cycle that never frees it.
    std::weak_ptr<StockFormState> weak = state;
    auto submit = [weak, can_save, ready, save] {
      auto s = weak.lock();
      // Repeats the button's conditions because the dialog below also calls submit directly. A
      // second press during a save stops at busy, so one form does not save twice at the same
      // time.
      if (!s || s->busy || !can_save(*s) || !ready(*s)) return;
      // The flag and the buttons change before the save is spawned, so even a save that finishes
      // at once clears them afterwards and not before. The adapters read the state here and hand
      // values on, so the save keeps no reference to the form.
      s->busy = true;
      s->refresh();
      s->scope->spawn(save_then_finish(weak, save(*s)));
    };
    state->refresh = [weak, can_save, submit, dialog] {
      auto s = weak.lock();
      if (!s) return;
      std::function<void()> on_save;
      // ready is left out on purpose: where can_save passes but ready fails, the button stays
      // enabled and the press does nothing.
      if (!s->busy && can_save(*s)) on_save = submit;
      std::function<void()> on_cancel;
      // Without an action while busy, so cancel cannot close the form during a save.
      if (!s->busy) on_cancel = [dialog] { dialog.dismiss(); };
      s->buttons->set_state(std::move(on_save), std::move(on_cancel), s->busy);
    };
    state->refresh();
    // Typing reruns can_save on each change of the name. The note needs no listener, as no
    // can_save here reads it.
    const auto listener = state->name->add_listener([weak] {
      if (auto s = weak.lock()) s->refresh();
    });
    (void)listener;
    FormModalOptions options;
    options.title = UiText::key(title_key);
    options.sizing = sizing;
    return std::make_unique<FormDialog>(*body, std::move(options), submit);
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // The answer is not used, since the save callback has already done the work. The wait matters
  // because this frame keeps the state alive until the dialog closes.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// The organisation search; a pick while the form is open becomes its
// organisation. Holds the state weakly, as save_then_finish.
Task<void> pick_org_into(std::weak_ptr<StockFormState> weak, Gtk::Widget* context, OrgSearch search) {
  OrgSearchDialogOptions options;
  options.title = UiText::key("ws_stock_select_org");
  options.allow_existing = true;
  options.on_search = std::move(search);
  auto picking = show_org_search_dialog(*context, std::move(options));
  std::optional<Org> org = co_await std::move(picking);
  auto state = weak.lock();
  // Ends without a change when the search closed with no pick, when the form's state is gone, or
  // when the form closed while the search was open.
  if (!org || !state || !state->dialog.is_open()) co_return;
  // Stored first: show_org draws the organisation from the state, and refresh then lets can_save
  // see it.
  state->org = std::move(org);
  if (state->show_org) state->show_org();
  state->refresh();
}

}  // namespace

std::string org_display_name(const Org& org) {
  // A short name that is present but empty counts as missing, so a short name of "" gives the full
  // name.
  if (org.short_name && !org.short_name->empty()) return *org.short_name;
  return org.full_name;
}

Task<void> show_create_top_level_stock_dialog(Gtk::Widget& context, std::optional<Org> initial,
                                              TopLevelStockSave save, OrgSearch search) {
  auto state = std::make_shared<StockFormState>();
  // With an initial organisation can_save holds from the first refresh and save starts enabled;
  // with none it waits for a pick.
  state->org = std::move(initial);
  auto body = [search](std::shared_ptr<StockFormState> s) -> Gtk::Widget* {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->pack_start(*label_600(UiText::key("ws_stock_organization")), Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    column->pack_start(*field, Gtk::PACK_SHRINK);
    std::weak_ptr<StockFormState> weak = s;
    // Kept in the state so that a pick or a removal can redraw the field. It captures the state
    // weakly, as the state owns this function.
    s->show_org = [weak, field, search] {
      auto st = weak.lock();
      if (!st) return;
      // get_children returns a copy of the list, so removing children while looping over it is
      // fine. The removed widgets are managed and go with their last reference.
      for (auto* child : field->get_children()) field->remove(*child);
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      set_widget_css(
          *box, st->org
                    ? "background-color: rgba(74, 96, 120, 0.094); border-radius: 8px; padding: 10px 12px;"
                    : "background-color: rgba(74, 96, 120, 0.07); border-radius: 8px; padding: 12px;");
      const auto open_search = [weak, field, search] {
        // Spawned in the form's scope, so the wait for a pick does not outlast the form.
        if (auto st2 = weak.lock()) st2->scope->spawn(pick_org_into(weak, field, search));
      };
      auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      if (st->org) {
        box->pack_start(*Gtk::make_managed<MyText>(UiText::plain(org_display_name(*st->org)),
                                                   MyTextOptions{.font_weight = 600}),
                        Gtk::PACK_SHRINK);
        box->pack_start(*Gtk::make_managed<MyText>(UiText::plain(tr("admin_org_inn") + ": " + st->org->inn),
                                                   MyTextOptions{.type = MyTextType::bodySmall}),
                        Gtk::PACK_SHRINK);
        auto* change = Gtk::make_managed<StockToolbarButton>("document-edit-symbolic", "#1E88E5",
                                                             tr("ws_stock_org_change"));
        change->set_action(open_search);
        auto* remove = Gtk::make_managed<StockToolbarButton>("edit-delete-symbolic", "#DC3545",
                                                             tr("ws_stock_org_remove"));
        // Ignored during a save, which was started with the organisation still shown.
        remove->set_action([weak] {
          auto st2 = weak.lock();
          if (!st2 || st2->busy) return;
          // Cleared at once although the redraw comes later: an Enter pressed in between finds
          // can_save false and sends nothing.
          st2->org.reset();
          // Posted to idle because show_org removes the very button whose handler is running. The
          // state is locked again there, since the form may close before the idle call.
          st2->idle.post([weak] {
            if (auto st3 = weak.lock()) {
              st3->show_org();
              st3->refresh();
            }
          });
        });
        buttons->pack_start(*change, Gtk::PACK_SHRINK);
        buttons->pack_start(*remove, Gtk::PACK_SHRINK);
      } else {
        box->pack_start(*Gtk::make_managed<MyText>(UiText::key("ws_stock_org_not_selected")),
                        Gtk::PACK_SHRINK);
        auto* add =
            Gtk::make_managed<StockToolbarButton>("list-add-symbolic", "#1E88E5", tr("ws_stock_select_org"));
        add->set_action(open_search);
        buttons->pack_start(*add, Gtk::PACK_SHRINK);
      }
      field->pack_start(*box, Gtk::PACK_EXPAND_WIDGET);
      field->pack_start(*buttons, Gtk::PACK_SHRINK);
      // GTK widgets start hidden, and a redraw happens after the dialog was first shown, so the
      // new children must be shown here.
      field->show_all();
    };
    // First fill, from the organisation given by the caller or none.
    s->show_org();
    return column;
  };
  auto can_save = [](const StockFormState& s) { return s.org.has_value(); };
  // Reading org without a check is allowed because submit calls this only after can_save found
  // one.
  auto run_save = [save](const StockFormState& s) { return save(s.org->inn, org_display_name(*s.org)); };
  auto shown =
      show_stock_form(context, "ws_stock_create",
                      FormModalSizing{.max_width = 500, .min_width = 420, .width = 420, .min_height = 300},
                      body, can_save, run_save, state);
  co_await std::move(shown);
}

Task<void> show_create_sub_stock_dialog(Gtk::Widget& context, bool is_provider, SubStockSave save,
                                        std::string parent_name) {
  auto state = std::make_shared<StockFormState>();
  state->is_provider = is_provider;
  auto body = [parent_name](std::shared_ptr<StockFormState> s) -> Gtk::Widget* {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* parent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    parent->pack_start(*label_600(UiText::key("ws_stock_parent")), Gtk::PACK_SHRINK);
    parent->pack_start(*Gtk::make_managed<MyText>(UiText::plain(parent_name),
                                                  MyTextOptions{.font_weight = 500, .ellipsis = true}),
                       Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*parent, Gtk::PACK_SHRINK);
    column->pack_start(
        *build_styled_field(s->name, UiText::key("ws_stock_name_hint"), UiText::key("ws_stock_name"), true),
        Gtk::PACK_SHRINK);
    auto* provider = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    provider->pack_start(*label_600(UiText::key("ws_stock_provider")), Gtk::PACK_SHRINK);
    std::weak_ptr<StockFormState> weak = s;
    // Writes the flag without a refresh: can_save depends on the name alone, and run_save reads
    // the flag at the press.
    auto* toggle = Gtk::make_managed<CustomSwitch>(
        CustomSwitchOptions{.value = s->is_provider, .on_changed = [weak](bool value) {
                              if (auto st = weak.lock()) st->is_provider = value;
                            }});
    provider->pack_start(*toggle, Gtk::PACK_SHRINK);
    column->pack_start(*provider, Gtk::PACK_SHRINK);
    return column;
  };
  // Judged on the trimmed text, so a name of three spaces leaves save disabled, while " A "
  // enables it and is sent as "A".
  auto can_save = [](const StockFormState& s) { return !text::trim(s.name->text()).empty(); };
  auto run_save = [save](const StockFormState& s) { return save(text::trim(s.name->text()), s.is_provider); };
  auto shown =
      show_stock_form(context, "ws_stock_create",
                      FormModalSizing{.max_width = 450, .min_width = 380, .width = 380, .min_height = 300},
                      body, can_save, run_save, state);
  co_await std::move(shown);
}

Task<void> show_edit_stock_dialog(Gtk::Widget& context, std::string current_name, StockNameSave save) {
  auto state = std::make_shared<StockFormState>();
  // Set before the form is built, so the field opens with the text and the first refresh already
  // sees it.
  state->name->set_text(current_name);
  auto body = [](std::shared_ptr<StockFormState> s) -> Gtk::Widget* {
    return build_styled_field(s->name, UiText::key("ws_stock_name_hint"), UiText::key("ws_stock_name"), true);
  };
  // A blank name passes too, so the button is disabled only while a save runs.
  auto can_save = [](const StockFormState&) { return true; };
  auto run_save = [save](const StockFormState& s) { return save(text::trim(s.name->text())); };
  auto shown =
      show_stock_form(context, "ws_stock_edit",
                      FormModalSizing{.max_width = 450, .min_width = 380, .width = 380, .min_height = 280},
                      body, can_save, run_save, state);
  co_await std::move(shown);
}

// One supply-plan position: its quantity (in the form's `name` field) and
// note.
Task<void> show_edit_supply_plan_dialog(Gtk::Widget& context, SupplyPlanFormArgs args, SupplyPlanSave save) {
  auto state = std::make_shared<StockFormState>();
  state->name->set_text(args.quantity);
  // A missing note becomes empty text for the field; run_save turns empty text back into none, so
  // an untouched missing note stays missing.
  state->note->set_text(args.note.value_or(""));
  // Takes a copy of args, since the modal calls the builder later.
  auto body = [args](std::shared_ptr<StockFormState> s) -> Gtk::Widget* {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    set_widget_css(*heading,
                   "background-color: rgba(74, 96, 120, 0.094); border-radius: 8px; padding: 10px 12px;");
    heading->pack_start(*label_600(UiText::plain(args.product_name)), Gtk::PACK_SHRINK);
    for (const auto& line : args.lines) {
      heading->pack_start(
          *Gtk::make_managed<MyText>(UiText::plain(line),
                                     MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
          Gtk::PACK_SHRINK);
    }
    column->pack_start(*heading, Gtk::PACK_SHRINK);
    column->pack_start(*build_styled_field(s->name, UiText::key("ws_supply_plan_quantity"),
                                           UiText::key("ws_supply_plan_quantity"), true, KeyboardType::number,
                                           {std::make_shared<DecimalPrefixFormatter>()}),
                       Gtk::PACK_SHRINK);
    column->pack_start(*build_styled_field(s->note, UiText::key("ws_supply_plan_note_placeholder"),
                                           UiText::key("ws_supply_plan_note")),
                       Gtk::PACK_SHRINK);
    return column;
  };
  // Save stays enabled; a press with a blank quantity does nothing, and the
  // callback judges the rest.
  auto can_save = [](const StockFormState&) { return true; };
  // Passed as ready, not as can_save: with "  " in the field the button looks enabled, but submit
  // returns before busy is set.
  auto quantity_given = [](const StockFormState& s) { return !text::trim(s.name->text()).empty(); };
  auto run_save = [save](const StockFormState& s) {
    std::string note = text::trim(s.note->text());
    // The note is trimmed before the test, so a note of spaces is sent as none and " urgent " as
    // "urgent".
    return save(text::trim(s.name->text()), note.empty() ? std::nullopt : std::optional<std::string>(note));
  };
  auto shown =
      show_stock_form(context, "ws_supply_plan_edit_product",
                      FormModalSizing{.max_width = 500, .min_width = 420, .width = 420, .min_height = 360},
                      body, can_save, run_save, state, quantity_given);
  co_await std::move(shown);
}

}  // namespace app
