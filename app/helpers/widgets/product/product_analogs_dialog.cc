/*
 * Shows one product's analog links as a list and runs adding and deleting them. The content widget
 * reads the links, then the articles of linked products that have no model, and calls rebuild()
 * after each change of state, which replaces the whole body. Adding goes through two modals, the
 * product search and then the analog form, and ends with a fresh load; deleting asks first and
 * then drops the row locally. The coroutines hold a raw pointer to the content and run in its
 * scope, cancelled on destruction, while the writes belong to a separate object handed on at that
 * moment.
 */
#include "app/helpers/widgets/product/product_analogs_dialog.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/di/keep_work.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/utils/acl/acl_role_bits.h"
#include "app/utils/decimal/decimal.h"

namespace app {
namespace {

// The default write permission. While the role service is not registered the answer is false, so
// the dialog opens read-only instead of failing on the lookup.
bool manager_or_above() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<WsAclInfoService>()) return false;
  const WsAclRoleBits bits(l.get<WsAclInfoService>());
  return WorkspaceSessionService::instance().has_ws_permissions_any_sync(bits.manager_or_above());
}

std::string text_or_empty(const std::optional<std::string>& text) {
  return text.value_or("");
}

// The other end of a link, seen from the dialog's product.
struct OtherEnd {
  std::string id;
  std::string name;
  std::string model;
};

// An inverted link has the dialog's product at its analog end, so the other product is the one in
// product_id. With a link from A to B, the dialog of A shows B, and the dialog of B (inverted)
// shows A.
OtherEnd other_end(const ProductAnalog& a) {
  if (a.inverted) return {a.product_id, text_or_empty(a.product_name), text_or_empty(a.product_model)};
  return {a.analog_product_id, text_or_empty(a.analog_product_name), text_or_empty(a.analog_product_model)};
}

// An empty model or article counts as missing, so the dialog title never ends in a blank while the
// product has a name.
std::string product_label(const Product& p) {
  if (p.model && !p.model->empty()) return *p.model;
  if (p.article && !p.article->empty()) return *p.article;
  return p.name;
}

// The analog form: what the user typed, and whether it was saved.
struct AnalogFormState {
  std::shared_ptr<TextController> ratio = std::make_shared<TextController>();
  std::shared_ptr<TextController> note = std::make_shared<TextController>();
  bool bidirectional = false;
  bool saving = false;
};

// Runs one press of save. The arguments are taken by value and live in the coroutine, but `writes`
// is a raw pointer and must outlive it. The save button and the note's submit both lead here, and
// state->saving turns the second call away while the first is running.
Task<void> save_analog(DialogHandle<bool> dialog, ProductAnalogWrites* writes, std::string product_id,
                       Product chosen, std::shared_ptr<AnalogFormState> state,
                       std::function<void(bool)> show_saving) {
  if (state->saving) co_return;
  // Checked before the form is locked, so a refused ratio leaves the fields open for correction.
  std::optional<std::string> ratio = normalized_analog_ratio(state->ratio->text());
  if (!ratio) {
    catalog_notices().error_text(tr("ws_analog_ratio_required"));
    co_return;
  }
  // Set before the first suspension; a second submit arriving during the request would otherwise
  // create a second link.
  state->saving = true;
  show_saving(true);
  NewProductAnalog analog{product_id, chosen.id, *ratio, state->bidirectional,
                          text::trim(state->note->text())};
  auto create = writes->create(std::move(analog));
  // create() tells its own failure and answers false, so nothing has to be caught or reported
  // here.
  const bool created = co_await std::move(create);
  // The form may have closed during the wait. show_saving holds raw pointers to its widgets, so it
  // must not run after that.
  if (!dialog.is_open()) co_return;
  state->saving = false;
  show_saving(false);
  // Only a created link closes the form. After a failure it stays open and unlocked with
  // everything the user typed, ready for another try.
  if (created) dialog.complete(true);
}

