// UrlService: opens addresses outside the application (legal documents,
// links in rendered texts, mail and telephone links). Texts without a scheme
// are paths on the service's web site. Only http, https, mailto and tel are
// ever handed to the desktop; any other scheme (file:, javascript:, custom
// handlers...) is refused with false, so a link in server text cannot start
// a local program or open a local file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/core/async/task.h"
#include "app/core/navigation/navigator.h"

namespace app {

enum class UrlLaunchMode {
  platform_default,      // mailto:, tel:
  external_application,  // the default browser
};

// Hands an absolute address to the desktop; true when it accepted it (the
// runner's URL-launcher plug-in plugs in here).
using UrlLauncher = std::function<Task<bool>(std::string url, UrlLaunchMode mode)>;

class UrlService {
 public:
  // `web_base` is the service's web address, such as "https://quenlo.app".
  // `navigator` (optional) tells the current route.
  UrlService(std::string web_base, UrlLauncher launcher, const NavigatorKey* navigator = nullptr);

  // The absolute address of a text: blank gives the web address, a text
  // without a scheme becomes a path on it. Throws std::invalid_argument when
  // the result does not parse as an address.
  std::string resolve_url(std::string_view text) const;
  Task<bool> go_to_url(std::string text);
  // The current route name for the left menu; "/" when there is none.
  std::string get_current_url() const;

  // The default web address from the build configuration.
  static std::string default_web_base();
  const std::string& web_base() const noexcept { return web_base_; }

 private:
  std::string web_base_;
  UrlLauncher launcher_;
  const NavigatorKey* navigator_;
};

// Whether a text begins with a scheme ("^[a-zA-Z][a-zA-Z0-9+.-]*:").
bool has_url_scheme(std::string_view text);

}  // namespace app
