/*
 * Shows text in a buffer built on a shared tag table and turns pointer events into link behaviour.
 * The motion and release handlers both use iter_at to find the character under the pointer and ask
 * the tags whether a link covers it; motion changes the cursor, while release goes on to the
 * opener. A style change sends the widget's current text colour to the tags.
 */
#include "app/helpers/widgets/markdown/markdown_text_view.h"

#include <gdkmm/cursor.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include "app/helpers/utils/markdown/markdown_link.h"
#include "app/helpers/widgets/plain_glyphs.h"

namespace app {

// `tags` must not be null: the base class reads its table first, and only afterwards is the
// pointer moved into tags_.
MarkdownTextView::MarkdownTextView(std::shared_ptr<MarkdownTags> tags, MarkdownLinkOpener open_link)
    : Gtk::TextView(Gtk::TextBuffer::create(tags->table())),
      tags_(std::move(tags)),
      open_link_(std::move(open_link)) {
  set_editable(false);
  set_cursor_visible(false);
  set_accepts_tab(false);
  draw_own_characters(*this);
  add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_RELEASE_MASK);
  auto style = get_style_context();
  style->add_class("markdown");
  // Rendered markdown lies on whatever surface holds it; a table's header
  // row is tinted.
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      "textview.markdown, textview.markdown text { background-color: transparent; }"
      "textview.markdown-header-cell text { background-color: alpha(@theme_fg_color, 0.07); }");
  style->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::optional<Gtk::TextIter> MarkdownTextView::iter_at(double x, double y) const {
  int bx = 0;
  int by = 0;
  window_to_buffer_coords(Gtk::TEXT_WINDOW_WIDGET, static_cast<int>(x), static_cast<int>(y), bx, by);
  // The character under the pointer, not the nearest caret position.
  Gtk::TextIter iter;
  int trailing = 0;
  // Fails when no character lies under the point, so blank space after a link that ends a line
  // does not count as the link.
  if (!gtk_text_view_get_iter_at_position(const_cast<GtkTextView*>(gobj()), iter.gobj(), &trailing, bx, by)) {
    return std::nullopt;
  }
  return iter;
}

bool MarkdownTextView::open_link_at(const Gtk::TextIter& iter) {
  const auto address = tags_->link_at(iter);
  if (!address || !is_safe_broadcast_markdown_link(*address) || !open_link_) return false;
  const MarkdownLinkOpener open = open_link_;  // the view may not outlive the call
  open(*address);
  return true;
}

bool MarkdownTextView::on_button_release_event(GdkEventButton* event) {
  // The base handler runs before the selection test, so the test sees the state it leaves.
  const bool handled = Gtk::TextView::on_button_release_event(event);
  // A release that ends a selection drag is not a click on the link.
  if (event->button != GDK_BUTTON_PRIMARY || get_buffer()->get_has_selection()) return handled;
  if (const auto iter = iter_at(event->x, event->y)) open_link_at(*iter);
  return handled;
}

bool MarkdownTextView::on_motion_notify_event(GdkEventMotion* event) {
  const auto iter = iter_at(event->x, event->y);
  const bool over = iter && tags_->link_at(*iter).has_value();
  // The cursor is replaced only on entering or leaving a link, not on each motion event.
  if (over != over_link_) {
    over_link_ = over;
    if (auto window = get_window(Gtk::TEXT_WINDOW_TEXT)) {
      window->set_cursor(Gdk::Cursor::create(get_display(), over ? "pointer" : "text"));
    }
  }
  return Gtk::TextView::on_motion_notify_event(event);
}

void MarkdownTextView::on_style_updated() {
  Gtk::TextView::on_style_updated();
  tags_->follow_theme(get_style_context()->get_color(get_state_flags()));
}

}  // namespace app
