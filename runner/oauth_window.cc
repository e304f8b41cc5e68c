/*
 * Runs the sign-in window and settles the method call that asked for it. Opening a window stores
 * the call in pending_ and the window's entry in current_, then loads the provider's address. From
 * there the policy handler answers with the redirect address and queues the window's destruction
 * for an idle callback, while the destroy handler answers with no value if the call still waits.
 * Either way the destroy handler removes the entry from windows_, which frees it.
 */
#include "runner/oauth_window.h"

#include "embedding/web_view_functions.h"
#include "quenlo/config.h"

namespace quenlo::runner {

// Signal handlers and the idle source hold this entry by raw pointer, so its address must stay
// fixed and it must outlive them; the list of unique_ptr gives both.
struct OAuthSignIn::SignInWindow {
  OAuthSignIn* owner = nullptr;
  GtkWidget* window = nullptr;  // a top-level: GTK holds it until it is destroyed
  GtkWidget* web_view = nullptr;
  const embedding::WebViewFunctions* web = nullptr;
  std::string redirect_uri;  // each window compares with its own redirect address
  // Zero while no destruction is queued.
  guint destroy_idle = 0;
};

std::string strip_url_query(const char* text) {
  if (!text) return "";
  std::string s(text);
  // For example "/cb/?code=1#x" becomes "/cb/" here and "/cb" after the slash loop.
  if (auto q = s.find('?'); q != std::string::npos) s.erase(q);
  if (auto h = s.find('#'); h != std::string::npos) s.erase(h);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool is_redirect_navigation(const std::string& request_uri, const std::string& redirect_uri) {
  const std::string request = strip_url_query(request_uri.c_str());
  if (request.empty()) return false;
  return g_ascii_strcasecmp(request.c_str(), strip_url_query(redirect_uri.c_str()).c_str()) == 0;
}

OAuthSignIn::OAuthSignIn() = default;

OAuthSignIn::~OAuthSignIn() {
  dispose();
}

GtkWindow* OAuthSignIn::window() const {
  return current_ ? GTK_WINDOW(current_->window) : nullptr;
}

void OAuthSignIn::open_oauth_window(std::unique_ptr<embedding::MethodResponder> call, const std::string& url,
                                    const std::string& redirect_uri, const std::string& title,
                                    GtkWindow* main_window) {
  const embedding::WebViewFunctions* web = embedding::web_view_functions();
  if (!web) {
    // No web view to sign in with: the sign-in is answered as cancelled.
    pending_ = std::move(call);
    // Going through pending_ lets answer() serve this path too, without a window ever being made.
    answer(std::nullopt);
    return;
  }
  auto entry = std::make_unique<SignInWindow>();
  SignInWindow* w = entry.get();
  w->owner = this;
  w->web = web;
  w->redirect_uri = redirect_uri;
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w->window), title.empty() ? config::kDisplayName : title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(w->window), 520, 740);
  if (main_window) gtk_window_set_transient_for(GTK_WINDOW(w->window), main_window);
  w->web_view = web->new_web_view();
  gtk_container_add(GTK_CONTAINER(w->window), w->web_view);
  g_signal_connect(w->web_view, "decide-policy", G_CALLBACK(oauth_decide_policy), w);
  g_signal_connect(w->window, "destroy", G_CALLBACK(on_oauth_window_destroy), w);

  // The entry is listed and current before the window is shown, so a handler that fires early
  // finds its state complete.
  windows_.push_back(std::move(entry));
  current_ = w;
  pending_ = std::move(call);

  gtk_widget_show_all(w->window);
  gtk_window_present(GTK_WINDOW(w->window));
  // Loaded last, with the policy handler already connected, so that the first navigation is
  // checked as well.
  web->load_uri(w->web_view, url.c_str());
}

gboolean OAuthSignIn::oauth_decide_policy(GtkWidget*, GObject* decision, int type, gpointer data) {
  auto* w = static_cast<SignInWindow*>(data);
  // Navigation and new-window decisions only; a response is left to WebKit.
  const char* uri = w->web->decision_uri(decision, type);
  const std::string address = uri ? uri : "";
  if (!is_redirect_navigation(address, w->redirect_uri)) return FALSE;

  w->web->ignore(decision);
  OAuthSignIn* owner = w->owner;
  // An older window that is still closing must not answer the call of a newer one.
  if (owner->current_ == w && owner->pending_) {
    owner->answer(address.empty() ? std::nullopt : std::optional<std::string>(address));
  }
  // The web view is still emitting this signal, so destruction waits for the main loop. A second
  // redirect does not queue it twice.
  if (w->destroy_idle == 0) w->destroy_idle = g_idle_add(destroy_oauth_window_idle, w);
  return TRUE;
}

gboolean OAuthSignIn::destroy_oauth_window_idle(gpointer data) {
  auto* w = static_cast<SignInWindow*>(data);
  // The source ends with this return, so its id is cleared before the destroy handler could try to
  // remove it.
  w->destroy_idle = 0;
  if (w->owner->current_ == w) w->owner->current_ = nullptr;
  if (w->window) gtk_widget_destroy(w->window);
  return G_SOURCE_REMOVE;
}

void OAuthSignIn::on_oauth_window_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<SignInWindow*>(data);
  OAuthSignIn* owner = w->owner;
  // Closed by hand while destruction was queued: the idle callback would otherwise run on a freed
  // entry.
  if (w->destroy_idle != 0) g_source_remove(w->destroy_idle);
  g_signal_handlers_disconnect_by_data(w->web_view, w);
  if (owner->current_ == w) {
    owner->current_ = nullptr;
    // Closed before the redirect: the sign-in was cancelled.
    if (owner->pending_) owner->answer(std::nullopt);
  }
  // This frees w, so nothing may use it afterwards.
  owner->windows_.remove_if([w](const std::unique_ptr<SignInWindow>& e) { return e.get() == w; });
}

void OAuthSignIn::answer(std::optional<std::string> address) {
  // Moved out first, so pending() is already false when the responder runs and a second answer
  // finds nothing.
  auto call = std::move(pending_);
  if (!call) return;
  if (address) {
    call->success(embedding::EncodableValue(std::move(*address)));
  } else {
    call->success();
  }
}

void OAuthSignIn::dispose() {
  answer(std::nullopt);
  // Destroying a window removes it from the list.
  while (!windows_.empty()) {
    SignInWindow* w = windows_.front().get();
    if (w->window) {
      gtk_widget_destroy(w->window);
    } else {
      // Without a window no destroy handler would remove the entry, and the loop would not end.
      windows_.pop_front();
    }
  }
  current_ = nullptr;
}

}  // namespace quenlo::runner
