/*
 * Implements a GtkTreeModel in plain GObject C and wraps it in a C++ owner. The model stores just
 * a row count and a stamp, and an iterator carries its row index inside the pointer field. GTK
 * reaches the callbacks through the interface table, and they answer by arithmetic on the index
 * and the count. The wrapper changes the count: appending announces the new rows, while resetting
 * also renews the stamp so that older iterators stop matching.
 */
#include "app/helpers/widgets/generic_table/row_index_model.h"

extern "C" {

// The parent instance must stay the first member, because GObject casts between the two types by
// address.
typedef struct {
  GObject parent_instance;
  gint stamp;
  guint n_rows;
} QuenloRowIndexModel;

typedef struct {
  GObjectClass parent_class;
} QuenloRowIndexModelClass;

static void quenlo_row_index_model_tree_model_init(GtkTreeModelIface* iface);
GType quenlo_row_index_model_get_type(void);

G_DEFINE_TYPE_WITH_CODE(QuenloRowIndexModel, quenlo_row_index_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, quenlo_row_index_model_tree_model_init))

static QuenloRowIndexModel* row_model(gpointer model) {
  return static_cast<QuenloRowIndexModel*>(model);
}

// Zero is kept out because the stepping callbacks write stamp 0 into an iterator to mark it
// invalid; a model with stamp 0 would accept such an iterator.
static gint fresh_stamp() {
  gint stamp;
  do {
    stamp = static_cast<gint>(g_random_int());
  } while (stamp == 0);
  return stamp;
}

static void quenlo_row_index_model_class_init(QuenloRowIndexModelClass*) {}

static void quenlo_row_index_model_init(QuenloRowIndexModel* self) {
  self->stamp = fresh_stamp();
  self->n_rows = 0;
}

// The index is packed into the pointer itself, so nothing is allocated or freed for an iterator
// and user_data must never be dereferenced.
static void set_iter(QuenloRowIndexModel* self, GtkTreeIter* iter, guint index) {
  iter->stamp = self->stamp;
  iter->user_data = GUINT_TO_POINTER(index);
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
}

// Checks both the stamp and the range: with 3 rows, indices 0 to 2 pass, and an iterator made
// before a reset fails on its stamp.
static gboolean valid_iter(QuenloRowIndexModel* self, GtkTreeIter* iter) {
  return iter && iter->stamp == self->stamp && GPOINTER_TO_UINT(iter->user_data) < self->n_rows;
}

static GtkTreeModelFlags model_get_flags(GtkTreeModel*) {
  // Iterators can be declared persistent because appending moves no existing index and leaves the
  // stamp alone.
  return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
}

static gint model_get_n_columns(GtkTreeModel*) {
  return 1;
}

static GType model_get_column_type(GtkTreeModel*, gint) {
  return G_TYPE_UINT;
}

static gboolean model_get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
  auto* self = row_model(model);
  // A flat list has paths of depth one: "7" can name a row, "7:0" is refused.
  if (gtk_tree_path_get_depth(path) != 1) return FALSE;
  gint index = gtk_tree_path_get_indices(path)[0];
  if (index < 0 || static_cast<guint>(index) >= self->n_rows) return FALSE;
  set_iter(self, iter, static_cast<guint>(index));
  return TRUE;
}

static GtkTreePath* model_get_path(GtkTreeModel* model, GtkTreeIter* iter) {
  auto* self = row_model(model);
  g_return_val_if_fail(valid_iter(self, iter), nullptr);
  return gtk_tree_path_new_from_indices(static_cast<gint>(GPOINTER_TO_UINT(iter->user_data)), -1);
}

static void model_get_value(GtkTreeModel* model, GtkTreeIter* iter, gint, GValue* value) {
  // The value is initialised before the check, so the caller gets a properly typed 0 even for an
  // invalid iterator.
  g_value_init(value, G_TYPE_UINT);
  if (valid_iter(row_model(model), iter)) g_value_set_uint(value, GPOINTER_TO_UINT(iter->user_data));
}

