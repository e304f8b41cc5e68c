/*
 * Shows the analogs of a supply plan's product and lets a user with write access put a
 * substitution in place, change it or cancel it. The data sits in model_; the view does not patch
 * single rows but makes the whole list anew in rebuild when the model calls on_changed. The longer
 * actions are static coroutines taking self and spawned in scope_: they open another dialog, wait
 * for it and, where something can have changed, go back to the model. On destruction the scope is
 * cancelled while the model is kept until its work is done.
 */
#include "app/helpers/widgets/supply_plans/supply_plan_substitutions_dialog.h"

#include <gtkmm/image.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "app/controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "app/di/keep_work.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/stock/stock_dialog_parts.h"

namespace app {
namespace {

constexpr const char* kBlue = "#1E88E5";
constexpr const char* kRed = "#E53935";
constexpr const char* kGreen = "#43A047";
constexpr const char* kGrey = "#9E9E9E";

Gtk::Button* icon_button(const char* icon, const char* color, const std::string& tooltip) {
  auto* b = Gtk::make_managed<Gtk::Button>();
  b->set_image_from_icon_name(icon);
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_tooltip_text(tooltip);
  set_widget_css(*b, std::string("color: ") + color + ";");  // the icon takes the colour
  return b;
}

MyText* small(UiText text) {
  return Gtk::make_managed<MyText>(std::move(text), MyTextOptions{.type = MyTextType::bodySmall});
}

}  // namespace

Task<void> show_supply_plan_substitutions_dialog(Gtk::Widget& context, SupplyPlan plan,
                                                 ProductListing list_products, SubstitutionsEnvironment env) {
  ReportModalOptions options;
  // The title reads plan.product_name before plan is moved into the builder below.
  options.title = UiText::plain(tr("ws_substitution_title") + " — " + plan.product_name);
  options.sizing = ReportModalSizing{.width = 640, .height = 520, .min_width = 420, .min_height = 380};
  ModalBuilder<bool> build = [plan = std::move(plan), list_products = std::move(list_products),
                              env = std::move(env),
                              options](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* view = Gtk::make_managed<SupplyPlanSubstitutionsView>(dialog.closer(), plan, list_products, env);
    return std::make_unique<ReportDialog>(*view, options, [view] { view->submit(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

SupplyPlanSubstitutionsView::SupplyPlanSubstitutionsView(DialogCloser dialog, SupplyPlan plan,
                                                         ProductListing list_products,
                                                         SubstitutionsEnvironment env)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      dialog_(std::move(dialog)),
      model_(std::make_unique<SupplyPlanSubstitutionsModel>(std::move(plan), std::move(env))),
      list_products_(std::move(list_products)) {
  set_border_width(12);
  auto header_button = [this](const char* icon, const char* key, std::function<void()> action) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = 600}),
                        Gtk::PACK_SHRINK);
    content->set_halign(Gtk::ALIGN_CENTER);
    auto* b = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.on_pressed = std::move(action), .child = content});
    header_.pack_start(*b, Gtk::PACK_EXPAND_WIDGET);
  };
  header_.set_homogeneous(true);
  header_button("mail-attachment-symbolic", "ws_supply_plan_document_btn",
                [this] { scope_.spawn(plan_documents(this)); });
  header_button("view-list-symbolic", "ws_product_journal_btn", [this] { scope_.spawn(journal(this)); });
  pack_start(header_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  // Set before load is spawned, so no change it reports is missed. The rebuild by hand gives the
  // first list before the model has reported anything.
  model_->on_changed = [this] { rebuild(); };
  rebuild();
  show_all();
  scope_.spawn(model_->load());
}

// The order matters. on_changed is cleared first, because the model can outlive the view and would
// otherwise call rebuild on a dead object. Cancelling the scope stops the coroutines that hold a
// bare self. Then the model goes to keep_until_done, so a save already on its way can finish.
SupplyPlanSubstitutionsView::~SupplyPlanSubstitutionsView() {
  model_->on_changed = nullptr;
  scope_.cancel_all();
  keep_until_done(std::move(model_));
}

// Null for an index past the end and for a row that cannot be tapped: one with an active
// substitution, one with work running, or any row of a user without write access.
Gtk::Button* SupplyPlanSubstitutionsView::row_button(std::size_t index) {
  return index < rows_.size() ? rows_[index].tap : nullptr;
}
// Null unless the row has an active substitution, no work is running on it and the user may write;
// clear_button follows the same rule.
Gtk::Button* SupplyPlanSubstitutionsView::edit_button(std::size_t index) {
  return index < rows_.size() ? rows_[index].edit : nullptr;
}
Gtk::Button* SupplyPlanSubstitutionsView::clear_button(std::size_t index) {
  return index < rows_.size() ? rows_[index].clear : nullptr;
}

// Throws the old list away and builds a new one, so button pointers fetched earlier must not be
// used afterwards.
void SupplyPlanSubstitutionsView::rebuild() {
  for (auto* child : body_.get_children()) body_.remove(*child);
  const std::vector<SubstitutionRow> rows = model_->rows();
  // Sized and reset to null before the item builder runs: build_row fills in just the buttons it
  // makes, and rows_[index] must exist.
  rows_.assign(rows.size(), RowWidgets{});
  const bool writer = model_->can_write();
  LinkedItemsListBodyOptions o;
  o.is_loading = model_->loading();
  o.is_empty = rows.empty();
  o.empty_text = UiText::key("ws_substitution_no_analogs");
  o.item_count = static_cast<int>(rows.size());
  // rows is captured by value, so the builder does not lean on this method's locals if it is
  // called later.
  o.item_builder = [this, rows](int index) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (index > 0) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    box->pack_start(*build_row(rows[index], rows_[index]), Gtk::PACK_SHRINK);
    return box;
  };
  o.can_add = writer;
  o.add_label = UiText::key("ws_substitution_add_analog");
  o.on_add = [this] { open_analogs(); };
  o.on_cancel = [this] { dialog_.close(); };
  list_ = Gtk::make_managed<LinkedItemsListBody>(std::move(o));
  body_.pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  body_.show_all();
}

