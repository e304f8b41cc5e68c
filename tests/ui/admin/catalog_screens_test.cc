// The administrators' organisation and unit pages in a window of their own,
// their controllers reaching the stand-in server through the real client,
// repositories and use cases: the organisation page lists, searches,
// creates from a taxpayer number, edits with a phone and an e-mail and
// deletes; the units page creates, edits, imports and exports a JSON file.
// Pictures go to the widgets' test build directory.
#include <gtest/gtest.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/controller/apps/admin/units_file_access.h"
#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/repositories/orgs_repository_impl.h"
#include "app/data/repositories/units_repository_impl.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/app_overlay.h"
#include "app/view/apps/admin/org_list_screen.h"
#include "app/view/apps/admin/unit_list_screen.h"
#include "app/view/snack_bar_view.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/units.pb.h"
#include "tests/integration/account/workspace_family_fixture.h"
#include "tests/ui/admin/admin_replies.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/window_sizes.h"

namespace {

using namespace std::chrono_literals;

// Wraps a message as a successful reply: only the bytes are set and the status code keeps its
// default. Replies meant to fail set a code and a text instead.
template <typename M>
test::ScriptedReply ok(const M& message) {
  test::ScriptedReply reply;
  reply.reply_bytes = message.SerializeAsString();
  return reply;
}

// The second number is derived from the first by a prefix, "7707083893" giving "107707083893", so
// it stays distinct for each organisation. `stored` sets the source to "db"; without it the
// organisation counts as a register match, which the search dialog lets the user pick.
quenlo::Org proto_org(const std::string& inn, const std::string& name, bool stored) {
  quenlo::Org o;
  o.set_inn(inn);
  o.set_ogrn("10" + inn);
  o.set_full_name(name);
  o.set_short_name(name);
  if (stored) o.set_source("db");
  return o;
}

// The catalogue as the stand-in server holds it (responders run on the
// server's threads).
struct ServerCatalogue {
  // Held by the responders for each access to the lists and the counter. The first fill happens
  // without it, before the responders that use the list are registered.
  std::mutex mutex;
  std::vector<quenlo::Org> orgs;
  std::vector<quenlo::Unit> units;
  // The id the next unit gets. The first unit created in a test is therefore 10, the number the
  // units test looks up, and an import after it gets 11.
  int next_unit = 10;
};

// The notices the controllers show, as texts.
struct Notices {
  std::vector<std::string> infos;
  std::vector<std::string> errors;
  // The callbacks keep a pointer to this object, so it has to outlive the controllers they are
  // given to. The page fixture ensures that by removing the controllers in its destructor, before
  // its members go.
  app::CatalogNotices bind() {
    app::CatalogNotices n;
    n.info = [this](std::string t) { infos.push_back(std::move(t)); };
    n.error_text = [this](std::string t) { errors.push_back(std::move(t)); };
    // Only the message key is kept and the exception is dropped, so the errors list holds keys
    // from here beside ready texts from the callback above.
    n.error = [this](std::exception_ptr, std::string key) { errors.push_back(std::move(key)); };
    return n;
  }
  // Looks through everything shown since the start and removes nothing, so a text that appeared
  // earlier in the same test also counts.
  bool has_info(const std::string& text) const {
    return std::find(infos.begin(), infos.end(), text) != infos.end();
  }
};

// The organisation service over `cat`.
void serve_orgs_from(test::StandInGrpcServer& server, std::shared_ptr<ServerCatalogue> cat) {
  // Fills the catalogue before the first responder is registered. The order matters to the tests:
  // row 0 is Sberbank, the organisation they edit and open lists for.
  cat->orgs = {proto_org("7707083893", "Sberbank", true), proto_org("7736050003", "Gazprom", true)};
  // The responders capture the shared pointer by value, so the catalogue stays alive for as long
  // as one of them does.
  server.respond("/quenlo.OrgsService/List", [cat](const test::CapturedCall& call) {
    auto request = call.request<quenlo::ListOrgsRequest>();
    std::lock_guard lock(cat->mutex);
    quenlo::OrgsListResponse answer;
    for (const auto& o : cat->orgs) {
      // A case-sensitive substring match on the number or the full name; an empty search matches
      // everything. "7736" finds Gazprom alone, since 7707083893 does not contain it.
      if (request.search().empty() || o.inn().find(request.search()) != std::string::npos ||
          o.full_name().find(request.search()) != std::string::npos)
        *answer.add_orgs() = o;
    }
    // Everything is sent as one page: the total is the number of matches, and the page number is
    // simply the one asked for.
    answer.set_total(answer.orgs_size());
    answer.set_page(request.page());
    answer.set_limit(20);
    answer.set_total_pages(1);
    return ok(answer);
  });
  // Puts the register's match first and the stored organisations after it. For "77" that gives VTB
  // at index 0, then Sberbank and Gazprom, three results in the order the test relies on when it
  // picks by index.
  server.respond("/quenlo.OrgsService/Search", [cat](const test::CapturedCall& call) {
    auto request = call.request<quenlo::SearchOrgsRequest>();
    std::lock_guard lock(cat->mutex);
    quenlo::SearchOrgsResponse answer;
    if (std::string("7702070139").find(request.query()) != std::string::npos)
      *answer.add_orgs() = proto_org("7702070139", "VTB", false);
    for (const auto& o : cat->orgs) {
      if (o.inn().find(request.query()) != std::string::npos) *answer.add_orgs() = o;
    }
    return ok(answer);
  });
  // Only the number comes from the request; the name is the same for each. Appending at the end
  // keeps Sberbank in row 0 for the editing that follows.
  server.respond("/quenlo.OrgsService/FetchCreate", [cat](const test::CapturedCall& call) {
    std::lock_guard lock(cat->mutex);
    cat->orgs.push_back(proto_org(call.request<quenlo::FetchCreateRequest>().inn(), "VTB", true));
    return ok(quenlo::MessageResponse());
  });
  // A number that is not in the catalogue gets an empty list and no error.
  server.respond("/quenlo.OrgsService/GetPhones", [cat](const test::CapturedCall& call) {
    const auto inn = call.request<quenlo::GetPhonesRequest>().inn();
    std::lock_guard lock(cat->mutex);
    quenlo::GetPhonesResponse answer;
    for (const auto& o : cat->orgs)
      if (o.inn() == inn) *answer.mutable_phones() = o.phones();
    return ok(answer);
  });
  // Stores the phone with the organisation, so later phone lists and organisation lists both carry
  // it. The saving of the edit form is checked against this.
  server.respond("/quenlo.OrgsService/CreatePhone", [cat](const test::CapturedCall& call) {
    auto request = call.request<quenlo::CreatePhoneRequest>();
    std::lock_guard lock(cat->mutex);
    for (auto& o : cat->orgs)
      if (o.inn() == request.inn()) o.add_phones(request.phone());
    return ok(quenlo::MessageResponse());
  });
  server.respond("/quenlo.OrgsService/GetEmails", [cat](const test::CapturedCall& call) {
    const auto inn = call.request<quenlo::GetEmailsRequest>().inn();
    std::lock_guard lock(cat->mutex);
    quenlo::GetEmailsResponse answer;
    for (const auto& o : cat->orgs)
      if (o.inn() == inn) *answer.mutable_emails() = o.emails();
    return ok(answer);
  });
  server.respond("/quenlo.OrgsService/CreateEmail", [cat](const test::CapturedCall& call) {
    auto request = call.request<quenlo::CreateEmailRequest>();
    std::lock_guard lock(cat->mutex);
    for (auto& o : cat->orgs)
      if (o.inn() == request.inn()) o.add_emails(request.email());
    return ok(quenlo::MessageResponse());
  });
  // A fixed reply: the catalogue does not change on an update, so tests judge an update by the
  // request that was sent and not by the grid.
  server.reply("/quenlo.OrgsService/Update", quenlo::MessageResponse());
  // Reports success whether or not the number was found; the tests see a deletion by the row count
  // of the next list.
  server.respond("/quenlo.OrgsService/Delete", [cat](const test::CapturedCall& call) {
    const auto inn = call.request<quenlo::DeleteOrgRequest>().inn();
    std::lock_guard lock(cat->mutex);
    std::erase_if(cat->orgs, [&](const quenlo::Org& o) { return o.inn() == inn; });
    return ok(quenlo::MessageResponse());
  });
}

// Puts one page at a time into a real window over an application overlay, so that dialogs and
// notices have somewhere to appear. Replies, window and services are ready when the constructor
// ends; a test then opens its page and drives it through the helpers, which look only at the
// dialog on top.
class CatalogPages : public test::WorkspaceFamilyFixture {
 protected:
  CatalogPages() : overlay(queue) {
    serve_orgs();
    serve_units();
    overlay.set_page(holder);
    window.add(overlay);
    test::show_window(window, 1400, 900);
    test::focus_window(window);
    auto access = std::make_shared<app::UnitsFileAccess>();
    // Takes the place of the file choosers: what would be saved lands in the fixture's fields, and
    // what would be opened comes from its list of prepared files.
    access->save = [this](std::string name, std::string title, std::vector<std::uint8_t> bytes) {
      return save_file(this, std::move(name), std::move(title), std::move(bytes));
    };
    access->pick_json = [this](std::string) { return pick_file(this); };
    app::ServiceLocator::instance().register_instance<app::UnitsFileAccess>(access);
    app::ServiceLocator::instance().register_instance<app::AppTooltipNotifier>(
        std::make_shared<app::AppTooltipNotifier>(resolver, translator, queue));
  }
  // Undoes the set-up from the outside in. The widgets leave the holder before the pages that own
  // them are destroyed, the pages go before the controllers they refer to, and the process-wide
  // locator is emptied last, because its file access captures this fixture.
  ~CatalogPages() override {
    for (auto* child : holder.get_children()) holder.remove(*child);
    org_page.reset();
    unit_page.reset();
    registry.remove<app::OrgListController>();
    registry.remove<app::UnitListController>();
    app::ServiceLocator::instance().reset();
  }

