// The warehouse screen in the whole application, against the stand-in
// server: inside a workspace the tree shows its stocks; a stock is expanded, selected and its balances shown;
// a child stock is created, renamed, blocked, unblocked, moved and deleted; a top-level stock is created for
// a picked organisation; a product's journal opens from its balance row. Pictures in light and dark mode go
// to the build directory.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "app/app_startup.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/my_app.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/widget_route_content.h"
#include "quenlo/info.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/user.pb.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;
using app::Application;

std::string method(const std::string& name) {
  return "/quenlo.WsStocksService/" + name;
}

// Drops the log records, so that the application under test has a sink to write to without leaving
// anything behind.
class NullSink final : public app::NetworkLogSink {
 public:
  void append(std::string) override {}
};

// Wraps a message as a scripted reply carrying its serialized bytes, for responders that work out
// their answer per call.
template <typename M>
test::ScriptedReply ok(const M& message) {
  test::ScriptedReply reply;
  reply.reply_bytes = message.SerializeAsString();
  return reply;
}

// The workspace's warehouses as the server keeps them (the responders run
// on the server's threads).
struct ServerStocks {
  // The path gives the place in the tree: "1.1" lies below "1". The initialisers below rely on the
  // order id, inn, name, path and leave blocked at false.
  struct Row {
    std::string id, inn, name, path;
    bool blocked = false;
  };
  // Guards rows and next_id. It is not recursive: below() and path_of() lock it themselves and
  // must not be called with it held, while find() expects the caller to hold it.
  std::mutex mutex;
  std::vector<Row> rows = {
      {"s1", "7701", "Central", "1"}, {"s2", "7702", "North", "2"}, {"s11", "7701", "Shelf A", "1.1"}};
  // The first stock created in a test therefore gets the id s100, which the tests look for by
  // name.
  int next_id = 100;

  // Lists the direct children of a path. The parent is what stands before the last dot: "1.1.1"
  // has the parent "1.1", while "2" has none and is listed for the empty path.
  quenlo::ListStocksArrayResponse below(const std::string& parent_path) {
    std::lock_guard lock(mutex);
    quenlo::ListStocksArrayResponse out;
    for (const auto& r : rows) {
      const auto dot = r.path.rfind('.');
      const std::string parent = dot == std::string::npos ? "" : r.path.substr(0, dot);
      if (parent != parent_path) continue;
      auto* s = out.add_stocks();
      s->set_id(r.id);
      s->set_inn(r.inn);
      s->set_name(r.name);
      s->set_path(r.path);
      s->set_is_blocked(r.blocked);
      // The dot is part of the prefix, so "1" has "1.1" below it but would not claim "10". Deeper
      // descendants count as well, which does not change the yes or no.
      s->set_has_children(std::any_of(rows.begin(), rows.end(),
                                      [&](const Row& c) { return c.path.rfind(r.path + ".", 0) == 0; }));
    }
    return out;
  }
  // Returns a copy, so the result stays valid after the lock is released.
  std::string path_of(const std::string& id) {
    std::lock_guard lock(mutex);
    for (const auto& r : rows) {
      if (r.id == id) return r.path;
    }
    // No row has "?" as its parent path, so an unknown id leads to an empty list of children.
    return "?";
  }
  // Returns a pointer into the vector. It holds just as long as the caller keeps the mutex, since
  // adding or erasing rows may move them.
  Row* find(const std::string& id) {
    for (auto& r : rows) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }
};

// Starts the whole application against a server in the same process. The constructor scripts the
// replies, start() brings up the home screen and enter_workspace() goes on to the warehouses, so a
// test must call them in that order.
class WarehousesInApp : public ::testing::Test {
 protected:
  WarehousesInApp() {
    window.set_default_size(1280, 860);
    test::point_client_at(server.endpoint(), dir);
    // With both tokens in the store that start() hands over, the application comes up signed in
    // and goes to the home screen. EXPECT is used because googletest's ASSERT macros cannot be
    // used in a constructor.
    EXPECT_TRUE(test::run_task(secrets->set("quenlo_access_token", "access-1")));
    EXPECT_TRUE(test::run_task(secrets->set("quenlo_refresh_token", "refresh-1")));
    quenlo::UserResponse user;
    user.mutable_user()->set_id("u1");
    user.mutable_user()->set_name("Anna Petrova");
    user.mutable_user()->set_email("anna@example.org");
    user.mutable_user()->set_vemail(true);
    user.mutable_user()->set_has_password(true);
    user.mutable_user()->set_acl(std::int64_t{1} << 3);
    // reply() sets one fixed answer for a path; the stock methods below use respond(), whose
    // answer is worked out from the current rows.
    server.reply("/quenlo.UserService/GetCurrentUser", user);
    server.reply("/quenlo.InfoService/GetAclInfo", quenlo::AclInfoResponse());
    server.reply("/quenlo.InfoService/GetAclWsInfo", quenlo::AclInfoResponse());
    // One workspace to enter.
    quenlo::TokenPairResponse ws_pair;
    ws_pair.set_access_token("ws-access");
    ws_pair.set_refresh_token("ws-refresh");
    server.reply("/quenlo.WorkspaceService/Connect", ws_pair);
    quenlo::ListMembersResponse members;
    auto* me = members.add_members();
    // The member has the same id as the signed-in user and as the workspace's owner, so the three
    // replies describe one person.
    me->set_user_id("u1");
    me->set_acl(std::int64_t{1} << 3);
    members.set_page(1);
    members.set_total_pages(1);
    server.reply("/quenlo.WorkspaceService/ListMembers", members);
    quenlo::ListWorkspacesDetailResponse list;
    auto* detail = list.add_workspaces();
    detail->mutable_workspace()->set_id("w1");
    detail->mutable_workspace()->set_name("Site 7");
    detail->mutable_workspace()->set_owner_id("u1");
    detail->mutable_workspace()->set_is_active(true);
    detail->mutable_workspace()->mutable_created_at()->set_seconds(1741327500);
    detail->set_owner_email("u1@quenlo.test");
    detail->set_members_total(1);
    list.set_total(1);
    list.set_page(1);
    list.set_total_pages(1);
    server.reply("/quenlo.WorkspaceService/ListPaginated", list);
    quenlo::UUIDArrayResponse ids;
    ids.add_ids("w1");
    server.reply("/quenlo.WorkspaceService/ListAllIDs", ids);
    quenlo::LegalCurrentResponse legal;
    legal.set_registration_enabled(true);
    server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);

