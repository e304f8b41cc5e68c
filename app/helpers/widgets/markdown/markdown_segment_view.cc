/*
 * Walks a markdown document once, in the constructor, and appends it to a text buffer as tagged
 * text and anchored child widgets. write_blocks and write_block recurse through the blocks,
 * write_list leaves an item's marker in pending_marker_ for the next start_line to draw, and
 * write_inlines carries a stack of active tags through nested spans. Character offsets taken
 * before and after a block is written let tags be laid over its lines afterwards. Rules and tables
 * are also noted in widened_, and an idle callback later fits them to the width the view was
 * given.
 */
#include "app/helpers/widgets/markdown/markdown_segment_view.h"

#include <glibmm/main.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {

// Must equal the step MarkdownTags uses for its indent margins, because fit_wide_children
// subtracts it to find the width left at an indent level.
constexpr int kIndentStep = 24;
// Rules ask for this width, and tables are capped at it, until fit_wide_children first runs.
constexpr int kInitialWidth = 480;

Gtk::Justification justification_of(MarkdownAlign align) {
  switch (align) {
    case MarkdownAlign::center:
      return Gtk::JUSTIFY_CENTER;
    case MarkdownAlign::right:
      return Gtk::JUSTIFY_RIGHT;
    case MarkdownAlign::left:
      break;
  }
  return Gtk::JUSTIFY_LEFT;
}

Gtk::Justification justification_of(MarkdownCellAlign align) {
  switch (align) {
    case MarkdownCellAlign::center:
      return Gtk::JUSTIFY_CENTER;
    case MarkdownCellAlign::right:
      return Gtk::JUSTIFY_RIGHT;
    default:
      break;
  }
  return Gtk::JUSTIFY_LEFT;
}

}  // namespace

// The base is initialised before the members, so open_link goes to it first and is moved into
// open_link_ only afterwards.
MarkdownSegmentView::MarkdownSegmentView(const MarkdownDocument& document, MarkdownAlign align,
                                         MarkdownTaskToggle on_toggle_task, MarkdownLinkOpener open_link)
    : MarkdownTextView(std::make_shared<MarkdownTags>(), open_link),
      on_toggle_task_(std::move(on_toggle_task)),
      open_link_(std::move(open_link)) {
  set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  set_justification(justification_of(align));
  set_pixels_inside_wrap(5);
  set_hexpand(true);
  // Comes after the members are set: check boxes read on_toggle_task_ for their sensitivity and
  // table cells are built with open_link_.
  write_blocks(document.blocks, Context{});
}

void MarkdownSegmentView::write_blocks(const std::vector<MarkdownBlock>& blocks, const Context& ctx) {
  auto buffer = get_buffer();
  for (const MarkdownBlock& block : blocks) {
    // start_line puts a line break in front of the block when the buffer holds text. With 5
    // characters present the break takes offset 5 and the block starts at 6; in an empty buffer it
    // starts at 0.
    const int start = buffer->get_char_count() + (buffer->get_char_count() > 0 ? 1 : 0);
    write_block(block, ctx);
    const int end = buffer->get_char_count();
    // Lists and quotes are passed over because their contents bring their own spacing: list items
    // use the item tag, and a quote's children come through this loop again with top_level
    // unchanged.
    if (ctx.top_level && block.kind != MarkdownBlockKind::bullet_list &&
        block.kind != MarkdownBlockKind::ordered_list && block.kind != MarkdownBlockKind::quote) {
      // Paragraph spacing is read from a line's first character.
      auto first = buffer->get_iter_at_offset(start);
      auto first_end = first;
      first_end.forward_line();
      buffer->apply_tag(tags()->named("block_top"), first, first_end);
      auto last = buffer->get_iter_at_offset(end);
      // Moves back to the start of the block's last line. A code block of two lines gets block_top
      // on the first and block_bottom on the second; a block of one line gets both.
      last.set_line_offset(0);
      auto last_end = buffer->get_iter_at_offset(end);
      last_end.forward_line();
      buffer->apply_tag(tags()->named("block_bottom"), last, last_end);
    }
  }
}

MarkdownSegmentView::Tags MarkdownSegmentView::line_tags(const Context& ctx) const {
  Tags out;
  if (ctx.indent > 0) out.push_back(tags()->indent(ctx.indent));
  if (ctx.quote) out.push_back(tags()->named("quote"));
  return out;
}

