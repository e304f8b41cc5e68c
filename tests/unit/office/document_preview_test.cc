/*
 * Pins how a file name and a content type together select a preview kind, and how raw bytes become
 * text that can be displayed. Both tests run tables of input and expected result, and each failure
 * names its row. The kind table concentrates on cases where name and type disagree or one of them
 * is missing.
 */
#include "app/helpers/utils/office/document_preview.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/unit/office/office_fixtures.h"

namespace {

using app::DocumentPreviewKind;
using K = DocumentPreviewKind;

// An empty `kind` means that the file has no preview.
struct KindCase {
  const char* name;
  const char* content_type;
  std::optional<K> kind;
};

TEST(DocumentPreviewKind, FirstPassingTestDecides) {
  // The order of the checks shows where the two hints conflict: a.txt sent as image/png is an
  // image, report.docx sent as application/pdf is a PDF, and book.xls sent as text/csv is text. A
  // generic type such as application/zip leaves book.xlsx to its extension.
  const KindCase cases[] = {
      {"Report.PDF", "", K::pdf},
      {"a.txt", "image/png", K::image},
      {"report.docx", "application/pdf", K::pdf},
      {"notes.MD", "", K::markdown},
      {"readme", "text/markdown", K::markdown},
      {"data", "application/json", K::text},
      {"data", "text/plain; charset=utf-8", K::text},
      {"book.xlsx", "application/zip", K::sheet},
      {"letter", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", K::word},
      {"old", "application/MSWORD", K::word},
      {"table", "application/vnd.ms-excel", K::sheet},
      {"photo.svg", "image/svg+xml", std::nullopt},
      {"photo", "image/HEIC", K::image},
      {"scan.TIFF", "", K::image},
      {"backup.TAR.GZ", "", K::archive},
      {"logs.tgz", "", K::archive},
      {"x.zip", "", K::archive},
      {"dump.tar.xz", "", K::archive},
      {"a.bz2", "", K::archive},
      {"blob", "application/x-gzip", K::archive},
      {"blob", "application/x-tar", K::archive},
      {"a.7z", "", std::nullopt},
      {"a.7z", "application/x-7z-compressed", std::nullopt},
      {"notes", "", std::nullopt},
      {"notes.", "", std::nullopt},
      {"  spaced.pdf  ", "", K::pdf},
      {".pdf", "", K::pdf},
      {"book.xls", "text/csv", K::text},
      {"page.html", "text/html", K::text},
      {"x.bin", "application/octet-stream", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::document_preview_kind(c.name, c.content_type), c.kind)
        << c.name << " | " << c.content_type;
    EXPECT_EQ(app::is_document_previewable(c.name, c.content_type), c.kind.has_value()) << c.name;
  }
}

TEST(DocumentPreviewText, MalformedSequencesBecomeReplacementCharacters) {
  // One literal is split after \xFF because a hex escape consumes every hex digit that follows,
  // and c and d are hex digits. The number of U+FFFD matters too: a valid but cut prefix gives
  // one, while C0 AF gives one for each byte.
  struct Case {
    std::string bytes;
    std::string text;
  } const cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\xEF\xBB\xBFkeeps BOM", "\xEF\xBB\xBFkeeps BOM"},
      {"ab\xFF"
       "cd",
       "ab\xEF\xBF\xBD"
       "cd"},
      {"\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},  // "При"
      {"cut \xE2\x82", "cut \xEF\xBF\xBD"},                      // truncated three-byte sequence: one U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate: three
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::decode_document_preview_text(fixtures::bytes_of(c.bytes)), c.text) << c.bytes;
}

}  // namespace