    // A local copy of the shared pointer, so that the responders capture it by value. Each then
    // keeps the rows alive on the server's threads without reaching through the fixture.
    auto stocks = this->stocks;
    server.respond(method("ListTopLevelStocks"),
                   [stocks](const test::CapturedCall&) { return ok(stocks->below("")); });
    // path_of() has returned and released the mutex before below() takes it, so the two locks
    // follow each other and do not nest.
    server.respond(method("ListNextLevelStocks"), [stocks](const test::CapturedCall& call) {
      return ok(
          stocks->below(stocks->path_of(call.request<quenlo::ListNextLevelStocksRequest>().parent_id())));
    });
    server.respond(method("GetStockBalances"), [](const test::CapturedCall& call) {
      quenlo::BalanceEntriesResponse out;
      // Shelf A alone has a balance; for the other stocks the list is empty, which lets a test
      // tell which stock is selected by the number of products shown.
      if (call.request<quenlo::GetStockBalancesRequest>().stock_id() == "s11") {
        auto* e = out.add_entries();
        e->set_product_id("p1");
        e->set_product_name("Bolt M8");
        e->set_product_model("M8-40");
        e->set_product_article("A-17");
        e->set_manufacturer_name("Krepezh");
        e->set_balance("12.500");
      }
      return ok(out);
    });
    server.respond(method("CreateStock"), [stocks](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::CreateStockRequest>();
      std::lock_guard lock(stocks->mutex);
      // The path is stored as the client sent it: the numbering of new stocks is the application's
      // work, and the tests check it in the request.
      stocks->rows.push_back({"s" + std::to_string(stocks->next_id++), r.inn(), r.name(), r.path()});
      return ok(quenlo::MessageResponse());
    });
    server.respond(method("UpdateStock"), [stocks](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::UpdateStockRequest>();
      std::lock_guard lock(stocks->mutex);
      // An unknown id changes nothing and still gets a normal answer.
      if (auto* row = stocks->find(r.id())) row->name = r.name();
      return ok(quenlo::MessageResponse());
    });
    // A moved stock becomes its new parent's next child (its own rows
    // below it are left out: the moved stock has none here).
    server.respond(method("MoveStock"), [stocks](const test::CapturedCall& call) {
      const auto r = call.request<quenlo::MoveStockRequest>();
      std::lock_guard lock(stocks->mutex);
      auto* row = stocks->find(r.id());
      auto* parent = stocks->find(r.new_parent_id());
      // The ending .9 puts the moved stock after the existing child: s100 moved below Central gets
      // "1.9", next to Shelf A's "1.1".
      if (row && parent) row->path = parent->path + ".9";
      return ok(quenlo::MessageResponse());
    });
    server.respond(method("DeleteStock"), [stocks](const test::CapturedCall& call) {
      const auto id = call.request<quenlo::DeleteStockRequest>().id();
      std::lock_guard lock(stocks->mutex);
      // Removes the one row with this id and leaves the rows below it, so it suits stocks without
      // children.
      std::erase_if(stocks->rows, [&](const ServerStocks::Row& r) { return r.id == id; });
      return ok(quenlo::MessageResponse());
    });
    for (const auto& [name, blocked] : {std::pair{"BlockStock", true}, std::pair{"UnblockStock", false}}) {
      // A copy per turn of the loop, so that the blocking and the unblocking responder each hold
      // their own value.
      const bool flag = blocked;
      server.respond(method(name), [stocks, flag](const test::CapturedCall& call) {
        std::lock_guard lock(stocks->mutex);
        // Both calls are parsed as a BlockStockRequest. That works for unblocking as long as the
        // two messages carry the id in the same field.
        if (auto* row = stocks->find(call.request<quenlo::BlockStockRequest>().id())) row->blocked = flag;
        return ok(quenlo::MessageResponse());
      });
    }
    // Newest first: a receipt of 2.5 after an inventory that set the
    // balance to 10, and the first receipt.
    quenlo::ListJournalResponse journal;
    // Appends to the journal by reference, so all entries are added before the finished message is
    // given to the server.
    const auto entry = [&journal](std::string id, std::string qty, bool inventory, std::int64_t seconds) {
      auto* e = journal.add_entries();
      e->set_id(std::move(id));
      e->set_product_id("p1");
      e->set_quantity(std::move(qty));
      e->set_stock_dt_id("s11");
      e->set_is_active(true);
      e->set_is_inventory(inventory);
      e->mutable_created_at()->set_seconds(seconds);
    };
    entry("j3", "2.5", false, 1700000300);
    // An inventory entry carries the difference and not the balance: after the receipt of 6, a
    // quantity of 4 brings the stock to 10. The later receipt of 2.5 makes 12.5, the balance that
    // GetStockBalances gives.
    entry("j2", "4", true, 1700000200);
    entry("j1", "6.000", false, 1700000100);
    server.reply(method("ListJournal"), journal);
  }
  ~WarehousesInApp() override {
    // The application is shut down first, while its window and the server still exist; then the
    // window lets go of the content. The members themselves are destroyed after this body.
    Application::shut_down();
    window.remove();
  }

  void start() {
    app::StartupHost host;
    host.view = &window;
    // Startup hands over its content here. The content is shown before the window, so the window
    // appears with it in place.
    host.set_content = [this](Gtk::Widget& content) {
      window.add(content);
      content.show();
      window.show();
    };
    host.plugins = &plugins;
    host.environment.data_dir = test::source_dir();
    // The store filled in the constructor; without it the application would have no tokens to
    // start with.
    host.environment.secrets = secrets;
    host.environment.preferences_file = dir / "preferences.json";
    host.environment.log_sink = std::make_shared<NullSink>();
    ASSERT_TRUE(Application::start(std::move(host)));
    // The home screen must be mapped and not merely created, since the tests go on to send it real
    // input.
    ASSERT_TRUE(test::run_until(
        [&] {
          auto* home = dynamic_cast<app::HomeScreen*>(screen());
          return home && home->get_mapped();
        },
        20s));
    // The tests send keys to the window, and these reach the widget that has the focus there.
    test::focus_window(window);
  }
  // Inside workspace "Site 7" with its pair of tokens, on the warehouse
  // screen, as entering it from the list leaves the session.
  void enter_workspace() {
    // The tokens and the connection are set before the route changes, so the screen finds an
    // entered workspace as soon as it is built.
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    app::WorkspaceSessionService::instance().set_connected("Site 7");
    // Replaces the whole navigation stack, so the warehouses are the one screen left on it.
    root().navigator().off_all("/app/ws/warehouses");
    ASSERT_TRUE(test::run_until([&] { return warehouses() != nullptr; }, 20s));
  }
  app::MyApp& root() { return *Application::current()->root(); }
  app::ModalLayer& layer() { return root().overlay().modal_layer(); }
  // The widget of the current route, or null before the application has a root or when the route
  // holds another kind of content. The waits can therefore poll it from the start.
  Gtk::Widget* screen() {
    if (!Application::current() || !Application::current()->root()) return nullptr;
    auto* content = dynamic_cast<app::WidgetRouteContent*>(root().navigator().current_content());
    return content ? &content->widget() : nullptr;
  }
  app::WsStockListScreen* warehouses() { return dynamic_cast<app::WsStockListScreen*>(screen()); }
  // Needs the warehouse screen to be current; the polling helpers test warehouses() before they
  // call this.
  app::WsStockListPage& page() { return warehouses()->page(); }
  // The content of the topmost dialog, or null when none is open or its card is still empty.
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  // The tree row of a stock once shown (and the tree settled).
  app::StockTreeTile* tile(const std::string& id) {
    // The row is looked up again on each poll and accepted when no rebuild is pending. A failure
    // is recorded with EXPECT because ASSERT cannot leave a function that returns a value; callers
    // assert on the pointer.
    app::StockTreeTile* found = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      found = warehouses() && !page().rebuild_pending() ? page().tile(id) : nullptr;
      return found && found->get_mapped();
    })) << "no row for "
        << id;
    return found;
  }
  // Waits until some label in the row contains the text. Expecting false thus means that the text
  // did not appear during the whole wait, so such a check takes the full time limit.
  bool tile_shows(const std::string& id, const std::string& text) {
    return test::run_until([&] {
      auto* t = warehouses() && !page().rebuild_pending() ? page().tile(id) : nullptr;
      if (!t) return false;
      for (auto* label : test::find_all<Gtk::Label>(*t)) {
        if (label->get_text().raw().find(text) != std::string::npos) return true;
      }
      return false;
    });
  }
  // Counts the recorded calls by their exact path, which shows that an action was sent once and
  // not repeated.
  int calls_to(const std::string& path) const {
    auto calls = server.calls();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.path == path; }));
  }
  // Types into the dialog's name field and saves with Enter.
  void save_name(const std::string& name) {
    // Found again on each poll, because the dialog may still be opening; the first text field in
    // it is taken as the name.
    app::QuenloTextField* field = nullptr;
    ASSERT_TRUE(test::run_until([&] {
      auto fields =
          top() ? test::find_all<app::QuenloTextField>(*top()) : std::vector<app::QuenloTextField*>{};
      field = fields.empty() ? nullptr : fields.front();
      return field && field->get_mapped();
    }));
    field->controller()->set_text(name);
    field->entry().grab_focus();
    test::press_key(window, GDK_KEY_Return);
    // An empty layer means that the save was accepted. A dialog that refuses the name would stay
    // open and fail here.
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); })) << "the dialog stayed open";
  }
  void set_dark(bool dark) {
    app::ServiceLocator::instance().get<app::ThemeCustomizer>().set_theme(dark ? app::ThemeMode::dark
                                                                               : app::ThemeMode::light);
    // The pause lets the new theme be drawn before a picture is taken.
    test::pump_for(300ms);
  }

  test::TempDir dir;
  std::shared_ptr<app::InMemorySecretStore> secrets = std::make_shared<app::InMemorySecretStore>();
  std::shared_ptr<ServerStocks> stocks = std::make_shared<ServerStocks>();
  test::FakePluginRegistry plugins;
  test::StandInGrpcServer server;
  Gtk::Window window;
};

