#include "engine/input/input_script.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "engine/core/float_text.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"

namespace cs {
namespace {

// A command line never needs more than 4 fields; one more is kept so "too many" is seen.
constexpr int kMaxFields = 5;

// Error lines quote the bad field; a huge one (a binary file, a runaway line) is cut to its
// start so that the line stays readable.
constexpr size_t kQuotedFieldMax = 40;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026 in UTF-8

std::string Excerpt(std::string_view field) {
  if (field.size() <= kQuotedFieldMax) return std::string(field);
  size_t cut = kQuotedFieldMax;
  // Never split a UTF-8 sequence: back off to the start of the character at the cut.
  while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80)
    --cut;
  std::string out(field.substr(0, cut));
  out += kEllipsis;
  return out;
}

struct Fields {
  std::string_view field[kMaxFields];
  int count = 0;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

Fields Split(std::string_view line) {
  if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
    line = line.substr(0, hash);
  }
  Fields f;
  size_t i = 0;
  while (i < line.size() && f.count < kMaxFields) {
    while (i < line.size() && IsSpace(line[i]))
      ++i;
    const size_t start = i;
    while (i < line.size() && !IsSpace(line[i]))
      ++i;
    if (i > start) f.field[f.count++] = line.substr(start, i - start);
  }
  return f;
}

struct CommandInfo {
  std::string_view name;
  ScriptCommand command;
  int arguments;
};

constexpr CommandInfo kCommands[] = {
    {"down", ScriptCommand::kDown, 2}, {"move", ScriptCommand::kMove, 2},
    {"up", ScriptCommand::kUp, 0},     {"background", ScriptCommand::kBackground, 0},
    {"quit", ScriptCommand::kQuit, 0},
};

const CommandInfo* FindCommand(std::string_view name) {
  for (const CommandInfo& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Reads the script line by line; each Parse* returns an error text, empty when the line is good.
class Parser {
 public:
  std::string ParseLine(std::string_view text, int line) {
    Fields f = Split(text);
    if (f.count == 0) return {};
    ScriptEvent e;
    e.line = line;
    if (std::string err = ParseFrame(f.field[0], e.frame); !err.empty()) return err;
    if (f.count == 1) return fmt::format("missing command after frame {}", e.frame);
    const CommandInfo* info = FindCommand(f.field[1]);
    if (!info) return fmt::format("unknown command '{}'", Excerpt(f.field[1]));
    e.command = info->command;
    if (std::string err = CheckArguments(*info, f.count - 2); !err.empty()) return err;
    if (info->arguments == 2) {
      if (std::string err = ParseFraction("x", f.field[2], e.x); !err.empty()) return err;
      if (std::string err = ParseFraction("y", f.field[3], e.y); !err.empty()) return err;
    }
    if (std::string err = CheckOrder(e); !err.empty()) return err;
    Accept(e);
    return {};
  }

  InputScript TakeScript() { return std::move(script_); }

 private:
  static std::string ParseFrame(std::string_view text, int64_t& frame) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, frame);
    if (ec == std::errc::result_out_of_range)
      return fmt::format("frame '{}' is too large", Excerpt(text));
    if (ec != std::errc() || ptr != end || frame < 0) {
      return fmt::format("frame '{}' is not a non-negative integer", Excerpt(text));
    }
    return {};
  }

  static std::string CheckArguments(const CommandInfo& info, int given) {
    if (given == info.arguments) return {};
    // Split stops counting at kMaxFields, so "got" may undercount a very long line; it still
    // names the problem.
    if (info.arguments == 0) {
      return fmt::format("'{}' takes no arguments, got {}", info.name, given);
    }
    return fmt::format("'{}' needs {} arguments (X Y), got {}", info.name, info.arguments, given);
  }

  static std::string ParseFraction(std::string_view axis, std::string_view text, float& out) {
    const std::optional<float> value = ParseScriptCoordinate(text);
    if (!value) return fmt::format("{} '{}' is not a number", axis, Excerpt(text));
    if (!(*value >= 0.0f && *value <= 1.0f)) {
      return fmt::format("{} {} is outside 0..1", axis, Excerpt(text));
    }
    out = *value;
    return {};
  }

  std::string CheckOrder(const ScriptEvent& e) const {
    if (!script_.events.empty() && e.frame < script_.events.back().frame) {
      return fmt::format("frame {} is smaller than the previous command's frame {}", e.frame,
                         script_.events.back().frame);
    }
    const bool moving = e.command == ScriptCommand::kMove || e.command == ScriptCommand::kUp;
    if (moving && heldSince_ == 0) {
      return fmt::format("{} while no touch is held",
                         e.command == ScriptCommand::kMove ? "move" : "up");
    }
    if (e.command == ScriptCommand::kDown && heldSince_ != 0) {
      return fmt::format("down while a touch is held (the down on line {} has no up yet)",
                         heldSince_);
    }
    return {};
  }

  void Accept(const ScriptEvent& e) {
    if (e.command == ScriptCommand::kDown) heldSince_ = e.line;
    if (e.command == ScriptCommand::kUp) heldSince_ = 0;
    script_.events.push_back(e);
  }

  InputScript script_;
  int heldSince_ = 0;  // line of the down that is still held, 0 when none
};

}  // namespace

