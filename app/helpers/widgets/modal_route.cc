/*
 * Runs a dialog's life from opening to the resumption of the coroutine awaiting it. open() ties
 * the content to its session and puts it in the layer; close() takes the card down and queues an
 * idle callback that resumes the waiter. Widgets inside find their session by walking up to the
 * content that carries the reference.
 */
#include "app/helpers/widgets/modal_route.h"

#include <glib.h>

#include "app/helpers/widgets/dialog_parts.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/app_overlay.h"

namespace app {
namespace {

constexpr const char* kSessionKey = "quenlo-modal-session";

using SessionRef = std::weak_ptr<ModalSession>;

// GLib calls this when the key is cleared or the content is finalized, which frees the
// heap-allocated weak reference.
void drop_session_ref(gpointer data) {
  std::unique_ptr<SessionRef> owned(static_cast<SessionRef*>(data));
}

}  // namespace

ModalLayer* find_modal_layer(Gtk::Widget& widget) {
  for (Gtk::Widget* w = &widget; w; w = w->get_parent()) {
    if (auto* layer = dynamic_cast<ModalLayer*>(w)) return layer;
    if (auto* overlay = dynamic_cast<AppOverlay*>(w)) return &overlay->modal_layer();
  }
  return nullptr;
}

namespace detail {
void throw_no_modal_layer() {
  throw std::logic_error("a dialog was asked for from a widget outside the application's window");
}
}  // namespace detail

ModalSession::ModalSession(ModalLayer& layer, ModalOptions options) : layer_(&layer), options_(options) {}

ModalSession::~ModalSession() {
  dismiss_.disconnect();
  // The idle source holds a raw pointer to this session and must not outlive it.
  if (resume_source_) g_source_remove(resume_source_);
  if (!closed_ && id_ != 0) {
    if (ModalLayer* layer = layer_.get()) layer->close(id_);
  }
  if (content_) g_object_set_data(G_OBJECT(content_->gobj()), kSessionKey, nullptr);
  delete_later(std::move(content_));
}

void ModalSession::open(std::unique_ptr<Gtk::Widget> content) {
  ModalLayer* layer = layer_.get();
  if (!layer || !content || id_ != 0) return;
  content_ = std::move(content);
  // The reference is weak because the session owns the content; a shared one would form a cycle.
  // weak_from_this() works only if a shared_ptr owns the session.
  g_object_set_data_full(G_OBJECT(content_->gobj()), kSessionKey,
                         std::make_unique<SessionRef>(weak_from_this()).release(), drop_session_ref);
  dismiss_ = layer->signal_dismiss_requested().connect([this](ModalLayer::DialogId id) {
    // The signal carries a dialog id, so a request meant for another dialog in the layer is
    // ignored.
    if (id == id_ && options_.barrier_dismissible) close();
  });
  id_ = layer->open(*content_);
  take_initial_focus(*content_);
}

void ModalSession::close() {
  if (closed_) return;
  // Set before anything is called, so a nested close() from the layer or a handler returns at
  // once.
  closed_ = true;
  dismiss_.disconnect();
  if (ModalLayer* layer = layer_.get(); layer && id_ != 0) layer->close(id_);
  // The waiter resumes on a later turn: closing usually happens inside a
  // handler of the content, which must return before the content goes.
  resume_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &ModalSession::resume_waiter, this, nullptr);
  closed_signal_.emit();
}

int ModalSession::resume_waiter(void* data) {
  auto* self = static_cast<ModalSession*>(data);
  // Cleared before resuming, because the destructor may run during the resume and would otherwise
  // remove the source being dispatched.
  self->resume_source_ = 0;
  // Resuming may end the awaiting task and with it this session: nothing of
  // it is touched afterwards.
  if (auto h = std::exchange(self->waiter_, {})) h.resume();
  return G_SOURCE_REMOVE;
}

ModalSession::Wait::~Wait() {
  // A task destroyed while waiting leaves no handle behind for the idle callback to resume. A
  // moved-from Wait has no session.
  if (session_) session_->waiter_ = {};
}

std::shared_ptr<ModalSession> ModalSession::of(Gtk::Widget& widget) {
  for (Gtk::Widget* w = &widget; w; w = w->get_parent()) {
    if (auto* ref = static_cast<SessionRef*>(g_object_get_data(G_OBJECT(w->gobj()), kSessionKey))) {
      // The nearest content decides: if its session has expired the result is null, and outer
      // dialogs are not searched.
      return ref->lock();
    }
  }
  return nullptr;
}

DialogCloser enclosing_dialog(Gtk::Widget& widget) {
  return DialogCloser(ModalSession::of(widget));
}

}  // namespace app