TEST_F(WarehousesInApp, KeepsTheTreeRunsStockOperationsAndOpensAProductJournal) {
  start();
  enter_workspace();

  // The tree shows the top-level stocks; expanding Central loads its level.
  ASSERT_TRUE(tile("s1") && tile("s2"));
  // Central has an expander because Shelf A's path "1.1" starts with "1.", so the server reports
  // children.
  ASSERT_NE(tile("s1")->expander(), nullptr);
  test::click_button(*tile("s1")->expander());
  ASSERT_TRUE(tile("s11"));

  // Selecting Shelf A shows its balances.
  tile("s11")->tap();
  auto& panel = page().products();
  // One product in the panel identifies Shelf A, the one stock with a balance; the pending rebuild
  // is waited out so that later clicks meet settled widgets.
  ASSERT_TRUE(test::run_until([&] { return panel.shown().size() == 1 && !page().rebuild_pending(); }));
  EXPECT_EQ(panel.shown().front().product_name, "Bolt M8");
  // On one stock with no row ticked: a receipt and the CSV imports, not
  // what needs ticked rows.
  const auto buttons = panel.operation_buttons();
  // One entry per button, in the order operation_buttons() gives them: the first is the receipt,
  // the last two are the imports.
  const std::vector<bool> enabled{true, false, false, false, true, true};
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->enabled(), enabled[i]) << i;
  test::pump_for(200ms);
  test::save_png(window, "warehouses_light");
  set_dark(true);
  test::save_png(window, "warehouses_dark");
  set_dark(false);

  // A child stock below Shelf A: numbered 1.1.1, with Central's INN.
  ASSERT_TRUE(page().create_button().enabled());
  test::click_button(page().create_button());
  // The spaces around the name are deliberate: the request checked below must carry it trimmed.
  save_name("  Box 7 ");
  const auto created = server.last_request<quenlo::CreateStockRequest>(method("CreateStock"));
  EXPECT_EQ(created.name(), "Box 7");
  EXPECT_EQ(created.path(), "1.1.1");
  EXPECT_EQ(created.inn(), "7701");
  // The reload keeps Central and Shelf A open and Shelf A selected.
  ASSERT_NE(tile("s11")->expander(), nullptr);
  test::click_button(*tile("s11")->expander());
  ASSERT_TRUE(tile("s100"));
  EXPECT_EQ(page().products().shown().size(), 1u);

  // Rename the new stock.
  tile("s100")->tap();
  // The edit button becomes usable once the selection has taken effect, so the press cannot act on
  // Shelf A.
  ASSERT_TRUE(test::run_until([&] { return page().edit_button().enabled(); }));
  test::click_button(page().edit_button());
  save_name("Box 8");
  EXPECT_TRUE(tile_shows("s100", "Box 8"));

  // Block and unblock it: the row says so and the button turns round.
  test::click_button(page().block_button());
  EXPECT_TRUE(tile_shows("s100", app::tr("ws_stock_blocked_suffix")));
  // Waits for the button to be enabled as well as for its new tooltip, so that the second press is
  // not made while the first is still being handled.
  ASSERT_TRUE(test::run_until([&] {
    return page().block_button().get_tooltip_text() == app::tr("ws_stock_unblock") &&
           page().block_button().enabled();
  }));
  test::click_button(page().block_button());
  ASSERT_TRUE(
      test::run_until([&] { return page().block_button().get_tooltip_text() == app::tr("ws_stock_block"); }));
  EXPECT_FALSE(tile_shows("s100", app::tr("ws_stock_blocked_suffix")));
  // One call each way, so neither press was sent twice.
  EXPECT_EQ(calls_to(method("BlockStock")), 1);
  EXPECT_EQ(calls_to(method("UnblockStock")), 1);

  // Move it below Central through the picker: Central's level is open there
  // and the stock itself is not offered.
  ASSERT_TRUE(test::run_until([&] { return page().move_button().enabled(); }));
  test::click_button(page().move_button());
  app::StockTreeTile* central = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    auto rows = top() ? test::find_all<app::StockTreeTile>(*top()) : std::vector<app::StockTreeTile*>{};
    // Cleared on each poll so that no pointer from an earlier set of rows survives into the next
    // one.
    central = nullptr;
    bool offers_itself = false;
    for (auto* r : rows) {
      if (r->stock_id() == "s1") central = r;
      offers_itself = offers_itself || r->stock_id() == "s100";
    }
    // Two rows exactly: Central and Shelf A. Neither the moved stock nor North, which belongs to
    // INN 7702, is among them.
    return central && central->get_mapped() && !offers_itself && rows.size() == 2;
  })) << "the picker did not offer Central and Shelf A";
  central->tap();
  test::pump_for(100ms);
  test::save_png(window, "warehouses_move_light");
  test::press_key(window, GDK_KEY_Return);
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); })) << "the picker stayed open";
  // The picker closing does not by itself prove that the request has arrived, so the call is
  // awaited before its content is read.
  ASSERT_TRUE(test::run_until([&] { return calls_to(method("MoveStock")) == 1; }));
  const auto moved = server.last_request<quenlo::MoveStockRequest>(method("MoveStock"));
  EXPECT_EQ(moved.id(), "s100");
  EXPECT_EQ(moved.new_parent_id(), "s1");
  // The reloaded tree lists it below Central, no longer below Shelf A.
  ASSERT_TRUE(test::run_until([&] {
    if (page().rebuild_pending()) return false;
    // Reads the rows from top to bottom and skips children that are not stock tiles. The expected
    // order puts s100 after Shelf A and before North: s1, s11, s100, s2.
    const auto rows = page().tree_rows().get_children();
    std::vector<std::string> order;
    for (auto* child : rows) {
      if (auto* t = dynamic_cast<app::StockTreeTile*>(child)) order.push_back(t->stock_id());
    }
    return order == std::vector<std::string>{"s1", "s11", "s100", "s2"};
  })) << "the moved stock is not below Central";

  // Delete it through the confirmation.
  tile("s100")->tap();
  ASSERT_TRUE(test::run_until([&] { return page().delete_button().enabled(); }));
  test::click_button(page().delete_button());
  app::FormTextActionButton* confirm = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    auto found =
        top() ? test::find_all<app::FormTextActionButton>(*top()) : std::vector<app::FormTextActionButton*>{};
    // Accepts a dialog with a single action button of this type, so that the press below cannot
    // hit another choice.
    confirm = found.size() == 1 && found.front()->get_mapped() ? found.front() : nullptr;
    return confirm != nullptr;
  })) << "no confirmation";
  // Opening the confirmation must not delete anything yet; the count goes to 1 after the press.
  EXPECT_EQ(calls_to(method("DeleteStock")), 0);
  test::pump_for(200ms);
  test::click_button(*confirm);
  ASSERT_TRUE(test::run_until([&] { return calls_to(method("DeleteStock")) == 1; })) << "nothing sent";
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); })) << "the confirmation stayed open";
  EXPECT_EQ(server.last_request<quenlo::DeleteStockRequest>(method("DeleteStock")).id(), "s100");
  // The pending rebuild is excluded first, otherwise a tree in the middle of being rebuilt could
  // pass as one without the stock.
  ASSERT_TRUE(test::run_until([&] { return !page().rebuild_pending() && page().tile("s100") == nullptr; }))
      << "the deleted stock is still listed";

  // Back on Shelf A, a click on the balance row opens the product's journal
  // on that stock: the inventory shows the balance it left, 10.
  tile("s11")->tap();
  ASSERT_TRUE(
      test::run_until([&] { return page().products().shown().size() == 1 && !page().rebuild_pending(); }));
  auto& table = page().products().table();
  // The panel's list and the table's grid are filled separately, so the row must also be in the
  // grid, and the grid mapped, before a cell can be clicked.
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 1; }));
  ASSERT_TRUE(test::run_until([&] { return table.grid_view().get_mapped() && !page().rebuild_pending(); }));
  test::pump_for(200ms);
  test::click_table_cell(table, 0, 1);
  app::ProductJournalView* journal = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    auto views =
        top() ? test::find_all<app::ProductJournalView>(*top()) : std::vector<app::ProductJournalView*>{};
    journal = views.empty() ? nullptr : views.front();
    // The view exists before its entries do, so the end of the loading is part of the condition.
    return journal && !journal->loading() && journal->get_mapped();
  })) << "the journal did not open";
  const auto request = server.last_request<quenlo::ListJournalRequest>(method("ListJournal"));
  EXPECT_EQ(request.product_id(), "p1");
  EXPECT_EQ(request.stock_id(), "s11");
  const auto rows = journal->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text("quantity"), "2.5");
  // The entry carries 4, but the row shows the balance after the inventory: 6 + 4 = 10. The last
  // row also shows that "6.000" loses its trailing zeros.
  EXPECT_EQ(rows[1].text("quantity"), "10");
  EXPECT_EQ(rows[1].text("status"), "inventory");
  EXPECT_EQ(rows[2].text("quantity"), "6");
  test::pump_for(200ms);
  test::save_png(window, "warehouses_journal_light");
}

