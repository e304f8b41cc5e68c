// The support log text format: its version marker, and the highlighting of
// a marked log text as styled runs for the log viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The version of the entry format the network log writes.
inline constexpr std::string_view kQuenloLogFormatVersion = "1.5.3";
// The marker line put in front of every log file in a support archive.
inline constexpr std::string_view kQuenloLogMarkerLine = "{quenlo=\"1.5.3\"}\n";

// The version named by a marker {quenlo="<version>"} at the very start of
// the text (after an optional byte-order mark); none otherwise.
std::optional<std::string> parse_quenlo_log_marker(std::string_view text);

enum class QuenloLogSyntax { kV1 };
std::optional<QuenloLogSyntax> quenlo_log_syntax_for(std::string_view version);

// Colours as 0xAARRGGBB.
struct QuenloLogPalette {
  std::uint32_t text = 0xFF000000;
  std::uint32_t muted = 0x8C000000;
  std::uint32_t marker = 0xFF000000;
  std::uint32_t request = 0xFF1E88E5;
  std::uint32_t response = 0xFF2E7D32;
  std::uint32_t error = 0xFFDC3545;
  std::uint32_t message = 0xFFFFB74D;
  std::uint32_t failure = 0xFFDC3545;
  std::uint32_t key = 0xFF1E88E5;
  std::uint32_t string = 0xFF8B0000;
  std::uint32_t number = 0xFFFFB74D;
  std::uint32_t literal = 0xFFFFB74D;
  std::uint32_t punctuation = 0xFF2E7D32;
  std::uint32_t call = 0xFF7B1FA2;

  // The fixed colours with the content theme's text colour; muted is that
  // colour with alpha 140.
  static QuenloLogPalette from_text_color(std::uint32_t text_argb);
};

// A piece of text with its style. A run without a colour (the line break
// after a JSON line) has no style of its own.
struct StyledRun {
  std::string text;
  std::optional<std::uint32_t> color;
  int weight = 400;

  bool operator==(const StyledRun&) const = default;
};

// True when the text starts with a marker of a known format version.
bool is_quenlo_highlightable_log(std::string_view text);

// Runs that concatenate back to `text`. A text without a known marker is one
// run in the text colour.
std::vector<StyledRun> highlight_quenlo_log(std::string_view text, const QuenloLogPalette& palette);

}  // namespace app
