/*
 * Follows the appearance settings from stored JSON through ThemeCustomizer to listeners and
 * controllers, and through AppNotifier to the preference file and the application. A change made
 * in the customizer reaches its listeners with the state before and after it, and an attached
 * notifier stores the theme and emits its own signal. Saving and language switches are tasks, so
 * the tests run the main loop before they look at the outcome. The last tests check the glyph and
 * colour tables, which hold no state.
 */
#include "app/helpers/theme/theme_customizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/admin_theme.h"
#include "app/helpers/theme/app_notifier.h"
#include "app/helpers/theme/icons.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app::AppearanceState;
using app::Language;
using app::ThemeMode;

// A file that does not exist reads as an empty string, so this can be polled before the first save
// has happened.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The step is held by value in the coroutine, but the list is reached through a pointer and has to
// outlive the task.
app::Task<void> record_step(std::vector<std::string>* steps, std::string step) {
  steps->push_back(std::move(step));
  co_return;
}

class CountingController : public app::MyController {
 public:
  using MyController::MyController;
  // The base method is not called from here, so the updates counted in the test do not depend on
  // it.
  void on_theme_changed() override { ++theme_changes; }
  int theme_changes = 0;
};

// One process's worth of settings: storage on a file, translations from the
// shipped assets, the customizer and the notifier above the application.
struct Settings {
  explicit Settings(const fs::path& file) : storage(secrets, file) {
    // The preferences can be read once the store is open, so this has to come before from_json.
    // The notifier is attached last, after the stored settings are in place.
    test::run_task(storage.init());
    customizer.from_json(storage.preferences().get_string(app::prefs_keys::kThemeCustomizer));
    customizer.set_app_notifier(&notifier);
  }
  // The notifier is declared after the customizer and so destroyed before it. Detaching it first
  // leaves no dangling pointer behind.
  ~Settings() { customizer.set_app_notifier(nullptr); }

  app::InMemorySecretStore secrets;
  app::LocalStorage storage;
  app::Translator translator{test::source_dir() / "assets" / "lang"};
  app::AppMessageCatalog catalog{test::source_dir() / "assets"};
  app::ThemeCustomizer customizer{translator, catalog};
  app::AppNotifier notifier{customizer, storage};
};

TEST(ThemeCustomizer, StoredSettingsAreReadStrictly) {
  struct Row {
    std::optional<std::string> text;
    ThemeMode mode;
  };
  // Names must match exactly, so "Dark" is not dark. A wrong type, null, an unknown name or broken
  // JSON gives light, and the row for "Dark" follows "system", which shows that the fallback
  // resets the mode and does not keep the previous one.
  const Row rows[] = {
      {std::nullopt, ThemeMode::light},
      {"  ", ThemeMode::light},
      {R"({"theme":"dark"})", ThemeMode::dark},
      {R"({"theme":"light"})", ThemeMode::light},
      {R"({"theme":"system"})", ThemeMode::system},
      {R"({"theme":"Dark"})", ThemeMode::light},
      {R"({"theme":5})", ThemeMode::light},
      {R"({"theme":null})", ThemeMode::light},
      {R"({"theme":"NULL"})", ThemeMode::light},
      {R"({})", ThemeMode::light},
      {"{not json", ThemeMode::light},
  };
  app::Translator translator("unused");
  app::AppMessageCatalog catalog("unused");
  app::ThemeCustomizer customizer(translator, catalog);
  for (const auto& row : rows) {
    // Condensing the bar before every read makes the check below meaningful: from_json has to put
    // it back to false.
    customizer.toggle_left_bar_condensed();
    customizer.from_json(row.text);
    EXPECT_EQ(customizer.theme(), row.mode) << row.text.value_or("(absent)");
    EXPECT_FALSE(customizer.left_bar_condensed()) << "never stored, so every start shows the full bar";
    EXPECT_EQ(customizer.current_language().code, "en");
  }
  // A stored "system" draws light everywhere.
  EXPECT_EQ(app::effective_mode(ThemeMode::system), ThemeMode::light);
  EXPECT_EQ(app::AdminTheme::for_mode(ThemeMode::system).content.background,
            app::ContentTheme::light().background);

  customizer.from_json(R"({"theme":"dark"})");
  // The JSON holds the theme and nothing else, neither the language nor the state of the left bar.
  EXPECT_EQ(customizer.to_json(), R"({"theme":"dark"})");
  EXPECT_EQ(customizer.to_string(), "ThemeCustomizer{theme: dark}");
  EXPECT_EQ(customizer.admin_theme().left_bar.background, app::ThemeColor::rgb(0x282C32));
}