  // A static function that takes the fixture as a parameter, since a coroutine copies its
  // parameters into its own frame. A lambda that was itself a coroutine would reach its captures
  // through the lambda object, which may be gone by the time it resumes.
  static app::Task<bool> save_file(CatalogPages* self, std::string name, std::string,
                                   std::vector<std::uint8_t> bytes) {
    // The name is stored before the bytes, so a test that has seen bytes arrive can read the name
    // as well.
    self->saved_name = name;
    self->saved_bytes = bytes;
    co_return true;
  }
  static app::Task<std::optional<std::vector<std::uint8_t>>> pick_file(CatalogPages* self) {
    // With nothing prepared the answer is "no file". Otherwise the first entry is handed out and
    // removed, so an empty list tells a test that its file has been read.
    if (self->picks.empty()) co_return std::nullopt;
    auto bytes = self->picks.front();
    self->picks.erase(self->picks.begin());
    co_return bytes;
  }

  // The page with its floating button below it, in the window.
  void show(Gtk::Widget& page, Gtk::Widget& floating) {
    holder.pack_start(page, Gtk::PACK_EXPAND_WIDGET);
    holder.pack_start(floating, Gtk::PACK_SHRINK);
    holder.show_all();
  }
  app::OrgListPage& open_orgs() {
    // The registry owns the controller and the page only refers to it, so the controller has to be
    // registered before the page is built and removed after the page is gone.
    auto& controller = registry.put<app::OrgListController>(
        std::make_unique<app::OrgListController>(appearance, &orgs, notices.bind()));
    org_page = std::make_unique<app::OrgListPage>(controller, &appearance, nullptr);
    show(*org_page, org_page->add_button());
    return *org_page;
  }
  app::UnitListPage& open_units() {
    auto& controller = registry.put<app::UnitListController>(
        std::make_unique<app::UnitListController>(appearance, &units, notices.bind()));
    unit_page = std::make_unique<app::UnitListPage>(controller, &appearance, nullptr);
    show(*unit_page, unit_page->floating());
    return *unit_page;
  }
  app::ModalLayer& layer() { return overlay.modal_layer(); }
  // The content of the topmost dialog, or null when no dialog is open or its card is empty.
  // Dialogs open and close while a test waits, so callers ask again each time and check for null.
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }

  void serve_orgs() { serve_orgs_from(server, catalogue); }

  void serve_units() {
    const quenlo::Unit kg = test::kilogram_unit();
    catalogue->units = {kg};
    // A lambda cannot capture a member by value under its name, hence the local copy: the
    // responders then share ownership of the catalogue and do not depend on the fixture.
    auto cat = catalogue;
    // The search text is ignored here and the whole catalogue is returned as one page.
    server.respond("/quenlo.UnitsService/List", [cat](const test::CapturedCall& call) {
      auto request = call.request<quenlo::ListUnitsRequest>();
      std::lock_guard lock(cat->mutex);
      quenlo::UnitsListResponse answer;
      for (const auto& u : cat->units) *answer.add_units() = u;
      answer.set_total(answer.units_size());
      answer.set_page(request.page());
      answer.set_limit(20);
      answer.set_total_pages(1);
      return ok(answer);
    });
    // Takes the id from the counter and raises it under the same lock, so two calls cannot get the
    // same number.
    server.respond("/quenlo.UnitsService/Create", [cat](const test::CapturedCall& call) {
      auto request = call.request<quenlo::CreateUnitRequest>();
      std::lock_guard lock(cat->mutex);
      quenlo::Unit u;
      u.set_id(cat->next_unit++);
      u.set_name(request.name());
      *u.mutable_units() = request.units();
      cat->units.push_back(u);
      quenlo::UnitResponse answer;
      *answer.mutable_unit() = u;
      return ok(answer);
    });
    // Replaces the name and the units of the record with that id and leaves the rest. An unknown
    // id changes nothing and still succeeds.
    server.respond("/quenlo.UnitsService/Update", [cat](const test::CapturedCall& call) {
      auto request = call.request<quenlo::UpdateUnitRequest>();
      std::lock_guard lock(cat->mutex);
      for (auto& u : cat->units) {
        if (u.id() != request.id()) continue;
        u.set_name(request.name());
        *u.mutable_units() = request.units();
      }
      return ok(quenlo::MessageResponse());
    });
    // Returns the units in catalogue order, not in the order asked for. Ids that are unknown are
    // left out, and an id given twice still yields one unit.
    server.respond("/quenlo.UnitsService/GetBatch", [cat](const test::CapturedCall& call) {
      auto request = call.request<quenlo::GetUnitBatchRequest>();
      std::lock_guard lock(cat->mutex);
      quenlo::GetUnitBatchResponse answer;
      for (const auto& u : cat->units)
        if (std::find(request.ids().begin(), request.ids().end(), u.id()) != request.ids().end())
          *answer.add_units() = u;
      return ok(answer);
    });
    // The content of the file is not looked at: any call adds one unit named "Imported", which
    // makes the row count grow. The test compares the bytes themselves through the recorded
    // request.
    server.respond("/quenlo.UnitsService/CreateJSON", [cat](const test::CapturedCall&) {
      std::lock_guard lock(cat->mutex);
      quenlo::Unit u;
      u.set_id(cat->next_unit++);
      u.set_name("Imported");
      u.mutable_units()->mutable_base()->set_name("imp");
      cat->units.push_back(u);
      return ok(quenlo::MessageResponse());
    });
  }

