// The legal consent views on a display: the acceptance dialog's form, and
// the legal gate opening its dialog in the window when a call is answered
// with 70000.
#include <gtest/gtest.h>

#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigation_service.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/view/legal/legal_accept_dialog.h"
#include "app/view/legal/legal_consents_dialog.h"
#include "app/view/legal/legal_wiring.h"
#include "app/view/navigator_host.h"
#include "app/view/widget_route_content.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/unit/legal/scripted_legal_repository.h"

namespace {

using app::LegalAcceptance;
using app::LegalAcceptDialogContent;

app::LegalDocument doc(std::string id, std::string kind) {
  app::LegalDocument d;
  d.id = std::move(id);
  d.kind = std::move(kind);
  d.version = "1";
  return d;
}

class LegalViews : public test::DialogWindowTest {
 protected:
  // Null when the top dialog is of another type, so the tests also use it to ask whether the
  // acceptance dialog is on top at all.
  LegalAcceptDialogContent* dialog() { return dynamic_cast<LegalAcceptDialogContent*>(top()); }
  // Two documents, so accepting the whole set has to yield two items. Each test gets its own
  // fixture object, so a test may change the set freely.
  app::LegalCurrentSet set{{doc("o", "offer"), doc("t", "tariffs")}, true};
};

TEST_F(LegalViews, MandatoryAcceptDialogSubmitsOnlyWhenTickedAndClosesOnlyByItsControl) {
  test::DialogResult<LegalAcceptance> result;
  start(app::show_legal_accept_dialog(layer(), set, true), result);
  ASSERT_NE(dialog(), nullptr);
  // Neither document has a valid_from here, so there is no upcoming date to show.
  EXPECT_EQ(dialog()->upcoming(), nullptr);
  escape();
  // Nothing can be waited for when the point is that nothing happens, so the loop is given a fixed
  // 60 ms in which a wrong close would come through.
  test::pump_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(result.done);

  EXPECT_FALSE(dialog()->submit_button().has_action());
  // Enter is tried while the box is unticked and the button has no action; it must not submit by a
  // way around the button.
  enter();
  test::pump_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(result.done);
  dialog()->check().set_active(true);
  EXPECT_TRUE(dialog()->submit_button().has_action());
  // Unticking has to take the action away again, not merely leave it as the first tick set it.
  dialog()->check().set_active(false);
  EXPECT_FALSE(dialog()->submit_button().has_action());
  dialog()->check().set_active(true);
  enter();
  ASSERT_TRUE(finish(result));
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.value->items.size(), 2u);

  test::DialogResult<LegalAcceptance> closed;
  start(app::show_legal_accept_dialog(layer(), set, true), closed);
  ASSERT_NE(dialog(), nullptr);
  dialog()->check().set_active(true);
  // The box is ticked first on purpose: closing by the control must give an empty result even when
  // the form was ready to submit.
  test::click_button(dialog()->frame().close_button());
  ASSERT_TRUE(finish(closed));
  EXPECT_FALSE(closed.value);
}

TEST_F(LegalViews, DismissibleDialogClosesOnEscapeAndShowsTheUpcomingDate) {
  // 24 * 30 = 720 hours ahead, so the offer comes into force only in the future and the dialog has
  // a date to announce.
  set.documents[0].valid_from =
      app::DateTime::from_time_point(std::chrono::system_clock::now() + std::chrono::hours(24 * 30), true);
  test::DialogResult<LegalAcceptance> result;
  start(app::show_legal_accept_dialog(layer(), set, false), result);
  ASSERT_NE(dialog(), nullptr);
  ASSERT_NE(dialog()->upcoming(), nullptr);
  escape();
  ASSERT_TRUE(finish(result));
  EXPECT_FALSE(result.value);
}

app::Task<void> no_refresh() {
  co_return;
}

// Just the four characters a PDF begins with; no pages follow.
app::Task<std::vector<std::uint8_t>> pdf_bytes() {
  co_return std::vector<std::uint8_t>{'%', 'P', 'D', 'F'};
}

