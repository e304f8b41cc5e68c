// The frame's pop-ups and the dialogs that carry a long name, at the main
// window's opening size and at the smallest window, in English and Russian,
// in the running application as a root administrator: the language menu,
// the bell's inbox panel and the account menu open at their own sizes by
// their anchors and close on Escape and on a click beside them; the inbox
// panel with nothing new is as high as what it shows; every kind of
// confirmation, information and linked-items dialog, a user's erase and
// delete, and the receipt's "add product" keep their buttons in view with a
// 200-character name. Pictures of the language menu, the inbox panel (with
// one notification and with none), the erase confirmation and "add product" go to the build directory's
// screenshots/layout.
#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>

#include <deque>
#include <filesystem>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/view/apps/admin/member_list_screen.h"
#include "app/view/apps/admin/user_dialogs.h"
#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/layout.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "quenlo/common.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/root.pb.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/layout/layout_picture.h"
#include "tests/ui/popup_checks.h"
#include "tests/ui/window_sizes.h"

namespace {

using namespace std::chrono_literals;

app::Task<bool> refuse_save(std::string, std::string, std::optional<std::string>,
                            std::optional<std::vector<std::string>>) {
  co_return false;
}

struct Look {
  test::WindowSize size;
  const char* language;
};

// A name of 200 characters: words, and one too long for a line.
std::string long_name() {
  std::string name =
      "Obshchestvo s ogranichennoy otvetstvennostyu Severo-Zapadnaya Stroitelnaya Kompaniya "
      "imeni Konstantina Eduardovicha Tsiolkovskogo ";
  name += std::string(200 - name.size(), 'W');
  return name;
}

class PopupsFit : public test::AdminInAppTest, public ::testing::WithParamInterface<Look> {
 protected:
  PopupsFit() {
    window.set_default_size(GetParam().size.width, GetParam().size.height);
    quenlo::NotificationsListResponse inbox;
    auto* n = inbox.add_notifications();
    n->set_id("n1");
    n->set_type("admin_broadcast");
    n->set_title("The supply plan of the tower block was approved");
    n->set_body("The warehouse keeper of site 3 confirmed the delivery.");
    n->set_is_active(true);
    n->mutable_created_at()->set_seconds(1'760'000'000);
    reply_inbox(std::move(inbox));
    quenlo::UsersListResponse users;
    auto* u = users.add_users();
    u->set_id("u9");
    u->set_email("long@mail.ru");
    u->set_name(long_name());
    u->set_acl(8);
    users.set_total(1);
    users.set_page(1);
    users.set_limit(20);
    users.set_total_pages(1);
    server.reply("/quenlo.RootService/ListUsers", users);
  }

  bool opening() const { return GetParam().size.width == 1280; }
  app::Layout* layout() {
    auto* screen = screen_as<Gtk::Widget>();
    return screen ? test::find_widget<app::Layout>(*screen) : nullptr;
  }
  bool wide() { return layout() && layout()->form() == app::LayoutForm::wide; }
  app::LanguagePopup* language_menu() {
    if (!layout()) return nullptr;
    return wide() ? layout()->top_bar().language_popup() : layout()->app_bar().language_popup();
  }

  // Signed in on the landing screen, in the look's language, chosen from
  // the language menu as a user does.
  void arrive() {
    start_signed_in();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list" && layout(); }, 20s))
        << route();
    // The window takes the least size its content allows in a few steps, and
    // the frame closes its menus at each: settled first.
    int same = 0;
    for (int i = 0, w = -1, h = -1; i < 100 && same < 5; ++i) {
      painted_twice();
      same = window.get_allocated_width() == w && window.get_allocated_height() == h ? same + 1 : 0;
      w = window.get_allocated_width();
      h = window.get_allocated_height();
    }
    const std::string code = GetParam().language;
    if (root().frame().customizer.current_language().code == code) return;
    app::LanguagePopup* menu = language_menu();
    ASSERT_NE(menu, nullptr);
    menu->open();
    const auto languages = app::Language::languages();
    Gtk::Button* entry = nullptr;
    for (std::size_t i = 0; i < languages.size() && i < menu->entries().size(); ++i)
      if (languages[i].code == code) entry = menu->entries()[i];
    ASSERT_NE(entry, nullptr) << "no entry for " << code;
    entry->clicked();
    ASSERT_TRUE(test::run_until([&] {
      return root().frame().customizer.current_language().code == code &&
             !root().frame().actions.language_switch_running();
    }));
    // The bars are built again for the language on a later turn: the new
    // language menu shows the language chosen.
    ASSERT_TRUE(test::run_until([&] {
      app::LanguagePopup* rebuilt = language_menu();
      return rebuilt &&
             rebuilt->get_tooltip_text() == root().frame().customizer.current_language().language_name;
    }));
    painted_twice();
  }

  void picture(const std::string& what) {
    painted_twice();
    const std::string name = what + "_" + GetParam().size.name + "_" + GetParam().language;
    test::keep_layout_picture(window, name);
  }

  // The pop-up open, settled, in a picture, then closed.
  void picture_open(app::CustomPopupMenu& popup, const std::string& what) {
    popup.open();
    ASSERT_NE(popup.menu_frame(), nullptr);
    test::settled_area(*popup.menu_frame(), window);
    picture(what);
    popup.close();
  }

  // The dialog on top once settled: its controls within reach, its closing
  // buttons (at least `buttons`) in view and its title whole.
  void expect_dialog_fits(const std::string& what, std::size_t buttons = 2) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(test::run_until([&] {
      return !layer().empty() && layer().card(layer().top())->get_mapped();
    })) << "no dialog";
    Gtk::Box& card = *layer().card(layer().top());
    test::settled_area(card, window);
    std::vector<std::string> faults;
    test::run_until(
        [&] {
          faults = test::controls_out_of_reach(card);
          for (std::string& f : test::dialog_view_faults(card)) faults.push_back(std::move(f));
          return faults.empty();
        },
        2s);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    EXPECT_GE(test::closing_buttons(card).size(), buttons) << "the dialog's buttons";
  }
  void close_dialog() {
    test::press_key(window, GDK_KEY_Escape);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, 10s)) << "Escape left the dialog";
  }

  std::deque<test::DialogResult<bool>> results;
  app::UiScope scope;  // last: its dialogs go first
};

