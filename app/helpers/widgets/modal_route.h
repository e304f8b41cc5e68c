// Dialogs as awaitable routes in the window's modal layer.
//
//   std::optional<bool> yes = co_await show_modal<bool>(widget, [](DialogHandle<bool> dialog) {
//     ... build the content; its buttons call dialog.complete(true) ...
//     return content;  // std::unique_ptr<Gtk::Widget>
//   });
//
// The content is shown on a card of the ModalLayer above `widget` (any
// widget of the window). The task completes when the dialog closes: with the
// value a button handed to complete(), or with none when it was closed any
// other way (the template's close control, Escape, a click on the scrim).
// Destroying the awaiting task closes the dialog. The content is destroyed
// on a later main-loop turn, never inside one of its own signal handlers.
#pragma once

#include <sigc++/sigc++.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/core/async/task.h"
#include "app/helpers/widgets/tracked.h"
#include "app/view/modal_layer.h"

namespace app {

// The modal layer that shows dialogs over `widget`: the one of the root
// overlay it lives in. Null when there is none.
ModalLayer* find_modal_layer(Gtk::Widget& widget);

struct ModalOptions {
  // Escape and a click on the scrim close the dialog with no result.
  bool barrier_dismissible = true;
};

// One open dialog: its card in the layer, its content and its waiter.
class ModalSession : public std::enable_shared_from_this<ModalSession> {
 public:
  ModalSession(ModalLayer& layer, ModalOptions options);
  virtual ~ModalSession();
  ModalSession(const ModalSession&) = delete;
  ModalSession& operator=(const ModalSession&) = delete;

  void open(std::unique_ptr<Gtk::Widget> content);
  // Closes with no result. Closing twice does nothing.
  void close();
  bool closed() const noexcept { return closed_; }

  ModalLayer* layer() const { return layer_.get(); }
  ModalLayer::DialogId id() const noexcept { return id_; }
  Gtk::Widget* content() const { return content_.get(); }
  // After the card is taken down.
  sigc::signal<void()>& signal_closed() { return closed_signal_; }

  // The session whose content holds `widget`, if any.
  static std::shared_ptr<ModalSession> of(Gtk::Widget& widget);

  class Wait {
   public:
    explicit Wait(std::shared_ptr<ModalSession> session) : session_(std::move(session)) {}
    Wait(Wait&&) = default;
    ~Wait();
    bool await_ready() const noexcept { return session_->closed_ && !session_->resume_source_; }
    void await_suspend(std::coroutine_handle<> h) { session_->waiter_ = h; }
    void await_resume() noexcept { session_->waiter_ = {}; }

   private:
    std::shared_ptr<ModalSession> session_;
  };

 private:
  static int resume_waiter(void* data);

  Tracked<ModalLayer> layer_;
  ModalOptions options_;
  ModalLayer::DialogId id_ = 0;
  std::unique_ptr<Gtk::Widget> content_;
  bool closed_ = false;
  std::coroutine_handle<> waiter_;
  unsigned resume_source_ = 0;
  sigc::connection dismiss_;
  sigc::signal<void()> closed_signal_;
};

// Closes a dialog from inside: the "dialog context" handed to callers that
// decide themselves when their dialog goes (such as a reactive confirmation
// that closes after its deletion succeeded). Safe to keep after the dialog
// closed: it then does nothing.
class DialogCloser {
 public:
  DialogCloser() = default;
  explicit DialogCloser(std::weak_ptr<ModalSession> session) : session_(std::move(session)) {}

  void close() const {
    if (auto s = session_.lock()) s->close();
  }
  bool is_open() const {
    auto s = session_.lock();
    return s && !s->closed();
  }

 private:
  std::weak_ptr<ModalSession> session_;
};

// The dialog that encloses `widget` (closing it closes that dialog).
DialogCloser enclosing_dialog(Gtk::Widget& widget);

template <typename R>
class ModalDialog final : public ModalSession {
 public:
  using ModalSession::ModalSession;
  void complete(R value) {
    if (closed()) return;
    result_ = std::move(value);
    close();
  }
  std::optional<R> take_result() { return std::move(result_); }

 private:
  std::optional<R> result_;
};

// What the content's buttons hold: completes or dismisses its dialog.
template <typename R>
class DialogHandle {
 public:
  DialogHandle() = default;
  explicit DialogHandle(std::weak_ptr<ModalDialog<R>> dialog) : dialog_(std::move(dialog)) {}

  void complete(R value) const {
    if (auto d = dialog_.lock()) d->complete(std::move(value));
  }
  void dismiss() const {
    if (auto d = dialog_.lock()) d->close();
  }
  bool is_open() const {
    auto d = dialog_.lock();
    return d && !d->closed();
  }
  DialogCloser closer() const { return DialogCloser(dialog_); }

 private:
  std::weak_ptr<ModalDialog<R>> dialog_;
};

template <typename R>
using ModalBuilder = std::function<std::unique_ptr<Gtk::Widget>(DialogHandle<R>)>;

namespace detail {

[[noreturn]] void throw_no_modal_layer();

// The layer is found when the dialog is asked for; the task opens the dialog
// when it starts, if the layer is still there.
template <typename R>
Task<std::optional<R>> run_modal(std::shared_ptr<Tracked<ModalLayer>> layer, ModalBuilder<R> build,
                                 ModalOptions options) {
  if (!layer->get()) throw_no_modal_layer();
  auto dialog = std::make_shared<ModalDialog<R>>(*layer->get(), options);
  dialog->open(build(DialogHandle<R>(dialog)));
  co_await ModalSession::Wait(dialog);
  co_return dialog->take_result();
}

}  // namespace detail

template <typename R>
Task<std::optional<R>> show_modal(Gtk::Widget& context, ModalBuilder<R> build, ModalOptions options = {}) {
  return detail::run_modal<R>(std::make_shared<Tracked<ModalLayer>>(find_modal_layer(context)),
                              std::move(build), options);
}

}  // namespace app