// Steps in place. With 3 rows, index 1 moves to 2; from 2 the next would be 3, so the iterator is
// invalidated and the walk ends.
static gboolean model_iter_next(GtkTreeModel* model, GtkTreeIter* iter) {
  auto* self = row_model(model);
  guint next = GPOINTER_TO_UINT(iter->user_data) + 1;
  if (iter->stamp != self->stamp || next >= self->n_rows) {
    iter->stamp = 0;
    return FALSE;
  }
  iter->user_data = GUINT_TO_POINTER(next);
  return TRUE;
}

static gboolean model_iter_previous(GtkTreeModel* model, GtkTreeIter* iter) {
  auto* self = row_model(model);
  guint index = GPOINTER_TO_UINT(iter->user_data);
  if (iter->stamp != self->stamp || index == 0 || index > self->n_rows) {
    iter->stamp = 0;
    return FALSE;
  }
  iter->user_data = GUINT_TO_POINTER(index - 1);
  return TRUE;
}

static gboolean model_iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
  auto* self = row_model(model);
  // A null parent means the top level, the only level with rows; a real parent has no children.
  if (parent || self->n_rows == 0) return FALSE;
  set_iter(self, iter, 0);
  return TRUE;
}

static gboolean model_iter_has_child(GtkTreeModel*, GtkTreeIter*) {
  return FALSE;
}

static gint model_iter_n_children(GtkTreeModel* model, GtkTreeIter* iter) {
  // A null iterator asks for the number of top-level rows.
  return iter ? 0 : static_cast<gint>(row_model(model)->n_rows);
}

static gboolean model_iter_nth_child(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  auto* self = row_model(model);
  if (parent || n < 0 || static_cast<guint>(n) >= self->n_rows) return FALSE;
  set_iter(self, iter, static_cast<guint>(n));
  return TRUE;
}

static gboolean model_iter_parent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) {
  return FALSE;
}

static void quenlo_row_index_model_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = model_get_flags;
  iface->get_n_columns = model_get_n_columns;
  iface->get_column_type = model_get_column_type;
  iface->get_iter = model_get_iter;
  iface->get_path = model_get_path;
  iface->get_value = model_get_value;
  iface->iter_next = model_iter_next;
  iface->iter_previous = model_iter_previous;
  iface->iter_children = model_iter_children;
  iface->iter_has_child = model_iter_has_child;
  iface->iter_n_children = model_iter_n_children;
  iface->iter_nth_child = model_iter_nth_child;
  iface->iter_parent = model_iter_parent;
}

}  // extern "C"

namespace app {

RowIndexModel::RowIndexModel()
    : object_(G_OBJECT(g_object_new(quenlo_row_index_model_get_type(), nullptr))) {}

RowIndexModel::~RowIndexModel() = default;

GtkTreeModel* RowIndexModel::gobj() const noexcept {
  return GTK_TREE_MODEL(object_.get());
}

std::size_t RowIndexModel::size() const noexcept {
  return row_model(object_.get())->n_rows;
}

// The count is the total wanted, not the number to add: going from 20 to 40 announces rows 20 to
// 39, and a total at or below the current one does nothing.
void RowIndexModel::append_to(std::size_t count) {
  auto* self = row_model(object_.get());
  GtkTreeIter iter;
  while (self->n_rows < count) {
    // The count grows before the signal, so handlers that query the model during the announcement
    // already find the new row valid.
    guint index = self->n_rows++;
    set_iter(self, &iter, index);
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(index), -1);
    gtk_tree_model_row_inserted(gobj(), path, &iter);
    gtk_tree_path_free(path);
  }
}

void RowIndexModel::reset_to(std::size_t count) {
  auto* self = row_model(object_.get());
  // No row signal is emitted here, so an attached view would keep its old idea of the rows.
  self->n_rows = static_cast<guint>(count);
  // Iterators of the old rows must not pass for new ones.
  self->stamp = fresh_stamp();
}

// Null yields 0, the same answer as the first row, and the stamp is not checked, so callers must
// pass a current iterator of this model.
std::size_t RowIndexModel::index_of(const GtkTreeIter* iter) noexcept {
  return iter ? GPOINTER_TO_UINT(iter->user_data) : 0;
}

}  // namespace app
