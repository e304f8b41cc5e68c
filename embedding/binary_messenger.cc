/*
 * Queues messages between the two endpoints and delivers them from a GLib idle callback. The first
 * envelope queued schedules the callback, which takes the whole queue and calls the handlers in
 * sending order. The shared alive flag tells the loop and late replies when the messenger is gone.
 */
#include "embedding/binary_messenger.h"

#include <glib.h>

namespace quenlo::embedding {

BinaryMessenger::BinaryMessenger() = default;

BinaryMessenger::~BinaryMessenger() {
  *alive_ = false;
  // The idle callback holds a raw pointer to this object, so a pending one must be removed here.
  if (idle_source_ != 0) g_source_remove(idle_source_);
}

void BinaryMessenger::Endpoint::set_handler(const std::string& channel, Handler handler) {
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

void BinaryMessenger::Endpoint::send(const std::string& channel, ByteBuffer message, ReplyCallback on_reply) {
  owner_.post(Envelope{1 - side_, channel, std::move(message), std::move(on_reply)});
}

void BinaryMessenger::post(Envelope envelope) {
  pending_.push_back(std::move(envelope));
  if (idle_source_ == 0) {
    idle_source_ = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
          static_cast<BinaryMessenger*>(self)->deliver_pending();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }
}

void BinaryMessenger::deliver_pending() {
  // Cleared first, so a message sent by a handler below schedules a new callback and waits for the
  // next batch.
  idle_source_ = 0;
  auto batch = std::exchange(pending_, {});
  std::weak_ptr<bool> alive = alive_;
  for (auto& envelope : batch) {
    // A handler may destroy the messenger, so no member is touched before this check.
    if (alive.expired() || !*alive.lock()) return;
    Endpoint& target = side(envelope.to_side);
    auto it = target.handlers_.find(envelope.channel);
    // A reply is answered at most once, and only while the messenger lives.
    auto reply = [alive, on_reply = std::move(envelope.on_reply),
                  answered = std::make_shared<bool>(false)](ByteBuffer bytes) {
      if (*answered) return;
      *answered = true;
      auto live = alive.lock();
      if (live && *live && on_reply) on_reply(std::move(bytes));
    };
    if (it == target.handlers_.end()) {
      reply({});
      continue;
    }
    Handler handler = it->second;  // a copy: the handler may replace itself
    handler(std::move(envelope.message), reply);
  }
}

}  // namespace quenlo::embedding
