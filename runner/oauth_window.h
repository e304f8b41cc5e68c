// The OAuth sign-in window of "openOAuth": the provider's page in a WebKitGTK
// view. The waiting call is answered with the full address of the first
// navigation to the service's redirect address (that navigation is never
// loaded), or with no value when the window goes away first.
#pragma once

#include <gtk/gtk.h>

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "embedding/method_channel.h"

namespace quenlo::runner {

// The address reduced for comparison: cut at the first "?", then at the first
// "#", then trailing "/" removed while longer than one character. Null gives "".
std::string strip_url_query(const char* text);

// Whether a navigation to `request_uri` reaches `redirect_uri`: both reduced,
// compared ignoring ASCII letter case; an empty reduced request never does.
bool is_redirect_navigation(const std::string& request_uri, const std::string& redirect_uri);

class OAuthSignIn {
 public:
  OAuthSignIn();
  ~OAuthSignIn();
  OAuthSignIn(const OAuthSignIn&) = delete;
  OAuthSignIn& operator=(const OAuthSignIn&) = delete;

  bool pending() const { return pending_ != nullptr; }
  // The open sign-in window, or null (also while a finished one is closing).
  GtkWindow* window() const;

  // Keeps `call` as the pending call and opens the window over
  // `main_window` (may be null). The caller has checked `pending()` first.
  void open_oauth_window(std::unique_ptr<embedding::MethodResponder> call, const std::string& url,
                         const std::string& redirect_uri, const std::string& title, GtkWindow* main_window);

  // Answers a pending call with no value and destroys every sign-in window.
  void dispose();

 private:
  struct SignInWindow;

  static gboolean oauth_decide_policy(GtkWidget* web_view, GObject* decision, int type, gpointer window);
  static void on_oauth_window_destroy(GtkWidget* widget, gpointer window);
  static gboolean destroy_oauth_window_idle(gpointer window);

  void answer(std::optional<std::string> address);

  std::list<std::unique_ptr<SignInWindow>> windows_;  // the open one last; earlier ones are closing
  SignInWindow* current_ = nullptr;                   // the window the pending call belongs to
  std::unique_ptr<embedding::MethodResponder> pending_;
};

}  // namespace quenlo::runner
