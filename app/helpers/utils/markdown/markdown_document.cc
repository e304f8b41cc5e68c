/*
 * Turns the event stream of md4c into a tree of blocks and inlines. parse_markdown_document gives
 * the parser small callbacks that forward to one Builder, which keeps a stack of open blocks, a
 * stack of open spans and a run of pending text. Paragraph text waits in the run until a span or
 * block boundary, then becomes nodes, passing through the HTML converter if it holds tags or
 * entities. A closed span or block moves into its parent. finish() has to come before take(),
 * because open nodes are not yet in the document.
 */
#include "app/helpers/utils/markdown/markdown_document.h"

#include <glib.h>
#include <md4c.h>

#include <limits>
#include <utility>

#include "app/helpers/utils/markdown/markdown_html.h"

namespace app {
namespace {

// Nesting beyond these depths (quotes in quotes, emphasis in emphasis) is
// flattened, so a hostile text cannot make the tree or its renderer recurse
// without bound.
constexpr std::size_t kMaxBlockDepth = 24;
// Counts the spans opened by tags in the text as well as those reported by the parser, since both
// share one stack.
constexpr std::size_t kMaxSpanDepth = 24;
// U+FFFD in UTF-8, written wherever the parser reports a null character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// md4c splits an attribute into typed pieces, with a final offset equal to the size that ends the
// loop. For "a&amp;b" the offsets are 0, 1, 6, 7, and the result is "a&b".
std::string attribute_text(const MD_ATTRIBUTE& a) {
  std::string out;
  if (!a.text || a.size == 0) return out;
  for (unsigned i = 0; a.substr_offsets[i] < a.size; ++i) {
    const std::string_view piece(a.text + a.substr_offsets[i], a.substr_offsets[i + 1] - a.substr_offsets[i]);
    switch (a.substr_types[i]) {
      case MD_TEXT_ENTITY:
        out += decode_html_entity(piece);
        break;
      case MD_TEXT_NULLCHAR:
        out += kReplacement;
        break;
      default:
        out += piece;
        break;
    }
  }
  return out;
}

// The size test comes first because a string_view has no terminator that would stop the
// comparison.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The character after "<span" must end the tag name, so "<spanner>" does not match. The size check
// makes index 5 readable.
bool is_span_open_tag(std::string_view html) {
  return starts_with_ci(html, "<span") && html.size() > 5 &&
         (html[5] == '>' || g_ascii_isspace(html[5]) || html[5] == '/') && html.back() == '>';
}

// White space is allowed between the name and the bracket, so "</SPAN >" matches.
bool is_span_close_tag(std::string_view html) {
  if (!starts_with_ci(html, "</span")) return false;
  html.remove_prefix(6);
  while (!html.empty() && g_ascii_isspace(html.front())) html.remove_prefix(1);
  return html == ">";
}

// The innermost open block and span are at the back of their stacks. Open spans belong to the
// current inline content and are closed before a block starts or ends, so they never reach across
// blocks.
class Builder {
 public:
  // Leaves the builder's document moved from, so it is called once, at the end.
  MarkdownDocument take() { return std::move(doc_); }

