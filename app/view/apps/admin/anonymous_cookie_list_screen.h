// The anonymous cookie consents at "/app/admin/site-cookies" (root or
// admin): the consents found by their id as the administrator types, one
// card per consent opening the consent's history; a granted consent is withdrawn and, for
// root only, a withdrawn one deleted, each after a confirmation. Visitor
// data (address, browser, page) is shown as plain text. The controller is
// registered under "admin_anonymous_cookies" while the screen lives.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/anonymous_cookie_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct FrameContext;
class Layout;

// The history of one consent: its id, then each event's state and lines.
Task<void> show_anonymous_cookie_history_dialog(Gtk::Widget& context,
                                                std::vector<AnonymousCookieConsent> entries);

// One consent: its id, then its state, time, address and page in at most
// two lines; at the right its one action (withdraw, or delete), if any.
// A click on the card outside the action opens the history.
class ConsentCard : public Gtk::EventBox {
 public:
  struct Action {
    const char* icon;
    const char* tooltip_key;
    const char* color;
    bool enabled;
    std::function<void()> run;
  };
  ConsentCard(const AnonymousCookieConsent& consent, std::optional<Action> action,
              std::function<void()> open);

  MyText& id() noexcept { return id_; }
  MyText& summary() noexcept { return summary_; }
  Gtk::Button* action() noexcept { return action_.get(); }

 private:
  std::function<void()> open_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Box texts_{Gtk::ORIENTATION_VERTICAL, 4};
  MyText id_;
  MyText summary_;
  std::unique_ptr<Gtk::Button> action_;
};

// The page inside the frame: header with refresh, search field, cards.
// Deletion is offered only with `root`.
class AnonymousCookieListPage : public Gtk::Box {
 public:
  AnonymousCookieListPage(AnonymousCookieListController& controller, bool root);
  ~AnonymousCookieListPage() override;

  AnonymousCookieListController& controller() noexcept { return controller_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  Gtk::Entry& search_field() noexcept { return search_; }
  Gtk::Box& list() noexcept { return list_; }
  // The cards in list order, as shown.
  const std::vector<ConsentCard*>& cards() const noexcept { return cards_; }
  const std::vector<AnonymousCookieConsent>& shown() const noexcept { return shown_; }

  void open(const AnonymousCookieConsent& consent);
  void withdraw(const AnonymousCookieConsent& consent);
  void remove(const AnonymousCookieConsent& consent);

 private:
  void rebuild();
  // Puts `widget` at the end of the list, kept until the next rebuild.
  template <typename W>
  W* own(std::unique_ptr<W> widget);
  static Task<void> run_open(AnonymousCookieListPage* self, std::string consent_id, BusyPlace place);
  static Task<void> run_confirmed(AnonymousCookieListPage* self, std::string consent_id, bool withdrawal);

  AnonymousCookieListController& controller_;
  const bool root_;
  Gtk::Button refresh_;
  Gtk::Entry search_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 10};
  std::vector<std::unique_ptr<Gtk::Widget>> children_;  // in list_
  std::vector<ConsentCard*> cards_;                     // among children_
  std::vector<AnonymousCookieConsent> shown_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

class AnonymousCookieListScreen : public Gtk::Box {
 public:
  explicit AnonymousCookieListScreen(FrameContext& frame);
  ~AnonymousCookieListScreen() override;

  AnonymousCookieListPage& page() noexcept { return *page_; }

 private:
  std::unique_ptr<AnonymousCookieListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
