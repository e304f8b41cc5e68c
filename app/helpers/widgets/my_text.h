// Typed text of the kit. MyTextType names the fifteen text types; their
// sizes, default weights and letter spacing are the CSS classes of kit.css
// (".my-text-body-medium" ...), whose values MyTextStyle also answers for
// code that measures or draws text itself. All text is drawn in Inter.
//
// A weight number is drawn one step lighter from 400 up (600 is drawn at
// 500); a number outside the table gives the font's default weight.
#pragma once

#include <gtkmm/label.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

enum class MyTextType {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  labelLarge,
  labelMedium,
  labelSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
};

enum class MyTextDecoration { none, underline, lineThrough };

class MyTextStyle {
 public:
  static constexpr std::string_view kFontFamily = "Inter";

  static double size(MyTextType type);
  static int default_weight(MyTextType type);
  // The type's letter spacing in logical pixels.
  static double letter_spacing(MyTextType type);
  // The drawn weight of a weight number; none for a number outside the
  // table (the font's default weight is used).
  static std::optional<int> drawn_weight(int weight_number);

  // "my-text-body-medium".
  static std::string css_class(MyTextType type);
  // "my-text-w500" for the drawn weight of `weight_number` ("" outside the table).
  static std::string weight_class(int weight_number);
};

struct MyTextOptions {
  MyTextType type = MyTextType::bodyMedium;
  std::optional<int> font_weight;  // weight number; default from the type
  bool muted = false;              // colour at alpha 200
  bool x_muted = false;            // colour at alpha 160 (wins over muted)
  std::optional<CssColor> color;   // default the text colour on surfaces
  MyTextDecoration decoration = MyTextDecoration::none;
  std::optional<double> height;     // line height, a factor of the size
  std::optional<double> font_size;  // default from the type
  Gtk::Justification text_align = Gtk::JUSTIFY_LEFT;
  std::optional<int> max_lines;  // cut with an ellipsis past these
  bool ellipsis = false;         // overflow: one line cut at its end
  bool soft_wrap = true;
};

class MyText : public Gtk::Label {
 public:
  explicit MyText(UiText text = {}, MyTextOptions options = {});

  void set_value(UiText text);
  const UiText& value() const { return text_; }
  void set_options(MyTextOptions options);
  const MyTextOptions& options() const { return options_; }

  // Re-reads a key's translation (after a language change).
  void refresh();

 private:
  void apply_style();

  UiText text_;
  MyTextOptions options_;
  std::string type_class_;
  std::string weight_class_;
};

// Re-reads the translation of every text under `root` that shows a key:
// after a language switch a page's own titles and hints follow it.
void refresh_keyed_texts(Gtk::Widget& root);

}  // namespace app
