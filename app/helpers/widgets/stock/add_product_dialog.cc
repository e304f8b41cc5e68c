/*
 * Lets the user choose a product, give its unit, quantity, note and documents, and save them as
 * one stock entry. The chosen product, unit, texts and document ids live in the content object,
 * while the widgets are thrown away and built again from them by rebuild(). So each change of
 * product_ or saving_ is followed by a rebuild, which also refreshes the buttons. Picking and
 * saving run as coroutines in scope_. The free functions at the end open the search, the form, or
 * one after the other.
 */
#include "app/helpers/widgets/stock/add_product_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {
namespace {

bool present(const std::optional<std::string>& text) {
  return text && !text->empty();
}

// Missing and empty parts are both left out, and the separator goes only between two parts: a
// model alone reads "X1", while a model and an article read "X1 · " followed by the prefix and the
// article.
std::string product_subtitle(const Product& product) {
  std::vector<std::string> parts;
  if (present(product.model)) parts.push_back(*product.model);
  if (present(product.article)) parts.push_back(tr("ws_stock_article_prefix") + " " + *product.article);
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : " · ") + part;
  return out;
}

// The button is managed, so the container it is packed into owns it. It is dropped at the next
// rebuild, and callers should not keep the pointer.
Gtk::Button* small_icon_button(const char* icon, const char* color, const char* tooltip_key,
                               std::function<void()> run) {
  auto* b = Gtk::make_managed<Gtk::Button>();
  b->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_tooltip_text(tr(TrKey(tooltip_key)));
  set_widget_css(*b, std::string("color: ") + color + "; padding: 2px; min-height: 0; min-width: 0;");
  b->signal_clicked().connect(std::move(run));
  return b;
}

}  // namespace

AddProductToStockContent::AddProductToStockContent(DialogCloser dialog, AddProductToStockOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), dialog_(std::move(dialog)), options_(std::move(options)) {
  set_margin_start(16);
  set_margin_end(16);
  set_margin_top(12);
  set_margin_bottom(16);
  pack_start(*Gtk::make_managed<MyText>(
                 UiText::plain(tr("ws_stock_target_stock") + ": " + options_.target_stock_name),
                 MyTextOptions{.font_weight = 600}),
             Gtk::PACK_SHRINK);
  for (const auto& [label, value] : options_.additional_info) {
    pack_start(*Gtk::make_managed<MyText>(UiText::plain(label + ": " + value)), Gtk::PACK_SHRINK);
  }
  pack_start(
      *Gtk::make_managed<MyText>(UiText::key("ws_stock_products_title"), MyTextOptions{.font_weight = 600}),
      Gtk::PACK_SHRINK);
  // These two boxes stay for the life of the form; rebuild_tile() and rebuild() only replace what
  // is in them.
  pack_start(tile_, Gtk::PACK_SHRINK);
  pack_start(section_, Gtk::PACK_SHRINK);
  // Must exist before the first rebuild, which ends in refresh_buttons() and uses buttons_.
  buttons_ = build_save_cancel_buttons(options_.save_label.value_or(UiText::key("ws_stock_add_product_btn")));
  buttons_->set_margin_top(12);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  // Both branches rebuild once. A product given in advance goes through select_product(), so its
  // base unit is preset as after a pick.
  if (options_.product) {
    select_product(*options_.product);
  } else {
    rebuild();
  }
  show_all();
}

AddProductToStockContent::~AddProductToStockContent() = default;

void AddProductToStockContent::select_product(Product product) {
  // The former product's unit must not carry over; a product without units leaves it empty. The
  // quantity and the note are kept when one product replaces another.
  unit_.reset();
  if (product.units) unit_ = product.units->base.name;
  // Moved last, since the base unit is read from `product` just above.
  product_ = std::move(product);
  rebuild();
}

void AddProductToStockContent::clear_product() {
  product_.reset();
  unit_.reset();
  // The text lives in quantity_, not in the field, so dropping the field alone would bring the old
  // amount back with the next product. The note and documents stay.
  quantity_->set_text("");
  rebuild();
}

// Only stores the name, with no rebuild: this runs inside the combo box's own change signal, and a
// rebuild would remove that combo box.
void AddProductToStockContent::select_unit(const std::string& name) {
  unit_ = name;
}

