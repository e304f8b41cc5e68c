// The web-view module: every call into WebKitGTK the program makes.
#include <webkit2/webkit2.h>

#include "embedding/web_view_functions.h"

namespace {

WebKitWebView* as_view(GtkWidget* widget) {
  return WEBKIT_WEB_VIEW(widget);
}

// The new widget has a floating reference, which the container it is added to takes over.
GtkWidget* new_web_view() {
  return webkit_web_view_new();
}

void load_uri(GtkWidget* view, const char* uri) {
  webkit_web_view_load_uri(as_view(view), uri);
}

const char* uri(GtkWidget* view) {
  return webkit_web_view_get_uri(as_view(view));
}

const char* title(GtkWidget* view) {
  return webkit_web_view_get_title(as_view(view));
}

// Gives the target address of a navigation or new-window decision, null for other kinds. The
// string is borrowed from the request inside the decision, so a caller that keeps it longer must
// copy it.
const char* decision_uri(GObject* decision, int type) {
  WebKitURIRequest* request = nullptr;
  switch (static_cast<WebKitPolicyDecisionType>(type)) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // Both kinds above arrive as navigation decisions, so this cast holds; a response decision
      // has another class.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      request = action ? webkit_navigation_action_get_request(action) : nullptr;
      break;
    }
    default:
      // Responses are not examined.
      return nullptr;
  }
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

void ignore(GObject* decision) {
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
}

// Filled by position; uri and title have the same signature, so swapping them would still compile.
const quenlo::embedding::WebViewFunctions kFunctions{new_web_view, load_uri,     uri,
                                                     title,        decision_uri, ignore};

}  // namespace

extern "C" __attribute__((visibility("default"))) const quenlo::embedding::WebViewFunctions*
quenlo_web_view_functions() {
  return &kFunctions;
}
