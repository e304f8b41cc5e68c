// Units of measure as JSON files: the layout written when units are saved
// (UTF-8, no byte-order mark, two-space indentation, members in a fixed
// order, no line break at the end), the check of a file before its bytes
// are sent for import, and the file name suggested for one unit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/unit.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// One unit object: "name", then "units" with "base" (name, full_name),
// "precision" and "additional" (key -> name, full_name, to_base).
std::string encode_unit_json(const Unit& unit);
// An array of unit objects in the given order.
std::string encode_units_json(const std::vector<Unit>& units);

// Whether the bytes are strict UTF-8 holding one well-formed JSON document,
// whatever its shape.
bool is_units_json(std::span<const std::uint8_t> bytes);

// "<name>.json" with the name made safe as a file name: no path
// separators, reserved or control characters (each becomes "_"), no
// leading or trailing blanks and dots, at most 100 characters; "unit"
// when nothing is left.
std::string unit_file_name(std::string_view unit_name);

// The same work on a worker thread, so a large file never stalls the window.
Task<std::string> encode_units_json_in_background(std::vector<Unit> units, bool single);
// The bytes are shared with the worker, never copied.
Task<bool> check_units_json_in_background(SharedBytes bytes);

}  // namespace app