TEST_F(LegalViews, ConsentsDialogListsCardsAndTogglesTheOwnCookieConsent) {
  test::ScriptedLegalRepository repo;
  app::LegalUseCases use_cases{repo};
  app::UserLegalConsent offer;
  offer.kind = "offer";
  offer.action = "granted";
  offer.document_id = "d1";
  // One granted consent with a document gives exactly one download button. No cookie consent is
  // listed, so the first press of the toggle below is a grant.
  repo.consents = {offer};
  app::LegalConsentsEnvironment env;
  env.load = [&use_cases] { return use_cases.list_my_consents(); };
  env.record_cookie = [&use_cases](std::string id, bool granted) {
    return use_cases.record_cookie_consent(std::move(id), granted);
  };
  env.refresh_banner = [] { return no_refresh(); };
  env.show_error = [](std::exception_ptr) {};
  // A fixed id makes the recorded pair predictable: {"fresh", true}.
  env.new_id = [] { return std::string("fresh"); };
  std::vector<std::string> previewed;
  // The lambdas refer to locals of the test, which have to be declared before the controller that
  // takes them over, so that they outlive it.
  env.load_document = [&previewed](std::string id) {
    previewed.push_back(id);
    return pdf_bytes();
  };
  // Shared with the dialog, so the test can watch loading() and saving() from outside.
  auto controller = std::make_shared<app::LegalConsentsController>(std::move(env), true);
  bool closed = false;
  scope_.spawn(test::collect_void(app::show_legal_consents_dialog_with(layer(), controller), &closed));
  app::LegalConsentsDialogContent* content = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    content = dynamic_cast<app::LegalConsentsDialogContent*>(top());
    return content && !controller->loading() && content->download_buttons().size() == 1;
  }));
  ASSERT_EQ(content->download_buttons().size(), 1u);
  EXPECT_TRUE(content->download_buttons()[0]->has_action());
  // A GTK widget not yet laid out has a width of 1, so the wait goes on until the toggle has real
  // geometry to be clicked on.
  ASSERT_TRUE(test::run_until([&] {
    return content->cookie_toggle() && content->cookie_toggle()->get_mapped() &&
           content->cookie_toggle()->get_allocated_width() > 1;
  }));
  test::click_button(*content->cookie_toggle());
  // The record alone is not enough: the controller may still be saving when the repository already
  // has it.
  ASSERT_TRUE(test::run_until([&] { return repo.cookie_records.size() == 1 && !controller->saving(); }));
  EXPECT_EQ(repo.cookie_records[0], (std::pair<std::string, bool>{"fresh", true}));
  EXPECT_EQ(layer().size(), 1u);

  // A tap on the consent's card previews its document.
  Gtk::Widget* card = content->download_buttons()[0]->get_parent()->get_parent();
  // The card was found by climbing two parents from its download button, so a change in that
  // nesting breaks this step. The click lands near the card's top left corner.
  test::click(*card, 4, 4);
  app::DocumentPreviewDialogContent* preview = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // The preview is looked for only once a second dialog lies over the consents, and taken only
    // when its document has loaded.
    auto found = layer().size() == 2 ? test::find_all<app::DocumentPreviewDialogContent>(*top())
                                     : std::vector<app::DocumentPreviewDialogContent*>{};
    preview = found.empty() ? nullptr : found.front();
    return preview && !preview->controller().loading();
  }));
  EXPECT_EQ(previewed, std::vector<std::string>{"d1"});
  EXPECT_EQ(preview->controller().file_name(), app::legal_kind_label("offer") + ".pdf");
  EXPECT_EQ(preview->controller().kind(), app::DocumentPreviewKind::pdf);
  // Each Escape closes just the top dialog: the first leaves the consents, the second ends the
  // task that sets closed.
  escape();
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 1; }));
  escape();
  ASSERT_TRUE(test::run_until([&] { return closed; }));
}

class LegalGateInWindow : public LegalViews {
 protected:
  LegalGateInWindow() {
    auto& l = app::ServiceLocator::instance();
    l.reset();
    // The system clock is handed out by reference and is not ours to delete, hence the deleter
    // that does nothing.
    l.register_instance<app::Clock>(std::shared_ptr<app::Clock>(&app::Clock::system(), [](app::Clock*) {}));
    l.register_instance<app::NavigationService>(nav);
    l.register_instance<app::AuthService>(std::make_shared<app::AuthService>());
    l.register_instance<app::LegalUseCases>(std::make_shared<app::LegalUseCases>(repo));
    l.register_instance<app::LegalBundleCache>(std::make_shared<app::LegalBundleCache>());
    app::register_legal_services(l);
    app::AuthService::instance().set_stored_logged_in(true);

    // Bound to the key of the registered NavigationService, so that what is opened through the
    // service lands in this navigator.
    navigator = std::make_unique<app::Navigator>(registry, &nav->navigator_key());
    navigator->set_pages({app::RoutePage{"/app/home", [] {
                                           return std::make_unique<app::WidgetRouteContent>(
                                               std::make_unique<Gtk::Label>("home"));
                                         }}});
    host = std::make_unique<app::NavigatorHost>(*navigator);
    page_.pack_start(*host);
    host->show_all();
    navigator->off_all("/app/home");
    repo.current = set;
  }
  // Tasks are cancelled first, while everything they may touch still stands. The host leaves the
  // page before it is destroyed, and goes before the navigator it was built on; the locator is
  // emptied last.
  ~LegalGateInWindow() override {
    scope_.cancel_all();
    page_.remove(*host);
    host.reset();
    navigator.reset();
    app::ServiceLocator::instance().reset();
  }

  test::ScriptedLegalRepository repo;
  // Stays above navigator, which holds a pointer to the key inside it and so must be destroyed
  // first.
  std::shared_ptr<app::NavigationService> nav = std::make_shared<app::NavigationService>();
  app::ControllerRegistry registry;
  std::unique_ptr<app::Navigator> navigator;
  std::unique_ptr<app::NavigatorHost> host;
};

TEST_F(LegalGateInWindow, RequiredAnswerOpensTheMandatoryDialogUntilAccepted) {
  auto& hooks = app::ServiceLocator::instance().get<app::SessionHooks>();
  ASSERT_TRUE(hooks.legal_required);
  bool done = false;
  // The hook's task stays open as long as the dialog does; done turns true only after the
  // acceptance, which is how a waiting call would go on.
  scope_.spawn(test::collect_void(hooks.legal_required(70000), &done));
  ASSERT_TRUE(test::run_until([&] { return dialog() != nullptr; }));
  // Escape does not put it away.
  escape();
  test::pump_for(std::chrono::milliseconds(60));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(done);
  dialog()->check().set_active(true);
  test::click_button(dialog()->submit_button());
  ASSERT_TRUE(test::run_until([&] { return done; }));
  // One acceptance covers the whole set: a single call with two items, not one call for each
  // document.
  ASSERT_EQ(repo.accepted.size(), 1u);
  EXPECT_EQ(repo.accepted[0].items.size(), 2u);
  EXPECT_EQ(app::LegalBundleCache::instance().current(), set);
  EXPECT_TRUE(layer().empty());
}

}  // namespace
