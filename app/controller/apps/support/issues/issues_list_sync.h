// IssuesListSync: how the places that change a support issue tell the issue
// lists and the administrators' badge to reload, and how a deleted issue is
// kept out of the lists until the server stops returning it. One instance
// for the process (in the service locator), never reset: the removal marks
// outlive a sign-out.
#pragma once

#include <sigc++/sigc++.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class IssuesListSync {
 public:
  // The process-wide instance, registered on first use.
  static IssuesListSync& instance();

  // The change counter; listeners are called synchronously, in the order
  // they attached, on every raise.
  std::uint64_t change_count() const noexcept { return change_count_; }
  sigc::signal<void()>& signal_changed() { return changed_; }

  void notify_changed();
  // Marks the trimmed id removed and announces a change; a blank id does
  // nothing.
  void notify_removed(std::string_view issue_id);

  // The ids marked removed, in the order they were marked.
  const std::vector<std::string>& removed_ids() const noexcept { return removed_; }
  bool is_removed(std::string_view issue_id) const;

  // The items whose id is not marked removed, in order; the list unchanged
  // when nothing is marked.
  template <typename T, typename IdOf>
  std::vector<T> without_removed(std::vector<T> items, IdOf id_of) const {
    if (removed_.empty()) return items;
    items.erase(
        std::remove_if(items.begin(), items.end(), [&](const T& item) { return is_removed(id_of(item)); }),
        items.end());
    return items;
  }

  // After a first page from the server: forgets every mark whose id the
  // server no longer returned.
  void ack_gone_from(const std::vector<std::string>& returned_ids);

 private:
  std::uint64_t change_count_ = 0;
  std::vector<std::string> removed_;
  sigc::signal<void()> changed_;
};

}  // namespace app
