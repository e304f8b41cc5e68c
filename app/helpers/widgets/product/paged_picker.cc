/*
 * Drives a searchable, paged list whose items are held elsewhere: load_page gets only counters
 * back from fetch, and the rows are reached through count, build_row, clear_items and picked. The
 * constructor lays out the widgets, and start then shows the first state and loads page 1. After
 * that the filter's timer, the clear button, scrolling and the retry row spawn load_page, which
 * ends in show_state unless its answer is dropped. passes_ tells whether a load still counts,
 * loading_ holds back next pages, and failed_ with failed_page_ lets the retry row ask for the
 * same page again.
 */
#include "app/helpers/widgets/product/paged_picker.h"

#include <gtkmm/image.h>

#include <algorithm>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/load_failure.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/one_line_entry.h"
#include "app/helpers/widgets/plain_glyphs.h"

namespace app {
namespace {

// Used both for the scroller's requested height and as the least height in update_counter, so the
// counter is right before the first allocation too.
constexpr double kListHeight = 360;
constexpr double kButtonWidth = 260;

}  // namespace

Gtk::Widget* paged_picker_row(const char* icon, const std::string& title, const std::string& subtitle) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // The height is a minimum, not a fixed size, while update_counter divides by the same constant;
  // rows that grow taller would make the counter run ahead.
  row->set_size_request(-1, PagedPickerBase::kRowHeight);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(
      *Gtk::make_managed<MyText>(UiText::plain(title), MyTextOptions{.font_weight = 600, .ellipsis = true}),
      Gtk::PACK_SHRINK);
  if (!subtitle.empty()) {
    texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(subtitle),
                                                 MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
                      Gtk::PACK_SHRINK);
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

PagedPickerBase::PagedPickerBase(DialogCloser dialog, Clock* clock, std::function<void()> on_add)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      dialog_(std::move(dialog)),
      clock_(clock ? *clock : Clock::system()) {
  filter_.set_placeholder_text(tr("filter"));
  draw_own_characters(filter_);
  keep_one_line(filter_);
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
  // Without an add action there is no button, and add_ is left unset here.
  if (on_add) {
    add_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = std::move(on_add), .label = UiText::key("add"), .width = kButtonWidth});
    buttons->pack_start(*add_, Gtk::PACK_SHRINK);
  }
  buttons->pack_start(
      *Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
          .on_pressed = [this] { dialog_.close(); }, .label = UiText::key("cancel"), .width = kButtonWidth}),
      Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
}

PagedPickerBase::~PagedPickerBase() {
  // Stops the timer while the filter and the scope its callback uses still exist.
  debounce_.reset();
}

void PagedPickerBase::start() {
  show_state();
  show_all();
  scope_.spawn(load_page(this, 1, "", true));
}

void PagedPickerBase::reload_first_page() {
  scope_.spawn(load_page(this, 1, query_, true));
}

void PagedPickerBase::on_changed() {
  // clear_filter empties the field itself and loads at once, so the change it causes must not arm
  // the timer.
  if (clearing_) return;
  clear_.set_visible(!filter_.get_text().empty());
  debounce_ = clock_.start_timer(kQuiet, [this] {
    // A field holding only blanks trims to an empty query, which load_page sends as no search at
    // all.
    query_ = text::trim(filter_.get_text().raw());
    scope_.spawn(load_page(this, 1, query_, true));
  });
}

void PagedPickerBase::clear_filter() {
  clearing_ = true;
  filter_.set_text("");
  clearing_ = false;
  clear_.hide();
  query_.clear();
  // Drops a search still waiting from earlier typing, which would otherwise load page 1 again
  // after the clear.
  debounce_.reset();
  scope_.spawn(load_page(this, 1, "", true));
}

