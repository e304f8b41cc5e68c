// The avatar pictures of a user table's rows, by avatar id: each id is
// fetched once (the avatar cache answers when it holds the bytes) and
// decoded and scaled on a worker, then the table is redrawn. A failed or
// empty download leaves the person glyph until the table forgets what it
// fetched (its rows read again); an id patched into a row is a new id and
// is fetched anew.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

class TableAvatars {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // The picture's bytes, or none when the user has none.
  using Download = std::function<Task<std::optional<Bytes>>(std::string user_id, std::string avatar_id)>;

  // Without `download`: the users' avatar download of the service locator.
  explicit TableAvatars(Download download = {}, int radius = 12);
  ~TableAvatars();
  TableAvatars(const TableAvatars&) = delete;
  TableAvatars& operator=(const TableAvatars&) = delete;

  // Called when a picture has arrived (none: nothing is redrawn).
  void set_changed(std::function<void()> changed) { changed_ = std::move(changed); }
  // Drops the running work and the redraw hook (the table is going away).
  void stop();
  // Drops what was fetched and what is on its way: every id is asked for
  // again when its cell is next drawn.
  void forget();

  // The cell of a person named `name`: the picture when decoded, an arc
  // while it is on its way, else the person glyph. Starts the fetch of a
  // new id.
  TableImage image(const std::string& user_id, const std::optional<std::string>& avatar_id,
                   const std::string& name);

 private:
  struct Entry {
    std::shared_ptr<const TablePicture> picture;
    bool done = false;
  };
  static Task<void> fetch(TableAvatars* self, std::string user_id, std::string avatar_id);

  Download download_;
  int radius_;
  std::function<void()> changed_;
  std::unordered_map<std::string, Entry> entries_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
