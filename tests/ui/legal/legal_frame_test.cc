// The cookie-consent banner and the legal footer in the frame's bottom
// area: the banner shows while no cookie consent is in force and goes once
// accepted; the footer's links open through the URL service.
#include <gtest/gtest.h>

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/url/url_service.h"
#include "app/view/legal/cookie_consent_banner.h"
#include "app/view/legal/legal_wiring.h"
#include "tests/support/main_loop.h"
#include "tests/ui/frame/frame_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/unit/legal/scripted_legal_repository.h"

namespace {

// Notes the url and reports a successful launch. The url comes by value, so the coroutine's frame
// owns the string whenever its body runs; opened is only pointed to, so the vector has to outlive
// the task.
app::Task<bool> record_url(std::vector<std::string>* opened, std::string url, app::UrlLaunchMode) {
  opened->push_back(std::move(url));
  co_return true;
}

template <typename T>
T* find_below(Gtk::Widget& root) {
  if (auto* t = dynamic_cast<T*>(&root)) return t;
  if (auto* c = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (T* found = find_below<T>(*child)) return found;
    }
  }
  return nullptr;
}

class LegalFrame : public test::FrameFixture {
 protected:
  // Registers the banner's controller and the URL service before the slots go into the frame, so
  // they are there for whatever the slots build. The lambdas hold this and reach use_cases and
  // opened only when called.
  LegalFrame() {
    auto& l = app::ServiceLocator::instance();
    app::CookieBannerEnvironment env;
    env.use_cases = [this]() -> app::LegalUseCases& { return use_cases; };
    env.signed_in = [] { return true; };
    env.show_error = [](std::exception_ptr) {};
    env.new_id = [] { return app::new_consent_id(); };
    l.register_instance<app::CookieConsentBannerController>(
        std::make_shared<app::CookieConsentBannerController>(std::move(env)));
    l.register_instance<app::UrlService>(std::make_shared<app::UrlService>(
        "https://quenlo.test", [this](std::string url, app::UrlLaunchMode mode) {
          return record_url(&opened, std::move(url), mode);
        }));
    app::install_legal_frame_slots(frame->slots);
  }
  // The body runs before the members are destroyed, so the locator lets go of its services while
  // repo, use_cases and opened, which their lambdas reach through this, still exist.
  ~LegalFrame() override { app::ServiceLocator::instance().reset(); }

  test::ScriptedLegalRepository repo;
  // Has to stay below repo: members are built in order of declaration, and this one is handed
  // repo.
  app::LegalUseCases use_cases{repo};
  std::vector<std::string> opened;
};

TEST_F(LegalFrame, BannerAboveFooterInTheFrameUntilAccepted) {
  open("/app/workspace/list");
  app::Layout* layout = current_layout();
  ASSERT_NE(layout, nullptr);
  auto children = layout->bottom_area().get_children();
  ASSERT_EQ(children.size(), 2u);
  auto* banner = dynamic_cast<app::CookieConsentBanner*>(children[0]);
  auto* footer = dynamic_cast<app::LegalFooter*>(children[1]);
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(footer, nullptr);
  ASSERT_TRUE(test::run_until([&] { return banner->showing() && test::clickable(banner->accept_button()); }));
  EXPECT_GT(footer->get_allocated_height(), 0);

  test::click_button(banner->accept_button());
  ASSERT_TRUE(test::run_until([&] { return !banner->showing(); }));
  ASSERT_EQ(repo.cookie_records.size(), 1u);
  EXPECT_TRUE(repo.cookie_records[0].second);

  // Every banner that is built reads the consents once more.
  const int reads = repo.consent_reads;
  {
    app::CookieConsentBanner another;
    // Measured against the count taken just above, because the frame's own banner has already read
    // the consents by then.
    EXPECT_TRUE(test::run_until([&] { return repo.consent_reads == reads + 1; }));
  }

  const std::string footer_text = footer->line().get_text();
  for (const char* word : {"Документация", "Оферта", "Политика", "Согласие на ПДн"}) {
    EXPECT_NE(footer_text.find(word), std::string::npos) << word;
  }
  footer->activate("/privacy.html");
  footer->activate(app::legal_footer_targets()[0]);
  ASSERT_TRUE(test::run_until([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[0], "https://quenlo.test/privacy.html");
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(opened[1].rfind("mailto:", 0), 0u);
}

}  // namespace
