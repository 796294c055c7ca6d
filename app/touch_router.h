#pragma once
// Routes device or scripted touches into the engine's Input, through the recorder when the
// session is being recorded.
//
// While recording, only the primary finger counts and it reaches the game as finger 0 at the
// recorder's canonical positions: exactly what a replay of the recording will feed, so the two
// runs see the same input bit for bit.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/input/input.h"
#include "engine/input/input_recorder.h"
#include "engine/platform/sdl_window.h"

namespace cs::app {

class TouchRouter {
 public:
  TouchRouter(Input& input, InputRecorder* recorder) : input_(input), recorder_(recorder) {}

  void Apply(const DeviceTouch& touch, int64_t frame);

 private:
  Input& input_;
  InputRecorder* recorder_;
  int primary_ = -1;      // device finger recorded as finger 0, -1 when none is held
  glm::vec2 last_{0.0f};  // where finger 0 was last put, for lifts that carry no position
};

}  // namespace cs::app
