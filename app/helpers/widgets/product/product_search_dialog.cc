#include "app/helpers/widgets/product/product_search_dialog.h"

#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr double kListHeight = 360;
constexpr double kButtonWidth = 260;

}  // namespace

std::string product_search_subtitle(const Product& product) {
  std::vector<std::string> parts;
  if (product.model && !product.model->empty()) parts.push_back(*product.model);
  if (product.article && !product.article->empty())
    parts.push_back(tr("ws_stock_article_prefix") + " " + *product.article);
  if (product.units) parts.push_back(tr("ws_stock_unit_prefix") + " " + product.units->base.name);
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : " · ") + part;
  return out;
}

ProductSearchContent::ProductSearchContent(DialogCloser dialog, ProductSearchOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      dialog_(std::move(dialog)),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()) {
  filter_.set_placeholder_text(tr("filter"));
  filter_.grab_focus();
  filter_.signal_changed().connect([this] { on_changed(); });
  clear_.set_image_from_icon_name("edit-clear-symbolic");
  clear_.set_relief(Gtk::RELIEF_NONE);
  clear_.set_no_show_all(true);
  clear_.signal_clicked().connect([this] { clear_filter(); });
  spinner_.set_no_show_all(true);
  filter_row_.pack_start(filter_, Gtk::PACK_EXPAND_WIDGET);
  filter_row_.pack_start(spinner_, Gtk::PACK_SHRINK);
  filter_row_.pack_start(clear_, Gtk::PACK_SHRINK);
  filter_row_.pack_start(counter_, Gtk::PACK_SHRINK);
  pack_start(filter_row_, Gtk::PACK_SHRINK);

  list_.set_selection_mode(Gtk::SELECTION_NONE);
  list_.set_activate_on_single_click(true);
  list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
    if (row && row->get_index() >= 0) pick(static_cast<std::size_t>(row->get_index()));
  });
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_size_request(-1, static_cast<int>(kListHeight));
  scroller_.add(list_);
  scroller_.get_vadjustment()->signal_value_changed().connect([this] { scrolled(); });
  pack_start(scroller_, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  if (options_.on_create_product) {
    add_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = [this] { scope_.spawn(create(this)); },
                          .label = UiText::key("add"),
                          .width = kButtonWidth});
    buttons->pack_start(*add_, Gtk::PACK_SHRINK);
  }
  buttons->pack_start(
      *Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
          .on_pressed = [this] { dialog_.close(); }, .label = UiText::key("cancel"), .width = kButtonWidth}),
      Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_state();
  show_all();
  scope_.spawn(load_page(this, 1, "", true));
}

ProductSearchContent::~ProductSearchContent() {
  debounce_.reset();
}

void ProductSearchContent::on_changed() {
  if (clearing_) return;
  clear_.set_visible(!filter_.get_text().empty());
  debounce_ = clock_.start_timer(kQuiet, [this] {
    query_ = text::trim(filter_.get_text().raw());
    scope_.spawn(load_page(this, 1, query_, true));
  });
}

void ProductSearchContent::clear_filter() {
  clearing_ = true;
  filter_.set_text("");
  clearing_ = false;
  clear_.hide();
  query_.clear();
  debounce_.reset();
  scope_.spawn(load_page(this, 1, "", true));
}

Task<void> ProductSearchContent::load_page(ProductSearchContent* self, int page, std::string search,
                                           bool reset) {
  if (self->loading_) co_return;
  self->loading_ = true;
  if (reset) self->products_.clear();
  self->show_state();
  try {
    std::optional<std::string> sent = search.empty() ? std::nullopt : std::optional<std::string>(search);
    auto call = self->options_.list_products(page, kPageSize, std::move(sent));
    PaginatedProducts answer = co_await std::move(call);
    if (reset) self->products_.clear();
    for (auto& product : answer.items) self->products_.push_back(std::move(product));
    self->page_ = answer.page;
    self->total_pages_ = answer.total_pages;
    self->total_ = answer.total;
  } catch (...) {
    // The listing reports its own failures; what is loaded stays.
  }
  self->loading_ = false;
  self->loaded_once_ = true;
  self->show_state();
}

void ProductSearchContent::show_state() {
  for (auto* child : list_.get_children()) list_.remove(*child);
  spinner_.set_visible(loading_);
  if (loading_) spinner_.start();
  if (!loaded_once_ && loading_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_size_request(24, 24);
    list_.append(*spinner);
  } else if (loaded_once_ && total_ == 0 && products_.empty()) {
    list_.append(*Gtk::make_managed<MyText>(UiText::key("no_data")));
  } else {
    for (const auto& product : products_) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->set_size_request(-1, kRowHeight);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("package-x-generic-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->set_valign(Gtk::ALIGN_CENTER);
      texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(product.name),
                                                   MyTextOptions{.font_weight = 600, .ellipsis = true}),
                        Gtk::PACK_SHRINK);
      const std::string subtitle = product_search_subtitle(product);
      if (!subtitle.empty()) {
        texts->pack_start(
            *Gtk::make_managed<MyText>(UiText::plain(subtitle),
                                       MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
            Gtk::PACK_SHRINK);
      }
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      list_.append(*row);
    }
    if (page_ < total_pages_) {
      auto* more = Gtk::make_managed<Gtk::Spinner>();
      more->start();
      list_.append(*more);
    }
  }
  list_.show_all();
  update_counter();
}

void ProductSearchContent::update_counter() {
  std::size_t visible = 0;
  const auto adjustment = scroller_.get_vadjustment();
  if (!products_.empty()) {
    const double seen = adjustment->get_value() + std::max(adjustment->get_page_size(), kListHeight);
    visible = std::clamp<std::size_t>(static_cast<std::size_t>(seen / kRowHeight), 1, products_.size());
  }
  counter_.set_text(std::to_string(visible) + " / " + std::to_string(total_));
}

void ProductSearchContent::scrolled() {
  update_counter();
  const auto a = scroller_.get_vadjustment();
  if (a->get_upper() - (a->get_value() + a->get_page_size()) >= 100) return;
  if (page_ < total_pages_ && !loading_) scope_.spawn(load_page(this, page_ + 1, query_, false));
}

void ProductSearchContent::pick(std::size_t index) {
  if (index >= products_.size() || !options_.on_selected) return;
  options_.on_selected(dialog_, products_[index]);
}

Task<void> ProductSearchContent::create(ProductSearchContent* self) {
  auto creating = self->options_.on_create_product(self->dialog_);
  std::optional<Product> product = co_await std::move(creating);
  if (!self->dialog_.is_open()) co_return;
  if (product) {
    if (self->options_.on_selected) self->options_.on_selected(self->dialog_, *product);
    co_return;
  }
  auto reload = load_page(self, 1, self->query_, true);
  co_await std::move(reload);
}

Task<void> show_product_search_dialog(Gtk::Widget& context, ProductSearchOptions options) {
  ModalBuilder<bool> build =
      [options = std::move(options)](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* content = Gtk::make_managed<ProductSearchContent>(dialog.closer(), options);
    FormModalOptions frame;
    frame.title = UiText::plain(options.title);
    frame.sizing = FormModalSizing{.max_width = 560, .min_width = 440, .width = 520, .min_height = 560};
    return std::make_unique<FormDialog>(*content, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
