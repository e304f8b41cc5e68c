#include "app/view/window_lifecycle.h"

#include <gtk/gtk.h>

#include <coroutine>

#include "app/core/async/sleep.h"

namespace app {
namespace {

// Resumes after the frame clock's next "after-paint", or after 5 seconds
// when no frame is drawn by then. The handler and the timer go away with
// the awaiter, also when the frame is destroyed while waiting.
class AfterPaint {
 public:
  static constexpr guint kLongestWaitMs = 5000;

  explicit AfterPaint(GdkFrameClock* clock)
      : clock_(clock ? GDK_FRAME_CLOCK(g_object_ref(clock)) : nullptr) {}
  ~AfterPaint() {
    stop();
    if (clock_) g_object_unref(clock_);
  }
  AfterPaint(const AfterPaint&) = delete;
  AfterPaint& operator=(const AfterPaint&) = delete;

  bool await_ready() const noexcept { return clock_ == nullptr; }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    handler_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&AfterPaint::on_after_paint), this);
    timer_ = g_timeout_add(kLongestWaitMs, &AfterPaint::on_timeout, this);
    gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_PAINT);
  }
  void await_resume() noexcept {}

 private:
  void stop() {
    if (handler_ != 0) g_signal_handler_disconnect(clock_, handler_);
    handler_ = 0;
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }
  void resume() {
    stop();
    // No exception may cross into GTK; the coroutine's own code catches.
    handle_.resume();
  }
  static void on_after_paint(GdkFrameClock*, gpointer self_ptr) {
    static_cast<AfterPaint*>(self_ptr)->resume();
  }
  static gboolean on_timeout(gpointer self_ptr) {
    auto* self = static_cast<AfterPaint*>(self_ptr);
    self->timer_ = 0;  // this source ends with the call
    self->resume();
    return G_SOURCE_REMOVE;
  }

  GdkFrameClock* clock_;
  gulong handler_ = 0;
  guint timer_ = 0;
  std::coroutine_handle<> handle_;
};

}  // namespace

WindowLifecycle::WindowLifecycle(Gtk::Window& window) : window_(window) {
  last_ = resumed();
  connections_.push_back(window_.property_is_active().signal_changed().connect([this] { recheck(); }));
  connections_.push_back(window_.signal_window_state_event().connect(
      [this](GdkEventWindowState*) {
        recheck();
        return false;
      },
      true));
  connections_.push_back(window_.signal_show().connect([this] { recheck(); }, true));
  connections_.push_back(window_.signal_hide().connect([this] { recheck(); }, true));
}

WindowLifecycle::~WindowLifecycle() {
  for (auto& connection : connections_) connection.disconnect();
}

bool WindowLifecycle::resumed() const {
  if (!window_.get_visible() || !window_.is_active()) return false;
  auto gdk_window = window_.get_window();
  return !gdk_window || !(gdk_window->get_state() & Gdk::WINDOW_STATE_ICONIFIED);
}

void WindowLifecycle::recheck() {
  const bool now = resumed();
  if (now == last_) return;
  last_ = now;
  changed_.emit(now);
}

Task<void> WindowLifecycle::end_of_frame() {
  GdkFrameClock* clock =
      window_.get_mapped() ? gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj())) : nullptr;
  if (!clock) {
    // Nothing is drawn: let pending work run once instead.
    co_await yield_to_loop();
    co_return;
  }
  co_await AfterPaint(clock);
}

}  // namespace app
