// Passing an object between threads through a library whose locks the
// program cannot name: GLib's main context and worker pool, gRPC's
// completion queue and callback threads.
//
// The library orders the two sides, but through futexes and atomics of its
// own that ThreadSanitizer cannot see, and that the program's own code does
// not state either. HandOff::pass(object) as the last thing before handing
// the object over and as the first thing after taking it makes that order
// the program's: each pass synchronises with the passes of the same object
// before it, so whatever one side did before the hand-over happens before
// whatever the other does after it.
//
// The atomics live in a table that exists before any thread starts, not in
// the object: an atomic inside the object would itself be handed over
// unordered. Objects share the table's slots, so two unrelated hand-overs
// may be ordered with each other too; that costs ThreadSanitizer a race it
// could have found, never a false one.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace app {

class HandOff {
 public:
  static void pass(const void* object) noexcept {
    // Heap blocks are 16-byte aligned: the low bits tell nothing apart.
    const auto slot = (reinterpret_cast<std::uintptr_t>(object) >> 4) % kSlots;
    turns()[slot].fetch_add(1, std::memory_order_acq_rel);
  }

 private:
  static constexpr std::size_t kSlots = 64;
  static std::array<std::atomic<unsigned>, kSlots>& turns() noexcept {
    static constinit std::array<std::atomic<unsigned>, kSlots> table{};
    return table;
  }
};

}  // namespace app