Task<void> PagedPickerBase::load_page(PagedPickerBase* self, int page, std::string search, bool reset) {
  // A next page waits for the running load; a first page (a new search)
  // does not: it takes over, and the earlier answer is dropped.
  if (!reset && self->loading_) co_return;
  if (reset) {
    // The ticket below is taken after this step, so it belongs to the new load; taken before, it
    // would be outdated from the start and the load's own answer would be dropped.
    self->passes_.invalidate();
    self->clear_items();
  }
  const Generation::Ticket pass = self->passes_.current();
  self->loading_ = true;
  self->failed_ = false;
  self->show_state();
  try {
    std::optional<std::string> sent = search.empty() ? std::nullopt : std::optional<std::string>(search);
    auto call = self->fetch(page, std::move(sent));
    std::optional<Counters> answer = co_await std::move(call);
    if (!answer || !self->current(pass)) co_return;
    self->page_ = static_cast<int>(answer->page);
    self->total_pages_ = static_cast<int>(answer->total_pages);
    self->total_ = answer->total;
  } catch (...) {
    // The listing reports its own failures; what is loaded stays, and the
    // list says the rest could not be had.
    if (!self->current(pass)) co_return;
    self->failed_ = true;
    // Kept apart from page_, which stays at the last page that came. If page 3 fails, page_
    // remains 2, the rows of both pages stay, and a retry asks for 3.
    self->failed_page_ = page;
  }
  self->loading_ = false;
  self->loaded_once_ = true;
  self->show_state();
}

void PagedPickerBase::show_state() {
  // get_children returns a vector of its own, so removing rows does not disturb the loop.
  for (auto* child : list_.get_children()) list_.remove(*child);
  spinner_.set_visible(loading_);
  if (loading_) spinner_.start();
  if (!loaded_once_ && loading_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_size_request(24, 24);
    list_.append(*spinner);
  } else if (failed_ && !loading_) {
    for (std::size_t i = 0; i < count(); ++i) list_.append(*build_row(i));
    list_.append(*Gtk::make_managed<LoadFailure>(UiText::key("search_failed"), [this] {
      // A first page is retried as a reset with the current query; a later page is fetched without
      // one, so the items already there are kept.
      if (failed_page_ <= 1) {
        reload_first_page();
      } else {
        scope_.spawn(load_page(this, failed_page_, query_, false));
      }
    }));
  } else if (loaded_once_ && total_ == 0 && count() == 0) {
    list_.append(*Gtk::make_managed<MyText>(UiText::key("no_data")));
  } else {
    for (std::size_t i = 0; i < count(); ++i) list_.append(*build_row(i));
    if (page_ < total_pages_) {
      auto* more = Gtk::make_managed<Gtk::Spinner>();
      more->start();
      list_.append(*more);
    }
  }
  list_.show_all();
  update_counter();
}

void PagedPickerBase::update_counter() {
  std::size_t visible = 0;
  const auto adjustment = scroller_.get_vadjustment();
  if (count() > 0) {
    // Counts rows down to the lower edge of the view, cut to whole rows. The clamp shows at least
    // 1 and at most the rows loaded, and count() > 0 keeps its bounds in order.
    const double seen = adjustment->get_value() + std::max(adjustment->get_page_size(), kListHeight);
    visible = std::clamp<std::size_t>(static_cast<std::size_t>(seen / kRowHeight), 1, count());
  }
  counter_.set_text(std::to_string(visible) + " / " + std::to_string(total_));
}

void PagedPickerBase::scrolled() {
  update_counter();
  const auto a = scroller_.get_vadjustment();
  // With 2000 pixels of content and 360 in view, loading starts once the value passes 1540. As a
  // failed page leaves page_ unchanged, scrolling here asks for it again too.
  if (a->get_upper() - (a->get_value() + a->get_page_size()) >= 100) return;
  if (page_ < total_pages_ && !loading_) scope_.spawn(load_page(this, page_ + 1, query_, false));
}

void PagedPickerBase::pick(std::size_t index) {
  // Spinner, failure and "no_data" rows come after the items, so their indexes are count() or more
  // and nothing is picked.
  if (index < count()) picked(index);
}

}  // namespace app
