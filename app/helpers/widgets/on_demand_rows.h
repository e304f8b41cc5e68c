// The rows of a long list built as the list scrolls: a first batch, then
// another each time the view comes within a screenful of the last row
// built, so a tree of thousands of stocks costs only what is looked at.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <cstddef>
#include <functional>

#include "app/view/layouts/idle_once.h"

namespace app {

class OnDemandRows {
 public:
  // A new managed widget for the row at `index`.
  using Build = std::function<Gtk::Widget*(std::size_t index)>;
  static constexpr std::size_t kBatch = 30;

  // `rows` sits in `scroller`; both outlive this.
  OnDemandRows(Gtk::ScrolledWindow& scroller, Gtk::Box& rows);
  ~OnDemandRows();
  OnDemandRows(const OnDemandRows&) = delete;
  OnDemandRows& operator=(const OnDemandRows&) = delete;

  // Drops the rows shown; the list now has `count` rows made by `build`.
  void reset(std::size_t count, Build build);
  std::size_t count() const noexcept { return count_; }
  std::size_t built() const noexcept { return built_; }
  bool pending() const { return idle_.pending(); }

 private:
  // Builds batches while the view is within a screenful of the last row.
  void fill();
  void build_batch();

  Gtk::ScrolledWindow& scroller_;
  Gtk::Box& rows_;
  Build build_;
  std::size_t count_ = 0;
  std::size_t built_ = 0;
  sigc::connection moved_;
  sigc::connection resized_;
  IdleOnce idle_;
};

}  // namespace app
