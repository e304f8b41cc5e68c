/*
 * Pulls the invitation token out of pasted text by trimming it, dropping a matching scheme and
 * walking the path segments.
 */
#include "app/helpers/navigation/invite_link.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr clamps the length, so a text shorter than the prefix compares unequal instead of
  // reading past its end.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string extract_invite_token(std::string_view text) {
  const std::string trimmed = text::trim(text);
  std::string_view rest = trimmed;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (starts_with(rest, scheme)) {
      rest.remove_prefix(scheme.size());
      // The authority ends at the first "/", "?" or "#"; the path at "?" or "#".
      const auto path_at = rest.find('/');
      if (path_at == std::string_view::npos) return trimmed;
      std::string_view path = rest.substr(path_at);
      path = path.substr(0, path.find_first_of("?#"));
      std::string last;
      std::size_t at = 0;
      // For "/join/abc/" the segments are empty, join, abc, empty; skipping the empty ones leaves
      // abc despite the trailing slash.
      while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end > at) last = std::string(path.substr(at, end - at));
        at = end + 1;
      }
      return last.empty() ? trimmed : last;
    }
  }
  return trimmed;
}

}  // namespace app