// Opens the form for `chosen`; true once an analog was created.
Task<bool> show_analog_form(Gtk::Widget& context, ProductAnalogWrites* writes, std::string product_id,
                            Product chosen) {
  // Shared by the builder, the field callbacks and a running save, so it stays valid whichever of
  // them ends last.
  auto state = std::make_shared<AnalogFormState>();
  // One to one is the starting ratio; it passes the check as it stands, so the form can be saved
  // without touching the field.
  state->ratio->set_text("1");
  auto scope = std::make_shared<UiScope>();
  ModalBuilder<bool> build = [writes, product_id, chosen, state,
                              scope](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    std::vector<Gtk::Widget*> fields;
    std::string title = chosen.name;
    if (chosen.model && !chosen.model->empty()) title += " · " + *chosen.model;
    fields.push_back(Gtk::make_managed<MyText>(UiText::plain(title), MyTextOptions{.font_weight = 600}));
    auto* ratio_label = Gtk::make_managed<MyText>(UiText::key("ws_analog_ratio"));
    ratio_label->set_margin_top(16);
    fields.push_back(ratio_label);
    fields.push_back(Gtk::make_managed<MyText>(UiText::key("ws_analog_ratio_hint"),
                                               MyTextOptions{.type = MyTextType::bodySmall, .muted = true}));
    auto* ratio =
        Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{.hint = UiText::key("ws_analog_ratio"),
                                                                  .controller = state->ratio,
                                                                  .keyboard_type = KeyboardType::number});
    ratio->set_margin_top(8);
    fields.push_back(ratio);
    auto* both = Gtk::make_managed<Gtk::CheckButton>(tr("ws_analog_bidirectional"));
    both->set_margin_top(12);
    both->signal_toggled().connect([state, both] { state->bidirectional = both->get_active(); });
    fields.push_back(both);
    auto* note_label = Gtk::make_managed<MyText>(UiText::key("ws_analog_note"));
    note_label->set_margin_top(4);
    fields.push_back(note_label);
    auto* note = Gtk::make_managed<ShiftEnterTextField>(
        ShiftEnterTextFieldOptions{.controller = state->note,
                                   .min_lines = 1,
                                   .max_lines = 2,
                                   .hint = UiText::key("ws_analog_note_placeholder")});
    fields.push_back(note);

    // The save button belongs to the scaffold, yet the scaffold's options already need on_save
    // and, through it, show_saving. The slot breaks that circle: it is null while the callbacks
    // are made and filled once the scaffold exists.
    auto content_slot = std::make_shared<LinkedItemFormScaffold*>(nullptr);
    auto show_saving = [content_slot, ratio, both, note](bool saving) {
      ratio->set_sensitive(!saving);
      both->set_sensitive(!saving);
      note->set_enabled(!saving);
      if (*content_slot) (*content_slot)->save_button().set_loading(saving);
    };
    auto on_save = [dialog, writes, product_id, chosen, state, scope, show_saving] {
      scope->spawn(save_analog(dialog, writes, product_id, chosen, state, show_saving));
    };
    note->set_on_submit(on_save);
    auto content = std::make_unique<LinkedItemFormScaffold>(
        LinkedItemFormScaffoldOptions{.title = UiText::key("ws_analog_create_title"),
                                      .fields = fields,
                                      .on_save = on_save,
                                      .on_cancel = [dialog, state] {
                                        // Cancel does nothing during a save, so its outcome still
                                        // reaches the open form.
                                        if (!state->saving) dialog.dismiss();
                                      }});
    *content_slot = content.get();
    return content;
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> created = co_await std::move(shown);
  // Ends a save_analog() still waiting for its answer after the form was closed some other way.
  scope->cancel_all();
  // A form closed without a result counts as nothing created.
  co_return created.value_or(false);
}

}  // namespace

// Every comma becomes a point before parsing, so it is a decimal separator and never groups
// thousands: " 1,5 " gives "1.5", and "1,000" gives "1.000", which is one. "0" and "-2" give none.
// The normalized text is returned rather than the parsed value, so trailing zeros are kept.
std::optional<std::string> normalized_analog_ratio(std::string_view typed) {
  std::string ratio = text::trim(std::string(typed));
  for (auto& c : ratio) {
    if (c == ',') c = '.';
  }
  const auto value = Decimal::parse(ratio);
  if (!value || *value <= Decimal::parse_or_zero("0")) return std::nullopt;
  return ratio;
}