// A top-level stock belongs to an organisation: with the root entry
// selected, "create" first searches the organisations, then the stock
// dialog opens with the one picked; without an organisation it cannot be
// saved, and the stock takes the organisation's INN and its name (the full
// one when it has no short name).
TEST_F(WarehousesInApp, TopLevelStockIsCreatedForAPickedOrganisation) {
  // Set before start(), along with the constructor's replies. It matches by INN alone, so "770"
  // finds both organisations, in the order listed.
  server.respond("/quenlo.OrgsService/Search", [](const test::CapturedCall& call) {
    quenlo::SearchOrgsResponse out;
    for (const auto& [inn, full, brief] :
         {std::tuple{"7703", "OOO Romashka Trading", "Romashka"}, std::tuple{"7704", "OOO Lyutik", ""}}) {
      if (std::string(inn).find(call.request<quenlo::SearchOrgsRequest>().query()) == std::string::npos)
        continue;
      auto* o = out.add_orgs();
      o->set_inn(inn);
      o->set_full_name(full);
      o->set_short_name(brief);
      o->set_source("db");  // already in the service: may be picked here
    }
    return ok(out);
  });
  // A default size takes effect when the window is first shown, so it has to be set before
  // start().
  window.set_default_size(1280, 720);
  start();
  enter_workspace();
  ASSERT_TRUE(tile("s1") && tile("s2"));

  // Types "770" into the organisation search on top and picks the second
  // match, Lyutik.
  const auto pick_lyutik = [&] {
    // Nothing is typed until the search is mapped and its field has the focus, because the keys
    // are sent to the window.
    app::OrgSearchContent* search = nullptr;
    ASSERT_TRUE(test::run_until([&] {
      auto found =
          top() ? test::find_all<app::OrgSearchContent>(*top()) : std::vector<app::OrgSearchContent*>{};
      search = found.empty() ? nullptr : found.front();
      return search && search->get_mapped();
    })) << "no organisation search";
    search->query().grab_focus();
    test::type_text(window, "770");
    // Two matches and no search still running: picking earlier could use a list that is about to
    // be replaced.
    ASSERT_TRUE(test::run_until([&] { return search->results().size() == 2u && !search->searching(); }));
    ASSERT_TRUE(search->pickable(1));
    // Indexes start at 0, so 1 is Lyutik, the organisation without a short name.
    search->pick(1);
  };
  // The stock dialog's save button, and its organisation button whose
  // tooltip is the text of `key`.
  const auto save = [&]() -> app::FormPrimaryButton* {
    auto found =
        top() ? test::find_all<app::SaveCancelButtons>(*top()) : std::vector<app::SaveCancelButtons*>{};
    return found.empty() || !found.front()->get_mapped() ? nullptr : &found.front()->save();
  };
  // The tooltip tells whether the button removes or selects an organisation. Null is returned if
  // no clickable button has that text, so a wait on it also covers the layout.
  const auto org_button = [&](const std::string& key) -> app::StockToolbarButton* {
    if (!top()) return nullptr;
    for (auto* b : test::find_all<app::StockToolbarButton>(*top()))
      if (b->get_tooltip_text() == app::tr(app::TrKey(key)) && test::clickable(*b)) return b;
    return nullptr;
  };

  ASSERT_TRUE(test::run_until([&] { return page().create_button().enabled(); }));
  test::click_button(page().create_button());
  pick_lyutik();
  ASSERT_TRUE(test::run_until([&] { return save() && org_button("ws_stock_org_remove"); }))
      << "no stock dialog for the picked organisation";
  // The organisation came along from the search, and nothing has been typed: the dialog can be
  // saved as it opens.
  EXPECT_TRUE(save()->accepts_press());
  EXPECT_TRUE(test::shows_text(*top(), "OOO Lyutik"));
  EXPECT_TRUE(test::shows_text(*top(), app::tr("admin_org_inn") + ": 7704"));

  // Removed: nothing to save, even with Enter.
  test::click_button(*org_button("ws_stock_org_remove"));
  ASSERT_TRUE(test::run_until([&] { return org_button("ws_stock_select_org") != nullptr; }));
  EXPECT_TRUE(test::shows_text(*top(), app::tr("ws_stock_org_not_selected")));
  // The button and the Enter key are checked separately, since the key could reach the save by
  // another way.
  EXPECT_FALSE(save()->accepts_press());
  test::pump_for(100ms);
  test::save_png(window, "warehouses_top_level_no_org_light");
  test::press_key(window, GDK_KEY_Return);
  test::pump_for(200ms);
  // After 200 ms of turning the loop no request has been made; there is no event to wait for when
  // nothing should happen.
  EXPECT_EQ(calls_to(method("CreateStock")), 0);

  // Picked again through the field's own search: saved and listed.
  test::click_button(*org_button("ws_stock_select_org"));
  pick_lyutik();
  ASSERT_TRUE(test::run_until([&] { return save() && save()->accepts_press(); }));
  test::click_button(*save());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); })) << "the dialog stayed open";
  const auto created = server.last_request<quenlo::CreateStockRequest>(method("CreateStock"));
  EXPECT_EQ(created.inn(), "7704");
  // The short name is empty, so the full name is taken.
  EXPECT_EQ(created.name(), "OOO Lyutik");
  // The top level already holds "1" and "2", so the new stock is numbered "3".
  EXPECT_EQ(created.path(), "3");
  EXPECT_EQ(calls_to(method("CreateStock")), 1);
  EXPECT_TRUE(tile_shows("s100", "OOO Lyutik"));
}

