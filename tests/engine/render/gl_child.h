#pragma once
// Tests that need a real GL context run in a child process of the test binary: the parent runs
// the same test again with CURVESHOT_GL_CHILD=1 and SDL_VIDEODRIVER=offscreen (Mesa's software
// renderer, no display needed) and passes or fails with it.
//
// Why a child: Mesa's driver is loaded and unloaded by the GL library, and LeakSanitizer then
// reports its one-off start-up allocations as leaks of an unknown module that no suppression
// can name. Leak checks are switched off for that child only; every other test keeps them.
//
//   TEST(Offscreen, Something) {
//     CS_RUN_IN_GL_CHILD();
//     ... runs in the child: open a window, draw, check pixels ...
//   }
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace cs::testing {

inline bool InGlChild() {
  return std::getenv("CURVESHOT_GL_CHILD") != nullptr;
}

struct ChildRun {
  int status = -1;
  std::string output;
};

/// Runs the current test in a child process and collects what it printed.
inline ChildRun RunCurrentTestInChild() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  int pipeFds[2];
  ChildRun run;
  if (::pipe(pipeFds) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::setenv("CURVESHOT_GL_CHILD", "1", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    ::execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(pipeFds[1]);
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = ::read(pipeFds[0], buffer.data(), buffer.size())) > 0;)
    run.output.append(buffer.data(), static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return run;
}

}  // namespace cs::testing

// clang-format off
#define CS_RUN_IN_GL_CHILD()                                                            \
  if (!::cs::testing::InGlChild()) {                                                    \
    const ::cs::testing::ChildRun run_ = ::cs::testing::RunCurrentTestInChild();        \
    if (run_.status == 0 && run_.output.find("[  SKIPPED ]") != std::string::npos)      \
      GTEST_SKIP() << "the child could not make a GL context:\n" << run_.output;        \
    EXPECT_EQ(run_.status, 0) << run_.output;                                           \
    return;                                                                             \
  }
// clang-format on