// `articles` may lack the product (not read yet, or the read failed) or hold an empty text (the
// product has no article); both fall through to the name. With no model, article "A-7" and name
// "Pump", the title is "A-7", and "Pump" until the article is known.
std::string analog_row_title(const ProductAnalog& analog,
                             const std::map<std::string, std::string>& articles) {
  const OtherEnd other = other_end(analog);
  if (!other.model.empty()) return other.model;
  auto found = articles.find(other.id);
  if (found != articles.end() && !found->second.empty()) return found->second;
  return other.name;
}

ProductAnalogsContent::ProductAnalogsContent(DialogCloser dialog, ProductAnalogsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), dialog_(std::move(dialog)), options_(std::move(options)) {
  // Decided before the first rebuild(), which reads it to offer the add button and the delete
  // buttons. It is not asked again while the dialog is open.
  can_write_ = options_.can_write ? options_.can_write() : manager_or_above();
  set_vexpand(true);
  rebuild();
  scope_.spawn(load(this));
}

ProductAnalogsContent::~ProductAnalogsContent() {
  // Cancelled first, because the running coroutines hold a raw pointer to this object and must not
  // resume on it. The writes are moved out afterwards, so they can outlast the dialog.
  scope_.cancel_all();
  keep_until_done(std::move(writes_));
}

ProductsUseCases& ProductAnalogsContent::use_cases() {
  // Looked up on first use and then kept in the options, so a caller that passes its own use cases
  // never touches the service locator.
  if (!options_.use_cases) options_.use_cases = &ServiceLocator::instance().get<ProductsUseCases>();
  return *options_.use_cases;
}

// Made on the first write, so a dialog that is only read has none. Shared ownership lets the
// destructor hand the object on while a write is running.
ProductAnalogWrites& ProductAnalogsContent::writes() {
  if (!writes_) writes_ = std::make_shared<ProductAnalogWrites>(use_cases());
  return *writes_;
}

// Runs when the dialog opens and again after an analog was added. The list is replaced only once
// the answer has arrived, so a failed reload keeps the rows already there.
Task<void> ProductAnalogsContent::load(ProductAnalogsContent* self) {
  self->loading_ = true;
  self->rebuild();
  try {
    auto list = self->use_cases().list_analogs(self->options_.product.id);
    std::vector<ProductAnalog> analogs = co_await std::move(list);
    self->analogs_ = std::move(analogs);
    // The rows are handed over before the articles are read; until then a link without a model is
    // titled by the product's name.
    self->rebuild();
    co_await load_articles(self);
  } catch (...) {
    catalog_notices().error(std::current_exception(), "analogs.list.failed");
  }
  // Reached after success and failure alike, so the loading state cannot stick.
  self->loading_ = false;
  self->rebuild();
}

// Asks in one batch for the articles that titles need. Links with a model are skipped, since the
// model wins in analog_row_title(), and so are products already in articles_; a reload therefore
// asks only for new ones.
Task<void> ProductAnalogsContent::load_articles(ProductAnalogsContent* self) {
  std::vector<std::string> ids;
  for (const auto& a : self->analogs_) {
    const OtherEnd other = other_end(a);
    if (!other.model.empty() || self->articles_.count(other.id)) continue;
    // Several links can point to the same product, for example one in each direction; its id is
    // sent once.
    if (std::find(ids.begin(), ids.end(), other.id) == ids.end()) ids.push_back(other.id);
  }
  if (ids.empty()) co_return;
  try {
    auto batch = self->use_cases().get_product_batch(ids);
    std::vector<Product> products = co_await std::move(batch);
    // A product without an article is stored with an empty text. It then counts as known and is
    // not asked for again, while its title still falls back to the name.
    for (const auto& p : products) self->articles_[p.id] = p.article.value_or("");
    self->rebuild();
  } catch (...) {
    // The titles fall back to the names.
  }
}

// Reached from the list's add button and from the dialog's submit action; the permission is
// checked here so that both paths obey it.
void ProductAnalogsContent::add() {
  if (can_write_) scope_.spawn(pick_and_add(this));
}

// The link is copied into the coroutine, so the confirmation keeps its subject even if the list
// changes and the index no longer fits.
void ProductAnalogsContent::remove(std::size_t index) {
  if (can_write_ && index < analogs_.size()) scope_.spawn(confirm_delete(this, analogs_[index]));
}

