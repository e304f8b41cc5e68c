/*
 * Searches organisations as the user types and completes the dialog with the chosen one. A change
 * of the text restarts a timer; when it fires, the trimmed text starts a numbered search, and an
 * answer is taken over only while its number is still the latest. The handlers alter `results_`,
 * `searching_` and `failed_` and then call show_results(), which redraws from these and the
 * field's text. List rows stand in the order of `results_`, so a row's index is also the index of
 * its organisation.
 */
#include "app/helpers/widgets/admin/org_search_dialog.h"

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/one_line_entry.h"
#include "app/helpers/widgets/plain_glyphs.h"

namespace app {
namespace {

// The source is optional: an organisation without one counts as not stored.
bool in_catalogue(const Org& org) {
  return org.source && *org.source == kOrgSourceDb;
}

}  // namespace

// The retry repeats `searched_`, the text of the last search, even if the field has changed since.
// The spinner, the clear button and the failure notice are kept out of show_all(), so showing the
// body does not reveal them; show_results() then runs near the end to set the visibility that fits
// the empty start state.
OrgSearchContent::OrgSearchContent(DialogHandle<Org> dialog, OrgSearchDialogOptions options)
    : FormSubmitScope(std::function<void()>{}),
      dialog_(std::move(dialog)),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      empty_(UiText::key("search"), MyTextOptions{.muted = true}),
      failure_(UiText::key("search_failed"), [this] { start_search(searched_); }) {
  query_.set_placeholder_text(tr("search"));
  query_.set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  query_.set_hexpand(true);
  draw_own_characters(query_);
  keep_one_line(query_);
  query_.signal_changed().connect([this] { on_changed(); });
  spinner_.set_size_request(16, 16);
  spinner_.set_no_show_all(true);
  clear_.set_image_from_icon_name("edit-clear-symbolic");
  clear_.set_relief(Gtk::RELIEF_NONE);
  clear_.set_no_show_all(true);
  clear_.signal_clicked().connect([this] { clear(); });
  query_row_.pack_start(query_, Gtk::PACK_EXPAND_WIDGET);
  query_row_.pack_start(spinner_, Gtk::PACK_SHRINK);
  query_row_.pack_start(clear_, Gtk::PACK_SHRINK);
  body_.pack_start(query_row_, Gtk::PACK_SHRINK);

  // Nothing is ever selected in the list: a single click activates a row, and activation picks it.
  list_.set_selection_mode(Gtk::SELECTION_NONE);
  list_.set_activate_on_single_click(true);
  list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
    if (row) pick(static_cast<std::size_t>(row->get_index()));
  });
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The scroller follows the list's natural height up to 360 pixels; a longer list scrolls inside
  // it instead of stretching the dialog.
  scroller->set_propagate_natural_height(true);
  scroller->set_max_content_height(360);
  // Tab goes to the found rows' controls, never to the empty list's frame.
  scroller->set_can_focus(false);
  scroller->add(list_);
  body_.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  empty_.set_halign(Gtk::ALIGN_CENTER);
  empty_.set_margin_top(24);
  empty_.set_margin_bottom(24);
  body_.pack_start(empty_, Gtk::PACK_SHRINK);
  failure_.set_no_show_all(true);
  body_.pack_start(failure_, Gtk::PACK_SHRINK);

  auto* cancel = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
      .on_pressed = [dialog = dialog_] { dialog.dismiss(); }, .label = UiText::key("cancel"), .width = 200});
  cancel->set_halign(Gtk::ALIGN_CENTER);
  body_.pack_start(*cancel, Gtk::PACK_SHRINK);
  body_.show_all();

  FormModalOptions frame;
  frame.title = options_.title;
  frame.sizing = FormModalSizing{.max_width = 440, .min_width = 440, .min_height = 460};
  frame_ = std::make_unique<FormModalTemplate>(body_, std::move(frame));
  set_child(*frame_);
  show_results();
  query_.grab_focus();
}

// The timer's callback uses this object and `scope_`. As the last member, `scope_` is destroyed
// before `timer_`, so the timer has to go here, ahead of both.
OrgSearchContent::~OrgSearchContent() {
  timer_.reset();
}

bool OrgSearchContent::pickable(std::size_t index) const {
  return index < results_.size() && (options_.allow_existing || !in_catalogue(results_[index]));
}

// Checks the index again, as callers other than the list can pass one: with three results, index 3
// does nothing, and neither does index 0 if that organisation is stored and `allow_existing` is
// off.
void OrgSearchContent::pick(std::size_t index) {
  if (!pickable(index)) return;
  dialog_.complete(results_[index]);
}

void OrgSearchContent::clear() {
  // set_text() emits the changed signal at once, which runs on_changed() inside this call. The
  // flag makes it return before it starts a timer. That inner redraw still sees the old results,
  // hence the second one below.
  clearing_ = true;
  query_.set_text("");
  clearing_ = false;
  results_.clear();
  failed_ = false;
  show_results();
}

