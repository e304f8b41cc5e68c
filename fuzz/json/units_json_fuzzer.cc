// The units file: the check of any bytes before an import, and units written
// from any texts pass that check and read back with the same names. The
// first byte picks raw bytes or units built from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/controller/apps/admin/units_json.h"
#include "fuzz/fuzz_check.h"

namespace {

// Each run takes one of two paths. With an odd first byte, the remaining bytes go raw to the
// import check and then serve as a unit name. With an even one, unit_from draws one to four units,
// which are encoded singly and as a list, checked and, for the list, parsed again. Both paths end
// in check_file_name.
app::Unit unit_from(FuzzedDataProvider& in) {
  app::Unit unit;
  unit.name = in.ConsumeRandomLengthString(40);
  unit.units.base = {in.ConsumeRandomLengthString(20), in.ConsumeRandomLengthString(20), ""};
  unit.units.precision = in.ConsumeIntegral<int>();
  const int extra = in.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < extra; ++i) {
    unit.units.additional.emplace_back(
        in.ConsumeRandomLengthString(10),
        app::UnitItem{in.ConsumeRandomLengthString(10), in.ConsumeRandomLengthString(10),
                      in.ConsumeRandomLengthString(10)});
  }
  return unit;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

// The suffix and length checks come first so that size() - 5 cannot wrap and a stem remains:
// "a.json" has six characters and passes with the stem "a", while ".json" fails. The loop scans
// the stem alone.
void check_file_name(const std::string& name) {
  FUZZ_CHECK(name.ends_with(".json"));
  FUZZ_CHECK(name.size() > 5);
  FUZZ_CHECK(fuzz::is_utf8(name));
  for (const char c : std::string_view(name).substr(0, name.size() - 5)) {
    FUZZ_CHECK(c != '/' && c != '\\' && c != ':' && c != '\0' && c != '"');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    // This holds one way only: accepted bytes must be UTF-8 and parse, but nothing is asked of
    // rejected ones.
    if (app::is_units_json(bytes)) {
      const std::string text(bytes.begin(), bytes.end());
      FUZZ_CHECK(fuzz::is_utf8(text));
      FUZZ_CHECK(!nlohmann::json::parse(text, nullptr, false).is_discarded());
    }
    // Runs for rejected bytes too, so the name may be empty or not UTF-8.
    check_file_name(app::unit_file_name(std::string(bytes.begin(), bytes.end())));
    return 0;
  }
  FuzzedDataProvider in(data + 1, size - 1);
  std::vector<app::Unit> units;
  // At least one unit, because front() is used below.
  const int count = in.ConsumeIntegralInRange(1, 4);
  for (int i = 0; i < count; ++i) units.push_back(unit_from(in));

  const std::string one = app::encode_unit_json(units.front());
  FUZZ_CHECK(app::is_units_json(bytes_of(one)));
  FUZZ_CHECK(!one.ends_with("\n"));
  const std::string all = app::encode_units_json(units);
  FUZZ_CHECK(app::is_units_json(bytes_of(all)));
  const auto read = nlohmann::json::parse(all);
  FUZZ_CHECK(read.size() == units.size());
  // Entries are matched by index, so the list must keep its order.
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Names that are UTF-8 are written as they are.
    if (fuzz::is_utf8(units[i].name)) FUZZ_CHECK(read[i]["name"] == units[i].name);
    FUZZ_CHECK(read[i]["units"]["precision"] == units[i].units.precision);
  }
  check_file_name(app::unit_file_name(units.front().name));
  return 0;
}