// What stands at the right end depends on the state, tested in this order: a spinner while work
// runs on the row, documents with edit and clear for an active substitution, an arrow for a row a
// writer can tap, and nothing for a reader's inactive row.
Gtk::Widget* SupplyPlanSubstitutionsView::build_row(const SubstitutionRow& row, RowWidgets& widgets) {
  const bool active = row.substitution.has_value();
  const bool busy = model_->is_busy(row.product_id);
  const bool writer = model_->can_write();
  const bool tappable = !active && writer;

  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  line->set_border_width(8);
  auto* icon = Gtk::make_managed<Gtk::Image>("emblem-synchronizing-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  set_widget_css(*icon, std::string("color: ") + (active ? kBlue : css_alpha(kGrey, 140)) + ";");
  line->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(row.title_text()),
                                               MyTextOptions{.font_weight = 700, .muted = !active}),
                    Gtk::PACK_SHRINK);
  auto* first = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Ratio and quantities share one line. With both, two spaces part them; an inactive row shows
  // the ratio alone, and without a ratio just the badge stays.
  std::string facts;
  if (row.ratio) facts = tr("ws_analog_ratio") + ": " + *row.ratio;
  if (active) {
    if (!facts.empty()) facts += "  ";
    facts += tr("ws_substitution_col_qty_planned") + ": " +
             format_plan_quantity(row.substitution->substitution.qty_planned) + " → " +
             tr("ws_substitution_col_qty_substitute") + ": " +
             format_plan_quantity(row.substitution->substitution.qty_substitute);
  }
  if (!facts.empty()) first->pack_start(*small(UiText::plain(facts)), Gtk::PACK_SHRINK);
  first->pack_start(
      *Gtk::make_managed<LinkedItemBadge>(
          UiText::key(active ? "ws_substitution_status_active" : "ws_substitution_status_inactive"),
          active ? kGreen : kGrey),
      Gtk::PACK_SHRINK);
  texts->pack_start(*first, Gtk::PACK_SHRINK);
  if (active) {
    texts->pack_start(
        *small(UiText::plain(row.substitution->user_name + " · " +
                             format_substitution_time(row.substitution->substitution.created_at))),
        Gtk::PACK_SHRINK);
    const auto& reason = row.substitution->substitution.reason;
    if (reason && !reason->empty()) texts->pack_start(*small(UiText::plain(*reason)), Gtk::PACK_SHRINK);
  } else if (writer) {
    texts->pack_start(*small(UiText::key("ws_substitution_tap_hint")), Gtk::PACK_SHRINK);
  }

  Gtk::Widget* content = texts;
  // For a tappable row the texts go into a flat button; in any other case, or while work runs,
  // they are packed bare and widgets.tap stays null.
  if (tappable && !busy) {
    auto* tap = Gtk::make_managed<Gtk::Button>();
    tap->set_relief(Gtk::RELIEF_NONE);
    tap->add(*texts);
    // row is copied into the handler and again into the coroutine, because a rebuild while the
    // form is open destroys this button and its closure.
    tap->signal_clicked().connect([this, row] { scope_.spawn(form(this, row, false)); });
    widgets.tap = tap;
    content = tap;
  }
  line->pack_start(*content, Gtk::PACK_EXPAND_WIDGET);

  // The spinner takes the place of the action buttons, so a second change cannot be started from
  // this row.
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(18, 18);
    spinner->start();
    line->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (active) {
    const int count = static_cast<int>(row.substitution->substitution.documents.size());
    auto* documents = icon_button("mail-attachment-symbolic", count > 0 ? kBlue : kGrey,
                                  tr("ws_document_title") + " (" + std::to_string(count) + ")");
    // The number is shown beside the clip only above zero; the tooltip gives it in any case.
    if (count > 0) documents->set_label(std::to_string(count));
    // Gtk may hide the image of a button that also has a label, depending on the user's settings.
    documents->set_always_show_image(true);
    documents->signal_clicked().connect([this, row] { scope_.spawn(substitution_documents(this, row)); });
    line->pack_start(*documents, Gtk::PACK_SHRINK);
    if (writer) {
      widgets.edit = icon_button("document-edit-symbolic", kBlue, tr("ws_substitution_edit"));
      widgets.edit->signal_clicked().connect([this, row] { scope_.spawn(form(this, row, true)); });
      widgets.clear = icon_button("edit-clear-symbolic", kRed, tr("ws_substitution_clear"));
      widgets.clear->signal_clicked().connect([this, row] { scope_.spawn(clear(this, row)); });
      line->pack_start(*widgets.edit, Gtk::PACK_SHRINK);
      line->pack_start(*widgets.clear, Gtk::PACK_SHRINK);
    }
  } else if (tappable) {
    auto* go = Gtk::make_managed<Gtk::Image>("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
    set_widget_css(*go, std::string("color: ") + css_alpha(kGrey, 140) + ";");
    line->pack_start(*go, Gtk::PACK_SHRINK);
  }
  return line;
}

