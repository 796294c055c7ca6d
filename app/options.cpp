/*
 * Turns argv into a ParseResult: either options to run with, or an exit code and the text to
 * print. The validators judge the raw text of a value, returning an empty string to accept it or
 * the wording of the error, and drop the number they parsed; conversion happens separately.
 * ParseOptions binds the command line to the fields of one Options object, so an option left out
 * keeps its default from the struct. Options that need each other are tied together before
 * parsing, while rules that compare two values wait until parsing is over, when their order on the
 * command line no longer matters.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/quality_settings.h"

namespace cs::app {
namespace {

// CLI11's own range check prints the whole double range; say it the way a person would.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
      int64_t value = 0;
      const char* end = text.data() + text.size();
      auto [ptr, ec] = std::from_chars(text.data(), end, value);
      // from_chars stops at the first character it cannot use, so "12x" parses as 12 with ptr on
      // the x; only ptr == end proves the whole text was a number. Empty text and values beyond
      // int64_t are reported through ec.
      if (ec != std::errc() || ptr != end || value < 0)
        return "must be a whole number >= 0, got '" + text + "'";
      return {};
    },
    "N>=0");

// A seed is any 64-bit whole number, written out: CLI11 alone took "" as 0 and saturated
// out-of-range values, so two different seeds on the command line played the same run.
const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
      // Unsigned on purpose: from_chars then takes no minus sign, so "-1" fails instead of
      // wrapping, and 18446744073709551616, one past the top, comes back as out of range.
      uint64_t value = 0;
      const char* end = text.data() + text.size();
      auto [ptr, ec] = std::from_chars(text.data(), end, value);
      if (text.empty() || ec != std::errc() || ptr != end)
        return "must be a whole number from 0 to 18446744073709551615, got '" + text + "'";
      return {};
    },
    "N");

// "F1,F2,...": whole frame numbers >= 0, none left empty (CLI11's splitting drops empty ones,
// so "1,,2" would pass for a list of two).
const CLI::Validator kFrameList(
    [](std::string& text) -> std::string {
      size_t start = 0;
      for (;;) {
        const size_t comma = text.find(',', start);
        // A count of npos takes the rest of the text. For "10,20" the items are "10" (start 0,
        // comma 2) and then "20" (start 3, no comma). For "10," the second start equals the text's
        // size, which substr allows, and the empty item is refused below.
        const std::string_view item = std::string_view(text).substr(
            start, comma == std::string::npos ? comma : comma - start);
        int64_t value = 0;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size() || value < 0)
          return "must be frame numbers >= 0 separated by commas (e.g. 10,20), got '" + text + "'";
        if (comma == std::string::npos) return {};
        start = comma + 1;
      }
    },
    "F1,F2,...");

const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string {
      return text.empty() ? "must name a directory, got an empty value" : "";
    },
    "DIR");

const CLI::Validator kNotEmptyPath(
    [](std::string& text) -> std::string {
      return text.empty() ? "must name a file, got an empty value" : "";
    },
    "PATH");

// "TOP,BOTTOM": two whole numbers of pixels.
const CLI::Validator kSafeArea(
    [](std::string& text) -> std::string {
      const char* p = text.data();
      const char* end = p + text.size();
      int values[2] = {0, 0};
      for (int i = 0; i < 2; ++i) {
        // The first number must stop exactly at a comma, the second at the end of the text, so
        // "96", "96,48,1" and "96, 48" all fail. A value too large for int fails here too, which
        // the std::stoi calls in ParseOptions rely on.
        auto [next, ec] = std::from_chars(p, end, values[i]);
        const char want = i == 0 ? ',' : '\0';
        const bool ok = ec == std::errc() && values[i] >= 0 &&
                        (want == ',' ? next != end && *next == ',' : next == end);
        if (!ok) return "must be TOP,BOTTOM in whole pixels >= 0 (e.g. 96,48), got '" + text + "'";
        p = next + 1;
      }
      return {};
    },
    "TOP,BOTTOM");

const CLI::Validator kMilliseconds(
    [](std::string& text) -> std::string {
      // strtof, not from_chars: the browser build's library has no floating-point from_chars.
      char* end = nullptr;
      const float value = std::strtof(text.c_str(), &end);
      // !(value > 0) also catches NaN, which value <= 0 would let through. The end test refuses
      // "20ms", and isfinite refuses "inf" and numbers too large for a float, such as 1e99.
      if (text.empty() || end != text.c_str() + text.size() || !(value > 0) ||
          !std::isfinite(value))
        return "must be a number of milliseconds > 0, got '" + text + "'";
      return {};
    },
    "MS");

const CLI::Validator kQuality(
    [](std::string& text) -> std::string {
      // "auto" is accepted by name because it is a way of choosing a tier; Start in program.cpp
      // begins with the first tier when Find has no match for it.
      if (text == "auto" || QualitySettings::Find(text)) return {};
      return "must be auto or one of " + std::string(QualitySettings::Names()) + ", got '" + text +
             "'";
    },
    "NAME");

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{"Curveshot: hold to aim, drag to bend the throw, release to throw.", "curveshot"};
  cli.add_flag("--headless", o.headless, "Run without a window or rendering");
  cli.add_option("--frames", o.frames, "Quit after N frames")->check(kWholeNumber);
  cli.add_option("--seed", o.seed, "Seed of the random source (default 1)")->check(kSeed);
  // NOTE: an empty --data-dir would read as "not given" and quietly play from the user's own
  // save; the check turns it into an error instead.
  cli.add_option("--data-dir", o.dataDir, "Where saved progress lives (default: user data dir)")
      ->check(kNotEmpty);
  // Only the lower bound can be checked here: how many levels there are depends on the content and
  // on --levels, so CheckLevels in program.cpp tests the upper one once the scene is loaded.
  cli.add_option("--level", o.level, "Start at level index K")->check(kWholeNumber);
  cli.add_option("--levels", o.levels,
                 "Play these level templates (paths under the content folder, comma-separated) "
                 "instead of the game's own list, e.g. a benchmark's stage")
      ->delimiter(',')
      ->check(kNotEmptyPath);
  cli.add_option("--content", o.contentDir, "Play another content folder")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--input", o.inputPath, "Replay scripted touches from FILE");
  cli.add_option("--record", o.recordPath, "Record the session's touches to FILE");
  cli.add_option("--trace", o.tracePath, "Write a JSON Lines trace to FILE");
  cli.add_option("--stats", o.statsPath,
                 "Write each frame's allocations, time (ms) and draw calls to FILE as JSON Lines");
  auto* dump = cli.add_option("--dump", o.dumpPath, "Write scene dumps to FILE");
  auto* dumpAt = cli.add_option_function<std::string>(
                        "--dump-at",
                        [&o](const std::string& list) {
                          o.dumpAt.clear();
                          for (size_t start = 0;;) {
                            const size_t comma = list.find(',', start);
                            // kFrameList has already passed the list, so std::stoll meets only
                            // whole numbers that fit. On the last item comma is npos, and the huge
                            // count that comma - start gives is cut to the end of the text by
                            // substr.
                            o.dumpAt.push_back(std::stoll(list.substr(start, comma - start)));
                            if (comma == std::string::npos) break;
                            start = comma + 1;
                          }
                        },
                        "Frames to dump, e.g. 10,20")
                     ->check(kFrameList);
  // Tied both ways, so either option without the other is a parse error: a dump file without
  // frames would stay unused, and frames without a file would have nowhere to go.
  dump->needs(dumpAt);
  dumpAt->needs(dump);
  auto* shot = cli.add_option("--screenshot", o.screenshotPath, "Save a PNG screenshot to FILE");
  auto* shotFrame = cli.add_option("--screenshot-frame", o.screenshotFrame, "Frame to capture")
                        ->check(kWholeNumber);
  shot->needs(shotFrame);
  shotFrame->needs(shot);
  cli.add_option("--width", o.width, "Screen width in pixels")->check(CLI::Range(16, 16384));
  cli.add_option("--height", o.height, "Screen height in pixels")->check(CLI::Range(16, 16384));
  cli.add_option("--analytics", o.analytics, "Analytics back end answer")
      ->check(CLI::IsMember({"ok", "fail"}));
  cli.add_flag("--watch", o.watch,
               "Reload the level being played when its file (or a template it nests) changes; "
               "a broken file keeps the old level and shows the loader's message");
  // An explicit "auto" is not the same as leaving the option out: a replayed or headless run given
  // "auto" keeps it, since qualityTier() falls back to High only while this string is empty.
  cli.add_option("--quality", o.quality,
                 "Rendering quality tier: auto (the best, stepping down while frames run long; "
                 "the default, but High in runs with --input, --record or --headless, so that "
                 "their pictures repeat), High, Medium, Low, or Fixed2048 (the 2048 shadow map of "
                 "before, to measure against); the game plays the same at every tier")
      ->check(kQuality);
  cli.add_option("--frame-budget", o.frameBudget,
                 "Milliseconds --quality auto keeps the median frame under (default 20)")
      ->check(kMilliseconds);
  cli.add_flag("--inspector", o.inspector, "Open the developer inspector (F1) from the start");
  // Kept as text until parsing is done, because it is compared with the height, and --height may
  // come after it.
  std::string safeArea;
  cli.add_option("--safe-area", safeArea,
                 "Pixels at the top and bottom of the screen that a notch or the home "
                 "indicator covers; the HUD keeps clear of them")
      ->check(kSafeArea);

  // CallForHelp derives from ParseError, so its handler must stand first; otherwise --help would
  // end as an error.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.exitCode = 0;
    result.message = cli.help();
    return result;
  } catch (const CLI::ParseError& e) {
    result.exitCode = 2;
    result.message = std::string("curveshot: ") + e.what() + " (see --help)";
    // CLI11 messages may span lines; the promise is one line.
    for (char& c : result.message)
      if (c == '\n') c = ' ';
    return result;
  }
  if (!safeArea.empty()) {
    // The comma is there, since kSafeArea accepted the text: "96,48" splits into 96 for the top
    // and 48 for the bottom.
    const size_t comma = safeArea.find(',');
    o.safeAreaTop = std::stoi(safeArea.substr(0, comma));
    o.safeAreaBottom = std::stoi(safeArea.substr(comma + 1));
    // Added in 64 bits because two values that each fit an int may overflow one together. At the
    // default height of 960, "500,459" leaves one row and passes, while "500,460" leaves none and
    // is refused.
    if (static_cast<int64_t>(o.safeAreaTop) + o.safeAreaBottom >= o.height) {
      result.exitCode = 2;
      result.message = "curveshot: --safe-area " + safeArea + " leaves nothing of a screen " +
                       std::to_string(o.height) + " pixels high (see --help)";
      return result;
    }
  }
  if (o.headless && !o.screenshotPath.empty()) {
    result.exitCode = 2;
    result.message =
        "curveshot: --screenshot needs rendering; drop --headless "
        "(SDL_VIDEODRIVER=offscreen renders without a display)";
  }
  // With no error set, exitCode is still -1, which Main takes as the sign to run the game.
  return result;
}

}  // namespace cs::app
