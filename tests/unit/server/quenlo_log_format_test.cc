/*
 * Checks how a support log is recognised by its version marker and split into styled runs for
 * display. The marker decides first: without an accepted one the text stays a single plain run.
 * Otherwise lines are coloured as headers, call lines, JSON or ordinary text, with a bracket depth
 * carried from line to line to tell JSON from the rest. Expectations name palette roles instead of
 * colour values, so they hold for whatever the palette derives from the text colour.
 */
#include "app/core/logs/quenlo_log_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::QuenloLogPalette;
using app::StyledRun;

const QuenloLogPalette kPalette = QuenloLogPalette::from_text_color(0xFF202020);

// Glues the runs back together, to show that highlighting neither loses nor adds a character.
std::string joined(const std::vector<StyledRun>& runs) {
  std::string s;
  for (const auto& r : runs) s += r.text;
  return s;
}

StyledRun run(std::string text, std::uint32_t color, int weight = 400) {
  return {std::move(text), color, weight};
}
// A line break inside JSON has no colour at all, unlike the breaks after headers and ordinary
// lines, which take the colour of their line.
StyledRun line_break() {
  return {"\n", std::nullopt, 400};
}

TEST(QuenloLogMarker, VersionAtTheVeryStartOnly) {
  EXPECT_EQ(app::parse_quenlo_log_marker("{quenlo=\"1.5.3\"}\nREQ"), "1.5.3");
  // A UTF-8 byte order mark may come before the marker; the space and the line break tried below
  // may not.
  EXPECT_EQ(app::parse_quenlo_log_marker("\xEF\xBB\xBF{quenlo=\"2.0\"}"), "2.0");
  EXPECT_FALSE(app::parse_quenlo_log_marker(" {quenlo=\"1.5.3\"}"));
  EXPECT_FALSE(app::parse_quenlo_log_marker("\n{quenlo=\"1.5.3\"}"));
  EXPECT_FALSE(app::parse_quenlo_log_marker("{quenlo=\"\"}"));
  EXPECT_TRUE(app::is_quenlo_highlightable_log("\xEF\xBB\xBF{quenlo=\"1.5.3\"}\n"));
  // Being parsable is not enough: 1.5.2 has the marker's form, yet its log is not highlighted.
  EXPECT_FALSE(app::is_quenlo_highlightable_log("{quenlo=\"1.5.2\"}\nREQ x"));
}

TEST(QuenloLogHighlight, UnmarkedTextIsOnePlainRun) {
  const std::string text = "{quenlo=\"1.5.2\"}\nREQ 01.01.2026 10:00:00.000000000";
  // The REQ line would be a header in a marked log; here it stays in the same run as everything
  // else.
  EXPECT_EQ(app::highlight_quenlo_log(text, kPalette), std::vector<StyledRun>{run(text, kPalette.text)});
}

TEST(QuenloLogHighlight, SampleLog) {
  const std::string text =
      "{quenlo=\"1.5.3\"}\n"
      "REQ 13.12.2026 19:43:09.123456000\n"
      "gRPC AuthService.Login AuthService.Login\n"
      "{\n"
      "  \"email\": \"a@b.c\",\n"
      "  \"n\": -1.5e+3,\n"
      "  \"ok\": true,\n"
      "  \"nullable\": \"x\\\"{\"\n"
      "}\n"
      "\n"
      "RES 13.12.2026 19:43:09.223456000\n"
      "gRPC AuthService.Login AuthService.Login [16 UNAUTHENTICATED]\n"
      "MSG 13.12.2026 19:43:10.000000000\n"
      "\n"
      "note [200 OK]";
  const auto runs = app::highlight_quenlo_log(text, kPalette);
  // Compared before the styles, so that lost or repeated text shows up as a plain string
  // difference.
  EXPECT_EQ(joined(runs), text);
  // Header and call lines keep their line break in the run, while JSON lines emit it separately.
  // The escaped quote in the last value keeps the brace after it inside the string, so the depth
  // does not rise and the closing brace ends the body; the blank line after it is ordinary text
  // again.
  const std::vector<StyledRun> expected = {
      run("{quenlo=\"1.5.3\"}", kPalette.marker, 700),
      run("\n", kPalette.marker),
      run("REQ 13.12.2026 19:43:09.123456000\n", kPalette.request, 700),
      run("gRPC AuthService.Login AuthService.Login\n", kPalette.call, 600),
      run("{", kPalette.punctuation),
      line_break(),
      run("  ", kPalette.text),
      run("\"email\"", kPalette.key, 600),
      run(":", kPalette.punctuation),
      run(" ", kPalette.text),
      run("\"a@b.c\"", kPalette.string),
      run(",", kPalette.punctuation),
      line_break(),
      run("  ", kPalette.text),
      run("\"n\"", kPalette.key, 600),
      run(":", kPalette.punctuation),
      run(" ", kPalette.text),
      run("-1.5e+3", kPalette.number),
      run(",", kPalette.punctuation),
      line_break(),
      run("  ", kPalette.text),
      run("\"ok\"", kPalette.key, 600),
      run(":", kPalette.punctuation),
      run(" ", kPalette.text),
      run("true", kPalette.literal, 600),
      run(",", kPalette.punctuation),
      line_break(),
      run("  ", kPalette.text),
      run("\"nullable\"", kPalette.key, 600),
      run(":", kPalette.punctuation),
      run(" ", kPalette.text),
      run("\"x\\\"{\"", kPalette.string),
      line_break(),
      run("}", kPalette.punctuation),
      line_break(),
      run("\n", kPalette.text),
      run("RES 13.12.2026 19:43:09.223456000\n", kPalette.response, 700),
      run("gRPC AuthService.Login AuthService.Login ", kPalette.call, 600),
      run("[16 UNAUTHENTICATED]", kPalette.failure, 700),
      run("\n", kPalette.call),
      run("MSG 13.12.2026 19:43:10.000000000\n", kPalette.message, 700),
      run("\n", kPalette.text),
      run("note ", kPalette.text),
      run("[200 OK]", kPalette.muted, 500),
  };
  EXPECT_EQ(runs, expected);
}