TEST(ThemeCustomizer, ListenersGetBeforeAndAfterInOrder) {
  app::Translator translator("unused");
  app::AppMessageCatalog catalog("unused");
  app::ThemeCustomizer customizer(translator, catalog);
  std::vector<std::string> calls;
  auto first = customizer.add_listener([&](const AppearanceState& before, const AppearanceState& now) {
    calls.push_back("first " + std::string(app::theme_mode_name(before.theme)) + ">" +
                    std::string(app::theme_mode_name(now.theme)) +
                    (now.left_bar_condensed ? " condensed" : ""));
  });
  auto second = customizer.add_listener(
      [&](const AppearanceState&, const AppearanceState&) { calls.push_back("second"); });
  customizer.set_theme(ThemeMode::dark);
  customizer.toggle_left_bar_condensed();
  second.disconnect();
  // Setting the mode already in force still notifies and takes a new "before", so the last call
  // reads dark>dark. The second listener is gone by then, which leaves five calls in all.
  customizer.set_theme(ThemeMode::dark);
  // The toggle keeps the "before" of the last theme change.
  EXPECT_EQ(calls, (std::vector<std::string>{"first light>dark", "second", "first light>dark condensed",
                                             "second", "first dark>dark condensed"}));
}

TEST(ThemeCustomizer, ControllersRebuildOnlyForAnotherModeOrLanguage) {
  test::TempDir dir;
  Settings settings(dir / "preferences.json");
  auto& customizer = settings.customizer;
  CountingController controller(customizer.notifier());
  controller.on_init();
  int updates = 0;
  // An empty list of ids means the whole controller, not that there is nothing to update.
  controller.signal_update().connect([&](const std::vector<std::string>& ids) {
    EXPECT_TRUE(ids.empty()) << "all of the controller's views";
    ++updates;
  });
  int plain_listener = 0;
  auto plain =
      customizer.add_listener([&](const AppearanceState&, const AppearanceState&) { ++plain_listener; });

  customizer.set_theme(ThemeMode::dark);
  EXPECT_EQ(controller.theme_changes, 1);
  // The toggle does not take a new "before": its listeners still see the
  // last theme change.
  customizer.toggle_left_bar_condensed();
  // Both toggles still compare light with dark, so each counts as a change of mode and the counter
  // goes from 1 to 3.
  customizer.toggle_left_bar_condensed();
  EXPECT_EQ(controller.theme_changes, 3);

  // The language already shown: the controller stays, other listeners run.
  test::run_task(settings.notifier.change_language(Language::from_code("en")));
  // The switch to English took a new "before", so both sides are now dark and English and the
  // controller is left alone. The plain listener has run for one theme change, two toggles and
  // this call, 4 in all: change_language itself did not call it.
  customizer.notify();
  EXPECT_EQ(controller.theme_changes, 3);
  EXPECT_EQ(plain_listener, 4);

  test::run_task(settings.notifier.change_language(Language::from_code("ru")));
  // The listeners are told by this call. English and Russian now differ, so the controller counts
  // a fourth change although the mode stayed dark.
  customizer.notify();
  EXPECT_EQ(controller.theme_changes, 4);
  EXPECT_EQ(updates, 4);
  controller.on_close();
  customizer.set_theme(ThemeMode::light);
  EXPECT_EQ(controller.theme_changes, 4) << "closed controllers no longer listen";
}

TEST(AppNotifier, ThemeIsStoredAndSurvivesARestart) {
  test::TempDir dir;
  // The prefs folder does not exist yet, so the first save has to create it as well.
  const fs::path file = dir / "prefs" / "preferences.json";
  {
    // The block ends the first set of settings before the second one opens the same file, as a
    // restart of the program would.
    Settings first(file);
    EXPECT_EQ(first.customizer.theme(), ThemeMode::light) << "nothing stored";
    int restyled = 0;
    first.notifier.signal_changed().connect([&] { ++restyled; });
    first.customizer.toggle_left_bar_condensed();
    first.customizer.set_theme(ThemeMode::dark);
    EXPECT_EQ(restyled, 2);
    // Saving goes on after set_theme returns. Waiting for both the key and the value keeps the
    // block from ending before the dark mode is in the file.
    ASSERT_TRUE(test::run_until([&] {
      return slurp(file).find(R"("theme_customizer")") != std::string::npos &&
             slurp(file).find("dark") != std::string::npos;
    }));
  }
  Settings second(file);
  EXPECT_EQ(second.customizer.theme(), ThemeMode::dark);
  EXPECT_FALSE(second.customizer.left_bar_condensed());
  EXPECT_EQ(second.storage.preferences().get_string("theme_customizer"), R"({"theme":"dark"})");
}

