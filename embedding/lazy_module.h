// Libraries that only some windows need (WebKitGTK, poppler) live in modules
// of their own beside libquenlo_embedding, loaded the first time a plug-in
// needs them: a start that never opens a web view or a PDF never maps them.
#pragma once

#include <string>

#include "embedding/export.h"

namespace quenlo::embedding {

// The address of `symbol` in the module `file_name` (a file in the directory
// of libquenlo_embedding), loading the module on the first request and
// keeping it for the life of the process. Null when the module or the
// symbol cannot be found; the first failure is logged.
QUENLO_EMBEDDING_EXPORT void* lazy_module_symbol(const std::string& file_name, const char* symbol);

}  // namespace quenlo::embedding
