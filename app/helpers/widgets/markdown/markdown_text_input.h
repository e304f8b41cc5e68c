// The editing half of the markdown editor: a multi-line text field under the
// toolbar whose commands write the dialect into the text. Each command
// replaces the selection with markdown built from it, leaves a collapsed
// caret and gives the focus back to the field.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/textview.h>

#include <functional>
#include <string>
#include <vector>

#include "app/helpers/utils/markdown/markdown_commands.h"
#include "app/helpers/widgets/markdown/markdown_toolbar.h"

namespace app {

struct MarkdownTextInputOptions {
  // Called with the whole text on every change of the text or the caret.
  std::function<void(const std::string& text)> on_text_change;
  // Turns the tooltip and label keys into texts; the keys themselves when empty.
  MarkdownTranslate translate;
  // The toolbar's commands in toolbar order.
  std::vector<MarkdownType> commands{kMarkdownEditorCommands.begin(), kMarkdownEditorCommands.end()};
};

class MarkdownTextInput : public Gtk::Box {
 public:
  // `buffer` holds the text and belongs to the caller, which may keep using
  // it after the input is gone.
  MarkdownTextInput(Glib::RefPtr<Gtk::TextBuffer> buffer, MarkdownTextInputOptions options = {});

  // Applies a command to the text's selection, as a toolbar control does.
  void apply(MarkdownType type, const MarkdownCommandValues& values = {});

  MarkdownToolbar& toolbar() { return toolbar_; }
  Gtk::TextView& text_view() { return view_; }
  std::string text() const;

 private:
  std::string selected_text() const;
  void notify_text();

  Glib::RefPtr<Gtk::TextBuffer> buffer_;
  MarkdownTextInputOptions options_;
  MarkdownToolbar toolbar_;
  Gtk::Separator divider_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow scroller_;
  Gtk::TextView view_;
  sigc::connection changed_;
  sigc::connection mark_set_;
};

}  // namespace app
