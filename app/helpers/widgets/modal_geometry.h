// Input-method geometry of dialogs: how tall an on-screen keyboard is, which
// area a dialog may use, the outer insets of a floating dialog, and the
// scroll and tap arithmetic that keeps forms usable above the keyboard.
//
// Two sources of metrics matter: the window's own view metrics, and the
// nearest media data, from which an enclosing dialog may already have taken
// the keyboard inset or the padding. On a desktop window both are the
// window's size with no insets, and most of this is inert.
#pragma once

#include <optional>

#include "app/helpers/widgets/kit_geometry.h"

namespace app {

struct ViewMetrics {
  Size size;
  EdgeInsets view_insets;  // the keyboard takes view_insets.bottom
  EdgeInsets view_padding;
  EdgeInsets padding;
  EdgeInsets gesture_insets;
};

struct MediaData {
  Size size;
  EdgeInsets view_insets;
  EdgeInsets padding;
};

struct ModalMetrics {
  ViewMetrics view;
  std::optional<MediaData> media;  // none: no media scope

  // A desktop window of this size: no insets, the media data the same size.
  static ModalMetrics desktop(double width, double height);
};

// The keyboard height: the larger bottom view inset of the two sources.
double modal_keyboard_inset(const ModalMetrics& m);
// The area a docked dialog may use.
Size modal_safe_size(const ModalMetrics& m);
// The area a floating dialog may use: the media data's size less the
// keyboard inset (the view's size without a media scope).
Size modal_floating_safe_size(const ModalMetrics& m);
EdgeInsets modal_floating_inset_padding(const ModalMetrics& m, double horizontal = 16, double vertical = 12);
// The part of the bottom system padding not yet taken out of the media size.
double modal_floating_bottom_gap(Size media_size, Size view_size, double bottom_padding, double top_padding);
double modal_content_bottom_inset(const ModalMetrics& m);
// The view's shortest side is below 600 and it is at least as high as wide.
bool modal_phone_portrait(const ModalMetrics& m);
bool modal_phone_keyboard_open(const ModalMetrics& m);

// Where a scroll view jumps so that the content at its bottom edge stays
// there after its viewport height changed; none when nothing is to be done
// (no change, or a change of at most half a pixel).
std::optional<double> keep_viewport_bottom_target(double old_position, double old_viewport,
                                                  double new_viewport, double max_extent);

// The gesture memory of "a tap on empty space ends editing": a press and a
// release close together with no drag or scroll between them.
class EmptyTapTracker {
 public:
  static constexpr double kSlop = 18;

  void down(Offset at);
  void move(Offset to);
  // A scroll update of `delta` pixels (or one caused by a drag), or an overscroll.
  void scrolled(double delta, bool by_drag = false);
  void overscrolled();
  void cancel();
  // Whether the release at `at` is a tap; forgets the press either way.
  bool up(Offset at);

 private:
  std::optional<Offset> down_;
  bool dragged_ = false;
};

}  // namespace app
