// A small scanner for the few element shapes the OOXML previews read. It
// follows lazy-pattern semantics (an element runs to the first closer after
// its start tag) but runs in linear time on any input: once a closer is
// missing, no later element can close either, so scanning stops instead of
// retrying from every later start. Two things are deliberately stricter than
// a bare prefix match: an element name must end where the pattern says
// (so "<w:t" never matches "<w:tab/>" or "<w:tbl>"), and a self-closing
// element ("<c r="A1" s="2"/>") is empty instead of swallowing the content
// of the elements after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app::office {

enum class NameEnd {
  kWordBoundary,  // the next character is not [A-Za-z0-9_]
  kTagName,       // the next character is white space, ">" or "/"
};

struct ElementPattern {
  std::string_view open;   // "<row"
  std::string_view close;  // "</row>"
  NameEnd name_end;
  // true: the start tag runs to the first ">" and the content to the first
  // closer after it. false: the closer is looked for right after the name.
  bool tag_then_content;
};

struct Element {
  std::string_view whole;    // from "<" to the end of the closer (or "/>")
  std::string_view attrs;    // after the name, up to ">" (without a final "/")
  std::string_view content;  // after ">", up to the closer; empty when self-closing
  bool self_closing = false;
};

class ElementScanner {
 public:
  ElementScanner(std::string_view text, const ElementPattern& pattern) : text_(text), pattern_(pattern) {}
  std::optional<Element> next();

 private:
  std::string_view text_;
  ElementPattern pattern_;
  std::size_t pos_ = 0;
  bool done_ = false;
};

bool name_ends_at(std::string_view text, std::size_t pos, NameEnd rule);

// The value of the first `name="..."` in `attrs` (name given with its `="`,
// such as `r="`); no value when absent or unterminated.
std::optional<std::string_view> attribute_value(std::string_view attrs, std::string_view name_eq);

// XML character entities: &lt; &gt; &quot; &apos; and last &amp;, each
// replaced over the whole text in that order; numeric references are kept.
std::string unescape_xml(std::string_view text);

// Concatenated, unescaped contents of every text-run element (open such as
// "<t" or "<w:t") inside `text`.
std::string text_runs(std::string_view text, std::string_view open, std::string_view close);

}  // namespace app::office
