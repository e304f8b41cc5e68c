// What a user meets first in the dialogs, at the opening size in English
// and Russian, in the running application as a root administrator against
// the stand-in server: text typed at once lands in the field each dialog
// focuses on opening; a confirmation is as wide as its one title line needs
// (320 to 380), so its title is whole; and server names keep their own
// characters ("3x2.5" is drawn with its "x", not a multiplication sign) in
// the products table, a confirmation and a field. Pictures of the first
// focus and of two confirmations go to the build directory's
// screenshots/layout.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/core/async/ui_scope.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/floating_action_menu.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/view/apps/support/issues/issue_list_screen.h"
#include "app/view/apps/workspace/workspace_people_dialogs.h"
#include "app/view/layouts/layout.h"
#include "quenlo/units.pb.h"
#include "quenlo/ws_products.pb.h"
#include "tests/support/wait_limits.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/layout/layout_picture.h"
#include "tests/ui/workspace/workspace_road_replies.h"

namespace {

using namespace std::chrono_literals;

const std::string kCable = "Cable VVG 3x2.5";

app::Task<std::vector<app::WorkspaceMember>> no_members(std::optional<std::string>) {
  co_return std::vector<app::WorkspaceMember>{};
}

app::Task<bool> member_added(std::string, std::int64_t) {
  co_return true;
}

app::Task<void> confirm_deleting(Gtk::Widget& at, std::string title_key) {
  auto shown = app::show_delete_confirm_dialog(at, app::UiText::key(title_key),
                                               app::UiText::key("admin_delete_org_warning"));
  co_await std::move(shown);
}

class DialogsFirstLook : public test::AdminInAppTest, public ::testing::WithParamInterface<const char*> {
 protected:
  DialogsFirstLook() {
    window.set_default_size(1280, 720);
    test::script_workspace_replies(server, std::make_shared<std::atomic<bool>>(false));
    server.reply("/quenlo.InfoService/GetAclInfo", test::service_roles());
    quenlo::UnitsListResponse units;
    units.set_page(1);
    units.set_limit(20);
    server.reply("/quenlo.UnitsService/List", units);
    quenlo::ListProductsResponse products;
    auto* p = products.add_products();
    p->set_id("p1");
    p->set_name(kCable);
    p->set_model("VVG");
    p->set_is_active(true);
    *p->mutable_units() = test::kilogram_unit().units();
    products.set_total(1);
    products.set_page(1);
    products.set_total_pages(1);
    server.reply("/quenlo.WsProductsService/List", products);
    quenlo::ProductResponse one;
    *one.mutable_product() = *p;
    server.reply("/quenlo.WsProductsService/Get", one);
  }

  void arrive() {
    start_signed_in();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, test::kComesWithin))
        << route();
    if (std::string(GetParam()) != "en") ASSERT_TRUE(switch_language(GetParam()));
  }
  Gtk::Widget* open(const std::string& path) {
    if (!root().navigator().off_all(path)) return nullptr;
    Gtk::Widget* screen = nullptr;
    test::run_until(
        [&] { return route() == path && (screen = screen_as<Gtk::Widget>()) && screen->get_mapped(); },
        test::kComesWithin);
    if (screen) painted_twice();
    return screen;
  }
  app::FloatingActionMenu* fab() {
    for (auto* layout : test::find_all<app::Layout>(window))
      if (layout->get_mapped())
        if (auto* menu = test::find_widget<app::FloatingActionMenu>(layout->floating_area())) return menu;
    return nullptr;
  }
  // Unfolds the screen's menu and chooses its action `i`.
  bool choose(std::size_t i) {
    app::FloatingActionMenu* menu = fab();
    if (!menu) return false;
    test::click_button(menu->main_button());
    if (!test::run_until([&] { return menu->open() && !menu->moving(); })) return false;
    test::click_button(menu->action_button(i));
    return true;
  }
  Gtk::Box* top_card() {
    Gtk::Box* card = nullptr;
    test::run_until([&] {
      card = layer().empty() ? nullptr : layer().card(layer().top());
      return card && card->get_mapped();
    });
    if (card) painted_twice();
    return card;
  }
  void picture(const std::string& name) {
    painted_twice();
    const std::string file = name + "_opening_" + GetParam();
    test::keep_layout_picture(window, file);
  }
  void close_all() {
    while (!layer().empty()) {
      const auto before = layer().top();
      test::press_key(window, GDK_KEY_Escape);
      ASSERT_TRUE(
          test::run_until([&] { return layer().empty() || layer().top() != before; }, test::kComesWithin))
          << "Escape left the dialog";
    }
    painted_twice();
  }
  app::UiScope scope{[](std::exception_ptr) {}};
};

