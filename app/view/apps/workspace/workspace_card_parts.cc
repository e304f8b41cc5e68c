/*
 * Builds the small widgets of the workspace dialogs (read-only fields, badges, list rows) and two
 * searchable lists made of those rows. The local list rebuilds its rows at once on every change of
 * the text. The server list waits for a pause in typing, runs one load at a time and keeps only
 * the latest text asked for meanwhile; each finished load updates the stored rows and redraws from
 * them. Its delayed searches, cards and loads run in separate scopes, so that cancelling a pending
 * search leaves the other two alone.
 */
#include "app/view/apps/workspace/workspace_card_parts.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>

#include "app/core/async/sleep.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {

// The one `width` is used for both the width and the min_width of the sizing.
FormModalOptions card_dialog_options(UiText title, double width, double max_width, double min_height) {
  FormModalOptions options;
  options.title = std::move(title);
  options.sizing =
      FormModalSizing{.max_width = max_width, .min_width = width, .width = width, .min_height = min_height};
  return options;
}

// Making the entry insensitive blocks editing and focus alike. The returned widget is managed, so
// the container it is added to owns it.
Gtk::Widget* card_readonly_field(const UiText& label, const std::string& value) {
  auto* field = catalog_text_field(label);
  field->entry().set_text(value);
  field->entry().set_sensitive(false);
  return catalog_field(label, *field, true);
}

// `color` is pasted into a CSS rule and must be a colour GTK's CSS can parse, such as #1E88E5. The
// text takes it in full and the background at 14 percent of its opacity. Aligning to the start
// keeps the background around the text instead of across the whole row.
Gtk::Widget* card_badge(const UiText& label, const std::string& color) {
  auto* text = Gtk::make_managed<MyText>(
      label, MyTextOptions{.type = MyTextType::labelMedium, .font_weight = 600, .color = CssColor(color)});
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->pack_start(*text, Gtk::PACK_SHRINK);
  box->set_halign(Gtk::ALIGN_START);
  set_widget_css(*box, "border-radius: 12px; padding: 3px 10px; background: alpha(" + color + ", 0.14);");
  return box;
}

// Lays out icon, texts, trailing text and check mark from left to right, leaving out the parts the
// row does not set. The result is a bare box, or a flat button around that box when the row has a
// click action, so callers should rely only on Gtk::Widget.
Gtk::Widget* card_list_row(const CardListRow& row) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(row.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  set_widget_css(*image, "color: " + row.icon_color + ";");
  image->set_valign(Gtk::ALIGN_START);
  line->pack_start(*image, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<MyText>(UiText::plain(row.title), MyTextOptions{.font_weight = 600});
  if (row.title_badge.empty()) {
    texts->pack_start(*title, Gtk::PACK_SHRINK);
  } else {
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* badge = Gtk::make_managed<MyText>(
        UiText::plain(row.title_badge), MyTextOptions{.font_weight = 700, .color = CssColor(row.icon_color)});
    set_widget_css(*badge,
                   "background: alpha(" + row.icon_color + ", 0.118); border-radius: 6px; padding: 2px 8px;");
    heading->pack_start(*badge, Gtk::PACK_SHRINK);
    heading->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*heading, Gtk::PACK_SHRINK);
  }
  if (!row.subtitle.empty()) {
    // A subtitle colour replaces the muted look; the two are not combined.
    MyTextOptions small{.type = MyTextType::bodySmall, .muted = row.subtitle_color.empty()};
    if (!row.subtitle_color.empty()) small.color = CssColor(row.subtitle_color);
    texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(row.subtitle), small), Gtk::PACK_SHRINK);
  }
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (row.trailing) {
    auto* trailing = Gtk::make_managed<MyText>(
        *row.trailing, MyTextOptions{.font_weight = 600, .color = CssColor("#1E88E5")});
    trailing->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*trailing, Gtk::PACK_SHRINK);
  }
  if (row.highlighted) {
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    set_widget_css(*check, "color: #1E88E5;");
    line->pack_start(*check, Gtk::PACK_SHRINK);
    set_widget_css(*line, "background: alpha(#1E88E5, 0.10); border-radius: 8px;");
  }
  // A row that cannot be clicked has no button around it, so it gets margins of its own.
  if (!row.on_click) {
    line->set_margin_start(8);
    line->set_margin_end(8);
    line->set_margin_top(6);
    line->set_margin_bottom(6);
    return line;
  }
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->add(*line);
  // The signal keeps its own copy of the action, so the widget goes on working after the
  // CardListRow it was built from is gone.
  button->signal_clicked().connect(row.on_click);
  return button;
}

