#include "app/core/async/work_origin.h"

#include <utility>

namespace app {
namespace {

// The UI thread's execution context, like errno: which operation's code runs.
thread_local const std::string* current_origin = nullptr;
thread_local const char* current_change_key = nullptr;
thread_local WorkOrigin::Session current_session_of = 0;
// The live session, counted from 1 (0 stands for no operation): one for
// the whole process, moved on on the UI thread.
WorkOrigin::Session live_session = 1;

std::function<std::string()>& origin_source() {
  static std::function<std::string()> source;
  return source;
}

}  // namespace

const std::string* WorkOrigin::current() noexcept {
  return current_origin;
}

void WorkOrigin::set_current(const std::string* origin) noexcept {
  current_origin = origin;
}

void WorkOrigin::set_source(std::function<std::string()> source) {
  origin_source() = std::move(source);
}

std::string WorkOrigin::from_source() {
  return origin_source() ? origin_source()() : std::string();
}

const char* WorkOrigin::current_change() noexcept {
  return current_change_key;
}

void WorkOrigin::set_current_change(const char* change) noexcept {
  current_change_key = change;
}

WorkOrigin::Session WorkOrigin::session() noexcept {
  return live_session;
}

void WorkOrigin::end_session() noexcept {
  ++live_session;
}

WorkOrigin::Session WorkOrigin::current_session() noexcept {
  return current_session_of;
}

void WorkOrigin::set_current_session(Session session) noexcept {
  current_session_of = session;
}

WorkOrigin::Session WorkOrigin::started_in() noexcept {
  return current_session_of ? current_session_of : live_session;
}

bool WorkOrigin::outlived() noexcept {
  return current_session_of != 0 && current_session_of != live_session;
}

}  // namespace app
