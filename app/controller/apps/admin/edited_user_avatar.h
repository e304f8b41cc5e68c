// EditedUserAvatar: the picture an open user edit dialog shows. Its version
// goes up with every picture the dialog puts in place (the first download,
// an upload, a delete), so the first download, which may answer late, never
// replaces a picture the administrator has changed meanwhile. No GTK.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/async/generation.h"

namespace app {

class EditedUserAvatar {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Opening the dialog of a user with an avatar: the picture loads. The
  // ticket is the version the download answers for.
  Generation::Ticket start_download() {
    loading_ = true;
    return version_.current();
  }
  // The download's answer (none: it failed); false, and nothing changes,
  // when the picture was changed since it started.
  bool downloaded(Generation::Ticket version, std::optional<Bytes> bytes) {
    if (!version_.is_current(version)) return false;
    show(bytes.value_or(Bytes{}));
    return true;
  }
  // An upload the server took: the picked picture.
  void uploaded(Bytes bytes) { show(std::move(bytes)); }
  void deleted() { show(Bytes{}); }

  const Bytes& bytes() const noexcept { return bytes_; }
  bool loading() const noexcept { return loading_; }
  Generation::Ticket version() const noexcept { return version_.current(); }

 private:
  void show(Bytes bytes) {
    bytes_ = std::move(bytes);
    loading_ = false;
    version_.next();
  }

  Bytes bytes_;
  bool loading_ = false;
  Generation version_;
};

}  // namespace app