// The text fields of `card` in reading order, with what each holds.
std::vector<std::pair<Gtk::Widget*, std::string>> fields_of(Gtk::Widget& card) {
  std::vector<std::pair<Gtk::Widget*, std::string>> out;
  const auto visit = [&out](auto& self, Gtk::Widget& w) -> void {
    if (!w.get_mapped()) return;
    if (auto* entry = dynamic_cast<Gtk::Entry*>(&w)) {
      out.emplace_back(entry, entry->get_text());
      return;
    }
    if (auto* view = dynamic_cast<Gtk::TextView*>(&w)) {
      out.emplace_back(view, view->get_buffer()->get_text());
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  visit(visit, card);
  return out;
}

// Text typed as soon as each dialog is shown lands in the one field it
// focuses on opening, its first: the summary of a support request, the
// e-mail of a new member, the invitation link, the new workspace's name and
// the new unit's name.
TEST_P(DialogsFirstLook, TypedTextLandsInTheFieldFocusedOnOpening) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* name;
    std::function<bool()> open;
  };
  const Case cases[] = {
      {"contact_support",
       [&] {
         auto* screen = dynamic_cast<app::IssueListScreen*>(open("/app/issues/mine"));
         if (!screen || !screen->create_button()) return false;
         test::click_button(*screen->create_button());
         return true;
       }},
      {"add_member",
       [&] {
         Gtk::Widget* screen = open("/app/workspace/list");
         if (!screen) return false;
         app::WorkspaceMemberActions actions;
         actions.load = &no_members;
         actions.add = &member_added;
         actions.roles = {{"owner", 0}, {"manager", 1}, {"clerk", 2}};
         scope.spawn(app::show_workspace_members_dialog(*screen, std::move(actions)));
         auto* add = top_button(app::tr("add"));
         if (!add) return false;
         test::click_button(*add);
         return test::run_until([&] { return on_top<app::MemberAddForm>() != nullptr; });
       }},
      {"join_workspace", [&] { return open("/app/workspace/list") && choose(0); }},
      {"create_workspace", [&] { return open("/app/workspace/list") && choose(1); }},
      {"create_unit",
       [&] {
         app::WorkspaceSessionService::instance().set_disconnected();
         return open("/app/admin/unit_list") && choose(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.open()) << "the dialog could not be opened";
    Gtk::Box* card = top_card();
    ASSERT_NE(card, nullptr) << "no dialog";
    test::type_text(window, "qz");
    painted_twice();
    const auto fields = fields_of(*card);
    ASSERT_FALSE(fields.empty());
    std::string landed = "nowhere";
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].second.find("qz") != std::string::npos) landed = "field " + std::to_string(i + 1);
    EXPECT_EQ(landed, "field 1") << "typed text landed " << landed << " of " << fields.size()
                                 << "; the focus is on "
                                 << (window.get_focus() ? G_OBJECT_TYPE_NAME(window.get_focus()->gobj())
                                                        : "nothing");
    if (std::string(c.name) == "contact_support" || std::string(c.name) == "add_member")
      picture(std::string("first_focus_") + c.name);
    close_all();
    ASSERT_FALSE(HasFatalFailure());
  }
}

// A confirmation takes the width its title needs on one line, at least 320
// and at most 380: the titles of deleting an organisation and a promo code
// are shown whole, a short one keeps the least width.
TEST_P(DialogsFirstLook, ConfirmationsAreAsWideAsTheirTitles) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  Gtk::Widget* screen = open("/app/workspace/list");
  ASSERT_NE(screen, nullptr);
  for (const char* key : {"admin_delete_org_title", "admin_promo_delete_title", "delete"}) {
    SCOPED_TRACE(key);
    scope.spawn(confirm_deleting(*screen, key));
    Gtk::Box* card = top_card();
    ASSERT_NE(card, nullptr);
    auto* frame = test::find_widget<app::FormModalTemplate>(*card);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->title_text(), nullptr);
    app::MyText& title = *frame->title_text();
    const int width = frame->get_allocated_width();
    EXPECT_GE(width, 320);
    EXPECT_LE(width, 380);
    EXPECT_FALSE(title.get_layout()->is_ellipsized())
        << "the title \"" << title.get_text() << "\" is cut at a width of " << width;
    // No wider than the title needs, unless at the least width.
    int least = 0, natural = 0;
    title.get_preferred_width(least, natural);
    if (width > 320) EXPECT_LE(title.get_allocated_width(), natural + 1) << "wider than the title needs";
    if (std::string(key) != "delete") picture(std::string("confirmation_") + key);
    close_all();
    ASSERT_FALSE(HasFatalFailure());
  }
}

