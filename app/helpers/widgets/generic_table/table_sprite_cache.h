// Pictures of cell contents (a shaped text in its colour, a row of chips, a
// check box, an icon) drawn once into a surface like the one being painted
// and then only copied: on X the surface is a pixmap of the display server,
// so a cell costs one composite request and no glyph or image data.
//
// Sprites are kept by a key the caller composes from everything the picture
// depends on (text, font, colour, cut width, sub-pixel phase) and dropped,
// least recently used first, once their pixels pass a byte bound.
#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

// Builds sprite keys without allocating once the buffer has grown.
class TableSpriteKey {
 public:
  TableSpriteKey& clear() {
    bytes_.clear();
    return *this;
  }
  TableSpriteKey& add(std::string_view text) {
    add(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
    return *this;
  }
  TableSpriteKey& add(std::uint32_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  TableSpriteKey& add(int value) { return add(static_cast<std::uint32_t>(value)); }
  std::string_view view() const noexcept { return bytes_; }

 private:
  std::string bytes_;
};

class TableSpriteCache {
 public:
  struct Sprite {
    Cairo::RefPtr<Cairo::Surface> surface;
    int width = 0, height = 0;  // user-space units of the surface
    std::size_t bytes = 0;
  };
  using Draw = std::function<void(const Cairo::RefPtr<Cairo::Context>&)>;
  // A sprite costs more to make than drawing its content once: a content
  // likely to be shown once (a row's own name or e-mail) is better drawn in
  // place until it turns up again.
  enum class Make { now, when_seen_again };

  explicit TableSpriteCache(std::size_t byte_limit = kDefaultByteLimit);
  TableSpriteCache(const TableSpriteCache&) = delete;
  TableSpriteCache& operator=(const TableSpriteCache&) = delete;

  // The sprite of `key` for drawing onto `target`: made on first use as a
  // transparent surface similar to `target`, `width` x `height`, that `draw`
  // paints. Sprites made for one kind of surface are not used on another.
  // Null when the size is empty, the surface could not be made, or `make`
  // asks for a second sighting and this is the first (the caller then
  // draws in place).
  const Sprite* get(const Cairo::RefPtr<Cairo::Surface>& target, std::string_view key, int width, int height,
                    const Draw& draw, Make make = Make::now);

  // Paints a sprite with its top left corner at (x, y), clipped to the
  // rectangle (cx, cy, cw, ch): a single copy when the position is whole.
  static void paint(const Cairo::RefPtr<Cairo::Context>& cr, const Sprite& sprite, double x, double y,
                    double cx, double cy, double cw, double ch);

  void clear();
  std::size_t size() const noexcept { return index_.size(); }
  std::size_t bytes() const noexcept { return bytes_; }
  std::size_t byte_limit() const noexcept { return byte_limit_; }
  // Sprites drawn so far (cache misses); for measuring.
  std::size_t made() const noexcept { return made_; }

  // 8 MB of pixels: every distinct cell of several screens of rows.
  static constexpr std::size_t kDefaultByteLimit = 8u << 20;

 private:
  struct Entry {
    std::string key;
    Sprite sprite;
  };
  struct Hash {
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
  };

  // Hashes of keys asked for once, one per slot: a bounded memory of what
  // was seen lately, where a collision only delays a sprite.
  static constexpr std::size_t kSeenSlots = 16384;
  std::vector<std::size_t> seen_;
  std::size_t byte_limit_;
  std::size_t bytes_ = 0;
  std::size_t made_ = 0;
  std::string scratch_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<std::string_view, std::list<Entry>::iterator, Hash> index_;
};

}  // namespace app
