// The table's sprite cache: one sprite per key, made again only when the
// key differs, and old sprites dropped once the pixels pass the bound.
#include <gtest/gtest.h>

#include <string>

#include "app/helpers/widgets/generic_table/table_sprite_cache.h"

namespace app {
namespace {

Cairo::RefPtr<Cairo::Surface> target() {
  return Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 64, 64);
}

std::string key_of(std::string_view text, int width) {
  TableSpriteKey key;
  key.add(text).add(width);
  return std::string(key.view());
}

TEST(TableSpriteCache, MakesEachKeyOnceAndKeepsItsPixels) {
  TableSpriteCache cache;
  auto surface = target();
  int draws = 0;
  auto red = [&](const Cairo::RefPtr<Cairo::Context>& cr) {
    ++draws;
    cr->set_source_rgb(1, 0, 0);
    cr->paint();
  };
  const auto* first = cache.get(surface, key_of("Moscow", 120), 10, 8, red);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.get(surface, key_of("Moscow", 120), 10, 8, red), first);
  EXPECT_EQ(draws, 1);
  // Any part of the key makes another sprite; so does another kind of target.
  EXPECT_NE(cache.get(surface, key_of("Moscow", 80), 10, 8, red), first);
  EXPECT_NE(cache.get(surface, key_of("Moscow!", 120), 10, 8, red), first);
  auto recording = Cairo::RecordingSurface::create();
  EXPECT_NE(cache.get(recording, key_of("Moscow", 120), 10, 8, red), first);
  EXPECT_EQ(draws, 4);
  EXPECT_EQ(cache.size(), 4u);
  EXPECT_EQ(cache.get(surface, key_of("empty", 0), 0, 8, red), nullptr);

  // Painted with a clip, only the clipped part reaches the target.
  auto canvas = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 32, 32);
  auto cr = Cairo::Context::create(canvas);
  TableSpriteCache::paint(cr, *first, 4, 4, 0, 0, 8, 32);
  canvas->flush();
  auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(canvas->get_data() + y * canvas->get_stride() + x * 4);
  };
  EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(pixel(7, 11), 0xFFFF0000u);
  EXPECT_EQ(pixel(8, 5), 0u);   // past the clip
  EXPECT_EQ(pixel(5, 12), 0u);  // below the sprite
  EXPECT_EQ(pixel(3, 5), 0u);   // left of the sprite
}

TEST(TableSpriteCache, MakesAContentSeenOnceOnlyWhenItComesBack) {
  TableSpriteCache cache;
  auto surface = target();
  int draws = 0;
  auto count = [&](const Cairo::RefPtr<Cairo::Context>&) { ++draws; };
  const auto again = TableSpriteCache::Make::when_seen_again;
  EXPECT_EQ(cache.get(surface, key_of("user000001@example.org", 200), 10, 8, count, again), nullptr);
  EXPECT_EQ(cache.get(surface, key_of("user000002@example.org", 200), 10, 8, count, again), nullptr);
  EXPECT_EQ(draws, 0);
  const auto* sprite = cache.get(surface, key_of("user000001@example.org", 200), 10, 8, count, again);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(cache.get(surface, key_of("user000001@example.org", 200), 10, 8, count, again), sprite);
  EXPECT_EQ(draws, 1);
  cache.clear();  // forgets what was seen too
  EXPECT_EQ(cache.get(surface, key_of("user000002@example.org", 200), 10, 8, count, again), nullptr);
}

TEST(TableSpriteCache, DropsTheLeastRecentlyUsedPastTheByteBound) {
  // 10 x 10 sprites of 400 bytes; room for three.
  TableSpriteCache cache(1200);
  auto surface = target();
  auto nothing = [](const Cairo::RefPtr<Cairo::Context>&) {};
  cache.get(surface, key_of("a", 1), 10, 10, nothing);
  cache.get(surface, key_of("b", 1), 10, 10, nothing);
  cache.get(surface, key_of("c", 1), 10, 10, nothing);
  EXPECT_EQ(cache.bytes(), 1200u);
  cache.get(surface, key_of("a", 1), 10, 10, nothing);  // used again: "b" is now the oldest
  EXPECT_EQ(cache.made(), 3u);
  cache.get(surface, key_of("d", 1), 10, 10, nothing);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.bytes(), 1200u);
  EXPECT_EQ(cache.made(), 4u);
  cache.get(surface, key_of("a", 1), 10, 10, nothing);
  cache.get(surface, key_of("c", 1), 10, 10, nothing);
  EXPECT_EQ(cache.made(), 4u);  // both kept
  cache.get(surface, key_of("b", 1), 10, 10, nothing);
  EXPECT_EQ(cache.made(), 5u);  // dropped, so made again
  EXPECT_LE(cache.bytes(), cache.byte_limit());
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace app
