/*
 * Puts a styled span or an alignment fence around a selection in markdown text and returns the new
 * text with the selection to show next. Both entry points sort and limit the offsets, look for
 * formatting of the same kind already there, and rebuild the text as prefix, new markup and
 * suffix. Existing markup that is recognised gets replaced, not wrapped a second time. With
 * nothing valid to apply, text and selection come back as they were given.
 */
#include "app/helpers/utils/markdown/markdown_wrap.h"

#include <algorithm>
#include <vector>

#include "app/helpers/utils/markdown/icu_regex.h"
#include "app/helpers/utils/markdown/markdown_align.h"
#include "app/helpers/utils/markdown/markdown_style.h"
#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {

struct Range {
  std::size_t start;
  std::size_t end;
};

// Accepts a selection made backwards or reaching past the end: 7 and 3 in "hello" give {3, 5}.
// Limiting the offsets first keeps the later substr calls from throwing or cutting a character in
// two.
Range ordered_range(std::string_view text, std::size_t a, std::size_t b) {
  a = markdown_text::clamp_offset(text, a);
  b = markdown_text::clamp_offset(text, b);
  return {std::min(a, b), std::max(a, b)};
}

struct ExistingSpan {
  std::string style;
  std::string inner;
};

// The selection is exactly one span as the editor writes it.
std::optional<ExistingSpan> existing_style_span(std::string_view selected) {
  // Matches lower-case tags with a double-quoted style as the sole attribute; a span written
  // otherwise counts as plain content. Dot-all mode lets the content run over several lines.
  static const IcuRegex re(R"re(^<span style="([^"]+)">(.*)</span>\z)re", IcuRegex::kDotAll);
  // Kept in a local because an ICU matcher refers to its input instead of copying it.
  const icu::UnicodeString text = to_unicode(selected);
  auto m = re.matcher(text);
  UErrorCode status = U_ZERO_ERROR;
  if (!m->matches(status) || U_FAILURE(status)) return std::nullopt;
  ExistingSpan out{to_utf8(m->group(1, status)), to_utf8(m->group(2, status))};
  // ICU calls do nothing once status holds a failure, so one check covers both groups.
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

struct AlignBlock {
  std::size_t start;
  std::size_t end;
  std::string content;
};

// end is the offset of the line's "\n", or the text size for the last line.
struct Line {
  std::size_t start;
  std::size_t end;
  std::string_view text;
};

// The fence the extended selection lies in: the nearest opening line at or
// above its first line and the nearest closing line at or below its last
// line, with no other opening line between them. A closing line above the
// first line means the fence above was already closed, so the selection is
// outside it.
std::optional<AlignBlock> enclosing_align_fence(std::string_view text, std::size_t start, std::size_t end) {
  std::vector<Line> lines;
  std::size_t offset = 0;
  for (std::string_view piece : markdown_text::split(text, '\n')) {
    lines.push_back({offset, offset + piece.size(), piece});
    // The extra one steps over the "\n" that split removed.
    offset += piece.size() + 1;
  }
  auto line_at = [&](std::size_t pos) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].start <= pos && pos <= lines[i].end) return i;
    }
    return lines.size() - 1;
  };
  const std::size_t first = line_at(start);
  // end is exclusive, so the last covered byte is end - 1; an empty range falls back to start.
  const std::size_t last = std::max(first, line_at(end > start ? end - 1 : start));

  std::optional<std::size_t> open;
  // Counts down from first to 0; the decrement in the condition avoids unsigned wrap-around.
  for (std::size_t i = first + 1; i-- > 0;) {
    if (markdown_align_open_line(lines[i].text)) {
      open = i;
      break;
    }
    // A closing line on the first line itself does not count here, as it ends the fence the
    // selection touches.
    if (i < first && markdown_align_close_line(lines[i].text)) return std::nullopt;
  }
  if (!open) return std::nullopt;
  std::optional<std::size_t> close;
  for (std::size_t i = last; i < lines.size(); ++i) {
    // When the selection is just the opening line, the search starts there, and that line must not
    // close itself.
    if (i != *open && markdown_align_close_line(lines[i].text)) {
      close = i;
      break;
    }
  }
  if (!close) return std::nullopt;
  std::vector<std::string> content;
  for (std::size_t i = *open + 1; i < *close; ++i) {
    if (markdown_align_open_line(lines[i].text)) return std::nullopt;
    content.emplace_back(lines[i].text);
  }
  // The region takes in both fence lines, so the caller replaces them. In ":::left\nhi\n:::" with
  // "hi" selected it is 0 to 14 with content "hi".
  return AlignBlock{lines[*open].start, lines[*close].end, markdown_text::join(content, "\n")};
}

