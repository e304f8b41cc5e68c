/*
 * Checks how a document's file name is split into extension and stem, and what a typed new name
 * turns into for a rename. Two parameterized suites walk tables of rows, and a PrintTo for each
 * row type names the failing one.
 */
#include "app/helpers/utils/archive/document_filename.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace app {
namespace {

struct NameCase {
  std::string name;
  std::string extension;
  std::string stem;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << c.name << '"';
}

class DocumentFilenameSplit : public testing::TestWithParam<NameCase> {};

TEST_P(DocumentFilenameSplit, GivesExtensionAndStem) {
  EXPECT_EQ(document_filename_extension(GetParam().name), GetParam().extension);
  EXPECT_EQ(document_filename_stem(GetParam().name), GetParam().stem);
}

// The last dot splits, the extension keeps its dot and case, and outer blanks go. ".bashrc" is all
// extension with an empty stem; "ends." loses its dot and has no extension.
INSTANTIATE_TEST_SUITE_P(
    Names, DocumentFilenameSplit,
    testing::Values(NameCase{"Report.PDF", ".PDF", "Report"}, NameCase{"  spaced.txt \t", ".txt", "spaced"},
                    NameCase{"backup.tar.gz", ".gz", "backup.tar"}, NameCase{"README", "", "README"},
                    NameCase{"ends.", "", "ends"}, NameCase{".bashrc", ".bashrc", ""},
                    NameCase{"акт сверки.xlsx", ".xlsx", "акт сверки"}, NameCase{"", "", ""}));

struct PayloadCase {
  std::string typed;
  // No value when the typed name must not be sent.
  std::optional<std::string> payload;
};

void PrintTo(const PayloadCase& c, std::ostream* os) {
  *os << '"' << c.typed << '"';
}

class DocumentFilenamePayload : public testing::TestWithParam<PayloadCase> {};

TEST_P(DocumentFilenamePayload, AgainstPdf) {
  EXPECT_EQ(document_filename_update_payload(GetParam().typed, "contract.pdf"), GetParam().payload);
}

// The current extension is stripped in any case, another one is refused. "v1.2" counts as having
// the extension ".2", so it is refused as well.
INSTANTIATE_TEST_SUITE_P(Renames, DocumentFilenamePayload,
                         testing::Values(PayloadCase{"  new name  ", "new name"},
                                         PayloadCase{"new name.PDF", "new name"},
                                         PayloadCase{"new name.pdf", "new name"},
                                         PayloadCase{"new name.docx", std::nullopt},
                                         PayloadCase{".pdf", std::nullopt}, PayloadCase{"   ", std::nullopt},
                                         PayloadCase{"", std::nullopt}, PayloadCase{"v1.2", std::nullopt}));

}  // namespace
}  // namespace app
