/*
 * Decides whether a link address may be opened by letting GLib parse it as a URI and comparing the
 * scheme with a short list.
 */
#include "app/helpers/utils/markdown/markdown_link.h"

#include <glib.h>

#include <memory>
#include <string>

#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {

bool is_safe_broadcast_markdown_link(std::string_view address) {
  const std::string trimmed(markdown_text::trim(address));
  // g_uri_parse reads a C string, so an embedded NUL would hide what follows it from the check.
  if (trimmed.empty() || trimmed.find('\0') != std::string::npos) return false;
  GError* error = nullptr;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(trimmed.c_str(), G_URI_FLAGS_NONE, &error),
                                                    &g_uri_unref);
  if (error) g_error_free(error);
  if (!uri) return false;
  const std::string scheme = markdown_text::to_lower_ascii(g_uri_get_scheme(uri.get()));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace app
