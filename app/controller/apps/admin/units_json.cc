/*
 * Builds the JSON text of units for saving, checks bytes before import, and derives a file name
 * from a unit's name. Both encoders share one object builder and one dump helper, so a lone unit
 * and a list element have the same layout. The coroutines at the end move their input into a
 * closure, pass it to run_blocking and await the result; no state is kept between calls.
 */
#include "app/controller/apps/admin/units_json.h"

#include <gio/gio.h>
#include <glib.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/helpers/services/io/background_io.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// ordered_json writes members in the order they are inserted, so the order of these assignments is
// the order in the file.
Json unit_object(const Unit& unit) {
  Json additional = Json::object();
  for (const auto& [key, item] : unit.units.additional) {
    Json entry = Json::object();
    entry["name"] = item.name;
    entry["full_name"] = item.full_name;
    entry["to_base"] = item.to_base;
    additional[key] = std::move(entry);
  }
  Json base = Json::object();
  base["name"] = unit.units.base.name;
  base["full_name"] = unit.units.base.full_name;
  Json units = Json::object();
  units["base"] = std::move(base);
  units["precision"] = unit.units.precision;
  units["additional"] = std::move(additional);
  Json out = Json::object();
  out["name"] = unit.name;
  out["units"] = std::move(units);
  return out;
}

std::string dump(const Json& json) {
  // Invalid UTF-8 in a name is written as U+FFFD; the default handler would throw instead.
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

bool reserved(gunichar c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == '/' || c == '\\' || c == ':' || c == '*' ||
         c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

}  // namespace

std::string encode_unit_json(const Unit& unit) {
  return dump(unit_object(unit));
}

std::string encode_units_json(const std::vector<Unit>& units) {
  Json array = Json::array();
  for (const auto& unit : units) array.push_back(unit_object(unit));
  return dump(array);
}

bool is_units_json(std::span<const std::uint8_t> bytes) {
  // Only UTF-8 and JSON are checked here; which shapes make units is the
  // server's to say.
  const char* data = reinterpret_cast<const char*>(bytes.data());
  // Empty input is refused before its pointer is used, and an embedded NUL byte fails the UTF-8
  // check.
  if (bytes.empty() || !g_utf8_validate_len(data, bytes.size(), nullptr)) return false;
  return Json::accept(data, data + bytes.size());
}

std::string unit_file_name(std::string_view unit_name) {
  char* valid = g_utf8_make_valid(unit_name.data(), static_cast<gssize>(unit_name.size()));
  std::u32string chars;
  for (const char* p = valid; *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    chars.push_back(reserved(c) ? U'_' : static_cast<char32_t>(c));
  }
  g_free(valid);
  // For example " .a/b. " has become " .a_b. " by now and is trimmed to "a_b".
  auto blank = [](char32_t c) { return c == U'.' || g_unichar_isspace(c); };
  while (!chars.empty() && blank(chars.front())) chars.erase(chars.begin());
  while (!chars.empty() && blank(chars.back())) chars.pop_back();
  // The limit counts code points, so no multi-byte sequence is split. The cut can leave a blank or
  // dot at the end, hence the second trim after it.
  if (chars.size() > 100) chars.resize(100);
  while (!chars.empty() && blank(chars.back())) chars.pop_back();
  std::string out;
  for (char32_t c : chars) {
    char buffer[6];
    out.append(buffer, g_unichar_to_utf8(c, buffer));
  }
  if (out.empty()) out = "unit";
  return out + ".json";
}

Task<std::string> encode_units_json_in_background(std::vector<Unit> units, bool single) {
  std::function<std::string()> work = [units = std::move(units), single] {
    // A bare object is written only for exactly one unit; with none or several, `single` is
    // ignored and the result is an array.
    return single && units.size() == 1 ? encode_unit_json(units.front()) : encode_units_json(units);
  };
  auto run = run_blocking(std::move(work));
  std::string out = co_await std::move(run);
  co_return out;
}

Task<bool> check_units_json_in_background(SharedBytes bytes) {
  std::function<bool()> work = [bytes = std::move(bytes)] { return is_units_json(bytes.span()); };
  auto run = run_blocking(std::move(work));
  bool ok = co_await std::move(run);
  co_return ok;
}

}  // namespace app
