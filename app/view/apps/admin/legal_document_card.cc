/*
 * Draws one document as a card with its heading, a line of details and three chips. What may be
 * done is settled once, in the card's constructor: an action that is not allowed becomes an empty
 * function, and a chip given an empty function draws itself faded. Nothing here updates a card
 * afterwards, so a new state needs a new card.
 */
#include "app/view/apps/admin/legal_document_card.h"

#include "app/controller/apps/admin/legal_bundle_list_controller.h"

namespace app {

std::string LegalActionChip::style_for(const CssColor& color, bool enabled) {
  // Only the border and the icon fade when disabled; the hover and pressed backgrounds are mixed
  // from the full colour in both states.
  const CssColor shown = enabled ? color : css_alpha(color, 90);
  // The size request holds the 40×40 with the border; the theme's minimum
  // would add the border around it.
  return "button { padding: 0; min-width: 0; min-height: 0; border-radius: 8px; background-image: none; "
         "background-color: transparent; box-shadow: none;"
         " border: 1.5px solid " +
         shown + "; color: " + shown + ";}" + "button:hover { background-color: " + css_alpha(color, 20) +
         ";}" + "button:active { background-color: " + css_alpha(color, 40) + ";}";
}

LegalActionChip::LegalActionChip(const char* icon, UiText label, CssColor color,
                                 std::function<void()> on_pressed) {
  MyButtonOptions look;
  look.type = MyButtonType::outlined;
  // Must read on_pressed before the next line moves it away, or the chip could be styled as
  // disabled.
  look.style = style_for(color, static_cast<bool>(on_pressed));
  look.on_pressed = std::move(on_pressed);
  set_options(look);
  set_size_request(kSide, kSide);
  // Centring on both axes keeps the chip square, where the default fill would stretch it to the
  // height of the row.
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  icon_.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  // The pixel size overrides the named icon size given above.
  icon_.set_pixel_size(18);
  add(icon_);
  icon_.show();
  // Resolved once, so the tooltip keeps the language the chip was made in.
  set_tooltip_text(label.resolve());
}

namespace {

// The label is managed, so the container it is packed into owns it. Both settings are needed: one
// places the widget at the start, the other the text inside it.
MyText* text(UiText value, MyTextOptions options) {
  auto* t = Gtk::make_managed<MyText>(std::move(value), options);
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

}  // namespace

LegalDocumentCard::LegalDocumentCard(LegalDocument document, bool busy, LegalDocumentCardActions actions)
    : document_(std::move(document)) {
  // Reads the member, since the parameter has been moved from.
  const auto allowed = legal_document_actions(document_);
  // Hands on the action or an empty function. A copy that is allowed while the page is busy gives
  // `on` false, so its chip is faded and has nothing to call.
  const auto when = [](bool on, std::function<void()>& action) {
    return on ? action : std::function<void()>{};
  };

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  heading_ = text(UiText::plain(legal_document_heading(document_)), {.font_weight = 600});
  texts->pack_start(*heading_, Gtk::PACK_SHRINK);
  auto* meta = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  for (const auto& item : legal_document_meta_items(document_)) {
    // Puts the dot before every item but the first, so three items get two dots. The dots stay out
    // of meta_items_.
    if (!meta_items_.empty())
      meta->pack_start(*text(UiText::plain(" · "), {.type = MyTextType::bodySmall, .muted = true}),
                       Gtk::PACK_SHRINK);
    MyTextOptions look{.type = MyTextType::bodySmall, .muted = true};
    if (item.current)
      look = {.type = MyTextType::bodySmall, .font_weight = 600, .color = CssColor(kCurrentColor)};
    meta_items_.push_back(text(UiText::plain(item.text), look));
    meta->pack_start(*meta_items_.back(), Gtk::PACK_SHRINK);
  }
  texts->pack_start(*meta, Gtk::PACK_SHRINK);
  row_.pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  copy_ =
      Gtk::make_managed<LegalActionChip>("edit-copy-symbolic", UiText::key("admin_legal_copy"),
                                         CssColor(kCurrentColor), when(allowed.copy && !busy, actions.copy));
  download_ = Gtk::make_managed<LegalActionChip>(
      "folder-download-symbolic", UiText::key("admin_legal_download_archive"), CssColor(kit_color::blue),
      when(allowed.download && !busy, actions.download));
  // Deleting depends on the busy state alone; the allowed actions are not asked.
  delete_ = Gtk::make_managed<LegalActionChip>("user-trash-symbolic", UiText::key("delete"),
                                               CssColor(kit_color::red), when(!busy, actions.remove));
  row_.pack_start(*copy_, Gtk::PACK_SHRINK);
  row_.pack_start(*download_, Gtk::PACK_SHRINK);
  row_.pack_start(*delete_, Gtk::PACK_SHRINK);

  MyContainerOptions look;
  look.padding_all = 12;
  look.border_radius_all = 8;
  if (document_.is_current()) look.border = "1.5px solid " + std::string(kCurrentColor);
  // The same filter applies to the card itself: while busy, a tap has no action behind it.
  look.on_tap = when(allowed.open && !busy, actions.open);
  set_options(look);
  set_child(row_);
  show_all();
}

}  // namespace app
