#pragma once
// The files a run writes besides the save: the trace, the scene dumps, the touch recording, the
// per-frame stats and the screenshot, plus the analytics event file the back end keeps in the data
// directory.
//
// Contract
// - Open refuses a start (exit status 2) before any output is opened: an input script that
//   cannot be read, an unusable data directory, an output path that is one of the game's own
//   files in the data directory or another output's file (save_file_guard.h), or an output
//   that cannot be created. What it created before the
//   refusal is removed again; Discard does the same for a start refused later.
// - After that, a failed write (a full disk) never stops the game. Each output's first failure
//   is reported once, as it is noticed (CheckWrites, every frame) or at the end (Finish), as
//   one line on stderr: "curveshot: <path>: cannot write <what>: <reason>". Finish then returns
//   false and the program exits with status 3, after its quit hooks have saved the progress.
// - Only regular files are ever removed: an output may be /dev/null, /dev/full or a pipe.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/stats_writer.h"
#include "engine/core/trace.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"

namespace cs {
class LocalAnalyticsBackend;
}

namespace cs::app {

/// A text file written one flushed line at a time (the scene dumps).
class LineFile {
 public:
  /// Creates or truncates `path`; "" or "<path>: cannot write <what>: <reason>".
  std::string Open(const std::string& path, std::string_view what);
  ~LineFile() { Close(); }

  bool isOpen() const { return file_ != nullptr; }
  /// Writes `line` and a line break, flushed. The first failure closes the file and is kept in
  /// error(); later calls do nothing.
  void WriteLine(std::string_view line);
  /// Closes the file, checking that the last of it reached the disk.
  void Close();
  /// Empty, or the first failure as "<path>: cannot write <what>: <reason>".
  const std::string& error() const { return error_; }

 private:
  void Fail(int error);

  std::FILE* file_ = nullptr;
  std::string path_, what_, error_;
};

class RunOutputs {
 public:
  /// Opens everything `options` asks for, with the store in `dataDir`; false with `error` (one
  /// line, for stderr) when the start must be refused.
  bool Open(const Options& options, const std::string& dataDir, std::string& error);
  /// A refused start: closes every output and removes those Open created.
  void Discard();

  TraceWriter* trace() { return trace_.get(); }
  LineFile* dump() { return dump_.isOpen() ? &dump_ : nullptr; }
  StatsWriter* stats() { return stats_.isOpen() ? &stats_ : nullptr; }
  /// Non-null whenever a recording was asked for, even after its file failed, so that the game
  /// plays the same canonical positions either way (input_recorder.h).
  InputRecorder* recorder() { return recording_ ? &recorder_ : nullptr; }
  /// The parsed --input script, once.
  std::optional<InputScript> TakeScript() { return std::exchange(script_, std::nullopt); }

  /// Reports the screenshot's failure (`error` from SdlWindow::SaveScreenshot).
  void ScreenshotFailed(const std::string& error) { Report(kScreenshot, error); }
  /// Reports every output that has failed since the last call. Allocates nothing while all is
  /// well; call it once a frame.
  void CheckWrites(const LocalAnalyticsBackend* analytics);
  /// After the quit hooks: writes the trace's quit line, closes every file and reports what
  /// failed. True when every output was written completely.
  bool Finish(const LocalAnalyticsBackend* analytics);

 private:
  enum Output { kTrace, kDump, kRecord, kScreenshot, kAnalytics, kStats, kOutputCount };
  void Report(Output output, const std::string& error);
  bool OpenFiles(const Options& options, std::string& error);

  std::unique_ptr<TraceWriter> trace_;
  LineFile dump_;
  StatsWriter stats_;
  InputRecorder recorder_;
  bool recording_ = false;
  std::optional<InputScript> script_;
  std::vector<std::string> opened_;  // paths of the outputs opened, for Discard
  bool reported_[kOutputCount] = {};
  bool failed_ = false;
};

}  // namespace cs::app
