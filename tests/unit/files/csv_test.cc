// The CSV reader, the export encoding and the import's header check and
// rewrite, as tables of files and what comes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/csv_io.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using app::CsvIo;
using app::CsvRecord;
using Bytes = std::vector<std::uint8_t>;

// Copies byte for byte with no change of encoding, so a test can write a file as a string literal
// even when it is not valid UTF-8.
Bytes bytes(std::string_view s) {
  return Bytes(s.begin(), s.end());
}
std::string text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

struct ReadCase {
  const char* name;
  std::string input;
  char delimiter;
  std::vector<CsvRecord> records;
};

TEST(CsvReader, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks) {
  // A line end separates records rather than closing them: "a\n" gives a second record with one
  // empty field, just as empty text gives one such record.
  const std::vector<ReadCase> cases = {
      {"plain", "a;b\nc;d", ';', {{"a", "b"}, {"c", "d"}}},
      {"separator in quotes", "\"a;b\";c", ';', {{"a;b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\";x", ';', {{"say \"hi\"", "x"}}},
      {"line break in quotes", "\"two\nlines\";x\ny;z", ';', {{"two\nlines", "x"}, {"y", "z"}}},
      {"trailing line end", "a\n", ',', {{"a"}, {""}}},
      {"empty text", "", ',', {{""}}},
      {"empty fields", ",,", ',', {{"", "", ""}}},
      {"unclosed quote runs to the end", "\"a\nb", ',', {{"a\nb"}}},
      {"other delimiter is text", "a,b;c", ';', {{"a,b", "c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::csv::read_records(c.input, c.delimiter), c.records);
  }
}

TEST(CsvReader, WrittenRowsReadBackUnchanged) {
  // Each field holds something that could break a row if written bare: either delimiter, a quote,
  // a line feed, a carriage return, or spaces at the ends that must survive.
  const std::vector<CsvRecord> rows = {
      {"plain", "with;semicolon", "with,comma"},
      {"quote \" inside", "line\nbreak", "cr\rlf"},
      {"", " spaces ", "\"\""},
  };
  // Which field needs quotes depends on the delimiter: the one with a semicolon for ';', the one
  // with a comma for ','.
  for (char delimiter : {';', ','}) {
    std::string text;
    for (const auto& row : rows) text += app::csv::write_row(row, delimiter) + "\n";
    auto read = app::csv::read_records(text, delimiter);
    // write_row adds no line end, so the loop adds one after each row, and the last one opens an
    // extra record. The assertion also guards the pop_back below.
    ASSERT_EQ(read.size(), rows.size() + 1);
    read.pop_back();  // the empty record after the last line end
    EXPECT_EQ(read, rows) << delimiter;
  }
}

TEST(CsvExport, EncodesWithMarkAndCrLfAndQuotesWhatNeedsIt) {
  // The text stage joins with semicolons and plain line feeds; the byte order mark and CR LF come
  // only from the encoding stage.
  const std::string export_text =
      CsvIo::build_export_text({"Name", "Note"}, {{"bolt", "a;b"}, {"nut", "two\nlines"}, {"x\"y", ""}});
  EXPECT_EQ(export_text, "Name;Note\nbolt;\"a;b\"\nnut;\"two\nlines\"\n\"x\"\"y\";\n");
  // CR LF, a lone CR and a lone LF each become one CR LF, so an existing pair is not doubled. The
  // mark is a literal of its own because a hex escape would otherwise swallow the "a" after it.
  EXPECT_EQ(text(CsvIo::encode_for_download("a\r\nb\rc\n")),
            "\xEF\xBB\xBF"
            "a\r\nb\r\nc\r\n");
}

// The import against a three-column kind whose canonical names differ from
// the names users write.
const std::vector<std::string> kCanonical = {"name", "model", "qty"};
// Pairs names by position, so "Quantity" stands for "qty". It is built from kCanonical during
// static initialization, so it must stay below it in this file.
const app::CsvHeaderAliases kAliases = CsvIo::build_header_aliases(kCanonical, {"Name", "Model", "Quantity"});

// The test chooses its branch by whether `error` is empty, so a failing case must set it.
struct ImportCase {
  const char* name;
  std::string file;
  std::string out;  // empty: fails with `error`
  std::string error = "";
};

TEST(CsvImport, ChecksTheHeaderAndRewritesWithCommas) {
  // The delimiter comes from a usable sep line, else from counting. "name;model,qty" has one of
  // each, so the comma wins and the header splits into "name;model" and "qty", which is not the
  // three columns. Output is always joined by commas, so quotes are decided afresh: "a;b" loses
  // them and a,b gains them.
  const std::vector<ImportCase> cases = {
      {"mark, semicolons, user names, CR LF", "\xEF\xBB\xBFName;Model;Quantity\r\nbolt;M6;3\r\n",
       "name,model,qty\nbolt,M6,3\n"},
      {"any case and spaces", "  NAME , model ,QUANTITY\nbolt,M6,3", "name,model,qty\nbolt,M6,3"},
      {"sep line with commas in quoted header text", "sep=;\n\"name\";model;qty\na,b;c;1",
       "name,model,qty\n\"a,b\",c,1"},
      {"sep line in capitals with a comma", "SEP=,\nname;x,model,qty\n", "", app::kCsvInvalidHeader},
      {"unknown sep hint falls back to counting", "sep=|\nname;model;qty\na;b;1", "name,model,qty\na,b,1"},
      {"sep= alone is the header", "sep=\nname,model,qty", "", app::kCsvInvalidHeader},
      {"tie of one comma and one semicolon gives comma", "name;model,qty", "", app::kCsvInvalidHeader},
      {"blank lines before the header", "\n  \nname,model,qty\n\na,b,c", "name,model,qty\n\na,b,c"},
      {"semicolon inside quotes loses its quotes", "name;model;qty\n\"a;b\";\"x\";1",
       "name,model,qty\na;b,x,1"},
      {"quote is doubled", "name;model;qty\n\"say \"\"hi\"\"\";m;1",
       "name,model,qty\n\"say \"\"hi\"\"\",m,1"},
      {"quoted line break stays in one record", "name;model;qty\n\"two\nlines\";m;1\nb;n;2",
       "name,model,qty\n\"two\nlines\",m,1\nb,n,2"},
      {"a line of spaces is one field", "name,model,qty\n   ", "name,model,qty\n   "},
      {"order matters", "model,name,qty\na,b,c", "", app::kCsvInvalidHeader},
      {"extra column", "name,model,qty,x\n", "", app::kCsvInvalidHeader},
      {"only blank lines", "\n \n\n", "", app::kCsvEmpty},
      {"only a sep line", "sep=;", "", app::kCsvEmpty},
      {"Cyrillic header in a single-byte code page", "\xcd\xe0\xe8\xec,model,qty\n", "",
       app::kCsvInvalidHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error.empty()) {
      EXPECT_EQ(text(CsvIo::normalize_import(kCanonical, kAliases, bytes(c.file)).bytes), c.out);
    } else {
      // Caught by hand rather than with EXPECT_THROW, because the message tells which check
      // refused the file: an empty import and a wrong header throw the same type.
      try {
        CsvIo::normalize_import(kCanonical, kAliases, bytes(c.file));
        ADD_FAILURE() << "no failure";
      } catch (const app::CsvFormatError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
    }
  }
}

TEST(CsvImport, LatinOneBytesAreReadAsCharacters) {
  // A lone E9 is not valid UTF-8, so it is read as the Latin-1 character é and comes out as C3 A9.
  EXPECT_EQ(CsvIo::decode_bytes(bytes("caf\xe9")), "caf\xc3\xa9");
  EXPECT_EQ(CsvIo::decode_bytes(bytes("\xEF\xBB\xBF"
                                      "ok")),
            "ok");
  // The three bytes have the shape of a UTF-8 sequence for U+D800, so a check of the shape alone
  // would let them through. Refused, they are read one by one: ED gives C3 AD, A0 gives C2 A0, 80
  // gives C2 80.
  EXPECT_EQ(CsvIo::decode_bytes(bytes("\xed\xa0\x80")),
            "\xc3\xad\xc2\xa0\xc2\x80");  // a surrogate is no UTF-8
}

TEST(CsvHeaders, ExportOfThisSystemImportsIntoTheNineColumnKindInEitherLanguage) {
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  for (const char* code : {"en", "ru"}) {
    SCOPED_TRACE(code);
    // Without the language loaded, the localized headers compared below would prove nothing, so a
    // failure ends the test.
    ASSERT_TRUE(test::run_task(translator.change_language(app::Language::from_code(code))));
    const auto& nine = app::CsvHeaderController::nine_columns();
    const auto canonical = nine.canonical_headers(&translator);
    // The header is in the chosen language and the row has nine cells, two of them empty, to show
    // that empty cells keep their place.
    const auto exported = CsvIo::encode_for_download(
        CsvIo::build_export_text(nine.localized_headers(&translator),
                                 {{"Bolt", "Bolt, zinc", "M6", "A-1", "", "7700", "pcs", "3.5", ""}}));
    const auto result = nine.normalize_import_for_upload(exported, &translator);
    std::string expected;
    // The canonical names joined by commas, with no comma before the first.
    for (std::size_t i = 0; i < canonical.size(); ++i) expected += (i ? "," : "") + canonical[i];
    EXPECT_EQ(text(result.bytes), expected + "\nBolt,\"Bolt, zinc\",M6,A-1,,7700,pcs,3.5,\n");
    // The product catalogue expects seven columns.
    EXPECT_THROW(app::CsvHeaderController::seven_columns().normalize_import_for_upload(exported, &translator),
                 app::CsvFormatError);
  }
  // English headers pass while the interface speaks Russian.
  const auto english = app::CsvHeaderController::seven_columns().english_headers(&translator);
  std::string header;
  for (std::size_t i = 0; i < english.size(); ++i) header += (i ? ";" : "") + english[i];
  // The translator is still on "ru", the last language of the loop above. The file is a header
  // with no rows, which is accepted too.
  EXPECT_NO_THROW(
      app::CsvHeaderController::seven_columns().normalize_import_for_upload(bytes(header), &translator));
}

TEST(CsvHeaders, AManyMegabyteImportIsRewrittenWhileTheMainLoopTurns) {
  const auto& nine = app::CsvHeaderController::nine_columns();
  std::string file;
  for (const auto& name : nine.canonical_headers()) file += (file.empty() ? "" : ";") + name;
  file += "\r\n";
  // Nine cells, the last one empty. The quoted semicolon keeps the row from being split at every
  // ';', and the 200 filler characters bring it to 241 bytes, so 16 MiB takes about 69,600 rows.
  const std::string row = "Bolt;\"Bolt; zinc\";M6;A-1;" + std::string(200, 'x') + ";7700;pcs;3.5;\r\n";
  while (file.size() < 16 * 1024 * 1024) file += row;
  // Starts counting before the rewrite does. A rewrite on the main loop's own thread would hold
  // the loop up and leave the count at zero.
  test::MainLoopTicks ticks;
  const auto result = test::run_task(nine.normalize_import_off_loop(bytes(file)), std::chrono::seconds(120));
  EXPECT_GT(ticks.count(), 0) << "the file was rewritten on the UI thread";
  // Every input line ended in CR LF, so a single CR left over means the line ends were not
  // rewritten.
  EXPECT_EQ(text(result.bytes).find('\r'), std::string::npos);
  // A refusal raised off the main loop must still reach the awaiting caller as the same exception
  // type.
  EXPECT_THROW(test::run_task(nine.normalize_import_off_loop(bytes("no;header\n1;2\n"))),
               app::CsvFormatError);
}

}  // namespace