// The break goes before a new line rather than after a finished one, so the buffer does not end in
// an empty line. A waiting list marker is drawn straight after the break, ahead of the block's own
// text.
void MarkdownSegmentView::start_line() {
  auto buffer = get_buffer();
  if (buffer->get_char_count() > 0) buffer->insert(buffer->end(), "\n");
  if (pending_marker_) {
    auto marker = std::move(pending_marker_);
    // A moved-from std::function has no guaranteed state, so it is emptied by hand; write_list
    // tests it to see whether a marker is still waiting.
    pending_marker_ = nullptr;
    marker();
  }
}

void MarkdownSegmentView::insert(const std::string& text, const Tags& tags) {
  auto buffer = get_buffer();
  // GtkTextBuffer takes only valid UTF-8. The repair may change the length, so callers measure
  // with get_char_count and not from the string.
  const std::string valid = markdown_text::make_valid_utf8(text);
  if (tags.empty()) {
    buffer->insert(buffer->end(), valid);
  } else {
    buffer->insert_with_tags(buffer->end(), valid, tags);
  }
}

void MarkdownSegmentView::insert_widget(Gtk::Widget& widget) {
  auto buffer = get_buffer();
  // An anchor takes up one character in the buffer, so offsets and tags treat the widget like a
  // letter.
  auto anchor = buffer->create_child_anchor(buffer->end());
  add_child_at_anchor(widget, anchor);
  widget.show_all();
}

// Lays a tag from start to the end of the line that holds end, including its line break when there
// is one. The start is used as given and not moved back to its line's beginning.
void MarkdownSegmentView::tag_lines(int start, int end, const Glib::RefPtr<Gtk::TextTag>& tag) {
  auto buffer = get_buffer();
  auto to = buffer->get_iter_at_offset(end);
  // forward_to_line_end called at a line's end would run on to the end of the next line, hence the
  // test.
  if (!to.ends_line()) to.forward_to_line_end();
  to.forward_char();  // the line break carries the paragraph's tags for an empty last line
  buffer->apply_tag(tag, buffer->get_iter_at_offset(start), to);
}

void MarkdownSegmentView::write_block(const MarkdownBlock& block, const Context& ctx) {
  auto buffer = get_buffer();
  Tags active = line_tags(ctx);
  switch (block.kind) {
    case MarkdownBlockKind::paragraph:
    case MarkdownBlockKind::heading: {
      start_line();
      if (block.kind == MarkdownBlockKind::heading) active.push_back(tags()->heading(block.level));
      const int start = buffer->get_char_count();
      write_inlines(buffer, block.inlines, active);
      // The start lies after any marker that start_line drew; write_list later lays the same tag
      // over the whole item, marker included.
      if (!ctx.top_level) tag_lines(start, buffer->get_char_count(), tags()->named("item"));
      break;
    }
    case MarkdownBlockKind::code_block: {
      start_line();
      const int start = buffer->get_char_count();
      active.push_back(tags()->named("code_block"));
      insert(block.text, active);
      tag_lines(start, buffer->get_char_count(), tags()->named("code_block"));
      break;
    }
    // A quote writes no text of its own. Its children get the margin and the quote tag from the
    // changed context, through line_tags.
    case MarkdownBlockKind::quote: {
      Context inner = ctx;
      inner.indent += 1;
      inner.quote = true;
      write_blocks(block.children, inner);
      break;
    }
    case MarkdownBlockKind::bullet_list:
    case MarkdownBlockKind::ordered_list:
      write_list(block, ctx);
      break;
    // write_list goes through its items itself, so this case serves only an item reached directly
    // as a block.
    case MarkdownBlockKind::list_item:
      write_blocks(block.children, ctx);
      break;
    case MarkdownBlockKind::rule: {
      start_line();
      auto& rule = *Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      // The text view does not stretch an anchored child, so the rule has to ask for its width.
      rule.set_size_request(kInitialWidth, 1);
      rule.set_margin_top(6);
      rule.set_margin_bottom(6);
      insert_widget(rule);
      rules_.push_back(&rule);
      widened_.push_back({&rule, ctx.indent, false});
      // The rule's anchor is the last character in the buffer, so the range begins one before the
      // end.
      if (ctx.indent > 0)
        tag_lines(buffer->get_char_count() - 1, buffer->get_char_count(), tags()->indent(ctx.indent));
      break;
    }
    case MarkdownBlockKind::table: {
      start_line();
      const int start = buffer->get_char_count();
      insert_widget(make_table(block, ctx.indent));
      if (ctx.indent > 0) tag_lines(start, buffer->get_char_count(), tags()->indent(ctx.indent));
      break;
    }
    // make_table reads rows and cells itself; met on their own they draw nothing.
    case MarkdownBlockKind::table_row:
    case MarkdownBlockKind::table_cell:
      break;
  }
}

