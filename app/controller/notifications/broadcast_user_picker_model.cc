/*
 * Backs a user picker with two page loaders and a model that keeps the loaded page apart from the
 * picks. start() or a search edit leads to load(), which asks the loader for the first page, swaps
 * the visible rows and signals a change; toggles then edit the picks, which survive later
 * searches. Loads are ticketed by a generation counter, so an overtaken answer is dropped.
 * confirm() hands out the picks, and purge_user_choice() turns such an answer into ids or an error
 * key.
 */
#include "app/controller/notifications/broadcast_user_picker_model.h"

#include <algorithm>

#include "app/domain/usecases/notifications_use_cases.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

Task<BroadcastUserPickerPage> service_users_page(RootUseCases* users, std::int32_t page, std::int32_t limit,
                                                 std::optional<std::string> search) {
  auto call = users->list_users(limit, page, std::move(search));
  PaginatedUsers found = co_await std::move(call);
  BroadcastUserPickerPage result{.total = found.total, .total_pages = found.total_pages};
  // Blocked users are dropped after the server has cut the page, so a page can hold fewer users
  // than the limit while the totals stay as the server sent them.
  for (const User& user : found.items)
    if (!user.blocked) result.users.push_back({user.id, user.email, user.name});
  co_return result;
}

Task<BroadcastUserPickerPage> broadcast_recipients_page(NotificationsUseCases* notifications,
                                                        std::string broadcast_id, std::int32_t page,
                                                        std::int32_t limit,
                                                        std::optional<std::string> search) {
  auto call =
      notifications->list_broadcast_recipients(std::move(broadcast_id), limit, page, std::move(search));
  PaginatedBroadcastRecipients found = co_await std::move(call);
  BroadcastUserPickerPage result{.total = found.total, .total_pages = found.total_pages};
  for (const auto& r : found.items) result.users.push_back({r.user_id, r.email, r.name});
  co_return result;
}

}  // namespace

BroadcastUserPageLoader service_users_page_loader(RootUseCases& users) {
  // Holds a pointer to the use cases, so they must outlive the loader and the tasks it starts.
  return [users = &users](std::int32_t page, std::int32_t limit, std::optional<std::string> search) {
    return service_users_page(users, page, limit, std::move(search));
  };
}

BroadcastUserPageLoader broadcast_recipients_page_loader(NotificationsUseCases& notifications,
                                                         std::string broadcast_id) {
  return [notifications = &notifications, broadcast_id](std::int32_t page, std::int32_t limit,
                                                        std::optional<std::string> search) {
    return broadcast_recipients_page(notifications, broadcast_id, page, limit, std::move(search));
  };
}

// No answer gives neither ids nor an error key, which keeps it apart from an answer that is an
// empty choice.
PurgeUserChoice purge_user_choice(const std::optional<std::vector<BroadcastPickedUser>>& answer) {
  if (!answer) return {};
  if (answer->empty()) return {.error_key = "admin_broadcast_users_required"};
  std::vector<std::string> ids;
  for (const auto& user : *answer) ids.push_back(user.id);
  return {.ids = std::move(ids)};
}

BroadcastUserPickerModel::BroadcastUserPickerModel(std::vector<BroadcastPickedUser> initial,
                                                   BroadcastUserPageLoader loader, bool caller_loader,
                                                   bool all_selected_means_all, Clock& clock)
    : loader_(std::move(loader)),
      caller_loader_(caller_loader),
      all_selected_means_all_(all_selected_means_all),
      clock_(clock) {
  for (const auto& user : initial) put(user);
}

void BroadcastUserPickerModel::start() {
  scope_.spawn(load());
}

void BroadcastUserPickerModel::set_search(std::string text) {
  // The text is stored at once, so empty_key() and picked_everyone() follow it before the delayed
  // load has run.
  search_ = std::move(text);
  timer_ = clock_.start_timer(kSearchQuiet, [this] { scope_.spawn(load()); });
  changed();
}

