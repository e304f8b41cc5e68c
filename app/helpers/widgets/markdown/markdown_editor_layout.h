// The split body of the markdown editor dialog: the preview above, an 8 px
// handle, the editor below; the preview's share stays within 0.2..0.8.
#pragma once

namespace app {

enum class MarkdownEditorMode { view = 0, edit = 1, split = 2 };

struct MarkdownSplitHeights {
  double preview = 0;
  double editor = 0;
  friend bool operator==(const MarkdownSplitHeights&, const MarkdownSplitHeights&) = default;
};

inline constexpr double kMarkdownSplitHandle = 8;

// `available`: the height offered to the body (400 when unbounded or not a
// number); the handle's 8 px come off it first.
MarkdownSplitHeights markdown_split_heights(double available, double ratio);
// The room the preview and the editor share.
double markdown_split_room(double available);
// The ratio after a vertical drag of the handle by `dy` (down enlarges the
// preview); unchanged when there is no room.
double markdown_split_drag(double ratio, double dy, double room);

}  // namespace app