// The language menu (140 wide in the top bar, 125 in the narrow bar), the
// inbox panel (360 wide) with one notification, and the account menu.
TEST_P(PopupsFit, TheFramePopupsOpenAtTheirSizeByTheirAnchorAndClose) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  app::LanguagePopup* language = language_menu();
  ASSERT_NE(language, nullptr);
  picture_open(*language, "language_menu");
  for (const std::string& fault :
       test::popup_faults(*language, window, {"the language menu", wide() ? 140 : 125}))
    ADD_FAILURE() << fault;

  app::NotificationsPopup* bell =
      wide() ? layout()->top_bar().notifications_popup() : layout()->app_bar().notifications_popup();
  ASSERT_NE(bell, nullptr);
  bell->open();
  ASSERT_TRUE(test::run_until([&] {
    auto* panel = test::find_widget<app::NotificationsInboxPanel>(window);
    return panel && panel->tiles().size() == 1u && panel->get_mapped();
  })) << "the inbox panel with its notification";
  bell->close();
  picture_open(*bell, "inbox_panel");
  for (const std::string& fault : test::popup_faults(*bell, window, {"the inbox panel", 360}))
    ADD_FAILURE() << fault;

  if (!wide()) {
    for (const std::string& fault :
         test::popup_faults(layout()->app_bar().account_popup(), window, {"the account menu", 250}))
      ADD_FAILURE() << fault;
    return;
  }
  // The account panel: 280 by 293 below its button; Escape and a click
  // beside it close it.
  app::Layout& frame = *layout();
  Gtk::Button& account = frame.top_bar().account_button();
  for (int way = 0; way < 2; ++way) {
    test::click_button(account);
    ASSERT_TRUE(
        test::run_until([&] { return frame.account_panel() && frame.account_panel()->get_mapped(); }));
    const Gdk::Rectangle panel = test::settled_area(*frame.account_panel(), window);
    EXPECT_EQ(panel.get_width(), 280);
    EXPECT_EQ(panel.get_height(), 293);
    const Gdk::Rectangle button = test::in_window(account, window);
    EXPECT_NEAR(panel.get_y(), button.get_y() + button.get_height() + 6, 1) << "below the account button";
    if (way == 0) {
      test::press_key(window, GDK_KEY_Escape);
    } else {
      test::click(window, panel.get_x() - 10, panel.get_y() + panel.get_height() / 2);
    }
    EXPECT_TRUE(test::run_until([&] { return frame.account_panel() == nullptr; }, 2s))
        << (way == 0 ? "Escape" : "a click beside it") << " left the account panel open";
  }
}

