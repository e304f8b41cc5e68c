/*
 * Builds the report catalogue as tappable rows in cards and lends each launch the dialogs it
 * needs. A tap hands the row's member function pointer to launch(), which calls it on the
 * controller with a ReportLaunchUi, the set of callbacks for the pickers, the report and failures.
 * A launch can still be waiting when the page is destroyed, so the callbacks that use the page
 * carry a weak reference to alive_ and test it before touching the page; an expired one yields no
 * value, just like a cancelled dialog. WsReportsScreen joins the page to the frame's layout and
 * the controller from the frame's registry.
 */
#include "app/view/apps/workspace/reports/ws_reports_screen.h"

#include <gtkmm/image.h>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/my_spacing.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/stock/stock_picker_dialogs.h"
#include "app/view/apps/workspace/reports/ws_report_dialog.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

using C = WsReportsController;

constexpr std::chrono::milliseconds kFailureTime{8000};

// Looks up an optional service: an unregistered type gives null instead of a failing get(), so
// callers have to test the pointer or pass it to something that accepts null.
template <typename T>
T* registered() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<T>() ? &l.get<T>() : nullptr;
}

// Without a registered queue the text is dropped and the launch goes on.
void show_failure(std::string text) {
  if (auto* queue = registered<SnackBarQueue>()) {
    queue->show(
        SnackBar{.message = std::move(text), .style = SnackBarStyle::error, .duration = kFailureTime});
  }
}

// A page of the product search: a failure is shown and reads as no products.
Task<PaginatedProducts> shown_failures(Task<PaginatedProducts> page) {
  // An exception from the loader comes out at co_await, so the await itself has to stand inside
  // the try block.
  try {
    PaginatedProducts out = co_await std::move(page);
    co_return out;
  } catch (...) {
    if (auto* n = registered<AppTooltipNotifier>()) {
      n->show_error_from_exception(std::current_exception(), WsReportsController::kFailureKey);
    }
  }
  // Reached after a failure, with or without a notifier, so the search dialog gets an ordinary
  // empty page and no exception.
  co_return PaginatedProducts{};
}

// Builds one row and appends its two texts to `shown`, through which the page refreshes them
// later. The widgets are managed, so their containers own them; the pointers in `shown` are
// borrowed and hold only while the row exists.
MyContainer* catalog_row(const ReportCatalogItem& item, std::function<void()> on_tap,
                         std::vector<MyText*>& shown) {
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<MyText>(UiText::key(item.title_key), MyTextOptions{.font_weight = 600});
  title->set_xalign(0);
  auto* subtitle = Gtk::make_managed<MyText>(UiText::key(item.subtitle_key),
                                             MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
  subtitle->set_xalign(0);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  shown.push_back(title);
  shown.push_back(subtitle);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_MENU);
  line->pack_start(*chevron, Gtk::PACK_SHRINK);
  return Gtk::make_managed<MyContainer>(
      line, MyContainerOptions{.border_radius_all = 8,
                               .padding = EdgeInsets{.left = 12, .top = 10, .right = 12, .bottom = 10},
                               .on_tap = std::move(on_tap)});
}

}  // namespace

