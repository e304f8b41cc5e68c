// Walking a ZIP or TAR archive held in memory with libarchive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/helpers/utils/archive/archive_types.h"
#include "app/helpers/utils/archive/codecs.h"

struct archive;

namespace app {

enum class ContainerFormat { zip, tar };

// Any failure of libarchive while opening or walking an archive.
class ContainerReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ContainerHeader {
  std::string name;  // UTF-8, malformed sequences replaced
  bool regular_file = false;
  bool symlink = false;               // carries a non-empty link target
  std::optional<std::uint64_t> size;  // as the archive declares it
};

class ContainerReader {
 public:
  // `passphrase`, when given, is handed to the ZIP decryption byte for byte.
  ContainerReader(ByteView bytes, ContainerFormat format, const std::string* passphrase = nullptr);
  ~ContainerReader();
  ContainerReader(const ContainerReader&) = delete;
  ContainerReader& operator=(const ContainerReader&) = delete;

  // The next header, or none at the end. Throws ContainerReadError.
  std::optional<ContainerHeader> next();

  // The current entry's content, at most `cap` bytes; `expected_size` (the
  // declared size, when known) only sizes the buffer.
  DecodeResult read_data(std::uint64_t cap, std::uint64_t expected_size = 0);

 private:
  struct Free {
    void operator()(archive* a) const;
  };
  std::unique_ptr<archive, Free> archive_;
  std::size_t input_size_ = 0;
};

}  // namespace app
