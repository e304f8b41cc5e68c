/*
 * Checks how a key becomes the text on the screen. JSON tables are loaded for one language,
 * translate picks that language's form, and app::tr does the same through the installed
 * translator. A key found in no table is shown as its words and handed to a listener, through
 * which MissingKeyRecorder keeps it in the preferences. The last tests cover which language is
 * chosen at the start and when that choice is stored. Most translators here get their tables as
 * text through load, so their directory is never read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/helpers/services/localizations/language.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/missing_key_recorder.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/storage/local_storage.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using app::Language;
using app::Translator;

const Language kEnglish = Language::from_code("en");
const Language kRussian = Language::from_code("ru");

// Gives the braced lists at the calls a fixed type: one text per file, in loading order, with
// nullopt for a file that is absent.
std::vector<std::optional<std::string>> files(std::vector<std::optional<std::string>> texts) {
  return texts;
}

// An object names its forms; a list holds them by language index, English at 0 and Russian at 1.
// Some entries lack a form on purpose, to bring out the fallbacks.
const char* kTable = R"json({
  "both": {"en": "Both", "ru": "Оба"},
  "english_only": {"en": "English only"},
  "null_ru": {"en": "Fallback", "ru": null},
  "list_both": ["One", "Один"],
  "list_one": ["Only"],
  "plain": "just text",
  "issue_files_count": {"en": "{count} files ({count})", "ru": "Файлов: {count}"},
  "csv_column": {"en": "Name", "csv": "name"}
})json";

TEST(Translator, EntryFormsPerLanguage) {
  struct Row {
    const char* key;
    const char* english;
    const char* russian;
  };
  // An object without a usable Russian form falls back to English, but a list that is too short
  // does not. An entry that exists and yields no text shows the bare key, "list_one", and not the
  // words "List One" that a missing key would give.
  const Row rows[] = {
      {"both", "Both", "Оба"},
      {"english_only", "English only", "English only"},
      {"null_ru", "Fallback", "Fallback"},
      {"list_both", "One", "Один"},
      {"list_one", "Only", "list_one"},
      {"plain", "plain", "plain"},
  };
  Translator en("unused");
  Translator ru("unused");
  ASSERT_TRUE(en.load(kEnglish, files({std::string(kTable)})));
  ASSERT_TRUE(ru.load(kRussian, files({std::string(kTable)})));
  for (const auto& row : rows) {
    EXPECT_EQ(en.translate(row.key), row.english) << row.key;
    EXPECT_EQ(ru.translate(row.key), row.russian) << row.key;
  }
}

TEST(Translator, ParametersReplaceEveryOccurrenceInOrder) {
  Translator t("unused");
  ASSERT_TRUE(t.load(kEnglish, files({std::string(kTable)})));
  EXPECT_EQ(t.translate("issue_files_count", {{"count", 3}}), "3 files (3)");
  // A parameter that the text does not use is ignored, and a placeholder without a parameter stays
  // visible.
  EXPECT_EQ(t.translate("issue_files_count", {{"other", "x"}}), "{count} files ({count})");
}

TEST(Translator, VariantsFallBackToEnglishThenToTheTranslation) {
  Translator t("unused");
  ASSERT_TRUE(t.load(kRussian, files({std::string(kTable)})));
  // A variant is a form asked for by name, whatever language is loaded. "ru" is absent from this
  // entry, so the next check gets the English form.
  EXPECT_EQ(t.translate_variant("csv_column", "csv"), "name");
  EXPECT_EQ(t.translate_variant("csv_column", "ru"), "Name");
  // A list has no named forms, so the ordinary translation for the loaded language is used.
  EXPECT_EQ(t.translate_variant("list_both", "csv"), "Один");
  EXPECT_EQ(t.translate_variant("nothing_here", "csv"), "Nothing Here");
}

TEST(Translator, MissingKeysShowAsWords) {
  struct Row {
    const char* key;
    const char* shown;
  };
  // Words are split at underscores and their first letters raised; a dot does not split, so
  // "root.journal_list.failed" has two words. If the split would leave an empty word, as in
  // "a__b", "_lead" or "trail_", the key is shown unchanged.
  const Row rows[] = {
      {"msg_error", "Msg Error"},
      {"ws_nav_reports", "Ws Nav Reports"},
      {"root.journal_list.failed", "Root.journal List.failed"},
      {"a__b", "a__b"},
      {"_lead", "_lead"},
      {"trail_", "trail_"},
      {"single", "Single"},
  };
  Translator t("unused");  // nothing loaded: every key is missing
  for (const auto& row : rows) EXPECT_EQ(t.translate(row.key), row.shown) << row.key;
}

// Every missing key is shown as its words and reported, whatever characters
// it holds.
TEST(Translator, EveryMissingKeyIsShownAsItsWordsAndReported) {
  Translator t("unused");
  std::vector<std::string> reported;
  t.set_missing_key_listener([&](const std::string& key) { reported.push_back(key); });
  EXPECT_EQ(t.translate("ivan_petrov@mail.ru"), "Ivan Petrov@mail.ru");
  // There is no underscore to split at and no letter to raise, so the text stays the same, yet it
  // is still reported as missing.
  EXPECT_EQ(t.translate("12 500,00"), "12 500,00");
  EXPECT_EQ(t.translate("not_there"), "Not There");
  EXPECT_EQ(reported, (std::vector<std::string>{"ivan_petrov@mail.ru", "12 500,00", "not_there"}));
}

// Asks at compile time whether tr accepts a T. It has to be a template: only there does a call
// that does not compile make the concept false instead of stopping the build.
template <typename T>
concept Translatable = requires(T text) {
  app::tr(text);
};
static_assert(!Translatable<std::string>, "a std::string must be declared a key with TrKey");
static_assert(!Translatable<std::string_view>);
static_assert(Translatable<app::TrKey>);

TEST(Tr, UsesTheInstalledTranslator) {
  // With no translator installed yet, tr still answers, with the words of the key.
  EXPECT_EQ(app::tr("msg_error"), "Msg Error");
  Translator t("unused");
  ASSERT_TRUE(t.load(kEnglish, files({std::string(kTable)})));
  {
    // t is declared outside this block and so outlives the object that makes tr use it.
    app::CurrentTranslator installed(t);
    EXPECT_EQ(app::tr("both"), "Both");
    const std::string key = "issue_files_count";
    // A key held in a std::string must be wrapped in TrKey, while a literal goes in directly.
    EXPECT_EQ(app::tr(app::TrKey(key), {{"count", 2}}), "2 files (2)");
  }
  EXPECT_EQ(app::tr("both"), "Both");
}

TEST(Translator, LaterFilesOverrideMissingOnesAreSkippedAndABrokenOneFailsTheLoad) {
  Translator t("unused");
  ASSERT_TRUE(t.load(kEnglish, files({std::string(R"({"a": ["first"], "b": ["kept"]})"), std::nullopt,
                                      std::string(R"({"a": ["second"]})")})));
  // Files merge key by key: the third file replaces "a", while "b" from the first one stays.
  EXPECT_EQ(t.translate("a"), "second");
  EXPECT_EQ(t.translate("b"), "kept");

  // A file that is not a JSON object: false, and the previous tables stay.
  EXPECT_FALSE(t.load(kRussian, files({std::string(R"({"a": ["x", "третий"]})"), std::string("{broken")})));
  // The first text was good, but nothing of it may show: a load takes effect as a whole or not at
  // all, and the language stays with the tables.
  EXPECT_EQ(t.translate("a"), "second");
  EXPECT_EQ(t.language(), kEnglish);
  // Nothing usable: the same.
  EXPECT_FALSE(t.load(kRussian, files({std::nullopt, std::string("[1, 2]")})));
  // "[1, 2]" is valid JSON but not an object, so it counts as unusable.
  EXPECT_EQ(t.translate("a"), "second");
  EXPECT_EQ(t.language(), kEnglish);
}

TEST(Translator, LoadsTheShippedFilesInBothLanguages) {
  Translator t(test::source_dir() / "assets/lang");
  ASSERT_TRUE(test::run_task(t.change_language(kRussian)));
  EXPECT_EQ(t.translate("msg_error"), "Ошибка");
  // The second change on the same translator must replace the Russian texts, not add to them.
  ASSERT_TRUE(test::run_task(t.change_language(kEnglish)));
  EXPECT_EQ(t.translate("msg_error"), "Error");

  Translator nowhere(test::source_dir() / "no_such_dir");
  EXPECT_FALSE(test::run_task(nowhere.change_language(kEnglish)));
}

TEST(MissingKeyRecorder, OnceEachAndWithoutALimit) {
  test::TempDir dir;
  app::InMemorySecretStore secrets;
  app::LocalStorage storage(secrets, dir / "preferences.json");
  test::run_task(storage.init());
  Translator t("unused");
  app::MissingKeyRecorder recorder(storage);
  t.set_missing_key_listener([&](const std::string& key) { recorder.record(key); });
  // Three misses of one key must leave a single record.
  for (int i = 0; i < 3; ++i) t.translate("msg_error");
  std::vector<std::string> expected{"msg_error"};
  for (int i = 0; i < 510; ++i) {
    expected.push_back("key_" + std::to_string(i));
    t.translate(expected.back());
  }
  // Keys are kept in the order first missed: "msg_error" and then 510 more, 511 in all.
  EXPECT_EQ(storage.preferences().get_string_list("test_tr"), expected);

  // Once a later change is on the disk, the recorded keys are too.
  ASSERT_TRUE(test::run_task(storage.preferences().set_bool("sync", true)));
  app::LocalStorage reopened(secrets, dir / "preferences.json");
  test::run_task(reopened.init());
  EXPECT_EQ(reopened.preferences().get_string_list("test_tr"), expected);
}

TEST(Language, Choice) {
  struct Row {
    std::optional<std::string> stored;
    std::vector<std::string> locales;
    std::string main;
    const char* code;
    bool store;
  };
  // A supported stored code wins and is not stored again. Otherwise the first supported locale is
  // taken, so "ru_RU" beats the later "en"; then the main locale, written "ru-RU" or "ru_RU"; and
  // at last English.
  const Row rows[] = {
      {"de", {"de_DE.UTF-8", "ru_RU", "en"}, "de_DE", "ru", true},
      {"ru", {"en_US"}, "en_US", "ru", false},
      {std::nullopt, {"C"}, "C", "en", true},
      {"", {"fr", "pt_BR"}, "ru-RU", "ru", true},
  };
  for (const auto& row : rows) {
    const auto choice = app::choose_language(row.stored, row.locales, row.main);
    EXPECT_EQ(choice.language.code, row.code) << row.stored.value_or("none");
    EXPECT_EQ(choice.store, row.store) << row.stored.value_or("none");
  }
  EXPECT_EQ(Language::from_code("xx").code, "en");
  // The index is the place of the language in list entries, so a change here would shift every
  // list in the tables.
  EXPECT_EQ(kRussian.index, 1);
  EXPECT_EQ(kEnglish.to_string(), "Language{locale: en, isRTL: false, languageName: English}");
}

TEST(Language, InitStoresTheChoiceOnlyWhenNotStored) {
  test::TempDir dir;
  app::InMemorySecretStore secrets;
  app::LocalStorage storage(secrets, dir / "preferences.json");
  test::run_task(storage.init());
  test::run_task(storage.set_language("ru"));
  EXPECT_EQ(test::run_task(app::init_language(storage)).code, "ru");
  test::run_task(storage.set_language("de"));
  const Language chosen = test::run_task(app::init_language(storage));
  // The machine's own locales decide what replaces the unsupported "de", so the check compares the
  // stored code with the chosen one and names no language.
  EXPECT_EQ(storage.get_language(), chosen.code);
}

}  // namespace