// The inbox panel with nothing new, 360 wide and as high as what it shows:
// emptied while it is open (read all), from the first frame after, and
// opened anew.
TEST_P(PopupsFit, TheEmptyInboxPanelIsAsHighAsWhatItShows) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  app::NotificationsPopup* bell =
      wide() ? layout()->top_bar().notifications_popup() : layout()->app_bar().notifications_popup();
  ASSERT_NE(bell, nullptr);
  bell->open();
  app::NotificationsInboxPanel* panel = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    panel = test::find_widget<app::NotificationsInboxPanel>(window);
    return panel && panel->tiles().size() == 1u && panel->get_mapped();
  })) << "the inbox panel with its notification";
  test::settled_area(*bell->menu_frame(), window);
  reply_inbox(quenlo::NotificationsListResponse());
  server.reply("/quenlo.NotificationsService/MarkAllNotificationsRead", quenlo::MessageResponse());
  test::click_button(panel->read_all_button());
  ASSERT_TRUE(test::run_until([&] { return panel->tiles().empty(); })) << "read all left the panel's tile";
  test::paint_once(window);
  {
    int least = 0;
    int width = 0;
    panel->get_preferred_width(least, width);
    int ignored = 0;
    int height = 0;
    panel->get_preferred_height_for_width(std::max(least, panel->get_allocated_width()), ignored, height);
    const int shown = bell->menu_frame()->get_allocated_height();
    EXPECT_LE(shown, height + 4) << "the inbox panel emptied while open: is " << shown << " px high for "
                                 << height << " px it shows";
  }
  for (const std::string& fault :
       test::popup_faults(*bell, window, {"the inbox panel emptied while open", 360}))
    ADD_FAILURE() << fault;
  ASSERT_FALSE(bell->is_open());
  for (const std::string& fault : test::popup_faults(*bell, window, {"the empty inbox panel", 360}))
    ADD_FAILURE() << fault;
  if (opening()) picture_open(*bell, "inbox_panel_empty");
}

