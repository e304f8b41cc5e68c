// The bank accounts and the branches of an organisation: a searchable list
// paged from the caller's list callback, and a form that creates, edits or
// deletes one record through the caller's callbacks (their failures are
// exceptions, which the form reports). One design serves both; every screen
// that edits organisations opens them as they are:
//
//   co_await show_org_bank_accounts_dialog(widget, inn, count, callbacks);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/paging.h"

namespace Gtk {
class Widget;
}

namespace app {

template <typename T>
struct RequisiteCallbacks {
  std::function<Task<Paginated<T>>(std::string inn, PageQuery query)> list;
  // The changes fail by throwing: the form tells a failed save and leaves a
  // failed deletion untold.
  std::function<Task<void>(std::string inn, T record)> create;
  std::function<Task<void>(std::string inn, T record)> update;
  // By the record's key: the settlement account, or the branch's KPP.
  std::function<Task<void>(std::string inn, std::string key)> remove;
};
using BankAccountCallbacks = RequisiteCallbacks<OrgBankAccount>;
using BranchCallbacks = RequisiteCallbacks<OrgBranch>;

// `initial_total` shows in the counter until the first answer. Completes
// when the dialog has closed.
Task<void> show_org_bank_accounts_dialog(Gtk::Widget& context, std::string inn, std::int64_t initial_total,
                                         BankAccountCallbacks callbacks);
Task<void> show_org_branches_dialog(Gtk::Widget& context, std::string inn, std::int64_t initial_total,
                                    BranchCallbacks callbacks);

}  // namespace app
