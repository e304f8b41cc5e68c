/*
 * Builds a scrolling list of check boxes, one per role, or a centred text when there are no roles.
 * A click reaches toggled, which puts the boxes back to the caller's set and hands the changed set
 * to on_changed; the caller answers with set_selected_bits. For that, checks_ maps a bit to its
 * box, and applying_ keeps ticks set by code from being taken for clicks. The height overrides
 * make the panel ask for the height of its wrapped rows.
 */
#include "app/helpers/widgets/acl_roles_selector_box.h"

#include <gtkmm/separator.h>

#include <algorithm>
#include <cctype>

#include "app/helpers/widgets/generic_table/steady_scroller.h"

namespace app {
namespace {

std::string trimmed(std::string_view s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

PermText AclRolesSelectorBox::role_texts(const AclRole& role, const AclPermissionLocalizer* localizer) {
  if (localizer) {
    try {
      // Both texts are resolved inside one try, so a failure of either drops both and a row does
      // not mix a localized name with a server text.
      return PermText{localizer->resolve_bit_name(role_bit_number(role.bit)),
                      localizer->resolve_bit_description(role_bit_number(role.bit))};
    } catch (const std::exception&) {
      // Falls through to the role's own name.
    }
  }
  std::string fallback = trimmed(role.name);
  if (fallback.empty()) fallback = std::to_string(role.bit);
  return PermText{fallback, fallback};
}

AclRolesSelectorBox::AclRolesSelectorBox(AclRolesSelectorOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  add_style_class(*this, "acl-roles-selector");
  set_hexpand(true);
  // The panel takes the height of its rows, up to max_height, not what its
  // parent would stretch it to.
  set_valign(Gtk::ALIGN_START);
  if (options_.roles.empty()) {
    empty_ = Gtk::make_managed<MyText>(
        options_.empty_text, MyTextOptions{.type = MyTextType::bodySmall, .text_align = Gtk::JUSTIFY_CENTER});
    empty_->set_margin_start(12);
    empty_->set_margin_end(12);
    empty_->set_margin_top(12);
    empty_->set_margin_bottom(12);
    empty_->set_halign(Gtk::ALIGN_CENTER);
    pack_start(*empty_, Gtk::PACK_SHRINK);
    show_all_children();
    return;
  }

  scroller_ = Gtk::make_managed<SteadyScroller>();
  if (options_.scroll_adjustment) scroller_->set_vadjustment(options_.scroll_adjustment);
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  // A scroll bar that stays visible and can be dragged.
  scroller_->set_propagate_natural_height(true);
  scroller_->set_max_content_height(static_cast<int>(options_.max_height));
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // A Gtk::Box cannot scroll by itself, so GTK puts a viewport between it and the scroller; the
  // height calculation below relies on that extra level.
  scroller_->add(*list);
  pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);

  bool first = true;
  for (const AclRole& role : options_.roles) {
    if (!first) {
      auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      add_style_class(*divider, "acl-roles-selector-divider");
      list->pack_start(*divider, Gtk::PACK_SHRINK);
    }
    first = false;
    const PermText texts = options_.texts ? options_.texts(role) : role_texts(role, options_.localizer);
    texts_.push_back(texts);

    auto* labels = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    labels->pack_start(
        *Gtk::make_managed<MyText>(UiText::plain(texts.name), MyTextOptions{.type = MyTextType::bodySmall}),
        Gtk::PACK_SHRINK);
    labels->pack_start(
        *Gtk::make_managed<MyText>(UiText::plain(texts.description),
                                   MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
        Gtk::PACK_SHRINK);
    auto* check = Gtk::make_managed<Gtk::CheckButton>();
    add_style_class(*check, "acl-roles-selector-check");
    check->add(*labels);
    check->set_margin_start(12);
    check->set_margin_end(12);
    check->set_margin_top(2);
    check->set_margin_bottom(2);
    const int bit = role_bit_number(role.bit);
    // Set before the handler is connected, so the initial ticks do not reach on_changed.
    check->set_active(options_.selected_bits.count(bit) > 0);
    check->signal_toggled().connect([this, bit, check] { toggled(bit, check->get_active()); });
    checks_.emplace(bit, check);
    list->pack_start(*check, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

Gtk::SizeRequestMode AclRolesSelectorBox::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void AclRolesSelectorBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_vfunc(minimum, natural);
  minimum = natural;
}

void AclRolesSelectorBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
  // The scrolled window measures its rows at their own natural width, where
  // no description wraps; at the width given the rows may be higher.
  auto* rows = scroller_ ? dynamic_cast<const Gtk::Bin*>(scroller_->get_child()) : nullptr;
  const Gtk::Widget* list = rows ? rows->get_child() : nullptr;
  // In the empty-text layout scroller_ is null, so list is null too and the base measurement
  // stands.
  if (list) {
    int bar = 0, unused = 0;
    if (const Gtk::Widget* scrollbar = scroller_->get_vscrollbar())
      scrollbar->get_preferred_width(unused, bar);
    int list_min = 0, list_natural = 0, rows_min = 0, rows_natural = 0;
    list->get_preferred_height(list_min, list_natural);
    rows->get_preferred_height(rows_min, rows_natural);
    // What the viewport adds around the list; it comes off the width and goes back onto the
    // height.
    const int frame = std::max(0, rows_natural - list_natural);
    list->get_preferred_height_for_width(std::max(1, width - bar - frame), list_min, list_natural);
    // With a width of 300, a bar of 14 and a frame of 2, the list is measured at 284. If it needs
    // 150 the result is at least 152; if it needs 240, a max_height of 196 caps the 242. The base
    // height still wins when it is larger.
    natural = std::max(natural, std::min(list_natural + frame, static_cast<int>(options_.max_height)));
  }
  minimum = natural;
}

void AclRolesSelectorBox::toggled(int bit, bool active) {
  // set_active emits its signal synchronously, so this flag catches the changes made by
  // set_selected_bits.
  if (applying_) return;
  // With {1} selected, ticking 3 makes next {1, 3}, unticks box 3 again and passes {1, 3} on; the
  // stored set is still {1} when on_changed is called.
  std::set<int> next = options_.selected_bits;
  if (active) {
    next.insert(bit);
  } else {
    next.erase(bit);
  }
  // The caller owns the selection: until it sets the new one the boxes show
  // what it gave.
  set_selected_bits(options_.selected_bits);
  // Runs last and from a local copy, since the caller may rebuild the box inside the call and
  // options_ would go with it.
  if (auto changed = options_.on_changed) changed(std::move(next));
}

void AclRolesSelectorBox::set_selected_bits(std::set<int> bits) {
  options_.selected_bits = std::move(bits);
  applying_ = true;
  for (auto& [bit, check] : checks_) check->set_active(options_.selected_bits.count(bit) > 0);
  applying_ = false;
}

// Null for a bit without a row, and for every bit in the empty-text layout.
Gtk::CheckButton* AclRolesSelectorBox::check_of(int bit) const {
  auto it = checks_.find(bit);
  return it == checks_.end() ? nullptr : it->second;
}

std::vector<PermText> AclRolesSelectorBox::shown_texts() const {
  return texts_;
}

}  // namespace app