Task<void> ProductAnalogsContent::pick_and_add(ProductAnalogsContent* self) {
  // Filled by the picker's callback and read here after the picker has closed; it stays empty when
  // the user leaves without choosing.
  auto chosen = std::make_shared<std::optional<Product>>();
  ProductSearchOptions search;
  search.title = tr("ws_analog_select_product");
  search.list_products = self->options_.list_products;
  search.on_selected = [chosen](DialogCloser picker, Product product) {
    *chosen = std::move(product);
    picker.close();
  };
  auto picking = show_product_search_dialog(*self, std::move(search));
  co_await std::move(picking);
  if (!*chosen) co_return;
  // A product cannot be its own analog. This is caught before the form opens, so the user does not
  // fill it in for nothing.
  if ((*chosen)->id == self->options_.product.id) {
    catalog_notices().error_text(tr("ws_analog_same_product_error"));
    co_return;
  }
  auto form = show_analog_form(*self, &self->writes(), self->options_.product.id, **chosen);
  const bool created = co_await std::move(form);
  if (!created) co_return;
  catalog_notices().info(tr("ws_analog_created"));
  // create() answers only true or false and drops the new link, so the list is read again to get
  // its id and names.
  co_await load(self);
}

Task<void> ProductAnalogsContent::confirm_delete(ProductAnalogsContent* self, ProductAnalog analog) {
  auto ask = show_delete_confirm_dialog(*self, UiText::key("ws_analog_delete_title"),
                                        UiText::key("ws_analog_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  // Closing the question without an answer gives none and counts as a no.
  if (!yes || !*yes) co_return;
  // Marks the row by id, and the rebuild then draws a spinner in place of its delete button, so
  // the same row offers no second delete while this one runs.
  self->deleting_.insert(analog.id);
  self->rebuild();
  auto removal = self->writes().remove(analog.id);
  const bool removed = co_await std::move(removal);
  if (removed) {
    std::vector<ProductAnalog> kept;
    // Matched by id and not by position, because a reload may have replaced the list during the
    // wait. Deleting 2 from 1, 2, 3 keeps 1 and 3 in order, without another request.
    for (auto& a : self->analogs_) {
      if (a.id != analog.id) kept.push_back(std::move(a));
    }
    self->analogs_ = std::move(kept);
    catalog_notices().info(tr("ws_analog_deleted"));
  }
  // Cleared on both outcomes: after a failure the row is still listed and gets its delete button
  // back.
  self->deleting_.erase(analog.id);
  self->rebuild();
}

// A failed call is told here and turned into false instead of being thrown on, so the notice
// appears even when the form that started it is gone.
Work<bool> ProductAnalogWrites::create(NewProductAnalog analog) {
  co_await changes("change_analog_create");
  try {
    auto call = use_cases_.create_analog(std::move(analog));
    ProductAnalog created = co_await std::move(call);
    (void)created;
    co_return true;
  } catch (...) {
    catalog_notices().error(std::current_exception(), "analogs.create.failed");
  }
  co_return false;
}

// Follows the same contract as create(). The id is taken by value because the coroutine can
// outlive the caller's string.
Work<bool> ProductAnalogWrites::remove(std::string id) {
  co_await changes("change_analog_delete");
  try {
    auto call = use_cases_.delete_analog(std::move(id));
    co_await std::move(call);
    co_return true;
  } catch (...) {
    catalog_notices().error(std::current_exception(), "analogs.delete.failed");
  }
  co_return false;
}

Gtk::Widget* ProductAnalogsContent::build_row(const ProductAnalog& analog) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("insert-link-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  set_widget_css(*icon, "color: #1E88E5;");
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // Uses the articles known at this moment, which is why load_articles() rebuilds the list once
  // they arrive.
  const std::string title = analog_row_title(analog, articles_);
  texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(title), MyTextOptions{.font_weight = 600}),
                    Gtk::PACK_SHRINK);
  // The subtitle's items wrap: 6 apart in a line, lines 4 apart.
  auto* chips = Gtk::make_managed<Gtk::FlowBox>();
  chips->set_selection_mode(Gtk::SELECTION_NONE);
  chips->set_column_spacing(6);
  chips->set_row_spacing(4);
  // One child as the minimum lets a narrow row wrap down to a single column; the high maximum
  // lifts GTK's default cap of 7 children a line, so the width decides where lines break.
  chips->set_min_children_per_line(1);
  chips->set_max_children_per_line(32);
  chips->set_homogeneous(false);
  const OtherEnd other = other_end(analog);
  const MyTextOptions small{.type = MyTextType::bodySmall, .muted = true};
  // The name is left out when it already serves as the title, as it does for a product with
  // neither model nor article.
  if (!other.name.empty() && other.name != title)
    chips->add(*Gtk::make_managed<MyText>(UiText::plain(other.name), small));
  chips->add(*Gtk::make_managed<MyText>(UiText::plain(tr("ws_analog_ratio") + ": " + analog.ratio), small));
  if (analog.is_bidirectional)
    chips->add(*Gtk::make_managed<LinkedItemBadge>(UiText::key("ws_analog_bidirectional_badge"),
                                                   CssColor("#1E88E5")));
  if (analog.inverted)
    chips->add(
        *Gtk::make_managed<LinkedItemBadge>(UiText::key("ws_analog_inverted_badge"), CssColor("#FB8C00")));
  texts->pack_start(*chips, Gtk::PACK_SHRINK);
  if (analog.note && !analog.note->empty())
    texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(*analog.note), small), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (deleting_.count(analog.id)) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(18, 18);
    spinner->start();
    row->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (can_write_) {
    auto* remove_button = Gtk::make_managed<Gtk::Button>();
    remove_button->set_image_from_icon_name("user-trash-symbolic");
    remove_button->set_relief(Gtk::RELIEF_NONE);
    remove_button->set_tooltip_text(tr("delete"));
    set_widget_css(*remove_button, "color: #E53935;");
    // The click handler keeps the id, not the index or a reference to the link: analogs_ can be
    // replaced while the row is on screen. The index is looked up at the moment of the click.
    const std::string id = analog.id;
    remove_button->signal_clicked().connect([this, id] {
      for (std::size_t i = 0; i < analogs_.size(); ++i) {
        if (analogs_[i].id == id) remove(i);
      }
    });
    row->pack_start(*remove_button, Gtk::PACK_SHRINK);
  }
  return row;
}

