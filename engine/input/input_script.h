#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

class Input;

/// Input scripts drive headless runs and replay recordings. Text, one command a line:
///
///     FRAME down X Y      # a finger touches the screen
///     FRAME move X Y      # the held finger moves
///     FRAME up            # the held finger lifts (where it last was)
///     FRAME background    # the app goes to the background
///     FRAME quit          # the app is asked to quit
///
/// - FRAME: non-negative decimal integer, the frame (counted from 0) at whose start the
///   command applies. Frames never decrease; commands of one frame keep file order.
/// - X, Y: [Limit: 0..1 inclusive] fractions of the screen from its top-left corner.
/// - `#` starts a comment to the end of the line; blank lines are allowed; fields are
///   separated by spaces or tabs (a trailing '\r' of CRLF files counts as a space).
/// - One touch at a time: `down` needs no touch held, `move` and `up` need one held.
/// - A script is a regular file of at most kMaxInputScriptBytes (16 MiB, some 600 000 lines:
///   hours of play). Error lines quote at most the first 40 bytes of a bad field, then "…".
enum class ScriptCommand { kDown, kMove, kUp, kBackground, kQuit };

struct ScriptEvent {
  int64_t frame = 0;
  ScriptCommand command = ScriptCommand::kDown;
  float x = 0, y = 0;  ///< [Limit: 0..1] fractions of the screen; used by kDown and kMove only
  int line = 0;        ///< 1-based line of the command in its file
};

struct InputScript {
  std::vector<ScriptEvent> events;  ///< in file order, frames non-decreasing
};

/// A parsed script, or the first error as "<file>:<line>: <what is wrong>".
struct ScriptResult {
  InputScript script;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// [Units: bytes] The largest script LoadInputScript reads.
inline constexpr uint64_t kMaxInputScriptBytes = 16u << 20;

/// Parses script text; fileName only labels error messages. Stops at the first bad line.
ScriptResult ParseInputScript(std::string_view text, std::string_view fileName);

/// Reads and parses a regular file of at most kMaxInputScriptBytes. Anything else gives
/// "<path>: cannot read: <reason>": a missing or unreadable file (the system's reason), a
/// directory ("Is a directory"), a device, pipe or socket ("a character device, not a regular
/// file"), or a larger file ("larger than 16 MiB, the limit of an input script"). Neither a
/// device nor a pipe is ever read from.
ScriptResult LoadInputScript(const std::string& path);

/// The parser's reading of a coordinate: a finite decimal number (std::from_chars, so the
/// locale never matters), or nullopt. -0 reads as +0. The range is not checked here.
/// InputRecorder parses what it writes with this same function, so that a recording and
/// its replay agree on every bit.
std::optional<float> ParseScriptCoordinate(std::string_view text);

/// What a script asks of the frame loop, apart from touches.
struct ScriptFrameActions {
  bool background = false;  ///< run the pause hooks
  bool quit = false;        ///< run the quit hooks and end
};

/// Plays a script into an Input as finger id 0.
class ScriptedInput {
 public:
  explicit ScriptedInput(InputScript script);

  /// Feeds every not yet applied event with event.frame <= frame, in order, into `input`
  /// (call it after input.BeginFrame()). Positions are fraction * input.screenSize(); an `up`
  /// lifts at the last scripted position. `out` is reset, then reports this call's
  /// background/quit commands. Frames must increase from call to call; events of skipped
  /// frames are applied at the next call, never lost.
  void ApplyFrame(int64_t frame, Input& input, ScriptFrameActions& out);

  /// Hands out, in order, every not yet taken event with event.frame <= frame, for a caller
  /// that routes touches itself (the program sends them through its recorder). Positions are
  /// left as fractions.
  std::span<const ScriptEvent> Take(int64_t frame);

  /// True once every event has been applied.
  bool finished() const { return next_ >= script_.events.size(); }

 private:
  InputScript script_;
  std::size_t next_ = 0;
  float lastX_ = 0, lastY_ = 0;
};

}  // namespace cs
