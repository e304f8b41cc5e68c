/*
 * Reads HTML fragments with gumbo and rewrites the resulting tree as markdown inlines or blocks. A
 * GumboPtr owns the tree during a conversion, and text is copied out of it before it is freed. The
 * block walk gathers inline content between block elements into paragraphs and hands the elements
 * themselves to convert_block. A depth is passed down through both walks, and near the limit
 * text_content, which needs no recursion, reduces a subtree to its text. When no tree can be had,
 * the entry points return the input as literal text.
 */
#include "app/helpers/utils/markdown/markdown_html.h"

#include <glib.h>
#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {

// Deeper elements are flattened into their text, and fragments with more tags
// than this are shown as written: both keep hostile input from exhausting the
// stack in the converter or in gumbo's own (recursive) clean-up.
constexpr int kMaxDepth = 32;
// Compared with the number of "<" characters, which is cheap to count and not lower than the
// number of tags written in the source.
constexpr std::size_t kMaxTags = 4000;

// Frees with the default options, which matches parse_fragment: its options start as a copy of
// them and keep their allocator.
struct GumboDeleter {
  void operator()(GumboOutput* out) const { gumbo_destroy_output(&kGumboDefaultOptions, out); }
};
using GumboPtr = std::unique_ptr<GumboOutput, GumboDeleter>;

// Returns null when the fragment has too many tags, so callers have to test the result before
// using root.
GumboPtr parse_fragment(std::string_view html) {
  if (static_cast<std::size_t>(std::count(html.begin(), html.end(), '<')) > kMaxTags) return nullptr;
  GumboOptions options = kGumboDefaultOptions;
  // With body as context, the input is read as content inside a page, and the nodes sit directly
  // below the root.
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 100;
  return GumboPtr(gumbo_parse_with_options(&options, html.data(), html.size()));
}

// The node's data is a union, so the type decides which member may be read. Text and comments have
// no children and give null.
const GumboVector* children_of(const GumboNode* node) {
  if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
  if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
  return nullptr;
}

bool is_text(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
         node->type == GUMBO_NODE_CDATA;
}

// Nodes that are not elements get the unknown tag, so callers can switch on the result without
// testing the type first.
GumboTag tag_of(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE ? node->v.element.tag
                                                                               : GUMBO_TAG_UNKNOWN;
}

// A missing attribute and one with an empty value look the same to the caller.
std::string attribute(const GumboNode* node, const char* name) {
  if (node->type != GUMBO_NODE_ELEMENT) return {};
  const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
  return a && a->value ? std::string(a->value) : std::string();
}

// Text content without recursion, for elements flattened into text.
std::string text_content(const GumboNode* node) {
  std::string out;
  std::vector<std::pair<const GumboNode*, unsigned>> stack{{node, 0}};
  if (is_text(node)) return node->v.text.text;
  while (!stack.empty()) {
    // These are references into the top entry, so the increment below is kept for when the walk
    // returns to this node. The push may move the stack's storage, so neither is used after it.
    auto& [current, index] = stack.back();
    const GumboVector* kids = children_of(current);
    if (!kids || index >= kids->length) {
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(kids->data[index++]);
    if (is_text(child)) {
      out += child->v.text.text;
    } else if (tag_of(child) == GUMBO_TAG_BR) {
      out += '\n';
    } else if (children_of(child)) {
      stack.push_back({child, 0});
    }
  }
  return out;
}

// Merging into a preceding text node keeps adjacent text in one piece, and empty text adds no
// node.
void append_text(std::vector<MarkdownInline>& out, std::string text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == MarkdownInlineKind::text) {
    out.back().text += text;
    return;
  }
  MarkdownInline node;
  node.text = std::move(text);
  out.push_back(std::move(node));
}

// The elements that end a run of inline content. HR is not among them because it is treated
// differently in each walk: a rule between blocks, a line break inside a line.
bool is_block_tag(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_TABLE:
      return true;
    default:
      return false;
  }
}

// Declared early because this function and convert_inline_children call each other.
void convert_inline(const GumboNode* node, std::vector<MarkdownInline>& out, int depth);

void convert_inline_children(const GumboNode* node, std::vector<MarkdownInline>& out, int depth) {
  const GumboVector* kids = children_of(node);
  if (!kids) return;
  for (unsigned i = 0; i < kids->length; ++i) {
    convert_inline(static_cast<const GumboNode*>(kids->data[i]), out, depth + 1);
  }
}

