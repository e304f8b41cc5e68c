/*
 * Builds one tag table for rendered markdown and hands out its tags. Fixed tags are made in the
 * constructor and found by name or level, while link and style tags are added as the text is
 * written. GTK ranks tags by the order they joined the table, so the order of creation decides
 * which one wins on shared text.
 */
#include "app/helpers/widgets/markdown/markdown_tags.h"

#include <gtkmm/textiter.h>
#include <pangomm/fontdescription.h>

#include <algorithm>

namespace app {
namespace {

// Must match the step in markdown_segment_view.cc, which works out the room beside an indent from
// it.
constexpr int kIndentStep = 24;
constexpr int kMaxIndent = 32;
// Indexed by level - 1, so level 3 is scaled by 1.25.
constexpr double kHeadingScale[] = {1.7, 1.45, 1.25, 1.1, 1.0, 0.9};

Gdk::RGBA with_alpha(Gdk::RGBA color, double alpha) {
  color.set_alpha(alpha);
  return color;
}

}  // namespace

MarkdownTags::MarkdownTags() : table_(Gtk::TextTagTable::create()) {
  // Tags created later win where they overlap, so the paragraph-wide tags
  // come first and link and span tags (made on demand) override them.
  auto block_top = add("block_top");
  block_top->property_pixels_above_lines() = 8;
  auto block_bottom = add("block_bottom");
  block_bottom->property_pixels_below_lines() = 8;
  auto item = add("item");
  item->property_pixels_above_lines() = 2;
  item->property_pixels_below_lines() = 2;
  auto quote = add("quote");
  quote->property_style() = Pango::STYLE_ITALIC;
  auto code_block = add("code_block");
  code_block->property_family() = "monospace";
  code_block->property_left_margin() = 8;
  code_block->property_right_margin() = 8;
  for (int level = 1; level <= 6; ++level) {
    auto h = add(("h" + std::to_string(level)).c_str());
    h->property_weight() = Pango::WEIGHT_BOLD;
    h->property_scale() = kHeadingScale[level - 1];
  }
  // Deeper indents are made later so they win over the shallower ones that
  // also cover a nested line.
  for (int level = 1; level <= kMaxIndent; ++level) {
    // Indent tags have no name, so they are found through indents_ and not by a table lookup.
    auto tag = Gtk::TextTag::create();
    tag->property_left_margin() = level * kIndentStep;
    table_->add(tag);
    indents_[level] = tag;
  }
  auto header_cell = add("header_cell");
  header_cell->property_weight() = Pango::WEIGHT_BOLD;
  add("strong")->property_weight() = Pango::WEIGHT_BOLD;
  add("em")->property_style() = Pango::STYLE_ITALIC;
  add("del")->property_strikethrough() = true;
  add("code")->property_family() = "monospace";
  // Has to come after the tags are added, because follow_theme looks them up by name.
  follow_theme(Gdk::RGBA("#1F1F1F"));
}

Glib::RefPtr<Gtk::TextTag> MarkdownTags::add(const char* name) {
  auto tag = Gtk::TextTag::create(name);
  table_->add(tag);
  return tag;
}

Glib::RefPtr<Gtk::TextTag> MarkdownTags::named(const char* name) const {
  return table_->lookup(name);
}

Glib::RefPtr<Gtk::TextTag> MarkdownTags::heading(int level) const {
  // Levels outside 1..6 take the nearest one: 0 gives h1 and 9 gives h6.
  return named(("h" + std::to_string(std::clamp(level, 1, 6))).c_str());
}

Glib::RefPtr<Gtk::TextTag> MarkdownTags::indent(int level) {
  // Anything deeper than 32 levels shares the last margin, and the clamp keeps at() from throwing.
  return indents_.at(std::clamp(level, 1, kMaxIndent));
}

Glib::RefPtr<Gtk::TextTag> MarkdownTags::link(const std::string& href) {
  auto tag = Gtk::TextTag::create();
  tag->property_foreground_rgba() = Gdk::RGBA(kMarkdownAccent);
  tag->property_weight() = Pango::WEIGHT_SEMIBOLD;
  table_->add(tag);
  // The table holds a reference to the tag, so the pointer used as key stays valid.
  links_[tag->gobj()] = href;
  return tag;
}

Glib::RefPtr<Gtk::TextTag> MarkdownTags::style(const MarkdownInlineStyle& style) {
  const std::string key = style.color_hex.value_or("") + "/" + std::to_string(style.font_size.value_or(0));
  // Equal styles share one tag; the empty entry made here on first use is filled in below.
  auto& tag = styles_[key];
  if (!tag) {
    tag = Gtk::TextTag::create();
    if (const auto argb = style.color_hex ? markdown_color_value(*style.color_hex) : std::nullopt) {
      Gdk::RGBA color;
      // Multiplying by 257 spreads a byte over 16 bits: 0xFF becomes 65535 and 0x80 becomes 32896.
      // The alpha byte is dropped.
      color.set_rgba_u(((*argb >> 16) & 0xFF) * 257, ((*argb >> 8) & 0xFF) * 257, (*argb & 0xFF) * 257);
      tag->property_foreground_rgba() = color;
    }
    if (style.font_size) {
      Pango::FontDescription size;
      // Pango counts in 1/1024 units, so 16 becomes 16384. Only the size is set, which leaves
      // family and weight to other tags.
      size.set_absolute_size(*style.font_size * PANGO_SCALE);
      tag->property_font_desc() = size;
    }
    table_->add(tag);
  }
  return tag;
}

std::optional<std::string> MarkdownTags::link_at(const Gtk::TextIter& iter) const {
  for (const auto& tag : iter.get_tags()) {
    const auto found = links_.find(tag->gobj());
    if (found != links_.end()) return found->second;
  }
  return std::nullopt;
}

void MarkdownTags::follow_theme(const Gdk::RGBA& foreground) {
  named("quote")->property_foreground_rgba() = with_alpha(foreground, 0.72);
  named("code_block")->property_paragraph_background_rgba() = with_alpha(foreground, 0.07);
  named("code")->property_background_rgba() = with_alpha(foreground, 0.09);
}

}  // namespace app
