// Names for saved files and archive entries from any text: never a path
// separator, never "", "." or "..", never over 255 bytes, UTF-8 when the
// text was, and an archive entry name is never one already used. The first
// byte says how many names are already used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/helpers/utils/archive/document_zip.h"
#include "app/helpers/utils/files/safe_file_name.h"
#include "fuzz/fuzz_check.h"

namespace {

void check_name(const std::string& name, std::string_view from) {
  FUZZ_CHECK(!name.empty() && name != "." && name != "..");
  FUZZ_CHECK(name.size() <= 255);
  FUZZ_CHECK(name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
  if (fuzz::is_utf8(from)) FUZZ_CHECK(fuzz::is_utf8(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string safe = app::safe_file_base_name(name);
  check_name(safe, name);
  FUZZ_CHECK(safe.size() <= app::kMaxFileNameBytes);
  for (const char c : safe) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);

  std::unordered_set<std::string> used;
  const int taken = data[0] % 8;
  for (int i = 0; i < taken; ++i) {
    const std::string next = app::unique_archive_entry_name(name, used);
    check_name(next, name);
    FUZZ_CHECK(!used.contains(next));
    used.insert(next);
  }
  return 0;
}
