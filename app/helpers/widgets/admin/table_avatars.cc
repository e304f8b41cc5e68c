/*
 * Supplies avatar pictures for table cells, with one cache entry per avatar id. The first request
 * for an id starts a download and returns an image marked as loading; when the fetch ends it fills
 * the entry and calls `changed_`, after which a new request finds the result.
 */
#include "app/helpers/widgets/admin/table_avatars.h"

#include "app/di/service_locator.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/widgets/generic_table/round_picture.h"
#include "app/helpers/widgets/generic_table/table_cell_renderers.h"

namespace app {
namespace {

// The ids are held by value because the task outlives the caller's arguments. Note that
// download_avatar() takes them in the opposite order. An empty answer means no picture.
Task<std::optional<TableAvatars::Bytes>> download_from(UserUseCases* users, std::string user_id,
                                                       std::string avatar_id) {
  auto call = users->download_avatar(std::move(avatar_id), std::move(user_id));
  TableAvatars::Bytes bytes = co_await std::move(call);
  if (bytes.empty()) co_return std::nullopt;
  co_return bytes;
}

}  // namespace

// Without a given download or a registered use case `download_` stays empty, and image() returns
// the name alone. The captured pointer must stay valid as long as downloads can start.
TableAvatars::TableAvatars(Download download, int radius) : download_(std::move(download)), radius_(radius) {
  auto& l = ServiceLocator::instance();
  if (!download_ && l.is_registered<UserUseCases>()) {
    UserUseCases* users = &l.get<UserUseCases>();
    download_ = [users](std::string user_id, std::string avatar_id) {
      return download_from(users, std::move(user_id), std::move(avatar_id));
    };
  }
}

TableAvatars::~TableAvatars() {
  stop();
}

void TableAvatars::stop() {
  // Dropped first, so that no fetch can call it any more.
  changed_ = nullptr;
  scope_.cancel_all();
}

void TableAvatars::forget() {
  // Cancelled before clearing, since a fetch that finished later would put its entry back.
  scope_.cancel_all();
  entries_.clear();
}

TableImage TableAvatars::image(const std::string& user_id, const std::optional<std::string>& avatar_id,
                               const std::string& name) {
  TableImage image;
  image.text = name;
  image.radius = radius_;
  if (!avatar_id || avatar_id->empty() || !download_) return image;
  // Only the call that adds the entry starts a fetch. A failed one leaves its entry done without a
  // picture, so it is not tried again until forget().
  auto [it, added] = entries_.try_emplace(*avatar_id);
  image.picture = it->second.picture;
  image.loading = !it->second.done;
  if (added) scope_.spawn(fetch(this, user_id, *avatar_id));
  return image;
}

Task<void> TableAvatars::fetch(TableAvatars* self, std::string user_id, std::string avatar_id) {
  std::shared_ptr<const TablePicture> picture;
  try {
    auto download = self->download_(std::move(user_id), avatar_id);
    std::optional<Bytes> bytes = co_await std::move(download);
    if (bytes) {
      // A radius of 20 gives 80 pixels: a diameter of 40, doubled.
      const int size = self->radius_ * 2 * 2;  // sharp on a doubled scale too
      auto decoding = decode_round_picture_off_loop(std::move(*bytes), size);
      auto pixbuf = co_await std::move(decoding);
      if (pixbuf) picture = std::make_shared<TablePicture>(TablePicture{pixbuf});
    }
  } catch (...) {
    // A failed download is silent: the glyph stays.
  }
  // Looked up anew after the waits, and marked done on failure too, so that the loading state
  // ends. `changed_` comes last, when the entry is complete.
  Entry& entry = self->entries_[avatar_id];
  entry.done = true;
  entry.picture = std::move(picture);
  if (self->changed_) self->changed_();
}

}  // namespace app
