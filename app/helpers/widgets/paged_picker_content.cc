/*
 * Runs a searchable, paged list inside a dialog. Typing arms a timer whose callback stores the
 * trimmed text in query_ and spawns load_page; the constructor, clear_filter and reload spawn it
 * too, and scrolling near the end asks for the following page. load_page puts the answer into
 * rows_ and the page counters, then show_state rebuilds the list from them. The loads share
 * generation_, which tells whether an answer still counts, and loading_, which holds back further
 * pages. A list row's index is also its index in rows_, which pick relies on.
 */
#include "app/helpers/widgets/paged_picker_content.h"

#include <gtkmm/image.h>

#include <algorithm>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

PagedPickerContent::PagedPickerContent(DialogCloser dialog, PagedPickerOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      dialog_(std::move(dialog)),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()) {
  filter_.set_placeholder_text(tr("filter"));
  filter_.set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  filter_.grab_focus();
  filter_.signal_changed().connect([this] { on_changed(); });
  clear_.set_image_from_icon_name("edit-clear-symbolic");
  clear_.set_relief(Gtk::RELIEF_NONE);
  // Keeps the constructor's show_all from revealing the button while the field is still empty;
  // on_changed and clear_filter decide when it shows.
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
  scroller_.set_size_request(-1, static_cast<int>(options_.list_height));
  scroller_.add(list_);
  scroller_.get_vadjustment()->signal_value_changed().connect([this] { scrolled(); });
  pack_start(scroller_, Gtk::PACK_SHRINK);

  buttons_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons_->set_halign(Gtk::ALIGN_CENTER);
  // Packed from the end, so buttons that a subclass packs from the start stand above cancel.
  buttons_->pack_end(
      *Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.on_pressed = [this] { dialog_.close(); },
                                                               .label = UiText::key("cancel"),
                                                               .width = options_.button_width}),
      Gtk::PACK_SHRINK);
  pack_start(*buttons_, Gtk::PACK_SHRINK);
  show_state();
  show_all();
  scope_.spawn(load_page(this, 1, "", true));
}

PagedPickerContent::~PagedPickerContent() {
  // The timer goes before any member does, since its callback reads filter_ and spawns into
  // scope_.
  debounce_.reset();
}

void PagedPickerContent::on_changed() {
  if (clearing_) return;
  clear_.set_visible(!filter_.get_text().empty());
  // The new handle replaces the one of the previous keystroke, so the quiet time counts from the
  // last change. The text is read when the timer fires, not when it is armed.
  debounce_ = clock_.start_timer(kQuiet, [this] {
    query_ = text::trim(filter_.get_text().raw());
    scope_.spawn(load_page(this, 1, query_, true));
  });
}

void PagedPickerContent::clear_filter() {
  // set_text emits "changed" at once; the flag makes on_changed ignore it, or a timer would start
  // and load page 1 a second time.
  clearing_ = true;
  filter_.set_text("");
  clearing_ = false;
  clear_.hide();
  query_.clear();
  debounce_.reset();
  scope_.spawn(load_page(this, 1, "", true));
}

void PagedPickerContent::reload() {
  scope_.spawn(load_page(this, 1, query_, true));
}

// The search is taken by value, so the coroutine keeps its own copy while query_ may change during
// the wait.
Task<void> PagedPickerContent::load_page(PagedPickerContent* self, int page, std::string search, bool reset) {
  // A next page waits for the running request; a new search replaces it.
  if (!reset && self->loading_) co_return;
  // A reset takes a new number, a next page keeps the current one. If a search runs as 3 and
  // another starts as 4, the first finds 3 != 4 when its answer comes and drops it; a next page
  // begun under 3 is dropped the same way.
  const std::uint64_t generation = reset ? ++self->generation_ : self->generation_;
  self->loading_ = true;
  if (reset) self->rows_.clear();
  self->show_state();
  bool current = true;
  try {
    std::optional<std::string> sent = search.empty() ? std::nullopt : std::optional<std::string>(search);
    auto call = self->options_.load(page, kPageSize, std::move(sent));
    PagedPickerPage answer = co_await std::move(call);
    current = generation == self->generation_;
    if (current) {
      if (reset) self->rows_.clear();
      for (auto& row : answer.rows) self->rows_.push_back(std::move(row));
      self->page_ = static_cast<int>(answer.page);
      self->total_pages_ = static_cast<int>(answer.total_pages);
      self->total_ = answer.total;
    }
  } catch (...) {
    // The listing reports its own failures; what is loaded stays.
    current = generation == self->generation_;
  }
  // An outdated load must leave loading_ alone: it now belongs to the newer load, and clearing it
  // would let a next page start too early.
  if (!current) co_return;
  self->loading_ = false;
  self->loaded_once_ = true;
  self->show_state();
}

void PagedPickerContent::show_state() {
  for (auto* child : list_.get_children()) list_.remove(*child);
  spinner_.set_visible(loading_);
  if (loading_) spinner_.start();
  if (!loaded_once_ && loading_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_size_request(24, 24);
    list_.append(*spinner);
  } else if (loaded_once_ && total_ == 0 && rows_.empty()) {
    list_.append(*Gtk::make_managed<MyText>(UiText::key("no_data")));
  } else {
    for (const auto& item : rows_) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->set_size_request(-1, kRowHeight);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name(item.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->set_valign(Gtk::ALIGN_CENTER);
      texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(item.title),
                                                   MyTextOptions{.font_weight = 600, .ellipsis = true}),
                        Gtk::PACK_SHRINK);
      if (!item.subtitle.empty()) {
        texts->pack_start(
            *Gtk::make_managed<MyText>(UiText::plain(item.subtitle),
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

void PagedPickerContent::update_counter() {
  std::size_t visible = 0;
  const auto adjustment = scroller_.get_vadjustment();
  if (!rows_.empty()) {
    // Before the first allocation the page size is 0, so the list height stands in for it. At the
    // top, 360 / 72 counts 5 rows; scrolled by 100, 460 / 72 is cut to 6. The clamp keeps a list
    // of 3 rows at 3, and it needs the check for empty rows above, since its upper bound may not
    // be below 1.
    const double seen = adjustment->get_value() + std::max(adjustment->get_page_size(), options_.list_height);
    visible = std::clamp<std::size_t>(static_cast<std::size_t>(seen / kRowHeight), 1, rows_.size());
  }
  counter_.set_text(std::to_string(visible) + " / " + std::to_string(total_));
}

void PagedPickerContent::scrolled() {
  update_counter();
  const auto a = scroller_.get_vadjustment();
  // With 1440 pixels of content and 360 in view, the next page is asked for once the value passes
  // 980.
  if (a->get_upper() - (a->get_value() + a->get_page_size()) >= 100) return;
  if (page_ < total_pages_ && !loading_) scope_.spawn(load_page(this, page_ + 1, query_, false));
}

void PagedPickerContent::pick(std::size_t index) {
  // The spinner at the end is a list row too; its index equals rows_.size(), so activating it
  // stops here.
  if (index >= rows_.size() || !rows_[index].pick) return;
  // The pick may close the dialog and so destroy this content.
  auto pick = rows_[index].pick;
  pick(dialog_);
}

}  // namespace app
