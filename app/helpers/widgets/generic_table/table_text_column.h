// The plain column of the lists: read-only text under a translated title.
#pragma once

#include <string>

#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

// Titled with the translation of `title_key` (no title when null).
TableColumn table_text_column(std::string field, const char* title_key, double width, double min_width);

}  // namespace app
