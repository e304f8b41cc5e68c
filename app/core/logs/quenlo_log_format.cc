/*
 * Splits a log text into coloured runs for display. The text must open with a version marker that
 * quenlo_log_syntax_for knows; otherwise highlight_quenlo_log returns it whole as one plain run.
 * Highlighter goes line by line and carries two pieces of state between lines: the depth of open
 * JSON brackets, and whether a call line is due after a header. No character is dropped, so the
 * runs joined in order give back the input.
 */
#include "app/core/logs/quenlo_log_format.h"

#include <algorithm>
#include <array>

namespace app {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kMarkerOpen = "{quenlo=\"";
constexpr int kBold = 700;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Word characters as "\b" sees them; any non-ASCII byte counts as a letter.
bool is_word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || is_digit(c) || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_';
}

bool is_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), is_space);
}

std::string_view trim_left(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  return s.substr(i);
}

std::string_view trim(std::string_view s) {
  s = trim_left(s);
  std::size_t n = s.size();
  while (n > 0 && is_space(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Length of the marker {quenlo="<version>"} at the start of `s`, or 0.
std::size_t marker_length(std::string_view s, std::string_view* version = nullptr) {
  if (!s.starts_with(kMarkerOpen)) return 0;
  // The closing quote is searched for after the opening part, and an empty version is refused. For
  // {quenlo="1"} the quote is at index 10, so the length is 12.
  const auto close = s.find('"', kMarkerOpen.size());
  if (close == std::string_view::npos || close == kMarkerOpen.size()) return 0;
  if (close + 1 >= s.size() || s[close + 1] != '}') return 0;
  if (version) *version = s.substr(kMarkerOpen.size(), close - kMarkerOpen.size());
  return close + 2;
}

std::size_t utf8_length(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  // A stray continuation byte or an invalid lead counts as one byte, so a scan still moves on.
  return 1;
}

// "REQ", "RES", "ERR" or "MSG", then white space: the tag's colour.
std::optional<std::uint32_t> header_color(std::string_view line, const QuenloLogPalette& p) {
  // White space after the tag is required, so "REQUEST" or a bare "REQ" is no header.
  if (line.size() < 4 || !is_space(line[3])) return std::nullopt;
  const auto tag = line.substr(0, 3);
  if (tag == "REQ") return p.request;
  if (tag == "RES") return p.response;
  if (tag == "ERR") return p.error;
  if (tag == "MSG") return p.message;
  return std::nullopt;
}

// A line ending in a bracketed status "(text)([status])(space)" with text not
// blank.
struct StatusSplit {
  std::string_view head;
  std::string_view bracket;
  std::string_view tail;
};

// Scans back from the last ] to the nearest [. For "gRPC Login [404] " the head is "gRPC Login ",
// the bracket "[404]" and the tail one space. A second ] on the way, an empty [] or a blank head
// gives none.
std::optional<StatusSplit> split_status(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && is_space(line[end - 1])) --end;
  if (end == 0 || line[end - 1] != ']') return std::nullopt;
  const std::size_t close = end - 1;
  std::size_t open = close;
  while (open > 0) {
    --open;
    if (line[open] == ']') return std::nullopt;
    if (line[open] == '[') break;
  }
  if (line[open] != '[' || close - open < 2) return std::nullopt;
  StatusSplit split{line.substr(0, open), line.substr(open, close - open + 1), line.substr(close + 1)};
  if (is_blank(split.head)) return std::nullopt;
  return split;
}

bool is_fail_status(std::string_view bracket) {
  const auto inner = trim(bracket.substr(1, bracket.size() - 2));
  // A 4xx or 5xx code has to end after three digits: "404" and "500 Internal" are failures, while
  // "4040" goes on to the word test.
  if (inner.size() >= 3 && (inner[0] == '4' || inner[0] == '5') && is_digit(inner[1]) && is_digit(inner[2]) &&
      (inner.size() == 3 || !is_word_char(inner[3]))) {
    return true;
  }
  const std::string l = lower(inner);
  for (std::string_view word : {"error", "fail", "unauth", "denied", "invalid"}) {
    if (l.find(word) != std::string::npos) return true;
  }
  return false;
}

bool looks_like_json_line(std::string_view line) {
  const auto t = trim_left(line);
  if (t.empty()) return false;
  const char c = t[0];
  if (c == '{' || c == '[' || c == '}' || c == ']' || c == '"') return true;
  const std::string l = lower(t.substr(0, std::min<std::size_t>(t.size(), 5)));
  const bool starts = l.starts_with("true") || l.starts_with("false") || l.starts_with("null") ||
                      is_digit(t[0]) || (t.size() > 1 && t[0] == '-' && is_digit(t[1]));
  if (!starts) return false;
  // A bare number or word may also open a line of prose, so it counts as JSON just when the line
  // ends like an element: "12," does, "12 items" does not.
  const auto body = trim(t);
  const char last = body.empty() ? '\0' : body.back();
  return last == ',' || last == ']' || last == '}';
}

// Gives the index after the closing quote, or the line's end when the string is not closed. A
// backslash takes the next character with it, so for "a\"b" starting at 0 the escaped quote is
// passed over and the result is 6.
std::size_t scan_json_string(std::string_view line, std::size_t start) {
  std::size_t i = start + 1;
  while (i < line.size()) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      i += 2;
      continue;
    }
    if (line[i] == '"') return i + 1;
    ++i;
  }
  return line.size();
}

