// The save of the platform's file dialogs without the dialog: the bytes
// written to one path by the file selector plug-in, as after its dialog.
#pragma once

#include <coroutine>
#include <filesystem>
#include <functional>

#include "app/helpers/utils/files/platform_file_bytes.h"
#include "embedding/plugins/file_selector.h"

namespace bench {

// Turns the plug-in's callback into something a coroutine can await. The callback keeps a pointer
// to this object, so it has to stay in place until the write reports back.
class PathWrite {
 public:
  PathWrite(std::filesystem::path path, app::SharedBytes bytes)
      : path_(std::move(path)), bytes_(std::move(bytes)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    operation_ = quenlo::embedding::write_bytes_to_path(path_.string(), bytes_.holder(),
                                                        [this, handle](quenlo::embedding::SaveResult result) {
                                                          // Stored before resuming, because the resumed
                                                          // coroutine may finish and destroy this object;
                                                          // nothing here touches it afterwards.
                                                          written_ = result.path.has_value();
                                                          handle.resume();
                                                        });
  }
  bool await_resume() const noexcept { return written_; }

 private:
  std::filesystem::path path_;
  app::SharedBytes bytes_;
  bool written_ = false;
  quenlo::embedding::Operation operation_;
};

// Takes its arguments by value and keeps the awaiter as a local, so all of them live in the
// coroutine frame during the wait.
inline app::Task<bool> write_to(std::filesystem::path path, app::SharedBytes bytes) {
  PathWrite write(std::move(path), std::move(bytes));
  const bool written = co_await write;
  co_return written;
}

// The two strings are ignored. Each call copies the path, so the function can be used repeatedly
// and rewrites the same file.
inline std::function<app::Task<bool>(std::string, std::string, app::SharedBytes)> save_to_path(
    std::filesystem::path path) {
  return
      [path](std::string, std::string, app::SharedBytes bytes) { return write_to(path, std::move(bytes)); };
}

}  // namespace bench
