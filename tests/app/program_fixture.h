#pragma once
// What the tests of the real `curveshot` binary share: a fresh folder per test (removed
// afterwards), the binary run in it with the test's arguments, and its files read back whole
// or as JSON Lines.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cs::app {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// Every line of a JSON Lines file, parsed.
inline std::vector<nlohmann::json> ReadJsonLines(const fs::path& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::json::parse(line));
  return lines;
}

struct RunResult {
  int status = -1;  ///< the exit status; -1 when the program did not exit (killed by a signal)
  std::string err;  ///< everything it wrote on stderr
};

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("curveshot-" + std::string(test->test_suite_name()) + "-" +
                                        std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  /// Runs the real binary in the test's folder with `args` (already shell-quoted where needed)
  /// and `env` ("NAME=value ..." put before it), stdin and stdout empty. Log lines are silenced
  /// unless `logToStderr` (for faults that show only as an error line while the game plays on).
  RunResult Run(const std::string& args, const std::string& env = "",
                bool logToStderr = false) const {
    const fs::path err = dir_ / "stderr.txt";
    const std::string log =
        logToStderr ? " env -u CURVESHOT_LOG_QUIET '" : " CURVESHOT_LOG_QUIET=1 '";
    const std::string cmd = "cd '" + dir_.string() + "' && " + env + log + CURVESHOT_BINARY + "' " +
                            args + " 2> '" + err.string() + "' > /dev/null < /dev/null";
    RunResult r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(err);
    return r;
  }

  fs::path dir_;
};

}  // namespace cs::app
