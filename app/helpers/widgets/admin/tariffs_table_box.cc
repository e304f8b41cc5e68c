/*
 * Turns the controller's plans into table rows and adds, below each unfolded plan, one row per
 * change it has cached. Row keys tell the two apart: a plan's key is its id, a change's is
 * "rev:<plan>:<change>", and the renderers, buttons and click handlers branch on that. setup()
 * takes the common catalog table and wraps its columns and handlers so that change rows get their
 * own behaviour. Redraws go through tariff_rows_in_place(), which works out the wanted rows and
 * touches the grid only when they differ from what it shows.
 */
#include "app/helpers/widgets/admin/tariffs_table_box.h"

#include <chrono>
#include <map>
#include <optional>
#include <string_view>

#include "app/controller/apps/admin/tariff_terms.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/catalog_table_shape.h"
#include "app/helpers/widgets/generic_table/table_grid.h"

namespace app {
namespace {

using namespace catalog_table;

// Marks scheduled changes and also colours the deactivate button.
constexpr TableColor kScheduled = TableColor::hex(0xF57C00);
constexpr TableColor kDefaultMark = TableColor::hex(0x2E7D32);
constexpr TableColor kBetaMark = TableColor::hex(0xE53935);

// Starts both the key of a change row and its "action" cell, so neither can be taken for a bare
// plan id.
constexpr std::string_view kRevisionPrefix = "rev:";
constexpr const char* kDeleteChange = "delete_change";

struct RevisionKey {
  std::string plan;
  std::string revision;
};

// "rev:<plan>:<change>"; anything else names no change.
std::optional<RevisionKey> revision_key(std::string_view key) {
  if (!key.starts_with(kRevisionPrefix)) return std::nullopt;
  key.remove_prefix(kRevisionPrefix.size());
  // Splits at the first colon after the prefix: "rev:12:7" gives plan "12" and change "7", and a
  // further colon would stay in the change's part. "rev:12" has no second colon and names no
  // change.
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return RevisionKey{std::string(key.substr(0, colon)), std::string(key.substr(colon + 1))};
}

// Tests the prefix alone, so it also accepts a key that revision_key() cannot split; callers have
// to handle that case.
bool is_revision_row(const TableRow& row) {
  return row.key && row.key->starts_with(kRevisionPrefix);
}

// The change a row names, when its plan is loaded and the change is kept.
const PlanRevision* kept_revision(const TariffListController& c, const RevisionKey& key) {
  // The result points into the controller's cached list, so it is for immediate use and not for
  // keeping. A non-null result also means that c.find() knows the plan.
  if (!c.find(key.plan)) return nullptr;
  const std::vector<PlanRevision>* kept = c.cached_revisions(key.plan);
  if (!kept) return nullptr;
  for (const auto& revision : *kept) {
    if (revision.id == key.revision) return &revision;
  }
  return nullptr;
}

// Values below `least` show as "-": a period of 0 with least 1 gives "-", while 0 members with
// least 0 gives "0". N is deduced from both arguments, so callers with 64-bit values name the type
// for the literal to match.
template <typename N>
std::string count_text(const std::optional<N>& value, N least) {
  return value && *value >= least ? std::to_string(*value) : std::string("-");
}

// Shared by plan rows and change rows. Cells are matched by position, so a field added or moved
// here needs the same step in tariff_table_row() and tariff_revision_row().
const std::shared_ptr<const TableFields>& tariff_fields() {
  static const auto fields =
      TableFields::make({"check", "expand", "name", "description", "price", "period", "max_members", "status",
                         "action", "created_at", "effective_at"});
  return fields;
}

DateTime now() {
  return DateTime::from_time_point(std::chrono::system_clock::now(), true);
}

// Equal width and minimum, with resizing off, keep the column at one size.
TableColumn fixed_column(const char* field, double width) {
  TableColumn column;
  column.field = field;
  column.width = width;
  column.min_width = width;
  column.resizable = false;
  return column;
}

// Chevron (down when unfolded), a small arc while the changes are read, or
// nothing for a row that cannot unfold.
TableColumn expand_column(const TariffListController& c) {
  TableColumn expand = fixed_column("expand", 44);
  // The lambda holds the controller by reference, so the controller has to outlive the columns;
  // the other renderers that capture it rely on the same.
  expand.renderer = ImageCell{[&c](const TableCellContext& cell) -> std::optional<TableImage> {
    TableImage image{.radius = 0};
    // A plan row's "action" cell is its id. A change row has an empty "expand" cell and so gets
    // the blank image.
    const std::string id(cell.row.text("action"));
    if (cell.row.text("expand") != "1" || !c.find(id)) return image;
    if (c.revisions_loading(id)) {
      image.loading = true;
      image.radius = 7;
      return image;
    }
    image.marks.push_back(TableMark{.icon = c.is_expanded(id) ? "pan-down-symbolic" : "pan-end-symbolic"});
    return image;
  }};
  return expand;
}

// Active plans show the default mark, then the beta mark.
TableColumn name_column(const TariffListController& c) {
  TableColumn name = text_column("name", "admin_tariff_name", 220, 140);
  name.renderer = ImageCell{[&c](const TableCellContext& cell) -> std::optional<TableImage> {
    TableImage image{.text = std::string(cell.row.text("name")), .radius = 0, .weight = 600};
    // Smaller and indented, so that a change reads as belonging to the plan above it. It returns
    // before the marks, which are for plans only.
    if (is_revision_row(cell.row)) {
      image.text_size = 12;
      image.indent = 18;
      return image;
    }
    const BillingPlan* plan = cell.row.key ? c.find(*cell.row.key) : nullptr;
    if (!plan || !plan->is_active) return image;
    if (c.is_default_plan(plan->id))
      image.marks.push_back(TableMark{.icon = "emblem-default-symbolic", .color = kDefaultMark});
    if (c.is_beta_plan(plan->id)) image.marks.push_back(TableMark{.letter = "B", .color = kBetaMark});
    return image;
  }};
  return name;
}

std::vector<TableColumn> tariff_leading(const TariffListController& c) {
  TableColumn status = text_column("status", "admin_tariff_status", 160, 120);
  status.renderer = ChipsCell{[](const TableCellContext& cell) -> std::optional<std::vector<TableChip>> {
    const std::string_view value = cell.row.text("status");
    if (value == "active") return std::vector<TableChip>{TableChip{tr("admin_tariff_status_active"), kGreen}};
    if (value == "revision_scheduled")
      return std::vector<TableChip>{TableChip{tr("admin_tariff_revision_scheduled"), kScheduled}};
    // The fallback for every other value, so a new status text needs a branch of its own above.
    return std::vector<TableChip>{TableChip{tr("admin_tariff_status_inactive"), kGrey}};
  }};
  return {expand_column(c),
          name_column(c),
          text_column("description", "admin_tariff_description", 220, 140),
          text_column("price", "admin_tariff_price", 110, 80),
          text_column("period", "admin_tariff_period", 110, 80),
          text_column("max_members", "admin_tariff_max_members", 110, 90),
          std::move(status)};
}

std::vector<TableColumn> tariff_trailing() {
  return {text_column("created_at", "workspace_created_at", 150, 120),
          text_column("effective_at", "admin_tariff_effective_at", 160, 130)};
}

TableRow plan_row(const TariffListController& c, const BillingPlan& plan) {
  return tariff_table_row(c, plan);
}

// A change's row offers its deletion only; a plan's row keeps the plan
// buttons.
void add_revision_actions(std::vector<TableColumn>& columns, TariffListController& c,
                          std::function<void(BillingPlan, PlanRevision)> delete_revision) {
  for (auto& column : columns) {
    if (column.field != "action") continue;
    const auto* plan_cell = std::get_if<ButtonsCell>(&column.renderer);
    if (!plan_cell) continue;
    // Copied out first, because plan_cell points into the renderer that the next statement
    // replaces.
    auto plan_buttons = plan_cell->build;
    column.renderer =
        ButtonsCell{[&c, plan_buttons](const TableCellContext& cell) -> std::optional<TableButtons> {
          std::optional<RevisionKey> key = cell.row.key ? revision_key(*cell.row.key) : std::nullopt;
          if (!key) {
            // A change key that cannot be split gets no buttons; falling through would offer it
            // the plan's.
            if (is_revision_row(cell.row)) return TableButtons{};
            return plan_buttons(cell);
          }
          TableButtons buttons;
          // A change no longer in the cache loses its delete button, and the handler below makes
          // the same check again when clicked.
          if (kept_revision(c, *key))
            buttons.buttons.push_back(
                icon_button(kDeleteChange, "user-trash-symbolic", "admin_tariff_delete_change", kRed));
          return buttons;
        }};
    auto plan_action = column.on_action;
    // Plan rows go on to the handler that was there before. For change rows only the delete id
    // passes, and only with a kept change and a callback.
    column.on_action = [&c, plan_action, delete_revision](const TableCellContext& cell, std::string_view id) {
      if (!is_revision_row(cell.row)) {
        if (plan_action) plan_action(cell, id);
        return;
      }
      std::optional<RevisionKey> key = revision_key(*cell.row.key);
      const PlanRevision* revision = key ? kept_revision(c, *key) : nullptr;
      if (id != kDeleteChange || !revision || !delete_revision) return;
      // The plan lookup can be dereferenced because kept_revision() has already found that plan.
      delete_revision(*c.find(key->plan), *revision);
    };
  }
}

// Rows are built once the page has arrived, and unfolded changes come along, so a page can yield
// more rows than it has plans. is_last still speaks of plans.
Task<TableFetchPage> fetch_plans(TariffListController* c, bool reset) {
  auto fetch = c->fetch_page_for_scroll(reset);
  auto page = co_await std::move(fetch);
  TableFetchPage out;
  out.is_last = page.is_last;
  out.rows = tariff_rows_for(*c, page.items);
  co_return out;
}

void append_revision_rows(std::vector<TableRow>& rows, const BillingPlan& plan,
                          const std::vector<PlanRevision>& revisions, const DateTime& at) {
  for (std::size_t i = 0; i < revisions.size(); ++i)
    rows.push_back(tariff_revision_row(plan, revisions, i, at));
}

}  // namespace

// Written in local time, unlike the effective times, which the rows format with moscow_text().
std::string tariff_local_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "y-MM-dd HH:mm") : std::string("-");
}