// Each item's marker is only stored here and drawn by the first start_line inside the item, which
// puts marker and text on one line.
void MarkdownSegmentView::write_list(const MarkdownBlock& list, const Context& ctx) {
  Context inner = ctx;
  inner.indent += 1;
  inner.top_level = false;
  unsigned number = list.start;
  // An item that starts with another list shows both markers on one line.
  auto set_marker = [this](std::function<void()> marker) {
    if (pending_marker_) {
      // The capture moves the waiting marker out before the assignment replaces it. For an item
      // that opens with a nested list, the outer marker is drawn first and the inner one after it.
      pending_marker_ = [outer = std::move(pending_marker_), marker = std::move(marker)] {
        outer();
        marker();
      };
    } else {
      pending_marker_ = std::move(marker);
    }
  };
  for (const MarkdownBlock& item : list.children) {
    if (item.task) {
      const int task_number = item.task->number;
      const bool checked = item.task->checked;
      set_marker([this, task_number, checked, indent = inner.indent] {
        auto& box = *Gtk::make_managed<Gtk::CheckButton>();
        // Set before signal_toggled is connected, so that showing the initial state is not
        // reported as a toggle.
        box.set_active(checked);
        box.set_sensitive(static_cast<bool>(on_toggle_task_));
        box.set_margin_start(2);
        box.set_margin_end(2);
        box.set_focus_on_click(false);
        box.set_valign(Gtk::ALIGN_CENTER);
        // With a negative number no handler is connected, so nothing is reported for that box.
        if (task_number >= 0) {
          box.signal_toggled().connect([this, task_number] {
            // The caller usually rebuilds the body from the new text, which
            // destroys this view during the call: call a copy.
            const MarkdownTaskToggle toggle = on_toggle_task_;
            if (toggle) toggle(task_number);
          });
        }
        insert_widget(box);
        check_boxes_.push_back(&box);
        insert(" ", {tags()->indent(indent)});
      });
    } else {
      // Odd levels get the filled bullet and even ones the hollow one. A quote adds a level too,
      // so a list inside a top-level quote starts at 2 with the hollow one. The no-break space
      // keeps the marker and the first word together when the line wraps.
      const std::string marker = list.kind == MarkdownBlockKind::ordered_list
                                     ? std::to_string(number) + ".\u00A0"
                                     : std::string(inner.indent % 2 == 1 ? "\u2022" : "\u25E6") + "\u00A0";
      set_marker([this, marker, indent = inner.indent] { insert(marker, {tags()->indent(indent)}); });
    }
    // Task items count as well: a list starting at 3 whose second item is a task shows 3, a check
    // box, then 5.
    ++number;
    auto buffer = get_buffer();
    const int start = buffer->get_char_count() + (buffer->get_char_count() > 0 ? 1 : 0);
    write_blocks(item.children, inner);
    if (pending_marker_) start_line();  // an empty item still shows its marker
    const int end = buffer->get_char_count();
    // Covers nested lists too; their deeper indent tag has the higher priority and keeps its
    // margin.
    tag_lines(start, end, tags()->indent(inner.indent));
    tag_lines(start, end, tags()->named("item"));
  }
}

// Takes the buffer as a parameter because table cells write into buffers of their own. The active
// list works as a stack and is handed back as it came, so siblings do not inherit each other's
// tags.
void MarkdownSegmentView::write_inlines(const Glib::RefPtr<Gtk::TextBuffer>& buffer,
                                        const std::vector<MarkdownInline>& inlines, Tags& active) {
  auto append = [&](const std::string& text, const Tags& tags) {
    const std::string valid = markdown_text::make_valid_utf8(text);
    if (tags.empty()) {
      buffer->insert(buffer->end(), valid);
    } else {
      buffer->insert_with_tags(buffer->end(), valid, tags);
    }
  };
  auto nested = [&](const Glib::RefPtr<Gtk::TextTag>& tag, const std::vector<MarkdownInline>& children) {
    if (tag) active.push_back(tag);
    write_inlines(buffer, children, active);
    if (tag) active.pop_back();
  };
  for (const MarkdownInline& node : inlines) {
    switch (node.kind) {
      case MarkdownInlineKind::text:
        append(node.text, active);
        break;
      case MarkdownInlineKind::soft_break:
        append(" ", active);
        break;
      case MarkdownInlineKind::line_break:
        // A real line break, so one paragraph can span several buffer lines; write_blocks
        // therefore looks for its first and last line separately.
        append("\n", active);
        break;
      case MarkdownInlineKind::code: {
        Tags code = active;
        code.push_back(tags()->named("code"));
        append(node.text, code);
        break;
      }
      case MarkdownInlineKind::emphasis:
        nested(tags()->named("em"), node.children);
        break;
      case MarkdownInlineKind::strong:
        nested(tags()->named("strong"), node.children);
        break;
      case MarkdownInlineKind::strike:
        nested(tags()->named("del"), node.children);
        break;
      case MarkdownInlineKind::link:
        nested(tags()->link(node.href), node.children);
        break;
      case MarkdownInlineKind::styled_span:
        // A span whose style held nothing valid shows its text unstyled.
        nested(node.style.color_hex || node.style.font_size ? tags()->style(node.style)
                                                            : Glib::RefPtr<Gtk::TextTag>(),
               node.children);
        break;
      case MarkdownInlineKind::image:
        // Images are never loaded or shown.
        break;
    }
  }
}