const std::vector<ReportCatalogGroup>& report_catalog() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. An entry holds a pointer to a controller method, not a bound call, so the table needs
  // no controller. The title key also identifies the row in WsReportsPage::row(), which returns
  // the first match, so a new entry needs a title key of its own.
  static const std::vector<ReportCatalogGroup> groups{
      {"rpt_group_supply_plans",
       {{"rpt_item_supply_statement_title", "rpt_item_supply_statement_subtitle", &C::show_supply_statement},
        {"rpt_item_supply_fulfillment_title", "rpt_item_supply_fulfillment_subtitle",
         &C::show_supply_fulfillment},
        {"rpt_item_supply_under_title", "rpt_item_supply_under_subtitle", &C::show_supply_underfulfillment},
        {"rpt_item_supply_over_title", "rpt_item_supply_over_subtitle", &C::show_over_supply}}},
      {"rpt_group_balances",
       {{"rpt_item_stock_balance_title", "rpt_item_stock_balance_subtitle", &C::show_stock_balance},
        {"rpt_item_org_balance_title", "rpt_item_org_balance_subtitle", &C::show_org_balance},
        {"rpt_item_turnover_title", "rpt_item_turnover_subtitle", &C::show_turnover},
        {"rpt_item_product_card_title", "rpt_item_product_card_subtitle", &C::show_product_card},
        {"rpt_item_product_movements_title", "rpt_item_product_movements_subtitle",
         &C::show_product_movements}}},
      {"rpt_group_transfers",
       {{"rpt_item_stock_transfers_title", "rpt_item_stock_transfers_subtitle", &C::show_stock_transfers},
        {"rpt_item_incoming_title", "rpt_item_incoming_subtitle", &C::show_incoming},
        {"rpt_item_outgoing_title", "rpt_item_outgoing_subtitle", &C::show_outgoing}}},
      {"rpt_group_settlements",
       {{"rpt_item_org_debts_title", "rpt_item_org_debts_subtitle", &C::show_organization_debts},
        {"rpt_item_settlement_provider_title", "rpt_item_settlement_provider_subtitle",
         &C::show_settlement_by_provider},
        {"rpt_item_settlement_target_title", "rpt_item_settlement_target_subtitle",
         &C::show_settlement_by_target},
        {"rpt_item_settlement_summary_title", "rpt_item_settlement_summary_subtitle",
         &C::show_settlement_summary}}},
      {"rpt_group_special",
       {{"rpt_item_inventory_title", "rpt_item_inventory_subtitle", &C::show_inventory},
        {"rpt_item_storno_title", "rpt_item_storno_subtitle", &C::show_storno},
        {"rpt_item_user_activity_title", "rpt_item_user_activity_subtitle", &C::show_user_activity},
        {"rpt_item_abc_title", "rpt_item_abc_subtitle", &C::show_abc_analysis}}},
  };
  return groups;
}

WsReportsPage::WsReportsPage(WsReportsController& controller, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), controller_(controller), storage_(storage) {
  auto* header = Gtk::make_managed<AppPageHeader>(UiText::key("ws_nav_reports"));
  // The header's title joins the row texts, so a language change refreshes it with them.
  texts_.push_back(&header->title());
  pack_start(*header, Gtk::PACK_SHRINK);
  pack_start(*MySpacing::height(24), Gtk::PACK_SHRINK);
  for (const auto& group : report_catalog()) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* heading = Gtk::make_managed<MyText>(
        UiText::key(group.title_key), MyTextOptions{.type = MyTextType::titleMedium, .font_weight = 600});
    heading->set_xalign(0);
    heading->set_margin_bottom(8);
    texts_.push_back(heading);
    body->pack_start(*heading, Gtk::PACK_SHRINK);
    for (const auto& item : group.items) {
      // The lambda keeps its own copy of the method pointer and looks up nothing in the catalogue
      // when tapped.
      auto* row = catalog_row(
          item, [this, launcher = item.launch] { launch(launcher); }, texts_);
      rows_.emplace_back(item.title_key, row);
      body->pack_start(*row, Gtk::PACK_SHRINK);
    }
    auto* card = Gtk::make_managed<MyCard>(body);
    card->set_margin_bottom(16);
    pack_start(*card, Gtk::PACK_SHRINK);
  }
  // A plain update (the controller's answer to a theme or language change
  // among others) redraws the catalogue in the current language.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    // An update that names ids is aimed at particular parts, and the catalogue is none of them.
    if (!ids.empty()) return;
    for (auto* text : texts_) text->refresh();
  });
  show_all();
}