// The product search pages through the workspace's catalogue on the
// server: a typed search is sent once the typing pauses, the answer is
// listed, and the picked product is what the dialog answers.
TEST_F(WarehousesInApp, ProductSearchListsTheServersAnswerAndAnswersThePickedProduct) {
  server.respond("/quenlo.WsProductsService/List", [](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ListProductsRequest>();
    quenlo::ListProductsResponse out;
    for (const auto& [id, name, model] :
         {std::tuple{"p1", "Bolt M8", "M8-40"}, std::tuple{"p2", "Bolt M10", "M10-60"},
          std::tuple{"p3", "Nut M8", "N8"}}) {
      // An empty search is found at the start of any name, so the first request lists all three
      // products. "Bolt M1" is contained in "Bolt M10" alone.
      if (std::string(name).find(request.search()) == std::string::npos) continue;
      auto* p = out.add_products();
      p->set_id(id);
      p->set_name(name);
      p->set_model(model);
      p->set_is_active(true);
    }
    out.set_total(out.products_size());
    out.set_page(1);
    out.set_limit(request.limit());
    out.set_total_pages(1);
    return ok(out);
  });
  start();
  enter_workspace();

  std::optional<app::Product> picked;
  app::ProductSearchOptions options;
  options.title = "Products";
  // The dialog asks with the page first, whereas the use case takes the limit first; both are
  // integers, so a swap would compile unnoticed. The final true asks for active products, as the
  // request check confirms.
  options.list_products = [](int page, int limit, std::optional<std::string> search) {
    return app::ServiceLocator::instance().get<app::ProductsUseCases>().list_products(
        limit, page, std::move(search), true);
  };
  // The dialog does not close by itself on a choice: the callback stores the product and then
  // closes it.
  options.on_selected = [&picked](app::DialogCloser dialog, app::Product product) {
    picked = std::move(product);
    dialog.close();
  };
  app::UiScope scope;
  bool closed = false;
  // The task and the flag are passed as parameters, which are copied into the coroutine's frame.
  // Captures would belong to the temporary lambda, which is gone after this statement while the
  // coroutine still runs.
  scope.spawn([](app::Task<void> shown, bool* done) -> app::Task<void> {
    co_await std::move(shown);
    *done = true;
  }(app::show_product_search_dialog(page(), std::move(options)), &closed));

  app::ProductSearchContent* content = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    auto found =
        top() ? test::find_all<app::ProductSearchContent>(*top()) : std::vector<app::ProductSearchContent*>{};
    content = found.empty() ? nullptr : found.front();
    // An empty list can also mean that nothing has been loaded yet, so the first load must have
    // finished before the products are counted.
    return content && content->get_mapped() && content->loaded_once() && !content->loading();
  })) << "the dialog did not load";
  EXPECT_EQ(content->products().size(), 3u);

  content->filter().grab_focus();
  test::type_text(window, "Bolt M1");
  // The search is sent after a pause in the typing; the single result shows that the answer to the
  // full text has arrived.
  ASSERT_TRUE(test::run_until([&] { return content->products().size() == 1 && !content->loading(); }))
      << "the search was not answered";
  const auto request = server.last_request<quenlo::ListProductsRequest>("/quenlo.WsProductsService/List");
  EXPECT_EQ(request.search(), "Bolt M1");
  EXPECT_TRUE(request.only_active());
  EXPECT_EQ(request.limit(), app::ProductSearchContent::kPageSize);
  // The list's rows may come later than the products, and the row itself is needed for the
  // activation below.
  ASSERT_TRUE(test::run_until([&] { return content->list().get_row_at_index(0) != nullptr; }));
  test::pump_for(200ms);
  test::save_png(window, "product_search_light");

  content->list().get_row_at_index(0)->activate();
  ASSERT_TRUE(test::run_until([&] { return closed; })) << "the dialog stayed open";
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->id, "p2");
  EXPECT_EQ(picked->name, "Bolt M10");
}