// The selection is one whole fence: its content, so re-aligning it does not
// put a fence inside a fence.
std::optional<std::string> whole_fence_content(std::string_view selected) {
  // Trimming lets this catch a fence selected together with blank lines around it, which
  // enclosing_align_fence misses because its search upwards starts above the fence. Three lines
  // are the minimum: opening, content, closing.
  const auto lines = markdown_text::split(markdown_text::trim(selected), '\n');
  if (lines.size() < 3 || !markdown_align_open_line(lines.front()) ||
      !markdown_align_close_line(lines.back())) {
    return std::nullopt;
  }
  std::vector<std::string> content(lines.begin() + 1, lines.end() - 1);
  return markdown_text::join(content, "\n");
}

AlignBlock align_block_from_selection(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view selected = text.substr(start, end - start);
  return {start, end, whole_fence_content(selected).value_or(std::string(selected))};
}

}  // namespace

// The end offset comes before the start in the parameters. Values passed in win over those of an
// existing span: size 20 on a span with "color:#FF0000" gives "color:#FF0000;font-size:20px".
MarkdownEditResult wrap_markdown_style_span(std::optional<std::string_view> color_hex,
                                            std::size_t selection_end, std::optional<double> font_size,
                                            std::size_t selection_start, std::string_view text) {
  const Range r = ordered_range(text, selection_start, selection_end);
  std::string inner(text.substr(r.start, r.end - r.start));
  // Owns its text, since the parsed style it may be taken from ends with the block below.
  std::optional<std::string> color;
  if (color_hex) color = std::string(*color_hex);
  if (const auto existing = existing_style_span(inner)) {
    const MarkdownInlineStyle style = parse_markdown_inline_style(existing->style);
    if (!color) color = style.color_hex;
    if (!font_size && style.font_size) font_size = *style.font_size;
    inner = existing->inner;
  }
  const std::string attribute = markdown_inline_style_attribute(color, font_size);
  if (attribute.empty()) return {std::string(text), selection_start, selection_end};
  const std::string open = "<span style=\"" + attribute + "\">";
  std::string out(text.substr(0, r.start));
  out += open;
  out += inner;
  out += "</span>";
  out += text.substr(r.end);
  // The new selection covers the inner text without the tags. For "Hi" at offset 5 and
  // "color:#FF0000" the opening tag has 28 bytes, so the selection is 33 to 35.
  const std::size_t inner_start = r.start + open.size();
  return {std::move(out), inner_start, inner_start + inner.size()};
}

MarkdownEditResult wrap_markdown_align(std::string_view align, std::size_t selection_end,
                                       std::size_t selection_start, std::string_view text) {
  const std::string word = markdown_text::to_lower_ascii(markdown_text::trim(align));
  if (word != "left" && word != "center" && word != "right") {
    return {std::string(text), selection_start, selection_end};
  }
  const Range r = ordered_range(text, selection_start, selection_end);
  // Fences take whole lines, so the range grows to line bounds. Without an earlier break rfind
  // gives npos, and adding one wraps to 0; a start of 0 is handled apart because subtracting one
  // would wrap.
  const std::size_t line_start = r.start == 0 ? 0 : text.rfind('\n', r.start - 1) + 1;
  const std::size_t next_break = text.find('\n', r.end);
  const std::size_t line_end = next_break == std::string_view::npos ? text.size() : next_break;
  // An enclosing fence wins over the selected lines, so changing the alignment from inside a fence
  // rewrites that fence.
  const AlignBlock region = enclosing_align_fence(text, line_start, line_end)
                                .value_or(align_block_from_selection(text, line_start, line_end));
  const std::string block = ":::" + word + "\n" + region.content + "\n:::";
  std::string out(text.substr(0, region.start));
  out += block;
  out += text.substr(region.end);
  // The selection covers the whole new block, fence lines included, so a further call finds this
  // fence and replaces it.
  return {std::move(out), region.start, region.start + block.size()};
}

}  // namespace app
