// A flat GtkTreeModel whose rows are nothing but their positions: the tree
// views ask for row i and the cell functions read row i of the table's grid.
// No cell value is copied into GTK, so a hundred thousand rows cost the tree
// view's own bookkeeping and nothing more.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <memory>

namespace app {

class RowIndexModel {
 public:
  RowIndexModel();
  ~RowIndexModel();
  RowIndexModel(const RowIndexModel&) = delete;
  RowIndexModel& operator=(const RowIndexModel&) = delete;

  GtkTreeModel* gobj() const noexcept;
  std::size_t size() const noexcept;

  // New rows at the end, announced row by row (cheap for a page).
  void append_to(std::size_t count);
  // Changes the count silently; the views must be detached while it
  // happens (iterators of the old rows become invalid).
  void reset_to(std::size_t count);

  // The position an iterator of this model stands for.
  static std::size_t index_of(const GtkTreeIter* iter) noexcept;

 private:
  struct Unref {
    void operator()(GObject* object) const noexcept { g_object_unref(object); }
  };
  std::unique_ptr<GObject, Unref> object_;
};

}  // namespace app
