// One alignment segment of a markdown body, drawn into one selectable text
// view: blocks become paragraphs with tags, and check boxes, rules and tables
// sit in the text as child widgets.
#pragma once

#include <gtkmm/checkbutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/helpers/utils/markdown/markdown_align.h"
#include "app/helpers/utils/markdown/markdown_document.h"
#include "app/helpers/widgets/markdown/markdown_text_view.h"

namespace app {

using MarkdownTaskToggle = std::function<void(int task_number)>;

class MarkdownSegmentView : public MarkdownTextView {
 public:
  // Without `on_toggle_task` the check boxes only show their state.
  MarkdownSegmentView(const MarkdownDocument& document, MarkdownAlign align,
                      MarkdownTaskToggle on_toggle_task, MarkdownLinkOpener open_link);

  // This and the next two lists hold managed widgets that belong to the view's widget tree, in the
  // order they were drawn.
  const std::vector<Gtk::CheckButton*>& task_check_boxes() const { return check_boxes_; }
  const std::vector<Gtk::ScrolledWindow*>& tables() const { return tables_; }
  const std::vector<Gtk::Separator*>& rules() const { return rules_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // Where a block sits. Quotes and lists change a copy, so the blocks after them still see the old
  // values.
  struct Context {
    int indent = 0;
    bool quote = false;
    // False inside lists, whose lines are spaced by the item tag instead of block_top and
    // block_bottom.
    bool top_level = true;
  };
  // A child to refit when the view's width changes; the indent is kept because each level takes
  // width away from it.
  struct Widened {
    Gtk::Widget* widget;
    int indent;
    bool table;
  };
  using Tags = std::vector<Glib::RefPtr<Gtk::TextTag>>;

  void write_blocks(const std::vector<MarkdownBlock>& blocks, const Context& ctx);
  void write_block(const MarkdownBlock& block, const Context& ctx);
  void write_list(const MarkdownBlock& list, const Context& ctx);
  void write_inlines(const Glib::RefPtr<Gtk::TextBuffer>& buffer, const std::vector<MarkdownInline>& inlines,
                     Tags& active);
  Gtk::Widget& make_table(const MarkdownBlock& table, int indent);
  void start_line();
  void insert(const std::string& text, const Tags& tags);
  void insert_widget(Gtk::Widget& widget);
  void tag_lines(int start, int end, const Glib::RefPtr<Gtk::TextTag>& tag);
  Tags line_tags(const Context& ctx) const;
  bool fit_wide_children();

  MarkdownTaskToggle on_toggle_task_;
  MarkdownLinkOpener open_link_;
  // Draws the marker of an item whose first line has not begun. start_line runs and empties it,
  // and write_list makes sure none is left over after an item.
  std::function<void()> pending_marker_;
  std::vector<Gtk::CheckButton*> check_boxes_;
  std::vector<Gtk::ScrolledWindow*> tables_;
  std::vector<Gtk::Separator*> rules_;
  std::vector<Widened> widened_;
  // Text width at the last fit; -1 means the children were not fitted yet.
  int fitted_width_ = -1;
  sigc::connection fit_idle_;
};

}  // namespace app
