// Fuzzes the input-script parser: the input is the text of a script. A script that parses is
// held to the format's promises (frames never decrease, coordinates inside 0..1, one touch at a
// time), written back out with the shortest exact decimals and parsed again to the same events,
// then played into an Input frame by frame. A script that does not parse names its line.

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "fuzz/fuzz_content.h"

namespace {

using cs::ScriptCommand;
using cs::ScriptEvent;

constexpr std::string_view kName = "fuzz.txt";

const char* CommandName(ScriptCommand c) {
  switch (c) {
    case ScriptCommand::kDown:
      return "down";
    case ScriptCommand::kMove:
      return "move";
    case ScriptCommand::kUp:
      return "up";
    case ScriptCommand::kBackground:
      return "background";
    case ScriptCommand::kQuit:
      return "quit";
  }
  return "?";
}

bool HasPosition(ScriptCommand c) {
  return c == ScriptCommand::kDown || c == ScriptCommand::kMove;
}

void CheckEvents(const cs::InputScript& script) {
  bool held = false;
  for (size_t i = 0; i < script.events.size(); ++i) {
    const ScriptEvent& e = script.events[i];
    if (e.frame < 0) cs::fuzz::Fail("a negative frame");
    if (i > 0 && e.frame < script.events[i - 1].frame) cs::fuzz::Fail("frames went back");
    if (i > 0 && e.line <= script.events[i - 1].line) cs::fuzz::Fail("lines out of order");
    if (HasPosition(e.command) && !(e.x >= 0 && e.x <= 1 && e.y >= 0 && e.y <= 1))
      cs::fuzz::Fail(fmt::format("a position outside 0..1: {} {}", e.x, e.y));
    if (HasPosition(e.command) && (std::signbit(e.x) || std::signbit(e.y)))
      cs::fuzz::Fail("-0 was kept as -0");
    if (e.command == ScriptCommand::kDown && held) cs::fuzz::Fail("down while held");
    if ((e.command == ScriptCommand::kMove || e.command == ScriptCommand::kUp) && !held)
      cs::fuzz::Fail("move or up while not held");
    if (e.command == ScriptCommand::kDown) held = true;
    if (e.command == ScriptCommand::kUp) held = false;
  }
}

// The events as a canonical script: one line each, "{}" gives the shortest decimal that reads
// back as the same float.
std::string Write(const cs::InputScript& script) {
  std::string text;
  for (const ScriptEvent& e : script.events) {
    text += fmt::format("{} {}", e.frame, CommandName(e.command));
    if (HasPosition(e.command)) text += fmt::format(" {} {}", e.x, e.y);
    text += '\n';
  }
  return text;
}

void CheckRoundTrip(const cs::InputScript& script) {
  const cs::ScriptResult again = cs::ParseInputScript(Write(script), kName);
  if (!again.ok()) cs::fuzz::Fail("the canonical text does not parse: " + again.error);
  if (again.script.events.size() != script.events.size())
    cs::fuzz::Fail("the canonical text has another number of events");
  for (size_t i = 0; i < script.events.size(); ++i) {
    const ScriptEvent& a = script.events[i];
    const ScriptEvent& b = again.script.events[i];
    if (a.frame != b.frame || a.command != b.command || a.x != b.x || a.y != b.y)
      cs::fuzz::Fail(fmt::format("event {} changed on a round trip", i));
  }
}

// Plays the script over its frames (capped, since a frame number can be huge), then once more
// far beyond, which must apply whatever is left.
void Play(const cs::InputScript& script) {
  cs::Input input;
  input.SetScreenSize({540, 960});
  cs::ScriptedInput player(script);
  cs::ScriptFrameActions actions;
  const int64_t last = script.events.empty() ? 0 : script.events.back().frame;
  for (int64_t frame = 0; frame <= std::min<int64_t>(last, 256); ++frame) {
    input.BeginFrame();
    player.ApplyFrame(frame, input, actions);
  }
  input.BeginFrame();
  player.ApplyFrame(INT64_MAX, input, actions);
  if (!player.finished()) cs::fuzz::Fail("events were left unplayed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cs::fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const cs::ScriptResult result = cs::ParseInputScript(cs::fuzz::AsText(data, size), kName);
  if (!result.ok()) {
    if (result.error.rfind(std::string(kName) + ":", 0) != 0)
      cs::fuzz::Fail("an error that names no file: " + result.error);
    return 0;
  }
  CheckEvents(result.script);
  CheckRoundTrip(result.script);
  Play(result.script);
  return 0;
}
