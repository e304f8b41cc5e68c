// The anonymous cookie consents at "/app/admin/site-cookies" (root or
// admin): the consents found by their id as the administrator types, a row
// opening the consent's history; a granted consent is withdrawn and, for
// root only, a withdrawn one deleted, each after a confirmation. Visitor
// data (address, browser, page) is shown as plain text. The controller is
// registered under "admin_anonymous_cookies" while the screen lives.
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "app/controller/apps/admin/anonymous_cookie_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table.h"

namespace app {

struct FrameContext;
class Layout;

// The history of one consent: its id, then each event's state and lines.
Task<void> show_anonymous_cookie_history_dialog(Gtk::Widget& context,
                                                std::vector<AnonymousCookieConsent> entries);

// The page inside the frame: header, search field, table. Deletion is
// offered only with `root`.
class AnonymousCookieListPage : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "admin_anonymous_cookies_table_v1";

  AnonymousCookieListPage(AnonymousCookieListController& controller, bool root);
  ~AnonymousCookieListPage() override;

  AnonymousCookieListController& controller() noexcept { return controller_; }
  GenericTable& table() noexcept { return *table_; }
  const std::vector<AnonymousCookieConsent>& shown() const noexcept { return shown_; }

  void open(const AnonymousCookieConsent& consent);
  void withdraw(const AnonymousCookieConsent& consent);
  void remove(const AnonymousCookieConsent& consent);

 private:
  void rebuild();
  void act(std::size_t row, std::string_view action);
  static Task<void> run_open(AnonymousCookieListPage* self, std::string consent_id);
  static Task<void> run_confirmed(AnonymousCookieListPage* self, std::string consent_id, bool withdrawal);

  AnonymousCookieListController& controller_;
  const bool root_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  std::unique_ptr<GenericTable> table_;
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