std::optional<float> ParseScriptCoordinate(std::string_view text) {
  // Parsed as double, then narrowed: a value like 1e-50 then reads as 0 instead of failing
  // with an underflow, and 1e60 as a number that is out of range rather than "not a number".
  const auto [value, used, ec] = ParseDouble(text);
  if (used != text.size() || text.empty()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Only exponents beyond double's range get here (1e999, 1e-999): far out of any use.
    return text.front() == '-' ? -HUGE_VALF : HUGE_VALF;
  }
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return static_cast<float>(value) + 0.0f;  // + 0.0f turns -0 into +0
}

ScriptResult ParseInputScript(std::string_view text, std::string_view fileName) {
  Parser parser;
  int line = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    if (std::string err = parser.ParseLine(text.substr(start, end - start), line); !err.empty()) {
      return ScriptResult{{}, fmt::format("{}:{}: {}", fileName, line, err)};
    }
    start = end + 1;
  }
  return ScriptResult{parser.TakeScript(), {}};
}

ScriptResult LoadInputScript(const std::string& path) {
  std::string text, reason;
  if (!ReadTextFile(path, text, reason, kMaxInputScriptBytes, "an input script"))
    return ScriptResult{{}, fmt::format("{}: cannot read: {}", path, reason)};
  return ParseInputScript(text, path);
}

ScriptedInput::ScriptedInput(InputScript script) : script_(std::move(script)) {}

std::span<const ScriptEvent> ScriptedInput::Take(int64_t frame) {
  const std::size_t first = next_;
  while (next_ < script_.events.size() && script_.events[next_].frame <= frame)
    ++next_;
  return std::span<const ScriptEvent>(script_.events).subspan(first, next_ - first);
}

void ScriptedInput::ApplyFrame(int64_t frame, Input& input, ScriptFrameActions& out) {
  out = {};
  const glm::vec2 screen = input.screenSize();
  for (const ScriptEvent& e : Take(frame)) {
    if (e.command == ScriptCommand::kDown || e.command == ScriptCommand::kMove) {
      lastX_ = e.x;
      lastY_ = e.y;
    }
    // The same expression as InputRecorder's, so both produce the same bits.
    const glm::vec2 px(lastX_ * screen.x, lastY_ * screen.y);
    switch (e.command) {
      case ScriptCommand::kDown:
        input.TouchDown(0, px);
        break;
      case ScriptCommand::kMove:
        input.TouchMove(0, px);
        break;
      case ScriptCommand::kUp:
        input.TouchUp(0, px);
        break;
      case ScriptCommand::kBackground:
        out.background = true;
        break;
      case ScriptCommand::kQuit:
        out.quit = true;
        break;
    }
  }
}

}  // namespace cs