// A sigc::connection does not disconnect when it is destroyed, and the handler captures `this`.
// The controller is only referenced here and can outlive the page, so without this call its next
// update would run on a dead page.
WsReportsPage::~WsReportsPage() {
  updates_.disconnect();
}

MyContainer* WsReportsPage::row(const std::string& title_key) const {
  for (const auto& [key, row] : rows_) {
    if (key == title_key) return row;
  }
  return nullptr;
}

// Starts the work detached, with a callback set of its own, rather than in scope_, which is why
// the callbacks guard themselves. The inner parentheses are needed because a call binds tighter
// than `.*`.
void WsReportsPage::launch(ReportLauncher launcher) {
  // Every tap is a launch of its own, also while another one waits for its
  // answer; the controller shows only the newest one's.
  run_detached(controller_, (controller_.*launcher)(launch_ui()));
}

// Collects what a launch may ask of the page. The pickers are static coroutines that take the
// token and the page as parameters, so both are stored in the coroutine itself and do not depend
// on the lambda that started it.
ReportLaunchUi WsReportsPage::launch_ui() {
  ReportLaunchUi ui;
  // Weak on purpose: a shared copy held by a waiting launch would keep the token alive, and
  // mounted() would go on answering true after the page had gone.
  std::weak_ptr<int> alive = alive_;
  WsReportsPage* self = this;
  ui.pick_stock = [alive, self](std::string key) { return pick_stock(alive, self, tr(TrKey(key)), false); };
  // No title is passed, and the flag keeps the choice to top-level stocks; the picker above allows
  // the levels below as well.
  ui.pick_top_level_stock = [alive, self] { return pick_stock(alive, self, std::nullopt, true); };
  ui.pick_stocks = [alive, self](std::string key) { return pick_stocks(alive, self, tr(TrKey(key))); };
  ui.pick_product = [alive, self] { return pick_product(alive, self, std::nullopt); };
  ui.pick_product_on_stock = [alive, self](std::string id) {
    return pick_product(alive, self, std::move(id));
  };
  ui.pick_period = [alive, self] { return pick_period(alive, self); };
  ui.mounted = [alive] { return !alive.expired(); };
  // The token is tested before `self` is read, since the answer may arrive after the page was
  // destroyed. The storage and the file service may both be null, which the dialog's services
  // allow for.
  ui.show_report = [alive, self](const ReportShown& shown) {
    if (alive.expired()) return;
    ReportDialogServices services{self->storage_, registered<PlatformFiles>()};
    // Spawned in the page's scope because the dialog is opened on the page's widget; the report is
    // copied into the task, so the caller's reference may end first.
    self->scope_.spawn(show_ws_report_dialog(*self, shown, services));
  };
  // Needs no token: it uses the snack bar queue and not the page, so a failure is still reported
  // after the user has left.
  ui.show_failure = [](std::string text) { show_failure(std::move(text)); };
  return ui;
}

// Runs the path picker for one stock. The token is tested twice: before the page is first used,
// and again after the wait, during which the page may have been destroyed.
Task<std::optional<StockPickResult>> WsReportsPage::pick_stock(std::weak_ptr<int> alive, WsReportsPage* self,
                                                               std::optional<std::string> title,
                                                               bool top_level) {
  if (alive.expired()) co_return std::nullopt;
  // The loaders capture the controller and not the page, so a load does not read page members.
  WsReportsController* c = &self->controller_;
  StockListLoader top = [c] { return c->list_top_stocks(); };
  StockPickerWithPathOptions options;
  options.title = std::move(title);
  options.top_level_only = top_level;
  // For a top-level choice the child loader stays unset, so no request for children can be made.
  if (!top_level) options.load_children = [c](std::string id) { return c->list_child_stocks(std::move(id)); };
  auto shown = show_stock_picker_dialog_with_path(*self, std::move(top), std::move(options));
  std::optional<StockPickResult> picked = co_await std::move(shown);
  // A choice made in a dialog that outlasted the page is dropped, and the launch sees it as a
  // cancel.
  if (alive.expired()) co_return std::nullopt;
  co_return picked;
}