int json_depth_delta(std::string_view line) {
  int delta = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      // Brackets inside strings do not count: {"a": "}" gives +1.
      i = scan_json_string(line, i);
      continue;
    }
    if (c == '{' || c == '[') ++delta;
    if (c == '}' || c == ']') --delta;
    ++i;
  }
  return delta;
}

bool match_word(std::string_view line, std::size_t pos, std::string_view word) {
  // pos must not lie beyond the end of the line, or substr throws; json_line passes an index
  // inside it.
  if (line.substr(pos, word.size()) != word) return false;
  const std::size_t after = pos + word.size();
  return after >= line.size() || !is_word_char(line[after]);
}

class Highlighter {
 public:
  explicit Highlighter(const QuenloLogPalette& p) : p_(p) {}

  std::vector<StyledRun> run(std::string_view text) {
    int depth = 0;
    bool call_expected = false;
    std::size_t start = 0;
    for (;;) {
      const auto nl = text.find('\n', start);
      const bool last = nl == std::string_view::npos;
      const auto line = text.substr(start, last ? std::string_view::npos : nl - start);
      const std::string_view term = last ? "" : "\n";

      const bool header = header_color(line, p_).has_value();
      const bool marker = marker_length(line) > 0;
      // A new entry starts at depth 0, so an unbalanced body cannot carry JSON colouring into the
      // entries after it.
      if (header || marker) depth = 0;
      const bool json = depth > 0 || looks_like_json_line(line);

      if (header) {
        v1_line(line, term);
        call_expected = true;
      } else if (marker) {
        v1_line(line, term);
        call_expected = false;
      } else {
        // The line after a header is taken as the call line unless it is blank or looks like JSON;
        // in those cases the expectation is dropped.
        if (call_expected && is_blank(line)) call_expected = false;
        if (call_expected && !json) {
          call_line(line, term);
          call_expected = false;
        } else if (json) {
          json_line(line, term);
          // A stray } at depth 0 would give -1, and a { after it would then come out at 0 and lose
          // the JSON treatment of its body; the lower bound prevents that.
          depth = std::clamp(depth + json_depth_delta(line), 0, 999);
          call_expected = false;
        } else {
          v1_line(line, term);
        }
      }
      if (last) break;
      start = nl + 1;
    }
    // The move saves a copy of the member and leaves the object good for a single run.
    return std::move(runs_);
  }

 private:
  void add(std::string_view text, std::optional<std::uint32_t> color, int weight = 400) {
    if (!text.empty()) runs_.push_back({std::string(text), color, weight});
  }
  // Joins the end of a line with its line break, so both share one run.
  void add2(std::string_view a, std::string_view b, std::uint32_t color, int weight = 400) {
    std::string s(a);
    s += b;
    if (!s.empty()) runs_.push_back({std::move(s), color, weight});
  }

