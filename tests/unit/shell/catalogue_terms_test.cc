// The shipped texts call one thing by one name: the left menu's entries and
// the titles of the screens they open agree in both languages, and the
// Russian texts keep one term for supply plans and one for products.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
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

// The billing hold dialog's labels and card texts are fixed Russian texts:
// their keys hold that Russian word for word in both languages.
TEST(CatalogueTerms, TextsWrittenInRussianKeepTheirWords) {
  const std::pair<const char*, const char*> fixed[] = {
      {"ws_billing_hold_user_no", "Номер пользователя"},
      {"ws_billing_hold_workspace_no", "Номер рабочего пространства"},
      {"ws_billing_hold_comment", "Комментарий"},
      {"ws_billing_card_numbers", "Пользователь № {user}, пространство № {workspace}"},
      {"ws_billing_card_owner", "Владелец: {email}"},
      {"ws_billing_card_plan", "Тариф: {plan}"},
      {"ws_billing_card_plan_until", "Тариф: {plan}, до {date}"},
      {"ws_billing_card_downgrade", "Понижение назначено"},
      {"ws_billing_card_hold", "Блокировка: {reason}, заморожено {amount}"},
      {"ws_billing_card_hold_refunded", "Блокировка: {reason}, заморожено {amount}, возвращено"},
      {"ws_billing_card_no_block", "нет"},
  };
  const auto ru = catalogue("ru");
  const auto en = catalogue("en");
  for (const auto& [key, text] : fixed) {
    ASSERT_TRUE(ru.count(key) && en.count(key)) << key;
    EXPECT_EQ(ru.at(key), text) << key;
    EXPECT_EQ(en.at(key), text) << key << ": a fixed Russian text was translated";
  }
}

// The warehouse screen's messages and captions, the invitation's expiry
// hint and a product made from a search are shown in these Russian words
// whatever the language.
TEST(CatalogueTerms, TextsShownInRussianInEveryLanguage) {
  const std::pair<const char*, const char*> fixed[] = {
      {"ws_date_hint", "дд.мм.гггг"},
      {"ws_stock_move", "Переместить склад"},
      {"ws_stock_block", "Заблокировать склад"},
      {"ws_stock_unblock", "Разблокировать склад"},
      {"ws_stock_blocked_suffix", " (заблокирован)"},
      {"ws_stock_name_required", "Введите название склада"},
      {"ws_product_created", "Продукция создана"},
      {"ws_stock_inventory_partial", "Инвентаризация: {count} записей, ошибок: {errors}"},
      {"ws_stock_inventory_done", "Инвентаризация выполнена ({count})"},
      {"ws_stock_transfer_partial", "Перемещено {count}, ошибок: {errors}"},
      {"ws_stock_transfer_done", "Продукция перемещена ({count})"},
      {"ws_stock_csv_add_partial", "CSV добавление: {count} записей, ошибок: {errors}"},
      {"ws_stock_csv_add_done", "CSV добавление выполнено ({count})"},
      {"ws_stock_csv_inventory_partial", "CSV инвентаризация: {count} записей, ошибок: {errors}"},
      {"ws_stock_csv_inventory_done", "CSV инвентаризация выполнена ({count})"},
      {"ws_stock_csv_bad_header", "Неверный заголовок CSV. Ожидается: {header}"},
  };
  for (const char* language : {"en", "ru"}) {
    const auto texts = catalogue(language);
    for (const auto& [key, text] : fixed) {
      ASSERT_TRUE(texts.count(key)) << key << " in " << language;
      EXPECT_EQ(texts.at(key), text) << key << " in " << language;
    }
  }
  // The stock tree's messages.
  std::ifstream in(test::source_dir() / "assets/event/ws_stock_event.json");
  const nlohmann::json events = nlohmann::json::parse(in);
  const std::pair<const char*, const char*> told[] = {
      {"ws_stock.created", "Склад создан"},
      {"ws_stock.updated", "Склад обновлён"},
      {"ws_stock.moved", "Склад перемещён"},
      {"ws_stock.blocked", "Склад заблокирован"},
      {"ws_stock.unblocked", "Склад разблокирован"},
      {"ws_stock.deleted", "Склад удалён"},
      {"ws_stock.product_added", "Продукция добавлена на склад"},
  };
  for (const auto& [key, text] : told) {
    ASSERT_TRUE(events.contains(key)) << key;
    for (const char* language : {"en", "ru"})
      EXPECT_EQ(events[key][language], text) << key << " in " << language;
  }
}

}  // namespace
