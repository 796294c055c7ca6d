#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace cs {

/// Writes a session's primary touch as an input script (see input_script.h) that
/// ParseInputScript accepts and that ScriptedInput replays to exactly the same positions.
///
/// - Call order: Open, then the touch calls in the order the frame loop sees them, with
///   frames that never decrease, then Close (the destructor closes too, but cannot report).
/// - Bit-identical replay: a script stores fractions as text with 6 decimals, which a replay
///   parses back. Down/Move return the position that replay will produce; the live game must
///   feed that returned position into Input (not the device's), so a recording and its replay
///   see the same floats. This holds when the replay's Input::screenSize() equals `screen`.
/// - Every line is flushed as it is written: a crash keeps the recording so far. A write that
///   fails (a full disk) closes the recorder and is kept in error() for the owner to report;
///   the recorder goes on handing out positions, so the game plays on unchanged.
/// - The written file always parses: calls the script cannot express are dropped (Down while
///   held, Move/Up while not held), and a frame smaller than the last written one is written
///   as that last frame.
/// - A default-constructed recorder is closed: it writes nothing but still returns canonical
///   positions, so the game plays the same whether or not it records.
/// - Not thread-safe; no allocation per touch call.
class InputRecorder {
 public:
  struct Result;

  /// Creates or truncates `path` and writes the header comment. Fails only when the file
  /// cannot be opened ("<path>: cannot write recording: <reason>"); a header that cannot be
  /// written gives an ok result whose recorder is closed with error() set, like any later
  /// write.
  static Result Open(const std::string& path);

  InputRecorder() = default;

  bool isOpen() const { return file_ != nullptr; }
  /// Empty, or the first write failure ("<path>: cannot write recording: <reason>"); after it
  /// the recorder is closed.
  const std::string& error() const { return error_; }
  /// Closes the file; false (with error() set) when the last of it could not be written.
  /// True for a recorder that was never open. Later calls write nothing.
  bool Close();

  /// Writes "# <text>" (line breaks in text become spaces), e.g. to note the seed.
  void Comment(std::string_view text);

  /// [Units: px] `px` on a screen of size `screen`. Returns the canonical position
  /// (CanonicalFraction of px / screen, times screen).
  glm::vec2 Down(int64_t frame, glm::vec2 px, glm::vec2 screen);
  /// As Down. A move to the position last written while held is not written again.
  glm::vec2 Move(int64_t frame, glm::vec2 px, glm::vec2 screen);
  /// The script's `up` has no position: a replay lifts where the last Down/Move put the
  /// touch. If the device reports the lift elsewhere, record a Move there first.
  void Up(int64_t frame);
  void Background(int64_t frame);
  void Quit(int64_t frame);

  /// The fraction a replay reads back for `fraction`: clamped to 0..1 (NaN gives 0), written
  /// with 6 decimals, parsed by the script parser's own number reading.
  static float CanonicalFraction(float fraction);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  void WritePosition(int64_t frame, std::string_view command, std::string_view x,
                     std::string_view y);
  void WriteCommand(int64_t frame, std::string_view command);
  void WriteLine(std::string_view line);

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  std::string error_;
  int64_t lastFrame_ = 0;
  bool held_ = false;
  float lastX_ = 0, lastY_ = 0;  // canonical fractions of the last written down/move
};

struct InputRecorder::Result {
  InputRecorder recorder;  ///< open when ok()
  std::string error;
  bool ok() const { return error.empty(); }
};

}  // namespace cs