void AddProductToStockContent::rebuild_tile() {
  for (auto* child : tile_.get_children()) tile_.remove(*child);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  if (!product_) {
    text->pack_start(*Gtk::make_managed<MyText>(UiText::key("ws_stock_product_not_selected"),
                                                MyTextOptions{.muted = true}),
                     Gtk::PACK_SHRINK);
    set_widget_css(*text, "background-color: rgba(74, 96, 120, 0.07); border-radius: 8px; padding: 12px;");
    tile_.pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* add =
        small_icon_button("list-add-symbolic", "#1E88E5", "ws_stock_select_product", [this] { pick(); });
    // saving_ is read when the tile is built, so a change of it shows only after a rebuild.
    add->set_sensitive(!saving_);
    tile_.pack_start(*add, Gtk::PACK_SHRINK);
  } else {
    text->pack_start(
        *Gtk::make_managed<MyText>(UiText::plain(product_->name), MyTextOptions{.font_weight = 600}),
        Gtk::PACK_SHRINK);
    const std::string subtitle = product_subtitle(*product_);
    if (!subtitle.empty()) {
      text->pack_start(
          *Gtk::make_managed<MyText>(UiText::plain(subtitle),
                                     MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
          Gtk::PACK_SHRINK);
    }
    set_widget_css(*text,
                   "background-color: rgba(74, 96, 120, 0.094); border-radius: 8px; padding: 10px 12px;");
    tile_.pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    actions->set_valign(Gtk::ALIGN_CENTER);
    auto* change =
        small_icon_button("view-refresh-symbolic", "#1E88E5", "ws_stock_product_change", [this] { pick(); });
    auto* remove = small_icon_button("edit-delete-symbolic", "#DC3545", "ws_stock_product_remove",
                                     [this] { clear_product(); });
    change->set_sensitive(!saving_);
    remove->set_sensitive(!saving_);
    actions->pack_start(*change, Gtk::PACK_SHRINK);
    actions->pack_start(*remove, Gtk::PACK_SHRINK);
    tile_.pack_start(*actions, Gtk::PACK_SHRINK);
  }
  tile_.show_all();
}

void AddProductToStockContent::rebuild() {
  rebuild_tile();
  for (auto* child : section_.get_children()) section_.remove(*child);
  // The widgets these pointed to have just been removed. Callbacks and save() test for null, and
  // without a product they stay null.
  quantity_field_ = nullptr;
  unit_box_ = nullptr;
  note_view_ = nullptr;
  if (product_) {
    const std::vector<std::string> units = receipt_units(product_->units);
    // With no units to choose from there is no unit box, and unit_ stays as select_product() left
    // it.
    if (!units.empty()) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      column->pack_start(
          *Gtk::make_managed<MyText>(UiText::key("ws_stock_unit_label"), MyTextOptions{.font_weight = 600}),
          Gtk::PACK_SHRINK);
      unit_box_ = Gtk::make_managed<Gtk::ComboBoxText>();
      for (const auto& name : units) unit_box_->append(name);
      for (std::size_t i = 0; i < units.size(); ++i) {
        // If unit_ is empty or not in the list, no row is active until the user picks one.
        if (unit_ && units[i] == *unit_) {
          unit_box_->set_active(static_cast<int>(i));
          break;
        }
      }
      unit_box_->set_sensitive(!saving_);
      // Connected after the row is preset, so building the box does not count as a choice by the
      // user.
      unit_box_->signal_changed().connect([this] {
        if (unit_box_) select_unit(unit_box_->get_active_text());
      });
      column->pack_start(*unit_box_, Gtk::PACK_SHRINK);
      section_.pack_start(*column, Gtk::PACK_SHRINK);
    }
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->pack_start(
        *Gtk::make_managed<MyText>(UiText::key("ws_stock_quantity"), MyTextOptions{.font_weight = 600}),
        Gtk::PACK_SHRINK);
    // The field is new at each rebuild but shares quantity_, so the typed amount survives, for
    // instance when a save starts or fails. Typing clears the error that save() put on the field.
    quantity_field_ = Gtk::make_managed<QuenloTextField>(
        QuenloTextFieldOptions{.hint = UiText::plain(receipt_quantity_hint(product_->units)),
                               .controller = quantity_,
                               .on_changed =
                                   [this](const std::string&) {
                                     if (quantity_field_) quantity_field_->set_error(std::nullopt);
                                     refresh_buttons();
                                   },
                               .autofocus = true,
                               .keyboard_type = KeyboardType::number});
    quantity_field_->set_sensitive(!saving_);
    column->pack_start(*quantity_field_, Gtk::PACK_SHRINK);
    section_.pack_start(*column, Gtk::PACK_SHRINK);

    OperationNoteWithDocumentsOptions note;
    note.note = note_;
    note.document_ids = document_ids_;
    // Copies each change of the list back into the form; the next rebuild and save() read it from
    // there.
    note.on_documents_changed = [this](std::vector<std::string> ids) { document_ids_ = std::move(ids); };
    note.enabled = !saving_;
    note.product = ProductLabelParts{product_->model, product_->article, product_->name};
    note.min_lines = 4;
    note.max_lines = 5;
    note_view_ = Gtk::make_managed<OperationNoteWithDocuments>(std::move(note));
    section_.pack_start(*note_view_, Gtk::PACK_SHRINK);
  }
  section_.show_all();
  refresh_buttons();
}