  bool notice_shown(const std::string& text) {
    return test::run_until([&] { return notices.has_info(text); });
  }
  // The dialog button on top whose caption is the translation of `key`.
  app::FormButtonBase* button(const std::string& key) {
    // Null also when the button exists but cannot be pressed at the moment, for instance under
    // another dialog. Waiting for a non-null result is therefore waiting until it can be clicked.
    if (!top()) return nullptr;
    const std::string caption = app::tr(app::TrKey(key));
    for (auto* b : test::find_all<app::FormButtonBase>(*top())) {
      if (b->label() && b->label()->get_text() == caption && test::clickable(*b)) return b;
    }
    return nullptr;
  }
  void press(const std::string& key) {
    // Set inside the wait, because the button may appear only after the server has answered. A
    // failed wait ends this helper but not the calling test, so the message names the caption key.
    app::FormButtonBase* b = nullptr;
    ASSERT_TRUE(test::run_until([&] { return (b = button(key)) != nullptr; })) << key;
    test::click_button(*b);
  }
  // The text fields of the top dialog in the order they are found; tests address them by index.
  // Ask again after each step, since a pointer from a closed form is no longer valid.
  std::vector<app::QuenloTextField*> fields() {
    return top() ? test::find_all<app::QuenloTextField>(*top()) : std::vector<app::QuenloTextField*>{};
  }
  // Counts the rows loaded into the grid, which is not necessarily the total the server reported.
  std::size_t rows_of(app::ServerPagedTableBox& box) { return box.table().model().grid().row_count(); }
  // The row of the dialog's list whose title is `title`.
  Gtk::Button* row(const std::string& title) {
    if (!top()) return nullptr;
    // Finds the label with the title and climbs its parents to the first button, which is the row
    // itself. A matching text outside any button is passed over; a row that cannot be clicked
    // gives null.
    for (auto* text : test::find_all<app::MyText>(*top())) {
      if (text->get_text() != title) continue;
      for (Gtk::Widget* w = text; w; w = w->get_parent())
        if (auto* button = dynamic_cast<Gtk::Button*>(w)) return test::clickable(*button) ? button : nullptr;
    }
    return nullptr;
  }

  std::shared_ptr<ServerCatalogue> catalogue = std::make_shared<ServerCatalogue>();
  // The repositories come before the use cases built on them, and those before the registry whose
  // controllers hold pointers to them. Members are destroyed in reverse, so this order is also
  // what keeps those pointers valid.
  app::OrgsRepositoryImpl orgs_repo{authorized, tokens};
  app::UnitsRepositoryImpl units_repo{authorized, tokens};
  app::OrgsUseCases orgs{orgs_repo};
  app::UnitsUseCases units{units_repo};
  app::AppearanceNotifier appearance;
  Notices notices;
  // Empty bytes mean that nothing has been saved yet; the export test waits for them to be filled.
  std::string saved_name;
  std::vector<std::uint8_t> saved_bytes;
  std::vector<std::vector<std::uint8_t>> picks;
  test::KitStyle style;
  Gtk::Window window;
  // The dialogs' notices go to the overlay through the pop-up notifier.
  app::AppMessageCatalog messages{"unused"};
  app::AppMessageResolver resolver{messages};
  app::Translator translator{"unused"};
  // Declared before the overlay because the overlay's constructor is given this queue, and members
  // are built in the order of declaration.
  app::SnackBarQueue queue;
  app::AppOverlay overlay;
  Gtk::Box holder{Gtk::ORIENTATION_VERTICAL};
  app::ControllerRegistry registry;
  std::unique_ptr<app::OrgListPage> org_page;
  std::unique_ptr<app::UnitListPage> unit_page;
};