// Builds the body anew from the current fields instead of updating rows in place, so whoever
// changes loading_, analogs_, articles_ or deleting_ must call it afterwards.
void ProductAnalogsContent::rebuild() {
  // Qualified because this class's own remove(index) hides the inherited one.
  if (body_) Gtk::Box::remove(*body_);
  LinkedItemsListBodyOptions o;
  o.is_loading = loading_;
  o.is_empty = analogs_.empty();
  o.empty_text = UiText::key("ws_analog_empty");
  o.item_count = static_cast<int>(analogs_.size());
  o.item_builder = [this](int index) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // Separators stand between rows only: three rows get two.
    if (index > 0) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    box->pack_start(*build_row(analogs_[static_cast<std::size_t>(index)]), Gtk::PACK_SHRINK);
    return box;
  };
  o.can_add = can_write_;
  o.add_label = UiText::key("ws_analog_add");
  o.on_add = [this] { add(); };
  o.on_cancel = [this] { dialog_.close(); };
  body_ = Gtk::make_managed<LinkedItemsListBody>(std::move(o));
  pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
  // GTK 3 widgets start hidden, so a body put in after the dialog was shown would stay invisible
  // without this.
  body_->show_all();
}

Task<void> show_product_analogs_dialog(Gtk::Widget& context, ProductAnalogsOptions options) {
  // Taken before the options are moved into the builder below.
  const std::string label = product_label(options.product);
  ModalBuilder<bool> build = [options = std::move(options),
                              label](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* content = Gtk::make_managed<ProductAnalogsContent>(dialog.closer(), options);
    ReportModalOptions frame;
    frame.title = UiText::plain(tr("ws_analog_title") + " — " + label);
    frame.sizing = ReportModalSizing{.width = 560, .height = 480, .min_width = 420, .min_height = 360};
    const bool can_write = content->can_write();
    // The dialog's submit action follows the permission: it starts adding for those who may write
    // and closes the dialog for those who only read.
    auto submit = [content, can_write, dialog] {
      if (can_write) {
        content->add();
      } else {
        dialog.dismiss();
      }
    };
    return std::make_unique<ReportDialog>(*content, std::move(frame), submit);
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // Awaited only so that the caller resumes after the dialog has closed; the result carries
  // nothing.
  std::optional<bool> closed = co_await std::move(shown);
  (void)closed;
}

}  // namespace app
