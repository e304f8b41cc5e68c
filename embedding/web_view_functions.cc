/*
 * Looks up the web-view module's entry function by name and calls it for the function table, or
 * returns null.
 */
#include "embedding/web_view_functions.h"

#include "embedding/lazy_module.h"

namespace quenlo::embedding {

const WebViewFunctions* web_view_functions() {
  using Entry = const WebViewFunctions* (*)();
  auto entry =
      reinterpret_cast<Entry>(lazy_module_symbol("libquenlo_webkit.so", "quenlo_web_view_functions"));
  return entry ? entry() : nullptr;
}

}  // namespace quenlo::embedding