// Follows one catalogue from 2 organisations to 3 and back to 2. The steps share state: the
// created organisation is the third row, and the phone and the e-mail added in the middle are what
// the saved form is checked for.
TEST_F(CatalogPages, OrganisationsAreListedSearchedCreatedEditedAndDeleted) {
  auto& screen = open_orgs();
  auto& box = screen.table_box();
  ASSERT_TRUE(test::run_until([&] { return rows_of(box) == 2u; })) << "the first page";
  EXPECT_EQ(box.counter().get_text(), "2 / 2");
  test::save_png(window, "org_list_light_en");

  // Search.
  box.table().filter_entry().set_text("  7736 ");
  // Waiting for the single row first means that the request read next is the search and not the
  // opening load.
  ASSERT_TRUE(test::run_until([&] { return rows_of(box) == 1u; })) << "the searched list";
  EXPECT_EQ(server.last_request<quenlo::ListOrgsRequest>("/quenlo.OrgsService/List").search(), "7736")
      << "trimmed";
  box.table().filter_entry().set_text("");
  ASSERT_TRUE(test::run_until([&] { return rows_of(box) == 2u; }));

  // Create from the register.
  test::click_button(screen.add_button());
  app::OrgSearchContent* search = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // The dialog may not be there in the first rounds, so a missing one counts as nothing found
    // and the wait goes on.
    auto found =
        top() ? test::find_all<app::OrgSearchContent>(*top()) : std::vector<app::OrgSearchContent*>{};
    search = found.empty() ? nullptr : found.front();
    return search != nullptr;
  }));
  search->query().set_text("77");
  // Three matches for "77": the register's VTB and the two stored ones. Waiting for the search to
  // end as well keeps a half-finished state from being judged.
  ASSERT_TRUE(test::run_until([&] { return search->results().size() == 3u && !search->searching(); }));
  EXPECT_TRUE(search->pickable(0)) << "a register match";
  EXPECT_FALSE(search->pickable(1)) << "already in the catalogue";
  test::save_png(window, "org_search_dialog_light_en");
  search->pick(1);
  EXPECT_FALSE(layer().empty()) << "a stored organisation cannot be picked here";
  // Picking the register match is the whole creation: its number goes to the server, the dialog
  // closes and the grid grows to three.
  search->pick(0);
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  ASSERT_TRUE(test::run_until([&] { return rows_of(box) == 3u; })) << "the grid fetched page 1 again";
  EXPECT_EQ(server.last_request<quenlo::FetchCreateRequest>("/quenlo.OrgsService/FetchCreate").inn(),
            "7702070139");
  EXPECT_TRUE(notice_shown(app::tr("admin_org_created")));

  // Edit: a click on the row opens the form; a phone and an e-mail are added.
  box.table().model().activate_cell(0, 2);
  ASSERT_TRUE(test::run_until([&] { return button("admin_org_contacts") != nullptr; })) << "the edit dialog";
  test::save_png(window, "org_edit_dialog_light_en");
  press("admin_org_contacts");
  ASSERT_TRUE(test::run_until([&] { return button("add") != nullptr; }));
  press("add");
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 1u; }));
  fields()[0]->entry().set_text("");
  press("save");
  EXPECT_EQ(calls_to("/quenlo.OrgsService/CreatePhone"), 0) << "an empty phone is refused";
  fields()[0]->entry().set_text("9991234567");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.OrgsService/CreatePhone") == 1; }));
  // Ten digits were typed and eleven are sent: "9991234567" goes out as "89991234567", with an 8
  // put in front.
  EXPECT_EQ(server.last_request<quenlo::CreatePhoneRequest>("/quenlo.OrgsService/CreatePhone").phone(),
            "89991234567");
  test::save_png(window, "org_phones_dialog_light_en");
  // Closing the phones uncovers the dialog that has the e-mails button; the edit form stays open
  // throughout and is saved last.
  press("cancel");
  ASSERT_TRUE(test::run_until([&] { return button("admin_org_emails") != nullptr; }));
  press("admin_org_emails");
  ASSERT_TRUE(test::run_until([&] { return button("add") != nullptr; }));
  press("add");
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 1u; }));
  fields()[0]->entry().set_text(" office@sber.ru ");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.OrgsService/CreateEmail") == 1; }));
  // Typed with a space on each side and sent without them.
  EXPECT_EQ(server.last_request<quenlo::CreateEmailRequest>("/quenlo.OrgsService/CreateEmail").email(),
            "office@sber.ru");
  press("cancel");
  ASSERT_TRUE(test::run_until([&] { return button("admin_org_emails") != nullptr; }));
  press("save");
  ASSERT_TRUE(
      test::run_until([&] { return calls_to("/quenlo.OrgsService/Update") == 1 && layer().empty(); }));
  // The organisation had no phone and no e-mail when the form was opened. One of each in this
  // request shows that the form took up the lists changed in the other dialogs and did not send
  // its old empty ones.
  auto update = server.last_request<quenlo::UpdateOrgRequest>("/quenlo.OrgsService/Update");
  EXPECT_EQ(update.phones_size(), 1) << "the lists as the server holds them";
  EXPECT_EQ(update.emails_size(), 1);

  // Delete one through its confirmation.
  const app::Org first = screen.controller().rows().front();
  // Here `first` is a copy, so its number can still be compared after the rows have been loaded
  // again without it.
  screen.start_delete(first);
  press("delete");
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows_of(box) == 2u; }));
  EXPECT_EQ(server.last_request<quenlo::DeleteOrgRequest>("/quenlo.OrgsService/Delete").inn(), first.inn);
  EXPECT_EQ(box.counter().get_text(), "2 / 2");
}

// The bank accounts of an organisation, opened from its edit dialog: the
// server's list and a search, a new account (a short settlement account is
// refused before any call), an edit with the key field locked, a failed
// update that keeps the form, and a deletion through its confirmation.
TEST_F(CatalogPages, BankAccountsAreListedSearchedCreatedEditedAndDeleted) {
  // The server's side of this test alone, shared with the responders. The failure switch is read
  // on the server's threads, so it is changed under the same mutex as the list.
  struct Accounts {
    std::mutex mutex;
    std::vector<quenlo::OrgBankAccount> items;
    bool fail_update = false;
  };
  auto accounts = std::make_shared<Accounts>();
  quenlo::OrgBankAccount first;
  first.set_settlement_account("40702810900000000001");
  first.set_bank_name("Sber bank");
  first.set_bik("044525225");
  accounts->items = {first};
  // Searches the bank name only and does not look at the organisation's number, which the test
  // checks in the request instead.
  server.respond("/quenlo.OrgsService/ListBankAccounts", [accounts](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ListBankAccountsRequest>();
    std::lock_guard lock(accounts->mutex);
    quenlo::ListBankAccountsResponse answer;
    for (const auto& a : accounts->items)
      if (request.search().empty() || a.bank_name().find(request.search()) != std::string::npos)
        *answer.add_bank_accounts() = a;
    answer.set_total(answer.bank_accounts_size());
    answer.set_page(1);
    answer.set_total_pages(1);
    return ok(answer);
  });
  server.respond("/quenlo.OrgsService/CreateBankAccount", [accounts](const test::CapturedCall& call) {
    std::lock_guard lock(accounts->mutex);
    accounts->items.push_back(call.request<quenlo::CreateBankAccountRequest>().bank_account());
    return ok(quenlo::MessageResponse());
  });
  server.respond("/quenlo.OrgsService/UpdateBankAccount", [accounts](const test::CapturedCall& call) {
    std::lock_guard lock(accounts->mutex);
    // Refuses before anything is stored, so the second try meets the same account as the first and
    // has to send the whole change again.
    if (accounts->fail_update) {
      test::ScriptedReply refused;
      refused.code = grpc::StatusCode::INTERNAL;
      refused.message = "storage down";
      return refused;
    }
    const auto changed = call.request<quenlo::UpdateBankAccountRequest>().bank_account();
    // The settlement account is the key: the record with the same one is replaced as a whole.
    for (auto& a : accounts->items)
      if (a.settlement_account() == changed.settlement_account()) a = changed;
    return ok(quenlo::MessageResponse());
  });
  server.respond("/quenlo.OrgsService/DeleteBankAccount", [accounts](const test::CapturedCall& call) {
    const auto key = call.request<quenlo::DeleteBankAccountRequest>().settlement_account();
    std::lock_guard lock(accounts->mutex);
    std::erase_if(accounts->items, [&](const auto& a) { return a.settlement_account() == key; });
    return ok(quenlo::MessageResponse());
  });

  auto& screen = open_orgs();
  ASSERT_TRUE(test::run_until([&] { return rows_of(screen.table_box()) == 2u; }));
  screen.table_box().table().model().activate_cell(0, 2);
  press("admin_org_bank_accounts");
  ASSERT_TRUE(test::run_until([&] { return row("Sber bank") != nullptr; })) << "the server's list";
  EXPECT_EQ(
      server.last_request<quenlo::ListBankAccountsRequest>("/quenlo.OrgsService/ListBankAccounts").inn(),
      "7707083893");
  // The list's search entry is the first entry in the dialog.
  auto* filter = test::find_all<Gtk::Entry>(*top()).front();
  filter->set_text("Alfa");
  // Both conditions are needed. The request arrives before its answer is shown, so the request
  // alone would be too early, and a missing row alone would not tell which search removed it.
  ASSERT_TRUE(test::run_until([&] {
    return server.last_request<quenlo::ListBankAccountsRequest>("/quenlo.OrgsService/ListBankAccounts")
                   .search() == "Alfa" &&
           row("Sber bank") == nullptr;
  })) << "the searched list";
  filter->set_text("");
  ASSERT_TRUE(test::run_until([&] { return row("Sber bank") != nullptr; }));

  // Create: the settlement account must have 20 digits.
  press("add");
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 5u; }));
  // Seven digits where twenty are required. The form stays open, so below only this field is
  // corrected and the bank name typed next is still there for the second press.
  fields()[0]->entry().set_text("4070281");
  fields()[1]->entry().set_text("Alfa bank");
  press("save");
  EXPECT_EQ(calls_to("/quenlo.OrgsService/CreateBankAccount"), 0) << "a short account is refused";
  fields()[0]->entry().set_text("40702810900000000002");
  press("save");
  // The row can appear only after the account was stored and the list fetched again, so the
  // creation request is certain to be recorded when it is read next.
  ASSERT_TRUE(test::run_until([&] { return row("Alfa bank") != nullptr; })) << "the list loads again";
  const auto created =
      server.last_request<quenlo::CreateBankAccountRequest>("/quenlo.OrgsService/CreateBankAccount");
  EXPECT_EQ(created.inn(), "7707083893");
  EXPECT_EQ(created.bank_account().settlement_account(), "40702810900000000002");
  EXPECT_EQ(created.bank_account().bank_name(), "Alfa bank");

  // Edit: the settlement account is the key and cannot be changed; a
  // failed update keeps the form with what was typed.
  test::click_button(*row("Alfa bank"));
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 5u; }));
  EXPECT_EQ(fields()[0]->text(), "40702810900000000002");
  EXPECT_FALSE(fields()[0]->entry().get_editable());
  {
    // Locked only for the assignment. If the test kept the mutex while waiting, the update's
    // responder could not answer.
    std::lock_guard lock(accounts->mutex);
    accounts->fail_update = true;
  }
  fields()[1]->entry().set_text("Alfa bank Moscow");
  press("save");
  // The count rises as soon as the server has the request, while the form is still waiting. The
  // second wait, for the button to stop loading, is the one that shows the failure has reached the
  // form.
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.OrgsService/UpdateBankAccount") == 1; }));
  ASSERT_TRUE(test::run_until([&] { return button("save") && !button("save")->is_loading(); }))
      << "ready for another try";
  EXPECT_EQ(fields()[1]->text(), "Alfa bank Moscow");
  {
    std::lock_guard lock(accounts->mutex);
    accounts->fail_update = false;
  }
  press("save");
  // The renamed row proves the second try: the server stores the change only when it does not
  // refuse, and the list is fetched again afterwards.
  ASSERT_TRUE(test::run_until([&] { return row("Alfa bank Moscow") != nullptr; }));

  // Delete through its confirmation.
  test::click_button(*row("Alfa bank Moscow"));
  press("delete");  // the form's delete
  press("delete");  // the confirmation
  // Seeing the other account means the list is on top again, and the missing one means it has been
  // loaded anew. Either alone could hold too early.
  ASSERT_TRUE(
      test::run_until([&] { return row("Sber bank") != nullptr && row("Alfa bank Moscow") == nullptr; }));
  EXPECT_EQ(server.last_request<quenlo::DeleteBankAccountRequest>("/quenlo.OrgsService/DeleteBankAccount")
                .settlement_account(),
            "40702810900000000002");
}