// Follows the same two tests as pick_stock, but hands the dialog a third loader that reads the
// whole subtree below a stock.
Task<std::optional<std::vector<StockPickResult>>> WsReportsPage::pick_stocks(std::weak_ptr<int> alive,
                                                                             WsReportsPage* self,
                                                                             std::string title) {
  if (alive.expired()) co_return std::nullopt;
  WsReportsController* c = &self->controller_;
  StockLevelLoader children = [c](std::string id) { return c->list_child_stocks(std::move(id)); };
  StockLevelLoader subtree = [c](std::string id) { return c->list_stock_subtree(std::move(id)); };
  StockListLoader top = [c] { return c->list_top_stocks(); };
  auto shown = show_multi_stock_picker_dialog(*self, std::move(children), std::move(subtree), std::move(top),
                                              std::move(title));
  std::optional<std::vector<StockPickResult>> picked = co_await std::move(shown);
  if (alive.expired()) co_return std::nullopt;
  co_return picked;
}

Task<std::optional<Product>> WsReportsPage::pick_product(std::weak_ptr<int> alive, WsReportsPage* self,
                                                         std::optional<std::string> stock_id) {
  if (alive.expired()) co_return std::nullopt;
  WsReportsController* c = &self->controller_;
  // The dialog's own result is not used; the choice arrives through on_selected. The value is
  // shared because the callback moves into the dialog's options while this coroutine reads it
  // after the wait. It stays empty if the dialog closes without a choice.
  auto chosen = std::make_shared<std::optional<Product>>();
  ProductSearchOptions options;
  options.title = tr("ws_stock_select_product");
  options.on_selected = [chosen](DialogCloser dialog, Product product) {
    *chosen = std::move(product);
    // Closed only after the product is stored, since closing is what lets the waiting coroutine go
    // on to read it.
    dialog.close();
  };
  // With a stock id the search covers that stock's products, otherwise the active ones. Either way
  // a failing page goes through shown_failures, so the search gets an empty page.
  if (stock_id) {
    options.list_products = [c, id = *stock_id](int page, int limit, std::optional<std::string> search) {
      return shown_failures(c->list_stock_products(id, page, limit, std::move(search)));
    };
  } else {
    options.list_products = [c](int page, int limit, std::optional<std::string> search) {
      return shown_failures(c->list_active_products(page, limit, std::move(search)));
    };
  }
  auto shown = show_product_search_dialog(*self, std::move(options));
  co_await std::move(shown);
  if (alive.expired()) co_return std::nullopt;
  co_return *chosen;
}

Task<std::optional<ReportDateRange>> WsReportsPage::pick_period(std::weak_ptr<int> alive,
                                                                WsReportsPage* self) {
  if (alive.expired()) co_return std::nullopt;
  // The date is read at each opening, so a page left open past midnight still offers the right
  // last day.
  auto shown = show_report_period_dialog(*self, report_today());
  std::optional<ReportDateRange> picked = co_await std::move(shown);
  if (alive.expired()) co_return std::nullopt;
  co_return picked;
}

// Takes the controller from the registry, which creates one if it has none, and keeps only a
// reference. The page is made before the layout because the layout is built around it.
WsReportsScreen::WsReportsScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<WsReportsController>([&frame] {
        return std::make_unique<WsReportsController>(frame.customizer.notifier(), ws_reports_environment());
      })) {
  page_ = std::make_unique<WsReportsPage>(controller_, registered<LocalStorage>());
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.scrollable = true});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Takes the layout down first because it refers to the page. The explicit order keeps this true
// even if the members are declared in another order.
WsReportsScreen::~WsReportsScreen() {
  layout_.reset();
  page_.reset();
}

}  // namespace app