// Builds the plan's cells in the order of tariff_fields(). The effective time depends on the
// cached changes, so the same plan can give a different row once they have been read.
TableRow tariff_table_row(const TariffListController& c, const BillingPlan& plan) {
  const std::optional<DateTime> effective = tariff_plan_effective_at(plan, c.cached_revisions(plan.id));
  TableRow row(tariff_fields(),
               std::vector<std::optional<std::string>>{
                   "", plan.expandable ? "1" : "", c.plan_display_name(plan), plan.description, plan.price,
                   count_text(plan.period_days, 1), count_text(plan.max_members, 0),
                   tariff_plan_status(plan, c.is_expanded(plan.id)), plan.id,
                   tariff_local_time(plan.created_at), effective ? moscow_text(*effective) : "-"});
  row.key = plan.id;
  row.checked = c.is_selected(plan.id);
  return row;
}

// `index` has to be inside `revisions`, as at() throws otherwise. The visible number is index + 1,
// so the first change is number 1.
TableRow tariff_revision_row(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                             std::size_t index, const DateTime& at) {
  const PlanRevision& revision = revisions.at(index);
  const std::string number = std::to_string(index + 1);
  TableRow row(tariff_fields(),
               std::vector<std::optional<std::string>>{
                   "", "", tr("admin_tariff_change", {{"n", number}}), "", revision.price,
                   count_text<std::int64_t>(revision.period_days, 1),
                   count_text<std::int64_t>(revision.max_members, 0),
                   tariff_revision_status(plan, revisions, index, at), std::string(kRevisionPrefix) + plan.id,
                   tariff_local_time(revision.created_at), moscow_text(revision.effective_at)});
  // For plan 12 and change 7 the key is "rev:12:7", while the "action" cell above holds only
  // "rev:12"; deleting reads the key.
  row.key = std::string(kRevisionPrefix) + plan.id + ":" + revision.id;
  return row;
}