// The branches of an organisation, opened from its edit dialog: the
// server's list and a search, a new branch (its KPP may be left empty), an
// edit with the KPP locked, a failed update that is shown and keeps the
// form, and a deletion by the KPP through its confirmation.
TEST_F(CatalogPages, BranchesAreListedSearchedCreatedEditedAndDeleted) {
  struct Branches {
    std::mutex mutex;
    std::vector<quenlo::OrgBranch> items;
    bool fail_update = false;
    // Atomic because the test switches it without the mutex while a responder on a server thread
    // keeps reading it.
    std::atomic<bool> hold_search{false};  // a search is answered once let go
  };
  auto branches = std::make_shared<Branches>();
  quenlo::OrgBranch head;
  head.set_kpp("770701001");
  head.set_address_full("Moscow, Vavilova 19");
  branches->items = {head};
  server.respond("/quenlo.OrgsService/ListBranches", [branches](const test::CapturedCall& call) {
    const auto request = call.request<quenlo::ListBranchesRequest>();
    // Waits at most 1000 times 10 ms, about ten seconds, so a test that fails before letting go
    // does not block the server for good. An empty search is not held, and the mutex is taken only
    // afterwards, so the other calls go on meanwhile.
    for (int i = 0; i < 1000 && !request.search().empty() && branches->hold_search; ++i)
      std::this_thread::sleep_for(10ms);
    std::lock_guard lock(branches->mutex);
    quenlo::ListBranchesResponse answer;
    // An empty search text is found at position 0 of any address, so it needs no case of its own
    // here.
    for (const auto& b : branches->items)
      if (b.address_full().find(request.search()) != std::string::npos) *answer.add_branches() = b;
    answer.set_total(answer.branches_size());
    answer.set_page(1);
    answer.set_total_pages(1);
    return ok(answer);
  });
  server.respond("/quenlo.OrgsService/CreateBranch", [branches](const test::CapturedCall& call) {
    std::lock_guard lock(branches->mutex);
    // Stored just as sent, so a branch without a KPP is kept with an empty one.
    branches->items.push_back(call.request<quenlo::CreateBranchRequest>().branch());
    return ok(quenlo::MessageResponse());
  });
  server.respond("/quenlo.OrgsService/UpdateBranch", [branches](const test::CapturedCall& call) {
    std::lock_guard lock(branches->mutex);
    if (branches->fail_update) {
      test::ScriptedReply refused;
      refused.code = grpc::StatusCode::INTERNAL;
      refused.message = "storage down";
      return refused;
    }
    const auto changed = call.request<quenlo::UpdateBranchRequest>().branch();
    // Only the branch with the same KPP is replaced, which is why the form must not let the KPP be
    // edited.
    for (auto& b : branches->items)
      if (b.kpp() == changed.kpp()) b = changed;
    return ok(quenlo::MessageResponse());
  });
  server.respond("/quenlo.OrgsService/DeleteBranch", [branches](const test::CapturedCall& call) {
    const auto kpp = call.request<quenlo::DeleteBranchRequest>().kpp();
    std::lock_guard lock(branches->mutex);
    std::erase_if(branches->items, [&](const auto& b) { return b.kpp() == kpp; });
    return ok(quenlo::MessageResponse());
  });
  // Takes the lock for the assignment only, so the responder is free to read the switch when the
  // next save arrives.
  const auto fail_updates = [branches](bool fail) {
    std::lock_guard lock(branches->mutex);
    branches->fail_update = fail;
  };
  test::resize_window(window, 1280, 720);

  auto& screen = open_orgs();
  ASSERT_TRUE(test::run_until([&] { return rows_of(screen.table_box()) == 2u; }));
  screen.table_box().table().model().activate_cell(0, 2);
  press("admin_org_branches");
  ASSERT_TRUE(test::run_until([&] { return row("Moscow, Vavilova 19") != nullptr; })) << "the server's list";
  // The row shows the KPP under its translated label as "label: value".
  EXPECT_TRUE(test::shows_text(*top(), app::tr("admin_org_kpp") + ": 770701001"));
  EXPECT_EQ(server.last_request<quenlo::ListBranchesRequest>("/quenlo.OrgsService/ListBranches").inn(),
            "7707083893");
  auto* filter = test::find_all<Gtk::Entry>(*top()).front();
  // While the search is under way the old rows go and no verdict is shown.
  branches->hold_search = true;
  filter->set_text(" Kazan ");
  // Spinners that are not shown may still be in the widget tree, so being mapped is what tells a
  // running search. A dialog has to be open, since the top one is used without a check.
  const auto searching = [&] {
    for (auto* spinner : test::find_all<Gtk::Spinner>(*top()))
      if (spinner->get_mapped()) return true;
    return false;
  };
  // The held answer keeps the dialog in this state, so the two checks that follow cannot be
  // overtaken by the result.
  ASSERT_TRUE(test::run_until(searching));
  EXPECT_EQ(row("Moscow, Vavilova 19"), nullptr);
  EXPECT_FALSE(test::shows_text(*top(), app::tr("admin_org_not_found")));
  branches->hold_search = false;
  // No address contains "Kazan" yet, so the answer is empty and the "not found" text may appear,
  // but only once the spinner has gone.
  ASSERT_TRUE(test::run_until([&] {
    return !searching() && test::shows_text(*top(), app::tr("admin_org_not_found"));
  })) << "the searched list";
  EXPECT_EQ(server.last_request<quenlo::ListBranchesRequest>("/quenlo.OrgsService/ListBranches").search(),
            "Kazan");
  filter->set_text("");
  ASSERT_TRUE(test::run_until([&] { return row("Moscow, Vavilova 19") != nullptr; }));

  // Create: a new branch goes without a KPP when none is typed.
  press("add");
  // Field 0 is the KPP and is left empty; field 1 is the address, typed with spaces around it and
  // expected without them.
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 2u; }));
  fields()[1]->entry().set_text(" Kazan, Baumana 5 ");
  test::save_png(window, "org_branch_create_dialog_light_en");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return row("Kazan, Baumana 5") != nullptr; })) << "the list loads again";
  const auto created = server.last_request<quenlo::CreateBranchRequest>("/quenlo.OrgsService/CreateBranch");
  EXPECT_EQ(created.inn(), "7707083893");
  EXPECT_EQ(created.branch().kpp(), "");
  EXPECT_EQ(created.branch().address_full(), "Kazan, Baumana 5");

  // Edit: the KPP is the key and cannot be changed; a failed update is
  // shown and keeps the form with what was typed.
  test::click_button(*row("Moscow, Vavilova 19"));
  // The form is there before its values may be, so the wait includes the KPP that only this branch
  // has.
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 2u && fields()[0]->text() == "770701001"; }));
  EXPECT_FALSE(fields()[0]->entry().get_editable());
  fail_updates(true);
  // Remembered so that the check after the failed save can tell a new error from the controllers
  // from those already collected.
  const std::size_t errors_before = notices.errors.size();
  fields()[1]->entry().set_text("Moscow, Vavilova 21");
  // Puts earlier notices away, so that an error found as the current one must come from the save
  // below.
  queue.clear();
  press("save");
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.OrgsService/UpdateBranch") == 1; }));
  // The form tells the refused save through the pop-up notifier; the
  // controller catches nothing.
  ASSERT_TRUE(test::run_until([&] {
    // The notice, the button's return and the end of its loading are waited for together, because
    // the failure is complete for the user only when all three hold.
    return queue.current() && queue.current()->style == app::SnackBarStyle::error && button("save") &&
           !button("save")->is_loading();
  })) << "no failure told, or not ready for another try";
  EXPECT_EQ(notices.errors.size(), errors_before) << "the controller told the failure itself";
  EXPECT_EQ(fields()[1]->text(), "Moscow, Vavilova 21");
  fail_updates(false);
  press("save");
  ASSERT_TRUE(test::run_until([&] { return row("Moscow, Vavilova 21") != nullptr; }));
  EXPECT_EQ(
      server.last_request<quenlo::UpdateBranchRequest>("/quenlo.OrgsService/UpdateBranch").branch().kpp(),
      "770701001");

  // Delete through its confirmation, by the KPP.
  test::click_button(*row("Moscow, Vavilova 21"));
  press("delete");  // the form's delete
  press("delete");  // the confirmation
  ASSERT_TRUE(test::run_until(
      [&] { return row("Kazan, Baumana 5") != nullptr && row("Moscow, Vavilova 21") == nullptr; }));
  EXPECT_EQ(server.last_request<quenlo::DeleteBranchRequest>("/quenlo.OrgsService/DeleteBranch").kpp(),
            "770701001");
}

