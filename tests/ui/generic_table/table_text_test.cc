// The table's text lines: the common scripts are shaped straight, the rest
// goes through full layouts, and nothing the data holds breaks drawing.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "app/helpers/widgets/generic_table/table_text_cache.h"

namespace app {
namespace {

TEST(TableTextCache, ShapesCommonScriptsStraightAndTheRestByLayout) {
  Gtk::Label widget;
  TableTextCache cache;
  struct Case {
    std::string text;
    bool direct;
  };
  const std::vector<Case> cases = {
      {"Workspace 000123", true},
      {"ООО «Стройкомплект» № 7 — 1 250,00 ₽", true},
      {"Tarif Basic →", true},
      {"مرحبا بالعالم", false},             // right to left
      {"Bolt \xF0\x9F\x94\xA9 M8", false},  // emoji: font fallback
      {"e\xCC\x81t\xC3\xA9", false},        // a combining mark
      {"broken \xFF\xFE bytes", false},     // not UTF-8: shown with replacement marks
  };
  for (const auto& c : cases) {
    auto line = cache.line(widget, c.text, 14, 400, 0);
    EXPECT_EQ(line->direct(), c.direct) << c.text;
    EXPECT_GT(line->width(), 0) << c.text;
    EXPECT_GT(line->height(), 0) << c.text;
  }
}

TEST(TableTextCache, CutsLongTextsToTheCellWidth) {
  Gtk::Label widget;
  TableTextCache cache;
  const std::string text = "Поставщик строительных материалов и оборудования";
  auto full = cache.line(widget, text, 14, 400, 0);
  auto cut = cache.line(widget, text, 14, 400, 80);
  ASSERT_GT(full->width(), 80);
  EXPECT_TRUE(cut->direct());
  EXPECT_LE(cut->width(), 80);
  EXPECT_GT(cut->width(), 20);  // some letters and the ellipsis
  auto layout_cut = cache.line(widget, "مرحبا بالعالم مرحبا بالعالم مرحبا", 14, 400, 60);
  EXPECT_LE(layout_cut->width(), 60);
  // The same text, size, weight and width is the same line.
  EXPECT_EQ(cache.line(widget, text, 14, 400, 80), cut);
}

}  // namespace
}  // namespace app