std::vector<TableRow> tariff_rows_for(const TariffListController& c, const std::vector<BillingPlan>& plans) {
  // Read once, so that all changes of one pass are judged against the same moment.
  const DateTime at = now();
  std::vector<TableRow> rows;
  for (const auto& plan : plans) {
    rows.push_back(tariff_table_row(c, plan));
    const std::vector<PlanRevision>* kept = c.cached_revisions(plan.id);
    if (kept && c.is_expanded(plan.id)) append_revision_rows(rows, plan, *kept, at);
  }
  return rows;
}

// With all_loaded the rows follow the controller's list; without it they follow the plans already
// in the grid, so their order stays and no other plan is added. Both ways collect the full result
// in `wanted` before the grid is touched.
void tariff_rows_in_place(const TariffListController& c, TableGrid& grid, bool all_loaded) {
  const DateTime at = now();
  // The change rows shown now, by plan: kept while their plan's changes are
  // read again, and for plans no longer loaded.
  std::map<std::string, std::vector<std::size_t>> shown;
  for (std::size_t i = 0; i < grid.row_count(); ++i) {
    if (auto key = grid.row(i).key ? revision_key(*grid.row(i).key) : std::nullopt)
      shown[key->plan].push_back(i);
  }
  std::vector<TableRow> wanted;
  auto keep_shown = [&](const std::string& plan_id) {
    // Copies the old rows unticked, since a change is never selected. An unknown plan id yields an
    // empty list and adds nothing.
    for (std::size_t i : shown[plan_id]) wanted.push_back(grid.row(i).with_checked(false));
  };
  auto add_plan = [&](const BillingPlan& plan) {
    wanted.push_back(tariff_table_row(c, plan));
    // Folding needs no removal step: the change rows are simply not added to `wanted`.
    if (!c.is_expanded(plan.id)) return;
    if (const std::vector<PlanRevision>* kept = c.cached_revisions(plan.id)) {
      append_revision_rows(wanted, plan, *kept, at);
    } else {
      keep_shown(plan.id);
    }
  };
  if (all_loaded) {
    for (const auto& plan : c.rows()) add_plan(plan);
  } else {
    for (std::size_t i = 0; i < grid.row_count(); ++i) {
      const TableRow& row = grid.row(i);
      // Change rows are not walked on their own; they come back with their plan, and adding them
      // here would double them.
      if (is_revision_row(row)) continue;
      const BillingPlan* plan = row.key ? c.find(*row.key) : nullptr;
      if (plan) {
        add_plan(*plan);
        continue;
      }
      // A plan the controller no longer has keeps its row, its tick and its change rows.
      wanted.push_back(row.with_checked(grid.row_checked(i)));
      if (row.key) keep_shown(*row.key);
    }
  }
  // Ticks count as well as cells. If the grid shows A and B and A now has two changes unfolded,
  // the sizes 2 and 4 differ and the rows are replaced; equal content leaves the grid alone.
  bool same = wanted.size() == grid.row_count();
  for (std::size_t i = 0; same && i < wanted.size(); ++i) {
    same = grid.row_checked(i) == wanted[i].checked && same_row_cells(grid.row(i), wanted[i]);
  }
  if (same) return;
  grid.remove_all_rows(false);
  grid.append_rows(std::move(wanted));
}