// The form of a new substitution, or of the change of the row's active
// one. After a change lost the old substitution (the new one was refused)
// the form stays open as a plain substitution with the same input.
Task<void> SupplyPlanSubstitutionsView::form(SupplyPlanSubstitutionsView* self, SubstitutionRow row,
                                             bool change) {
  // Checked again here, since the rows were drawn earlier and the access may have changed
  // meanwhile.
  if (!self->model_->can_write()) co_return;
  if (change && !row.substitution) co_return;
  // What the form's widgets and a running save share. The coroutine's frame holds it while the
  // dialog is shown, a running save holds it for itself, and the callbacks for documents and
  // saving hold it weakly, so a late one finds null and does nothing.
  struct FormState {
    std::shared_ptr<TextController> planned = std::make_shared<TextController>();
    std::shared_ptr<TextController> substitute = std::make_shared<TextController>();
    std::shared_ptr<TextController> reason = std::make_shared<TextController>();
    std::vector<std::string> document_ids;
    std::optional<std::string> existing_id;
    bool saving = false;
  };
  auto state = std::make_shared<FormState>();
  // A change starts from the stored texts. existing_id is what tells save to change a
  // substitution: without it the same form creates one.
  if (change) {
    state->planned->set_text(row.substitution->substitution.qty_planned);
    state->substitute->set_text(row.substitution->substitution.qty_substitute);
    state->reason->set_text(row.substitution->substitution.reason.value_or(""));
    state->existing_id = row.substitution->substitution.id;
  }
  SupplyPlanSubstitutionsModel* model = self->model_.get();
  // The form's wait runs in the list's scope; the save itself runs in the
  // model's, which the keeper takes when the list closes, so it ends even
  // when the form and the list were closed first.
  UiScope* scope = &self->scope_;
  const SupplyPlan plan = model->plan();
  ModalBuilder<bool> build = [state, row, change, model, scope,
                              plan](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    std::vector<Gtk::Widget*> fields;
    std::string title = row.name;
    if (!row.model.empty()) title += " · " + row.model;
    fields.push_back(Gtk::make_managed<MyText>(UiText::plain(title), MyTextOptions{.font_weight = 700}));
    fields.push_back(small(UiText::plain(tr("ws_supply_plan_col_product") + ": " + plan.product_name)));
    fields.push_back(build_styled_field(
        state->planned, UiText::plain(""),
        UiText::plain(tr("ws_substitution_qty_planned") + " (" + plan.unit_name + ")"), true));
    fields.push_back(build_styled_field(state->substitute, UiText::plain(""),
                                        UiText::key("ws_substitution_qty_substitute")));
    DocumentsAttachButtonOptions documents;
    documents.product = ProductLabelParts{row.model.empty() ? std::nullopt : std::optional(row.model),
                                          std::nullopt, row.name};
    std::weak_ptr<FormState> weak = state;
    documents.on_changed = [weak](std::vector<std::string> ids) {
      if (auto s = weak.lock()) s->document_ids = std::move(ids);
    };
    fields.push_back(Gtk::make_managed<DocumentsAttachButton>(std::move(documents)));
    fields.push_back(build_styled_field(state->reason, UiText::key("ws_substitution_reason_placeholder"),
                                        UiText::key("ws_substitution_reason")));
    // A second press while a save runs does nothing, as saving is set before the coroutine is
    // spawned.
    auto save = [weak, dialog, row, model, scope] {
      auto s = weak.lock();
      if (!s || s->saving) return;
      s->saving = true;
      // A static function and not a coroutine lambda: its arguments are copied into the
      // coroutine's frame, while a lambda's captures would die with the lambda object.
      struct Run {
        static Task<void> go(std::shared_ptr<FormState> s, DialogHandle<bool> dialog, SubstitutionRow row,
                             SupplyPlanSubstitutionsModel* model) {
          auto saving = model->save(row.product_id, s->existing_id, s->planned->text(), s->substitute->text(),
                                    s->reason->text(), s->document_ids);
          const auto result = co_await std::move(saving);
          // A result other than saved leaves the form open with its input, and saving is cleared
          // so the button works again.
          s->saving = false;
          if (result == SupplyPlanSubstitutionsModel::SaveResult::saved) {
            dialog.complete(true);
          } else if (result == SupplyPlanSubstitutionsModel::SaveResult::old_cancelled) {
            // The old substitution is gone by now, so its id must not be sent again. For example,
            // a change of id "7" that ends here makes the next press save without an id, as a new
            // substitution.
            s->existing_id.reset();
          }
        }
      };
      scope->spawn(Run::go(s, dialog, row, model));
    };
    LinkedItemFormScaffoldOptions o;
    o.title = UiText::key(change ? "ws_substitution_edit_title" : "ws_substitution_create_title");
    o.fields = std::move(fields);
    o.on_save = save;
    o.on_cancel = [dialog] { dialog.dismiss(); };
    return std::make_unique<LinkedItemFormScaffold>(std::move(o));
  };
  auto shown = show_modal<bool>(*self, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

Task<void> SupplyPlanSubstitutionsView::clear(SupplyPlanSubstitutionsView* self, SubstitutionRow row) {
  if (!row.substitution) co_return;
  auto asking = show_delete_confirm_dialog(*self, UiText::key("ws_substitution_cancel_title"),
                                           UiText::key("ws_substitution_cancel_warning"));
  std::optional<bool> yes = co_await std::move(asking);
  // Closing the question without an answer counts as no.
  if (!yes || !*yes) co_return;
  // Uses the row as it was when the button was pressed, not the current list, so the id is the one
  // the user was asked about.
  auto cancel = self->model_->cancel(row.product_id, row.substitution->substitution.id);
  const bool done = co_await std::move(cancel);
  (void)done;
}

Task<void> SupplyPlanSubstitutionsView::plan_documents(SupplyPlanSubstitutionsView* self) {
  // The reference is read before the first wait alone; args has what it needs by the time the
  // coroutine is suspended.
  const SupplyPlan& plan = self->model_->plan();
  DocumentsDialogArgs args;
  args.entity_type = "supply_plan";
  args.entity_id = plan.id;
  args.product_name = plan.product_name;
  args.product_model = plan.product_model;
  args.product_article = plan.product_article;
  auto shown = show_documents_dialog(*self, std::move(args));
  auto ids = co_await std::move(shown);
  (void)ids;
}

Task<void> SupplyPlanSubstitutionsView::substitution_documents(SupplyPlanSubstitutionsView* self,
                                                               SubstitutionRow row) {
  if (!row.substitution) co_return;
  DocumentsDialogArgs args;
  args.entity_type = "supply_plan_substitution";
  args.entity_id = row.substitution->substitution.id;
  args.product_name = row.name;
  args.product_model = row.model;
  // The row's count of documents: read again when the documents dialog
  // closes, and once more for each change made there answered later, while
  // this dialog is still open.
  args.stored = [self, alive = std::weak_ptr<const char>(self->alive_)] {
    // The answer can come after the view is gone. The weak pointer is tested before self is
    // touched, so nothing is loaded then.
    if (!alive.expired()) self->scope_.spawn(self->model_->load());
  };
  auto shown = show_documents_dialog(*self, std::move(args));
  auto ids = co_await std::move(shown);
  (void)ids;
  auto reload = self->model_->load();
  co_await std::move(reload);
}

// The list's add action comes straight here, so the write access is checked even though submit has
// already done so on its own path.
void SupplyPlanSubstitutionsView::open_analogs() {
  if (model_->can_write()) scope_.spawn(analogs(this));
}

// For a writer the dialog's main action opens the analogs; for a reader it just closes.
void SupplyPlanSubstitutionsView::submit() {
  if (model_->can_write()) {
    open_analogs();
  } else {
    dialog_.close();
  }
}

Task<void> SupplyPlanSubstitutionsView::analogs(SupplyPlanSubstitutionsView* self) {
  const SupplyPlan& plan = self->model_->plan();
  ProductAnalogsOptions options;
  // The product is put together from the plan's fields and not loaded, which is why is_active is
  // set by hand.
  options.product.id = plan.product_id;
  options.product.name = plan.product_name;
  options.product.model = plan.product_model;
  options.product.article = plan.product_article;
  options.product.is_active = true;
  // Copied, not moved: the analogs can be opened again from the same view.
  options.list_products = self->list_products_;
  auto shown = show_product_analogs_dialog(*self, std::move(options));
  co_await std::move(shown);
  // Analogs added or deleted there change the rows.
  auto reload = self->model_->load();
  co_await std::move(reload);
}

// Opens the journal of the plan's product together with the plan's id. Nothing is loaded again
// afterwards, unlike after the analogs or a substitution's documents.
Task<void> SupplyPlanSubstitutionsView::journal(SupplyPlanSubstitutionsView* self) {
  const SupplyPlan& plan = self->model_->plan();
  ProductJournalArgs args;
  args.product_article = plan.product_article;
  args.product_id = plan.product_id;
  args.product_model = plan.product_model;
  args.product_name = plan.product_name;
  args.supply_plan_id = plan.id;
  auto shown = show_product_journal_dialog(*self, std::move(args));
  co_await std::move(shown);
}

}  // namespace app