  void enter_block(MD_BLOCKTYPE type, void* detail) {
    if (type == MD_BLOCK_DOC) return;
    // Table sections get no frame; they just set the flag that the following rows copy into
    // header.
    if (type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) {
      in_table_head_ = type == MD_BLOCK_THEAD;
      return;
    }
    // A nested block may follow text directly in a tight list item; that text must become its own
    // paragraph before the new frame is pushed.
    end_inline_block();
    if (blocks_.size() >= kMaxBlockDepth) {
      // The block gets no frame, so its content lands in the deepest open one. The count lets
      // leave_block pair its end event with this start.
      ++skipped_blocks_;
      return;
    }
    Frame f;
    switch (type) {
      case MD_BLOCK_QUOTE:
        f.block.kind = MarkdownBlockKind::quote;
        break;
      case MD_BLOCK_UL:
        f.block.kind = MarkdownBlockKind::bullet_list;
        break;
      case MD_BLOCK_OL:
        f.block.kind = MarkdownBlockKind::ordered_list;
        f.block.start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
        break;
      case MD_BLOCK_LI: {
        f.block.kind = MarkdownBlockKind::list_item;
        const auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
        // The parser gives the offset of the character between the brackets, and the marker starts
        // one byte earlier: in "- [x] a" the mark is at 3 and "[" at 2. The zero test keeps the
        // subtraction from wrapping. The number stays -1 until the whole body is numbered.
        if (li->is_task && li->task_mark_offset > 0) {
          f.block.task =
              MarkdownTask{li->task_mark == 'x' || li->task_mark == 'X', li->task_mark_offset - 1, -1};
        }
        break;
      }
      case MD_BLOCK_HR:
        f.block.kind = MarkdownBlockKind::rule;
        break;
      case MD_BLOCK_H:
        f.block.kind = MarkdownBlockKind::heading;
        f.block.level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        f.leaf = true;
        break;
      case MD_BLOCK_CODE:
        f.block.kind = MarkdownBlockKind::code_block;
        f.raw = true;
        break;
      case MD_BLOCK_HTML:
        // This frame is just a buffer for the source; leave_block replaces it with the blocks the
        // HTML converts to.
        f.html = true;
        f.raw = true;
        break;
      case MD_BLOCK_TABLE:
        f.block.kind = MarkdownBlockKind::table;
        break;
      case MD_BLOCK_TR:
        f.block.kind = MarkdownBlockKind::table_row;
        f.block.header = in_table_head_;
        break;
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        f.block.kind = MarkdownBlockKind::table_cell;
        const MD_ALIGN align = static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align;
        f.block.cell_align = align == MD_ALIGN_LEFT     ? MarkdownCellAlign::left
                             : align == MD_ALIGN_CENTER ? MarkdownCellAlign::center
                             : align == MD_ALIGN_RIGHT  ? MarkdownCellAlign::right
                                                        : MarkdownCellAlign::none;
        f.leaf = true;
        break;
      }
      case MD_BLOCK_P:
      // Unknown block types are kept as paragraphs so that their text is not lost.
      default:
        f.block.kind = MarkdownBlockKind::paragraph;
        f.leaf = true;
        break;
    }
    blocks_.push_back(std::move(f));
  }

  // Has to ignore the same types for which enter_block pushes no frame, or the stack would lose a
  // block too many.
  void leave_block(MD_BLOCKTYPE type) {
    if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) return;
    end_inline_block();
    // Skipped blocks are the innermost ones, so their ends arrive before the end of any block that
    // has a frame.
    if (skipped_blocks_ > 0) {
      --skipped_blocks_;
      return;
    }
    if (blocks_.empty()) return;
    Frame f = std::move(blocks_.back());
    blocks_.pop_back();
    if (f.html) {
      // The frame is already popped, so the converted blocks become children of its parent.
      for (MarkdownBlock& b : parse_html_blocks(f.block.text)) add_block(std::move(b));
      return;
    }
    // Drops the one line break that ends the last code line: "a\n" becomes "a", while "a\n\n"
    // keeps its blank line as "a\n".
    if (f.block.kind == MarkdownBlockKind::code_block && !f.block.text.empty() &&
        f.block.text.back() == '\n') {
      f.block.text.pop_back();
    }
    add_block(std::move(f.block));
  }