// Line breaks in HTML source are white space.
std::string flowing(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Paragraph text from HTML starts and ends without the source's indentation.
void trim_edges(std::vector<MarkdownInline>& inlines) {
  if (!inlines.empty() && inlines.front().kind == MarkdownInlineKind::text) {
    const std::size_t begin = inlines.front().text.find_first_not_of(" \t");
    // A text of nothing but blanks is emptied here and removed by the last step.
    inlines.front().text.erase(0, begin == std::string::npos ? inlines.front().text.size() : begin);
  }
  while (!inlines.empty() && inlines.back().kind == MarkdownInlineKind::line_break) inlines.pop_back();
  // Trailing line breaks are gone by now, so blanks that stood before them are trimmed too: "a "
  // followed by a break ends up as "a".
  if (!inlines.empty() && inlines.back().kind == MarkdownInlineKind::text) {
    const std::size_t end = inlines.back().text.find_last_not_of(" \t");
    inlines.back().text.erase(end == std::string::npos ? 0 : end + 1);
  }
  std::erase_if(inlines,
                [](const MarkdownInline& i) { return i.kind == MarkdownInlineKind::text && i.text.empty(); });
}

void convert_inline(const GumboNode* node, std::vector<MarkdownInline>& out, int depth) {
  if (is_text(node)) {
    append_text(out, flowing(node->v.text.text));
    return;
  }
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;  // comments
  const GumboTag tag = tag_of(node);
  // Builds a node of the given kind around the element's children. At the depth limit it keeps the
  // node itself but reduces what is inside to one text, which ends the recursion.
  auto container = [&](MarkdownInlineKind kind) {
    MarkdownInline n;
    n.kind = kind;
    if (depth >= kMaxDepth) {
      append_text(n.children, text_content(node));
    } else {
      convert_inline_children(node, n.children, depth);
    }
    return n;
  };
  switch (tag) {
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_B:
      out.push_back(container(MarkdownInlineKind::strong));
      return;
    case GUMBO_TAG_EM:
    case GUMBO_TAG_I:
      out.push_back(container(MarkdownInlineKind::emphasis));
      return;
    case GUMBO_TAG_DEL:
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
      out.push_back(container(MarkdownInlineKind::strike));
      return;
    case GUMBO_TAG_SPAN: {
      MarkdownInline n = container(MarkdownInlineKind::styled_span);
      n.style = parse_markdown_inline_style(attribute(node, "style"));
      out.push_back(std::move(n));
      return;
    }
    case GUMBO_TAG_A: {
      MarkdownInline n = container(MarkdownInlineKind::link);
      n.href = attribute(node, "href");
      out.push_back(std::move(n));
      return;
    }
    case GUMBO_TAG_CODE: {
      MarkdownInline n;
      n.kind = MarkdownInlineKind::code;
      // Formatting inside code is dropped, and line breaks in it are kept because the text does
      // not pass through flowing().
      n.text = text_content(node);
      out.push_back(std::move(n));
      return;
    }
    case GUMBO_TAG_BR:
    case GUMBO_TAG_HR: {
      MarkdownInline n;
      n.kind = MarkdownInlineKind::line_break;
      out.push_back(std::move(n));
      return;
    }
    case GUMBO_TAG_IMG: {
      MarkdownInline n;
      n.kind = MarkdownInlineKind::image;
      n.href = attribute(node, "src");
      // The alt text is stored as a child, where the document model expects an image's
      // description.
      append_text(n.children, attribute(node, "alt"));
      out.push_back(std::move(n));
      return;
    }
    // Form controls have no counterpart among the inline kinds and leave nothing behind.
    case GUMBO_TAG_INPUT:
      return;
    default:
      break;
  }
  if (is_block_tag(tag) && depth < kMaxDepth) {
    // Block elements inside a paragraph keep their formatting and end a line.
    convert_inline_children(node, out, depth);
    MarkdownInline br;
    br.kind = MarkdownInlineKind::line_break;
    out.push_back(std::move(br));
    return;
  }
  // Other elements lose their formatting but keep their text: "<u>a <b>b</b></u>" gives "a b".
  // Block elements at the depth limit end here as well.
  append_text(out, text_content(node));
}

MarkdownBlock paragraph_of(std::vector<MarkdownInline> inlines) {
  MarkdownBlock b;
  b.kind = MarkdownBlockKind::paragraph;
  b.inlines = std::move(inlines);
  return b;
}

// Nodes other than text count as visible, so a paragraph with just an image is kept, while one of
// blank text is not.
bool has_visible_content(const std::vector<MarkdownInline>& inlines) {
  for (const MarkdownInline& i : inlines) {
    if (i.kind != MarkdownInlineKind::text || !markdown_text::is_blank(i.text)) return true;
  }
  return false;
}

void convert_blocks(const GumboNode* parent, std::vector<MarkdownBlock>& out, int depth);

// Adds rows to the table passed in. Sections are handled by a recursive call on the same table, so
// rows from head, body and foot end up in one list in source order.
void convert_table(const GumboNode* node, MarkdownBlock& table, int depth) {
  // Rows sit in thead, tbody or tfoot (gumbo adds tbody); cells in rows.
  const GumboVector* kids = children_of(node);
  if (!kids) return;
  for (unsigned i = 0; i < kids->length; ++i) {
    const auto* child = static_cast<const GumboNode*>(kids->data[i]);
    const GumboTag tag = tag_of(child);
    if (tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT) {
      if (depth < kMaxDepth) convert_table(child, table, depth + 1);
      continue;
    }
    // Children that are neither sections nor rows, such as captions or white space, are left out.
    if (tag != GUMBO_TAG_TR) continue;
    MarkdownBlock row;
    row.kind = MarkdownBlockKind::table_row;
    const GumboVector* cells = children_of(child);
    for (unsigned c = 0; cells && c < cells->length; ++c) {
      const auto* cell_node = static_cast<const GumboNode*>(cells->data[c]);
      const GumboTag cell_tag = tag_of(cell_node);
      if (cell_tag != GUMBO_TAG_TD && cell_tag != GUMBO_TAG_TH) continue;
      MarkdownBlock cell;
      cell.kind = MarkdownBlockKind::table_cell;
      const std::string align = markdown_text::to_lower_ascii(attribute(cell_node, "align"));
      cell.cell_align = align == "center"  ? MarkdownCellAlign::center
                        : align == "right" ? MarkdownCellAlign::right
                        : align == "left"  ? MarkdownCellAlign::left
                                           : MarkdownCellAlign::none;
      // A single TH is enough to mark the whole row as a header.
      if (cell_tag == GUMBO_TAG_TH) row.header = true;
      // Two levels deeper, for the row and the cell that lie between this node and the cell's
      // content.
      convert_inline_children(cell_node, cell.inlines, depth + 2);
      trim_edges(cell.inlines);
      row.children.push_back(std::move(cell));
    }
    table.children.push_back(std::move(row));
  }
}

// Converts one element that maps to a block; returns false when it does not.
bool convert_block(const GumboNode* node, std::vector<MarkdownBlock>& out, int depth) {
  const GumboTag tag = tag_of(node);
  MarkdownBlock b;
  switch (tag) {
    case GUMBO_TAG_P:
      b.kind = MarkdownBlockKind::paragraph;
      convert_inline_children(node, b.inlines, depth);
      break;
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
      b.kind = MarkdownBlockKind::heading;
      // The heading tags are consecutive in gumbo's enum, so H3 gives 1 + 2 = 3.
      b.level = 1 + static_cast<int>(tag - GUMBO_TAG_H1);
      convert_inline_children(node, b.inlines, depth);
      break;
    case GUMBO_TAG_HR:
      b.kind = MarkdownBlockKind::rule;
      break;
    case GUMBO_TAG_PRE:
      b.kind = MarkdownBlockKind::code_block;
      // Taken as it is, since line breaks matter in preformatted text.
      b.text = text_content(node);
      break;
    case GUMBO_TAG_BLOCKQUOTE:
      b.kind = MarkdownBlockKind::quote;
      convert_blocks(node, b.children, depth + 1);
      break;
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL: {
      b.kind = tag == GUMBO_TAG_UL ? MarkdownBlockKind::bullet_list : MarkdownBlockKind::ordered_list;
      const GumboVector* kids = children_of(node);
      for (unsigned i = 0; kids && i < kids->length; ++i) {
        const auto* child = static_cast<const GumboNode*>(kids->data[i]);
        // White space and stray elements between the items are skipped, so a list holds nothing
        // but list_item children.
        if (tag_of(child) != GUMBO_TAG_LI) continue;
        MarkdownBlock item;
        item.kind = MarkdownBlockKind::list_item;
        convert_blocks(child, item.children, depth + 2);
        b.children.push_back(std::move(item));
      }
      break;
    }
    case GUMBO_TAG_TABLE:
      b.kind = MarkdownBlockKind::table;
      convert_table(node, b, depth + 1);
      break;
    case GUMBO_TAG_DIV:
      // A DIV has no block of its own. Its children go straight into the caller's list, so there
      // is nothing left to push.
      convert_blocks(node, out, depth + 1);
      return true;
    default:
      // Reached by block tags without their usual parent, such as a lone LI or TR; the caller then
      // converts them as inline content.
      return false;
  }
  // Has no effect on blocks that hold children or text, whose inlines are empty.
  trim_edges(b.inlines);
  out.push_back(std::move(b));
  return true;
}

// Block children of `parent`; runs of inline content between blocks become
// paragraphs.
void convert_blocks(const GumboNode* parent, std::vector<MarkdownBlock>& out, int depth) {
  const GumboVector* kids = children_of(parent);
  if (!kids) return;
  // Past the limit the remaining subtree becomes one paragraph of plain text, or nothing if that
  // text is blank.
  if (depth >= kMaxDepth) {
    std::vector<MarkdownInline> text;
    append_text(text, text_content(parent));
    if (has_visible_content(text)) out.push_back(paragraph_of(std::move(text)));
    return;
  }
  std::vector<MarkdownInline> pending;
  // Trimming comes before the visibility test, so white space or trailing breaks between two
  // blocks do not make an empty paragraph.
  auto flush = [&] {
    trim_edges(pending);
    if (has_visible_content(pending)) out.push_back(paragraph_of(std::move(pending)));
    // The vector may have been moved from; clearing puts it back into a known empty state for the
    // next run.
    pending.clear();
  };
  for (unsigned i = 0; i < kids->length; ++i) {
    const auto* child = static_cast<const GumboNode*>(kids->data[i]);
    if (is_block_tag(tag_of(child)) || tag_of(child) == GUMBO_TAG_HR) {
      // Inline content that precedes the element has to be written out first to keep the source
      // order.
      flush();
      if (convert_block(child, out, depth + 1)) continue;
    }
    convert_inline(child, pending, depth + 1);
  }
  flush();
}

// Code point of a numeric entity, or U+FFFD for one that names no character.
std::string numeric_entity(std::string_view digits, int base) {
  unsigned long value = 0;
  for (char c : digits) {
    const int d = g_ascii_xdigit_value(c);
    // An empty result means a character that is not a digit in this base; decode_html_entity then
    // leaves the entity as written.
    if (d < 0 || d >= base) return {};
    value = value * base + static_cast<unsigned long>(d);
    // Once out of range the value is held at 0x110000, so further digits cannot overflow it and it
    // cannot come back into range.
    if (value > 0x10FFFF) value = 0x110000;
  }
  // Zero, surrogates and values above the Unicode range have no valid character, so they become
  // the replacement character.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  char buf[8] = {};
  const int len = g_unichar_to_utf8(static_cast<gunichar>(value), buf);
  // The length is passed explicitly because g_unichar_to_utf8 adds no terminator.
  return std::string(buf, len);
}

}  // namespace

