#pragma once
// The `curveshot` program: opens what the options ask for, runs the frame loop, quits cleanly.

#include "app/options.h"

namespace cs::app {

/// Runs the program. Returns the exit status: 0 on a normal end (frames done, quit, window
/// closed, SIGINT/SIGTERM), 2 when an input, output or data path cannot be used (one line on
/// stderr names it; nothing is left half-written).
int Run(const Options& options);

/// argv in, exit status out: parses, prints help or the error line, runs.
int Main(int argc, const char* const* argv);

}  // namespace cs::app