  void enter_span(MD_SPANTYPE type, void* detail) {
    // Text gathered so far precedes the span, so it must be stored in the parent before the span
    // goes on the stack.
    flush_run();
    if (spans_.size() >= kMaxSpanDepth) {
      // The content of a skipped span joins the deepest open span, and the count absorbs the
      // matching leave_span.
      ++skipped_spans_;
      return;
    }
    SpanFrame s;
    switch (type) {
      case MD_SPAN_EM:
        s.node.kind = MarkdownInlineKind::emphasis;
        break;
      case MD_SPAN_STRONG:
        s.node.kind = MarkdownInlineKind::strong;
        break;
      case MD_SPAN_DEL:
        s.node.kind = MarkdownInlineKind::strike;
        break;
      case MD_SPAN_CODE:
        s.node.kind = MarkdownInlineKind::code;
        break;
      case MD_SPAN_A:
        s.node.kind = MarkdownInlineKind::link;
        // The target is decoded here because the parser delivers entities in attributes undecoded.
        s.node.href = attribute_text(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
        break;
      case MD_SPAN_IMG:
        s.node.kind = MarkdownInlineKind::image;
        s.node.href = attribute_text(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src);
        break;
      default:
        // Extensions that are not enabled; keep their content as it is.
        s.node.kind = MarkdownInlineKind::styled_span;
        break;
    }
    spans_.push_back(std::move(s));
  }

  void leave_span() {
    flush_run();
    if (skipped_spans_ > 0) {
      --skipped_spans_;
      return;
    }
    // Styled spans opened inside this span and never closed end with it.
    while (!spans_.empty() && spans_.back().from_html) close_top_span();
    // With the tag spans gone, the top is the span that the parser is now ending.
    if (!spans_.empty()) close_top_span();
  }

  // The order of the tests matters: raw blocks take everything as it is, code spans come next,
  // then span tags are handled on their own, and what remains joins the pending run.
  void text(MD_TEXTTYPE type, std::string_view text) {
    if (!blocks_.empty() && blocks_.back().raw) {
      blocks_.back().block.text += type == MD_TEXT_NULLCHAR ? kReplacement : text;
      return;
    }
    if (!spans_.empty() && spans_.back().node.kind == MarkdownInlineKind::code && !spans_.back().from_html) {
      auto& code = spans_.back().node.text;
      if (type == MD_TEXT_NULLCHAR) {
        code += kReplacement;
      } else if (type == MD_TEXT_SOFTBR || type == MD_TEXT_BR) {
        // A code span holds a single string with no break nodes, so a line break inside it becomes
        // a space.
        code += ' ';
      } else {
        code += text;
      }
      return;
    }
    // The tag is kept out of the run so that the styled span can enclose markdown spans, as in
    // "<span ...>a **b** c</span>"; the runs are converted separately and could not hold it
    // together. At the depth limit the tag joins the run like other HTML.
    if (type == MD_TEXT_HTML && is_span_open_tag(text) && spans_.size() < kMaxSpanDepth) {
      flush_run();
      SpanFrame s;
      s.from_html = true;
      s.node.kind = MarkdownInlineKind::styled_span;
      s.node.style = span_style(text);
      spans_.push_back(std::move(s));
      return;
    }
    // Closes a span only if a tag opened the innermost one. In "<span>*a</span>*" the emphasis is
    // innermost, so the closing tag goes into the run and the styled span stays open.
    if (type == MD_TEXT_HTML && is_span_close_tag(text) && !spans_.empty() && spans_.back().from_html) {
      flush_run();
      close_top_span();
      return;
    }
    // Copied, because the run outlives the callback that passed the view.
    run_.push_back({type, std::string(text)});
  }

  // Closes what is still open. The type passed is one that leave_block does not ignore; each call
  // lowers the skipped count or removes a frame, so the loop ends.
  void finish() {
    end_inline_block();
    while (!blocks_.empty()) leave_block(MD_BLOCK_P);
  }

 private:
  struct Frame {
    MarkdownBlock block;
    bool leaf = false;      // holds inlines
    bool raw = false;       // code or HTML: collects the text as it is
    bool html = false;      // an HTML block, converted when it ends
    bool implicit = false;  // a paragraph made for text directly in a list item
  };
  struct SpanFrame {
    MarkdownInline node;
    // Opened by a tag in the text, so no leave_span event of its own will arrive.
    bool from_html = false;
  };
  struct Piece {
    MD_TEXTTYPE type;
    std::string text;
  };

  // Completes the lone tag into an element and lets the HTML converter read it, so styles are
  // parsed in one place. Without a styled span in the result the default style is returned.
  static MarkdownInlineStyle span_style(std::string_view tag) {
    std::string html(tag);
    html += "</span>";
    for (const MarkdownInline& node : parse_html_inlines(html)) {
      if (node.kind == MarkdownInlineKind::styled_span) return node.style;
    }
    return {};
  }

  // Attaches to the top of the stack, so a caller closing a block must pop its frame first.
  void add_block(MarkdownBlock block) {
    if (blocks_.empty()) {
      doc_.blocks.push_back(std::move(block));
    } else {
      blocks_.back().block.children.push_back(std::move(block));
    }
  }

  // Where inline content goes: the open leaf block, or a paragraph opened for
  // text that sits directly in a container (tight list items).
  std::vector<MarkdownInline>& inline_target() {
    // The reference points into spans_ or blocks_ and holds only until that stack changes, so it
    // is fetched anew for each insertion point.
    if (!spans_.empty()) return spans_.back().node.children;
    if (blocks_.empty() || !blocks_.back().leaf) {
      Frame f;
      f.block.kind = MarkdownBlockKind::paragraph;
      f.leaf = true;
      f.implicit = true;
      blocks_.push_back(std::move(f));
    }
    return blocks_.back().block.inlines;
  }

  void close_top_span() {
    // Popping before inline_target() is called makes the parent the target instead of the span
    // itself.
    SpanFrame s = std::move(spans_.back());
    spans_.pop_back();
    inline_target().push_back(std::move(s.node));
  }

  // Ends the inline content of the current block: the text run, open spans
  // and an implicit paragraph.
  void end_inline_block() {
    // The run goes first so that its text lands inside the spans that are open, which are then
    // closed from the inside out.
    flush_run();
    while (!spans_.empty()) close_top_span();
    if (!blocks_.empty() && blocks_.back().implicit) {
      Frame f = std::move(blocks_.back());
      blocks_.pop_back();
      add_block(std::move(f.block));
    }
  }

  // Adjacent text, entities and inline tags are one run: read as HTML when it
  // holds a tag or an entity, else taken as text with its line breaks.
  void flush_run() {
    if (run_.empty()) return;
    std::vector<Piece> run = std::move(run_);
    run_.clear();
    bool html = false;
    // One tag or entity sends the whole run through the HTML reader, because a tag may open in one
    // piece and close in another.
    for (const Piece& p : run) html = html || p.type == MD_TEXT_HTML || p.type == MD_TEXT_ENTITY;
    std::vector<MarkdownInline>& target = inline_target();
    if (html) {
      std::string source;
      for (const Piece& p : run) {
        switch (p.type) {
          case MD_TEXT_HTML:
          case MD_TEXT_ENTITY:
            source += p.text;
            break;
          case MD_TEXT_NULLCHAR:
            source += kReplacement;
            break;
          case MD_TEXT_SOFTBR:
            // The HTML converter turns this into a space, so such a run yields plain text here
            // instead of a soft_break node.
            source += '\n';
            break;
          case MD_TEXT_BR:
            source += "<br>";
            break;
          default:
            // The parser has already decided that these characters are plain text. Escaping them
            // keeps the HTML reader from seeing markup: "a < b" goes in as "a &lt; b" and comes
            // back as "a < b".
            for (char c : p.text) {
              if (c == '<') {
                source += "&lt;";
              } else if (c == '>') {
                source += "&gt;";
              } else if (c == '&') {
                source += "&amp;";
              } else {
                source += c;
              }
            }
            break;
        }
      }
      for (MarkdownInline& node : parse_html_inlines(source)) target.push_back(std::move(node));
      return;
    }
    for (Piece& p : run) {
      MarkdownInline node;
      if (p.type == MD_TEXT_SOFTBR) {
        node.kind = MarkdownInlineKind::soft_break;
      } else if (p.type == MD_TEXT_BR) {
        node.kind = MarkdownInlineKind::line_break;
      } else {
        std::string text = p.type == MD_TEXT_NULLCHAR ? std::string(kReplacement) : std::move(p.text);
        // Joins neighbouring text, so that pieces the parser delivers separately become one node.
        if (!target.empty() && target.back().kind == MarkdownInlineKind::text) {
          target.back().text += text;
          continue;
        }
        node.text = std::move(text);
      }
      target.push_back(std::move(node));
    }
  }

  MarkdownDocument doc_;
  std::vector<Frame> blocks_;
  std::vector<SpanFrame> spans_;
  std::vector<Piece> run_;
  // Counts of starts without a frame whose ends are still to come; while one is above zero, the
  // next end event belongs to a skipped item.
  std::size_t skipped_blocks_ = 0;
  std::size_t skipped_spans_ = 0;
  bool in_table_head_ = false;
};

Builder& builder(void* user) {
  return *static_cast<Builder*>(user);
}

// Adds a parent before its children, which gives text order. The pointers lead into the tree's own
// vectors and become invalid when those change.
void collect_tasks(std::vector<MarkdownBlock>& blocks, std::vector<MarkdownBlock*>& out) {
  for (MarkdownBlock& b : blocks) {
    if (b.task) out.push_back(&b);
    collect_tasks(b.children, out);
  }
}

// Styled containers contribute the text of their children, a soft break becomes a space, and
// images add nothing, not even their description.
void inline_text(const std::vector<MarkdownInline>& inlines, std::string& out) {
  for (const MarkdownInline& i : inlines) {
    switch (i.kind) {
      case MarkdownInlineKind::text:
      case MarkdownInlineKind::code:
        out += i.text;
        break;
      case MarkdownInlineKind::soft_break:
        out += ' ';
        break;
      case MarkdownInlineKind::line_break:
        out += '\n';
        break;
      case MarkdownInlineKind::image:
        break;
      default:
        inline_text(i.children, out);
        break;
    }
  }
}

}  // namespace

