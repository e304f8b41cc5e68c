// What the administrators' plain GenericTable lists share (lists the server
// sends whole, narrowed by the screen): the table with its widths kept in
// the preferences, read-only text columns, an action column of icon buttons
// found by the row's position, and the round floating "create" button.
#pragma once

#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/widgets/generic_table/generic_table.h"

namespace app {

// Through the LocalStorage of the service locator when there is one.
std::unique_ptr<GenericTable> make_admin_list_table();

// A read-only text column titled by the translation of `title_key`;
// `weight` draws every cell at that weight.
TableColumn admin_list_column(const char* field, const char* title_key, double width,
                              std::optional<int> weight = std::nullopt);

// The "action" column: the buttons of the row at a position, and a press
// with the row's position and the button's id.
TableColumn admin_list_action_column(double width,
                                     std::function<std::vector<TableIconButton>(std::size_t)> buttons,
                                     std::function<void(std::size_t, std::string_view)> on_press);

// The table's common settings: "no_data" when empty, the spinner while
// `loading`, and a click outside the action column opening the row at its
// position.
GenericTableParams admin_list_params(std::string table_id, std::vector<TableColumn> columns,
                                     std::shared_ptr<std::vector<TableRow>> rows, bool loading,
                                     std::function<void(std::size_t)> open_row);

// 56 px, round, blue, at the bottom right of the page's content.
void style_floating_create_button(Gtk::Button& button, const std::string& tooltip);

}  // namespace app
