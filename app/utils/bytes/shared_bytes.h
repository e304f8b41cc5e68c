// File content handed between the UI thread, workers, dialogs and the data
// layer: made once, never changed, shared by reference. Copying a
// SharedBytes copies a pointer, never the content, so a 25 MiB attachment
// held by a dialog, a request and a retry is in memory once.
//
// It takes a vector over only when moved in; a copy of an lvalue must be
// asked for (copy_of), so no copy of file content happens by accident.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace app {

class SharedBytes {
 public:
  using Buffer = std::vector<std::uint8_t>;

  SharedBytes() = default;
  // Takes the bytes over.
  SharedBytes(Buffer&& bytes) : bytes_(std::make_shared<const Buffer>(std::move(bytes))) {}  // NOLINT
  SharedBytes(std::initializer_list<std::uint8_t> bytes) : SharedBytes(Buffer(bytes)) {}
  explicit SharedBytes(std::shared_ptr<const Buffer> bytes) : bytes_(std::move(bytes)) {}
  static SharedBytes copy_of(std::span<const std::uint8_t> bytes) {
    return Buffer(bytes.begin(), bytes.end());
  }

  const std::uint8_t* data() const noexcept { return bytes_ ? bytes_->data() : nullptr; }
  std::size_t size() const noexcept { return bytes_ ? bytes_->size() : 0; }
  bool empty() const noexcept { return size() == 0; }
  const std::uint8_t* begin() const noexcept { return data(); }
  const std::uint8_t* end() const noexcept { return data() + size(); }
  std::span<const std::uint8_t> span() const noexcept { return {data(), size()}; }
  // The shared buffer itself, for an interface that takes it as it is (the
  // file selector plug-in); null when empty.
  const std::shared_ptr<const Buffer>& holder() const noexcept { return bytes_; }
  // An own, changeable copy.
  Buffer to_vector() const { return Buffer(begin(), end()); }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    return a.bytes_ == b.bytes_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SharedBytes& a, const Buffer& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::shared_ptr<const Buffer> bytes_;
};

}  // namespace app