// The page's left and right inset follows the window's width: 24 from a
// width that rounds to 1200, 12 below.
TEST_F(WarehousesInApp, PageGapFollowsTheWindowWidth) {
  start();
  enter_workspace();
  // The divider's distance from the page's slot on either side.
  struct Insets {
    // -1 stands for a position that could not be measured; it fails the check that the wide inset
    // is at least 24.
    int left = -1, right = -1;
  };
  const auto insets = [&] {
    Gtk::Widget* slot = page().get_parent();
    int x = 0, y = 0;
    // Translation fails when the two widgets do not share a window. Otherwise x is the divider's
    // left edge within the slot, and the right inset is what is left of the slot's width.
    if (!slot || !page().divider().translate_coordinates(*slot, 0, 0, x, y)) return Insets{};
    return Insets{x, slot->get_allocated_width() - x - page().divider().get_allocated_width()};
  };
  Insets wide, narrow;
  // Runs the wide case first and then the narrow one, storing the insets through the pointer. 1180
  // lies below the width at which the larger gap begins.
  for (const auto& [width, gap, out] : {std::tuple{1280, 24, &wide}, std::tuple{1180, 12, &narrow}}) {
    window.resize(width, 860);
    ASSERT_TRUE(test::run_until([&] {
      // The window's real width is part of the condition, since a resize is a request that takes
      // effect later.
      return window.get_allocated_width() == width && page().page_gap() == gap &&
             page().get_margin_start() == gap && page().get_margin_end() == gap;
    })) << width
        << " wide: gap " << page().page_gap();
    test::pump_for(100ms);
    *out = insets();
  }
  EXPECT_GE(wide.left, 24);
  // The gap drops from 24 to 12, so the divider must come 12 closer to the slot's edge on either
  // side. Comparing differences leaves out any other space inside the page.
  EXPECT_EQ(wide.left - narrow.left, 12);
  EXPECT_EQ(wide.right - narrow.right, 12);
}