// The unit created first is used to the end: it is edited, exported, and its exported bytes are
// the file imported again, so a change in an early step shows in the later ones.
TEST_F(CatalogPages, UnitsAreCreatedEditedImportedAndExported) {
  auto& screen = open_units();
  auto& box = screen.table_box();
  ASSERT_TRUE(test::run_until([&] { return rows_of(box) == 1u; }));

  // Create by hand from the floating menu.
  test::click_button(screen.menu_button());
  // An open menu is not enough: its entry must also be clickable before the test presses it.
  ASSERT_TRUE(test::run_until([&] { return screen.menu_open() && test::clickable(screen.manual_button()); }));
  test::click_button(screen.manual_button());
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 4u; }));
  fields()[0]->entry().set_text("Метр");
  fields()[1]->entry().set_text("м");
  fields()[2]->entry().set_text("метр");
  fields()[3]->entry().set_text("2");
  test::save_png(window, "unit_create_dialog_light_en");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows_of(box) == 2u; }));
  auto created = server.last_request<quenlo::CreateUnitRequest>("/quenlo.UnitsService/Create");
  EXPECT_EQ(created.name(), "Метр");
  // The precision was typed as the text "2" in the last field and arrives as a number.
  EXPECT_EQ(created.units().precision(), 2);

  // Edit the new unit through a click on its row.
  box.table().model().activate_cell(1, 1);
  // The form is filled with the unit before it is edited.
  ASSERT_TRUE(
      test::run_until([&] { return fields().size() == 4u && fields()[0]->entry().get_text() == "Метр"; }));
  // The row index 1 used above is the new unit, which the server appended after the kilogram.
  fields()[0]->entry().set_text("Метр погонный");
  press("save");
  ASSERT_TRUE(
      test::run_until([&] { return layer().empty() && calls_to("/quenlo.UnitsService/Update") == 1; }));
  EXPECT_EQ(server.last_request<quenlo::UpdateUnitRequest>("/quenlo.UnitsService/Update").name(),
            "Метр погонный");
  // Id 10 is the first number the test server gives out. The lookup is tested for null before its
  // name is read, since the unit can be absent while the list is loading again.
  ASSERT_TRUE(test::run_until(
      [&] { return screen.controller().find(10) && screen.controller().find(10)->name == "Метр погонный"; }));

  // Export one unit: a safe name, the layout of the file.
  screen.start_save_to_file(*screen.controller().find(10));
  // The saving runs as a task, so the test waits for the bytes; the name has been set by then.
  ASSERT_TRUE(test::run_until([&] { return !saved_bytes.empty(); }));
  EXPECT_EQ(saved_name, "Метр погонный.json");
  const std::string text(saved_bytes.begin(), saved_bytes.end());
  // Searching from position 0 checks that the file begins this way: two spaces of indentation and
  // the name before the units. The rest of the layout is left open.
  EXPECT_EQ(text.rfind("{\n  \"name\": \"Метр погонный\",\n  \"units\": {", 0), 0u) << text;

  // Import: a file that is not JSON is refused; an exported one is sent as read.
  picks.push_back({'{', '4'});
  // The prepared file is an opening brace and a digit, which is not JSON.
  screen.start_import();
  // Being taken from the list shows only that the file was read. That it was refused is seen at
  // the end, where the count of import calls is still 1 after two imports.
  ASSERT_TRUE(test::run_until([&] { return picks.empty(); }));
  picks.push_back(saved_bytes);
  screen.start_import();
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.UnitsService/CreateJSON") == 1; }));
  // The request must carry the exported bytes unchanged; reading the file and writing it out again
  // in another layout would fail here.
  const std::string sent =
      server.last_request<quenlo::CreateUnitJSONRequest>("/quenlo.UnitsService/CreateJSON").data();
  EXPECT_EQ(sent, text) << "the bytes as read";
  EXPECT_TRUE(notice_shown(app::tr("admin_unit_imported")));
  // The kilogram, the created unit and the imported one.
  ASSERT_TRUE(test::run_until([&] { return rows_of(box) == 3u; })) << "the grid fetched page 1 again";
  EXPECT_EQ(calls_to("/quenlo.UnitsService/CreateJSON"), 1u) << "the file of a bare number was not sent";
  test::save_png(window, "unit_list_light_en");
}