// Builds the grid of cell views inside a frame inside a scroller, and returns the scroller for the
// caller to anchor.
Gtk::Widget& MarkdownSegmentView::make_table(const MarkdownBlock& table, int indent) {
  auto& grid = *Gtk::make_managed<Gtk::Grid>();
  grid.get_style_context()->add_class("markdown-table");
  int row_index = 0;
  for (const MarkdownBlock& row : table.children) {
    int column = 0;
    for (const MarkdownBlock& cell : row.children) {
      // Cells share this view's tags because a tag can be applied only in a buffer whose tag table
      // holds it.
      auto& view = *Gtk::make_managed<MarkdownTextView>(tags(), open_link_);
      view.set_wrap_mode(Gtk::WRAP_NONE);
      view.set_justification(justification_of(cell.cell_align));
      view.set_left_margin(8);
      view.set_right_margin(8);
      view.set_top_margin(4);
      view.set_bottom_margin(4);
      view.set_hexpand(true);
      view.get_style_context()->add_class(row.header ? "markdown-header-cell" : "markdown-cell");
      Tags active;
      if (row.header) active.push_back(tags()->named("header_cell"));
      write_inlines(view.get_buffer(), cell.inlines, active);
      grid.attach(view, column++, row_index);
    }
    ++row_index;
  }
  auto& frame = *Gtk::make_managed<Gtk::Frame>();
  frame.add(grid);
  // Keeps the border tight around the grid when the scroller is wider than the table.
  frame.set_halign(Gtk::ALIGN_START);
  auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroller.set_propagate_natural_width(true);
  scroller.set_propagate_natural_height(true);
  scroller.set_max_content_width(kInitialWidth);
  scroller.add(frame);
  tables_.push_back(&scroller);
  widened_.push_back({&scroller, indent, true});
  return scroller;
}

void MarkdownSegmentView::on_size_allocate(Gtk::Allocation& allocation) {
  MarkdownTextView::on_size_allocate(allocation);
  const int width = allocation.get_width() - get_left_margin() - get_right_margin();
  // Fitting the children causes another allocation; comparing with the last fitted width ends that
  // cycle. The connected test keeps at most one idle run waiting.
  if (width == fitted_width_ || widened_.empty() || fit_idle_.connected()) return;
  // Resizing children from inside an allocation would re-enter layout.
  fit_idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &MarkdownSegmentView::fit_wide_children));
}

bool MarkdownSegmentView::fit_wide_children() {
  const int width = get_allocated_width() - get_left_margin() - get_right_margin();
  fitted_width_ = width;
  for (const Widened& w : widened_) {
    // At width 500 and indent 2 this leaves 500 - 48 - 4 = 448. The floor of 32 keeps the request
    // positive in a very narrow view.
    const int available = std::max(32, width - w.indent * kIndentStep - 4);
    // The flag justifies the cast below: only make_table sets it, and with a ScrolledWindow.
    if (w.table) {
      // A text view gives its child widgets their minimum size, so the
      // table's minimum is its natural width up to the room there is; wider
      // tables scroll.
      auto* scroller = static_cast<Gtk::ScrolledWindow*>(w.widget);
      int minimum = 0;
      int natural = 0;
      scroller->get_child()->get_preferred_width(minimum, natural);
      scroller->set_max_content_width(available);
      // With 448 available, a table of natural width 200 asks for 200 and one of 600 asks for 448.
      scroller->set_min_content_width(std::min(natural, available));
    } else {
      w.widget->set_size_request(available, 1);
    }
  }
  // Returning false removes the idle source, which lets the next change of width schedule a new
  // run.
  return false;
}

}  // namespace app
