// The read-only card of one workspace member: the avatar, the name, the
// e-mail, the workspace role and the online mark, with a close button. It
// shows the member it is given and reads nothing but the avatar (through
// the user use cases, which serve it from the avatar cache when they can);
// a failed download leaves the person glyph and says nothing.
//
// From 560 pixels of width the avatar (radius 64) stands left of the
// fields, below that (radius 56) above them.
#pragma once

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/workspace.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/round_avatar.h"
#include "app/helpers/widgets/width_switch.h"

namespace app {

// The bytes of an avatar (empty: no picture); may fail.
using MemberAvatarLoader =
    std::function<Task<std::vector<std::uint8_t>>(std::string avatar_id, std::string user_id)>;

// Without a loader the user use cases of the service locator are asked.
Task<void> show_ws_member_card_dialog(Gtk::Widget& context, WorkspaceMember member,
                                      MemberAvatarLoader loader = {});

// The card's body (exposed for tests).
class WsMemberCardBody : public Gtk::Box {
 public:
  static constexpr int kWideFrom = 560;

  WsMemberCardBody(WorkspaceMember member, MemberAvatarLoader loader, DialogCloser dialog);
  ~WsMemberCardBody() override;

  RoundAvatar& avatar() { return avatar_; }
  bool side_by_side() const { return layout_.wide(); }
  // The values shown, top to bottom: name, e-mail, role, status.
  const std::vector<std::string>& values() const { return values_; }

 private:
  static Task<void> load_avatar(WsMemberCardBody* self, MemberAvatarLoader loader);
  void arrange(bool side_by_side);

  WorkspaceMember member_;
  DialogCloser dialog_;
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL, 24};
  Gtk::Box avatar_slot_{Gtk::ORIENTATION_VERTICAL};
  RoundAvatar avatar_{64};
  Gtk::Box fields_{Gtk::ORIENTATION_VERTICAL, 12};
  std::vector<std::string> values_;
  WidthSwitch layout_{*this, kWideFrom, [this](bool wide) { arrange(wide); }};
  UiScope scope_;  // last: dies first
};

}  // namespace app
