// The application's life cycle as the process-wide services see it: a relay
// of the window that is attached (the root view attaches its window's life
// cycle once it has one). Without a window it reports not resumed and
// frames that end at once.
#pragma once

#include "app/helpers/services/lifecycle/app_lifecycle.h"

namespace app {

class LifecycleRelay final : public AppLifecycle {
 public:
  LifecycleRelay() = default;
  ~LifecycleRelay() override;
  LifecycleRelay(const LifecycleRelay&) = delete;
  LifecycleRelay& operator=(const LifecycleRelay&) = delete;

  // Follows `source` from now on (nullptr: none); a change of the resumed
  // state this brings is announced.
  void attach(AppLifecycle* source);
  AppLifecycle* source() const noexcept { return source_; }

  bool resumed() const override;
  sigc::signal<void(bool)>& signal_resumed_changed() override { return changed_; }
  Task<void> end_of_frame() override;

 private:
  AppLifecycle* source_ = nullptr;
  sigc::connection forward_;
  sigc::signal<void(bool)> changed_;
};

}  // namespace app