// An organisation's row shows "-" for a field the server left out; a field
// it sent empty stays empty.
TEST(OrgTableRow, ADashStandsOnlyForAnAbsentField) {
  // Fields that are not assigned below stay absent, as the short name and the address do here; the
  // KPP and the management post are present but empty. The two cases must give "-" and an empty
  // text.
  app::Org org;
  org.inn = "7707083893";
  org.kpp = "";
  org.management_post = "";
  const app::TableRow row = app::org_table_row(org, false);
  EXPECT_EQ(row.text("short_name"), "-");
  EXPECT_EQ(row.text("address_full"), "-");
  EXPECT_EQ(row.text("kpp"), "");
  EXPECT_EQ(row.text("management_post"), "");
}

}  // namespace

namespace {

// The catalogue inside the running application, as an administrator
// reaches it after signing in.
class OrgListInTheApp : public test::AppRoadTest {
 protected:
  // The catalogue is created by its member initialiser before this body runs, so the responders
  // receive a valid pointer, and they are registered before a test signs in.
  OrgListInTheApp() : test::AppRoadTest(std::int64_t{1} << 2) { serve_orgs_from(server, catalogue); }

  // The top dialog's button captioned `caption`, when it can be pressed.
  app::FormButtonBase* top_button(const std::string& caption) {
    // Expects a caption that is already translated, unlike the page fixture's helper, which takes
    // a key. Buttons of the page or of lower dialogs are not considered.
    if (layer().empty()) return nullptr;
    for (auto* b : test::find_all<app::FormButtonBase>(*layer().card(layer().top())))
      if (b->label() && b->label()->get_text() == caption && test::clickable(*b)) return b;
    return nullptr;
  }

  std::shared_ptr<ServerCatalogue> catalogue = std::make_shared<ServerCatalogue>();
};

// Walks the whole way from the route to the deletion by real clicks in the grid, so it also covers
// what the page test passes over by calling the controller's entry points.
TEST_F(OrgListInTheApp, OpensFromTheRouteSearchesAndDeletesARow) {
  auto* screen = sign_in_and_open<app::OrgListScreen>("/app/contact/org_list");
  ASSERT_NE(screen, nullptr) << route();
  // Where an administrator lands after sign-in is not this screen's concern.
  const std::size_t opened = seen.size() - 1;
  auto& box = screen->page().table_box();
  auto& table = box.table();
  const auto rows = [&] { return table.model().grid().row_count(); };
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u && table.grid_view().get_mapped(); }, 20s));
  EXPECT_EQ(table.model().grid().row(0).text("short_name"), "Sberbank");
  EXPECT_TRUE(test::run_until([&] { return box.counter().get_text() == "2 / 2"; }));
  painted_twice();
  test::save_png(window, "org_list_in_app_light_en");

  table.filter_entry().set_text("Gazprom");
  // The name is searched as well as the number: "Gazprom" is found in the full name.
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u; }));
  EXPECT_EQ(table.model().grid().row(0).text("inn"), "7736050003");
  table.filter_entry().set_text("");
  // Waits for the fetching to end as well, so the rows are not replaced under the click that
  // follows.
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u && !table.model().fetching(); }));

  // The row's delete button, then the confirmation's.
  const auto& columns = table.model().columns();
  // The column is found by its field name, so adding or moving columns does not break the click;
  // its distance from the first column is the index passed on.
  const auto action =
      std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.field == "action"; });
  ASSERT_NE(action, columns.end());
  painted_twice();
  ASSERT_TRUE(test::click_cell_button(table, 0, static_cast<std::size_t>(action - columns.begin()),
                                      app::tr("admin_action_delete")));
  app::FormButtonBase* confirm = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // Only the confirmation's own button: the page's selection bar has a delete button too.
    auto& modal = root().overlay().modal_layer();
    if (modal.empty()) return false;
    for (auto* b : test::find_all<app::FormButtonBase>(*modal.card(modal.top()))) {
      if (b->label() && b->label()->get_text() == app::tr("delete") && test::clickable(*b)) confirm = b;
    }
    return confirm != nullptr;
  }));
  EXPECT_EQ(calls_to("/quenlo.OrgsService/Delete"), 0u) << "nothing is deleted before the confirmation";
  test::click_button(*confirm);
  // The call alone would be too early, since the grid is loaded again only after the deletion has
  // been answered.
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u && calls_to("/quenlo.OrgsService/Delete") == 1u; }))
      << rows() << " rows, " << calls_to("/quenlo.OrgsService/Delete") << " deletes, confirm mapped "
      << confirm->get_mapped();
  // Sberbank was in row 0, so Gazprom moving up shows that the right one was deleted.
  EXPECT_EQ(table.model().grid().row(0).text("short_name"), "Gazprom");
  EXPECT_EQ(route(), "/app/contact/org_list");
  // Checks only from the index noted when this screen opened. If three routes had been seen by
  // then, the check would start at index 2.
  expect_no_not_found(opened);
}