// setup() runs before the base class is built, so it works from its arguments alone.
TariffsTableBox::TariffsTableBox(TariffListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                 TariffRowActions actions, AppearanceNotifier* appearance,
                                 LocalStorage* storage, Clock& clock)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions)), appearance, storage,
                          clock) {}

ServerPagedTableSetup TariffsTableBox::setup(TariffListController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                             TariffRowActions actions) {
  CatalogTable<TariffListController, BillingPlan, std::string> t{
      kTableId, &plan_row, "root.tariff_list.failed",
      [](std::string_view text) -> std::optional<std::string> {
        // An empty key text names no plan.
        if (text.empty()) return std::nullopt;
        return std::string(text);
      },
      "action", [&c] { return tariff_leading(c); }, &tariff_trailing, [] { return 150.0; },
      // A default or beta plan is neither deactivated nor activated here.
      [&c](const BillingPlan& plan) {
        std::vector<TableIconButton> out{
            icon_button("change", "document-edit-symbolic", "admin_tariff_create_change", kBlue)};
        // An inactive plan can be activated; an active one gets the pause button only when the
        // controller allows it, so a plan may have neither.
        if (!plan.is_active) {
          out.push_back(
              icon_button("activate", "media-playback-start-symbolic", "admin_tariff_activate", kGreen));
        } else if (c.can_deactivate_plan(plan.id)) {
          out.push_back(icon_button("deactivate", "media-playback-pause-symbolic", "admin_tariff_deactivate",
                                    kScheduled));
        }
        out.push_back(icon_button("delete", "user-trash-symbolic", "delete", kRed));
        return out;
      },
      [actions](std::string_view id, const BillingPlan& plan) {
        // Picks the callback by button id. An unknown id gives a null pointer and an unset
        // callback is empty; both are ignored.
        const std::function<void(BillingPlan)>* action = id == "info"         ? &actions.info
                                                         : id == "change"     ? &actions.create_change
                                                         : id == "activate"   ? &actions.activate
                                                         : id == "deactivate" ? &actions.deactivate
                                                         : id == "delete"     ? &actions.remove
                                                                              : nullptr;
        if (action && *action) (*action)(plan);
      },
      "info"};
  // The common setup comes first, because the assignments below replace parts of it or wrap the
  // functions it supplied.
  ServerPagedTableSetup s = catalog_spec(c, std::move(filter), std::move(t));

  // The former column builder is moved into the lambda before s.columns is overwritten, and the
  // change buttons are added each time columns are built.
  s.columns = [&c, columns = std::move(s.columns), remove = actions.delete_revision] {
    std::vector<TableColumn> out = columns();
    add_revision_actions(out, c, remove);
    return out;
  };
  s.hooks.fetch = [&c](bool reset) { return fetch_plans(&c, reset); };
  s.hooks.rows = [&c] { return tariff_rows_for(c, c.rows()); };
  // A row sync reads the unfolded plans' changes again; their rows stay
  // until the new ones are there.
  s.hooks.update_in_place = [&c](TableGrid& grid, bool row_sync) {
    // The order matters: dropping the cached changes first sends unfolded plans down the
    // keep_shown path of the redraw, and the new read starts only after that.
    if (row_sync) c.drop_expanded_revisions();
    tariff_rows_in_place(c, grid, row_sync);
    if (row_sync) run_detached(c, c.reload_expanded());
  };
  // The search goes to the server as typed.
  s.hooks.trim_search = false;
  // A change is never selected: its tick is taken back.
  s.on_row_checked = [&c, checked = std::move(s.on_row_checked)](const TableRowCheckEvent& event) {
    // Returns without calling the wrapped handler, so a change key never reaches the selection. In
    // tariff_rows_in_place() a ticked change row differs from the wanted one and is written again
    // unticked.
    if (event.kind == TableRowCheckEvent::Kind::row && event.row && is_revision_row(*event.row)) {
      c.update({TariffListController::kTableRegion});
      return;
    }
    checked(event);
  };
  s.on_cell_activated = [&c, info = actions.info](const TableRow& row, std::string_view field) {
    // Any cell of a change row opens its plan's card, as long as the change is still kept.
    if (is_revision_row(row)) {
      std::optional<RevisionKey> key = revision_key(*row.key);
      if (key && kept_revision(c, *key) && info) info(*c.find(key->plan));
      return;
    }
    const BillingPlan* plan = row.key ? c.find(*row.key) : nullptr;
    if (!plan) return;
    // The chevron cell folds or unfolds the plan; every other cell opens its card.
    if (field == "expand") {
      run_detached(c, c.toggle_revisions(plan->id));
      return;
    }
    if (info) info(*plan);
  };
  return s;
}

}  // namespace app
