// AclRolesSelectorBox: ticks for the service-wide roles of a user account.
// It keeps no state: the caller owns the ticked bits and rebuilds the box
// (or calls set_selected_bits) with the set that on_changed hands over.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/widgets/my_text.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

struct AclRolesSelectorOptions {
  std::vector<AclRole> roles;  // shown in this order
  std::set<int> selected_bits;
  std::function<void(std::set<int>)> on_changed;
  UiText empty_text = UiText::key("no_data");
  // The caller's scroll position holder; a new one when absent.
  Glib::RefPtr<Gtk::Adjustment> scroll_adjustment;
  double max_height = 196;
  // Localized names and descriptions; without it the server names are shown.
  const AclPermissionLocalizer* localizer = nullptr;
  // Other roles' texts (the workspace roles); wins over `localizer`.
  std::function<PermText(const AclRole&)> texts;
};

class AclRolesSelectorBox : public Gtk::Box {
 public:
  explicit AclRolesSelectorBox(AclRolesSelectorOptions options);

  // The name and description shown for a role: the localized texts of its
  // bit; when either cannot be had, the role's trimmed server name, else its
  // bit number, for both.
  static PermText role_texts(const AclRole& role, const AclPermissionLocalizer* localizer);

  void set_selected_bits(std::set<int> bits);
  Gtk::CheckButton* check_of(int bit) const;
  bool showing_empty_text() const { return empty_ != nullptr; }
  // The shown name and description of each row, in order.
  std::vector<PermText> shown_texts() const;

 protected:
  // As high as its rows up to max_height, not squeezed below that by a
  // short form: a smaller panel would show part of a role, scrolled.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  void toggled(int bit, bool active);

  AclRolesSelectorOptions options_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  MyText* empty_ = nullptr;
  std::map<int, Gtk::CheckButton*> checks_;
  std::vector<PermText> texts_;
  bool applying_ = false;
};

}  // namespace app
