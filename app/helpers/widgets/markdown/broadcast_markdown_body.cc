#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"

#include "app/helpers/utils/markdown/markdown_body.h"
#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {
namespace {
constexpr int kSegmentGap = 8;
}  // namespace

BroadcastMarkdownBody::BroadcastMarkdownBody(std::string_view markdown, MarkdownBodyCallbacks callbacks)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kSegmentGap), callbacks_(std::move(callbacks)) {
  set_markdown(markdown);
}

void BroadcastMarkdownBody::set_markdown(std::string_view markdown) {
  for (MarkdownSegmentView* segment : segments_) remove(*segment);
  segments_.clear();
  // Invalid UTF-8 becomes U+FFFD before parsing; markdown syntax is ASCII, so
  // the task numbers stay those of the original text.
  const MarkdownBody body = parse_markdown_body(markdown_text::make_valid_utf8(markdown));
  for (const MarkdownBodySegment& segment : body.segments) {
    auto& view = *Gtk::make_managed<MarkdownSegmentView>(segment.document, segment.align,
                                                         callbacks_.on_toggle_task, callbacks_.on_open_link);
    pack_start(view, Gtk::PACK_SHRINK);
    view.show();
    segments_.push_back(&view);
  }
}

}  // namespace app
