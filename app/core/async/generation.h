// Generation: tells whether an answer still belongs to the latest request.
// A load takes a ticket before it awaits the server; whatever starts over
// (a newer load, an emptied list, a sign-out) moves the generation on, and
// the late answer, holding an older ticket, is dropped instead of replacing
// what the newer request shows.
#pragma once

#include <cstdint>

namespace app {

class Generation {
 public:
  using Ticket = std::uint64_t;

  // Starts a new generation and gives its ticket; every earlier ticket is stale.
  Ticket next() noexcept { return ++value_; }
  // The current generation's ticket, for work that must not outlive the next start-over.
  Ticket current() const noexcept { return value_; }
  bool is_current(Ticket ticket) const noexcept { return ticket == value_; }
  // Makes every ticket given so far stale.
  void invalidate() noexcept { ++value_; }

 private:
  Ticket value_ = 0;
};

}  // namespace app