// An action that is not available now is passed as an empty handler. Saving needs a product and no
// running save; cancelling needs only the latter. The quantity plays no part here, because save()
// checks it. The cancel handler holds its own copy of the closer, not `this`.
void AddProductToStockContent::refresh_buttons() {
  std::function<void()> on_save;
  if (!saving_ && product_) on_save = [this] { save(); };
  std::function<void()> on_cancel;
  if (!saving_) on_cancel = [d = dialog_] { d.close(); };
  buttons_->set_state(std::move(on_save), std::move(on_cancel), saving_);
}

void AddProductToStockContent::pick() {
  if (!saving_) scope_.spawn(run_pick(this));
}

Task<void> AddProductToStockContent::run_pick(AddProductToStockContent* self) {
  auto picking = pick_product_in_search(*self, self->options_);
  std::optional<Product> picked = co_await std::move(picking);
  // The form may have been closed while the search was open, and a search left without a choice
  // keeps the present product.
  if (picked && self->dialog_.is_open()) self->select_product(std::move(*picked));
}

void AddProductToStockContent::save() {
  // Tested again although refresh_buttons() withholds the handler: the dialog frame is also given
  // a callback that calls save() directly.
  if (saving_ || !product_) return;
  // A blank quantity, such as two spaces, ends here without a message; one that has text but
  // cannot be read gets the error below.
  if (text::trim(quantity_->text()).empty()) return;
  const std::optional<std::string> quantity = receipt_quantity(product_->units, unit_, quantity_->text());
  if (!quantity) {
    // An unreadable amount is refused here, never booked as zero.
    if (quantity_field_) quantity_field_->set_error(tr("ws_stock_quantity_invalid"));
    return;
  }
  const std::string note = text::trim(note_->text());
  std::optional<std::vector<std::string>> ids;
  // Copied, so the form still has the list if the save fails and is tried again. An empty list is
  // sent as no value, like an empty note.
  if (!document_ids_.empty()) ids = document_ids_;
  // Set before the rebuild, which reads it to disable the inputs, and before the task starts, so a
  // second call stops at the first check.
  saving_ = true;
  rebuild();
  scope_.spawn(run_save(
      this, options_.save(product_->id, *quantity,
                          note.empty() ? std::nullopt : std::optional<std::string>(note), std::move(ids))));
}

// An exception counts as a failed save, so both take the same path. The callback unlocks the form:
// it clears saving_ first, then rebuilds, and the inputs return with their texts and documents.
Task<void> AddProductToStockContent::run_save(AddProductToStockContent* self, Task<bool> save) {
  bool saved = false;
  try {
    saved = co_await std::move(save);
  } catch (...) {
    saved = false;
  }
  finish_submit_dialog(self->dialog_, saved, [self] {
    self->saving_ = false;
    self->rebuild();
  });
}

// A coroutine does not copy what it takes by reference, so `options` must live until it has been
// read. The calls here pass a member of the form or a parameter of the waiting coroutine.
Task<std::optional<Product>> pick_product_in_search(Gtk::Widget& context,
                                                    const AddProductToStockOptions& options) {
  // Shared between this coroutine and the dialog's handler. It stays empty when the search closes
  // without a choice, and that is the result then.
  auto picked = std::make_shared<std::optional<Product>>();
  ProductSearchOptions search;
  search.title = tr("ws_stock_select_product");
  search.list_products = options.list_products;
  search.on_create_product = options.create_product;
  // The product is stored before the dialog is closed, since the closing is what this coroutine
  // waits for before it reads the result.
  search.on_selected = [picked](DialogCloser closer, Product product) {
    *picked = std::move(product);
    closer.close();
  };
  auto shown = show_product_search_dialog(context, std::move(search));
  co_await std::move(shown);
  co_return std::move(*picked);
}

Task<void> show_add_product_after_search(Gtk::Widget& context, AddProductToStockOptions options) {
  auto picking = pick_product_in_search(context, options);
  std::optional<Product> picked = co_await std::move(picking);
  // Leaving the search without a product ends here, and the form is not opened.
  if (!picked) co_return;
  options.product = std::move(*picked);
  auto shown = show_add_product_to_stock_dialog(context, std::move(options));
  co_await std::move(shown);
}

Task<void> show_add_product_to_stock_dialog(Gtk::Widget& context, AddProductToStockOptions options) {
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) mutable -> std::unique_ptr<Gtk::Widget> {
    ReportModalOptions frame;
    // Read before the options are moved into the content below.
    frame.title = options.title.value_or(UiText::key("ws_stock_add_product"));
    frame.sizing = ReportModalSizing{.width = 520, .height = 620, .min_width = 340, .min_height = 420};
    auto* content = Gtk::make_managed<AddProductToStockContent>(dialog.closer(), std::move(options));
    auto* scroller = Gtk::make_managed<PortraitImeFillScroll>(*content);
    scroller->show_all();
    // The content is managed and sits inside the dialog's scroller, so the captured pointer relies
    // on the dialog keeping that scroller.
    return std::make_unique<ReportDialog>(*scroller, std::move(frame), [content] { content->save(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // Callers wait only for the closing; whether something was saved is not passed on to them.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
