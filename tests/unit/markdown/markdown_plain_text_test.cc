/*
 * Checks how markdown is reduced to plain text for notifications, which texts count as markdown in
 * the first place, and which link targets are accepted. The first two belong together: a text
 * without any recognised pattern comes back untouched, so blanks are tidied only after a pattern
 * was found. The tests are tables of inputs, with the input itself as the failure message.
 */
#include "app/helpers/utils/markdown/markdown_plain_text.h"

#include <gtest/gtest.h>

#include "app/helpers/utils/markdown/markdown_link.h"

namespace app {
namespace {

struct PlainCase {
  const char* input;
  const char* expected;
};

class NotificationPlainText : public testing::TestWithParam<PlainCase> {};

TEST_P(NotificationPlainText, Strips) {
  EXPECT_EQ(notification_plain_text(GetParam().input), GetParam().expected) << GetParam().input;
}

// Table bars turn into blanks and the ends are trimmed, so "| a | b |" keeps three blanks between
// its cells. Runs of line breaks shrink to one empty line: four breaks before "**b**" come out as
// two.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationPlainText,
    testing::Values(
        PlainCase{"", ""}, PlainCase{"plain words", "plain words"},
        // Nothing looks like markdown: returned as it is, blanks included.
        PlainCase{"  2 * 3 = 6  ", "  2 * 3 = 6  "}, PlainCase{"**bold** _it_", "bold it"},
        PlainCase{"| a | b |", "a   b"}, PlainCase{"# Title\r\nline", "Title\nline"},
        PlainCase{":::center\n# Heading\n:::\n[link](http://x) ![alt](i.png)", "Heading\n\nlink alt"},
        PlainCase{"> quoted\n- item\n1. first\n---\nend", "quoted\nitem\nfirst\n\nend"},
        PlainCase{"```js\ncode\n```", "code"}, PlainCase{"use `x` and ~~y~~ **z**", "use x and y z"},
        PlainCase{"<span style=\"color:#FF0000\">red</span> <b>b</b> **c**", "red b c"},
        PlainCase{"<SPAN style=\"font-size:18px\">big</SPAN> and *em*", "big and em"},
        PlainCase{"- [ ] task\n- [x] done", "[ ] task\n[x] done"}, PlainCase{"a  \n\n\n\n**b**", "a\n\nb"},
        // Underscores inside words are not emphasis; ASCII word characters only.
        PlainCase{"**x** snake_case_name", "x snake_case_name"}, PlainCase{"**x** é_a_", "x éa"}));

TEST(LooksLikeNotificationMarkdown, EachPatternAndNonMarkdown) {
  for (const char* yes : {":::LEFT", "## h", "```", "![a](b)", "[a](b)", "<span  style=", "**a**", "__a__",
                          "x *a* y", ">  q", "+ item", "12. item", "-----", "`c`", "|a|"}) {
    EXPECT_TRUE(looks_like_notification_markdown(yes)) << yes;
  }
  // Near misses, each short of one detail: "#nohash" has no blank after the mark, "x|y|" does not
  // start with a bar, and the last one has its two pairs of stars on different lines.
  for (const char* no :
       {"   \r\n  ", "a * b * c", "word*star*", "#nohash", "-no space", "1.no", "x|y|", "**\n**"}) {
    EXPECT_FALSE(looks_like_notification_markdown(no)) << no;
  }
}

TEST(SafeLink, OnlyWebAndMail) {
  // Blanks around the address and capitals in the scheme do not matter.
  for (const char* safe :
       {"http://a.example", " https://a.example/p?q=1 ", "MAILTO:x@y.example", "HTTPS://A"}) {
    EXPECT_TRUE(is_safe_broadcast_markdown_link(safe)) << safe;
  }
  // A target without a scheme is refused as well, so relative paths and bare page names do not
  // pass.
  for (const char* unsafe : {"", "  ", "javascript:alert(1)", "file:///etc/passwd", "/relative", "page.html",
                             "ftp://a.example", "data:text/html,x"}) {
    EXPECT_FALSE(is_safe_broadcast_markdown_link(unsafe)) << unsafe;
  }
}

}  // namespace
}  // namespace app
