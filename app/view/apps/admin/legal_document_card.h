// One legal document on the legal documents screen: its heading, a line of
// kind, version, state and date (the state of the document in force in
// green, the card then framed green), and three outlined action chips at
// the right: the next version, the signed archive, delete. A tap on the
// card opens it. The card only shows what it is given; what the actions do
// is the screen's.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include <functional>
#include <string>
#include <vector>

#include "app/domain/entities/legal_document.h"
#include "app/helpers/widgets/my_button.h"
#include "app/helpers/widgets/my_container.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

// A square outlined icon button of 40×40: a 1.5 border and an 18 px icon
// in its colour (at alpha 90 when it has no action), its label as tooltip.
class LegalActionChip : public MyButton {
 public:
  LegalActionChip(const char* icon, UiText label, CssColor color, std::function<void()> on_pressed);

  static constexpr int kSide = 40;
  static std::string style_for(const CssColor& color, bool enabled);

 private:
  Gtk::Image icon_;
};

struct LegalDocumentCardActions {
  std::function<void()> open;
  std::function<void()> copy;
  std::function<void()> download;
  std::function<void()> remove;
};

class LegalDocumentCard : public MyContainer {
 public:
  static constexpr const char* kCurrentColor = "#2E7D32";

  LegalDocumentCard(LegalDocument document, bool busy, LegalDocumentCardActions actions);

  const LegalDocument& document() const noexcept { return document_; }
  // Whether a tap opens the document.
  bool opens() const noexcept { return static_cast<bool>(options().on_tap); }
  MyText& heading() noexcept { return *heading_; }
  // The meta line's items, separators left out.
  const std::vector<MyText*>& meta_items() const noexcept { return meta_items_; }
  LegalActionChip& copy_chip() noexcept { return *copy_; }
  LegalActionChip& download_chip() noexcept { return *download_; }
  LegalActionChip& delete_chip() noexcept { return *delete_; }

 private:
  LegalDocument document_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  MyText* heading_ = nullptr;
  std::vector<MyText*> meta_items_;
  LegalActionChip* copy_ = nullptr;
  LegalActionChip* download_ = nullptr;
  LegalActionChip* delete_ = nullptr;
};

}  // namespace app
