// The plain-text form of markdown titles and bodies, for notification tiles
// and desktop notifications, which cannot show formatting.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The text unchanged when it is empty or does not look like markdown,
// otherwise stripped of its markup.
std::string notification_plain_text(std::string_view text);

// Whether any of the usual markdown constructs appears in the text.
bool looks_like_notification_markdown(std::string_view text);

// Removes fences, markers, emphasis and tags, keeping link texts, image
// descriptions and the content of code and styled spans.
std::string strip_notification_markdown(std::string_view text);

}  // namespace app