void BroadcastUserPickerModel::clear_search() {
  search_.clear();
  timer_.reset();
  scope_.spawn(load());
}

Work<void> BroadcastUserPickerModel::load() {
  // Loads may overlap; only the answer of the latest one is shown.
  const Generation::Ticket ticket = loads_.next();
  loading_ = true;
  changed();
  std::string trimmed = text::trim(search_);
  std::optional<std::string> search;
  if (!trimmed.empty()) search = std::move(trimmed);
  const bool whole_source = !search;
  try {
    auto call = loader_(1, kPageSize, std::move(search));
    BroadcastUserPickerPage page = co_await std::move(call);
    // An overtaken load leaves loading_ alone, since that flag now belongs to the newer load.
    if (!loads_.is_current(ticket)) co_return;
    users_ = std::move(page.users);
    // Totals are taken from unsearched loads alone, because picked_everyone() measures the picks
    // against the whole source, not against a search result.
    if (whole_source) {
      total_ = page.total;
      total_pages_ = std::max<std::int64_t>(page.total_pages, 1);
    }
  } catch (...) {
    if (!loads_.is_current(ticket)) co_return;
    // Told by a notice; the users shown stay as they were.
    if (on_error) on_error(std::current_exception());
  }
  loading_ = false;
  changed();
}

bool BroadcastUserPickerModel::is_selected(const std::string& id) const {
  return std::any_of(selected_.begin(), selected_.end(), [&](const auto& u) { return u.id == id; });
}

std::string BroadcastUserPickerModel::empty_key() const {
  return text::trim(search_).empty() && caller_loader_ ? "admin_broadcast_no_recipients" : "no_data";
}

void BroadcastUserPickerModel::put(const BroadcastPickedUser& user) {
  // A known id is overwritten in place, so it keeps its position in the picking order.
  auto at = std::find_if(selected_.begin(), selected_.end(), [&](const auto& u) { return u.id == user.id; });
  if (at == selected_.end())
    selected_.push_back(user);
  else
    *at = user;
}

void BroadcastUserPickerModel::toggle(const BroadcastPickedUser& user, bool on) {
  if (on)
    put(user);
  else
    std::erase_if(selected_, [&](const auto& u) { return u.id == user.id; });
  changed();
}

bool BroadcastUserPickerModel::all_visible_selected() const {
  // all_of is true for an empty range, so an empty page is ruled out first.
  return !users_.empty() &&
         std::all_of(users_.begin(), users_.end(), [this](const auto& u) { return is_selected(u.id); });
}

void BroadcastUserPickerModel::toggle_all_visible() {
  if (users_.empty()) return;
  // Decided once before the loop, which itself changes the picks. With 2 of 3 visible users picked
  // it is false and the third joins; the next call removes the three and leaves picks from other
  // searches.
  const bool off = all_visible_selected();
  for (const auto& user : users_) {
    if (off)
      std::erase_if(selected_, [&](const auto& u) { return u.id == user.id; });
    else
      put(user);
  }
  changed();
}

// One page is settled by its visible rows alone. With 120 users on 3 pages, picking the 50 visible
// ones is not enough; the picks must number at least 120.
bool BroadcastUserPickerModel::picked_everyone() const {
  return text::trim(search_).empty() && all_visible_selected() &&
         (total_pages_ <= 1 || static_cast<std::int64_t>(selected_.size()) >= total_);
}

std::optional<std::vector<BroadcastPickedUser>> BroadcastUserPickerModel::confirm() {
  if (closing_) return std::nullopt;
  closing_ = true;
  // An empty list stands for everyone here, in place of the picks.
  if (all_selected_means_all_ && picked_everyone()) return std::vector<BroadcastPickedUser>{};
  return selected_;
}

void BroadcastUserPickerModel::changed() const {
  if (on_changed) on_changed();
}

}  // namespace app