// A stock with no path is a level-0 one: on the warehouses screen its
// organisation's INN follows the name in small text, the content colour at
// alpha 100; a stock with a path shows none.
TEST_F(WarehousesInApp, OnlyALevelZeroStockShowsItsInnFaded) {
  // Added before start(), while the application makes no calls yet. An empty path has no dot and
  // is listed with the top level, and no row's path starts with a lone dot, so the stock has no
  // children.
  stocks->rows.push_back({"s0", "7799", "Головной склад", ""});
  window.set_default_size(1280, 720);
  start();
  enter_workspace();
  const auto labels_of = [&](const std::string& id) {
    // Keyed by the whole text of a label, so an INN is found just when it stands in a label of its
    // own.
    std::map<std::string, app::MyText*> shown;
    if (auto* t = tile(id)) {
      for (auto* label : test::find_all<app::MyText>(*t)) shown[label->get_text()] = label;
    }
    return shown;
  };
  EXPECT_EQ(labels_of("s1").count("7701"), 0u) << "a stock with a path shows an INN";
  auto level_zero = labels_of("s0");
  ASSERT_EQ(level_zero.count("7799"), 1u) << "the level-0 stock shows no INN";
  ASSERT_EQ(level_zero.count("Головной склад"), 1u);
  // Read from the map after the two assertions, because operator[] would insert a null pointer for
  // a text that is not there.
  app::MyText* inn = level_zero["7799"];
  app::MyText* name = level_zero["Головной склад"];
  const Gdk::RGBA shown = inn->get_style_context()->get_color(inn->get_state_flags());
  const Gdk::RGBA content = name->get_style_context()->get_color(name->get_state_flags());
  // 100 of 255 is about 0.392; the tolerance of 0.005 allows for rounding and is still far from
  // full opacity.
  EXPECT_NEAR(shown.get_alpha(), 100 / 255.0, 0.005) << shown.to_string();
  EXPECT_NEAR(shown.get_red(), content.get_red(), 0.01) << "not the content colour: " << shown.to_string();
}

