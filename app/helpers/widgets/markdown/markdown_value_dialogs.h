// The link and table dialogs of the markdown input's toolbar: form dialogs
// with their fields above the stacked actions (the primary button above
// cancel). No limit is applied here: the command's conversion limits the
// table's size and leaves addresses to the renderer.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/helpers/utils/markdown/markdown_commands.h"

namespace app {

class QuenloTextField;
class SaveCancelButtons;

// The link's text (first filled with the selected text) and its address.
class MarkdownLinkForm : public Gtk::Box {
 public:
  MarkdownLinkForm(const std::string& selected_text, std::function<void()> on_submit,
                   std::function<void()> on_cancel);

  QuenloTextField& text_field() { return *text_; }
  QuenloTextField& url_field() { return *url_; }
  SaveCancelButtons& actions() { return *actions_; }
  MarkdownCommandValues values() const;

 private:
  QuenloTextField* text_ = nullptr;
  QuenloTextField* url_ = nullptr;
  SaveCancelButtons* actions_ = nullptr;
};

// The rows (the header row included) and columns of a new table, 3 and 3 at
// first; a field whose text reads as no whole number keeps the last value.
class MarkdownTableForm : public Gtk::Box {
 public:
  MarkdownTableForm(std::function<void()> on_submit, std::function<void()> on_cancel);

  QuenloTextField& rows_field() { return *rows_field_; }
  QuenloTextField& cols_field() { return *cols_field_; }
  SaveCancelButtons& actions() { return *actions_; }
  MarkdownCommandValues values() const;

 private:
  int rows_ = 3;
  int cols_ = 3;
  QuenloTextField* rows_field_ = nullptr;
  QuenloTextField* cols_field_ = nullptr;
  SaveCancelButtons* actions_ = nullptr;
};

// None when cancelled or closed.
Task<std::optional<MarkdownCommandValues>> ask_markdown_link(Gtk::Widget& context, std::string selected_text);
Task<std::optional<MarkdownCommandValues>> ask_markdown_table(Gtk::Widget& context);

}  // namespace app
