/*
 * Checks the text preview of Word files, both zipped DOCX packages and the older binary format. A
 * DOCX is read paragraph by paragraph from its document XML. When that yields only blanks, the
 * package is damaged or it inflates too far, the preview must equal that of the byte scan, which
 * collects readable runs from the raw bytes. The scan is also tested directly, first for UTF-16
 * text and then for the single-byte Cyrillic encoding. All files are built in memory by the
 * fixtures.
 */
#include <gtest/gtest.h>

#include "app/helpers/utils/office/doc_text.h"
#include "app/helpers/utils/office/office_preview.h"
#include "tests/unit/office/office_fixtures.h"

namespace {

// Uses the default read limits; the inflation test calls the extractor directly to lower them.
std::string word_preview(const fixtures::Bytes& bytes) {
  return app::extract_word_preview(bytes);
}

TEST(DocxPreview, ParagraphsJoinedByLineFeeds) {
  // Line feeds separate paragraphs, so an empty one shows as a doubled feed. In the self-closing
  // row, a, two empty paragraphs and b make four lines and three feeds. Blank paragraphs at the
  // end vanish with the trailing white space, but leading spaces stay.
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } const cases[] = {
      {"plain", fixtures::docx_body({"Первый абзац", "", "Third & last"}), "Первый абзац\n\nThird & last"},
      {"runs concatenate",
       R"(<w:body><w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:t xml:space="preserve">lo </w:t></w:r></w:p></w:body>)",
       "Hello"},
      {"trailing white space removed", fixtures::docx_body({"  text  ", " ", ""}), "  text"},
      {"escapes", R"(<w:p><w:r><w:t>a &lt; b &amp;&amp; c &quot;d&quot; &apos;e&apos;</w:t></w:r></w:p>)",
       "a < b && c \"d\" 'e'"},
      // Tab and table tags start with "<w:t" too; they are not text runs.
      {"tabs and tables",
       R"(<w:tbl><w:tr><w:tc><w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
       R"(<w:r><w:tab/><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
       "cell"},
      {"self-closing paragraph is an empty line",
       R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/><w:p w:rsidR="1"/>)"
       R"(<w:p><w:r><w:t>b</w:t></w:r></w:p>)",
       "a\n\n\nb"},
      {"paragraph properties are not paragraphs", R"(<w:p><w:pPr/><w:r><w:t>x</w:t></w:r></w:p>)", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(word_preview(fixtures::make_docx(c.body)), c.text) << c.name;
}

TEST(DocxPreview, AtMost200Paragraphs) {
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 250; ++i) paragraphs.push_back("p" + std::to_string(i));
  const std::string text = word_preview(fixtures::make_docx(fixtures::docx_body(paragraphs)));
  // Of p0 to p249 the first 200 are kept, ending with p199, and 200 lines have 199 feeds between
  // them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 199);
  EXPECT_TRUE(text.ends_with("\np199"));
}

TEST(DocxPreview, BlankOrDamagedDocxFallsBackToTheByteScan) {
  // A document holding only spaces counts as blank. The note sits in another entry of the package,
  // so finding it proves that the whole file was scanned and not just the document XML.
  const auto blank = fixtures::make_zip(
      {{"word/document.xml", fixtures::docx_body({"   "})}, {"notes.txt", "Hidden plain notes here"}}, true);
  EXPECT_EQ(word_preview(blank), app::office::doc_readable_text(blank));
  EXPECT_NE(word_preview(blank).find("Hidden plain notes here"), std::string::npos);

  // The control bytes after PK end that run, and two letters are too short to keep, so only the
  // sentence remains.
  const auto damaged = fixtures::bytes_of("PK\x03\x04 broken package with readable words inside");
  EXPECT_EQ(word_preview(damaged), "broken package with readable words inside");
}

TEST(DocxPreview, InflatingPastTheLimitFallsBackToTheByteScan) {
  // The text inflates to 2,097,152 bytes against a limit of 1,048,576. Passing the limit drops the
  // XML route altogether instead of returning the first part, while the default limits let the
  // whole text through.
  const auto bytes = fixtures::make_docx(fixtures::docx_body({std::string(2 << 20, 'a')}));
  app::OfficeReadLimits limits;
  limits.max_inflated_bytes = 1 << 20;
  EXPECT_EQ(app::extract_word_preview(bytes, limits), app::office::doc_readable_text(bytes));
  EXPECT_EQ(app::extract_word_preview(bytes).size(), std::size_t{2} << 20);
}

TEST(DocPreview, Utf16RunsFromAWordFile) {
  // Four bytes come first, an even number, so the UTF-16 text keeps its two-byte alignment. The
  // carriage return and the control characters end runs, and the final "zz" is too short to count.
  fixtures::Bytes stream = {0x00, 0x00, 0x01, 0x00};
  const auto text = fixtures::utf16le(u"Договор поставки №17\r\x01\x03Second «part» — ok\x02zz");
  stream.insert(stream.end(), text.begin(), text.end());
  const auto doc = fixtures::make_ole({{u"WordDocument", stream}});
  // The container's own directory names are readable runs as well.
  EXPECT_EQ(word_preview(doc), "Root Entry\nWordDocument\nДоговор поставки №17\nSecond «part» — ok");
}

TEST(DocPreview, RunRules) {
  // Runs of two or three letters are dropped, and so is 12345, which is long enough but has no
  // letters. The four letters of " abcd " are enough, and the spaces around them are trimmed.
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  } const cases[] = {
      {"too short or too few letters dropped",
       u"ab\x01"
       u"abc\x01"
       u"12345\x01"
       u" abcd \x01"
       u"Ёж и ёлка",
       "abcd\nЁж и ёлка"},
      {"open run at the end counts", u"\x01Конец документа", "Конец документа"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::office::doc_readable_text(fixtures::utf16le(c.text)), c.expected) << c.name;
}

TEST(DocPreview, Cp1251WhenUtf16FindsAlmostNothing) {
  // Read as UTF-16 these bytes give next to nothing, which triggers the single-byte reading. The
  // length rule still holds there and removes "ab".
  fixtures::Bytes bytes = {0x00, 0x01, 0x02};
  const auto text = fixtures::cp1251(
      u"Новогодняя ёлка\x01"
      u"ab\x01"
      u"Итого 5 шт");
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0x05);
  EXPECT_EQ(word_preview(bytes), "Новогодняя ёлка\nИтого 5 шт");
}

TEST(DocPreview, AtMost200Runs) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"word" + std::u16string(1, u'\x01');
  const std::string out = app::office::doc_readable_text(fixtures::utf16le(text));
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 199);
}

TEST(DocPreview, EmptyAndOddLengthInput) {
  EXPECT_EQ(word_preview({}), "");
  // The explicit length keeps the embedded zeros, where a plain C string would stop after the
  // first letter. Nine bytes leave the last one without a partner; the answer is empty text, not
  // an error.
  EXPECT_EQ(app::office::doc_readable_text(fixtures::bytes_of(std::string_view("a\0b\0c\0d\0e", 9))), "");
}

}  // namespace
