#pragma once
// The command line of `curveshot`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cs::app {

struct Options {
  bool headless = false;          ///< no window, no rendering
  std::optional<int64_t> frames;  ///< stop after this many frames [Limit: >= 0]
  uint64_t seed = 1;              ///< seeds the engine's random source
  std::string dataDir;            ///< "" = the user's data directory
  std::optional<int32_t> level;   ///< start at this level index instead of the saved one
  std::string contentDir;         ///< "" = the content shipped with the program
  std::string inputPath;          ///< scripted touches
  std::string recordPath;         ///< write the session's touches as a script
  std::string tracePath;          ///< JSON Lines trace
  std::string statsPath;          ///< JSON Lines of each frame's cost (stats_writer.h)
  std::string dumpPath;           ///< scene dumps at `dumpAt` frames
  std::vector<int64_t> dumpAt;
  /// Level templates (paths under the content folder) the game plays instead of its authored
  /// list, e.g. a benchmark's stage; --level then indexes these.
  std::vector<std::string> levels;
  std::string screenshotPath;  ///< PNG of the frame `screenshotFrame`
  int64_t screenshotFrame = -1;
  int width = 540;  ///< [Units: px] window / screen size
  int height = 960;
  std::string analytics = "ok";  ///< what the analytics back end answers: ok | fail
  /// [Units: screen px] [Limit: >= 0, together < height] screen edges a notch or the home
  /// indicator covers (--safe-area TOP,BOTTOM); the HUD and the result screens keep clear.
  int safeAreaTop = 0;
  int safeAreaBottom = 0;
  /// Reload the level being played when its file or a template it nests changes (a designer's
  /// loop; app/level_watcher.h).
  bool watch = false;
  /// The rendering quality tier (engine/render/quality_settings.h) by name, or "auto": start at
  /// the best and step down while frames run long. "" = not given: see qualityTier().
  std::string quality;
  /// [Units: ms] [Limit: > 0] what --quality auto keeps the median frame under.
  float frameBudget = 20;
  /// Open the developer inspector (F1) from the first frame.
  bool inspector = false;

  /// Scripted or recorded runs step a fixed 1/60 s clock so that they replay bit for bit.
  bool fixedClock() const { return headless || !inputPath.empty() || !recordPath.empty(); }
  /// The tier asked for: --quality, else "auto", but "High" in a fixed-clock run, whose pictures
  /// must repeat too (the automatic choice follows the machine's speed).
  std::string_view qualityTier() const {
    return !quality.empty() ? std::string_view(quality) : fixedClock() ? "High" : "auto";
  }
};

struct ParseResult {
  Options options;
  int exitCode = -1;    ///< -1: go on and run; otherwise exit with it (0 after --help)
  std::string message;  ///< printed before exiting: help text, or one error line
};

/// Parses argv. Errors give exit code 2 and one line that names the problem.
ParseResult ParseOptions(int argc, const char* const* argv);

}  // namespace cs::app