TEST(AppNotifier, LanguageSwitchLoadsTextsStoresTheChoiceAndTellsTheApplication) {
  test::TempDir dir;
  Settings settings(dir / "preferences.json");
  // While this object lives, tr() takes its texts from these translations, which the check of
  // "log_out" relies on.
  app::CurrentTranslator current(settings.translator);
  std::vector<std::string> steps;
  settings.notifier.set_text_direction_hook([&] { steps.push_back("direction"); });
  settings.notifier.set_push_language_refresh([&steps] { return record_step(&steps, "push"); });
  settings.notifier.signal_changed().connect([&] { steps.push_back("changed"); });

  test::run_task(settings.notifier.change_language(Language::from_code("ru")));
  // The text direction is set before the push service is told, and the application hears of the
  // switch last, when both are done.
  EXPECT_EQ(steps, (std::vector<std::string>{"direction", "push", "changed"}));
  EXPECT_EQ(settings.customizer.current_language().code, "ru");
  // The state before the switch is kept, so a listener notified afterwards can still tell that the
  // language changed.
  EXPECT_EQ(settings.customizer.old_state().language_name, "English");
  EXPECT_EQ(app::tr("log_out"), "Выйти");
  EXPECT_EQ(settings.storage.get_language(), "ru");
}

TEST(AppNotifier, AStoreThatIsNotOpenNeverStopsASwitch) {
  app::InMemorySecretStore secrets;
  test::TempDir dir;
  // init() is never run on this store, so saving to it cannot work. The settings must change in
  // memory all the same.
  app::LocalStorage closed(secrets, dir / "preferences.json");
  app::Translator translator(test::source_dir() / "assets" / "lang");
  app::AppMessageCatalog catalog(test::source_dir() / "assets");
  app::ThemeCustomizer customizer(translator, catalog);
  app::AppNotifier notifier(customizer, closed);
  customizer.set_app_notifier(&notifier);
  EXPECT_NO_THROW(customizer.set_theme(ThemeMode::dark));
  EXPECT_EQ(customizer.theme(), ThemeMode::dark);
  EXPECT_NO_THROW(test::run_task(notifier.change_language(Language::from_code("ru"))));
  EXPECT_EQ(customizer.current_language().code, "ru");
  // Gives a save that was put off the time to run. Without this the missing file would prove
  // little.
  test::pump_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs::exists(dir / "preferences.json"));
  // Both are locals and the notifier is destroyed first, so it is detached while it still exists.
  customizer.set_app_notifier(nullptr);
}

TEST(Glyphs, OneTableWithUniqueCodePointsAndSymbolicIcons) {
  std::set<int> points;
  const auto& table = app::glyph_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The position in the table equals the value of the enumeration, so a new glyph has to be
    // added at the same place in both.
    EXPECT_EQ(static_cast<std::size_t>(table[i].glyph), i) << "ordered as the enumeration";
    EXPECT_TRUE(table[i].icon_name.ends_with("-symbolic")) << table[i].icon_name;
    // 0 means that the glyph has no code point. Several rows may have it, so it is left out of the
    // check for duplicates.
    if (table[i].code_point) {
      EXPECT_TRUE(points.insert(table[i].code_point).second) << table[i].code_point;
    }
  }
  EXPECT_EQ(app::glyph_for_code_point(57614), app::Glyph::log_out);
  EXPECT_EQ(app::glyph_for_code_point(58813), app::Glyph::support);
  // The markdown editor's mode chips.
  EXPECT_EQ(app::glyph_for_code_point(0xE0BA), app::Glyph::markdown_view);
  EXPECT_EQ(app::glyph_for_code_point(0xE1F9), app::Glyph::markdown_edit);
  EXPECT_EQ(app::glyph_for_code_point(0xE098), app::Glyph::markdown_split);
  // An unknown code point gives no glyph at all, not a default one, so callers have to handle the
  // empty result.
  EXPECT_EQ(app::glyph_for_code_point(12345), std::nullopt);
  EXPECT_EQ(app::icon_name(app::Glyph::close), "window-close-symbolic");
}

TEST(Palettes, LightAndDarkAsGiven) {
  const auto light = app::AdminTheme::for_mode(ThemeMode::light);
  const auto dark = app::AdminTheme::for_mode(ThemeMode::dark);
  EXPECT_EQ(light.content.on_background.css(), "#313A46");
  EXPECT_EQ(dark.content.background.css(), "#343A40");
  // An opaque colour is written as #RRGGBB and a translucent one as rgba() with three decimals.
  // Both lines show the same blue, since 1E, 88 and E5 are 30, 136 and 229, with an opacity of 0.2
  // in the light theme.
  EXPECT_EQ(light.left_bar.active_item_background.css(), "rgba(30,136,229,0.200)");
  EXPECT_EQ(dark.left_bar.active_item_background.css(), "#1E88E5");
  // argb() takes the opacity in the top byte: 0x77 is 119 of 255, a little under half.
  EXPECT_EQ(light.right_bar.active_switch_border_color, app::ThemeColor::argb(0x773A86FF));
  EXPECT_EQ(dark.top_bar.background.css(), "#2C3036");
}

}  // namespace
