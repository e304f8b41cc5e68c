// The state of the broadcast user picker without GTK: the users of one page
// of a user source matching the search text, and the picked users, kept in
// the order they were picked across every search.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/clock.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

class RootUseCases;
class NotificationsUseCases;

struct BroadcastUserPickerPage {
  std::vector<BroadcastPickedUser> users;
  std::int64_t total = 0;
  std::int64_t total_pages = 1;
};

using BroadcastUserPageLoader = std::function<Task<BroadcastUserPickerPage>(
    std::int32_t page, std::int32_t limit, std::optional<std::string> search)>;

// The service's users that are not blocked; the total is the server's count.
BroadcastUserPageLoader service_users_page_loader(RootUseCases& users);
// The recipients of one broadcast, searched by the server.
BroadcastUserPageLoader broadcast_recipients_page_loader(NotificationsUseCases& notifications,
                                                         std::string broadcast_id);

// What a purge does with the picker's answer: the picked ids, or none with
// the message key to show when the answer was an empty choice.
struct PurgeUserChoice {
  std::optional<std::vector<std::string>> ids;
  std::optional<std::string> error_key;
};
PurgeUserChoice purge_user_choice(const std::optional<std::vector<BroadcastPickedUser>>& answer);

class BroadcastUserPickerModel {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr std::int32_t kPageSize = 50;
  static constexpr Clock::Duration kSearchQuiet{320};

  // `caller_loader`: whether the source is the caller's (a broadcast's
  // recipients) rather than the service's user list; it only changes the
  // empty text.
  BroadcastUserPickerModel(std::vector<BroadcastPickedUser> initial, BroadcastUserPageLoader loader,
                           bool caller_loader, bool all_selected_means_all, Clock& clock = Clock::system());

  std::function<void()> on_changed;
  std::function<void(std::exception_ptr)> on_error;

  // Runs the first load.
  void start();
  // A load follows once the text has settled.
  void set_search(std::string text);
  void clear_search();
  Work<void> load();

  const std::string& search() const { return search_; }
  const std::vector<BroadcastPickedUser>& users() const { return users_; }
  const std::vector<BroadcastPickedUser>& selected() const { return selected_; }
  bool loading() const { return loading_; }
  bool is_selected(const std::string& id) const;
  std::string empty_key() const;

  void toggle(const BroadcastPickedUser& user, bool on);
  bool all_visible_selected() const;
  void toggle_all_visible();
  bool picked_everyone() const;
  // None after the first call: the answer is given once.
  std::optional<std::vector<BroadcastPickedUser>> confirm();

 private:
  void changed() const;
  void put(const BroadcastPickedUser& user);

  BroadcastUserPageLoader loader_;
  bool caller_loader_;
  bool all_selected_means_all_;
  Clock& clock_;
  std::string search_;
  std::vector<BroadcastPickedUser> selected_;
  std::vector<BroadcastPickedUser> users_;
  std::int64_t total_ = 0;
  std::int64_t total_pages_ = 1;
  bool loading_ = false;
  bool closing_ = false;
  Generation loads_;
  std::unique_ptr<TimerHandle> timer_;
  UiScope scope_;
};

}  // namespace app
