// What the workspace card and its dialogs share: the dialog frame sizes,
// read-only rows, badges, list rows, the list filtered as the user types
// (payments, subscriptions, journal, plan picker) and the list searched on
// the server after a pause in typing (members, invitations).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

FormModalOptions card_dialog_options(UiText title, double width, double max_width, double min_height);

// A label above a disabled field showing `value`.
Gtk::Widget* card_readonly_field(const UiText& label, const std::string& value);
// A rounded badge: the label in `color` on a light tint of it.
Gtk::Widget* card_badge(const UiText& label, const std::string& color);

struct CardListRow {
  const char* icon = "emblem-documents-symbolic";
  std::string icon_color = "#1E88E5";
  std::string title;
  // Before the title, when not empty: this text in bold in the icon's
  // colour, on that colour at alpha 30.
  std::string title_badge;
  std::string subtitle;            // lines joined by "\n"
  std::string subtitle_color;      // "" muted
  std::optional<UiText> trailing;  // e.g. the pay link
  bool highlighted = false;
  std::function<void()> on_click;  // none: not clickable
};
Gtk::Widget* card_list_row(const CardListRow& row);

// The filter field with its clear button and counter, over a list area of
// 340; rows are rebuilt from the trimmed, lower-cased filter at each change.
class LocalFilterList : public Gtk::Box {
 public:
  struct Rows {
    std::vector<CardListRow> rows;
    std::size_t total = 0;
  };
  using Build = std::function<Rows(const std::string& filter)>;

  // Without `counter` the field ends with its clear button alone.
  LocalFilterList(Build build, bool autofocus, bool counter = true);
  void apply();
  QuenloTextField& field() { return *field_; }
  std::string counter_text() const { return counter_.get_text(); }
  std::size_t shown_rows() const { return shown_; }
  CatalogListArea& area() { return area_; }

 private:
  Build build_;
  QuenloTextField* field_ = nullptr;
  Gtk::Button clear_;
  Gtk::Label counter_;
  CatalogListArea area_{340};
  std::size_t shown_ = 0;
};

// The server-searched list: the first load once shown, a new search 400 ms
// after the last keystroke, one load at a time (a search asked for during a
// load runs after it, with the latest text), "refresh" after a failed load
// that left no rows, and the counter of rows scrolled into view.
class ServerSearchList : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kSearchDelay{400};
  // Answers the rows for the search (none: all); throws when the load fails.
  // Rows may open their cards through the list.
  using Load = std::function<Task<std::vector<CardListRow>>(std::optional<std::string> search,
                                                            ServerSearchList* list)>;
  // Opens a row's card over the list; a true answer reloads the list.
  using Card = std::function<Task<bool>(Gtk::Widget& over)>;

  explicit ServerSearchList(Load load, Clock& clock = Clock::system());
  ~ServerSearchList() override;

  // Loads with the field's trimmed text.
  void reload();
  void open_card(Card card);
  QuenloTextField& field() { return *field_; }
  std::string counter_text() const { return counter_.get_text(); }
  bool loading() const { return loading_; }
  bool loaded() const { return loaded_; }
  std::size_t row_count() const { return rows_.size(); }
  CatalogListArea& area() { return area_; }
  std::vector<std::optional<std::string>> searches_sent() const { return sent_; }

 private:
  static Task<void> run(ServerSearchList* self, std::string search);
  static Task<void> search_later(ServerSearchList* self);
  static Task<void> run_card(ServerSearchList* self, Card card);
  void load(std::string search);
  void show();
  void update_counter();

  Load load_;
  Clock& clock_;
  QuenloTextField* field_ = nullptr;
  Gtk::Spinner spinner_;
  Gtk::Button clear_;
  Gtk::Label counter_;
  CatalogListArea area_{340};
  Gtk::Box retry_{Gtk::ORIENTATION_VERTICAL, 8};
  std::vector<CardListRow> rows_;
  std::string search_;
  std::optional<std::string> queued_;
  std::vector<std::optional<std::string>> sent_;
  bool loading_ = false;
  bool loaded_ = false;
  bool failed_ = false;
  std::size_t last_visible_ = 0;
  sigc::connection started_;
  sigc::connection scrolled_;
  UiScope search_scope_;
  UiScope cards_scope_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