TEST(QuenloLogHighlight, LineRules) {
  const std::string marker = "{quenlo=\"1.5.3\"}\n";
  auto runs_of = [&](const std::string& body) {
    auto runs = app::highlight_quenlo_log(marker + body, kPalette);
    // The marker and its line break are two runs, as in SampleLog; with both gone, index 0 is the
    // first run of the body.
    runs.erase(runs.begin(), runs.begin() + 2);  // the marker line
    return runs;
  };
  // A header followed directly by JSON: no call line.
  EXPECT_EQ(runs_of("ERR x\n[1]")[1], run("[", kPalette.punctuation));
  // A call line with a passing status stays in the call colour.
  EXPECT_EQ(runs_of("REQ x\ngRPC A.B A.B [200 OK]")[2], run("[200 OK]", kPalette.call, 600));
  // A failing status on an ordinary line.
  EXPECT_EQ(runs_of("status [413 too large]")[1], run("[413 too large]", kPalette.failure, 700));
  // A fourth digit means the bracket does not hold the status 413, so it is muted and not shown as
  // a failure.
  EXPECT_EQ(runs_of("status [4130]")[1], run("[4130]", kPalette.muted, 500));
  // An unclosed JSON body keeps later lines in JSON mode until the next header.
  const auto open = runs_of("{\nplain words\nREQ y\n\nplain words");
  // Index 2 follows the brace and its line break. Unrecognised characters in JSON mode come out
  // one per run, so "plain words" starts with a lone "p"; after the header the same words form one
  // run.
  EXPECT_EQ(open[2], run("p", kPalette.text));
  EXPECT_EQ(open.back(), run("plain words", kPalette.text));
  // "nullable" is not a literal; "null," is.
  const auto literals = runs_of("[nullable, null,\n]");
  EXPECT_EQ(literals[1], run("n", kPalette.text));
  // Counted from the end because "nullable" splits into a run per letter: the tail is null, comma,
  // line break, closing bracket.
  EXPECT_EQ(literals[literals.size() - 4], run("null", kPalette.literal, 600));
  // The last line has no line-break run.
  EXPECT_EQ(runs_of("[1]").back(), run("]", kPalette.punctuation));
}

TEST(QuenloLogHighlight, DepthIsBoundedBothWays) {
  const std::string marker = "{quenlo=\"1.5.3\"}\n";
  // Held at 999: a thousand closing brackets end a body opened 1200 deep.
  const auto deep = app::highlight_quenlo_log(
      marker + std::string(1200, '[') + "\n" + std::string(1000, ']') + "\nplain", kPalette);
  // With the cap, 999 levels minus 1000 closings stops at 0, and "plain" is one ordinary run.
  // Without it 200 levels would remain and the last run would be the single letter "n".
  EXPECT_EQ(deep.back(), run("plain", kPalette.text));
  // Held at 0: stray closing brackets do not swallow the next opening one.
  const auto shallow = app::highlight_quenlo_log(marker + "]]]\n[\nplain", kPalette);
  // Here the single letter is the wanted result: from 0 the opening bracket gives depth 1, so
  // "plain" is read as JSON. Had the depth gone to -3, it would only have reached -2 and the word
  // would stay whole.
  EXPECT_EQ(shallow.back(), run("n", kPalette.text));
}

}  // namespace
