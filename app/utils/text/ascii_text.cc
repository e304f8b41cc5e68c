/*
 * Trims and lower-cases by ASCII rules whatever the locale, leaving bytes outside ASCII unchanged.
 */
#include "app/utils/text/ascii_text.h"

#include <glib.h>

namespace app {

std::string trim_ascii(std::string_view text) {
  auto begin = text.begin();
  auto end = text.end();
  while (begin != end && g_ascii_isspace(*begin)) ++begin;
  while (end != begin && g_ascii_isspace(*(end - 1))) --end;
  // Text of white space alone leaves begin equal to end, giving an empty string.
  return std::string(begin, end);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

}  // namespace app
