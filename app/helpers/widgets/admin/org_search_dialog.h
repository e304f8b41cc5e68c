// The organisation search dialog: the user types a taxpayer number (INN) or
// a name and picks one of the matches. The search is the caller's, so the
// same dialog serves the catalogue's create-from-register flow and every
// screen that picks an organisation (a warehouse's owner, a product's
// manufacturer).
//
//   OrgSearchDialogOptions options;
//   options.title = UiText::key("admin_create_org_title");
//   options.allow_existing = false;
//   options.on_search = [&controller](std::string query) { return controller.search_orgs_for_add(query); };
//   std::optional<Org> picked = co_await show_org_search_dialog(widget, std::move(options));
//
// Typing waits 400 ms of quiet, then searches the trimmed text (a text of
// blanks clears the results instead). Only the answer to the latest query
// is shown; the progress mark stays until it has come. Matches already in
// the service's catalogue (source "db") carry a mark and, unless
// `allow_existing`, cannot be picked. Picking closes the dialog with the
// organisation; cancel, the close cross and Escape give none.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/listbox.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/org.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/load_failure.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct OrgSearchDialogOptions {
  UiText title;
  bool allow_existing = true;
  // Called with a trimmed, non-empty query. A caller that reports its own
  // failure answers an empty list (the dialog then reads as a search that
  // found nothing); one that throws passes its failure on untold, and the
  // dialog says the search failed and offers a retry.
  std::function<Task<std::vector<Org>>(std::string query)> on_search;
  Clock* clock = nullptr;  // default: the system clock
};

Task<std::optional<Org>> show_org_search_dialog(Gtk::Widget& context, OrgSearchDialogOptions options);

// The dialog's content (exposed for tests).
class OrgSearchContent : public FormSubmitScope {
 public:
  static constexpr Clock::Duration kQuiet = std::chrono::milliseconds(400);

  OrgSearchContent(DialogHandle<Org> dialog, OrgSearchDialogOptions options);
  ~OrgSearchContent() override;

  Gtk::Entry& query() { return query_; }
  const std::vector<Org>& results() const { return results_; }
  bool searching() const { return searching_; }
  // The last search failed: its notice and retry are shown.
  bool failed() const { return failed_; }
  LoadFailure& failure() { return failure_; }
  // Whether the result at `index` can be picked.
  bool pickable(std::size_t index) const;
  void pick(std::size_t index);
  void clear();
  const MyText& empty_line() const { return empty_; }

 private:
  void on_changed();
  void start_search(std::string trimmed);
  static Task<void> search(OrgSearchContent* self, std::uint64_t generation, std::string query);
  void show_results();
  Gtk::Widget* build_row(const Org& org, bool enabled);

  DialogHandle<Org> dialog_;
  OrgSearchDialogOptions options_;
  Clock& clock_;
  std::vector<Org> results_;
  bool searching_ = false;
  bool failed_ = false;
  std::string searched_;  // the query of the last search
  std::uint64_t generation_ = 0;
  bool clearing_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box query_row_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Entry query_;
  Gtk::Spinner spinner_;
  Gtk::Button clear_;
  Gtk::ListBox list_;
  MyText empty_;
  LoadFailure failure_;
  std::unique_ptr<FormModalTemplate> frame_;
  std::unique_ptr<TimerHandle> timer_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
