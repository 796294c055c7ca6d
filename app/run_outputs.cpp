/*
 * Opens the files a run writes, watches them for failed writes and closes them at the end.
 * RunOutputs::Open checks the input script, the data directory and the output paths before
 * OpenFiles creates anything, and a failure there leads to Discard, which closes and removes what
 * was opened. During the run, CheckWrites passes errors kept by the writers to Report, which
 * prints the first one per output and sets the flag that decides Finish's result.
 */
#include "app/run_outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/save_file_guard.h"
#include "engine/platform/local_analytics_backend.h"

namespace cs::app {
namespace {

namespace fs = std::filesystem;

// Creates the directory if needed and proves that a file can be written there.
bool CheckDataDir(const std::string& dir, std::string& error) {
  // With the error_code overloads, filesystem failures come back as values, so a bad directory
  // becomes a refusal message instead of an exception.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "data directory '" + dir + "' cannot be created: " + ec.message();
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    error = "data directory '" + dir + "' is not a directory";
    return false;
  }
  const fs::path probe = fs::path(dir) / ".curveshot-write-test";
  {
    std::ofstream out(probe);
    // The flush matters: two bytes would otherwise sit in the stream's buffer and the test would
    // pass before the disk was touched.
    if (!(out << "ok") || !out.flush()) {
      error = "data directory '" + dir + "' is not writable";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}

// NOTE: never remove what is not a plain file: run as root, a refused `--trace /dev/null`
// would otherwise delete the device.
void RemoveIfRegularFile(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a path that is a symlink does not count as a
  // regular file and is left alone.
  if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

}  // namespace

// ---- LineFile ----------------------------------------------------------------------------------

std::string LineFile::Open(const std::string& path, std::string_view what) {
  Close();
  path_ = path;
  what_ = what;
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) Fail(errno);
  return error_;
}

void LineFile::WriteLine(std::string_view line) {
  if (!file_) return;
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                       std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (!written) {
    // Fail must run before Close: it takes errno from the failed write, and since the first error
    // is kept, a second one from fclose cannot replace it.
    Fail(errno);
    Close();
  }
}

void LineFile::Close() {
  if (!file_) return;
  // fclose can still fail while writing buffered data. The pointer is invalid afterwards even
  // then, so it is cleared either way, which also makes a repeated Close harmless.
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
}

void LineFile::Fail(int error) {
  // An errno of 0 would read as success in the message, so EIO stands in for it.
  if (error_.empty())
    error_ = path_ + ": cannot write " + what_ + ": " + std::strerror(error ? error : EIO);
}

// ---- RunOutputs --------------------------------------------------------------------------------

bool RunOutputs::Open(const Options& o, const std::string& dataDir, std::string& error) {
  if (!o.inputPath.empty()) {
    ScriptResult script = LoadInputScript(o.inputPath);
    if (!script.ok()) {
      error = std::move(script.error);
      return false;
    }
    script_ = std::move(script.script);
  }
  // Must come before CheckOutputPaths, which needs the directory to exist to resolve symlinks in
  // its path.
  if (!CheckDataDir(dataDir, error)) return false;
  // The screenshot path is checked here with the others, although OpenFiles does not open it.
  const OutputPath outputs[] = {{"--trace", o.tracePath},
                                {"--dump", o.dumpPath},
                                {"--record", o.recordPath},
                                {"--screenshot", o.screenshotPath},
                                {"--stats", o.statsPath}};
  error = CheckOutputPaths(outputs, dataDir);
  if (!error.empty()) return false;
  if (OpenFiles(o, error)) return true;
  Discard();
  return false;
}

bool RunOutputs::OpenFiles(const Options& o, std::string& error) {
  if (!o.tracePath.empty()) {
    TraceResult trace = TraceWriter::Open(o.tracePath);
    if (!trace.writer) {
      error = std::move(trace.error);
      return false;
    }
    trace_ = std::move(trace.writer);
    // A path is added only after its open succeeded, so Discard never removes a file that this run
    // failed to open.
    opened_.push_back(o.tracePath);
  }
  if (!o.dumpPath.empty()) {
    error = dump_.Open(o.dumpPath, "dump");
    if (!error.empty()) return false;
    opened_.push_back(o.dumpPath);
  }
  if (!o.statsPath.empty()) {
    error = stats_.Open(o.statsPath);
    if (!error.empty()) return false;
    opened_.push_back(o.statsPath);
  }
  if (!o.recordPath.empty()) {
    InputRecorder::Result rec = InputRecorder::Open(o.recordPath);
    if (!rec.ok()) {
      error = std::move(rec.error);
      return false;
    }
    recorder_ = std::move(rec.recorder);
    recording_ = true;
    opened_.push_back(o.recordPath);
    // With path a.txt, seed 7 and size 640 by 480 the text is "replay: curveshot --input a.txt
    // --seed 7 --width 640 --height 480".
    recorder_.Comment("replay: curveshot --input " + o.recordPath + " --seed " +
                      std::to_string(o.seed) + " --width " + std::to_string(o.width) +
                      " --height " + std::to_string(o.height));
  }
  return true;
}

void RunOutputs::Discard() {
  // Writers are released before their files are removed.
  trace_.reset();
  dump_.Close();
  stats_.Close();
  recorder_ = InputRecorder();
  recording_ = false;
  for (const std::string& path : opened_)
    RemoveIfRegularFile(path);
  opened_.clear();
}

void RunOutputs::Report(Output output, const std::string& error) {
  // Set even for an output already reported, so Finish returns false however often the failure is
  // seen.
  failed_ = true;
  if (reported_[output]) return;
  reported_[output] = true;
  std::fprintf(stderr, "curveshot: %s\n", error.c_str());
}

void RunOutputs::CheckWrites(const LocalAnalyticsBackend* analytics) {
  if (trace_ && trace_->failed() && !reported_[kTrace]) Report(kTrace, trace_->error());
  if (!dump_.error().empty()) Report(kDump, dump_.error());
  if (!stats_.error().empty()) Report(kStats, stats_.error());
  if (!recorder_.error().empty()) Report(kRecord, recorder_.error());
  if (analytics && analytics->writeFailed() && !reported_[kAnalytics])
    Report(kAnalytics, analytics->writeError());
}

bool RunOutputs::Finish(const LocalAnalyticsBackend* analytics) {
  // The quit line and the closes come before CheckWrites, because each can produce a last error
  // that must still reach stderr and the result.
  if (trace_) trace_->Quit();
  dump_.Close();
  stats_.Close();
  recorder_.Close();
  CheckWrites(analytics);
  return !failed_;
}

}  // namespace cs::app