// Each kind of confirmation, information and linked-items dialog, and a
// user's erase and delete for good, with a 200-character name.
TEST_P(PopupsFit, DialogsWithALongNameKeepTheirButtonsInView) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  const std::string name = long_name();
  Gtk::Widget& over = *screen_as<Gtk::Widget>();
  const auto message = app::UiText::plain(name + "\n\n" + app::tr("admin_erase_warning"));

  scope.spawn(test::collect(
      app::show_delete_confirm_dialog(over, app::UiText::key("admin_delete_org_title"), message),
      &results.emplace_back()));
  expect_dialog_fits("delete confirmation");
  close_dialog();
  // A title as long as the name keeps one line and ends in an ellipsis; the
  // body names the record whole.
  scope.spawn(test::collect(app::show_delete_confirm_dialog(over, app::UiText::plain(name), message),
                            &results.emplace_back()));
  expect_dialog_fits("delete confirmation titled by the name");
  {
    Gtk::Box& card = *layer().card(layer().top());
    const std::vector<Gtk::Label*> titles = test::dialog_titles(card);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front()->get_layout()->get_line_count(), 1) << "the title wraps";
    EXPECT_TRUE(titles.front()->get_layout()->is_ellipsized()) << "the long title ends in no ellipsis";
    const auto named = [&](auto& self, Gtk::Widget& w) -> Gtk::Label* {
      if (auto* label = dynamic_cast<Gtk::Label*>(&w))
        if (label->get_mapped() && !label->get_style_context()->has_class("kit-dialog-title") &&
            std::string(label->get_text()).find(name) != std::string::npos)
          return label;
      if (auto* container = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : container->get_children())
          if (Gtk::Label* found = self(self, *child)) return found;
      return nullptr;
    };
    Gtk::Label* body = named(named, card);
    ASSERT_NE(body, nullptr) << "the body does not name the record";
    EXPECT_FALSE(body->get_layout()->is_ellipsized()) << "the body's name is cut";
    if (opening()) picture("delete_long_title");
  }
  close_dialog();
  scope.spawn(test::collect(
      app::show_action_confirm_dialog(over, app::UiText::key("admin_delete_user_title"), message),
      &results.emplace_back()));
  expect_dialog_fits("action confirmation");
  close_dialog();
  bool informed = false;
  scope.spawn(
      test::collect_void(app::show_info_dialog(over, app::UiText::key("about_program"), message), &informed));
  expect_dialog_fits("information", 1);
  close_dialog();

  // The linked items' form and list.
  app::ModalBuilder<bool> form = [&name](app::DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* note = Gtk::make_managed<app::QuenloTextField>(
        app::QuenloTextFieldOptions{.hint = app::UiText::plain(name)});
    auto* label = Gtk::make_managed<app::MyText>(app::UiText::plain(name));
    return std::make_unique<app::LinkedItemFormScaffold>(
        app::LinkedItemFormScaffoldOptions{.title = app::UiText::key("ws_supply_plan_add_product"),
                                           .fields = {label, note},
                                           .on_save = [dialog] { dialog.complete(true); },
                                           .on_cancel = [dialog] { dialog.dismiss(); }});
  };
  scope.spawn(test::collect(app::show_modal<bool>(over, form), &results.emplace_back()));
  expect_dialog_fits("linked item form");
  close_dialog();
  app::ModalBuilder<bool> list = [&name](app::DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<app::LinkedItemsListBody>(
        app::LinkedItemsListBodyOptions{.item_count = 12,
                                        .item_builder = [&name](int) -> Gtk::Widget* {
                                          return Gtk::make_managed<app::MyText>(app::UiText::plain(name));
                                        },
                                        .can_add = true,
                                        .add_label = app::UiText::key("save"),
                                        .on_add = [] {},
                                        .on_cancel = [dialog] { dialog.dismiss(); }});
    body->show_all();
    return std::make_unique<app::ReportDialog>(
        *body,
        app::ReportModalOptions{.title = app::UiText::key("admin_broadcast_templates"),
                                .sizing = app::ReportModalSizing{
                                    .width = 560, .height = 520, .min_width = 300, .min_height = 300}});
  };
  scope.spawn(test::collect(app::show_modal<bool>(over, list), &results.emplace_back()));
  expect_dialog_fits("linked items list");
  close_dialog();

  // Users: erase and delete for good of a user with the long name.
  ASSERT_TRUE(root().navigator().off_all("/app/contact/member_list"));
  app::MemberListScreen* users = nullptr;
  ASSERT_TRUE(test::run_until(
      [&] { return (users = screen_as<app::MemberListScreen>()) && users->get_mapped(); }, 20s));
  auto& table = users->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 1u && table.grid_view().get_mapped(); }, 20s));
  std::size_t action = 0;
  while (action < table.model().columns().size() && table.model().columns()[action].field != "action")
    ++action;
  for (const char* key : {"admin_cleanup", "admin_delete_user_title"}) {
    painted_twice();
    // The narrow window scrolls the table to its buttons.
    auto h = table.grid_view().scroller().get_hadjustment();
    h->set_value(h->get_upper() - h->get_page_size());
    painted_twice();
    ASSERT_TRUE(test::click_cell_button(table, 0, action, app::tr(app::TrKey(key)))) << key;
    expect_dialog_fits(key);
    if (std::string(key) == "admin_cleanup") picture("erase_long_name");
    close_dialog();
  }

  // Edit user at the opening size: each date stands at its caption's first
  // line, the dates in one column however the captions wrap ("-" for an
  // unverified address).
  if (!opening()) return;
  auto h = table.grid_view().scroller().get_hadjustment();
  h->set_value(0);
  painted_twice();
  std::size_t name_column = 0;
  while (name_column < table.model().columns().size() && table.model().columns()[name_column].field != "name")
    ++name_column;
  const Gdk::Rectangle cell = test::cell_area(table, 0, name_column);
  test::click_at(*table.grid_view().view_of(name_column), cell.get_x() + cell.get_width() / 2.0,
                 cell.get_y() + cell.get_height() / 2.0);
  app::UserFormContent* edit = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    edit = layer().empty() ? nullptr : test::find_widget<app::UserFormContent>(*layer().card(layer().top()));
    return edit && edit->get_mapped();
  })) << "no Edit user";
  Gtk::Box& card = *layer().card(layer().top());
  test::settled_area(card, window);
  std::vector<std::string> captions;
  for (const char* key : {"admin_created", "admin_verified", "admin_updated", "admin_status_blocked"})
    captions.push_back(app::tr(app::TrKey(key)));
  for (const std::string& fault : test::texts_out_of_line(card, captions)) ADD_FAILURE() << fault;
  picture("edit_user_dates");
  close_dialog();
}

