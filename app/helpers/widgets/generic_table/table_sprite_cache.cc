/*
 * Finds sprites through a hash index over a list ordered by last use, and on a miss lets the
 * caller's callback draw into a new surface that joins the front of that list. The index keys are
 * views of the key strings inside the list entries, so an entry leaves the index before it is
 * destroyed. A returned sprite pointer refers into the list and holds until a later get() evicts
 * that entry or clear() runs.
 */
#include "app/helpers/widgets/generic_table/table_sprite_cache.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace app {

TableSpriteCache::TableSpriteCache(std::size_t byte_limit) : seen_(kSeenSlots, 0), byte_limit_(byte_limit) {}

const TableSpriteCache::Sprite* TableSpriteCache::get(const Cairo::RefPtr<Cairo::Surface>& target,
                                                      std::string_view key, int width, int height,
                                                      const Draw& draw, Make make) {
  if (!target || width <= 0 || height <= 0) return nullptr;
  // The kind of surface is part of the key: a sprite of an image surface
  // would be uploaded again each time it is painted onto the display.
  scratch_.clear();
  const auto type = static_cast<std::uint32_t>(target->get_type());
  scratch_.append(reinterpret_cast<const char*>(&type), sizeof type);
  scratch_.append(key);
  auto found = index_.find(scratch_);
  if (found != index_.end()) {
    lru_.splice(lru_.begin(), lru_, found->second);
    return &found->second->sprite;
  }

  if (make == Make::when_seen_again) {
    const std::size_t hash = Hash()(scratch_) | 1;  // 0 marks an empty slot
    std::size_t& slot = seen_[hash % kSeenSlots];
    // A slot holding another hash is overwritten: the latest key wins and the earlier one counts
    // as unseen again.
    if (slot != hash) {
      slot = hash;
      return nullptr;
    }
  }

  Sprite sprite;
  try {
    sprite.surface = Cairo::Surface::create(target, Cairo::CONTENT_COLOR_ALPHA, width, height);
  } catch (const std::exception& e) {
    g_warning("table sprite of %dx%d not made: %s", width, height, e.what());
    return nullptr;
  }
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(sprite.surface->cobj(), &sx, &sy);
  sprite.width = width;
  sprite.height = height;
  // Counted in device pixels at 4 bytes each: 100 x 20 at scale 2 gives 200 * 40 * 4 = 32000.
  sprite.bytes = static_cast<std::size_t>(std::ceil(width * sx) * std::ceil(height * sy) * 4);
  // The callback must not call get() on this cache: scratch_ still has to hold this key when the
  // entry is made below.
  draw(Cairo::Context::create(sprite.surface));
  sprite.surface->flush();
  ++made_;

  bytes_ += sprite.bytes;
  lru_.push_front(Entry{scratch_, std::move(sprite)});
  index_.emplace(lru_.front().key, lru_.begin());
  // The newest sprite stays even alone over the bound: it is about to be used.
  while (bytes_ > byte_limit_ && lru_.size() > 1) {
    bytes_ -= lru_.back().sprite.bytes;
    index_.erase(lru_.back().key);
    lru_.pop_back();
  }
  return &lru_.front().sprite;
}

void TableSpriteCache::paint(const Cairo::RefPtr<Cairo::Context>& cr, const Sprite& sprite, double x,
                             double y, double cx, double cy, double cw, double ch) {
  // With x = 10, a sprite width of 50, cx = 20 and cw = 30, the copy runs from 20 to 50.
  const double left = std::max(x, cx), top = std::max(y, cy);
  const double right = std::min(x + sprite.width, cx + cw), bottom = std::min(y + sprite.height, cy + ch);
  if (right <= left || bottom <= top) return;
  cr->set_source(sprite.surface, x, y);
  cr->rectangle(left, top, right - left, bottom - top);
  cr->fill();
}

void TableSpriteCache::clear() {
  std::fill(seen_.begin(), seen_.end(), 0);
  index_.clear();
  lru_.clear();
  bytes_ = 0;
}

}  // namespace app
