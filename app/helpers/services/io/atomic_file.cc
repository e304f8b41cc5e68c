/*
 * Wraps POSIX file calls so that failures become std::system_error and descriptors are closed on
 * the error paths too. stage_file hands a flushed temporary to commit_staged, which must run
 * second; each removes the temporary if its own step fails before the target is replaced.
 * remove_stale_temporaries recognises leftovers by the name prefix that stage_file gives them.
 */
#include "app/helpers/services/io/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

// Owns one descriptor and closes it on scope exit; a negative value means there is nothing to
// close. Copying is disabled because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the failure (a failed close can mean lost data).
  void close_checked(const fs::path& what) {
    const int fd = fd_;
    // Ownership ends before the close, so the destructor does not close the number again when the
    // throw below unwinds.
    fd_ = -1;
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "close " + what.string());
  }

 private:
  int fd_;
};

// Takes the cause from errno, so call it directly after the failing system call.
[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

std::string temporary_prefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

void fsync_directory(const fs::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) fail("open directory", dir);
  if (::fsync(fd.get()) != 0) fail("fsync directory", dir);
}

}  // namespace

StagedFile stage_file(const fs::path& target, std::string_view bytes) {
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Placed in the target's directory because rename cannot cross file systems. Target "a/b" gives
  // the template "a/.b.tmp-XXXXXX".
  std::string name = (dir / (temporary_prefix(target) + "XXXXXX")).string();
  std::vector<char> buffer(name.begin(), name.end());
  // mkostemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  buffer.push_back('\0');
  Fd fd(::mkostemp(buffer.data(), O_CLOEXEC));
  if (fd.get() < 0) fail("create temporary file for", target);
  StagedFile staged{target, fs::path(buffer.data())};
  try {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("write", staged.temporary);
      }
      // A write may take fewer bytes than asked; the next round continues after those already
      // written.
      written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) fail("fsync", staged.temporary);
    fd.close_checked(staged.temporary);
  } catch (...) {
    std::error_code ignored;
    fs::remove(staged.temporary, ignored);
    throw;
  }
  return staged;
}

void commit_staged(const StagedFile& staged) {
  if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
    // The clean-up may change errno, which fail reads, so the code from rename is kept across it.
    const int saved = errno;
    std::error_code ignored;
    fs::remove(staged.temporary, ignored);
    errno = saved;
    fail("rename over", staged.target);
  }
  // If this throws, the rename has already happened and the target holds the new content.
  fsync_directory(staged.target.has_parent_path() ? staged.target.parent_path() : fs::path("."));
}

void write_file_atomically(const fs::path& target, std::string_view bytes) {
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  commit_staged(stage_file(target, bytes));
}

void remove_stale_temporaries(const fs::path& target, std::chrono::seconds min_age) {
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = temporary_prefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind(prefix, 0) != 0) continue;
    // Another instance of the program may be writing right now; only files
    // that nobody has touched for a while are leftovers.
    std::error_code time_ec;
    const auto modified = fs::last_write_time(it->path(), time_ec);
    // A file whose time cannot be read is kept.
    if (time_ec || fs::file_time_type::clock::now() - modified < min_age) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

std::optional<std::string> read_file(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("open", path);
  }
  std::string out;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("read", path);
    }
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace app
