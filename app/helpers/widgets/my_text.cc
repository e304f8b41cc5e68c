/*
 * Maps text types and weight numbers to style classes and applies them to a label. MyText keeps
 * its text and its look apart: set_value() resolves the text again through refresh(), while
 * set_options() goes through apply_style(), which combines classes, inline CSS, Pango attributes
 * and label properties. refresh_keyed_texts() walks a widget tree so that labels showing a
 * translation key pick up the current language.
 */
#include "app/helpers/widgets/my_text.h"

#include <fmt/format.h>
#include <gtkmm/container.h>
#include <pango/pango.h>

#include <array>

#include "app/helpers/widgets/plain_glyphs.h"

namespace app {
namespace {

struct TypeRow {
  const char* css;
  double size;
  int weight;
  double letter_spacing;
};

// Rows are looked up by the enumerator's number, so they must stay in the order of MyTextType. A
// new type needs its row at the same position.
constexpr std::array<TypeRow, 15> kTypes{{
    {"display-large", 57, 500, -0.25},
    {"display-medium", 45, 500, 0},
    {"display-small", 36, 500, 0},
    {"headline-large", 32, 500, -0.2},
    {"headline-medium", 28, 500, -0.15},
    {"headline-small", 26, 500, 0},
    {"title-large", 22, 500, 0},
    {"title-medium", 16, 500, 0.1},
    {"title-small", 14, 500, 0.1},
    {"label-large", 14, 600, 0.1},
    {"label-medium", 12, 600, 0.5},
    {"label-small", 11, 600, 0.5},
    {"body-large", 16, 500, 0.5},
    {"body-medium", 14, 500, 0.25},
    {"body-small", 12, 500, 0.4},
}};

const TypeRow& row(MyTextType type) {
  return kTypes[static_cast<std::size_t>(type)];
}

}  // namespace

double MyTextStyle::size(MyTextType type) {
  return row(type).size;
}
int MyTextStyle::default_weight(MyTextType type) {
  return row(type).weight;
}
double MyTextStyle::letter_spacing(MyTextType type) {
  return row(type).letter_spacing;
}

// From 400 up the weight drops by 100, so 300 and 400 are both drawn at 300. Numbers between the
// steps, such as 650, give none.
std::optional<int> MyTextStyle::drawn_weight(int weight_number) {
  switch (weight_number) {
    case 100:
    case 200:
    case 300:
      return weight_number;
    case 400:
    case 500:
    case 600:
    case 700:
    case 800:
    case 900:
      return weight_number - 100;
    default:
      return std::nullopt;
  }
}

std::string MyTextStyle::css_class(MyTextType type) {
  return std::string("my-text-") + row(type).css;
}

// 600 gives "my-text-w500"; a number outside the table gives "my-text-wdefault".
std::string MyTextStyle::weight_class(int weight_number) {
  const auto drawn = drawn_weight(weight_number);
  return drawn ? fmt::format("my-text-w{}", *drawn) : std::string("my-text-wdefault");
}

MyText::MyText(UiText text, MyTextOptions options) : text_(std::move(text)), options_(std::move(options)) {
  add_style_class(*this, "my-text");
  set_xalign(0);
  set_use_markup(false);
  apply_style();
  refresh();
}

void MyText::set_value(UiText text) {
  text_ = std::move(text);
  refresh();
}

void MyText::set_options(MyTextOptions options) {
  options_ = std::move(options);
  apply_style();
}

void MyText::refresh() {
  // Always plain text: a value from the server must never become markup.
  set_text(text_.resolve());
}

void refresh_keyed_texts(Gtk::Widget& root) {
  if (auto* text = dynamic_cast<MyText*>(&root)) {
    // Literal text does not depend on the language and is left alone.
    if (text->value().is_key()) text->refresh();
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    // Internal children too (a button's label, a frame's title).
    container->forall([](Gtk::Widget& child) { refresh_keyed_texts(child); });
  }
}

void MyText::apply_style() {
  auto context = get_style_context();
  // The class names added last time are remembered, because the old options are already
  // overwritten when this runs.
  if (!type_class_.empty()) context->remove_class(type_class_);
  if (!weight_class_.empty()) context->remove_class(weight_class_);
  type_class_ = MyTextStyle::css_class(options_.type);
  context->add_class(type_class_);
  // Left empty when no weight is set, so the type's own weight applies and the next run has
  // nothing to remove.
  weight_class_.clear();
  if (options_.font_weight) {
    weight_class_ = MyTextStyle::weight_class(*options_.font_weight);
    context->add_class(weight_class_);
  }
  // At most one of the two muted classes is on, and x_muted wins.
  set_style_class(*this, "my-text-muted", options_.muted && !options_.x_muted);
  set_style_class(*this, "my-text-xmuted", options_.x_muted);

  std::string css;
  if (options_.color) {
    // A caller's colour gets its muting here, as alpha in the colour itself: 160 for x_muted, 200
    // for muted.
    CssColor color = *options_.color;
    if (options_.x_muted) {
      color = css_alpha(color, 160);
    } else if (options_.muted) {
      color = css_alpha(color, 200);
    }
    css += "color: " + color + ";";
  }
  if (options_.font_size) css += "font-size: " + css_px(*options_.font_size) + ";";
  if (options_.decoration == MyTextDecoration::underline) css += "text-decoration-line: underline;";
  if (options_.decoration == MyTextDecoration::lineThrough) css += "text-decoration-line: line-through;";
  set_widget_css(*this, css);

  // Drawn as its own characters: a label may show the server's text.
  PangoAttrList* attrs = with_plain_glyphs(nullptr);
  // Zero or negative factors are ignored, and the line height stays the font's.
  if (options_.height && *options_.height > 0) {
    pango_attr_list_insert(attrs, pango_attr_line_height_new(*options_.height));
  }
  gtk_label_set_attributes(gobj(), attrs);
  // The label holds its own reference to the list, so the one held here is released.
  pango_attr_list_unref(attrs);

  // Justification only lines up the lines of a text with each other. Where the text sits within
  // the label is set by xalign, so both have to change together.
  set_justify(options_.text_align);
  switch (options_.text_align) {
    case Gtk::JUSTIFY_CENTER:
      set_xalign(0.5);
      break;
    case Gtk::JUSTIFY_RIGHT:
      set_xalign(1);
      break;
    default:
      set_xalign(0);
  }
  // A limit of one line is handled like `ellipsis`. Each of the three branches sets the wrap, line
  // count, single-line and ellipsize properties anew, since set_options() may switch an existing
  // label from one mode to another.
  if (options_.ellipsis || (options_.max_lines && *options_.max_lines == 1)) {
    set_line_wrap(false);
    set_lines(-1);
    set_single_line_mode(true);
    set_ellipsize(Pango::ELLIPSIZE_END);
  } else if (options_.max_lines) {
    set_single_line_mode(false);
    set_line_wrap(true);
    set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    // GTK honours the line limit only when the label both wraps and ellipsizes.
    set_lines(*options_.max_lines);
    set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    set_single_line_mode(false);
    set_ellipsize(Pango::ELLIPSIZE_NONE);
    set_lines(-1);
    set_line_wrap(options_.soft_wrap);
    // Lines break between words first, and inside a word only when it does not fit on a line by
    // itself.
    set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
}

}  // namespace app