namespace {

void setup_counter(Gtk::Label& counter) {
  set_widget_css(counter, "font-size: 12px; font-weight: 600; opacity: 0.6;");
  counter.set_margin_start(4);
}

// Hidden from show_all, because the button's visibility follows the text: the lists show it only
// while there is something to clear.
void setup_clear(Gtk::Button& clear, std::function<void()> action) {
  clear.set_image_from_icon_name("edit-clear-symbolic");
  clear.set_relief(Gtk::RELIEF_NONE);
  clear.set_no_show_all(true);
  clear.signal_clicked().connect(std::move(action));
}

}  // namespace

// --- LocalFilterList -------------------------------------------------------------

LocalFilterList::LocalFilterList(Build build, bool autofocus, bool counter)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), build_(std::move(build)) {
  // The suffix is built before the field that takes it. The clear action reads field_ only when
  // clicked, by which time it is set.
  auto* suffix = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  setup_clear(clear_, [this] { field_->entry().set_text(""); });
  setup_counter(counter_);
  suffix->pack_start(clear_, Gtk::PACK_SHRINK);
  // Without `counter` the label is simply never packed; apply() still updates it.
  if (counter) suffix->pack_start(counter_, Gtk::PACK_SHRINK);
  field_ = Gtk::make_managed<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("filter"),
                             .on_changed = [this](const std::string&) { apply(); },
                             .suffix = suffix,
                             .autofocus = autofocus});
  field_->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  pack_start(*field_, Gtk::PACK_SHRINK);
  pack_start(area_, Gtk::PACK_SHRINK);
  show_all();
  // The first fill, with the empty filter; it also sets the clear button and the counter to match.
  apply();
}

// Passes the text to the build function trimmed and in lower case, so " Ann " arrives as "ann" and
// the rows must be matched against lower-case text. The clear button goes by the raw text, so it
// also shows for blanks alone, which filter nothing out by themselves.
void LocalFilterList::apply() {
  const std::string text = field_ ? field_->text() : std::string();
  clear_.set_visible(!text.empty());
  Rows rows = build_(text::to_utf8(text::to_lower(text::to_unicode(text::trim(text)))));
  shown_ = rows.rows.size();
  // 3 rows out of 10 read "3 / 10"; no rows read just "0", without the total.
  counter_.set_text(shown_ == 0 ? "0" : std::to_string(shown_) + " / " + std::to_string(rows.total));
  if (rows.rows.empty()) {
    area_.show_empty(UiText::key("no_data"));
    return;
  }
  std::vector<Gtk::Widget*> widgets;
  for (const auto& row : rows.rows) widgets.push_back(card_list_row(row));
  area_.show_rows(widgets);
}

// --- ServerSearchList ------------------------------------------------------------

ServerSearchList::ServerSearchList(Load load, Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      load_(std::move(load)),
      clock_(clock),
      search_scope_([](std::exception_ptr) {}),
      cards_scope_([](std::exception_ptr) {}),
      scope_([](std::exception_ptr) {}) {
  auto* suffix = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  spinner_.set_size_request(16, 16);
  spinner_.set_no_show_all(true);
  setup_clear(clear_, [this] {
    // Clearing searches at once instead of after the delay. The first cancel drops a search still
    // waiting from earlier typing, and the second drops the one that emptying the field has just
    // scheduled through on_changed; without it the empty search would run twice.
    search_scope_.cancel_all();
    field_->entry().set_text("");
    search_scope_.cancel_all();
    this->load("");
  });
  setup_counter(counter_);
  suffix->pack_start(spinner_, Gtk::PACK_SHRINK);
  suffix->pack_start(clear_, Gtk::PACK_SHRINK);
  suffix->pack_start(counter_, Gtk::PACK_SHRINK);
  field_ =
      Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{.hint = UiText::key("filter"),
                                                                .on_changed =
                                                                    [this](const std::string& text) {
                                                                      clear_.set_visible(!text.empty());
                                                                      // Each change restarts the wait: typing "a" and then
                                                                      // "an" within the delay searches only for "an".
                                                                      search_scope_.cancel_all();
                                                                      search_scope_.spawn(search_later(this));
                                                                    },
                                                                .suffix = suffix,
                                                                .autofocus = true});
  field_->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  pack_start(*field_, Gtk::PACK_SHRINK);
  pack_start(area_, Gtk::PACK_SHRINK);
  auto* refresh = Gtk::make_managed<Gtk::Button>(tr("refresh"));
  refresh->set_relief(Gtk::RELIEF_NONE);
  refresh->set_halign(Gtk::ALIGN_CENTER);
  refresh->signal_clicked().connect([this] { reload(); });
  retry_.pack_start(*Gtk::make_managed<MyText>(UiText::key("no_data"), MyTextOptions{.muted = true}),
                    Gtk::PACK_SHRINK);
  retry_.pack_start(*refresh, Gtk::PACK_SHRINK);
  retry_.set_halign(Gtk::ALIGN_CENTER);
  retry_.set_no_show_all(true);
  pack_start(retry_, Gtk::PACK_SHRINK);
  // Scrolling changes the counter too, since it tells how far down the list the view reaches.
  scrolled_ =
      area_.scroller().get_vadjustment()->signal_value_changed().connect([this] { update_counter(); });
  area_.show_loading();
  update_counter();
  show_all();
  // The first load once the dialog has been drawn.
  started_ = Glib::signal_idle().connect([this] {
    // Returning false removes the idle handler, so this runs once.
    this->load(search_);
    return false;
  });
}

