// "After this frame": the table defers grid work until the frame being
// prepared has been drawn, and batches it to once per frame. The widget
// runs the steps from the frame clock; tests run them by hand.
#pragma once

#include <functional>
#include <memory>

namespace app {

class TableFrameScheduler {
 public:
  virtual ~TableFrameScheduler() = default;
  // Runs `step` once after the current frame has been painted.
  virtual void after_frame(std::function<void()> step) = 0;
};

// A token whose copies tell whether their owner still exists, so a step
// that outlives its owner does nothing.
class TableLifeToken {
 public:
  std::weak_ptr<int> watch() const { return alive_; }

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
