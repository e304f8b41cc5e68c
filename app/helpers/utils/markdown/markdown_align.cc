/*
 * Splits markdown into aligned segments by finding fence lines and recording the trimmed stretches
 * inside and between them. Line breaks are normalised first, then the lines are indexed by offset,
 * and a single forward walk pairs each opening line with its closing line. Spans carry offsets
 * into the normalised text, which the last step cuts into strings.
 */
#include "app/helpers/utils/markdown/markdown_align.h"

#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {

constexpr std::string_view kTrimmed = " \t\n\r";

bool only_blanks(std::string_view rest) {
  return rest.find_first_not_of(" \t") == std::string_view::npos;
}

struct Line {
  std::size_t start;
  std::size_t end;  // the LF (or the text's end)
};

// The offsets count one LF per piece, so they rely on the split keeping empty pieces: "a\n\nb"
// gives [0,1), [2,2) and [3,4).
std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::string_view piece : markdown_text::split(text, '\n')) {
    lines.push_back({start, start + piece.size()});
    start += piece.size() + 1;
  }
  return lines;
}

// Adds the trimmed part of [begin, end) of `text` as a segment.
void add_trimmed(std::vector<MarkdownAlignSpan>& out, std::string_view text, std::size_t begin,
                 std::size_t end, MarkdownAlign align) {
  const std::string_view piece = text.substr(begin, end - begin);
  const std::string_view trimmed = markdown_text::trim_chars(piece, kTrimmed);
  if (trimmed.empty()) return;
  // The pointer difference needs `trimmed` to be a view into `piece`. With begin 10 and the piece
  // "  hi\n", the span has offset 12 and length 2.
  out.push_back({align, begin + static_cast<std::size_t>(trimmed.data() - piece.data()), trimmed.size()});
}

}  // namespace

MarkdownAlign markdown_align_from_word(std::string_view word) {
  if (word == "center") return MarkdownAlign::center;
  if (word == "right") return MarkdownAlign::right;
  return MarkdownAlign::left;
}

std::string_view markdown_align_word(MarkdownAlign align) {
  switch (align) {
    case MarkdownAlign::center:
      return "center";
    case MarkdownAlign::right:
      return "right";
    case MarkdownAlign::left:
      break;
  }
  return "left";
}

std::optional<MarkdownAlign> markdown_align_open_line(std::string_view line) {
  if (line.substr(0, 3) != ":::") return std::nullopt;
  line.remove_prefix(3);
  for (MarkdownAlign align : {MarkdownAlign::left, MarkdownAlign::center, MarkdownAlign::right}) {
    const std::string_view word = markdown_align_word(align);
    // The blanks test rejects ":::leftover"; no word is a prefix of another, so the order of
    // trying does not matter.
    if (line.substr(0, word.size()) == word && only_blanks(line.substr(word.size()))) return align;
  }
  return std::nullopt;
}

bool markdown_align_close_line(std::string_view line) {
  return line.substr(0, 3) == ":::" && only_blanks(line.substr(3));
}

// A fence is an opening line, at least one content line and the first
// closing line after that content line: a closing line right after the
// opening line is content, not the end.
std::vector<MarkdownAlignSpan> markdown_align_spans(std::string_view normalized) {
  const std::vector<Line> lines = lines_of(normalized);
  const std::size_t n = lines.size();
  auto text_of = [&](const Line& l) { return normalized.substr(l.start, l.end - l.start); };
  // next_close[i]: the first closing line at index >= i, or n.
  std::vector<std::size_t> next_close(n + 2, n);
  // Filled from the end, each entry reuses the one after it, which spares a forward search for
  // every opening line.
  for (std::size_t i = n; i-- > 0;) {
    next_close[i] = markdown_align_close_line(text_of(lines[i])) ? i : next_close[i + 1];
  }
  std::vector<MarkdownAlignSpan> out;
  std::size_t previous_end = 0;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const auto align = markdown_align_open_line(text_of(lines[i]));
    if (!align) continue;
    const std::size_t close = next_close[i + 2];
    // An opening line without a closing one stays ordinary text and falls into the next left
    // segment.
    if (close >= n) continue;
    add_trimmed(out, normalized, previous_end, lines[i].start, MarkdownAlign::left);
    // The content ends before the LF that precedes the closing line. For ":::center\nhi\n:::" the
    // closing line starts at 13, so [10,12) is taken. As `close` is at least i + 2, the range
    // cannot be negative.
    add_trimmed(out, normalized, lines[i + 1].start, lines[close].start - 1, *align);
    previous_end = lines[close].end;
    // The walk resumes after the closing line, so opening lines within the content are not
    // examined.
    i = close;
  }
  add_trimmed(out, normalized, previous_end, normalized.size(), MarkdownAlign::left);
  if (out.empty()) add_trimmed(out, normalized, 0, normalized.size(), MarkdownAlign::left);
  return out;
}

std::vector<MarkdownAlignSegment> split_markdown_align_blocks(std::string_view text) {
  const std::string normalized = markdown_text::normalize_line_breaks(text);
  std::vector<MarkdownAlignSegment> out;
  // The offsets fit `normalized`, not `text`, whose line breaks may differ in length.
  for (const MarkdownAlignSpan& span : markdown_align_spans(normalized)) {
    out.push_back(
        {std::string(markdown_align_word(span.align)), normalized.substr(span.offset, span.length)});
  }
  return out;
}

}  // namespace app
