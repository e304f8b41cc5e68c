// The screen an operation was started for.
//
// An owner's operation (Work) remembers the route shown when it started. Its
// code, and the code of every task it awaits, runs with that route as the
// "current origin"; anywhere else there is none. An error notice raised
// while an operation runs belongs to the screen that asked for the
// operation, not to whatever screen is shown when the answer comes.
//
// Frames enter their origin when they start or resume and restore the one
// they found when they suspend or end (task.h, work.h), so the origin is set
// exactly while coroutine code of an operation runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app {

class WorkOrigin {
 public:
  // The origin of the code running now; null outside any operation.
  static const std::string* current() noexcept;
  static void set_current(const std::string* origin) noexcept;

  // What a new operation takes when started outside any other: the route
  // shown now. The application points it at its navigator; empty (or unset)
  // means no screen.
  static void set_source(std::function<std::string()> source);
  static std::string from_source();

  // The change the running operation makes, as the text key that names it
  // ("change_profile_save"); null for a read. An operation marks itself a
  // change with `co_await changes("…")` (work.h); the tasks it awaits carry
  // the mark with its origin.
  static const char* current_change() noexcept;
  static void set_current_change(const char* change) noexcept;

  // The signed-in session an operation belongs to: the one live when it
  // started, or, started by another operation's code, that operation's.
  // Ending a session (a sign-out, an expired session) makes every operation
  // of it outlived: a change still running may finish on the server, but
  // what its code does on the answer is told to nobody (snack_bar_queue.h),
  // reloads nothing (controller_registry.h) and takes no one anywhere: a
  // later session, whoever signs in, hears nothing of it.
  using Session = std::uint64_t;
  static Session session() noexcept;
  static void end_session() noexcept;
  // The session of the operation whose code runs now; 0 outside any.
  static Session current_session() noexcept;
  static void set_current_session(Session session) noexcept;
  // What a new operation belongs to: the running operation's session, else
  // the live one.
  static Session started_in() noexcept;
  // The code running now is an operation's whose session has ended.
  static bool outlived() noexcept;
};

namespace detail {

// A frame's part in it: entered on every start and resume, left on every
// suspension and at the end. Entering twice without leaving (an awaiter that
// was ready) keeps what was found the first time.
struct OriginTrack {
  const std::string* origin = nullptr;
  const char* change = nullptr;
  WorkOrigin::Session session = 0;
  const std::string* found = nullptr;
  const char* found_change = nullptr;
  WorkOrigin::Session found_session = 0;
  bool running = false;

  void enter() noexcept {
    if (!running) {
      found = WorkOrigin::current();
      found_change = WorkOrigin::current_change();
      found_session = WorkOrigin::current_session();
      running = true;
    }
    WorkOrigin::set_current(origin);
    WorkOrigin::set_current_change(change);
    WorkOrigin::set_current_session(session);
  }
  void leave() noexcept {
    if (!running) return;
    running = false;
    WorkOrigin::set_current(found);
    WorkOrigin::set_current_change(found_change);
    WorkOrigin::set_current_session(found_session);
  }
  // Takes up the origin (and change, and session) of the operation that
  // awaits it.
  void inherit(const OriginTrack& from) noexcept {
    if (!session) session = from.session;
    if (origin) return;
    origin = from.origin;
    change = from.change;
  }
};

}  // namespace detail

}  // namespace app
