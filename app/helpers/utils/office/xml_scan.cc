/*
 * Finds elements in XML text by plain substring search, without building a tree or checking
 * nesting. Each call to ElementScanner::next resumes after the last element found and returns
 * views into the scanned text, which must stay alive as long as they are used. text_runs drives
 * the scanner and joins the unescaped contents, while attribute_value picks a value out of the
 * attrs view of an element.
 */
#include "app/helpers/utils/office/xml_scan.h"

#include "app/helpers/utils/office/text_codec.h"

namespace app::office {
namespace {

bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Works in one pass and does not look again at text it has just inserted. `from` must not be
// empty, or the search would never move on.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  if (s.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

}  // namespace

bool name_ends_at(std::string_view text, std::size_t pos, NameEnd rule) {
  // A name cut off by the end of the text does not count as ended.
  if (pos >= text.size()) return false;
  const char c = text[pos];
  if (rule == NameEnd::kWordBoundary) return !is_word_char(c);
  if (c == '>' || c == '/') return true;
  // White space may take several bytes, such as U+00A0, so a whole code point is decoded.
  std::size_t p = pos;
  return office_text::is_pattern_space(office_text::next_code_point(text, p));
}

std::optional<Element> ElementScanner::next() {
  while (!done_) {
    const std::size_t start = text_.find(pattern_.open, pos_);
    if (start == std::string_view::npos) break;
    const std::size_t name_end = start + pattern_.open.size();
    if (!name_ends_at(text_, name_end, pattern_.name_end)) {
      // Only the name was too long, as when "<t" meets "<tbl>", so the search goes on just past
      // this "<".
      pos_ = start + 1;
      continue;
    }
    const std::size_t gt = text_.find('>', name_end);
    // The gt > name_end test makes sure the "/" lies after the name. For "<c/>" name_end is 2 and
    // gt is 3, which leaves attrs empty.
    const bool slash_gt = gt != std::string_view::npos && gt > name_end && text_[gt - 1] == '/';
    Element e;
    if (pattern_.tag_then_content) {
      if (gt == std::string_view::npos) break;
      if (slash_gt) {
        e.self_closing = true;
        e.attrs = text_.substr(name_end, gt - 1 - name_end);
        e.whole = text_.substr(start, gt + 1 - start);
        pos_ = gt + 1;
        return e;
      }
      const std::size_t close = text_.find(pattern_.close, gt + 1);
      // Leaving the loop sets done_, so later elements are not reported, not even self-closing
      // ones.
      if (close == std::string_view::npos) break;
      e.attrs = text_.substr(name_end, gt - name_end);
      e.content = text_.substr(gt + 1, close - gt - 1);
      pos_ = close + pattern_.close.size();
      e.whole = text_.substr(start, pos_ - start);
      return e;
    }
    const std::size_t close = text_.find(pattern_.close, name_end);
    // The "/>" counts only if it comes before the closer; otherwise that ">" lies outside this
    // element.
    if (slash_gt && (close == std::string_view::npos || gt < close)) {
      e.self_closing = true;
      e.attrs = text_.substr(name_end, gt - 1 - name_end);
      e.whole = text_.substr(start, gt + 1 - start);
      pos_ = gt + 1;
      return e;
    }
    if (close == std::string_view::npos) break;
    if (gt != std::string_view::npos && gt < close) {
      e.attrs = text_.substr(name_end, gt - name_end);
      e.content = text_.substr(gt + 1, close - gt - 1);
    } else {
      // The closer comes before any ">", so there is no complete start tag: "<c x</c>" gives
      // content " x" and empty attrs.
      e.content = text_.substr(name_end, close - name_end);
    }
    pos_ = close + pattern_.close.size();
    e.whole = text_.substr(start, pos_ - start);
    return e;
  }
  done_ = true;
  return std::nullopt;
}

std::optional<std::string_view> attribute_value(std::string_view attrs, std::string_view name_eq) {
  const std::size_t at = attrs.find(name_eq);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + name_eq.size();
  const std::size_t end = attrs.find('"', begin);
  // An empty value such as r="" gives an empty view, which differs from no value.
  if (end == std::string_view::npos) return std::nullopt;
  return attrs.substr(begin, end - begin);
}

std::string unescape_xml(std::string_view text) {
  std::string s(text);
  if (s.find('&') == std::string::npos) return s;
  replace_all(s, "&lt;", "<");
  replace_all(s, "&gt;", ">");
  replace_all(s, "&quot;", "\"");
  replace_all(s, "&apos;", "'");
  // Must stay last: "&amp;lt;" has to become the text "&lt;", and replacing "&amp;" earlier would
  // turn it into "<".
  replace_all(s, "&amp;", "&");
  return s;
}

std::string text_runs(std::string_view text, std::string_view open, std::string_view close) {
  std::string out;
  ElementScanner runs(text, {open, close, NameEnd::kTagName, true});
  while (auto run = runs.next()) out += unescape_xml(run->content);
  return out;
}

}  // namespace app::office