// The handlers and coroutines hold a plain pointer to this list, so they are disconnected and
// cancelled before the members go.
ServerSearchList::~ServerSearchList() {
  started_.disconnect();
  scrolled_.disconnect();
  search_scope_.cancel_all();
  cards_scope_.cancel_all();
  scope_.cancel_all();
}

// Cards have their own scope, so typing in the filter, which cancels the search scope, does not
// cut an open card short.
void ServerSearchList::open_card(Card card) {
  cards_scope_.spawn(run_card(this, std::move(card)));
}

// The card answers whether it changed anything, and only then is the list loaded again, with the
// text in the field at that moment. `card` stays in this frame while its task runs.
Task<void> ServerSearchList::run_card(ServerSearchList* self, Card card) {
  auto shown = card(*self);
  const bool changed = co_await std::move(shown);
  if (changed) self->reload();
}

void ServerSearchList::reload() {
  load(text::trim(field_->text()));
}

// Only the wait belongs to the search scope. The load it leads to is started in scope_, so later
// typing cannot cancel it halfway.
Task<void> ServerSearchList::search_later(ServerSearchList* self) {
  co_await sleep_for(self->clock_, kSearchDelay);
  self->reload();
}

void ServerSearchList::load(std::string search) {
  // queued_ holds a single text: if "an" and then "ann" arrive while "a" is loading, only "ann" is
  // searched afterwards.
  if (loading_) {
    // Not lost: the latest text is searched once this load is done.
    queued_ = std::move(search);
    return;
  }
  scope_.spawn(run(this, std::move(search)));
}

Task<void> ServerSearchList::run(ServerSearchList* self, std::string search) {
  self->loading_ = true;
  self->failed_ = false;
  self->search_ = search;
  self->spinner_.show();
  self->spinner_.start();
  std::optional<std::string> argument;
  // An empty search is sent as no argument rather than as an empty string.
  if (!search.empty()) argument = search;
  self->sent_.push_back(argument);
  try {
    auto call = self->load_(argument, self);
    std::vector<CardListRow> rows = co_await std::move(call);
    // Replaced only after the load has succeeded, so a failure leaves the earlier rows in place.
    self->rows_ = std::move(rows);
  } catch (...) {
    self->failed_ = true;  // the rows stay as they were
  }
  // Must be cleared before the queued search starts below, or load() would only put that search
  // back in the queue.
  self->loading_ = false;
  self->loaded_ = true;
  self->spinner_.stop();
  self->spinner_.hide();
  self->show();
  if (self->queued_) {
    std::string next = std::move(*self->queued_);
    self->queued_.reset();
    self->load(std::move(next));
  }
}

// Redraws from rows_ and failed_. It hides Gtk::Widget::show(), so a call through this class does
// not mean making the widget visible. Rows from an earlier load stay on screen after a failed one.
void ServerSearchList::show() {
  retry_.set_visible(failed_ && rows_.empty());
  if (rows_.empty()) {
    if (failed_) {
      area_.show_empty(UiText::plain(""));
    } else {
      area_.show_empty(UiText::key("no_data"));
    }
  } else {
    std::vector<Gtk::Widget*> widgets;
    for (const auto& row : rows_) widgets.push_back(card_list_row(row));
    area_.show_rows(widgets);
  }
  retry_.show_all();
  retry_.set_visible(failed_ && rows_.empty());
  update_counter();
}

void ServerSearchList::update_counter() {
  // Also protects the clamp below, whose upper bound must not fall under 1.
  if (rows_.empty()) {
    last_visible_ = 0;
    counter_.set_text("0");
    return;
  }
  auto adjustment = area_.scroller().get_vadjustment();
  // Estimates the last row in view by counting one row per 72 units down to the bottom edge. At
  // the top with a page of 340, 340 / 72 gives 4, so 10 rows read "4 / 10"; scrolled by 100, 440 /
  // 72 gives 6. The minimum of 340 gives a usable figure before layout, when the page size is
  // still 0. With 3 rows the clamp makes it "3 / 3".
  const double seen = adjustment->get_value() + std::max(adjustment->get_page_size(), 340.0);
  const auto rows = static_cast<std::size_t>(std::floor(seen / 72.0));
  last_visible_ = std::clamp<std::size_t>(rows, 1, rows_.size());
  counter_.set_text(std::to_string(last_visible_) + " / " + std::to_string(rows_.size()));
}

}  // namespace app