// The glyph drawn for the character at byte `index` of a layout's text, and
// the glyph its font has for `c` by itself.
std::pair<PangoGlyph, PangoGlyph> drawn_and_own(PangoLayout* layout, int index, gunichar c) {
  std::pair<PangoGlyph, PangoGlyph> out{0, 0};
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoGlyphItem* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i)
      if (run->item->offset + run->glyphs->log_clusters[i] == index) {
        out.first = run->glyphs->glyphs[i].glyph;
        hb_codepoint_t own = 0;
        hb_font_get_nominal_glyph(pango_font_get_hb_font(run->item->analysis.font), c, &own);
        out.second = own;
      }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return out;
}

// "Cable VVG 3x2.5" is drawn with its own "x" where the server's name is
// shown: in the products table, in the delete confirmation's message and in
// the name field of the edit form.
TEST_P(DialogsFirstLook, ServerNamesKeepTheirOwnCharacters) {
  arrive();
  ASSERT_FALSE(HasFatalFailure());
  app::ServiceLocator::instance().get<app::WsTokenManager>().save(app::TokenPair{"ws-access", "ws-refresh"});
  app::WorkspaceSessionService::instance().set_connected("Site 7");
  Gtk::Widget* screen = open("/app/ws/products");
  ASSERT_NE(screen, nullptr) << route();
  app::GenericTable* table = nullptr;
  ASSERT_TRUE(test::run_until(
      [&] {
        table = test::find_widget<app::GenericTable>(*screen);
        return table && table->model().grid().row_count() == 1u && table->grid_view().get_mapped() &&
               table->grid_view().texts().shown(kCable) != nullptr;
      },
      20s))
      << "the table did not draw the name";
  const int x_at = static_cast<int>(kCable.find('x'));
  // The table's cell, as it was drawn.
  const auto line = table->grid_view().texts().shown(kCable);
  const app::TableTextLine::Drawn cell = line->drawn_at(x_at);
  ASSERT_NE(cell.font, nullptr);
  hb_codepoint_t own = 0;
  ASSERT_TRUE(hb_font_get_nominal_glyph(pango_font_get_hb_font(cell.font), 'x', &own));
  EXPECT_EQ(cell.glyph, own) << "the table draws another glyph for the \"x\" of " << kCable;

  // The delete confirmation's message and the edit form's name field.
  const struct {
    const char* id;  // the row's button
    const char* what;
  } rows[] = {{"delete", "the delete confirmation"}, {"edit", "the edit form"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(test::click_cell_action(*table, 0, test::column_of(*table, "action"), r.id))
        << "no " << r.id << " button in the row";
    Gtk::Box* card = top_card();
    ASSERT_NE(card, nullptr);
    std::size_t read = 0;
    for (Gtk::Label* label : test::find_all<Gtk::Label>(*card)) {
      const std::string text = label->get_text();
      if (!label->get_mapped() || text.find(kCable) == std::string::npos) continue;
      ++read;
      const auto [drawn, plain] =
          drawn_and_own(label->get_layout()->gobj(), static_cast<int>(text.find(kCable)) + x_at, 'x');
      EXPECT_EQ(drawn, plain) << "a label draws another glyph for the \"x\" of " << kCable;
    }
    for (Gtk::Entry* entry : test::find_all<Gtk::Entry>(*card)) {
      if (!entry->get_mapped() || entry->get_text() != kCable) continue;
      ++read;
      const auto [drawn, plain] = drawn_and_own(entry->get_layout()->gobj(), x_at, 'x');
      EXPECT_EQ(drawn, plain) << "a field draws another glyph for the \"x\" of " << kCable;
    }
    EXPECT_GE(read, 1u) << r.what << " does not show the name";
    close_all();
    ASSERT_FALSE(HasFatalFailure());
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogsFirstLook, ::testing::Values("en", "ru"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
