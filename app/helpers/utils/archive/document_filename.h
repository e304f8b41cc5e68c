// How a document's file name splits into stem and extension, and what a
// rename sends to the server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// From the last "." to the end, in the name's letter case; empty when the name
// has no "." or ends with it.
std::string document_filename_extension(std::string_view name);

// Everything before the last "."; the whole name without one; empty when the
// only "." is the first character.
std::string document_filename_stem(std::string_view name);

// The stem to send for a rename, or none when the typed name is not
// acceptable (empty, an empty stem, or another extension than the current one).
std::optional<std::string> document_filename_update_payload(std::string_view new_name,
                                                            std::string_view current_name);

}  // namespace app
