/*
 * Asks for a link's or a table's values in a modal form and returns them from a coroutine. Each
 * public function gives ask() a factory for its form; ask() opens the dialog around that form and
 * awaits the result. Submitting completes the dialog with the form's values(), while cancelling
 * dismisses it and yields no value.
 */
#include "app/helpers/widgets/markdown/markdown_value_dialogs.h"

#include <charconv>
#include <memory>
#include <tuple>

#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {
namespace {

// 440 wide within 320..480, at least 280 high, one title line.
FormModalOptions value_dialog_frame(const char* title_key) {
  FormModalOptions options;
  options.title = UiText::key(title_key);
  options.sizing = FormModalSizing{.max_width = 480, .min_width = 320, .width = 440, .min_height = 280};
  return options;
}

// Returns a managed box that the caller must pack into a container, which then owns it.
Gtk::Box* labelled(const char* label_key, QuenloTextField& field) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*Gtk::make_managed<MyText>(UiText::key(label_key), MyTextOptions{.font_weight = 600}),
                  Gtk::PACK_SHRINK);
  box->pack_start(field, Gtk::PACK_SHRINK);
  return box;
}

SaveCancelButtons* stacked_actions(const char* label_key, std::function<void()> on_submit,
                                   std::function<void()> on_cancel) {
  return Gtk::make_managed<SaveCancelButtons>(std::move(on_submit), std::move(on_cancel),
                                              UiText::key(label_key));
}

// Accepts the text only if all of it is one number that fits an int: "12" gives 12 and "-3" gives
// -3, while "", "12a", " 5", "+5" and an overflowing number give none. The range is not checked.
std::optional<int> whole_number(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// `Form` must be a widget with a values() method. `make` receives the submit and cancel callbacks
// and a slot, in which it must store the form it returns.
template <typename Form>
Task<std::optional<MarkdownCommandValues>> ask(
    Gtk::Widget& context, const char* title_key,
    std::function<Form*(std::function<void()>, std::function<void()>, std::shared_ptr<Form*>)> make) {
  ModalBuilder<MarkdownCommandValues> build =
      [title_key, make](DialogHandle<MarkdownCommandValues> dialog) -> std::unique_ptr<Gtk::Widget> {
    // The submit callback has to exist before the form it will read, so both share this slot,
    // empty until `make` fills it. Until then a submit does nothing.
    auto form = std::make_shared<Form*>(nullptr);
    auto submit = [dialog, form] {
      if (*form) dialog.complete((*form)->values());
    };
    auto* body = make(
        submit, [dialog] { dialog.dismiss(); }, form);
    body->show_all();
    // The dialog gets the same submit callback as the form's own buttons, so either route
    // completes with the same values.
    return std::make_unique<FormDialog>(*body, value_dialog_frame(title_key), submit);
  };
  auto shown = show_modal<MarkdownCommandValues>(context, std::move(build));
  std::optional<MarkdownCommandValues> values = co_await std::move(shown);
  co_return values;
}

}  // namespace

MarkdownLinkForm::MarkdownLinkForm(const std::string& selected_text, std::function<void()> on_submit,
                                   std::function<void()> on_cancel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  text_ = Gtk::make_managed<QuenloTextField>();
  text_->controller()->set_text(selected_text);
  url_ = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{.hint = UiText::plain("https://")});
  pack_start(*labelled("markdown_editor_link_text", *text_), Gtk::PACK_SHRINK);
  auto* url = labelled("markdown_editor_link_url", *url_);
  url->set_margin_top(10);
  pack_start(*url, Gtk::PACK_SHRINK);
  actions_ = stacked_actions("ok", std::move(on_submit), std::move(on_cancel));
  actions_->set_margin_top(20);
  pack_start(*actions_, Gtk::PACK_SHRINK);
}

// Reads both fields at the moment of the call, with no trimming or checking of the address.
MarkdownCommandValues MarkdownLinkForm::values() const {
  MarkdownCommandValues values;
  values.link = url_->text();
  values.selected_text = text_->text();
  return values;
}

MarkdownTableForm::MarkdownTableForm(std::function<void()> on_submit, std::function<void()> on_cancel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_homogeneous(true);
  // Pairs each field pointer with its number and label key, so one loop body builds both inputs.
  // The pointers lead to members of this form.
  for (auto [field, value, key] : {std::tuple{&rows_field_, &rows_, "markdown_editor_table_rows"},
                                   std::tuple{&cols_field_, &cols_, "markdown_editor_table_columns"}}) {
    QuenloTextFieldOptions options;
    options.keyboard_type = KeyboardType::number;
    // The number changes only when the text parses: typing "12" over the initial 3 stores 12, and
    // then clearing the field leaves 12 to be submitted.
    options.on_changed = [value](const std::string& text) {
      if (auto number = whole_number(text)) *value = *number;
    };
    *field = Gtk::make_managed<QuenloTextField>(std::move(options));
    (*field)->controller()->set_text(std::to_string(*value));
    row->pack_start(*labelled(key, **field), Gtk::PACK_EXPAND_WIDGET);
  }
  pack_start(*row, Gtk::PACK_SHRINK);
  actions_ = stacked_actions("markdown_editor_table_insert", std::move(on_submit), std::move(on_cancel));
  actions_->set_margin_top(20);
  pack_start(*actions_, Gtk::PACK_SHRINK);
}

// Returns the last numbers that parsed, which can differ from the text now in the fields.
MarkdownCommandValues MarkdownTableForm::values() const {
  MarkdownCommandValues values;
  values.table_rows = rows_;
  values.table_cols = cols_;
  return values;
}

// The text is taken by value and copied into the factory, so the caller's string need not outlive
// the wait.
Task<std::optional<MarkdownCommandValues>> ask_markdown_link(Gtk::Widget& context,
                                                             std::string selected_text) {
  auto asked = ask<MarkdownLinkForm>(
      context, "markdown_editor_link_dialog",
      [selected_text](std::function<void()> submit, std::function<void()> cancel,
                      std::shared_ptr<MarkdownLinkForm*> form) {
        *form = Gtk::make_managed<MarkdownLinkForm>(selected_text, std::move(submit), std::move(cancel));
        // The slot and the return value name the same form: submit reads it through the slot, and
        // the dialog is built around the returned pointer.
        return *form;
      });
  std::optional<MarkdownCommandValues> values = co_await std::move(asked);
  co_return values;
}

Task<std::optional<MarkdownCommandValues>> ask_markdown_table(Gtk::Widget& context) {
  // No initial values are passed: the form starts from its own defaults.
  auto asked = ask<MarkdownTableForm>(context, "markdown_editor_table",
                                      [](std::function<void()> submit, std::function<void()> cancel,
                                         std::shared_ptr<MarkdownTableForm*> form) {
                                        *form = Gtk::make_managed<MarkdownTableForm>(std::move(submit),
                                                                                     std::move(cancel));
                                        return *form;
                                      });
  std::optional<MarkdownCommandValues> values = co_await std::move(asked);
  co_return values;
}

}  // namespace app