void OrgSearchContent::on_changed() {
  // Redrawn before the timer starts, because the clear button depends on the field's text. Earlier
  // results stay listed during the wait.
  show_results();
  if (clearing_) return;
  // The field is read when the timer fires: a clear meanwhile leaves it
  // empty, and nothing is searched.
  timer_ = clock_.start_timer(kQuiet, [this] { start_search(text::trim(std::string(query_.get_text()))); });
}

// Takes its text by value, since the retry passes `searched_` itself. The number goes up even for
// an empty text, so that the answer of a search still running is dropped and cannot refill the
// cleared list.
void OrgSearchContent::start_search(std::string trimmed) {
  const std::uint64_t generation = ++generation_;
  failed_ = false;
  if (trimmed.empty() || !options_.on_search) {
    results_.clear();
    searching_ = false;
    show_results();
    return;
  }
  // Earlier results are not cleared here: they stay listed, and can be picked, until the new
  // answer replaces them.
  searched_ = trimmed;
  searching_ = true;
  show_results();
  scope_.spawn(search(this, generation, std::move(trimmed)));
}

// Runs one search and stores its answer if no later one has begun. For example, "ab" starts as 1
// and "abc" as 2: when 1 answers it differs from `generation_` and returns without touching
// `searching_`, so the spinner runs on until 2 has answered.
Task<void> OrgSearchContent::search(OrgSearchContent* self, std::uint64_t generation, std::string query) {
  std::vector<Org> found;
  bool failed = false;
  // The call itself is inside the try too, so a callback that throws before it returns a task is
  // handled like one that fails later.
  try {
    auto run = self->options_.on_search(std::move(query));
    found = co_await std::move(run);
  } catch (...) {
    failed = true;  // the search reported it
  }
  // A later query has started: only its answer is shown.
  if (generation != self->generation_) co_return;
  // After a failure `found` is still empty, so the old results vanish and the failure notice
  // stands alone.
  self->results_ = std::move(found);
  self->failed_ = failed;
  self->searching_ = false;
  self->show_results();
}

// Rebuilds all rows and sets each part's visibility from the state; call it after any change of
// that state. get_children() returns a copy, which is why rows can be removed inside the loop.
void OrgSearchContent::show_results() {
  for (auto* child : list_.get_children()) list_.remove(*child);
  for (const auto& org : results_) {
    const bool enabled = options_.allow_existing || !in_catalogue(org);
    list_.append(*build_row(org, enabled));
  }
  list_.show_all();
  // Must follow show_all(), which would otherwise make an empty list visible again.
  list_.set_visible(!results_.empty() || searching_);
  const bool typed = !query_.get_text().empty();
  empty_.set_value(typed ? UiText::key("admin_org_not_found") : UiText::key("search"));
  empty_.set_visible(results_.empty() && !searching_ && !failed_);
  failure_.set_visible(failed_ && !searching_);
  spinner_.set_visible(searching_);
  if (searching_) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  clear_.set_visible(!searching_ && typed);
}

// Returns a managed row, which belongs to the list once appended. `enabled` governs whether it
// reacts, while the colour and the badge depend on the source alone: a stored organisation is
// marked even where it can be picked.
Gtk::Widget* OrgSearchContent::build_row(const Org& org, bool enabled) {
  const bool stored = in_catalogue(org);
  auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  line->set_margin_top(6);
  line->set_margin_bottom(6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("x-office-address-book-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  set_widget_css(*icon, stored ? "color: #FB8C00;" : "color: #1E88E5;");
  icon->set_valign(Gtk::ALIGN_START);
  line->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // An empty short name is treated like a missing one, so the row does not end up without a title.
  const std::string title = org.short_name && !org.short_name->empty() ? *org.short_name : org.full_name;
  texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(title), MyTextOptions{.font_weight = 600}),
                    Gtk::PACK_SHRINK);
  std::string subtitle = tr("admin_org_inn") + ": " + org.inn;
  if (org.address_full && !org.address_full->empty()) subtitle += "\n" + *org.address_full;
  texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(subtitle),
                                               MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
                    Gtk::PACK_SHRINK);
  if (stored) {
    // A small mark and the text, both orange.
    auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* mark = Gtk::make_managed<Gtk::Image>();
    mark->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_MENU);
    mark->set_pixel_size(14);
    set_widget_css(*mark, "color: #FB8C00;");
    badge->pack_start(*mark, Gtk::PACK_SHRINK);
    badge->pack_start(*Gtk::make_managed<MyText>(
                          UiText::key("admin_org_already_in_db"),
                          MyTextOptions{.type = MyTextType::bodySmall, .color = CssColor("#FB8C00")}),
                      Gtk::PACK_SHRINK);
    texts->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->add(*line);
  if (!enabled) {
    row->set_sensitive(false);
    row->set_activatable(false);
    row->set_opacity(0.55);
  }
  return row;
}

Task<std::optional<Org>> show_org_search_dialog(Gtk::Widget& context, OrgSearchDialogOptions options) {
  // The lambda is mutable so that the options can be moved into the content; it therefore has
  // complete options for one call only.
  return show_modal<Org>(context, [options = std::move(options)](DialogHandle<Org> dialog) mutable {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<OrgSearchContent>(dialog, std::move(options)));
  });
}

}  // namespace app