// Saving an organisation says "Updated" and deleting one "Deleted", on
// screen, in English and Russian.
TEST_F(OrgListInTheApp, SavingAndDeletingAnOrganisationSayWhatWasDone) {
  window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
  auto* screen = sign_in_and_open<app::OrgListScreen>("/app/contact/org_list");
  ASSERT_NE(screen, nullptr) << route();
  auto& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 2u; }, 20s));
  // Returns false where the other fixture's helper asserts, so the caller's own assertion can stop
  // the test.
  const auto press = [&](const std::string& caption) {
    app::FormButtonBase* b = nullptr;
    if (!test::run_until([&] { return (b = top_button(caption)) != nullptr; })) return false;
    test::click_button(*b);
    return true;
  };
  // The notice is read on screen, in the window's notice bar, then put away
  // for the next one.
  const auto notice_reads = [&](const std::string& text) {
    // A bar can be in the window without being shown, so it counts only when it is mapped,
    // revealed and carries the exact text.
    const bool shown = test::run_until([&] {
      for (auto* bar : test::find_all<app::SnackBarView>(window))
        if (bar->get_mapped() && bar->get_reveal_child() && bar->message_label().get_text() == text)
          return true;
      return false;
    });
    // Dismissed even when the text was wrong, so that one failed check does not leave a notice
    // standing in the way of the next.
    if (notices().current()) notices().dismiss_current();
    return shown;
  };
  // Ends at the column count if there is no such column; otherwise it is the index of the column
  // with the row buttons.
  std::size_t action = 0;
  while (action < table.model().columns().size() && table.model().columns()[action].field != "action")
    ++action;
  // The texts are written out and not translated at run time, so a wrong entry in the translations
  // is noticed.
  const struct {
    const char* language;
    const char* updated;
    const char* deleted;
  } cases[] = {{"en", "Updated", "Deleted"}, {"ru", "Обновлено", "Удалено"}};
  // Each language deletes row 0, Sberbank in English and Gazprom in Russian, so the count goes
  // from 2 to 1 to 0. A third language would need a third organisation.
  std::size_t rows = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(switch_language(c.language));
    // The calls add up over both rounds, so each round compares with its own start: 0 to 1 in the
    // first, 1 to 2 in the second.
    const std::size_t updates = calls_to("/quenlo.OrgsService/Update");
    table.model().activate_cell(0, 2);
    ASSERT_TRUE(press(app::tr("save"))) << "the edit dialog";
    ASSERT_TRUE(test::run_until(
        [&] { return calls_to("/quenlo.OrgsService/Update") == updates + 1 && layer().empty(); }));
    EXPECT_TRUE(notice_reads(c.updated)) << "the save's notice";
    painted_twice();
    ASSERT_TRUE(test::click_cell_button(table, 0, action, app::tr("admin_action_delete")));
    ASSERT_TRUE(press(app::tr("delete"))) << "the confirmation";
    --rows;
    ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == rows; }));
    EXPECT_TRUE(notice_reads(c.deleted)) << "the delete's notice";
  }
}

// An organisation's bank accounts and branches whose first load fails say
// so with a "refresh" link, which loads the first page again.
TEST_F(OrgListInTheApp, ARequisiteListThatFailedToLoadOffersRefresh) {
  // What differs between the two lists; the steps in the loop below are the same for both.
  struct Kind {
    const char* button;  // the edit dialog's button that opens the list
    const char* method;
    const char* row;  // the title of the row the second load brings
  };
  const Kind kinds[] = {{"admin_org_bank_accounts", "/quenlo.OrgsService/ListBankAccounts", "Sber bank"},
                        {"admin_org_branches", "/quenlo.OrgsService/ListBranches", "Moscow, Vavilova 19"}};
  // Every other call of each list fails, the first one of each opening.
  auto calls = std::make_shared<std::atomic<int>>(0);
  const auto refused = [] {
    test::ScriptedReply reply;
    reply.code = grpc::StatusCode::UNAVAILABLE;
    reply.message = "storage down";
    return reply;
  };
  server.respond(kinds[0].method, [calls, refused](const test::CapturedCall&) -> test::ScriptedReply {
    // The old value decides before it is raised: call 0 is refused, call 1 answered, call 2
    // refused again.
    if ((*calls)++ % 2 == 0) return refused();
    quenlo::ListBankAccountsResponse answer;
    auto* a = answer.add_bank_accounts();
    a->set_settlement_account("40702810900000000001");
    a->set_bank_name("Sber bank");
    answer.set_total(1);
    answer.set_page(1);
    answer.set_total_pages(1);
    return ok(answer);
  });
  server.respond(kinds[1].method, [calls, refused](const test::CapturedCall&) -> test::ScriptedReply {
    if ((*calls)++ % 2 == 0) return refused();
    quenlo::ListBranchesResponse answer;
    auto* b = answer.add_branches();
    b->set_kpp("770701001");
    b->set_address_full("Moscow, Vavilova 19");
    answer.set_total(1);
    answer.set_page(1);
    answer.set_total_pages(1);
    return ok(answer);
  });
  window.set_default_size(test::kOpeningSize.width, test::kOpeningSize.height);
  auto* screen = sign_in_and_open<app::OrgListScreen>("/app/contact/org_list");
  ASSERT_NE(screen, nullptr) << route();
  auto& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 2u; }, 20s));
  // Looks at the top dialog only, so the same text on the page or in the edit dialog below does
  // not count.
  const auto shows = [this](const std::string& text) {
    return !layer().empty() && test::shows_text(*layer().card(layer().top()), text);
  };
  for (const char* language : {"en", "ru"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(switch_language(language));
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(kind.button);
      table.model().activate_cell(0, 2);
      app::FormButtonBase* open = nullptr;
      ASSERT_TRUE(
          test::run_until([&] { return (open = top_button(app::tr(app::TrKey(kind.button)))) != nullptr; }));
      // Noted before the click, because the count keeps growing from one language to the next.
      const std::size_t before = calls_to(kind.method);
      test::click_button(*open);
      // Exactly one more call means that the list did not try again by itself; the text must
      // appear although the load failed.
      ASSERT_TRUE(test::run_until(
          [&] { return calls_to(kind.method) == before + 1 && shows(app::tr("admin_org_not_found")); }));
      app::FormButtonBase* refresh = nullptr;
      ASSERT_TRUE(test::run_until([&] { return (refresh = top_button(app::tr("refresh"))) != nullptr; }, 3s))
          << "no refresh under the failed list";
      painted_twice();
      test::save_png(window, std::string("org_requisites_failed_") + kind.button + "_" + language);
      test::click_button(*refresh);
      ASSERT_TRUE(test::run_until([&] { return shows(kind.row); })) << "the first page again";
      // After a successful load the link has to be gone again.
      EXPECT_EQ(top_button(app::tr("refresh")), nullptr);
      // Two dialogs are open, the list above the edit dialog. Each Escape should close one, so the
      // number is taken anew every time, and the next round starts from the bare page.
      for (int closing = 0; closing < 2; ++closing) {
        const std::size_t open_dialogs = layer().size();
        test::press_key(window, GDK_KEY_Escape);
        ASSERT_TRUE(test::run_until([&] { return layer().size() < open_dialogs; }));
      }
    }
  }
}

}  // namespace
