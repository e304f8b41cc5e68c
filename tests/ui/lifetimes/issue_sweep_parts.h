// The support issues as the sweep's cases reach them
// (tests/ui/lifetimes/dialog_sweep.h): their replies, a row of the issue list
// ticked and a bulk action pressed, and what the list may leave busy.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/view/apps/support/issues/issue_list_screen.h"
#include "tests/ui/lifetimes/dialog_sweep.h"

namespace test::issue_sweep {

// The method path of the issues service, as the sweep holds it.
std::string issues(const char* name);
// "a1aaaaaa-0001": the user's own open issue with a support comment;
// "c3cccccc-0003": a resolved one; "d4dddddd-0004" and "e5eeeeee-0005": open
// ones to delete (a deletion answered keeps them out of the lists for the
// rest of the run). Every change answered; the statuses and deletions the
// answers made are listed from then on, until the next case scripts them
// afresh.
void script_issues(DialogSweep& t);

app::IssueListScreen* issue_list(Gtk::Widget& screen);
// The row of `id` once the list shows it, or none.
std::optional<std::size_t> issue_row(app::IssueListScreen& list, const std::string& id);
// Every status shown, so that resolved issues are listed too.
void show_every_status(app::IssueListScreen& list);
// Ticks the row of `id` (unless ticked) and presses the bulk action whose
// tooltip reads `key`; true once a dialog is open.
bool bulk(DialogSweep& t, Gtk::Widget& screen, const std::string& id, const char* key);
std::string issues_busy(DialogSweep&, Gtk::Widget& screen);

// What a case's answered change shows on the issue list on screen
// (SubmittingDialog::shown).
using ShownIssues = std::function<std::string(DialogSweep&, Gtk::Widget&)>;
// The issue `id` listed in `status`, or off the list when its filter hides
// that status.
ShownIssues issue_shows_status(std::string id, std::string status);
// The issue `id` no longer listed.
ShownIssues issue_gone(std::string id);

}  // namespace test::issue_sweep
