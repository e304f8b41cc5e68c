// The shipped texts call one thing by one name: the left menu's entries and
// the titles of the screens they open agree in both languages, and the
// Russian texts keep one term for supply plans and one for products.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Every key's text in `language`, from all the shipped catalogues.
std::map<std::string, std::string> catalogue(const std::string& language) {
  std::map<std::string, std::string> out;
  for (const auto& file : std::filesystem::directory_iterator(test::source_dir() / "assets/lang")) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path());
    const nlohmann::json table = nlohmann::json::parse(in);
    for (const auto& [key, value] : table.items())
      if (value.is_object() && value.contains(language) && value[language].is_string())
        out[key] = value[language].get<std::string>();
  }
  return out;
}

TEST(CatalogueTerms, MenuEntriesNameTheirScreensAsTheScreensDo) {
  // The menu's key, the key of the title of the screen it opens.
  const std::pair<const char*, const char*> pairs[] = {
      {"ws_nav_supply_plans", "ws_supply_plan_title"},
      {"ws_nav_products", "admin_products"},
      {"rpt_group_supply_plans", "ws_supply_plan_title"},
  };
  for (const char* language : {"en", "ru"}) {
    const auto texts = catalogue(language);
    for (const auto& [menu, page] : pairs) {
      ASSERT_TRUE(texts.count(menu) && texts.count(page)) << menu << " " << page;
      EXPECT_EQ(texts.at(menu), texts.at(page)) << language << ": " << menu << " and " << page;
    }
  }
}

TEST(CatalogueTerms, RussianTextsKeepOneTermEach) {
  // Supply plans are "планы поставок", products "продукция".
  // (The catalogues are UTF-8: the patterns match their bytes.)
  const std::regex other_plan("лан(|а|ы|ов|ам|ами|ах|е|у|ом) снабжения");
  const std::regex other_products("оменклатур");
  std::size_t texts = 0;
  for (const auto& [key, text] : catalogue("ru")) {
    ++texts;
    EXPECT_FALSE(std::regex_search(text, other_plan)) << key << ": " << text;
    EXPECT_FALSE(std::regex_search(text, other_products)) << key << ": " << text;
  }
  EXPECT_GT(texts, 1000u) << "the catalogues were read";
}

}  // namespace
