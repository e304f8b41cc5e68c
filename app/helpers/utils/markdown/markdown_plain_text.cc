/*
 * Recognises markdown in a notification text and reduces it to plain text with two tables of
 * regular expressions. notification_plain_text asks the detection table first and runs the
 * stripping table after a match. Both stages work on a copy with LF line breaks, converted for
 * ICU. The tables are function-local statics, built at the first call and shared by later ones.
 * Stripping feeds the result of one step into the next, which makes the order of the steps part of
 * the behaviour.
 */
#include "app/helpers/utils/markdown/markdown_plain_text.h"

#include <array>
#include <exception>
#include <string>

#include "app/helpers/utils/markdown/icu_regex.h"
#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {

using icu_class::kNotSpace;
using icu_class::kSpace;
using icu_class::kWord;

// Named character classes cannot be joined by literal concatenation, so the patterns are put
// together at run time.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

// JavaScript's [^*\s].
constexpr std::string_view kNotStarOrSpace = R"([^*\t\n\x{0B}\f\r\p{Zs}\x{2028}\x{2029}\x{FEFF}])";
// JavaScript's [\w*].
constexpr std::string_view kWordOrStar = R"((?-i:[A-Za-z0-9_*]))";

// One match is enough. Emphasis with a single star needs a non-blank right after the opening star
// and no word character before it, so neither "2 * 3 * 4" nor "2*3*4" counts as markdown.
const std::array<IcuRegex, 15>& detection_patterns() {
  constexpr uint32_t f = IcuRegex::kMultiLine | IcuRegex::kIgnoreCase;
  static const std::array<IcuRegex, 15> patterns{
      IcuRegex(cat({"^:::(left|center|right)", kSpace, "*$"}), f),
      IcuRegex(cat({"^#{1,6}", kSpace, "+", kNotSpace}), f),
      IcuRegex("```", f),
      IcuRegex(R"(!\[[^\]]*\]\([^)]+\))", f),
      IcuRegex(R"(\[[^\]]+\]\([^)]+\))", f),
      IcuRegex(cat({"<span", kSpace, "+style="}), f),
      IcuRegex(R"(\*\*[^*\n]+\*\*)", f),
      IcuRegex(R"(__[^_\n]+__)", f),
      IcuRegex(cat({"(?<!", kWordOrStar, R"()\*)", kNotStarOrSpace, R"([^*\n]*\*(?!)", kWord, ")"}), f),
      IcuRegex(cat({"^>", kSpace, "+", kNotSpace}), f),
      IcuRegex(cat({"^[-*+]", kSpace, "+", kNotSpace}), f),
      IcuRegex(cat({R"(^[0-9]+\.)", kSpace, "+", kNotSpace}), f),
      IcuRegex("^---+$", f),
      IcuRegex("`[^`]+`", f),
      IcuRegex(R"(^\|.+\|)", f),
  };
  return patterns;
}

// The literal matters for kLiteral alone; kGroup keeps the captured part of the match.
struct StripStep {
  IcuRegex pattern;
  enum { kRemove, kGroup, kLiteral } action;
  const char16_t* literal = u"";
};

// Images go before links, or the link pattern would match inside "![a](b)" and leave "!a". List
// markers go before emphasis, or the first star of "* a *b*" would pair with the second. The last
// three steps tidy up: bars become spaces, then blanks before a line break go, then three or more
// breaks shrink to two.
const std::array<StripStep, 21>& strip_steps() {
  constexpr uint32_t m = IcuRegex::kMultiLine;
  using S = StripStep;
  static const std::array<StripStep, 21> steps{
      S{IcuRegex(cat({"^:::(left|center|right)", kSpace, "*$"}), m), S::kRemove},
      S{IcuRegex(cat({"^:::", kSpace, "*$"}), m), S::kRemove},
      S{IcuRegex(R"(```[^\n]*\n([\s\S]*?)```)"), S::kGroup},
      S{IcuRegex(R"(!\[([^\]]*)\]\([^)]+\))"), S::kGroup},
      S{IcuRegex(R"(\[([^\]]+)\]\([^)]+\))"), S::kGroup},
      S{IcuRegex(cat({"<span", kSpace, R"(+style="[^"]*")", kSpace, R"(*>([\s\S]*?)</span>)"}),
                 IcuRegex::kIgnoreCase),
        S::kGroup},
      S{IcuRegex("</?[a-zA-Z][^>]*>"), S::kRemove},
      S{IcuRegex(cat({"^#{1,6}", kSpace, "+"}), m), S::kRemove},
      S{IcuRegex(cat({"^>", kSpace, "?"}), m), S::kRemove},
      S{IcuRegex(cat({"^[-*+]", kSpace, "+"}), m), S::kRemove},
      S{IcuRegex(cat({R"(^[0-9]+\.)", kSpace, "+"}), m), S::kRemove},
      S{IcuRegex("^---+$", m), S::kRemove},
      S{IcuRegex(R"(\*\*([^*\n]+)\*\*)"), S::kGroup},
      S{IcuRegex(R"(__([^_\n]+)__)"), S::kGroup},
      S{IcuRegex(cat({"(?<!", kWordOrStar, R"()\*([^*\n]+)\*(?!)", kWord, ")"})), S::kGroup},
      S{IcuRegex(cat({"(?<!", kWord, R"()_([^_\n]+)_(?!)", kWord, ")"})), S::kGroup},
      S{IcuRegex(R"(~~([^~\n]+)~~)"), S::kGroup},
      S{IcuRegex("`([^`]+)`"), S::kGroup},
      S{IcuRegex(R"(\|)"), S::kLiteral, u" "},
      S{IcuRegex(R"([ \t]+\n)"), S::kLiteral, u"\n"},
      S{IcuRegex(R"(\n{3,})"), S::kLiteral, u"\n\n"},
  };
  return steps;
}

}  // namespace

bool looks_like_notification_markdown(std::string_view text) {
  const std::string normalized = markdown_text::normalize_line_breaks(text);
  if (markdown_text::is_blank(normalized)) return false;
  const icu::UnicodeString u = to_unicode(normalized);
  try {
    for (const IcuRegex& re : detection_patterns()) {
      if (re.search(u)) return true;
    }
  } catch (const std::runtime_error&) {
    // The matcher ran out of its backtracking stack: too unusual to strip.
  }
  return false;
}

std::string strip_notification_markdown(std::string_view text) {
  const std::string normalized = markdown_text::normalize_line_breaks(text);
  icu::UnicodeString u = to_unicode(normalized);
  try {
    for (const StripStep& step : strip_steps()) {
      switch (step.action) {
        case StripStep::kRemove:
          u = step.pattern.replace_all(u, icu::UnicodeString());
          break;
        case StripStep::kGroup:
          u = step.pattern.replace_with_group(u);
          break;
        case StripStep::kLiteral:
          u = step.pattern.replace_all(u, icu::UnicodeString(step.literal));
          break;
      }
    }
  } catch (const std::runtime_error&) {
    // At this point u may be stripped halfway, so the fallback starts again from the unstripped
    // text.
    return std::string(markdown_text::trim(normalized));
  }
  return std::string(markdown_text::trim(to_utf8(u)));
}

std::string notification_plain_text(std::string_view text) {
  // Stripping alone would take the stars out of "2 * 3 * 4", hence the check first. Text not taken
  // for markdown also keeps its CR LF breaks and outer blanks.
  if (text.empty() || !looks_like_notification_markdown(text)) return std::string(text);
  return strip_notification_markdown(text);
}

}  // namespace app