MarkdownDocument parse_markdown_document(std::string_view markdown) {
  Builder b;
  // The parser's size type may be narrower than size_t; a text that does not fit gives an empty
  // document instead of a truncated one.
  if (markdown.size() > std::numeric_limits<MD_SIZE>::max()) return b.take();
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = MD_DIALECT_GITHUB;
  // The lambdas capture nothing, so they convert to the C function pointers md4c wants, and the
  // builder travels through the user pointer. Returning 0 lets parsing go on.
  parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* user) {
    builder(user).enter_block(type, detail);
    return 0;
  };
  parser.leave_block = [](MD_BLOCKTYPE type, void*, void* user) {
    builder(user).leave_block(type);
    return 0;
  };
  parser.enter_span = [](MD_SPANTYPE type, void* detail, void* user) {
    builder(user).enter_span(type, detail);
    return 0;
  };
  parser.leave_span = [](MD_SPANTYPE, void*, void* user) {
    builder(user).leave_span();
    return 0;
  };
  parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user) {
    builder(user).text(type, std::string_view(text, size));
    return 0;
  };
  if (md_parse(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &parser, &b) != 0) {
    // Out of memory inside the parser: show the text as it is.
    Builder plain;
    // A fresh builder is used because the first may hold part of the tree. Without any block open,
    // the text ends up in an implicit paragraph.
    plain.text(MD_TEXT_NORMAL, markdown);
    plain.finish();
    return plain.take();
  }
  b.finish();
  return b.take();
}

// The document must outlive the pointers and keep its blocks in place while they are used.
std::vector<MarkdownBlock*> markdown_task_items(MarkdownDocument& document) {
  std::vector<MarkdownBlock*> out;
  collect_tasks(document.blocks, out);
  return out;
}

std::string markdown_inline_text(const std::vector<MarkdownInline>& inlines) {
  std::string out;
  inline_text(inlines, out);
  return out;
}

}  // namespace app