// The receipt's "add product" with a product of whole units: the save and
// cancel buttons in view under the fields, the quantity's hint the bare
// "0." prefix.
TEST_P(PopupsFit, AddProductKeepsItsButtonsInView) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  app::AddProductToStockOptions options;
  app::Product product;
  product.id = "p1";
  product.name = long_name();
  product.model = "M-12";
  app::UnitData units;
  units.base = app::UnitItem{"pcs", "pieces", "1"};
  units.additional = {{"box", app::UnitItem{"box", "box of 12", "12"}}};
  units.precision = 0;
  product.units = units;
  options.product = product;
  options.target_stock_name = "Central";
  options.save = refuse_save;
  bool done = false;
  scope.spawn(
      test::collect_void(app::show_add_product_to_stock_dialog(*screen_as<Gtk::Widget>(), options), &done));
  expect_dialog_fits("add product");
  auto* content = on_top<app::AddProductToStockContent>();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->quantity_field(), nullptr);
  EXPECT_EQ(content->quantity_field()->entry().get_placeholder_text(), "0.")
      << "the hint of a whole-number unit";
  if (opening()) picture("add_product");
  close_dialog();
}

// A select field low in a dialog, whose menu does not fit below it: the
// menu, as wide as the field, ends 4 above it (or starts 8 from the top when
// it fits neither way); a scroll of the dialog closes it.
TEST_P(PopupsFit, ASelectMenuThatDoesNotFitBelowOpensAbove) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> options;
  for (int i = 1; i <= 12; ++i) options.push_back("Template " + std::to_string(i));
  app::BroadcastSelectField* field = nullptr;
  app::ModalBuilder<bool> form = [&field, &options](app::DialogHandle<bool>) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    field = Gtk::make_managed<app::BroadcastSelectField>(
        app::UiText::key("admin_broadcast_template"), options.front(), options,
        [](const std::string& option) { return option; }, [](const std::string&) {});
    body->pack_end(*field, Gtk::PACK_SHRINK);
    body->show_all();
    app::FormModalOptions frame;
    frame.title = app::UiText::key("admin_broadcast_template");
    frame.sizing = app::FormModalSizing{.max_width = 480, .min_width = 280, .min_height = 560};
    return std::make_unique<app::FormModalTemplate>(*body, frame);
  };
  scope.spawn(test::collect(app::show_modal<bool>(*screen_as<Gtk::Widget>(), form), &results.emplace_back()));
  ASSERT_TRUE(test::run_until([&] { return field && field->get_mapped(); })) << "no drop-down";
  Gtk::Box& card = *layer().card(layer().top());
  test::settled_area(card, window);
  auto* menu = test::find_widget<app::CustomPopupMenu>(*field);
  ASSERT_NE(menu, nullptr);
  const Gdk::Rectangle anchor = test::in_window(*menu, window);
  if (opening()) {
    ASSERT_GT(anchor.get_y(), window.get_allocated_height() / 2) << "the drop-down is not low in the window";
    ASSERT_GT(window.get_allocated_height() - 8 - (anchor.get_y() + anchor.get_height()), 60)
        << "no room for an option below the drop-down";
  }
  menu->open();
  ASSERT_NE(menu->menu_frame(), nullptr);
  const Gdk::Rectangle shown = test::settled_area(*menu->menu_frame(), window);
  EXPECT_EQ(shown.get_width(), anchor.get_width()) << "the menu takes the field's width";
  EXPECT_LE(shown.get_y() + shown.get_height(), window.get_allocated_height() - 8 + 1)
      << "the menu reaches past the window's bottom";
  if (shown.get_y() > 8) {
    EXPECT_EQ(shown.get_y() + shown.get_height(), anchor.get_y() - 4)
        << "the menu does not end 4 above the field";
  } else {
    EXPECT_EQ(shown.get_y(), 8) << "fitting neither way, the menu starts 8 from the top";
  }
  if (opening()) picture("menu_low_in_a_dialog");
  // A scroll of the view around the field closes the menu.
  Gtk::ScrolledWindow* view = nullptr;
  for (Gtk::Widget* w = field->get_parent(); w && !view; w = w->get_parent())
    view = dynamic_cast<Gtk::ScrolledWindow*>(w);
  ASSERT_NE(view, nullptr) << "the dialog does not scroll";
  g_signal_emit_by_name(view->get_vadjustment()->gobj(), "value-changed");
  EXPECT_FALSE(menu->is_open()) << "a scroll left the menu open";
  for (const std::string& fault : test::popup_faults(*menu, window, {"the drop-down low in a dialog", {}}))
    ADD_FAILURE() << fault;
  close_dialog();
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupsFit,
                         ::testing::Values(Look{test::kOpeningSize, "en"}, Look{test::kOpeningSize, "ru"},
                                           Look{test::kPopupWindowSizes[2], "en"},
                                           Look{test::kPopupWindowSizes[2], "ru"}),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           return std::string(info.param.size.name) + "_" + info.param.language;
                         });

}  // namespace
