// Reading the HTML that markdown texts may carry (inline tags, entities and
// HTML blocks) into the document model, through gumbo.
#pragma once

#include <string_view>
#include <vector>

#include "app/helpers/utils/markdown/markdown_document.h"

namespace app {

// An HTML fragment inside a paragraph: text, the inline tags the renderer
// knows (strong, b, em, i, del, s, strike, code, a, br, img, span) and the
// text content of any other element.
std::vector<MarkdownInline> parse_html_inlines(std::string_view html);

// An HTML block: tables, paragraphs, headings, lists, quotes, code and rules
// become blocks, everything else inline content of a paragraph.
std::vector<MarkdownBlock> parse_html_blocks(std::string_view html);

// Decodes one entity such as "&amp;", "&#233;" or "&#x1F600;"; an unknown
// name stays as written.
std::string decode_html_entity(std::string_view entity);

}  // namespace app
