// The message transport between the native runner and the application
// library. Both live in one process and on one main loop; the messenger only
// keeps them decoupled: each side installs handlers per channel name on its
// own endpoint and sends to the other side's handlers. Delivery is always
// asynchronous (the next main-loop iteration), so a handler never runs inside
// the sender's call.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "embedding/encodable_value.h"
#include "embedding/export.h"

namespace quenlo::embedding {

class QUENLO_EMBEDDING_EXPORT BinaryMessenger {
 public:
  // Called with the reply bytes; empty bytes mean nobody handled the message.
  using ReplyCallback = std::function<void(ByteBuffer reply)>;
  using Reply = std::function<void(ByteBuffer reply)>;
  using Handler = std::function<void(ByteBuffer message, Reply reply)>;

  class QUENLO_EMBEDDING_EXPORT Endpoint {
   public:
    void set_handler(const std::string& channel, Handler handler);
    void send(const std::string& channel, ByteBuffer message, ReplyCallback on_reply = {});

   private:
    friend class BinaryMessenger;
    Endpoint(BinaryMessenger& owner, int side) : owner_(owner), side_(side) {}
    BinaryMessenger& owner_;
    int side_;
    std::map<std::string, Handler> handlers_;
  };

  BinaryMessenger();
  ~BinaryMessenger();
  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;

  Endpoint& native() { return native_; }
  Endpoint& app() { return app_; }

 private:
  struct Envelope {
    int to_side;
    std::string channel;
    ByteBuffer message;
    ReplyCallback on_reply;
  };
  void post(Envelope envelope);
  void deliver_pending();
  Endpoint& side(int s) { return s == 0 ? native_ : app_; }

  Endpoint native_{*this, 0};
  Endpoint app_{*this, 1};
  std::deque<Envelope> pending_;
  unsigned idle_source_ = 0;
  // Replies may come after the messenger is gone; they check this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quenlo::embedding