  void v1_line(std::string_view line, std::string_view term) {
    if (const auto n = marker_length(line)) {
      add(line.substr(0, n), p_.marker, kBold);
      add2(line.substr(n), term, p_.marker);
      return;
    }
    if (const auto color = header_color(line, p_)) {
      add2(line, term, *color, kBold);
      return;
    }
    if (const auto split = split_status(line)) {
      add(split->head, p_.text);
      if (is_fail_status(split->bracket)) {
        add(split->bracket, p_.failure, kBold);
      } else {
        add(split->bracket, p_.muted, 500);
      }
      add2(split->tail, term, p_.text);
      return;
    }
    add2(line, term, p_.text);
  }

  // Unlike in v1_line, a status that is no failure keeps the call colour and weight, so it blends
  // with the line.
  void call_line(std::string_view line, std::string_view term) {
    if (const auto split = split_status(line)) {
      add(split->head, p_.call, 600);
      if (is_fail_status(split->bracket)) {
        add(split->bracket, p_.failure, kBold);
      } else {
        add(split->bracket, p_.call, 600);
      }
      add2(split->tail, term, p_.call);
      return;
    }
    add2(line, term, p_.call, 600);
  }

  // Each branch moves i on by at least one byte, so the loop ends on malformed input too. The line
  // "id": 7, becomes a key, punctuation, text, a number and punctuation.
  void json_line(std::string_view line, std::string_view term) {
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t') {
        std::size_t j = i;
        while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
        add(line.substr(i, j - i), p_.text);
        i = j;
      } else if (c == '"') {
        const std::size_t end = scan_json_string(line, i);
        std::size_t k = end;
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
        if (k < line.size() && line[k] == ':') {
          add(line.substr(i, end - i), p_.key, 600);
        } else {
          add(line.substr(i, end - i), p_.string, 400);
        }
        i = end;
      } else if (c == '-' || is_digit(c)) {
        std::size_t j = i + 1;
        while (j < line.size() &&
               (is_digit(line[j]) || line[j] == '.' || line[j] == 'e' || line[j] == 'E' || line[j] == '+')) {
          ++j;
        }
        add(line.substr(i, j - i), p_.number);
        i = j;
      } else if (match_word(line, i, "true") || match_word(line, i, "false") || match_word(line, i, "null")) {
        const std::size_t n = line[i] == 'f' ? 5 : 4;
        add(line.substr(i, n), p_.literal, 600);
        i += n;
      } else if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':') {
        add(line.substr(i, 1), p_.punctuation);
        ++i;
      } else {
        // The character is taken whole so that no run splits a UTF-8 sequence; min covers a
        // sequence cut off at the end of the line.
        const std::size_t n = std::min(utf8_length(c), line.size() - i);
        add(line.substr(i, n), p_.text);
        i += n;
      }
    }
    // The line break gets a run of its own without a colour, as it belongs to no token.
    if (!term.empty()) runs_.push_back({std::string(term), std::nullopt, 400});
  }

  const QuenloLogPalette& p_;
  std::vector<StyledRun> runs_;
};

}  // namespace

std::optional<std::string> parse_quenlo_log_marker(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::string_view version;
  if (marker_length(text, &version) == 0) return std::nullopt;
  return std::string(version);
}

std::optional<QuenloLogSyntax> quenlo_log_syntax_for(std::string_view version) {
  // An unknown version gives none, and the text then shows as one plain run.
  if (version == kQuenloLogFormatVersion) return QuenloLogSyntax::kV1;
  return std::nullopt;
}

QuenloLogPalette QuenloLogPalette::from_text_color(std::uint32_t text_argb) {
  QuenloLogPalette p;
  p.text = text_argb;
  // Keeps red, green and blue and replaces the alpha byte: 0xFF112233 becomes 0x8C112233, as 140
  // is 0x8C.
  p.muted = (text_argb & 0x00FFFFFFu) | (140u << 24);
  return p;
}

bool is_quenlo_highlightable_log(std::string_view text) {
  const auto version = parse_quenlo_log_marker(text);
  return version && quenlo_log_syntax_for(*version).has_value();
}

std::vector<StyledRun> highlight_quenlo_log(std::string_view text, const QuenloLogPalette& palette) {
  if (!is_quenlo_highlightable_log(text)) return {StyledRun{std::string(text), palette.text, 400}};
  return Highlighter(palette).run(text);
}

}  // namespace app
