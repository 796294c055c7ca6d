/*
 * Turns live touch positions into script lines and gives the caller the positions a replay will
 * compute from them. Down and Move send pixels through Canonicalize, which prints each screen
 * fraction as text and parses it back: the text goes to the file, the parsed floats to the caller.
 * Every line ends in WriteLine, which does nothing without an open file. The held state and last
 * frame are tracked either way.
 */
#include "engine/input/input_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/float_text.h"
#include "engine/input/input_script.h"

namespace cs {
namespace {

constexpr std::string_view kHeader = "# input recording\n";

// Six decimals put a fraction within 1e-6 of the screen: under 0.002 px on a 1920 px axis.
constexpr int kDecimals = 6;

// view() points into this object's own buffer, so the object must outlive the view.
struct FractionText {
  char text[16];  // "0.333333" or "1.000000"
  size_t size;
  std::string_view view() const { return {text, size}; }
};

float Clamp01(float f) {
  // !(f > 0) also catches NaN and -0, which would otherwise print as "-0.000000".
  if (!(f > 0.0f)) return 0.0f;
  return std::min(f, 1.0f);
}

FractionText Format(float clamped) {
  FractionText out{};
  // 0..1 with 6 decimals always fits.
  const char* end = FixedChars(out.text, out.text + sizeof out.text, clamped, kDecimals);
  out.size = static_cast<size_t>(end - out.text);
  return out;
}

float ParseBack(const FractionText& t) {
  return ParseScriptCoordinate(t.view()).value_or(0.0f);
}

// A position as the script text carries it and as a replay reads it back.
struct CanonicalPoint {
  FractionText x, y;
  float fx, fy;
  // The same expression as ScriptedInput's, so both produce the same bits.
  glm::vec2 Pixels(glm::vec2 screen) const { return {fx * screen.x, fy * screen.y}; }
};

// At x = 180 on a 540 px wide screen the text is "0.333333", so Pixels gives about 179.9998, not
// 180. A 0/0 division ends as fraction 0 through Clamp01.
CanonicalPoint Canonicalize(glm::vec2 px, glm::vec2 screen) {
  CanonicalPoint p{Format(Clamp01(px.x / screen.x)), Format(Clamp01(px.y / screen.y)), 0, 0};
  p.fx = ParseBack(p.x);
  p.fy = ParseBack(p.y);
  return p;
}

std::string CannotWrite(const std::string& path, int err) {
  return fmt::format("{}: cannot write recording: {}", path, std::strerror(err));
}

}  // namespace

InputRecorder::Result InputRecorder::Open(const std::string& path) {
  Result result;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    result.error = CannotWrite(path, errno);
    return result;
  }
  result.recorder.file_.reset(f);
  result.recorder.path_ = path;
  result.recorder.WriteLine(kHeader);
  return result;
}

bool InputRecorder::Close() {
  // release() empties file_ before fclose runs, so the deleter cannot close the same handle again,
  // even when fclose fails.
  if (file_ && std::fclose(file_.release()) != 0 && error_.empty())
    error_ = CannotWrite(path_, errno);
  return error_.empty();
}

float InputRecorder::CanonicalFraction(float fraction) {
  return ParseBack(Format(Clamp01(fraction)));
}

void InputRecorder::Comment(std::string_view text) {
  std::string line = "# ";
  line += text;
  // A line break left in the text would make the parser read the rest as a command.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  line += '\n';
  WriteLine(line);
}

glm::vec2 InputRecorder::Down(int64_t frame, glm::vec2 px, glm::vec2 screen) {
  const CanonicalPoint p = Canonicalize(px, screen);
  if (!held_) {
    WritePosition(frame, "down", p.x.view(), p.y.view());
    held_ = true;
    lastX_ = p.fx;
    lastY_ = p.fy;
  }
  return p.Pixels(screen);
}

glm::vec2 InputRecorder::Move(int64_t frame, glm::vec2 px, glm::vec2 screen) {
  const CanonicalPoint p = Canonicalize(px, screen);
  // Compares rounded fractions, not pixels: 270 and 270.0002 on a 540 px axis both print as
  // "0.500000", so the second writes nothing.
  if (held_ && (p.fx != lastX_ || p.fy != lastY_)) {
    WritePosition(frame, "move", p.x.view(), p.y.view());
    lastX_ = p.fx;
    lastY_ = p.fy;
  }
  return p.Pixels(screen);
}

void InputRecorder::Up(int64_t frame) {
  if (!held_) return;
  WriteCommand(frame, "up");
  held_ = false;
}

void InputRecorder::Background(int64_t frame) {
  WriteCommand(frame, "background");
}

void InputRecorder::Quit(int64_t frame) {
  WriteCommand(frame, "quit");
}

void InputRecorder::WritePosition(int64_t frame, std::string_view command, std::string_view x,
                                  std::string_view y) {
  // The parser rejects negative or decreasing frames. After frame 12, a call with 10 is written as
  // 12; a negative first frame becomes 0.
  frame = std::max(frame, lastFrame_);
  lastFrame_ = frame;
  char line[80];
  const auto r = fmt::format_to_n(line, sizeof line, "{} {} {} {}\n", frame, command, x, y);
  // r.size is the untruncated length, which could exceed the buffer, hence the cap.
  WriteLine({line, std::min(r.size, sizeof line)});
}

void InputRecorder::WriteCommand(int64_t frame, std::string_view command) {
  frame = std::max(frame, lastFrame_);
  lastFrame_ = frame;
  char line[48];
  const auto r = fmt::format_to_n(line, sizeof line, "{} {}\n", frame, command);
  WriteLine({line, std::min(r.size, sizeof line)});
}

void InputRecorder::WriteLine(std::string_view line) {
  if (!file_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
      std::fflush(file_.get()) != 0) {
    error_ = CannotWrite(path_, errno);
    // Reset only after errno has been read, since closing may change it. With file_ empty later
    // writes return early, so the first error is kept.
    file_.reset();
  }
}

}  // namespace cs
