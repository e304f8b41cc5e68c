// Loads a shared library on a worker thread, so that its dynamic linking (the
// larger part of the application library's start-up cost: some 160 libraries
// and a hundred thousand relocations) runs while the runner builds its window.
// Whoever opens the same library afterwards gets it once the load is done:
// the dynamic loader serialises the two.
#pragma once

#include <gmodule.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "embedding/export.h"

namespace quenlo::embedding {

class QUENLO_EMBEDDING_EXPORT LibraryPreload {
 public:
  LibraryPreload() = default;
  // Opens `library` as the engine does (local binding); a library that
  // cannot be loaded is left for the engine to report. `then` runs on the
  // same worker afterwards (more linking that can be done ahead).
  explicit LibraryPreload(std::filesystem::path library, std::function<void()> then = {});
  // Waits for the load, then drops this reference (the engine holds its own).
  ~LibraryPreload();
  LibraryPreload(const LibraryPreload&) = delete;
  LibraryPreload& operator=(const LibraryPreload&) = delete;

  // Waits until the load has ended; true when the library is loaded.
  bool wait();

 private:
  // Before the worker: set before it starts, written by it, read after the join.
  GModule* module_ = nullptr;
  std::thread worker_;
};

}  // namespace quenlo::embedding
