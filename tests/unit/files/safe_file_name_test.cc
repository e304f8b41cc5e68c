// Names proposed in the save dialog.
#include "app/helpers/utils/files/safe_file_name.h"

#include <gtest/gtest.h>

namespace {

// A name is cut down to its last part after either kind of slash, and whatever is left empty or is
// just dots that mean a folder falls back to "file".
TEST(SafeFileName, KeepsOnlyASafeBaseName) {
  // 300 letters plus ".pdf" make 304 bytes. The expected name has 251 letters and the 4 of the
  // extension, 255 in all, so the stem gives way.
  const std::string long_stem(300, 'a');
  const struct {
    const char* name;
    std::string input;
    std::string out;
  } cases[] = {
      {"plain", "report.pdf", "report.pdf"},
      {"unix folders", "../../etc/passwd", "passwd"},
      {"windows folders", "C:\\Users\\x\\scan.png", "scan.png"},
      {"trailing separator", "dir/", "file"},
      {"dot", ".", "file"},
      {"dot dot", "..", "file"},
      {"dot dot after a folder", "a/..", "file"},
      {"control characters", "a\nb\tc\x01.txt", "abc.txt"},
      {"direction override", "gpj\u202E.exe", "gpj.exe"},
      {"surrounding blanks", "  name.txt \u00A0", "name.txt"},
      {"empty", "", "file"},
      {"only controls", "\x7f\x1b", "file"},
      {"Cyrillic stays", "Акт сверки.xlsx", "Акт сверки.xlsx"},
      {"invalid UTF-8 becomes a replacement", "a\xff.txt", "a\uFFFD.txt"},
      {"too long keeps the extension", long_stem + ".pdf", std::string(251, 'a') + ".pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::safe_file_base_name(c.input), c.out);
  }
  // The second argument takes the place of the default "file" when nothing is left.
  EXPECT_EQ(app::safe_file_base_name("/", "documents.zip"), "documents.zip");
}

}  // namespace
