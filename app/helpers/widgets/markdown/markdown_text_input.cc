/*
 * Puts a toolbar above a text view and turns toolbar commands into edits of the shared buffer.
 * apply hands the whole text and selection to apply_markdown_command, compares the result with the
 * old text and replaces only the part that differs. The command code counts in bytes and GTK in
 * characters, so offsets are converted on the way in and on the way out. Typing and caret moves
 * reach on_text_change through the buffer's signals, while apply blocks those and reports once
 * itself.
 */
#include "app/helpers/widgets/markdown/markdown_text_input.h"

#include <glib.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "app/helpers/widgets/plain_glyphs.h"

namespace app {
namespace {

// In a text that starts with a two-byte letter, character 1 is byte 2. Offsets outside the text
// are clamped to its ends.
std::size_t byte_offset(const std::string& text, int char_offset) {
  const glong length = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  const glong clamped = std::clamp<glong>(char_offset, 0, length);
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.data(), clamped) - text.data());
}

int char_offset(const std::string& text, std::size_t byte) {
  return static_cast<int>(g_utf8_pointer_to_offset(text.data(), text.data() + std::min(byte, text.size())));
}

// Holds a signal connection blocked for a scope.
class Blocked {
 public:
  explicit Blocked(sigc::connection& c) : c_(c) { c_.block(); }
  ~Blocked() { c_.unblock(); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigc::connection& c_;
};

// UTF-8 bytes after the first of a character have the form 10xxxxxx; a position at or past the end
// counts as a boundary.
bool continuation(const std::string& text, std::size_t i) {
  return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

}  // namespace

// The options are declared before the toolbar and so are ready for it. The callbacks use view_,
// which is built later, so they must not run during construction.
MarkdownTextInput::MarkdownTextInput(Glib::RefPtr<Gtk::TextBuffer> buffer, MarkdownTextInputOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      buffer_(buffer ? std::move(buffer) : Gtk::TextBuffer::create()),
      options_(std::move(options)),
      toolbar_(
          options_.commands, options_.translate,
          [this](MarkdownType type, const MarkdownCommandValues& values) { apply(type, values); },
          [this] { return selected_text(); }, [this] { view_.grab_focus(); }) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      ".markdown-input { border: 1px solid rgba(30, 136, 229, 0.31); border-radius: 8px;"
      " background-color: @theme_base_color; }"
      ".markdown-input-divider { background-color: rgba(30, 136, 229, 0.2); min-height: 1px; }");
  get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  get_style_context()->add_class("markdown-input");
  // A provider added to one widget's style context does not reach its children, so the divider
  // needs it as well.
  divider_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  divider_.get_style_context()->add_class("markdown-input-divider");

  view_.set_buffer(buffer_);
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  draw_own_characters(view_);
  view_.set_left_margin(10);
  view_.set_right_margin(10);
  view_.set_top_margin(8);
  view_.set_bottom_margin(8);
  // Tab moves the focus on instead of typing a tab character.
  view_.set_accepts_tab(false);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_vexpand(true);
  scroller_.add(view_);

  pack_start(toolbar_, Gtk::PACK_SHRINK);
  pack_start(divider_, Gtk::PACK_SHRINK);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  changed_ = buffer_->signal_changed().connect(sigc::mem_fun(*this, &MarkdownTextInput::notify_text));
  mark_set_ = buffer_->signal_mark_set().connect(
      [this](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>& mark) {
        // The signal fires for every mark in the buffer; only the caret and the other end of the
        // selection matter here.
        if (mark == buffer_->get_insert() || mark == buffer_->get_selection_bound()) notify_text();
      });
}

std::string MarkdownTextInput::text() const {
  return buffer_->get_text(true);
}

std::string MarkdownTextInput::selected_text() const {
  Gtk::TextIter start;
  Gtk::TextIter end;
  buffer_->get_selection_bounds(start, end);
  return buffer_->get_text(start, end, true);
}

void MarkdownTextInput::notify_text() {
  if (options_.on_text_change) options_.on_text_change(text());
}

void MarkdownTextInput::apply(MarkdownType type, const MarkdownCommandValues& values) {
  // The buffer keeps its selection while the toolbar has the pointer, so
  // this is the last selection the user made in the text.
  Gtk::TextIter sel_start;
  Gtk::TextIter sel_end;
  buffer_->get_selection_bounds(sel_start, sel_end);
  const std::string old_text = text();
  const MarkdownCommandEdit edit =
      apply_markdown_command(type, old_text, byte_offset(old_text, sel_start.get_offset()),
                             byte_offset(old_text, sel_end.get_offset()), values);
  const std::string& new_text = edit.text;

  // Only the changed middle is replaced, so marks and the scroll position
  // outside it stay where they were.
  std::size_t prefix = 0;
  // Going from "say hi" to "say **hi**" gives a prefix of 4 and a suffix of 0, so "hi" is replaced
  // by "**hi**". The prefix is then moved back if it ends inside a character.
  const std::size_t shorter = std::min(old_text.size(), new_text.size());
  while (prefix < shorter && old_text[prefix] == new_text[prefix]) ++prefix;
  while (prefix > 0 && (continuation(old_text, prefix) || continuation(new_text, prefix))) --prefix;
  std::size_t suffix = 0;
  // Stopping at shorter - prefix keeps the two ends from overlapping: "aa" to "aaa" has prefix 2
  // and suffix 0, and one letter is inserted.
  while (suffix < shorter - prefix &&
         old_text[old_text.size() - 1 - suffix] == new_text[new_text.size() - 1 - suffix]) {
    ++suffix;
  }
  // Different letters can share their last byte, as C3 A9 and C4 A9 do, so the suffix shrinks
  // until it starts at a whole character.
  while (suffix > 0 && (continuation(old_text, old_text.size() - suffix) ||
                        continuation(new_text, new_text.size() - suffix))) {
    --suffix;
  }
  {
    // Without the blocks, listeners would be called between the erase and the insert and see
    // half-edited text.
    const Blocked quiet_changed(changed_);
    const Blocked quiet_marks(mark_set_);
    // Groups the erase and the insert as a single user action.
    buffer_->begin_user_action();
    auto from = buffer_->get_iter_at_offset(char_offset(old_text, prefix));
    auto to = buffer_->get_iter_at_offset(char_offset(old_text, old_text.size() - suffix));
    // Erasing invalidates the old iterators, so the insert uses the one that erase returns.
    auto at = buffer_->erase(from, to);
    buffer_->insert(at, new_text.substr(prefix, new_text.size() - suffix - prefix));
    // The caret is a byte offset into the new text, so it is converted against that and not the
    // old one.
    buffer_->place_cursor(buffer_->get_iter_at_offset(char_offset(new_text, edit.caret)));
    buffer_->end_user_action();
  }
  view_.scroll_to(buffer_->get_insert());
  view_.grab_focus();
  // Stands in for the signals blocked above, giving one call with the finished text and caret.
  notify_text();
}

}  // namespace app