// The body's split and what the tree card shows at a height: pure rules, so
// the heights a window of this application never gets down to are covered too.
TEST(WarehouseLayout, SplitAndTreeCardFollowTheHeight) {
  // The body's height includes the 8-px bar; the panel keeps 280 while the
  // card keeps its least.
  struct Case {
    // Body height, the tree's share of it, and the expected heights of tree and panel.
    double body, share, tree, panel;
  };
  // Body 600 at 0.4 leaves 592 without the bar: 236.8 for the tree and 355.2 for the panel. Body
  // 436 would give the tree 171.2, but the panel's 280 cuts it to 148. At 300 both minimums no
  // longer fit, so the tree keeps 148 and the panel gets 144; at 100 the tree takes all 92.
  for (const Case& c : {Case{600, 0.4, 236.8, 355.2}, Case{1000, 0.4, 396.8, 595.2}, Case{436, 0.4, 148, 280},
                        Case{300, 0.4, 148, 144}, Case{100, 0.4, 92, 0}, Case{700, 0.85, 412, 280},
                        Case{808, 0.15, 148, 652}, Case{808, 0.85, 520, 280}, Case{40, 0.5, 32, 0}}) {
    // Names the failing case, since the expectations below share their lines across the table.
    SCOPED_TRACE(testing::Message() << c.body << " at " << c.share);
    const app::StockSplit split = app::split_panel_heights(c.body, c.share);
    EXPECT_DOUBLE_EQ(split.tree, c.tree);
    EXPECT_DOUBLE_EQ(split.panel, c.panel);
  }
  using app::TreeCardContent;
  struct CardCase {
    // The content depends on the height; the toolbar's scale also takes the width.
    int height, width;
    TreeCardContent shows;
    double scale;
  };
  // The cases stand on both sides of a limit: at 47 the toolbar still counts as scaled, though at
  // 1, and at 48 it is a plain toolbar. A card 30 high and 106 wide gets 0.5, the same as one 18
  // high and 400 wide, so a narrow card shrinks the toolbar too.
  for (const CardCase& c :
       {CardCase{7, 400, TreeCardContent::nothing, 1},
        CardCase{18, 400, TreeCardContent::scaled_toolbar, 0.5},
        CardCase{30, 106, TreeCardContent::scaled_toolbar, 0.5},
        CardCase{47, 400, TreeCardContent::scaled_toolbar, 1}, CardCase{48, 100, TreeCardContent::toolbar, 1},
        CardCase{68, 400, TreeCardContent::toolbar_and_tree, 1}}) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(app::tree_card_content(c.height), c.shows);
    EXPECT_DOUBLE_EQ(app::tree_toolbar_scale(c.height, c.width), c.scale);
  }
}

}  // namespace