std::vector<MarkdownInline> parse_html_inlines(std::string_view html) {
  std::vector<MarkdownInline> out;
  const GumboPtr parsed = parse_fragment(html);
  if (!parsed || !parsed->root) {
    // Showing the source as text keeps the content visible when there is no tree to convert.
    append_text(out, std::string(html));
    return out;
  }
  // The root is just a wrapper, so the conversion starts with its children at depth 0.
  convert_inline_children(parsed->root, out, 0);
  while (!out.empty() && out.back().kind == MarkdownInlineKind::line_break) out.pop_back();
  return out;
}

std::vector<MarkdownBlock> parse_html_blocks(std::string_view html) {
  std::vector<MarkdownBlock> out;
  const GumboPtr parsed = parse_fragment(html);
  if (!parsed || !parsed->root) {
    MarkdownInline text;
    text.text = std::string(html);
    // Same fallback as for inlines, wrapped in a paragraph because callers expect blocks.
    out.push_back(paragraph_of({std::move(text)}));
    return out;
  }
  convert_blocks(parsed->root, out, 0);
  return out;
}

std::string decode_html_entity(std::string_view entity) {
  // The shortest numeric form is "&#1;", four bytes, which also makes the access to index 2 valid.
  if (entity.size() >= 4 && entity.substr(0, 2) == "&#" && entity.back() == ';') {
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    // Cuts off the prefix and the semicolon: "&#x41;" has 6 bytes, so 2 are taken from index 3,
    // and "41" in base 16 gives "A".
    const std::string_view digits = entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3));
    if (!digits.empty() && digits.size() <= 8) {
      std::string decoded = numeric_entity(digits, hex ? 16 : 10);
      if (!decoded.empty()) return decoded;
    }
    // Numeric forms with no digits, more than eight, or a wrong one are returned unchanged.
    return std::string(entity);
  }
  // Named entities are left to gumbo, which knows the HTML names; "&amp;" comes back as "&".
  const GumboPtr parsed = parse_fragment(entity);
  if (!parsed || !parsed->root) return std::string(entity);
  return text_content(parsed->root);
}

}  // namespace app
